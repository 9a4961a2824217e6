// Symbols a game build lacks: the object stays, its path is no longer found.
#include "sim/engine/world_impl.h"

namespace Lanternwick::Sim {

void World::unlist(std::wstring_view full_path) {
    impl_->paths.erase(std::wstring(full_path));
}

} // namespace Lanternwick::Sim
