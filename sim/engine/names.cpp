// The process-wide name table behind FName: index 0 is "None"; texts are added only when asked to.
#include "sim/engine/world.h"

#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace Lanternwick::Sim {

namespace {

class NameTable {
public:
    NameTable() { add(L"None"); }

    // The index of the text, or nothing when it is unknown and must not be added.
    std::uint32_t lookup(std::wstring_view text, bool add_missing) {
        std::lock_guard lock(mutex_);
        auto it = index_.find(std::wstring(text));
        if (it != index_.end()) {
            return it->second;
        }
        return add_missing ? add(text) : 0;
    }

    std::wstring text(std::uint32_t index) {
        std::lock_guard lock(mutex_);
        return index < texts_.size() ? texts_[index] : std::wstring(L"None");
    }

private:
    std::uint32_t add(std::wstring_view text) {
        auto index = static_cast<std::uint32_t>(texts_.size());
        texts_.emplace_back(text);
        index_.emplace(texts_.back(), index);
        return index;
    }

    std::mutex mutex_;
    std::vector<std::wstring> texts_;
    std::unordered_map<std::wstring, std::uint32_t> index_;
};

NameTable& names() {
    static NameTable table;
    return table;
}

} // namespace

FName World::name(std::wstring_view text) {
    return FName(names().lookup(text, true), 0);
}

std::wstring World::name_text(FName name) {
    std::wstring text = names().text(name.GetComparisonIndex());
    if (name.GetNumber() != 0) {
        text += L'_';
        text += std::to_wstring(name.GetNumber() - 1);
    }
    return text;
}

} // namespace Lanternwick::Sim

namespace RC::Unreal {

FName::FName(StringViewType str_name, EFindName FindType, void* /*FunctionAddressOverride*/)
    : FName(Lanternwick::Sim::names().lookup(str_name, FindType != FNAME_Find), 0) {}

auto FName::ToString() const -> const StringType {
    return Lanternwick::Sim::World::name_text(*this);
}

} // namespace RC::Unreal
