#pragma once
// The saved records: the career progress `SavedData` (preference key
// "ChapterComplete" and the cloud save's description) and the time stamp
// `TimeCalculation` ("stored_time"). A record's text is the Base64 of an
// MS-NRBF stream of its object graph (see docs/architecture.md, "Saved
// records", for the exact stream; stored texts must stay readable).
//
// Reading takes untrusted text (the preference store, the cloud save):
// strict Base64, the stream rules of nrbf.h, and only these classes with
// exactly their members. A fault is an error result, never an exception.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "menus/nrbf.h"

namespace vk {

class World;

// The base of the saved records.
class SerializationCorvane {
public:
    virtual ~SerializationCorvane() = default;

    // The text of the record's last Serialize, or the text placed here for
    // DeSerialize; none when new.
    std::optional<std::string> serializedString;

    // Serialises `obj`'s graph (every caller passes the record itself),
    // keeps the text in this record's serializedString and returns it. The
    // text holds the serializedString `obj` had before, so a record
    // serialised twice carries its first text inside the second.
    std::string Serialize(const SerializationCorvane& obj);

    // The record's graph for the stream.
    virtual nrbf::Graph graph() const = 0;
};

// One career chapter (city): per experience, by index, the sub-levels
// finished, which is also the index of its next playable sub-level.
struct Chapterdata {
    std::vector<int32_t> subLevelsCompleted;
    bool operator==(const Chapterdata&) const = default;
};

class SavedData : public SerializationCorvane {
public:
    std::vector<Chapterdata> chapterClass;  // by chapter index
    int32_t multiple = 0;                   // never set; a cloud load copies it to "MultipleDevice"

    nrbf::Graph graph() const override;
    static nrbf::Result<SavedData> DeSerialize(std::string_view data);
    nrbf::Result<SavedData> DeSerialize() const { return DeSerialize(serializedString.value_or("")); }
};

class TimeCalculation : public SerializationCorvane {
public:
    // Local date and time as ticks (100 ns since 0001-01-01 00:00, local).
    int64_t storedTime = 0;

    // The local clock, as ticks; tests replace it.
    inline static std::function<int64_t()> clock;
    static int64_t now();

    void StoreTime() { storedTime = now(); }
    // Now minus storedTime, in ticks.
    int64_t getDifference() const { return now() - storedTime; }
    // The whole days of a span, truncated toward zero.
    static int64_t wholeDays(int64_t ticks) { return ticks / kTicksPerDay; }

    nrbf::Graph graph() const override;
    static nrbf::Result<TimeCalculation> DeSerialize(std::string_view data);
    nrbf::Result<TimeCalculation> DeSerialize() const { return DeSerialize(serializedString.value_or("")); }

    static constexpr int64_t kTicksPerSecond = 10'000'000;
    static constexpr int64_t kTicksPerDay = 86'400 * kTicksPerSecond;
    // Ticks of a civil date and time (proleptic Gregorian).
    static int64_t ticksOf(int year, int month, int day, int hour, int minute, int second);
};

// Any saved record from its text (the caller takes the kind it expects).
nrbf::Result<std::variant<SavedData, TimeCalculation>> DeSerializeRecord(std::string_view data);
// The same from the decoded stream, and a record's stream (what Serialize
// encodes as Base64).
nrbf::Result<std::variant<SavedData, TimeCalculation>> DeSerializeStream(const std::vector<uint8_t>& bytes);
std::vector<uint8_t> serializeStream(const SerializationCorvane& record);

// ---- Career progress in the preference store

// What reading "ChapterComplete" found.
struct CareerProgress {
    enum class State { Absent, Loaded, Damaged };
    State state = State::Absent;
    SavedData record;      // Loaded: the stored record
    std::string keptAs;    // Damaged: the key the damaged text was copied to
    std::string fault;     // Damaged: what was wrong
};

// The one reader of "ChapterComplete" for every caller. An absent or empty
// text is Absent. A damaged text is copied to "ChapterComplete.broken-<UTC
// stamp>" (once per text), logged and told to the player before anything may
// overwrite the key; the key itself is left as it was.
CareerProgress loadCareerProgress(World& world);

// Serialises `record` with itself and stores its serializedString under
// "ChapterComplete"; a damaged text still under the key is kept aside first.
// False when there is no preference store or the write failed.
bool storeCareerProgress(World& world, SavedData& record);

// The time-stamp refresh of the menu start: reads "stored_time" into
// `record`; when it is absent, or two or more whole days old, stores the
// current time. A damaged text stays as it is (logged). True when it wrote.
bool refreshStoredTime(World& world, TimeCalculation& record);

}  // namespace vk
