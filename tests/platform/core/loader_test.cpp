// The data loader, the resource store and scene loading.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/core/loader.h"
#include "platform/core/log.h"
#include "platform/core/resources.h"
#include "recorder.h"

namespace vk::test {

// Loads scenes and templates from text and from files, and checks both the objects that result and
// the errors for bad input. Probe has a field for each kind of value tested, and a table of broken
// texts pairs each fault with the JSON path and message it must give. The TempAssets tests write
// real files into a temporary folder and follow them through template copies, immediate and
// asynchronous scene loads, and a load asked for during a frame. Hooks are observed through the
// shared journal, which a test clears before the part it checks.
enum class Aspect { Green = 0, Yellow = 1, Red = 2 };

}  // namespace vk::test

// Used at global scope, so the namespace is closed around it and the values are fully qualified.
// Data must use these spellings: "Red" loads as Aspect::Red, while "Blue" is an unknown value.
VK_ENUM_NAMES(vk::test::Aspect, {vk::test::Aspect::Green, "Green"}, {vk::test::Aspect::Yellow, "Yellow"},
              {vk::test::Aspect::Red, "Red"})

namespace vk::test {

class Probe : public Component {
    VK_COMPONENT(Probe)
public:
    // Ties each JSON key to a member. A key that is not listed is a load error, as the "sped" row
    // in the table of bad files shows.
    static void describe(Fields<Probe>& f) {
        f.field("count", &Probe::count)
            .field("speed", &Probe::speed)
            .field("on", &Probe::on)
            .field("title", &Probe::title)
            .field("aspect", &Probe::aspect)
            .field("offset", &Probe::offset)
            .field("turn", &Probe::turn)
            .field("tint", &Probe::tint)
            .field("clip", &Probe::clip)
            .field("other", &Probe::other)
            .field("recorder", &Probe::recorder)
            .field("items", &Probe::items)
            .field("numbers", &Probe::numbers)
            .field("prefab", &Probe::prefab)
            .field("flags", &Probe::flags);
    }
    int count = 0;
    float speed = 0;
    bool on = false;
    std::string title;
    Aspect aspect = Aspect::Green;
    Vec3 offset;
    Quat turn;
    Color tint;
    AssetPath clip;
    Ref<GameObject> other;
    Ref<Recorder> recorder;
    std::vector<Ref<GameObject>> items;
    std::vector<int> numbers;
    // Has the same type as other, but the data fills it with {"template": ...} instead of {"ref":
    // ...}.
    Ref<GameObject> prefab;
    // std::vector<bool> packs its elements and hands out proxies instead of bool references, so
    // reading into it needs a check apart from the other lists.
    std::vector<bool> flags;
};
VK_REGISTER_COMPONENT(Probe)

namespace {

std::string scene(const std::string& objects) {
    return R"({"format":"velkira-scene","version":1,"objects":[)" + objects + "]}";
}
// Puts the fields on the first component of the first object, so error paths begin with
// "objects[0].components[0].fields". The object's id "a" lets a field refer to its own object.
std::string probeWith(const std::string& fields) {
    return scene(R"({"id":"a","name":"A","components":[{"type":"Probe","fields":{)" + fields + "}}]}");
}

TEST(Loader, ReadsEveryFieldKindAndResolvesReferences) {
    World w;
    // Registered from memory, so the prefab field resolves without a template file.
    w.resources().registerTemplate("Things/Lamp", R"({"format":"velkira-template","version":1,
        "objects":[{"name":"Lamp"}]})");
    // The probe refers to "b" and "c" before either appears in the text, so references can be
    // resolved only once the objects have been read.
    std::string text = scene(R"(
      {"id":"a","name":"A","tag":"Player","active":true,"position":[1,2,3],"rotation":[0,90,0],"scale":[2,2,2],
       "components":[{"type":"Probe","id":"pa","fields":{
          "count":7,"speed":2.5,"on":true,"title":"Dadar","aspect":"Red","offset":[1,0,0],"turn":[0,180,0],
          "tint":[1,0.5,0],"clip":{"asset":"sounds/horn.wav"},"other":{"ref":"b"},"recorder":{"ref":"b"},
          "items":[{"ref":"a"},null,{"ref":"c"}],"numbers":[1,2,3],"prefab":{"template":"Things/Lamp"},
          "flags":[true,false]}}],
       "children":[{"id":"c","name":"C","active":false}]},
      {"id":"b","name":"B","components":[{"type":"Recorder","id":"rb","enabled":false,"fields":{"label":"b"}}]})");
    auto roots = Loader::readScene(w, text, "inline");
    ASSERT_EQ(roots.size(), 2u);
    GameObject& a = *roots[0];
    EXPECT_EQ(a.tag(), "Player");
    EXPECT_EQ(a.transform().localScale(), Vec3(2, 2, 2));
    // The angle goes through a quaternion and back, so it is compared with a tolerance.
    EXPECT_NEAR(a.transform().localEulerAngles().y, 90, 1e-3f);
    auto* p = a.getComponent<Probe>();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->count, 7);
    EXPECT_EQ(p->speed, 2.5f);
    EXPECT_TRUE(p->on);
    EXPECT_EQ(p->title, "Dadar");
    EXPECT_EQ(p->aspect, Aspect::Red);
    // The data gives three numbers; the missing alpha becomes 1.
    EXPECT_EQ(p->tint, Color(1, 0.5f, 0, 1));
    EXPECT_EQ(p->clip.path, "sounds/horn.wav");
    EXPECT_EQ(p->other.get(), roots[1].get());
    // The data names the object "b", not the component "rb". For a component reference the loader
    // picks the matching component on that object.
    EXPECT_EQ(p->recorder.get(), roots[1]->getComponent<Recorder>());
    ASSERT_EQ(p->items.size(), 3u);
    EXPECT_EQ(p->items[0].get(), &a);
    // A null in the list keeps its place as an empty reference, so the size stays 3 and "c" stays
    // at index 2.
    EXPECT_FALSE(p->items[1]);
    EXPECT_EQ(p->items[2].get(), a.findChild("C"));
    EXPECT_EQ(p->numbers, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(p->flags, (std::vector<bool>{true, false}));
    ASSERT_TRUE(p->prefab);
    EXPECT_EQ(p->prefab->name(), "Lamp");
    EXPECT_FALSE(roots[1]->getComponent<Recorder>()->enabled());
    EXPECT_FALSE(a.live());

    // Adopted, the tree becomes live and its hooks run.
    journal().clear();
    // The fields were filled before awake, so the entry already carries the label "b". There is no
    // onEnable because the data disables the component.
    GameObject& live = w.adopt(std::move(roots[1]));
    EXPECT_TRUE(live.live());
    EXPECT_EQ(journal(), (std::vector<std::string>{"b.awake"}));
}

// One row of the table below. An empty path means that the path is not checked for that row.
struct BadFile {
    const char* what;
    std::string text;
    std::string path;     // expected JSON path of the error
    std::string message;  // a fragment of the message
};

// Builds a chain of objects, one inside the other. For 3 levels the loops add two children
// openings and two closings around the outer object, so three objects are nested; 1 level gives a
// lone object.
std::string nested(int levels) {
    std::string s = R"({"name":"n")";
    for (int i = 1; i < levels; ++i) s += R"(,"children":[{"name":"n")";
    for (int i = 1; i < levels; ++i) s += "}]";
    return s + "}";
}

// A row changes one thing in an otherwise acceptable text, or breaks the text as a whole. List
// faults carry the index in the path: [1,"x"] fails at "numbers[1]".
const BadFile kBadFiles[] = {
    {"not JSON", "{\"format\":", "", "not valid JSON"},
    {"not an object", "[1,2]", "", "expected an object"},
    {"wrong format", R"({"format":"velkira-template","version":1,"objects":[]})", "format", "expected"},
    {"missing version", R"({"format":"velkira-scene","objects":[]})", "version", "missing"},
    {"future version", R"({"format":"velkira-scene","version":2,"objects":[]})", "version", "unsupported"},
    {"unknown top-level key", R"({"format":"velkira-scene","version":1,"objects":[],"x":1})", "x", "unknown key"},
    {"objects not an array", R"({"format":"velkira-scene","version":1,"objects":{}})", "objects",
     "expected an array"},
    {"object without a name", scene(R"({"id":"a"})"), "objects[0].name", "missing"},
    {"unknown object key", scene(R"({"name":"a","colour":1})"), "objects[0].colour", "unknown key"},
    {"position of two numbers", scene(R"({"name":"a","position":[1,2]})"), "objects[0].position",
     "expected 3 numbers"},
    {"position with a string", scene(R"({"name":"a","position":[1,"2",3]})"), "objects[0].position[1]",
     "expected a number"},
    {"active as a number", scene(R"({"name":"a","active":1})"), "objects[0].active", "expected true or false"},
    {"unknown component type", scene(R"({"name":"a","components":[{"type":"Nope"}]})"),
     "objects[0].components[0].type", "unknown component type"},
    {"unknown field", probeWith(R"("sped":1)"), "objects[0].components[0].fields.sped", "unknown field"},
    {"string for a number", probeWith(R"("speed":"fast")"), "objects[0].components[0].fields.speed",
     "expected a number"},
    {"fraction for an integer", probeWith(R"("count":1.5)"), "objects[0].components[0].fields.count",
     "expected an integer"},
    {"integer out of range", probeWith(R"("count":99999999999)"), "objects[0].components[0].fields.count",
     "out of range"},
    {"float out of range", probeWith(R"("speed":1e300)"), "objects[0].components[0].fields.speed", "out of range"},
    {"unknown enum name", probeWith(R"("aspect":"Blue")"), "objects[0].components[0].fields.aspect",
     "unknown value"},
    {"unknown enum number", probeWith(R"("aspect":7)"), "objects[0].components[0].fields.aspect", "unknown value"},
    {"colour of five numbers", probeWith(R"("tint":[1,1,1,1,1])"), "objects[0].components[0].fields.tint",
     "expected 3 to 4 numbers"},
    {"dangling reference", probeWith(R"("other":{"ref":"zz"})"), "objects[0].components[0].fields.other.ref",
     "no object or component"},
    {"reference of the wrong kind", probeWith(R"("recorder":{"ref":"a"})"),
     "objects[0].components[0].fields.recorder", "does not name"},
    {"reference not an object", probeWith(R"("other":"b")"), "objects[0].components[0].fields.other",
     "expected {\"ref\""},
    {"bad list element", probeWith(R"("numbers":[1,"x"])"), "objects[0].components[0].fields.numbers[1]",
     "expected an integer"},
    {"duplicate id", scene(R"({"id":"a","name":"a"},{"id":"a","name":"b"})"), "objects[1].id", "duplicate id"},
    {"template path leaving its folder", probeWith(R"("prefab":{"template":"../secret"})"),
     "objects[0].components[0].fields.prefab.template", "unsafe template path"},
    {"absolute asset path", probeWith(R"("clip":{"asset":"/etc/passwd"})"),
     "objects[0].components[0].fields.clip.asset", "unsafe asset path"},
    {"missing template", probeWith(R"("prefab":{"template":"No/Such"})"),
     "objects[0].components[0].fields.prefab.template", "cannot be loaded"},
    {"objects nested too deeply", scene(nested(Loader::kMaxObjectDepth + 1)), "", "nested too deeply"},
    {"JSON nested too deeply", std::string(100000, '[') + std::string(100000, ']'), "", "nested too deeply"},
};

// Found by gtest through argument-dependent lookup, so it must stay in the namespace of BadFile.
// It prints the short description; the last row's text alone is 200,000 characters.
void PrintTo(const BadFile& b, std::ostream* os) { *os << b.what; }

class BadFiles : public ::testing::TestWithParam<BadFile> {};

TEST_P(BadFiles, AreLoadErrorsNamingFileAndPath) {
    const auto& c = GetParam();
    World w;
    try {
        Loader::readScene(w, c.text, "bad.json");
        // Reached when the text loads after all. An exception of another type is not caught here,
        // and gtest reports it as a failure.
        FAIL() << c.what << ": loaded";
    } catch (const LoadError& e) {
        // The name passed to readScene must come back in the error, even though the text came from
        // memory.
        EXPECT_EQ(e.file(), "bad.json");
        if (!c.path.empty()) {
            EXPECT_EQ(e.jsonPath(), c.path) << c.what << ": " << e.what();
        }
        EXPECT_NE(e.message().find(c.message), std::string::npos) << c.what << ": " << e.what();
    }
}

// Test names may not contain spaces, so a row is named by its index and not by its description.
// Inserting a row renumbers the ones after it.
INSTANTIATE_TEST_SUITE_P(Table, BadFiles, ::testing::ValuesIn(kBadFiles),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(Loader, DeepButAllowedNestingLoads) {
    World w;
    // The deepest chain that is allowed; the table above holds the same chain with one more level,
    // which is refused.
    auto roots = Loader::readScene(w, scene(nested(Loader::kMaxObjectDepth)), "deep.json");
    EXPECT_EQ(roots.size(), 1u);
}

TEST(Loader, OversizedInputIsRefusedBeforeParsing) {
    World w;
    std::string big(Loader::kMaxBytes + 1, ' ');
    EXPECT_THROW(Loader::readScene(w, big, "big.json"), LoadError);
}

// Gives each test its own asset folder, laid out as the world expects, with "templates" and
// "scenes" below the root. A test must pass root in WorldOptions for its files to be used.
class TempAssets : public ::testing::Test {
protected:
    std::filesystem::path root;
    void SetUp() override {
        root = std::filesystem::temp_directory_path() /
               ("velkira-assets-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an interrupted earlier run may have left, so that a stale file cannot
        // satisfy a test.
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root / "templates/Engine and Compartments");
        std::filesystem::create_directories(root / "scenes");
    }
    void TearDown() override { std::filesystem::remove_all(root); }
    // The folder must already exist, since a file stream does not create it. The temporary stream
    // closes at the end of the statement, so the text is on disk before a load reads it.
    void write(const std::string& rel, const std::string& text) {
        std::ofstream(root / rel) << text;
    }
};

TEST_F(TempAssets, TemplatesAreParsedOnceAndInstantiatedByCopy) {
    write("templates/Engine and Compartments/EnginePoint.json",
          R"({"format":"velkira-template","version":1,"objects":[{"id":"e","name":"EnginePoint",
              "components":[{"type":"Recorder","fields":{"label":"e","target":{"ref":"e"}}}]}]})");
    World w(WorldOptions{.assetsRoot = root});
    journal().clear();
    // The path is relative to "templates" and leaves out the ".json" ending.
    GameObject* a = w.instantiateTemplate("Engine and Compartments/EnginePoint");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->name(), "EnginePoint(Clone)");
    EXPECT_EQ(a->getComponent<Recorder>()->target.get(), a);  // self reference remapped to the copy
    // The prototype is never live: only the copy's hooks ran, and it cannot be found.
    EXPECT_EQ(journal(), (std::vector<std::string>{"e.awake", "e.onEnable"}));
    EXPECT_EQ(w.find("EnginePoint"), nullptr);
    // With the file gone, the next copy can come only from the prototype that is already parsed.
    std::filesystem::remove(root / "templates/Engine and Compartments/EnginePoint.json");
    EXPECT_NE(w.instantiateTemplate("Engine and Compartments/EnginePoint"), nullptr);  // cached
    w.step();
    // One start for each of the two copies.
    EXPECT_EQ(entries("e.start").size(), 2u);
}

