// Placeholder until the engine model is built.
namespace Lanternwick::Sim {}
