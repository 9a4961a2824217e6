// Conversions between the scenario's UTF-8 text and the engine's wide strings.
#pragma once

#include <string>
#include <string_view>

namespace Lanternwick::Sim {

std::wstring widen(std::string_view utf8);
std::string narrow(std::wstring_view wide);

} // namespace Lanternwick::Sim
