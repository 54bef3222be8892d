#pragma once
// Position rules shared by the train mover and the coach mover, so a front
// point and its car points decide "passed" and "left" the same way.

#include <cmath>

#include "platform/spline/spline.h"
#include "shared/track_types.h"

namespace vk::point_rules {

// Positions are compared truncated to hundredths of a unit, so a point leaves
// a connecting spline within the margin of its end, before or after it.
inline float hundredths(float v) { return std::floor(v * 100.0f) / 100.0f; }

inline bool ahead(float position, float reference, Direction d) {
    return d == Direction::forward ? position > reference : position < reference;
}

// An item is passed once the point is strictly beyond it; an item standing at
// the very end of the spline, which the point can reach but never pass (a
// switch end where a siding begins), counts as passed once it is reached.
inline bool passed(float position, float reference, Direction d, const Spline* track) {
    if (ahead(position, reference, d)) return true;
    if (!track || std::fabs(position - reference) > 0.01f) return false;
    return d == Direction::forward ? position >= track->length() : position <= 0;
}

}  // namespace vk::point_rules
