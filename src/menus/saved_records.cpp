// The saved records' streams, their strict reading, and the career progress
// and time stamp in the preference store.
#include "menus/saved_records.h"

#include <chrono>
#include <ctime>

#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/system/base64.h"
#include "platform/system/prefs.h"
#include "platform/system/toast.h"

namespace vk {

namespace {

using nrbf::BinaryType;
using nrbf::ClassArrayNode;
using nrbf::ClassNode;
using nrbf::Error;
using nrbf::Graph;
using nrbf::Int32ArrayNode;
using nrbf::Member;
using nrbf::PrimitiveType;
using nrbf::StringNode;
using nrbf::Value;

// The library of the record classes and the generic lists of the stream.
constexpr const char* kLibrary = "GameRecords";
// The opening shared by both list names below, and the one isListOf looks for when reading. The `1
// marks a generic type with one argument; the double bracket opens that argument with its
// assembly, and "]]" closes it.
constexpr const char* kListPrefix = "System.Collections.Generic.List`1[[";
const std::string kChapterList =
    std::string(kListPrefix) + "Chapterdata, GameRecords, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null]]";
// Written in full, but on reading isListOf compares only the type and assembly, so the part from
// Version on may differ.
const std::string kIntList = std::string(kListPrefix) +
                             "System.Int32, mscorlib, Version=4.0.0.0, Culture=neutral, PublicKeyToken=b77a5c561934e089]]";
// Texts longer than this cannot decode to a stream the reader takes.
constexpr size_t kMaxTextChars = (nrbf::kMaxStreamBytes + 2) / 3 * 4;

Member primitive(const char* name, PrimitiveType p) { return {name, BinaryType::Primitive, p, {}, {}}; }
// Int32 is a mere filler here: checkMembers compares the primitive type only for members of
// BinaryType::Primitive.
Member stringMember(const char* name) { return {name, BinaryType::String, PrimitiveType::Int32, {}, {}}; }
Member systemClass(const char* name, const std::string& cls) {
    return {name, BinaryType::SystemClass, PrimitiveType::Int32, cls, {}};
}

// Nodes refer to each other by this index. Callers hold on to it rather than to a reference, which
// a later push_back could invalidate.
size_t add(Graph& g, nrbf::Node n) {
    g.nodes.push_back(std::move(n));
    return g.nodes.size() - 1;
}

// A missing text is written as null, not as an empty string; optionalText keeps the two apart when
// reading.
Value text(const std::optional<std::string>& s) { return s ? Value::string(*s) : Value::null(); }

// A list as .NET keeps one: its element array sized to the count, the
// count, and a version (the number of additions that filled it).
ClassNode listNode(const std::string& type, Member items, size_t arrayNode, size_t count) {
    ClassNode list{type, "", {std::move(items), primitive("_size", PrimitiveType::Int32),
                              primitive("_version", PrimitiveType::Int32)}, {}};
    // The values stand in the order of the members above, so a list of three has _size 3 and
    // _version 3 after its array.
    list.values = {Value::ref(arrayNode), Value::int32(static_cast<int32_t>(count)),
                   Value::int32(static_cast<int32_t>(count))};
    return list;
}

std::string encode(const Graph& g) { return base64Encode(nrbf::write(g)); }

// ---- Reading a graph back into a record

class Mapper {
public:
    // Checks a decoded graph step by step while it copies the data into a record. It keeps only a
    // reference, so the graph must outlive it; mapGraph sees to that and also catches the Error
    // that the checks throw.
    explicit Mapper(const Graph& g) : g_(g) {}

    [[noreturn]] void fail(size_t node, std::string cause) const {
        // Points at the node's place in the stream, or at 0 when no offset is known for it. As
        // this never returns, callers may use a checked pointer right after the test.
        throw Error{node < g_.offsets.size() ? g_.offsets[node] : 0, std::move(cause)};
    }