TEST_F(TempAssets, BadTemplatePathsAndFilesAreLoggedNotFatal) {
    write("templates/Broken.json", R"({"format":"velkira-template","version":1,"objects":[]})");
    // The template's own prefab field names the template being loaded. The loader has to notice
    // this, or it would go on loading the same file without end.
    write("templates/Self.json", R"({"format":"velkira-template","version":1,"objects":[{"name":"S",
        "components":[{"type":"Probe","fields":{"prefab":{"template":"Self"}}}]}]})");
    World w(WorldOptions{.assetsRoot = root});
    LogCapture logs;
    for (const char* p : {"../scenes/menu", "/etc/passwd", "a/./b", "a\nb", "Missing", "Broken", "Self", ""})
        EXPECT_EQ(w.instantiateTemplate(p), nullptr) << p;
    // Each path must log exactly one error, so this count has to change together with the list
    // above.
    EXPECT_EQ(logs.count(LogLevel::Error), 8u);
    EXPECT_TRUE(logs.contains("exactly one root object"));
    EXPECT_TRUE(logs.contains("refers to itself"));
    EXPECT_TRUE(w.activeScene().roots().empty());
}

TEST_F(TempAssets, AFailedSceneLoadLeavesTheCurrentSceneWhole) {
    // The first object is good and the second is not, so a loader that added objects as it read
    // them would leave "Menu thing" behind.
    write("scenes/menu.json", scene(R"({"name":"Menu thing"},{"name":"broken","components":[{"type":"Nope"}]})"));
    World w(WorldOptions{.assetsRoot = root});
    w.create("current");
    LogCapture logs;
    w.loadScene("menu");
    EXPECT_NE(w.find("current"), nullptr);
    EXPECT_EQ(w.find("Menu thing"), nullptr);
    EXPECT_TRUE(logs.contains("objects[1].components[0].type"));

    auto load = w.loadSceneAsync(0);
    w.runFrames(3);
    // A failed load also counts as done, so a caller that waits on done() does not wait forever
    // and must ask failed() as well.
    EXPECT_TRUE(load.done());
    EXPECT_TRUE(load.failed());
    EXPECT_NE(w.find("current"), nullptr);
}

