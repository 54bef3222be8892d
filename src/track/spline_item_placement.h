#pragma once
// Authoring aid for route building: lays `resultSpline` parallel to
// `sourceSpline` at a sideways offset, and shapes the result's heights as a
// ramp. Run by hand from the route tools (or tests), never during a run.

#include "platform/core/object.h"
#include "platform/core/registry.h"
#include "platform/core/sequence.h"
#include "platform/spline/spline.h"

namespace vk {

class SplineItemPlacement : public Component {
    VK_COMPONENT(SplineItemPlacement)
public:
    static void describe(Fields<SplineItemPlacement>& f) {
        f.field("sourceSpline", &SplineItemPlacement::sourceSpline)
            .field("resultSpline", &SplineItemPlacement::resultSpline)
            .field("ofset", &SplineItemPlacement::ofset)
            .field("minHeight", &SplineItemPlacement::minHeight)
            .field("maxHeight", &SplineItemPlacement::maxHeight)
            .field("startPoint", &SplineItemPlacement::startPoint)
            .field("endPoint", &SplineItemPlacement::endPoint);
    }

    Ref<Spline> sourceSpline;
    Ref<Spline> resultSpline;
    float ofset = 5;  // sideways offset, world units (positive: to the right)
    float minHeight = 0;
    float maxHeight = 0;
    int startPoint = 0;  // child indices of the height ramp
    int endPoint = 0;

    // Moves each control point of `resultSpline` to the matching control point
    // of `sourceSpline` shifted `ofset` to its right, then refreshes the
    // result at once. The source needs at least as many control points as the
    // result; otherwise nothing is moved and an error is logged.
    SequenceHandle setObjects();
    // Sets the result's control point heights (local y): `minHeight` before
    // `startPoint`, a ramp up to `endPoint`, `maxHeight` from there on.
    SequenceHandle setHeight();

private:
    Co placeObjects();
    Co shapeHeights();
};

}  // namespace vk
