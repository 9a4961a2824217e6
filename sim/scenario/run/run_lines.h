// The run's own lines: "[SIM] ..." on standard output, "lanternwick-sim: ..." on standard error.
#pragma once

#include "sim/scenario/format/json_document.h"

#include <cstdint>
#include <string>

namespace Lanternwick::Sim {

// "1 event", "2 events".
std::string counted(std::uint64_t n, const std::string& one, const std::string& many);
void say(const std::string& line);
void complain(const std::string& line);
// A scenario's mistake with its source and line: "file:12: ...".
std::string located(const std::string& source, const ScenarioError& error);
std::string hex(const void* address);

} // namespace Lanternwick::Sim
