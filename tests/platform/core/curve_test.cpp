// Keyframed curves: values at and between keys, held ends, authored data.
#include <gtest/gtest.h>

#include "platform/core/curve.h"
#include "platform/core/loader.h"
#include "platform/core/world.h"

namespace vk::test {

// Gives the loader a component with a curve field, so that curves can be read through a real scene
// text.
class CurveHolder : public Component {
    VK_COMPONENT(CurveHolder)
public:
    static void describe(Fields<CurveHolder>& f) { f.field("curve", &CurveHolder::curve); }
    AnimationCurve curve;
};
VK_REGISTER_COMPONENT(CurveHolder)

namespace {

// Pastes the keys into the scene unquoted, so a caller can pass any JSON value, even one that is
// no list. The curve is returned as a copy.
AnimationCurve fromData(World& w, const std::string& keys) {
    std::string text = R"({"format":"velkira-scene","version":1,"objects":[{"name":"A","components":[
        {"type":"CurveHolder","fields":{"curve":)" + keys + "}}]}]}";
    auto roots = Loader::readScene(w, text, "curve.json");
    return roots.at(0)->getComponent<CurveHolder>()->curve;
}

TEST(Curve, LinearKeysAreJoinedByStraightLinesAndHeldAtTheEnds) {
    auto c = AnimationCurve::linear({{0, 1}, {0.5f, 1}, {1.5f, 0.2f}});
    // At 1.0, halfway from 0.5 to 1.5, the value is 1 + 0.5 * (0.2 - 1) = 0.6.
    struct Case { float t, want; } cases[] = {
        {-3, 1}, {0, 1}, {0.25f, 1}, {0.5f, 1}, {1.0f, 0.6f}, {1.5f, 0.2f}, {9, 0.2f}};
    for (auto& k : cases) EXPECT_NEAR(c.evaluate(k.t), k.want, 1e-5f) << "t=" << k.t;
    // A curve without keys gives 0, and a single key holds its value everywhere.
    EXPECT_EQ(AnimationCurve().evaluate(0.3f), 0);
    EXPECT_EQ(AnimationCurve::linear({{2, 7}}).evaluate(-1), 7);
}

TEST(Curve, TangentsShapeTheHermitePieces) {
    // 0 to 1 over one unit leaving and arriving flat: the smoothstep.
    AnimationCurve flat({{0, 0, 0, 0}, {1, 1, 0, 0}});
    EXPECT_NEAR(flat.evaluate(0.5f), 0.5f, 1e-6f);
    // 3 * 0.25^2 - 2 * 0.25^3 = 0.1875 - 0.03125 = 0.15625.
    EXPECT_NEAR(flat.evaluate(0.25f), 0.15625f, 1e-6f);
    // Tangents equal to the chord's slope give the straight line back.
    AnimationCurve line({{0, 0, 2, 2}, {2, 4, 2, 2}});
    EXPECT_NEAR(line.evaluate(0.7f), 1.4f, 1e-5f);
}

TEST(Curve, ReadsFromDataAndRefusesBadKeys) {
    World w;
    auto c = fromData(w, "[[0, 1], [1, 0.5, -1, -1], [2, 0]]");
    // Must hold before the keys are indexed below.
    ASSERT_EQ(c.length(), 3u);
    EXPECT_EQ(c.keys()[1].inTangent, -1);
    EXPECT_EQ(c.keys()[0].outTangent, -0.5f);  // toward its neighbour
    EXPECT_NEAR(c.evaluate(1), 0.5f, 1e-6f);
    // In order: equal times, falling times, three numbers, one number, keys that are not lists,
    // and an object in place of the list.
    for (const char* bad : {"[[0, 1], [0, 2]]", "[[1, 1], [0, 2]]", "[[0, 1, 2]]", "[[0]]", "[0, 1]", "{}"})
        EXPECT_THROW(fromData(w, bad), LoadError) << bad;
}

}  // namespace
}  // namespace vk::test