TEST_F(TempAssets, AsyncLoadReportsProgressOverFramesThenSwaps) {
    write("scenes/Trackset0.json", scene(R"({"name":"TrackSet0","components":[{"type":"Recorder",
        "fields":{"label":"t"}}]})"));
    World w(WorldOptions{.assetsRoot = root});
    auto& kept = w.create("loading panel");
    // Exempts the panel from the swap, which removes "menu object" further down.
    w.keepAcrossLoads(kept);
    w.create("menu object");
    auto load = w.loadSceneAsync(1);
    std::vector<float> progress;
    journal().clear();
    while (!load.done()) {
        // Checked before each step: the old scene stays whole until the step that finishes the
        // load.
        EXPECT_NE(w.find("menu object"), nullptr);
        w.step();
        progress.push_back(load.progress());
        // Ends the test if the load never finishes, instead of looping forever.
        ASSERT_LT(progress.size(), 10u);
    }
    EXPECT_FALSE(load.failed());
    // At least two steps, with the first below 1, shows that the work is spread over frames.
    ASSERT_GE(progress.size(), 2u);
    EXPECT_LT(progress.front(), 1.0f);
    EXPECT_EQ(progress.back(), 1.0f);
    EXPECT_EQ(w.find("menu object"), nullptr);
    EXPECT_NE(w.find("loading panel"), nullptr);
    EXPECT_NE(w.find("TrackSet0"), nullptr);
    EXPECT_EQ(w.activeScene().name(), "Trackset0");
    // The swap runs awake and onEnable within the step that completes the load. Start waits for
    // the next step, which is why there is one more step below.
    EXPECT_EQ(journal(), (std::vector<std::string>{"t.awake", "t.onEnable"}));
    w.step();
    EXPECT_EQ(entries("t.start").size(), 1u);
}

