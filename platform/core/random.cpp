#include "platform/core/random.h"

#include <algorithm>
#include <chrono>

namespace tt {
namespace {

struct Generator {
    std::uint64_t s[4] = {};
    std::uint64_t seed = 0;
    bool seeded = false;
};
Generator& G() {
    static Generator g;
    return g;
}

std::uint64_t SplitMix(std::uint64_t& x) {
    std::uint64_t z = (x += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

std::uint64_t Rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

void EnsureSeeded() {
    if (G().seeded) return;
    auto now = std::chrono::system_clock::now().time_since_epoch();
    Random::Seed(static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
}

}  // namespace

void Random::Seed(std::uint64_t seed) {
    Generator& g = G();
    g.seed = seed;
    g.seeded = true;
    std::uint64_t x = seed;
    // splitmix64 never yields four zero words, which xoshiro could not leave
    for (auto& word : g.s) word = SplitMix(x);
}

std::uint64_t Random::seed() {
    EnsureSeeded();
    return G().seed;
}

std::uint64_t Random::Next() {
    EnsureSeeded();
    std::uint64_t* s = G().s;
    const std::uint64_t result = Rotl(s[1] * 5, 7) * 9;
    const std::uint64_t t = s[1] << 17;
    s[2] ^= s[0];
    s[3] ^= s[1];
    s[1] ^= s[2];
    s[0] ^= s[3];
    s[2] ^= t;
    s[3] = Rotl(s[3], 45);
    return result;
}

int Random::Range(int a, int b) {
    if (b <= a) return a;
    const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(b) - a);
    // draws past the last whole multiple of span are thrown back, so no value is favoured
    const std::uint64_t limit = span * (UINT64_MAX / span);
    std::uint64_t x;
    do x = Next(); while (x >= limit);
    return static_cast<int>(a + static_cast<std::int64_t>(x % span));
}

float Random::value() {
    // 24 bits: every result is exact in a float, and the top value divides to exactly 1
    constexpr float kTop = 16777215.0f;
    return static_cast<float>(Next() >> 40) / kTop;
}

float Random::Range(float a, float b) {
    float r = a + (b - a) * value();
    return std::clamp(r, std::min(a, b), std::max(a, b));
}

}  // namespace tt
