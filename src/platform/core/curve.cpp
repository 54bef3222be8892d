/*
 * Builds keyframed curves, samples them and reads them from JSON. The reader and linear() finish
 * through the same tangent filler, so sampling needs nothing but the stored keys. Strictly rising
 * key times keep the divisions by time differences valid; the reader checks them, while linear()
 * relies on its caller.
 */
#include "platform/core/curve.h"

#include <cmath>
#include <string>

#include <nlohmann/json.hpp>

namespace vk {

namespace {
// Fills the tangents of keys that had none from the straight lines to their
// neighbours (flat at the ends).
void autoTangents(std::vector<Keyframe>& keys, const std::vector<bool>& given) {
    for (size_t i = 0; i < keys.size(); ++i) {
        if (given[i]) continue;
        float in = 0, out = 0;
        if (i > 0) in = (keys[i].value - keys[i - 1].value) / (keys[i].time - keys[i - 1].time);
        if (i + 1 < keys.size()) out = (keys[i + 1].value - keys[i].value) / (keys[i + 1].time - keys[i].time);
        // An end key copies the slope of its one neighbour to the outer side, and a lone key gets
        // 0 on both. Keys (0,0), (2,4), (3,4) give the middle one 2 in and 0 out.
        keys[i].inTangent = i > 0 ? in : out;
        keys[i].outTangent = i + 1 < keys.size() ? out : in;
    }
}
}  // namespace

AnimationCurve AnimationCurve::linear(const std::vector<std::pair<float, float>>& points) {
    std::vector<Keyframe> keys;
    keys.reserve(points.size());
    for (auto& [t, v] : points) keys.push_back({t, v, 0, 0});
    autoTangents(keys, std::vector<bool>(keys.size(), false));
    return AnimationCurve(std::move(keys));
}

float AnimationCurve::evaluate(float t) const {
    if (keys_.empty()) return 0;
    // NaN fails both comparisons below and would reach the search, so it is answered first.
    if (std::isnan(t)) return keys_.front().value;
    if (t <= keys_.front().time) return keys_.front().value;
    if (t >= keys_.back().time) return keys_.back().value;
    // First key after t; keys are few, a binary search keeps long curves cheap.
    size_t lo = 0, hi = keys_.size() - 1;
    // Keeps keys_[lo].time <= t < keys_[hi].time, true at the start because the clamps above have
    // returned.
    while (hi - lo > 1) {
        size_t mid = (lo + hi) / 2;
        if (keys_[mid].time <= t)
            lo = mid;
        else
            hi = mid;
    }
    const Keyframe& a = keys_[lo];
    const Keyframe& b = keys_[hi];
    float dt = b.time - a.time;
    // Tangents are slopes per unit of time, hence the dt factors below. Keys (0,0) and (2,4) with
    // slopes 2 at t = 1 give s = 0.5 and 0.5 + 2 - 0.5 = 2.
    float s = (t - a.time) / dt;
    float s2 = s * s, s3 = s2 * s;
    float h00 = 2 * s3 - 3 * s2 + 1;
    float h10 = s3 - 2 * s2 + s;
    float h01 = -2 * s3 + 3 * s2;
    float h11 = s3 - s2;
    return h00 * a.value + h10 * dt * a.outTangent + h01 * b.value + h11 * dt * b.inTangent;
}

namespace detail {
void Codec<AnimationCurve>::read(AnimationCurve& d, const nlohmann::json& v, LoadContext& c) {
    size_t n = c.arraySize(v);
    if (n > AnimationCurve::kMaxKeys) c.fail("a curve has at most " + std::to_string(AnimationCurve::kMaxKeys) + " keys");
    std::vector<Keyframe> keys(n);
    std::vector<bool> given(n, false);
    for (size_t i = 0; i < n; ++i) {
        c.pushIndex(i);
        auto f = c.readFloats(c.element(v, i), 2, 4);
        if (f.size() == 3) c.fail("a key is [time, value] or [time, value, inTangent, outTangent]");
        for (float x : f)
            if (!std::isfinite(x)) c.fail("a key needs finite numbers");
        keys[i] = {f[0], f[1], f.size() == 4 ? f[2] : 0.0f, f.size() == 4 ? f[3] : 0.0f};
        given[i] = f.size() == 4;
        // Equal times are refused too, since autoTangents divides by the difference.
        if (i > 0 && !(keys[i].time > keys[i - 1].time)) c.fail("key times must rise strictly");
        c.pop();
    }
    autoTangents(keys, given);
    d = AnimationCurve(std::move(keys));
}
}  // namespace detail

}  // namespace vk
