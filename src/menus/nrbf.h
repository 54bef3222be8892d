#pragma once
// The binary object serialisation format [MS-NRBF], the part the saved
// records use: classes with members and types (user and system classes,
// metadata reused by id), strings, single-dimension arrays of Int32 and of
// one class, member references and nulls, Int32 and DateTime primitives.
//
// A stream is read into a `Graph` (one node per object, references resolved
// to node indexes) and written from one. Reading takes untrusted bytes: only
// the record types above, at most 16 MiB, every length checked against what
// is left before anything is allocated, every object used exactly once
// (so no cycle, no shared object, no stray object), references that name an
// object of the stream. A fault is an `Error` naming the byte offset and the
// cause; nothing throws out of the reader.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace vk::nrbf {

inline constexpr size_t kMaxStreamBytes = 16u << 20;

struct Error {
    size_t offset = 0;  // in the decoded stream (0 for faults before it)
    std::string cause;
    std::string text() const;
};

// A value or the error that prevented it.
template <class T>
class Result {
public:
    Result(T value) : v_(std::move(value)) {}
    Result(Error e) : v_(std::move(e)) {}
    bool ok() const { return v_.index() == 0; }
    explicit operator bool() const { return ok(); }
    T& value() { return std::get<0>(v_); }
    const T& value() const { return std::get<0>(v_); }
    T& operator*() { return value(); }
    const T& operator*() const { return value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    const Error& error() const { return std::get<1>(v_); }

private:
    std::variant<T, Error> v_;
};

// How a member's value is written (BinaryTypeEnumeration).
enum class BinaryType : uint8_t {
    Primitive = 0,
    String = 1,
    Object = 2,
    SystemClass = 3,
    Class = 4,
    ObjectArray = 5,
    StringArray = 6,
    PrimitiveArray = 7,
};

// The primitive types the records use (PrimitiveTypeEnumeration).
enum class PrimitiveType : uint8_t { Int32 = 8, DateTime = 13 };

struct Member {
    std::string name;
    BinaryType type = BinaryType::Primitive;
    PrimitiveType primitive = PrimitiveType::Int32;  // Primitive and PrimitiveArray
    std::string className;                           // SystemClass and Class
    std::string library;                             // Class: the library's name
    bool operator==(const Member&) const = default;
};

struct Value {
    enum class Kind { Null, Int32, DateTime, String, Ref };
    Kind kind = Kind::Null;
    int64_t number = 0;  // Int32, or the DateTime's raw 64 bits (ticks and kind)
    std::string text;    // String
    size_t node = 0;     // Ref: index into Graph::nodes

    static Value null() { return {}; }
    static Value int32(int32_t v) { return {Kind::Int32, v, {}, 0}; }
    static Value dateTime(int64_t raw) { return {Kind::DateTime, raw, {}, 0}; }
    static Value string(std::string s) { return {Kind::String, 0, std::move(s), 0}; }
    static Value ref(size_t node) { return {Kind::Ref, 0, {}, node}; }
};

struct ClassNode {
    std::string name;
    std::string library;  // empty: a system class
    std::vector<Member> members;
    std::vector<Value> values;  // one per member
};
struct Int32ArrayNode {
    std::vector<int32_t> values;
};
struct ClassArrayNode {
    std::string elementClass;
    std::string library;
    std::vector<Value> elements;  // Ref or Null
};
struct StringNode {
    std::string value;
};
using Node = std::variant<ClassNode, Int32ArrayNode, ClassArrayNode, StringNode>;

struct Graph {
    std::vector<Node> nodes;
    size_t root = 0;
    std::vector<size_t> offsets;  // read graphs: where each node's record starts
};

// Writes the graph as a stream: the header, then the objects from the root
// in the order they are first referenced (breadth first), each class's
// metadata once (later objects of the class reuse it by id), each library
// before the first class that needs it, strings inline; object and library
// ids from 1 in order of appearance.
std::vector<uint8_t> write(const Graph& graph);

// Reads a whole stream; trailing bytes after the end record are a fault.
Result<Graph> read(const std::vector<uint8_t>& bytes);

// DateTime raw values: ticks (100 ns since 0001-01-01) in the low 62 bits,
// the kind in the top two (1 UTC, 2 local).
inline constexpr int64_t kDateTimeMaxTicks = 3155378975999999999LL;
inline constexpr uint64_t kDateTimeKindLocal = 0x8000000000000000ULL;
int64_t localDateTime(int64_t ticks);
// The ticks of a raw value whose kind is local; nothing for another kind or
// ticks out of range.
std::optional<int64_t> localTicks(int64_t raw);

}  // namespace vk::nrbf
