/*
 * Gives checked access to the members of one JSON object in a scenario. Construction rejects a
 * value that is not an object and any member outside the known list, so a misspelt name is caught
 * even if nobody asks for it. The typed getters share one convention: an absent field gives an
 * empty result, and a field of the wrong type or range throws a ScenarioError. Errors carry the
 * line and path of the field, or the line of the enclosing object where the field has none.
 */
#include "sim/scenario/format/field_reader.h"

#include <array>
#include <cmath>

namespace Lanternwick::Sim {

using nlohmann::json;

namespace {

// The finite test is needed because trunc(infinity) equals infinity. 3.0 is whole, 2.5 is not.
bool is_whole(double value) {
    return std::isfinite(value) && std::trunc(value) == value;
}

} // namespace

// The names carry their article because they are placed straight after "got" in messages.
std::string json_type_name(const json& value) {
    switch (value.type()) {
    case json::value_t::null:
        return "null";
    case json::value_t::object:
        return "an object";
    case json::value_t::array:
        return "an array";
    case json::value_t::string:
        return "a string";
    case json::value_t::boolean:
        return "a boolean";
    case json::value_t::number_integer:
    case json::value_t::number_unsigned:
        return "an integer";
    case json::value_t::number_float:
        return "a number";
    default:
        return "an unsupported value";
    }
}

FieldReader::FieldReader(const JsonDocument& doc, const json& value, std::string path,
                         const std::vector<std::string_view>& known)
    : doc_(doc), value_(value), path_(std::move(path)) {
    // Comes before the loop over members, which makes sense just for an object. An empty path
    // stands for the root of the document.
    if (!value_.is_object()) {
        throw ScenarioError(doc_.line_of(path_), (path_.empty() ? std::string("the scenario") : path_) +
                                                     ": expected an object, got " + json_type_name(value_));
    }
    // The library keeps members sorted by name, so with several unknown fields the alphabetically
    // first one is reported.
    for (const auto& [key, member] : value_.items()) {
        bool found = false;
        for (std::string_view k : known) {
            found = found || k == key;
        }
        if (!found) {
            std::string list;
            for (std::string_view k : known) {
                list += list.empty() ? "" : ", ";
                list += k;
            }
            throw ScenarioError(doc_.line_of(member_path(path_, key)),
                                "unknown field \"" + key + "\" in " +
                                    (path_.empty() ? "the scenario" : path_) + " (known fields: " + list +
                                    ")");
        }
    }
}

int FieldReader::line() const {
    return doc_.line_of(path_);
}

int FieldReader::line(std::string_view key) const {
    int at = doc_.line_of(member_path(path_, key));
    // A line of 0 means that none is known for this field, as when it is absent; the object's own
    // line is used instead.
    return at != 0 ? at : line();
}

std::string FieldReader::path(std::string_view key) const {
    return member_path(path_, key);
}

bool FieldReader::has(std::string_view key) const {
    // True for a member whose value is null as well: presence is what counts, not content.
    return value_.contains(std::string(key));
}

const json* FieldReader::get(std::string_view key) const {
    auto found = value_.find(std::string(key));
    // Points into the parsed document, so the result must not outlive it.
    return found == value_.end() ? nullptr : &*found;
}

void FieldReader::fail(std::string_view key, const std::string& message) const {
    throw ScenarioError(line(key), path(key) + ": " + message);
}

void FieldReader::missing(std::string_view key) const {
    // Uses the line of the object, since a field that is not there has none.
    throw ScenarioError(line(), "missing field \"" + std::string(key) + "\" in " +
                                    (path_.empty() ? std::string("the scenario") : path_));
}

std::optional<std::string> FieldReader::string(std::string_view key) const {
    const json* v = get(key);
    if (v == nullptr) {
        return std::nullopt;
    }
    if (!v->is_string()) {
        fail(key, "expected a string, got " + json_type_name(*v));
    }
    return v->get<std::string>();
}

std::string FieldReader::required_string(std::string_view key) const {
    auto v = string(key);
    if (!v) {
        missing(key);
    }
    return *v;
}

std::optional<std::int64_t> FieldReader::integer(std::string_view key, std::int64_t min,
                                                 std::int64_t max) const {
    const json* v = get(key);
    if (v == nullptr) {
        return std::nullopt;
    }
    std::int64_t n = 0;
    // Has to be tested first, because is_number_integer() is true for unsigned values too. The
    // parser stores 5 as unsigned and -5 as signed.
    if (v->is_number_unsigned()) {
        auto u = v->get<std::uint64_t>();
        // Compared before the cast: 18446744073709551615 would turn into -1 and be judged by the
        // wrong bound. This relies on max not being negative.
        if (u > static_cast<std::uint64_t>(max)) {
            fail(key, "must be from " + std::to_string(min) + " to " + std::to_string(max));
        }
        n = static_cast<std::int64_t>(u);
    } else if (v->is_number_integer()) {
        n = v->get<std::int64_t>();
    } else if (v->is_number_float() && is_whole(v->get<double>())) {
        // A whole number written too large for 64 bits, or in exponent form: its range is what is wrong.
        const double d = v->get<double>();
        // 1e30 is reported as out of range, while 5.0 passes this test and is refused below for
        // its form. 2.5 goes to the last branch.
        if (d < static_cast<double>(min) || d > static_cast<double>(max)) {
            fail(key, "must be from " + std::to_string(min) + " to " + std::to_string(max));
        }
        fail(key, "expected an integer, got a number");
    } else {
        fail(key, "expected an integer, got " + json_type_name(*v));
    }
    // Covers the lower bound for unsigned values and both bounds for signed ones.
    if (n < min || n > max) {
        fail(key, "must be from " + std::to_string(min) + " to " + std::to_string(max));
    }
    return n;
}

std::optional<double> FieldReader::number(std::string_view key) const {
    const json* v = get(key);
    if (v == nullptr) {
        return std::nullopt;
    }
    // Integers count as numbers here and are converted to double.
    if (!v->is_number()) {
        fail(key, "expected a number, got " + json_type_name(*v));
    }
    return v->get<double>();
}

std::optional<bool> FieldReader::boolean(std::string_view key) const {
    const json* v = get(key);
    if (v == nullptr) {
        return std::nullopt;
    }
    if (!v->is_boolean()) {
        fail(key, "expected true or false, got " + json_type_name(*v));
    }
    return v->get<bool>();
}

std::optional<std::array<double, 3>> FieldReader::triple(std::string_view key) const {
    const json* v = get(key);
    if (v == nullptr) {
        return std::nullopt;
    }
    // The size is tested before the elements, since indexing a constant array past its end is
    // undefined.
    if (!v->is_array() || v->size() != 3 || !(*v)[0].is_number() || !(*v)[1].is_number() ||
        !(*v)[2].is_number()) {
        fail(key, "expected an array of three numbers [x, y, z]");
    }
    return std::array<double, 3>{(*v)[0].get<double>(), (*v)[1].get<double>(), (*v)[2].get<double>()};
}

std::vector<std::pair<const json*, std::string>> FieldReader::array(std::string_view key) const {
    std::vector<std::pair<const json*, std::string>> out;
    const json* v = get(key);
    if (v == nullptr) {
        // An absent field and an empty array both give an empty list; a caller that must tell them
        // apart asks has() first.
        return out;
    }
    if (!v->is_array()) {
        fail(key, "expected an array, got " + json_type_name(*v));
    }
    for (std::size_t i = 0; i < v->size(); ++i) {
        // Each element travels with its indexed path, so a later error about it can name its exact
        // place.
        out.emplace_back(&(*v)[i], element_path(path(key), i));
    }
    return out;
}

} // namespace Lanternwick::Sim
