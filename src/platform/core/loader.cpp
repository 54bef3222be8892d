/*
 * Turns JSON scenes and templates into trees of GameObjects, reporting failures as LoadError with
 * the source and the path of the bad value. A Reader serves one document: it checks size and
 * nesting, parses, builds objects depth first, and resolves references last, because a target may
 * stand later in the text than its user. The field readers are shared through LoadContext with the
 * code that reads component fields. Path segments are pushed before a value is read and popped
 * after it, so fail() can name the place; a throw leaves them pushed, and the Reader is then
 * dropped.
 */
#include "platform/core/loader.h"

#include <cmath>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/core/object.h"
#include "platform/core/resources.h"
#include "platform/core/world.h"

namespace vk {

using nlohmann::json;

// The base class is initialised before the members, so the message is built before the strings are
// moved from. An empty path is left out with its separator: "a.json: file not found" against
// "a.json: objects[2].name: missing".
LoadError::LoadError(std::string file, std::string jsonPath, std::string message)
    : std::runtime_error(file + (jsonPath.empty() ? std::string() : ": " + jsonPath) + ": " + message),
      file_(std::move(file)),
      path_(std::move(jsonPath)),
      message_(std::move(message)) {}

// ---- Field readers shared by every context

namespace {
// The default case covers the signed, unsigned and floating number types.
const char* kindOf(const json& v) {
    switch (v.type()) {
        case json::value_t::null: return "null";
        case json::value_t::boolean: return "a boolean";
        case json::value_t::string: return "a string";
        case json::value_t::array: return "an array";
        case json::value_t::object: return "an object";
        case json::value_t::binary: return "binary data";
        default: return "a number";
    }
}
}  // namespace

bool LoadContext::readBool(const json& v) {
    if (!v.is_boolean()) fail(std::string("expected true or false, found ") + kindOf(v));
    return v.get<bool>();
}

// Both bounds are inclusive. A floating number with a whole value is accepted, so 3.0 reads as 3
// while 3.5 is refused.
int64_t LoadContext::readInteger(const json& v, int64_t lo, int64_t hi) {
    int64_t x = 0;
    // The library also reports unsigned values as integers, so this test has to come first.
    if (v.is_number_unsigned()) {
        uint64_t u = v.get<uint64_t>();
        // A larger value would turn negative in the cast and could then slip into the range asked
        // for.
        if (u > static_cast<uint64_t>(INT64_MAX)) fail("integer out of range");
        x = static_cast<int64_t>(u);
    } else if (v.is_number_integer()) {
        x = v.get<int64_t>();
    } else if (v.is_number_float()) {
        double d = v.get<double>();
        // Converting a double outside the int64_t range is undefined; 9.2e18 lies just inside that
        // range, whose end is about 9.223e18.
        if (!std::isfinite(d) || d != std::floor(d) || d < -9.2e18 || d > 9.2e18)
            fail("expected an integer, found a fractional number");
        x = static_cast<int64_t>(d);
    } else {
        fail(std::string("expected an integer, found ") + kindOf(v));
    }
    if (x < lo || x > hi) fail("integer " + std::to_string(x) + " out of range");
    return x;
}

double LoadContext::readNumber(const json& v) {
    if (!v.is_number()) fail(std::string("expected a number, found ") + kindOf(v));
    double d = v.get<double>();
    if (!std::isfinite(d)) fail("number out of range");
    return d;
}

std::string LoadContext::readString(const json& v) {
    if (!v.is_string()) fail(std::string("expected a string, found ") + kindOf(v));
    return v.get<std::string>();
}

bool LoadContext::isString(const json& v) const { return v.is_string(); }
bool LoadContext::isArray(const json& v) const { return v.is_array(); }
bool LoadContext::isNull(const json& v) const { return v.is_null(); }

// Both counts are inclusive. Each element is read under its own index, so a bad second number in a
// position is reported at position[1].
std::vector<float> LoadContext::readFloats(const json& v, size_t minCount, size_t maxCount) {
    if (!v.is_array()) fail(std::string("expected an array of numbers, found ") + kindOf(v));
    if (v.size() < minCount || v.size() > maxCount) {
        std::string want = minCount == maxCount ? std::to_string(minCount)
                                                : std::to_string(minCount) + " to " + std::to_string(maxCount);
        fail("expected " + want + " numbers, found " + std::to_string(v.size()));
    }
    std::vector<float> out;
    for (size_t i = 0; i < v.size(); ++i) {
        pushIndex(i);
        double d = readNumber(v[i]);
        // Narrowing a double beyond the float range is undefined, so 1e39 is refused here although
        // readNumber accepts it.
        if (std::fabs(d) > std::numeric_limits<float>::max()) fail("number out of range");
        out.push_back(static_cast<float>(d));
        pop();
    }
    return out;
}

size_t LoadContext::arraySize(const json& v) {
    if (!v.is_array()) fail(std::string("expected an array, found ") + kindOf(v));
    return v.size();
}

// The index is not checked; it must be below arraySize(v).
const json& LoadContext::element(const json& v, size_t i) const { return v[i]; }

AssetPath LoadContext::readAsset(const json& v) {
    if (v.is_null()) return {};
    if (!v.is_object() || v.size() != 1 || !v.contains("asset"))
        fail(std::string("expected {\"asset\": path} or null, found ") + kindOf(v));
    pushKey("asset");
    std::string p = readString(v["asset"]);
    std::string why;
    // An empty string skips the check and is kept as an empty path; other paths must satisfy the
    // resource store's rule.
    if (!p.empty() && !ResourceStore::validPath(p, &why)) fail("unsafe asset path: " + why);
    pop();
    return AssetPath{p};
}

// ---- One document

class Loader::Reader : public LoadContext {
public:
    Reader(World& world, std::string source) : world_(world), source_(std::move(source)) {}

