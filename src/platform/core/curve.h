#pragma once
// A keyframed curve: values at keys, joined by cubic Hermite pieces through
// each key's in and out tangents, held flat before the first key and after
// the last. Authored data (an engine's power curve, for one) is an array of
// keys, each [time, value] or [time, value, inTangent, outTangent]; a key
// given without tangents takes the slopes of the straight lines to its
// neighbours, so a curve of such keys is joined by straight lines.

#include <vector>

#include "platform/core/registry.h"

namespace vk {

struct Keyframe {
    float time = 0;
    float value = 0;
    float inTangent = 0;   // slope arriving at the key
    float outTangent = 0;  // slope leaving the key
    bool operator==(const Keyframe&) const = default;
};

class AnimationCurve {
public:
    AnimationCurve() = default;
    // Keys in strictly increasing time (the caller's promise; data is checked
    // by the loader).
    explicit AnimationCurve(std::vector<Keyframe> keys) : keys_(std::move(keys)) {}
    // Keys given as (time, value) pairs, joined by straight lines.
    static AnimationCurve linear(const std::vector<std::pair<float, float>>& points);

    // The value at `t`; 0 for a curve without keys.
    float evaluate(float t) const;
    const std::vector<Keyframe>& keys() const { return keys_; }
    size_t length() const { return keys_.size(); }
    bool operator==(const AnimationCurve&) const = default;

    // Most keys a data file may give one curve.
    static constexpr size_t kMaxKeys = 4096;

private:
    std::vector<Keyframe> keys_;
};

namespace detail {
template <>
struct Codec<AnimationCurve> {
    static void read(AnimationCurve& d, const nlohmann::json& v, LoadContext& c);
    static void copy(const AnimationCurve& s, AnimationCurve& d, const std::function<Object*(Object*)>&) { d = s; }
};
}  // namespace detail

}  // namespace vk
