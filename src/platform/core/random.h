#pragma once
// Seedable random draws. An integer range excludes its upper bound (4..7 gives
// 4, 5 or 6); a float range includes both bounds.

#include <cstdint>
#include <cmath>
#include <limits>
#include <random>

namespace vk {

class Random {
public:
    explicit Random(uint64_t seed = 0x5eed) : engine_(seed) {}
    void seed(uint64_t s) { engine_.seed(s); }
    // [lo, hi); returns lo when hi <= lo.
    int range(int lo, int hi) {
        if (hi <= lo) return lo;
        return std::uniform_int_distribution<int>(lo, hi - 1)(engine_);
    }
    // [lo, hi], either order.
    float range(float lo, float hi) {
        if (hi < lo) std::swap(lo, hi);
        if (hi == lo) return lo;
        // uniform_real_distribution is half-open; widen by one ulp to include hi.
        float top = hi < std::numeric_limits<float>::max() ? std::nextafter(hi, std::numeric_limits<float>::infinity()) : hi;
        float r = std::uniform_real_distribution<float>(lo, top)(engine_);
        return r > hi ? hi : r;
    }
    float value() { return range(0.0f, 1.0f); }
    std::mt19937_64& engine() { return engine_; }

private:
    std::mt19937_64 engine_;
};

}  // namespace vk