    const ClassNode& cls(size_t node, const char* name, const char* library, const std::vector<Member>& members) const {
        // Name, library and members are all compared before the object is handed out, because
        // callers then pick values by position, such as values[1] for multiple.
        const ClassNode* c = std::get_if<ClassNode>(&g_.nodes[node]);
        if (!c) fail(node, std::string("expected an object of class ") + name);
        if (c->name != name || c->library != library)
            fail(node, "class \"" + c->name + "\"" + (c->library.empty() ? "" : " of \"" + c->library + "\"") +
                           " is not allowed here (expected " + name + ")");
        checkMembers(node, *c, members);
        return *c;
    }

    // A generic list of the system library, matched by its shape: the list
    // type with the element's type and assembly, whatever version it names.
    const ClassNode& list(size_t node, const char* element, BinaryType itemsType, const char* itemsClass) const {
        const ClassNode* c = std::get_if<ClassNode>(&g_.nodes[node]);
        if (!c || !c->library.empty() || !isListOf(c->name, element))
            fail(node, std::string("expected a list of ") + element);
        // The fixed order of three members lets callers read values[0] as the array and values[1]
        // as the count. itemsClass is looked at only for a class array; intList passes null for
        // it.
        if (c->members.size() != 3 || c->members[0].name != "_items" || c->members[0].type != itemsType ||
            (itemsType == BinaryType::Class && (c->members[0].className != itemsClass || c->members[0].library != kLibrary)) ||
            (itemsType == BinaryType::PrimitiveArray && c->members[0].primitive != PrimitiveType::Int32) ||
            c->members[1] != primitive("_size", PrimitiveType::Int32) ||
            c->members[2] != primitive("_version", PrimitiveType::Int32))
            fail(node, std::string("the list of ") + element + " has other members than a list's");
        return *c;
    }

    static bool isListOf(const std::string& type, std::string_view element) {
        std::string_view t = type;
        std::string_view prefix = kListPrefix;
        // The length is tested first, so that the prefix and the closing brackets cannot overlap
        // and the substr calls stay within the text.
        if (t.size() < prefix.size() + 2 || t.substr(0, prefix.size()) != prefix || t.substr(t.size() - 2) != "]]")
            return false;
        std::string_view inner = t.substr(prefix.size(), t.size() - prefix.size() - 2);
        // A further bracket would mean an array or another generic type as the element.
        if (inner.find_first_of("[]") != std::string_view::npos) return false;
        if (inner.substr(0, element.size()) != element) return false;
        std::string_view rest = inner.substr(element.size());
        // The element must end here or at a comma: "System.Int32, mscorlib" followed by ",
        // Version=..." passes, while a longer assembly name such as "mscorlibX" does not.
        return rest.empty() || rest[0] == ',';
    }

    void checkMembers(size_t node, const ClassNode& c, const std::vector<Member>& expected) const {
        if (c.members.size() != expected.size())
            fail(node, c.name + " has " + std::to_string(c.members.size()) + " members, not " +
                           std::to_string(expected.size()));
        for (size_t i = 0; i < expected.size(); ++i) {
            const Member& got = c.members[i];
            const Member& want = expected[i];
            bool same = got.name == want.name && got.type == want.type;
            if (same && want.type == BinaryType::Primitive) same = got.primitive == want.primitive;
            // For reading, the expected className holds just the element, such as "Chapterdata,
            // GameRecords", not the full list name that graph() writes. A plain comparison of the
            // two would fail.
            if (same && want.type == BinaryType::SystemClass) same = isListOf(got.className, want.className);
            if (!same) fail(node, c.name + "'s member " + std::to_string(i) + " is not " + want.name + " of its type");
        }
    }

    size_t ref(size_t holder, const Value& v, const char* what) const {
        // Only a reference to another node will do where a record needs an object, so anything
        // else ends the reading here.
        if (v.kind != Value::Kind::Ref) fail(holder, std::string(what) + " is null");
        return v.node;
    }

