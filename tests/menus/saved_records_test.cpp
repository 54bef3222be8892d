// The saved records' stream: fixed vectors, round trips, hostile input, the
// time-stamp refresh by an injected clock, and a damaged career progress.
#include <gtest/gtest.h>

#include <memory>

#include "menus/nrbf.h"
#include "menus/saved_records.h"
#include "platform/core/world.h"
#include "platform/system/base64.h"
#include "platform/system/prefs.h"
#include "platform/system/toast.h"

namespace vk {
namespace {

// Builds a stream by hand, field by field.
struct Bytes {
    std::vector<uint8_t> b;
    // Each appender returns the builder itself, so a record reads as one chain and the order of
    // the calls is the order of the bytes.
    Bytes& u8(uint8_t v) {
        b.push_back(v);
        return *this;
    }
    // Writes the low byte first: 3 becomes 03 00 00 00 and -1 becomes FF FF FF FF. The shift works
    // on an unsigned copy, so zeros come in from the top whatever the sign of the value.
    Bytes& i32(int32_t v) {
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
        return *this;
    }
    // The length goes out seven bits at a time, lowest first, with the top bit set while more
    // follow. For 300 bytes the first byte is 0xAC (0x2C with the top bit) and the second 0x02,
    // since 300 >> 7 is 2.
    Bytes& str(const std::string& s) {  // length-prefixed (one length byte under 128)
        size_t n = s.size();
        while (n >= 0x80) {
            b.push_back(static_cast<uint8_t>(n | 0x80));
            n >>= 7;
        }
        b.push_back(static_cast<uint8_t>(n));
        b.insert(b.end(), s.begin(), s.end());
        return *this;
    }
    // Seventeen bytes: record type 0, the id of the root object, the header id -1, then the format
    // version 1.0. The root id has to match the object that stands for the whole record, here
    // object 1 unless told otherwise.
    Bytes& header(int32_t root = 1) { return u8(0).i32(root).i32(-1).i32(1).i32(0); }
    // Class records from this library name it by this id, so it has to stand before them in the
    // stream.
    Bytes& library(int32_t id = 2) { return u8(12).i32(id).str("GameRecords"); }
    std::string base64() const { return base64Encode(b); }
};

const std::string kChapterList =
    "System.Collections.Generic.List`1[[Chapterdata, GameRecords, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null]]";
const std::string kIntList =
    "System.Collections.Generic.List`1[[System.Int32, mscorlib, Version=4.0.0.0, Culture=neutral, "
    "PublicKeyToken=b77a5c561934e089]]";

// A SavedData of one chapter whose counts are (2, 0, 5), `multiple` 0 and no
// previous text, exactly as the writer lays it out. `size` and the int
// array's length, the last reference and the chapter's class name can be
// bent for the hostile cases.
struct SavedDataStream {
    // The `_size` the list of counts claims, kept apart from the real array length so that the two
    // can disagree.
    int32_t listSize = 3;
    int32_t intsLength = 3;
    // The id under which the list looks for its array. The array itself is always written as
    // object 7, so any other value points at nothing.
    int32_t lastRef = 7;
    // Only the class name in object 5 changes with this. The element array keeps naming
    // Chapterdata as its type.
    std::string chapterClass = "Chapterdata";
    // With the default fields the bytes have to equal the writer's output exactly, because a test
    // compares the two texts whole. Objects 3 to 7 each follow the record that refers to them.
    Bytes build() const {
        Bytes s;
        s.header();                                                       // root object 1
        s.library();                                                      // library 2 "GameRecords"
        // The member names come first, then one type byte for each member, then extra type data
        // only where a type needs it. The system class needs its name and the primitive its kind,
        // while the string needs nothing, so three type bytes have two extras after them. The
        // library id closes the record.
        s.u8(5).i32(1).str("SavedData").i32(3)                           // class record of the root, three members:
            .str("chapterClass").str("multiple").str("serializedString")  //   their names,
            .u8(3).u8(0).u8(1)                                            //   system class, primitive, string,
            .str(kChapterList).u8(8)                                      //   the list's type, Int32,
            .i32(2);                                                      //   in library 2
        s.u8(9).i32(3);                                                   // chapterClass: reference to object 3
        s.i32(0);                                                         // multiple: 0
        s.u8(10);                                                         // serializedString: null
        // Record type 4 is a system class and carries no library id of its own. The 2 further on
        // belongs to the element type `Chapterdata[]`.
        s.u8(4).i32(3).str(kChapterList).i32(3)                          // object 3, the chapter list:
            .str("_items").str("_size").str("_version")                   //   a list's three members,
            .u8(4).u8(0).u8(0)                                            //   class, primitive, primitive,
            .str("Chapterdata[]").i32(2).u8(8).u8(8);                     //   the element array's type, Int32, Int32
        s.u8(9).i32(4).i32(1).i32(1);                                     //   _items object 4, _size 1, _version 1
        s.u8(7).i32(4).u8(0).i32(1).i32(1)                                // object 4: a single array of rank 1, length 1,
            .u8(4).str("Chapterdata").i32(2);                             //   of class Chapterdata in library 2
        s.u8(9).i32(5);                                                   //   element 0: object 5
        s.u8(5).i32(5).str(chapterClass).i32(1)                           // object 5, the chapter: one member,
            .str("subLevelsCompleted").u8(3).str(kIntList).i32(2);        //   a list of Int32
        s.u8(9).i32(6);                                                   //   subLevelsCompleted: object 6
        s.u8(4).i32(6).str(kIntList).i32(3)                               // object 6, the list of counts:
            .str("_items").str("_size").str("_version")
            .u8(7).u8(0).u8(0).u8(8).u8(8).u8(8);                         //   primitive array of Int32, Int32, Int32
        s.u8(9).i32(lastRef).i32(listSize).i32(3);                        //   _items object 7, _size, _version 3
        s.u8(15).i32(7).i32(intsLength).u8(8);                            // object 7: Int32 array
        // Index 0 gives 2, index 2 gives 5 and any other index 0, so the loop writes as many
        // values as the array's length announces.
        for (int32_t i = 0; i < intsLength; ++i) s.i32(i == 0 ? 2 : i == 2 ? 5 : 0);  // 2, 0, 5
        s.u8(11);                                                         // end
        return s;
    }
};

// Leaves `multiple` and the previous text at their defaults, which is what SavedDataStream
// describes.
SavedData oneChapter(std::vector<int32_t> counts) {
    SavedData d;
    d.chapterClass.push_back({std::move(counts)});
    return d;
}

TEST(SavedRecords, TheTimeStampOfAFixedLocalTimeIsTheKnownText) {
    TimeCalculation t;
    t.storedTime = TimeCalculation::ticksOf(2024, 1, 2, 3, 4, 5);
    EXPECT_EQ(t.Serialize(t),
              "AAEAAAD/////AQAAAAAAAAAMAgAAAAtHYW1lUmVjb3JkcwUBAAAAD1RpbWVDYWxjdWxhdGlvbgIAAAAKc3RvcmVkVGltZRBzZXJp"
              "YWxpemVkU3RyaW5nAAENAgAAAIDAv3o/C9yICgs=");
    // Serialize leaves its text in the record as well as returning it, which is why the optional
    // can be read here without a check.
    auto back = TimeCalculation::DeSerialize(*t.serializedString);
    ASSERT_TRUE(back) << back.error().text();
    EXPECT_EQ(back->storedTime, t.storedTime);
    // The member was still unset when the stream was written, so the stream holds a null for it
    // and not its own text.
    EXPECT_FALSE(back->serializedString);
}

TEST(SavedRecords, TheWriterLaysOutACareerRecordAsTheAnnotatedStream) {
    SavedData d = oneChapter({2, 0, 5});
    // Writer and reader are each held against the hand-built bytes. A round trip alone would pass
    // if both made the same mistake.
    EXPECT_EQ(d.Serialize(d), SavedDataStream{}.build().base64());
    auto back = SavedData::DeSerialize(SavedDataStream{}.build().base64());
    ASSERT_TRUE(back) << back.error().text();
    ASSERT_EQ(back->chapterClass.size(), 1u);
    // Experience 0 has two sub-levels done (index 2 is next), 1 none, 2 five.
    EXPECT_EQ(back->chapterClass[0].subLevelsCompleted, (std::vector<int32_t>{2, 0, 5}));
}

TEST(SavedRecords, CareerRecordsComeBackAsTheyWere) {
    struct Case {
        const char* what;
        SavedData record;
    };
    SavedData three;
    // The middle chapter has an empty list of counts, so a list of length zero has to survive
    // between two filled ones.
    three.chapterClass = {{{1, 2}}, {{}}, {{0, 0, 0, 7}}};
    three.multiple = -3;
    std::vector<Case> cases = {{"new", SavedData{}}, {"(2, 0, 5)", oneChapter({2, 0, 5})}, {"three chapters", three}};
    for (auto& c : cases) {
        // Each record is serialised here for the first time, so the written record holds the text
        // afterwards while the one read back holds none.
        std::string text = c.record.Serialize(c.record);
        EXPECT_EQ(c.record.serializedString, text) << c.what;
        auto back = SavedData::DeSerialize(text);
        ASSERT_TRUE(back) << c.what << ": " << back.error().text();
        EXPECT_EQ(back->chapterClass, c.record.chapterClass) << c.what;
        EXPECT_EQ(back->multiple, c.record.multiple) << c.what;
        EXPECT_FALSE(back->serializedString) << c.what;
    }
}

TEST(SavedRecords, ARecordSerialisedTwiceCarriesItsFirstTextInside) {
    SavedData d = oneChapter({1});
    std::string first = d.Serialize(d);
    // The first call left its text in the record, so this one writes that text as the
    // serializedString member. The second text therefore contains the first and differs from it.
    std::string second = d.Serialize(d);
    auto back = SavedData::DeSerialize(second);
    ASSERT_TRUE(back) << back.error().text();
    EXPECT_EQ(back->serializedString, first);
    // This reader is not told which class to expect. It finds it from the stream's root and
    // returns the matching alternative.
    auto any = DeSerializeRecord(second);
    ASSERT_TRUE(any);
    EXPECT_TRUE(std::holds_alternative<SavedData>(*any));
}

TEST(SavedRecords, EveryPrefixOfAValidStreamIsRefusedAtOrBeforeItsEnd) {
    std::vector<uint8_t> whole = SavedDataStream{}.build().b;
    // Starts with no bytes at all and ends one byte short, where just the closing record is
    // missing. The error's offset may not lie beyond the bytes the reader was given.
    for (size_t n = 0; n < whole.size(); ++n) {
        std::vector<uint8_t> cut(whole.begin(), whole.begin() + static_cast<long>(n));
        auto r = nrbf::read(cut);
        ASSERT_FALSE(r) << n;
        EXPECT_LE(r.error().offset, n) << n << ": " << r.error().text();
    }
    // The full stream is accepted, which shows that the refusals above come from the cut alone.
    EXPECT_TRUE(nrbf::read(whole));
}

TEST(SavedRecords, HostileTextsAreRefusedNamingTheCause) {
    auto saved = [](const std::string& text) { return SavedData::DeSerialize(text); };
    TimeCalculation t;
    // A well-formed stream that is refused for its root class alone, as a SavedData is wanted.
    std::string timeText = t.Serialize(t);
    SavedDataStream beyond;
    // The list claims four counts while its array holds three.
    beyond.listSize = 4;
    SavedDataStream dangling;
    dangling.lastRef = 99;
    SavedDataStream unknown;
    unknown.chapterClass = "Payload";
    Bytes method;
    method.header().u8(21).i32(0);
    Bytes huge;
    // Four bytes of seven set bits and a last 7 make the length 2147483647, with no text after it.
    // The length has to be measured against the bytes that remain before anything is read.
    huge.header().u8(6).i32(1).u8(0xff).u8(0xff).u8(0xff).u8(0xff).u8(0x07);
    Bytes hugeArray;
    // 2147483647 elements of four bytes would need almost 8 GiB, yet the stream ends right after
    // the array's type.
    hugeArray.header().u8(15).i32(1).i32(0x7fffffff).u8(8);
    // The root's list refers back to the root.
    Bytes cycle;
    // The chapterClass member refers to object 1, which is the object being read, so following
    // references without a check would never end.
    cycle.header().library().u8(5).i32(1).str("SavedData").i32(3).str("chapterClass").str("multiple")
        .str("serializedString").u8(3).u8(0).u8(1).str(kChapterList).u8(8).i32(2)
        .u8(9).i32(1).i32(0).u8(10).u8(11);
    // Two members share one string.
    Bytes shared;
    // The string stands inside the first member as object 3, and the second member then refers to
    // the same object. The reference can be resolved, but the reader lets an object be used just
    // once.
    shared.header().library().u8(5).i32(1).str("TimeCalculation").i32(2).str("serializedString").str("other")
        .u8(1).u8(1).i32(2).u8(6).i32(3).str("x").u8(9).i32(3).u8(11);
    Bytes trailing = SavedDataStream{}.build();
    // Everything up to the end record is valid, so the extra byte is the one reason to refuse it.
    trailing.u8(0);
    // `cause` is a fragment looked up in the error text, so rewording a message of the reader can
    // fail a case here.
    struct Case {
        const char* what;
        std::string text;
        const char* cause;
    };
    std::vector<Case> cases = {
        {"bad Base64", "AAEAAAD/////AQ", "Base64"},
        {"bad Base64 alphabet", "AAEA*AD/", "Base64"},
        {"method call", method.base64(), "method call"},
        {"wrong root", timeText, "TimeCalculation"},
        {"unknown class", unknown.build().base64(), "Payload"},
        {"huge string length", huge.base64(), "passes the end"},
        {"huge array length", hugeArray.base64(), "passes the end"},
        {"count beyond its array", beyond.build().base64(), "beyond its array"},
        {"dangling reference", dangling.build().base64(), "not in the stream"},
        {"cycle", cycle.base64(), "cycle"},
        {"shared object", shared.base64(), "used twice"},
        {"trailing bytes", trailing.base64(), "follow the end"},
        {"empty", "", "ends inside"},
    };
    for (auto& c : cases) {
        auto r = saved(c.text);
        ASSERT_FALSE(r) << c.what;
        EXPECT_NE(r.error().text().find(c.cause), std::string::npos) << c.what << ": " << r.error().text();
    }
    // A stream over 16 MiB is refused before it is read.
    std::vector<uint8_t> big(nrbf::kMaxStreamBytes + 1, 0);
    EXPECT_FALSE(nrbf::read(big));
    // Dividing first keeps the text a multiple of four long, so it is well-formed Base64 without
    // padding. For 16777216 bytes that is 22369628 characters, which decode to 16777221 bytes,
    // five over the limit.
    EXPECT_FALSE(SavedData::DeSerialize(std::string(nrbf::kMaxStreamBytes / 3 * 4 + 8, 'A')));
}

class StoredTime : public testing::Test {
protected:
    StoredTime() {
        prefs = std::make_shared<MemoryPreferences>();
        world.setService<Preferences>(prefs);
        // The clock reads `now` at each call, so a test moves the time by assigning to it.
        TimeCalculation::clock = [this] { return now; };
    }
    // The clock is static and outlives the fixture, while the function in it points into the
    // fixture. Left in place, a later call would read a destroyed object.
    ~StoredTime() override { TimeCalculation::clock = nullptr; }
    World world{WorldOptions{}};
    std::shared_ptr<MemoryPreferences> prefs;
    int64_t start = TimeCalculation::ticksOf(2026, 3, 1, 12, 0, 0);
    // Initialised from `start`, so it has to be declared after it.
    int64_t now = start;
    static constexpr int64_t kHour = 3600 * TimeCalculation::kTicksPerSecond;
};

TEST_F(StoredTime, IsWrittenWhenAbsentAndRewrittenOnlyOnceTwoWholeDaysOld) {
    TimeCalculation first;
    EXPECT_TRUE(refreshStoredTime(world, first));
    std::string written = prefs->getString("stored_time");
    auto stored = TimeCalculation::DeSerialize(written);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->storedTime, start);

