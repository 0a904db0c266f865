// The game's random generator: the same seed replays the same draws, and every draw stays in its range.
#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <string>
#include <vector>

#include "platform/core/random.h"

namespace tt {
namespace {

std::vector<float> Draws(std::uint64_t seed) {
    Random::Seed(seed);
    std::vector<float> out;
    for (int i = 0; i < 20; ++i) {
        out.push_back(static_cast<float>(Random::Range(0, 1000)));
        out.push_back(Random::Range(-1.0f, 1.0f));
        out.push_back(Random::value());
    }
    return out;
}

TEST(RandomTest, SeedReplaysTheSameDraws) {
    EXPECT_EQ(Draws(7), Draws(7));
    EXPECT_NE(Draws(7), Draws(8));
    Random::Seed(42);
    EXPECT_EQ(Random::seed(), 42u);
    // pinned values: a replayed --seed must give the same game on every machine and in every version
    std::vector<int> first;
    for (int i = 0; i < 6; ++i) first.push_back(Random::Range(0, 100));
    EXPECT_EQ(first, (std::vector<int>{42, 2, 9, 93, 76, 84}));
}

TEST(RandomTest, DrawsStayInTheirRange) {
    Random::Seed(2024);
    struct IntCase {
        int a, b, lo, hi;  // every draw in [lo, hi]
    };
    const IntCase ints[] = {
        {0, 4, 0, 3},       // b itself never comes up
        {-3, 3, -3, 2},
        {0, 1, 0, 0},
        {5, 5, 5, 5},       // empty range: a
        {5, 3, 5, 5},       // reversed: a
        {INT_MIN, INT_MAX, INT_MIN, INT_MAX - 1},
    };
    for (const IntCase& c : ints) {
        SCOPED_TRACE(std::to_string(c.a) + ".." + std::to_string(c.b));
        std::set<int> seen;
        for (int i = 0; i < 2000; ++i) {
            int v = Random::Range(c.a, c.b);
            ASSERT_GE(v, c.lo);
            ASSERT_LE(v, c.hi);
            seen.insert(v);
        }
        if (c.hi - static_cast<long long>(c.lo) < 10) {
            EXPECT_EQ(seen.size(), static_cast<size_t>(c.hi - c.lo + 1));  // every value comes up
        }
    }
    struct FloatCase {
        float a, b, lo, hi;
    };
    const FloatCase floats[] = {{0, 1, 0, 1}, {0.15f, 0.3f, 0.15f, 0.3f}, {5, -5, -5, 5}, {2, 2, 2, 2}};
    for (const FloatCase& c : floats) {
        SCOPED_TRACE(std::to_string(c.a) + ".." + std::to_string(c.b));
        for (int i = 0; i < 2000; ++i) {
            float v = Random::Range(c.a, c.b);
            ASSERT_GE(v, c.lo);
            ASSERT_LE(v, c.hi);
        }
    }
    int upperHalf = 0;
    for (int i = 0; i < 2000; ++i) {
        float v = Random::value();
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 1.0f);
        upperHalf += v > 0.5f;
    }
    EXPECT_NEAR(upperHalf, 1000, 150) << "the draws spread over the whole range";
}

}  // namespace
}  // namespace tt