    std::optional<std::string> optionalText(size_t holder, const Value& v) const {
        if (v.kind == Value::Kind::Null) return std::nullopt;
        // Null has been dealt with as a missing text; a value that is neither null nor a reference
        // to a string node is refused.
        const StringNode* s = v.kind == Value::Kind::Ref ? std::get_if<StringNode>(&g_.nodes[v.node]) : nullptr;
        if (!s) fail(holder, "serializedString is not a text");
        return s->value;
    }

    std::vector<int32_t> intList(size_t node) const {
        const ClassNode& l = list(node, "System.Int32, mscorlib", BinaryType::PrimitiveArray, nullptr);
        size_t arr = ref(node, l.values[0], "the list's element array");
        const Int32ArrayNode* a = std::get_if<Int32ArrayNode>(&g_.nodes[arr]);
        if (!a) fail(arr, "the list's element array is not an array of Int32");
        int64_t size = l.values[1].number;
        // The array may be longer than the list, as .NET lists grow with room to spare: four
        // numbers and a count of 3 give the first three. A negative count is caught before the
        // cast, which would turn it into a huge one.
        if (size < 0 || static_cast<size_t>(size) > a->values.size())
            fail(node, "list count " + std::to_string(size) + " is beyond its array of " + std::to_string(a->values.size()));
        return {a->values.begin(), a->values.begin() + size};
    }

    SavedData savedData() const {
        static const std::vector<Member> members = {systemClass("chapterClass", "Chapterdata, GameRecords"),
                                                    primitive("multiple", PrimitiveType::Int32),
                                                    stringMember("serializedString")};
        static const std::vector<Member> chapterMembers = {
            systemClass("subLevelsCompleted", "System.Int32, mscorlib")};
        const ClassNode& root = cls(g_.root, "SavedData", kLibrary, members);
        SavedData out;
        size_t listAt = ref(g_.root, root.values[0], "chapterClass");
        const ClassNode& l = list(listAt, "Chapterdata, GameRecords", BinaryType::Class, "Chapterdata[]");
        size_t arr = ref(listAt, l.values[0], "the list's element array");
        const ClassArrayNode* a = std::get_if<ClassArrayNode>(&g_.nodes[arr]);
        if (!a || a->elementClass != "Chapterdata" || a->library != kLibrary)
            fail(arr, "the chapter list's element array is not an array of Chapterdata");
        int64_t size = l.values[1].number;
        if (size < 0 || static_cast<size_t>(size) > a->elements.size())
            fail(listAt, "list count " + std::to_string(size) + " is beyond its array of " +
                             std::to_string(a->elements.size()));
        // The loop runs over the whole array, not just the count: with a count of 2 and four
        // elements, the last two must be null. intList, by contrast, ignores spare numbers, since
        // an Int32 has no empty value.
        for (size_t i = 0; i < a->elements.size(); ++i) {
            const Value& e = a->elements[i];
            if (i >= static_cast<size_t>(size)) {
                if (e.kind != Value::Kind::Null) fail(arr, "an element past the list's count is not empty");
                continue;
            }
            size_t chapterAt = ref(arr, e, "a chapter");
            const ClassNode& c = cls(chapterAt, "Chapterdata", kLibrary, chapterMembers);
            // Stored order is kept, so a chapter's position in the vector is its position in the
            // list.
            out.chapterClass.push_back({intList(ref(chapterAt, c.values[0], "subLevelsCompleted"))});
        }
        out.multiple = static_cast<int32_t>(root.values[1].number);
        out.serializedString = optionalText(g_.root, root.values[2]);
        return out;
    }