class SceneSwitcher : public Component {
    VK_COMPONENT(SceneSwitcher)
public:
    bool switched = false;
    void update() override {
        if (switched) return;
        // Asks for the load once, even if update were to run again.
        switched = true;
        world().loadScene("TrackSet_Server");
        // The caller is still here: the switch waits for the end of the frame.
        journal().push_back(gameObject().name() + " still alive");
    }
};

TEST_F(TempAssets, ALoadByNameDuringAFrameSwapsAtTheFrameEnd) {
    write("scenes/TrackSet_Server.json", scene(R"({"name":"Server root"})"));
    World w(WorldOptions{.assetsRoot = root});
    w.create("switcher").addComponent<SceneSwitcher>();
    journal().clear();
    w.step();
    // Written after loadScene returned, so the component outlived its own request. After the step
    // it is gone and the new root is in place.
    EXPECT_EQ(journal(), (std::vector<std::string>{"switcher still alive"}));
    EXPECT_EQ(w.find("switcher"), nullptr);
    EXPECT_NE(w.find("Server root"), nullptr);
    EXPECT_EQ(w.activeScene().buildIndex(), 2);
}

TEST(Scenes, TheShippedScenesLoad) {
    World w;
    for (const char* name : {"menu", "Trackset0", "TrackSet_Server"}) {
        LogCapture logs;
        // Outside a frame the swap happens at once, so the name can be checked without a step. One
        // world goes through the three scenes, each replacing the one before.
        w.loadScene(name);
        EXPECT_EQ(w.activeScene().name(), name);
        // The capture is made anew for each scene, so an error is counted against the scene that
        // caused it.
        EXPECT_EQ(logs.count(LogLevel::Error), 0u) << name;
    }
}

}  // namespace
}  // namespace vk::test
