// Placeholder until the game model is built.
namespace Lanternwick::Sim {}
