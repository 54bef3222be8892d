// Click handlers bound in scene data: what a tap calls, copies, bad bindings.
#include <gtest/gtest.h>

#include "platform/core/loader.h"
#include "widget_fixture.h"

namespace vk::test {

// Records the calls that click handlers bound in scene data make, one string per call, so order
// and arguments can be compared. describe() offers the methods to data by name, and sceneWith()
// puts a list of bindings on the button of a small scene. The tests then press that button, or
// check where a bad binding is reported.
class Gallery : public Component {
    VK_COMPONENT(Gallery)
public:
    static void describe(Fields<Gallery>& f) {
        // Data must use the names on the left, which need not match the C++ ones:
        // ScreenShoptAutoSave reaches save(). The methods differ in what they take: nothing, a
        // bool, an int, a float or a string.
        f.method("ScreenShoptAutoSave", &Gallery::save)
            .method("PauseBtn", &Gallery::pause)
            .method("Step", &Gallery::step)
            .method("Zoom", &Gallery::zoom)
            .method("Say", &Gallery::say);
    }
    std::vector<std::string> calls;
    void save() { calls.push_back("save"); }
    void pause(bool on) { calls.push_back(on ? "pause on" : "pause off"); }
    void step(int n) { calls.push_back("step " + std::to_string(n)); }
    // Tenths cut to a whole number keep the text exact: the integer 2 in data arrives as 2.0 and
    // is recorded as "zoom 20".
    void zoom(float z) { calls.push_back("zoom " + std::to_string(static_cast<int>(z * 10))); }
    void say(const std::string& s) { calls.push_back("say " + s); }
};
VK_REGISTER_COMPONENT(Gallery)

namespace {

// onClick is pasted in as raw JSON. Id g is the gallery's object and gc its component. The button
// is components[2] of the first child of objects[1], which the error paths below spell out, so
// reordering the scene changes them.
std::string sceneWith(const std::string& onClick) {
    return R"({"format":"velkira-scene","version":1,"objects":[
      {"id":"g","name":"gallery","components":[{"type":"Gallery","id":"gc"}]},
      {"name":"canvas","components":[{"type":"Canvas"}],"children":[
        {"name":"save","components":[
          {"type":"RectTransform","fields":{"anchorMin":[0,0],"anchorMax":[0,0],"sizeDelta":[100,60],
            "anchoredPosition":[100,100]}},
          {"type":"UiImage"},
          {"type":"Button","fields":{"onClick":)" +
           onClick + R"(}}]}]}]})";
}

TEST(ClickData, ATapRunsTheCallsBoundInDataThenTheOnesAddedByCode) {
    WidgetWorld w;
    // PauseBtn targets the object g, not its component, so the method has to be found among the
    // object's components.
    auto roots = Loader::readScene(w.world, sceneWith(R"([
        {"target":{"ref":"gc"},"method":"ScreenShoptAutoSave"},
        {"target":{"ref":"g"},"method":"PauseBtn","argument":false},
        {"target":{"ref":"gc"},"method":"Step","argument":3},
        {"target":{"ref":"gc"},"method":"Zoom","argument":2},
        {"target":{"ref":"gc"},"method":"Say","argument":"cheese"}])"),
                                   "gallery.json");
    for (auto& r : roots) w.world.adopt(std::move(r));
    Gallery& gallery = *w.world.find("gallery")->getComponent<Gallery>();
    Button& button = *w.world.find("canvas/save")->getComponent<Button>();
    button.onClick.subscribe([&] { gallery.calls.push_back("code"); });
    w.world.step();
    // The touch stays down over one step, so the press is seen before the release.
    w.input.beginTouch(0, {100, 100});
    w.world.step();
    w.input.endTouch(0);
    w.world.step();
    EXPECT_EQ(gallery.calls,
              (std::vector<std::string>{"save", "pause off", "step 3", "zoom 20", "say cheese", "code"}));

    // Removing the handlers code added leaves the ones bound in data.
    gallery.calls.clear();
    button.onClick.clear();
    button.press();
    EXPECT_EQ(gallery.calls.size(), 5u);
    EXPECT_EQ(gallery.calls.back(), "say cheese");

    // A copy of the button calls the original target (outside the copy); a
    // copy of a tree holding both calls the copy's own target.
    gallery.calls.clear();
    GameObject& canvasCopy = w.world.instantiate(*w.world.find("canvas"));
    canvasCopy.findChild("save")->getComponent<Button>()->press();
    EXPECT_EQ(gallery.calls.size(), 5u);
    auto& holder = w.world.create("holder");
    w.world.find("gallery")->transform().setParent(&holder.transform(), false);
    w.world.find("canvas")->transform().setParent(&holder.transform(), false);
    GameObject& both = w.world.instantiate(holder);
    gallery.calls.clear();
    both.findPath("canvas/save")->getComponent<Button>()->press();
    EXPECT_TRUE(gallery.calls.empty());
    // The original held five entries when the tree was copied, so five here, not ten, also shows
    // that the copy began with an empty list.
    EXPECT_EQ(both.findChild("gallery")->getComponent<Gallery>()->calls.size(), 5u);

    // A destroyed target is skipped.
    w.world.destroyImmediate(gallery.gameObject());
    // The handler added by code captured gallery by reference and was cleared above; still
    // subscribed, it would write to a destroyed object here.
    EXPECT_NO_THROW(button.press());
}

TEST(ClickData, BadBindingsAreLoadErrorsNamingThePath) {
    struct Case {
        const char* onClick;
        // An unknown method, or an argument that is missing, unwanted or fractional for an int, is
        // reported at the target. Missing or unknown keys, an array as argument and an unknown id
        // are reported at their own place.
        const char* path;
    } cases[] = {
        {R"([{"target":{"ref":"gc"},"method":"Nope"}])", "objects[1].children[0].components[2].fields.onClick[0].target"},
        {R"([{"target":{"ref":"gc"},"method":"PauseBtn"}])", "objects[1].children[0].components[2].fields.onClick[0].target"},
        {R"([{"target":{"ref":"gc"},"method":"ScreenShoptAutoSave","argument":1}])",
         "objects[1].children[0].components[2].fields.onClick[0].target"},
        {R"([{"target":{"ref":"gc"},"method":"Step","argument":1.5}])",
         "objects[1].children[0].components[2].fields.onClick[0].target"},
        {R"([{"target":{"ref":"gc"}}])", "objects[1].children[0].components[2].fields.onClick[0].method"},
        {R"([{"method":"Step","argument":1}])", "objects[1].children[0].components[2].fields.onClick[0].target"},
        {R"([{"target":{"ref":"gc"},"method":"Step","argument":[1]}])",
         "objects[1].children[0].components[2].fields.onClick[0].argument"},
        {R"([{"target":{"ref":"gc"},"method":"Step","arg":1}])", "objects[1].children[0].components[2].fields.onClick[0].arg"},
        {R"([{"target":{"ref":"zz"},"method":"Step","argument":1}])",
         "objects[1].children[0].components[2].fields.onClick[0].target.ref"},
    };
    for (const Case& c : cases) {
        // A new world for each row, so that nothing left by a failed load reaches the next.
        World w;
        try {
            Loader::readScene(w, sceneWith(c.onClick), "bad.json");
            ADD_FAILURE() << c.onClick << ": loaded";
        } catch (const LoadError& e) {
            EXPECT_EQ(e.jsonPath(), c.path) << c.onClick << ": " << e.what();
        }
    }
}

}  // namespace
}  // namespace vk::test
