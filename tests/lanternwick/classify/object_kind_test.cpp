// Kind precedence and the report's words for the kinds.
#include "classify/object_kind.h"

#include <gtest/gtest.h>

#include <string>

namespace Lanternwick {
namespace {

// The five values fill ClassTraits by position. All are bool, so a change in the order of its
// fields would still compile and silently shift every row below.
ClassTraits traits(bool itai, bool loot_body, bool mining_spot, bool pouch, bool world_item) {
    return ClassTraits{itai, loot_body, mining_spot, pouch, world_item};
}

TEST(ClassifyKind, FirstMatchingFlagDecides) {
    // The first six rows step down the precedence: itai, ore vein, loot body, pouch, item and
    // finally container when no flag is set. In each, the lower-ranked flags stay on, so a swapped
    // check shows up. The last two rows set a single flag.
    const struct {
        ClassTraits traits;
        ObjectKind kind;
    } cases[] = {
        {traits(true, true, true, true, true), ObjectKind::Itai},
        {traits(false, true, true, true, true), ObjectKind::OreVein},
        {traits(false, true, false, true, true), ObjectKind::LootBody},
        {traits(false, false, false, true, true), ObjectKind::Pouch},
        {traits(false, false, false, false, true), ObjectKind::Item},
        {traits(false, false, false, false, false), ObjectKind::Container},
        {traits(true, false, false, false, false), ObjectKind::Itai},
        {traits(false, false, true, false, false), ObjectKind::OreVein},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(classify_actor(c.traits), c.kind) << kind_label(c.kind);
    }
}

TEST(ClassifyKind, ReportWords) {
    const struct {
        ObjectKind kind;
        const wchar_t* label;
    } cases[] = {
        {ObjectKind::Itai, L"itai"},   {ObjectKind::OreVein, L"ore"}, {ObjectKind::LootBody, L"lootbody"},
        {ObjectKind::Pouch, L"pouch"}, {ObjectKind::Item, L"item"},   {ObjectKind::Container, L"container"},
    };
    for (const auto& c : cases) {
        // Wrapping the label in a wstring compares the text. Two plain pointers would be compared
        // by address.
        EXPECT_EQ(std::wstring(kind_label(c.kind)), c.label);
    }
}

} // namespace
} // namespace Lanternwick
