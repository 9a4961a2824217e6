// Reads the fields of one JSON object of a scenario, strictly: a field it does not know, a value of the
// wrong type or out of range is a ScenarioError naming the line and the field's path.
#pragma once

#include "sim/scenario/format/json_document.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Lanternwick::Sim {

class FieldReader {
public:
    // `value` must be an object whose fields are all among `known`.
    FieldReader(const JsonDocument& doc, const nlohmann::json& value, std::string path,
                const std::vector<std::string_view>& known);

    const std::string& path() const { return path_; }
    int line() const;
    int line(std::string_view key) const;
    std::string path(std::string_view key) const;
    bool has(std::string_view key) const;
    // The raw value, or null when absent.
    const nlohmann::json* get(std::string_view key) const;

    [[noreturn]] void fail(std::string_view key, const std::string& message) const;
    [[noreturn]] void missing(std::string_view key) const;

    std::optional<std::string> string(std::string_view key) const;
    std::string required_string(std::string_view key) const;
    std::optional<std::int64_t> integer(std::string_view key, std::int64_t min, std::int64_t max) const;
    std::optional<double> number(std::string_view key) const;
    std::optional<bool> boolean(std::string_view key) const;
    // [x, y, z]
    std::optional<std::array<double, 3>> triple(std::string_view key) const;
    // An array; each element with its path.
    std::vector<std::pair<const nlohmann::json*, std::string>> array(std::string_view key) const;

private:
    const JsonDocument& doc_;
    const nlohmann::json& value_;
    std::string path_;
};

// The JSON type of a value, as a user reads it ("a string", "an object", ...).
std::string json_type_name(const nlohmann::json& value);

} // namespace Lanternwick::Sim