    struct Case {
        const char* what;
        int64_t later;
        bool rewritten;
    };
    // The age is compared at the two-day mark: 47 hours stays, exactly 48 hours is rewritten. A
    // stamp five days ahead has a negative age and stays too.
    for (Case c : {Case{"1 d 23 h", 47 * kHour, false}, Case{"future", -5 * 24 * kHour, false},
                   Case{"2 d", 48 * kHour, true}}) {
        // Puts the first stamp back so that no case depends on what the one before it wrote.
        prefs->setString("stored_time", written);
        now = start + c.later;
        TimeCalculation t;
        EXPECT_EQ(refreshStoredTime(world, t), c.rewritten) << c.what;
        auto after = TimeCalculation::DeSerialize(prefs->getString("stored_time"));
        ASSERT_TRUE(after) << c.what;
        EXPECT_EQ(after->storedTime, c.rewritten ? now : start) << c.what;
    }
}

TEST_F(StoredTime, ADamagedStampStays) {
    prefs->setString("stored_time", "not a stamp");
    TimeCalculation t;
    // A text that cannot be read is not treated as an absent one, so no new stamp replaces it.
    EXPECT_FALSE(refreshStoredTime(world, t));
    EXPECT_EQ(prefs->getString("stored_time"), "not a stamp");
}

TEST(CareerProgress, ADamagedTextIsKeptAsideOnceBeforeAnythingReplacesIt) {
    World world{WorldOptions{}};
    auto prefs = std::make_shared<MemoryPreferences>();
    auto toasts = std::make_shared<HeadlessToasts>();
    world.setService<Preferences>(prefs);
    world.setService<Toasts>(toasts);
    // Forty characters are whole groups of four and decode to 30 bytes, so the Base64 is fine and
    // the stream is what breaks. The header takes 17 bytes and the library name starts at byte 23,
    // so the cut falls inside that name.
    const std::string damaged = SavedDataStream{}.build().base64().substr(0, 40);
    prefs->setString("ChapterComplete", damaged);

    CareerProgress p = loadCareerProgress(world);
    ASSERT_EQ(p.state, CareerProgress::State::Damaged);
    // Searching backwards from position 0 can match at the start alone, so this is a prefix test.
    // What follows the dash is left open.
    EXPECT_EQ(p.keptAs.rfind("ChapterComplete.broken-", 0), 0u) << p.keptAs;
    EXPECT_EQ(prefs->getString(p.keptAs), damaged);
    // Loading copies the damaged text but does not remove the original. Only a later store
    // replaces it.
    EXPECT_EQ(prefs->getString("ChapterComplete"), damaged);
    EXPECT_EQ(toasts->shown().size(), 1u);
    // A second reader of the same text copies nothing again.
    EXPECT_EQ(loadCareerProgress(world).keptAs, p.keptAs);
    EXPECT_EQ(toasts->shown().size(), 1u);

    SavedData fresh = oneChapter({0});
    ASSERT_TRUE(storeCareerProgress(world, fresh));
    // The store writes over the main key alone. The copy set aside stays, and the next load finds
    // the new record.
    EXPECT_EQ(prefs->getString(p.keptAs), damaged);
    CareerProgress again = loadCareerProgress(world);
    ASSERT_EQ(again.state, CareerProgress::State::Loaded);
    EXPECT_EQ(again.record.chapterClass, fresh.chapterClass);
}

TEST(CareerProgress, AnAbsentOrEmptyTextIsNoProgress) {
    World world{WorldOptions{}};
    auto prefs = std::make_shared<MemoryPreferences>();
    world.setService<Preferences>(prefs);
    EXPECT_EQ(loadCareerProgress(world).state, CareerProgress::State::Absent);
    // An empty text counts as no progress, although the stream reader itself refuses it as an
    // error.
    prefs->setString("ChapterComplete", "");
    EXPECT_EQ(loadCareerProgress(world).state, CareerProgress::State::Absent);
}

}  // namespace
}  // namespace vk
