// A pass larger than one tick's share of work goes on over the ticks that follow: no tick sends more than
// its share, every object is outlined within the pass period, objects that go between ticks are passed
// over, and a take-down in the middle of a pass leaves no outline behind.
#include "tests/support/highlight_world.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace Lanternwick {
namespace {

using Testing::HighlightWorld;

class SliceWorld : public HighlightWorld {
public:
    std::vector<UObject*> spawn_chests(std::size_t count) {
        std::vector<UObject*> chests;
        for (std::size_t i = 0; i < count; ++i) {
            chests.push_back(spawn_interactive(L"BP_Chest_C", 1));
        }
        return chests;
    }

    // Starts a pass and plays its ticks while `keep_going` says so; the ticks it took and the most outline
    // calls one of them sent.
    struct Played {
        std::uint32_t ticks = 0;
        std::size_t most_calls = 0;
        std::size_t first_tick_calls = 0;
    };
    template <typename KeepGoing>
    Played play_pass(KeepGoing&& keep_going) {
        Played played;
        m().driver.tick_count += kPassPeriod;
        std::size_t before = calls().size();
        for (m().run_highlight_pass(); ++played.ticks; m().continue_highlight_pass()) {
            const std::size_t sent = calls().size() - before;
            before = calls().size();
            played.most_calls = std::max(played.most_calls, sent);
            if (played.ticks == 1) {
                played.first_tick_calls = sent;
            }
            if (!m().outlines.work.under_way() || !keep_going()) {
                break;
            }
        }
        return played;
    }
    Played play_pass() {
        return play_pass([] { return true; });
    }

    // Outlines of the mod's the game still shows.
    std::size_t shown() const {
        const auto& table = game.outlines();
        return static_cast<std::size_t>(std::ranges::count_if(table, [](const Sim::OutlineEntry& entry) {
            return entry.placed_by == Sim::OutlineCaller::Mod && !entry.removal_queued;
        }));
    }
};

TEST(PassSlices, APassOverItsShareGoesOnOverTheFollowingTicks) {
    const struct {
        std::size_t chests;
        bool sliced;
    } cases[] = {{10, false}, {kSliceWork / 4, false}, {2500, true}};
    for (const auto& c : cases) {
        SliceWorld w;
        w.spawn_chests(c.chests);
        const SliceWorld::Played played = w.play_pass();
        EXPECT_EQ(played.ticks > 1, c.sliced) << c.chests;
        EXPECT_LE(played.ticks, kPassPeriod) << c.chests;
        EXPECT_LE(played.most_calls, kSliceWork) << c.chests;
        if (c.sliced) {
            EXPECT_EQ(played.first_tick_calls, 0u) << "the first tick only decides";
        }
        EXPECT_EQ(w.shown(), c.chests) << c.chests;
        w.forget_calls();
        w.play_pass();
        EXPECT_TRUE(w.calls().empty()) << c.chests << ": a steady pass sends nothing";
    }
}

TEST(PassSlices, ObjectsGoneBetweenTicksArePassedOver) {
    SliceWorld w;
    const std::vector<UObject*> chests = w.spawn_chests(2500);
    bool destroyed = false;
    w.play_pass([&] {
        if (!destroyed) {
            for (std::size_t i = 0; i < chests.size(); i += 2) {
                w.game.destroy(chests[i]);
            }
            destroyed = true;
        }
        return true;
    });
    EXPECT_EQ(w.shown(), chests.size() / 2);
    EXPECT_FALSE(w.m().outlines.work.under_way());
}

TEST(PassSlices, ATakeDownInTheMiddleOfAPassLeavesNoOutlineBehind) {
    SliceWorld w;
    w.spawn_chests(2500);
    w.play_pass([&] { return w.adds() == 0; });
    ASSERT_GT(w.adds(), 0u);
    ASSERT_TRUE(w.m().outlines.work.under_way()) << "the calls are sent over more than one tick";

    remove_all_outlines(w.m().outline_system(), w.m().outlines);
    EXPECT_FALSE(w.m().outlines.work.under_way());
    w.m().continue_highlight_pass();
    EXPECT_EQ(w.shown(), 0u);
}

} // namespace
} // namespace Lanternwick
