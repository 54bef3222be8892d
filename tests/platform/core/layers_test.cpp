// Object layers and layer masks: data, copies and the name table.
#include <gtest/gtest.h>

#include "platform/core/layers.h"
#include "platform/core/loader.h"
#include "platform/core/world.h"

namespace vk::test {

// Checks how objects and masks get their layers: from defaults, from scene data and by copying.
// MaskProbe gives the loader a component with a mask field to fill, and scene() wraps object text
// in a valid scene file. The name table is reached through static calls, so it is shared by the
// worlds these tests create.
class MaskProbe : public Component {
    VK_COMPONENT(MaskProbe)
public:
    static void describe(Fields<MaskProbe>& f) { f.field("mask", &MaskProbe::mask); }
    LayerMask mask;
};
// Lets scene text name the type as "MaskProbe"; the loader refuses component types it does not
// know.
VK_REGISTER_COMPONENT(MaskProbe)

namespace {

std::string scene(const std::string& objects) {
    return R"({"format":"velkira-scene","version":1,"objects":[)" + objects + "]}";
}

TEST(Layers, ObjectsStartOnTheDefaultLayerAndMasksSeeEverything) {
    World w;
    GameObject& g = w.create("a");
    EXPECT_EQ(g.layer(), kDefaultLayer);
    EXPECT_TRUE(LayerMask{}.contains(0));
    EXPECT_TRUE(LayerMask{}.contains(31));
    EXPECT_FALSE(LayerMask::nothing().contains(0));
    EXPECT_FALSE(LayerMask::everything().contains(32));
    // Valid layers run from 0 to 31. A refused call leaves the object on the layer it had, as the
    // last check shows.
    EXPECT_THROW(g.setLayer(32), std::out_of_range);
    EXPECT_THROW(g.setLayer(-1), std::out_of_range);
    EXPECT_EQ(g.layer(), 0);
}

TEST(Layers, DataGivesLayersByNumberOrNameAndCopiesKeepThem) {
    // The name has to be in the table before the scene text that uses "HUD" is read.
    ASSERT_TRUE(LayerMask::setLayerName(8, "HUD"));
    World w;
    auto roots = Loader::readScene(w, scene(R"(
        {"name":"hud","layer":"HUD","components":[{"type":"MaskProbe","fields":{"mask":["HUD","UI",3]}}],
         "children":[{"name":"lever","layer":8},{"name":"plain"}]},
        {"name":"bits","components":[{"type":"MaskProbe","fields":{"mask":6}}]})"),
                                   "layers.json");
    ASSERT_EQ(roots.size(), 2u);
    GameObject& hud = *roots[0];
    EXPECT_EQ(hud.layer(), 8);
    EXPECT_EQ(hud.findChild("lever")->layer(), 8);
    EXPECT_EQ(hud.findChild("plain")->layer(), 0);  // children keep their own layer
    // A list may mix layer names and layer numbers; here 3 means layer 3.
    EXPECT_EQ(hud.getComponent<MaskProbe>()->mask, LayerMask::of({8, kUiLayer, 3}));
    // A bare number is the mask's bits, not a layer: 6 is binary 110, so bits 1 and 2 are set.
    EXPECT_EQ(roots[1]->getComponent<MaskProbe>()->mask.value, 6u);

    // The loader returns the trees outside the world. The world takes them over here, so that find
    // can reach "hud" below.
    for (auto& r : roots) w.adopt(std::move(r));
    GameObject& copy = w.instantiate(*w.find("hud"));
    EXPECT_EQ(copy.layer(), 8);
    EXPECT_EQ(copy.findChild("lever")->layer(), 8);
    EXPECT_EQ(copy.getComponent<MaskProbe>()->mask, LayerMask::of({8, kUiLayer, 3}));
    LayerMask::setLayerName(8, "");
}

TEST(Layers, BadLayersInDataAreLoadErrorsWithTheirPath) {
    // The path points as deep as the fault: to the element, "mask[0]", for a bad list entry, but
    // to "mask" itself for a bad bare number.
    struct Case {
        const char* text;
        const char* path;
    } cases[] = {
        {R"({"name":"a","layer":32})", "objects[0].layer"},
        {R"({"name":"a","layer":"Nowhere"})", "objects[0].layer"},
        {R"({"name":"a","layer":1.5})", "objects[0].layer"},
        {R"({"name":"a","components":[{"type":"MaskProbe","fields":{"mask":["Nowhere"]}}]})",
         "objects[0].components[0].fields.mask[0]"},
        {R"({"name":"a","components":[{"type":"MaskProbe","fields":{"mask":-1}}]})",
         "objects[0].components[0].fields.mask"},
        {R"({"name":"a","components":[{"type":"MaskProbe","fields":{"mask":[40]}}]})",
         "objects[0].components[0].fields.mask[0]"},
    };
    for (const auto& c : cases) {
        World w;
        try {
            Loader::readScene(w, scene(c.text), "bad.json");
            // Records the failure without leaving the test, so the remaining cases still run.
            ADD_FAILURE() << c.text << ": loaded";
        } catch (const LoadError& e) {
            EXPECT_EQ(e.jsonPath(), c.path) << c.text;
        }
    }
}

TEST(Layers, NamesAreLookedUpBothWays) {
    EXPECT_EQ(LayerMask::nameToLayer("Default"), 0);
    EXPECT_EQ(LayerMask::nameToLayer("UI"), kUiLayer);
    EXPECT_EQ(LayerMask::nameToLayer(""), -1);
    EXPECT_EQ(LayerMask::layerToName(kIgnoreRaycastLayer), "Ignore Raycast");
    // The table calls do not throw on a layer outside 0 to 31 as setLayer does: 40 simply has no
    // name, and naming 32 returns false.
    EXPECT_EQ(LayerMask::layerToName(40), "");
    EXPECT_FALSE(LayerMask::setLayerName(32, "x"));
}

}  // namespace
}  // namespace vk::test