    TimeCalculation timeCalculation() const {
        static const std::vector<Member> members = {primitive("storedTime", PrimitiveType::DateTime),
                                                    stringMember("serializedString")};
        const ClassNode& root = cls(g_.root, "TimeCalculation", kLibrary, members);
        TimeCalculation out;
        std::optional<int64_t> ticks = nrbf::localTicks(root.values[0].number);
        // A DateTime also carries a kind, and a value from which localTicks gets no local time is
        // refused rather than converted.
        if (!ticks) fail(g_.root, "storedTime is not a local date and time");
        out.storedTime = *ticks;
        out.serializedString = optionalText(g_.root, root.values[1]);
        return out;
    }

    const char* rootClass() const {
        const ClassNode* c = std::get_if<ClassNode>(&g_.nodes[g_.root]);
        // The library must match as well as the name. The result is a literal, so it does not
        // depend on the graph's lifetime.
        if (c && c->library == kLibrary && (c->name == "SavedData" || c->name == "TimeCalculation"))
            return c->name == "SavedData" ? "SavedData" : "TimeCalculation";
        return nullptr;
    }

private:
    const Graph& g_;
};

nrbf::Result<Graph> decode(std::string_view data) {
    // Checked before decoding, so an overlong text never costs a buffer. The limit rounds up to
    // whole groups of four characters: 4 bytes take (4 + 2) / 3 * 4 = 8.
    if (data.size() > kMaxTextChars) return Error{0, "the text is longer than a 16 MiB stream"};
    std::vector<uint8_t> bytes;
    try {
        bytes = base64Decode(data);
    } catch (const Base64Error& e) {
        // Offset 0, because the fault lies in the text and there is no stream yet to point into.
        return Error{0, std::string("not Base64: ") + e.what()};
    }
    return nrbf::read(bytes);
}

template <class T, class F>
nrbf::Result<T> mapGraph(nrbf::Result<Graph> g, F map) {
    // A graph that could not be read passes its error on unchanged. From here the Mapper's
    // exceptions are turned back into results, so the callers have one way to see failure. g is
    // held by value and lives until the record has been built.
    if (!g) return g.error();
    try {
        return map(Mapper(*g));
    } catch (const Error& e) {
        return e;
    }
}

template <class T, class F>
nrbf::Result<T> readAs(std::string_view data, F map) {
    return mapGraph<T>(decode(data), map);
}

using AnyRecord = std::variant<SavedData, TimeCalculation>;

AnyRecord anyRecord(const Mapper& m) {
    const char* root = m.rootClass();
    // The root's class decides which record is read; the chosen method then still checks its
    // members in full.
    if (!root) m.fail(0, "the root object is not a saved record");
    if (std::string_view(root) == "SavedData") return m.savedData();
    return m.timeCalculation();
}

std::string utcStamp() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &tm);
    return buf;
}

// Copies a damaged "ChapterComplete" text aside, once per text.
std::string keepAside(Preferences& prefs, const std::string& damaged) {
    std::string base = "ChapterComplete.broken-" + utcStamp();
    std::string key = base;
    // The stamp counts in seconds, so two damaged texts can meet under one name. The first free
    // key is taken: the base name, then "-2", then "-3". If a key on the way already holds this
    // very text, that key is returned and nothing is written.
    for (int n = 2; prefs.hasKey(key); ++n) {
        if (prefs.getString(key) == damaged) return key;
        key = base + "-" + std::to_string(n);
    }
    // An empty result tells the caller that no copy could be stored.
    if (!prefs.setString(key, damaged)) return {};
    return key;
}

// The key the last damaged text was kept under, so a second reader of the
// same text does not copy it again.
std::string g_keptText;
std::string g_keptKey;

}  // namespace

// ---- Records

std::string SerializationCorvane::Serialize(const SerializationCorvane& obj) {
    // The graph is built before serializedString is replaced, so a record serialized into itself
    // carries the text it held before the call.
    std::string text = encode(obj.graph());
    serializedString = text;
    return text;
}

