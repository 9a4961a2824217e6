// Placeholder until the scenario format is built.
namespace Lanternwick::Sim {}