    [[noreturn]] void fail(std::string_view message) const override {
        throw LoadError(source_, path(), std::string(message));
    }
    // Appended piece by piece: GCC 12 misreads "." + std::string as an
    // overlapping copy (-Wrestrict) once inlined.
    void pushKey(std::string_view key) override {
        // Segments carry their own punctuation, "." for a key and brackets for an index, so path()
        // can simply join them.
        std::string segment(1, '.');
        segment.append(key);
        segments_.push_back(std::move(segment));
    }
    void pushIndex(size_t index) override {
        std::string segment(1, '[');
        segment.append(std::to_string(index)).push_back(']');
        segments_.push_back(std::move(segment));
    }
    // Needs a matching push, since popping an empty vector is undefined.
    void pop() override { segments_.pop_back(); }

    std::string path() const {
        std::string p;
        for (auto& s : segments_) p += s;
        // Segments ".objects", "[2]" and ".name" become "objects[2].name".
        if (!p.empty() && p[0] == '.') p.erase(0, 1);
        return p;
    }

    // Checks the shape of a reference at once but leaves finding the target to resolve(). `assign`
    // stores the target and returns whether it fits; `wanted` is the noun for the message when it
    // does not.
    void readRef(const json& v, std::function<bool(Object*)> assign, std::string wanted) override {
        if (v.is_null()) {
            // Null needs no lookup, so it is assigned straight away and the result is not looked
            // at.
            assign(nullptr);
            return;
        }
        if (!v.is_object() || v.size() != 1 || !(v.contains("ref") || v.contains("template")))
            fail(std::string("expected {\"ref\": id}, {\"template\": path} or null, found ") + kindOf(v));
        Pending p;
        // The path is copied because the live one will have moved on by the time the reference is
        // resolved.
        p.path = segments_;
        p.assign = std::move(assign);
        p.wanted = std::move(wanted);
        if (v.contains("ref")) {
            pushKey("ref");
            p.id = idOf(v["ref"]);
            pop();
        } else {
            pushKey("template");
            p.templatePath = readString(v["template"]);
            std::string why;
            if (!ResourceStore::validPath(p.templatePath, &why)) fail("unsafe template path: " + why);
            pop();
            p.isTemplate = true;
        }
        pending_.push_back(std::move(p));
    }