Graph SavedData::graph() const {
    Graph g;
    // The root takes its place first and gets its values at the end, once the index of its list is
    // known. With two chapters the root is node 0, the chapters' numbers, lists and objects are 1
    // to 6, the chapter array is 7 and its list 8.
    size_t root = add(g, ClassNode{"SavedData", kLibrary,
                                   {systemClass("chapterClass", kChapterList), primitive("multiple", PrimitiveType::Int32),
                                    stringMember("serializedString")}, {}});
    ClassArrayNode chapters{"Chapterdata", kLibrary, {}};
    for (const Chapterdata& c : chapterClass) {
        size_t ints = add(g, Int32ArrayNode{c.subLevelsCompleted});
        size_t list = add(g, listNode(kIntList, {"_items", BinaryType::PrimitiveArray, PrimitiveType::Int32, {}, {}},
                                      ints, c.subLevelsCompleted.size()));
        ClassNode chapter{"Chapterdata", kLibrary, {systemClass("subLevelsCompleted", kIntList)}, {Value::ref(list)}};
        chapters.elements.push_back(Value::ref(add(g, std::move(chapter))));
    }
    // Taken before the move below, after which the size of chapters.elements can no longer be
    // relied on.
    size_t count = chapters.elements.size();
    size_t array = add(g, std::move(chapters));
    size_t list = add(g, listNode(kChapterList, {"_items", BinaryType::Class, PrimitiveType::Int32, "Chapterdata[]", kLibrary},
                                  array, count));
    // The root is looked up by index again, as nodes have been added since it was created.
    std::get<ClassNode>(g.nodes[root]).values = {Value::ref(list), Value::int32(multiple), text(serializedString)};
    g.root = root;
    return g;
}

nrbf::Result<SavedData> SavedData::DeSerialize(std::string_view data) {
    return readAs<SavedData>(data, [](const Mapper& m) { return m.savedData(); });
}

Graph TimeCalculation::graph() const {
    Graph g;
    // localDateTime is the counterpart of the localTicks call in timeCalculation, which accepts
    // nothing but a local time.
    g.root = add(g, ClassNode{"TimeCalculation", kLibrary,
                              {primitive("storedTime", PrimitiveType::DateTime), stringMember("serializedString")},
                              {Value::dateTime(nrbf::localDateTime(storedTime)), text(serializedString)}});
    return g;
}

nrbf::Result<TimeCalculation> TimeCalculation::DeSerialize(std::string_view data) {
    return readAs<TimeCalculation>(data, [](const Mapper& m) { return m.timeCalculation(); });
}

nrbf::Result<AnyRecord> DeSerializeRecord(std::string_view data) { return readAs<AnyRecord>(data, anyRecord); }

nrbf::Result<AnyRecord> DeSerializeStream(const std::vector<uint8_t>& bytes) {
    // Raw bytes skip the Base64 step and its length check; from the graph on, the path is the same
    // as for a text.
    return mapGraph<AnyRecord>(nrbf::read(bytes), anyRecord);
}

std::vector<uint8_t> serializeStream(const SerializationCorvane& record) { return nrbf::write(record.graph()); }

int64_t TimeCalculation::ticksOf(int year, int month, int day, int hour, int minute, int second) {
    // Days from 0001-01-01 of the proleptic Gregorian calendar.
    int y = year - (month <= 2 ? 1 : 0);
    // Years are counted from March, which puts the leap day at the very end. They are grouped by
    // 400, after which the calendar repeats; y is not negative for years from 1 on, so plain
    // division will do.
    int era = y / 400;
    int yoe = y - era * 400;
    // March is month 0 here and February 11, and (153 * m + 2) / 5 is the number of days before
    // month m: 0 for March, 31 for April, 306 for January.
    int doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    // No term for 400 is needed, as yoe stays below it. For 0001-01-01 y and yoe are 0 and doy and
    // doe are 306, so days below comes to 0.
    int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    int64_t daysFrom0000Mar1 = static_cast<int64_t>(era) * 146097 + doe;
    // 0001-01-01 is 306 days after 0000-03-01.
    int64_t days = daysFrom0000Mar1 - 306;
    return days * kTicksPerDay + (static_cast<int64_t>(hour) * 3600 + minute * 60 + second) * kTicksPerSecond;
}

