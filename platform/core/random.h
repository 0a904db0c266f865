#pragma once
// The game's one random generator (which clip, which face, how long until the next idle act).
//
// The same seed gives the same draws on every machine and every standard library: the mapping from raw
// bits to ranges is written here, on xoshiro256** seeded through splitmix64. Until Seed is called the
// generator is seeded from the clock; the seed in use can be read back and passed to --seed to replay
// a run. Main thread only.
#include <cstdint>

namespace tt {

class Random {
 public:
    static void Seed(std::uint64_t seed);
    // The seed the generator started from (drawn from the clock if nobody seeded it).
    static std::uint64_t seed();

    // Uniform integer in [a, b): b itself never comes up. When b <= a the answer is a (and no draw is
    // used up).
    static int Range(int a, int b);
    // Uniform float between a and b, both ends included (either order).
    static float Range(float a, float b);
    // Uniform in [0, 1], both ends included.
    static float value();
    // 64 raw bits.
    static std::uint64_t Next();
};

}  // namespace tt
