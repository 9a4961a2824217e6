// The scene the runner plays when it is given no scenario: every kind of object the mod tells apart, a
// dialogue, the hotkey switched off and on, and the diagnostic report near the end. Its settings file is the
// one shipped as docs/settings.ini.example.
#pragma once

#include <string_view>

namespace Lanternwick::Sim {

std::string_view default_scene_text();

} // namespace Lanternwick::Sim