int64_t TimeCalculation::now() {
    // A clock that has been set replaces the system time entirely.
    if (clock) return clock();
    auto t = std::chrono::system_clock::now();
    std::time_t secs = std::chrono::system_clock::to_time_t(t);
    std::tm tm{};
    localtime_r(&secs, &tm);
    auto sub = std::chrono::duration_cast<std::chrono::microseconds>(t - std::chrono::system_clock::from_time_t(secs));
    // std::tm counts years from 1900 and months from 0. The calendar part is exact to the second,
    // and sub adds the rest; a tick is 100 ns, so 250000 microseconds add 2500000 ticks.
    return ticksOf(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec) + sub.count() * 10;
}

// ---- Preference store

CareerProgress loadCareerProgress(World& world) {
    CareerProgress out;
    Preferences* prefs = world.service<Preferences>();
    if (!prefs) return out;
    std::string stored = prefs->getString("ChapterComplete");
    // An empty text counts as no progress, not as damage, so out goes back in its default state.
    if (stored.empty()) return out;
    auto read = SavedData::DeSerialize(stored);
    if (read) {
        out.state = CareerProgress::State::Loaded;
        out.record = std::move(*read);
        return out;
    }
    out.state = CareerProgress::State::Damaged;
    out.fault = read.error().text();
    // Every load of a damaged text gets here, but only the first one copies, logs and shows the
    // toast. The copy itself is compared too, so one that has since been changed or removed is
    // made again.
    if (g_keptText == stored && prefs->getString(g_keptKey) == stored) {
        out.keptAs = g_keptKey;
        return out;
    }
    out.keptAs = keepAside(*prefs, stored);
    g_keptText = stored;
    g_keptKey = out.keptAs;
    log::error("career progress \"ChapterComplete\" cannot be read (" + out.fault + "); kept as \"" + out.keptAs + "\"");
    if (Toasts* toasts = world.service<Toasts>())
        toasts->show("Your saved career progress could not be read. A copy has been kept.", ToastLength::Long);
    return out;
}

bool storeCareerProgress(World& world, SavedData& record) {
    Preferences* prefs = world.service<Preferences>();
    if (!prefs) return false;
    // A damaged text is kept aside before anything replaces it.
    if (prefs->hasKey("ChapterComplete")) loadCareerProgress(world);
    // Serialize leaves the new text in the record's own serializedString, which is what the next
    // line stores.
    record.Serialize(record);
    return prefs->setString("ChapterComplete", record.serializedString.value_or(""));
}

bool refreshStoredTime(World& world, TimeCalculation& record) {
    Preferences* prefs = world.service<Preferences>();
    if (!prefs) return false;
    if (prefs->hasKey("stored_time")) {
        // DeSerialize without an argument is given no text, so the stored one is placed in the
        // record first.
        record.serializedString = prefs->getString("stored_time");
        auto read = record.DeSerialize();
        if (!read) {
            log::info("stored_time cannot be read (" + read.error().text() + "); left as it is");
            // The unreadable text stays in the store and no new stamp is written over it.
            return false;
        }
        record = std::move(*read);
        // With 0 or 1 whole days the stored stamp stays and record now holds it; from 2 on a new
        // one is written. A false result can thus mean "not due yet" as well as a failure.
        if (TimeCalculation::wholeDays(record.getDifference()) < 2) return false;
    }
    // Reached when there was no stamp or the old one is due. The time is taken before serializing,
    // so that the stored text is built from the new stamp.
    record.StoreTime();
    record.Serialize(record);
    return prefs->setString("stored_time", record.serializedString.value_or(""));
}

}  // namespace vk
