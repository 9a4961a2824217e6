// A JSON document that remembers the line of every value, so that a scenario's mistakes can be reported
// where the user made them. Parsing is strict: malformed text and a field written twice in one object are
// errors.
#pragma once

#include <nlohmann/json.hpp>

#include <map>
#include <stdexcept>
#include <string>
#include <string_view>

namespace Lanternwick::Sim {

// A mistake in a scenario: the line it is on (1-based; 0 when the whole document is concerned) and what.
class ScenarioError : public std::runtime_error {
public:
    ScenarioError(int line, const std::string& message) : std::runtime_error(message), line_(line) {}
    int line() const { return line_; }

private:
    int line_;
};

class JsonDocument {
public:
    // Throws ScenarioError for malformed text or a duplicate field.
    static JsonDocument parse(std::string_view text);

    const nlohmann::json& root() const { return root_; }
    // Line of the value at a path such as "world.objects[2].name" (for an object member, the line of its
    // key); 0 when unknown.
    int line_of(const std::string& path) const;

private:
    friend class JsonBuilder;
    nlohmann::json root_;
    std::map<std::string, int> lines_;
};

// The path of a member or an element, in the form line_of takes.
std::string member_path(const std::string& parent, std::string_view key);
std::string element_path(const std::string& parent, std::size_t index);

} // namespace Lanternwick::Sim
