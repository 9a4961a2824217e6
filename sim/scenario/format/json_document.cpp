#include "sim/scenario/format/json_document.h"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <vector>

namespace Lanternwick::Sim {

using nlohmann::json;

std::string member_path(const std::string& parent, std::string_view key) {
    return parent.empty() ? std::string(key) : parent + "." + std::string(key);
}

std::string element_path(const std::string& parent, std::size_t index) {
    return parent + "[" + std::to_string(index) + "]";
}

int JsonDocument::line_of(const std::string& path) const {
    auto found = lines_.find(path);
    return found == lines_.end() ? 0 : found->second;
}

namespace {

// Walks the text for the parser and publishes how far it has read, so that each parser event can be placed
// on a line.
class CountingIterator {
public:
    using iterator_category = std::input_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = const char&;

    CountingIterator() = default;
    CountingIterator(const char* at, std::size_t* consumed, const char* begin)
        : at_(at), consumed_(consumed), begin_(begin) {}

    reference operator*() const { return *at_; }
    CountingIterator& operator++() {
        ++at_;
        if (consumed_ != nullptr) {
            *consumed_ = static_cast<std::size_t>(at_ - begin_);
        }
        return *this;
    }
    CountingIterator operator++(int) {
        CountingIterator before = *this;
        ++*this;
        return before;
    }
    bool operator==(const CountingIterator& other) const { return at_ == other.at_; }
    bool operator!=(const CountingIterator& other) const { return at_ != other.at_; }

private:
    const char* at_ = nullptr;
    std::size_t* consumed_ = nullptr;
    const char* begin_ = nullptr;
};

} // namespace

// Builds the tree from the parser's events and notes the line of each value.
class JsonBuilder {
public:
    // A scenario nests a few levels; far deeper nesting is a broken file, and would make the recorded
    // paths grow without bound.
    static constexpr std::size_t kMaxDepth = 32;

    JsonBuilder(JsonDocument& doc, std::string_view text) : doc_(doc), text_(text) {
        line_starts_.push_back(0);
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '\n') {
                line_starts_.push_back(i + 1);
            }
        }
    }

    std::size_t consumed = 0;

    // The line of the last character read that is not white space: the parser may have read one character
    // beyond a number, or a line end.
    int current_line() const {
        std::size_t end = std::min(consumed, text_.size());
        while (end > 0) {
            char c = text_[end - 1];
            if (c != ' ' && c != '\t' && c != '\r' && c != '\n') {
                break;
            }
            --end;
        }
        std::size_t at = end == 0 ? 0 : end - 1;
        auto next = std::upper_bound(line_starts_.begin(), line_starts_.end(), at);
        return static_cast<int>(next - line_starts_.begin());
    }

    bool null() { return add(json(nullptr)); }
    bool boolean(bool value) { return add(json(value)); }
    bool number_integer(json::number_integer_t value) { return add(json(value)); }
    bool number_unsigned(json::number_unsigned_t value) { return add(json(value)); }
    bool number_float(json::number_float_t value, const json::string_t&) { return add(json(value)); }
    bool string(json::string_t& value) { return add(json(value)); }
    bool binary(json::binary_t&) {
        return fail(current_line(), "malformed JSON: binary values are not JSON");
    }

    bool start_object(std::size_t) { return open(json::object()); }
    bool start_array(std::size_t) { return open(json::array()); }
    bool end_object() { return close(); }
    bool end_array() { return close(); }

    bool key(json::string_t& name) {
        Frame& frame = stack_.back();
        if (frame.value->contains(name)) {
            return fail(current_line(), "field \"" + name + "\" is given twice in " + describe(frame.path));
        }
        pending_key_ = name;
        pending_key_line_ = current_line();
        return true;
    }

    bool parse_error(std::size_t, const std::string& token, const nlohmann::detail::exception& error) {
        // A number beyond what a double holds: say which field, in plain words.
        if (dynamic_cast<const nlohmann::detail::out_of_range*>(&error) != nullptr) {
            return fail(current_line(),
                        describe(path_of_next_value()) + ": the number " + token + " is out of range");
        }
        std::string what = error.what();
        // The library's text reads "[json.exception...] parse error at line L, column C: reason"; the
        // line is reported by us, the reason is kept.
        auto colon = what.find(": ", what.find("parse error"));
        std::string reason = colon == std::string::npos ? what : what.substr(colon + 2);
        return fail(current_line(), "malformed JSON: " + reason);
    }

    bool failed() const { return error_line_ >= 0; }
    ScenarioError error() const { return ScenarioError(error_line_, error_message_); }

private:
    struct Frame {
        json* value;
        std::string path;
    };

    static std::string describe(const std::string& path) { return path.empty() ? "the scenario" : path; }

    // Where the value the parser is reading now will be placed.
    std::string path_of_next_value() const {
        if (stack_.empty()) {
            return "";
        }
        const Frame& parent = stack_.back();
        return parent.value->is_object() ? member_path(parent.path, pending_key_)
                                         : element_path(parent.path, parent.value->size());
    }

    // Places a value in its parent and returns where it now lives, or null at the root.
    json* place(json value, std::string& path) {
        if (stack_.empty()) {
            doc_.root_ = std::move(value);
            path.clear();
            doc_.lines_[path] = current_line();
            return &doc_.root_;
        }
        Frame& parent = stack_.back();
        if (parent.value->is_object()) {
            path = member_path(parent.path, pending_key_);
            doc_.lines_[path] = pending_key_line_;
            json& slot = (*parent.value)[pending_key_];
            slot = std::move(value);
            return &slot;
        }
        path = element_path(parent.path, parent.value->size());
        doc_.lines_[path] = current_line();
        parent.value->push_back(std::move(value));
        return &parent.value->back();
    }

    bool add(json value) {
        std::string path;
        place(std::move(value), path);
        return true;
    }

    bool open(json container) {
        if (stack_.size() >= kMaxDepth) {
            return fail(current_line(),
                        "malformed JSON: nested deeper than " + std::to_string(kMaxDepth) + " levels");
        }
        std::string path;
        json* placed = place(std::move(container), path);
        stack_.push_back(Frame{placed, path});
        return true;
    }

    bool close() {
        stack_.pop_back();
        return true;
    }

    bool fail(int line, std::string message) {
        if (error_line_ < 0) {
            error_line_ = line;
            error_message_ = std::move(message);
        }
        return false;
    }

    JsonDocument& doc_;
    std::string_view text_;
    std::vector<std::size_t> line_starts_;
    std::vector<Frame> stack_;
    std::string pending_key_;
    int pending_key_line_ = 0;
    int error_line_ = -1;
    std::string error_message_;
};

JsonDocument JsonDocument::parse(std::string_view text) {
    JsonDocument doc;
    JsonBuilder builder(doc, text);
    CountingIterator first(text.data(), &builder.consumed, text.data());
    CountingIterator last(text.data() + text.size(), nullptr, text.data());
    // Comments (// and /* */) are allowed, so that a scenario can explain itself.
    bool ok = json::sax_parse(first, last, &builder, nlohmann::json::input_format_t::json, true, true);
    if (builder.failed()) {
        throw builder.error();
    }
    if (!ok) {
        throw ScenarioError(builder.current_line(), "malformed JSON");
    }
    return doc;
}

} // namespace Lanternwick::Sim
