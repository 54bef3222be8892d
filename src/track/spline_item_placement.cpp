/*
 * Edits the control points of one spline in two independent sequences, each started by its public
 * method. The sideways pass puts a temporary walker at each source point to learn which way is
 * right there, and writes whole positions; the height pass overwrites local y alone. Running the
 * sideways pass second therefore replaces the shaped heights.
 */
#include "track/spline_item_placement.h"

#include <sstream>

#include "platform/core/log.h"
#include "platform/core/world.h"
#include "track/spline_walker_distance.h"

namespace vk {

SequenceHandle SplineItemPlacement::setObjects() { return startSequence(placeObjects()); }
SequenceHandle SplineItemPlacement::setHeight() { return startSequence(shapeHeights()); }

Co SplineItemPlacement::placeObjects() {
    Spline* source = sourceSpline.get();
    Spline* result = resultSpline.get();
    if (!source || !result) {
        log::error("SplineItemPlacement: sourceSpline and resultSpline must both be set");
        co_return;
    }
    if (source->controlPointCount() < result->controlPointCount()) {
        std::ostringstream os;
        os << "SplineItemPlacement: source spline has " << source->controlPointCount()
           << " control points, result has " << result->controlPointCount() << "; nothing moved";
        log::error(os.str());
        co_return;
    }
    GameObject& temp = world().create("temp");
    auto& walker = temp.addComponent<SplineWalkerDistance>();
    walker.Spline = source;
    // The offset below uses the temp object's right vector, which follows the curve only if the
    // walker also writes the rotation.
    walker.SetOrientation = true;
    Ref<GameObject> tempRef(temp);
    co_await nextFrame();

    // Re-read after the wait: either spline may have gone meanwhile.
    source = sourceSpline.get();
    result = resultSpline.get();
    // The point counts are compared again because they can change during the wait, and a shorter
    // source would be indexed past its end.
    if (source && result && tempRef && source->controlPointCount() >= result->controlPointCount()) {
        for (size_t i = 0; i < result->controlPointCount(); ++i) {
            walker.InitialDistance = source->controlPointDistance(i);
            walker.InitPosAndRot();
            Vec3 right = temp.transform().right();
            // With ofset 5, a source point at (0, 0, 0) whose right is (1, 0, 0) puts the result's
            // point at (5, 0, 0); a negative ofset goes left.
            result->controlPoint(i).setPosition(source->controlPoint(i).position() + right * ofset);
        }
        result->refreshImmediately();
    }
    if (tempRef) world().destroy(temp);
    log::info("different Splines assigned");
}

Co SplineItemPlacement::shapeHeights() {
    Spline* result = resultSpline.get();
    if (!result) {
        log::error("SplineItemPlacement: resultSpline must be set");
        co_return;
    }
    const size_t n = result->controlPointCount();
    // A spline without control points gives 0 here instead of a division by zero.
    float perHeight = n > 0 ? (maxHeight - minHeight) / static_cast<float>(n) : 0.0f;
    std::ostringstream os;
    os << "perHeight: " << perHeight;
    log::info(os.str());
    for (size_t i = 0; i < n; ++i) {
        // Signed, so that a negative startPoint or endPoint compares as less than every index
        // instead of converting to a huge unsigned value.
        int index = static_cast<int>(i);
        float y = index < startPoint ? minHeight
                  : index < endPoint ? minHeight + perHeight * static_cast<float>(index - startPoint)
                                     : maxHeight;
        Transform& cp = result->controlPoint(i);
        Vec3 p = cp.localPosition();
        p.y = y;
        cp.setLocalPosition(p);
    }
    // The control points moved: the curve follows at its next query.
    result->refresh();
    co_await nextFrame();
}

VK_REGISTER_COMPONENT(SplineItemPlacement)

}  // namespace vk