    // Size and nesting are checked on the raw text, before the parser spends memory or stack on
    // it. `format` is the tag the document must carry.
    std::vector<std::unique_ptr<GameObject>> read(std::string_view text, const char* format) {
        if (text.size() > Loader::kMaxBytes)
            fail("too large (" + std::to_string(text.size()) + " bytes, at most " +
                 std::to_string(Loader::kMaxBytes) + ")");
        checkNesting(text);
        json doc;
        try {
            doc = json::parse(text.begin(), text.end());
        } catch (const json::exception& e) {
            fail(std::string("not valid JSON: ") + e.what());
        }
        if (!doc.is_object()) fail(std::string("expected an object at the top, found ") + kindOf(doc));
        for (auto& [k, v] : doc.items())
            if (k != "format" && k != "version" && k != "objects") {
                // The key is pushed first so that the message points at the unknown key itself.
                pushKey(k);
                fail("unknown key");
            }
        // Pushed before the presence test, so an absent key is reported as "format: missing".
        pushKey("format");
        if (!doc.contains("format")) fail("missing");
        std::string f = readString(doc["format"]);
        if (f != format) fail("expected \"" + std::string(format) + "\", found \"" + f + "\"");
        pop();
        pushKey("version");
        if (!doc.contains("version")) fail("missing");
        if (readInteger(doc["version"], INT32_MIN, INT32_MAX) != 1) fail("unsupported version");
        pop();
        pushKey("objects");
        if (!doc.contains("objects")) fail("missing");
        const json& objects = doc["objects"];
        size_t n = arraySize(objects);
        std::vector<std::unique_ptr<GameObject>> roots;
        for (size_t i = 0; i < n; ++i) {
            pushIndex(i);
            // Roots have no parent and count as depth 1.
            roots.push_back(readObject(objects[i], nullptr, 1));
            pop();
        }
        pop();
        // Waits until the whole tree exists, so references may point forward or across roots.
        // `roots` still owns the targets here.
        resolve();
        return roots;
    }

private:
    // A reference waiting for its target. isTemplate tells which of `id` and `templatePath` is in
    // use; `path` is where the reference stood.
    struct Pending {
        std::vector<std::string> path;
        std::function<bool(Object*)> assign;
        std::string wanted;
        std::string id;
        std::string templatePath;
        bool isTemplate = false;
    };

    // Refuses absurd nesting before the parser sees it.
    void checkNesting(std::string_view text) {
        // Each object level takes a few JSON levels (object, children array,
        // component, fields, field values); this bound leaves room for them.
        const int limit = Loader::kMaxObjectDepth * 4 + 32;
        int depth = 0;
        bool inString = false, escape = false;
        for (char ch : text) {
            // Brackets inside strings do not count towards the depth. `escape` skips the character
            // after a backslash, so an escaped quote does not end the string.
            if (inString) {
                if (escape)
                    escape = false;
                else if (ch == '\\')
                    escape = true;
                else if (ch == '"')
                    inString = false;
                continue;
            }
            if (ch == '"')
                inString = true;
            else if (ch == '[' || ch == '{') {
                if (++depth > limit) fail("nested too deeply");
            } else if (ch == ']' || ch == '}')
                --depth;
        }
    }

    // Integers become their decimal text, so 7 and "7" are the same id.
    std::string idOf(const json& v) {
        if (v.is_string()) {
            std::string s = v.get<std::string>();
            if (s.empty()) fail("an id must not be empty");
            return s;
        }
        if (v.is_number_integer()) return std::to_string(v.get<int64_t>());
        // Called by name: only this override is known never to return.
        Reader::fail(std::string("expected an id (a string or an integer), found ") + kindOf(v));
    }

    // Objects and components share one set of ids per document, so a component cannot reuse the id
    // of an object. The raw pointer stays good while the tree is built, because moving a
    // unique_ptr does not move what it owns.
    void defineId(const json& v, Object* target) {
        std::string id = idOf(v);
        if (!ids_.emplace(id, target).second) fail("duplicate id \"" + id + "\"");
    }

