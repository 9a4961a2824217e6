/*
 * Formats the run's messages and writes each with an immediate flush, so lines already said
 * survive if the process then crashes.
 */
#include "sim/scenario/run/run_lines.h"

#include <iostream>
#include <sstream>

namespace Lanternwick::Sim {

namespace fs = std::filesystem;

// "1 event", "2 events".
std::string counted(std::uint64_t n, const std::string& one, const std::string& many) {
    // Zero takes the plural too: "0 events".
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

void say(const std::string& line) {
    std::cout << "[SIM] " << line << "\n" << std::flush;
}

void complain(const std::string& line) {
    std::cerr << "lanternwick-sim: " << line << "\n" << std::flush;
}

std::string located(const std::string& source, const ScenarioError& error) {
    // A line of 0 or less is left out, giving "file: ..." rather than "file:0: ...".
    return error.line() > 0 ? source + ":" + std::to_string(error.line()) + ": " + error.what()
                            : source + ": " + error.what();
}

std::string hex(const void* address) {
    std::ostringstream out;
    // As an integer the address obeys the hex and uppercase flags: 255 gives "0xFF", null "0x0".
    out << "0x" << std::hex << std::uppercase << reinterpret_cast<std::uintptr_t>(address);
    return out.str();
}

} // namespace Lanternwick::Sim