    // Builds one object with its components and children. Parts are taken in the order written
    // here, whatever the order of keys in the text; absent optional keys leave what the
    // constructor set.
    std::unique_ptr<GameObject> readObject(const json& v, GameObject* parent, int depth) {
        // Bounds this function's own recursion; the earlier nesting check counts brackets, not
        // objects.
        if (depth > Loader::kMaxObjectDepth)
            fail("objects nested too deeply (more than " + std::to_string(Loader::kMaxObjectDepth) + " levels)");
        if (!v.is_object()) fail(std::string("expected an object, found ") + kindOf(v));
        static const char* known[] = {"id", "name", "tag", "layer", "active", "position", "rotation", "scale",
                                      "components", "children"};
        for (auto& [k, val] : v.items()) {
            bool ok = false;
            // `k` is a std::string, so this compares text and not pointers.
            for (auto* kk : known) ok = ok || k == kk;
            if (!ok) {
                pushKey(k);
                fail("unknown key");
            }
        }
        pushKey("name");
        if (!v.contains("name")) fail("missing");
        // The constructor takes the name, which is why it is the one required key and is read
        // first.
        auto g = std::make_unique<GameObject>(readString(v["name"]), world_);
        pop();
        g->parent_ = parent;
        if (v.contains("id")) {
            pushKey("id");
            defineId(v["id"], g.get());
            pop();
        }
        if (v.contains("tag")) {
            pushKey("tag");
            g->setTag(readString(v["tag"]));
            pop();
        }
        if (v.contains("layer")) {
            pushKey("layer");
            const json& l = v["layer"];
            if (isString(l)) {
                std::string name = readString(l);
                // The name is looked up during the load, so a custom layer must be named before a
                // document that uses it is read.
                int layer = LayerMask::nameToLayer(name);
                if (layer < 0) fail("unknown layer \"" + name + "\"");
                g->layer_ = layer;
            } else {
                g->layer_ = static_cast<int>(readInteger(l, 0, kLayerCount - 1));
            }
            pop();
        }
        if (v.contains("active")) {
            pushKey("active");
            g->activeSelf_ = readBool(v["active"]);
            pop();
        }
        if (v.contains("position")) {
            pushKey("position");
            auto f = readFloats(v["position"], 3, 3);
            g->transform().setLocalPosition({f[0], f[1], f[2]});
            pop();
        }
        if (v.contains("rotation")) {
            pushKey("rotation");
            auto f = readFloats(v["rotation"], 3, 3);
            // The three numbers are Euler angles and are turned into a quaternion here.
            g->transform().setLocalRotation(Quat::euler(f[0], f[1], f[2]));
            pop();
        }
        if (v.contains("scale")) {
            pushKey("scale");
            auto f = readFloats(v["scale"], 3, 3);
            g->transform().setLocalScale({f[0], f[1], f[2]});
            pop();
        }
        if (v.contains("components")) {
            pushKey("components");
            const json& list = v["components"];
            size_t n = arraySize(list);
            for (size_t i = 0; i < n; ++i) {
                pushIndex(i);
                readComponent(list[i], *g);
                pop();
            }
            pop();
        }
        if (v.contains("children")) {
            pushKey("children");
            const json& list = v["children"];
            size_t n = arraySize(list);
            for (size_t i = 0; i < n; ++i) {
                pushIndex(i);
                // The child receives its parent pointer before its own components and children are
                // read. It joins children_ only when complete, so a failure inside it destroys the
                // unfinished child.
                g->children_.push_back(readObject(list[i], g.get(), depth + 1));
                pop();
            }
            pop();
        }
        return g;
    }

    // The type comes first because its registry entry both makes the component and lists the
    // fields it accepts.
    void readComponent(const json& v, GameObject& g) {
        if (!v.is_object()) fail(std::string("expected an object, found ") + kindOf(v));
        for (auto& [k, val] : v.items())
            if (k != "type" && k != "id" && k != "enabled" && k != "fields") {
                pushKey(k);
                fail("unknown key");
            }
        pushKey("type");
        if (!v.contains("type")) fail("missing");
        std::string type = readString(v["type"]);
        const ComponentInfo* info = ComponentRegistry::global().find(type);
        if (!info) fail("unknown component type \"" + type + "\"");
        pop();
        std::unique_ptr<Component> c = info->make();
        // Taken before the move below empties `c`; the component itself stays at the same address.
        Component& ref = *c;
        // The owner is set before any field is read, so a field reader already sees an attached
        // component.
        ref.owner_ = &g;
        g.components_.push_back(std::move(c));
        if (v.contains("id")) {
            pushKey("id");
            defineId(v["id"], &ref);
            pop();
        }
        if (v.contains("enabled")) {
            pushKey("enabled");
            ref.enabled_ = readBool(v["enabled"]);
            pop();
        }
        if (v.contains("fields")) {
            pushKey("fields");
            const json& fields = v["fields"];
            if (!fields.is_object()) fail(std::string("expected an object, found ") + kindOf(fields));
            // Fields not named keep the values make() gave them.
            for (auto& [name, value] : fields.items()) {
                pushKey(name);
                const FieldInfo* fi = info->field(name);
                if (!fi) fail("unknown field of " + type);
                // The reader is handed on as the context, so nested failures extend the current
                // path and reference fields can queue themselves through readRef.
                fi->read(ref, value, *this);
                pop();
            }
            pop();
        }
    }

    // Hands targets to the queued references in the order they were read. Ids are looked up in
    // this document alone, while templates come from the world's resource store.
    void resolve() {
        for (auto& p : pending_) {
            // Puts back the place where the reference stood, so a failure here reads like one
            // found during parsing.
            segments_ = p.path;
            Object* target = nullptr;
            if (p.isTemplate) {
                pushKey("template");
                try {
                    // The store gives out a const object while `assign` takes a plain Object*,
                    // hence the cast.
                    target = const_cast<GameObject*>(&world_.resources().get(p.templatePath));
                } catch (const LoadError& e) {
                    // The inner message names the template's own source and path; wrapping it adds
                    // the reference that asked for it.
                    fail("template \"" + p.templatePath + "\" cannot be loaded: " + e.what());
                }
                pop();
            } else {
                auto it = ids_.find(p.id);
                if (it == ids_.end()) {
                    pushKey("ref");
                    fail("no object or component with id \"" + p.id + "\" in this file");
                }
                target = it->second;
            }
            // False means the target exists but is of the wrong kind.
            if (!p.assign(target)) fail("the reference does not name an " + p.wanted);
        }
        segments_.clear();
    }

    World& world_;
    std::string source_;
    std::vector<std::string> segments_;
    std::map<std::string, Object*> ids_;
    std::vector<Pending> pending_;
};

// Scenes and templates carry different format tags, so text of one kind is refused by the reader
// of the other. A scene may have any number of roots, including none.
std::vector<std::unique_ptr<GameObject>> Loader::readScene(World& world, std::string_view text,
                                                          const std::string& source) {
    Reader r(world, source);
    return r.read(text, "velkira-scene");
}

std::unique_ptr<GameObject> Loader::readTemplate(World& world, std::string_view text, const std::string& source) {
    Reader r(world, source);
    auto roots = r.read(text, "velkira-template");
    // Checked after the full read, so errors inside the objects are reported before a wrong count.
    // The throw destroys the roots already built.
    if (roots.size() != 1)
        throw LoadError(source, "objects", "a template holds exactly one root object, found " +
                                               std::to_string(roots.size()));
    return std::move(roots.front());
}

// Failures carry an empty JSON path, since no document exists yet. The type is checked before the
// size because a folder or a pipe has no useful one.
std::string Loader::readFile(const std::filesystem::path& file, const std::string& source) {
    std::error_code ec;
    auto status = std::filesystem::status(file, ec);
    if (ec || !std::filesystem::exists(status)) throw LoadError(source, "", "file not found");
    if (!std::filesystem::is_regular_file(status)) throw LoadError(source, "", "not a regular file");
    auto size = std::filesystem::file_size(file, ec);
    if (ec) throw LoadError(source, "", "cannot read: " + ec.message());
    if (size > kMaxBytes)
        throw LoadError(source, "", "too large (" + std::to_string(size) + " bytes, at most " +
                                        std::to_string(kMaxBytes) + ")");
    std::ifstream in(file, std::ios::binary);
    if (!in) throw LoadError(source, "", "cannot open");
    std::string text;
    text.resize(static_cast<size_t>(size));
    in.read(text.data(), static_cast<std::streamsize>(size));
    // A file that shrank after its size was taken gives fewer bytes and is refused, so truncated
    // text does not reach the parser.
    if (static_cast<size_t>(in.gcount()) != size) throw LoadError(source, "", "cannot read the whole file");
    return text;
}

}  // namespace vk
