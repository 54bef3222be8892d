// The MS-NRBF subset of the saved records: writing a graph, and reading an
// untrusted stream back into one.
#include "menus/nrbf.h"

#include <deque>
#include <map>
#include <set>

namespace vk::nrbf {

namespace {

// Turns a Graph into an MS-NRBF byte stream and back, using these record type bytes in both
// directions. Writer starts at the root and works through a queue: the first reference to a node
// gives it an id and queues it, so a reference can be written before its object. Reader makes one
// pass over the bytes, building nodes and noting references by stream id; resolve then turns the
// ids into node indices, and walk checks the shape of the result. A breach of the rules throws a
// Fault with a byte offset and a cause, which read returns as an Error.
enum Record : uint8_t {
    kHeader = 0,
    kClassWithId = 1,
    kSystemClassWithMembersAndTypes = 4,
    kClassWithMembersAndTypes = 5,
    kBinaryObjectString = 6,
    kBinaryArray = 7,
    kMemberReference = 9,
    kObjectNull = 10,
    kMessageEnd = 11,
    kBinaryLibrary = 12,
    kArraySinglePrimitive = 15,
};

// Serves the error text for refused records only; types the reader handles are not named here and
// would come out as unknown.
const char* recordName(uint8_t type) {
    switch (type) {
    case 2: return "system class with members";
    case 3: return "class with members";
    case 8: return "member primitive typed";
    case 13: return "object null multiple 256";
    case 14: return "object null multiple";
    case 16: return "array single object";
    case 17: return "array single string";
    case 21: return "method call";
    case 22: return "method return";
    default: return "unknown";
    }
}

// ---- Writing

class Writer {
public:
    // The graph is held by reference and must outlive the writer. A writer serves one run, which
    // moves its output away.
    explicit Writer(const Graph& g) : g_(g) {}

    std::vector<uint8_t> run() {
        out_.push_back(kHeader);
        // Asking for the root's id gives it id 1 and queues it, which is what sets the loop below
        // going.
        i32(idOf(g_.root));
        i32(-1);
        i32(1);
        i32(0);
        // Writing a node may queue further nodes. The loop still ends, even on a cyclic graph,
        // because idOf queues a node only the first time it is asked for.
        while (!queue_.empty()) {
            size_t n = queue_.front();
            queue_.pop_front();
            node(n);
        }
        out_.push_back(kMessageEnd);
        return std::move(out_);
    }

private:
    const Graph& g_;
    std::vector<uint8_t> out_;
    // One number sequence serves nodes, inline strings and libraries, because the reader refuses
    // an id given twice among them.
    int32_t nextId_ = 1;
    std::map<size_t, int32_t> ids_;
    std::map<std::string, int32_t> libraries_;
    std::map<std::pair<std::string, std::string>, int32_t> metadata_;  // class -> first object's id
    std::deque<size_t> queue_;

    // Low byte first whatever the host's own byte order: 33 becomes 21 00 00 00 in hex, and -1
    // becomes four bytes of FF.
    void i32(int32_t v) {
        uint32_t u = static_cast<uint32_t>(v);
        for (int i = 0; i < 4; ++i) out_.push_back(static_cast<uint8_t>(u >> (8 * i)));
    }
    void i64(int64_t v) {
        uint64_t u = static_cast<uint64_t>(v);
        for (int i = 0; i < 8; ++i) out_.push_back(static_cast<uint8_t>(u >> (8 * i)));
    }
    // The length goes first, seven bits to a byte, lowest group first, with the high bit set while
    // more follow. A length of 300 is 2 * 128 + 44, so it becomes AC 02 in hex. The loop tests at
    // its end, so an empty string still writes its one zero byte.
    void lps(const std::string& s) {
        uint32_t n = static_cast<uint32_t>(s.size());
        do {
            uint8_t b = n & 0x7f;
            n >>= 7;
            out_.push_back(n ? static_cast<uint8_t>(b | 0x80) : b);
        } while (n);
        out_.insert(out_.end(), s.begin(), s.end());
    }

    // Later references to the same node get the same id and do not queue it again.
    int32_t idOf(size_t n) {
        auto [it, fresh] = ids_.try_emplace(n, 0);
        if (fresh) {
            it->second = nextId_++;
            queue_.push_back(n);
        }
        return it->second;
    }
    // On first use this writes a library record into the output at once, so it must be called
    // before the first byte of the record that needs the library, never in the middle of one.
    int32_t library(const std::string& name) {
        auto it = libraries_.find(name);
        if (it != libraries_.end()) return it->second;
        int32_t id = nextId_++;
        libraries_[name] = id;
        out_.push_back(kBinaryLibrary);
        i32(id);
        lps(name);
        return id;
    }

    // A string value is written in place under a fresh id. A reference writes only the target's
    // id, and the target follows later as a record of its own. Any other kind is written as null.
    void reference(const Value& v) {
        switch (v.kind) {
        case Value::Kind::String:
            out_.push_back(kBinaryObjectString);
            i32(nextId_++);
            lps(v.text);
            break;
        case Value::Kind::Ref:
            out_.push_back(kMemberReference);
            i32(idOf(v.node));
            break;
        default:
            out_.push_back(kObjectNull);
            break;
        }
    }

    void node(size_t n) {
        // The lookup cannot fail, since idOf stores the id before it queues the node.
        int32_t id = ids_.at(n);
        std::visit([&](const auto& x) { write(id, x); }, g_.nodes[n]);
    }

    // The first object of a class carries the full member list; later ones name that object's id
    // and give only their values. The match is by class name and library alone, so nodes that
    // share both must also have the same members in the same order, or the values would be read
    // against the wrong list.
    void write(int32_t id, const ClassNode& c) {
        auto key = std::make_pair(c.name, c.library);
        if (auto it = metadata_.find(key); it != metadata_.end()) {
            out_.push_back(kClassWithId);
            i32(id);
            i32(it->second);
        } else {
            metadata_[key] = id;
            // Libraries come before the record that names them.
            int32_t own = c.library.empty() ? 0 : library(c.library);
            for (const Member& m : c.members)
                if (m.type == BinaryType::Class) library(m.library);
            // A class without a library is written as a system class, and the reader turns that
            // back into an empty library name. Only the other record type ends its description
            // with a library id.
            out_.push_back(c.library.empty() ? kSystemClassWithMembersAndTypes : kClassWithMembersAndTypes);
            i32(id);
            lps(c.name);
            i32(static_cast<int32_t>(c.members.size()));
            // The format groups the description by kind: first all names, then all type bytes,
            // then the extra details of the types that have any. Joining these loops would break
            // the layout.
            for (const Member& m : c.members) lps(m.name);
            for (const Member& m : c.members) out_.push_back(static_cast<uint8_t>(m.type));
            for (const Member& m : c.members) {
                switch (m.type) {
                case BinaryType::Primitive:
                case BinaryType::PrimitiveArray: out_.push_back(static_cast<uint8_t>(m.primitive)); break;
                case BinaryType::SystemClass: lps(m.className); break;
                case BinaryType::Class:
                    lps(m.className);
                    i32(libraries_.at(m.library));
                    break;
                default: break;
                }
            }
            if (!c.library.empty()) i32(own);
        }
        // Takes one value per member by position, so values must be at least as long as members.
        // Primitives are bare numbers without a record byte, eight bytes for a date and four
        // otherwise; everything else goes through reference.
        for (size_t i = 0; i < c.members.size(); ++i) {
            const Member& m = c.members[i];
            const Value& v = c.values[i];
            if (m.type == BinaryType::Primitive) {
                if (m.primitive == PrimitiveType::DateTime) i64(v.number);
                else i32(static_cast<int32_t>(v.number));
            } else {
                reference(v);
            }
        }
    }
    // The element type stands after the length. An array of two numbers takes 1 + 4 + 4 + 1 + 2 *
    // 4 = 18 bytes.
    void write(int32_t id, const Int32ArrayNode& a) {
        out_.push_back(kArraySinglePrimitive);
        i32(id);
        i32(static_cast<int32_t>(a.values.size()));
        out_.push_back(static_cast<uint8_t>(PrimitiveType::Int32));
        for (int32_t v : a.values) i32(v);
    }
    void write(int32_t id, const ClassArrayNode& a) {
        // Comes before the array's own type byte, because it may write a library record.
        int32_t lib = library(a.library);
        out_.push_back(kBinaryArray);
        i32(id);
        out_.push_back(0);  // single
        i32(1);             // rank
        i32(static_cast<int32_t>(a.elements.size()));
        out_.push_back(static_cast<uint8_t>(BinaryType::Class));
        lps(a.elementClass);
        i32(lib);
        for (const Value& v : a.elements) reference(v);
    }
    // Handles strings held as nodes. The reader turns inline strings into such nodes too, so a
    // graph that was read and written again has its strings as separate records behind references:
    // the same content in different bytes.
    void write(int32_t id, const StringNode& s) {
        out_.push_back(kBinaryObjectString);
        i32(id);
        lps(s.value);
    }
};

// ---- Reading

struct Fault {
    Error error;
};

// Parses one stream, which it holds by reference, and is used up by one run. The graph's nodes,
// streamIds_ and offsets_ grow together in addNode, so one index fits all three.
class Reader {
public:
    explicit Reader(const std::vector<uint8_t>& b) : b_(b) {}

    Graph run() {
        if (b_.size() > kMaxStreamBytes) fail(0, "the stream is larger than 16 MiB");
        header();
        // The only way out is the end record: on a stream that stops without it, u8 fails for lack
        // of bytes.
        for (;;) {
            size_t at = pos_;
            uint8_t type = u8();
            if (type == kMessageEnd) break;
            topLevel(type, at);
        }
        if (pos_ != b_.size()) fail(pos_, "bytes follow the end of the stream");
        // Must come before walk, which follows the node indices that this step fills in.
        resolve();
        walk();
        g_.offsets = offsets_;
        return std::move(g_);
    }

private:
    struct Metadata {
        std::string name, library;
        std::vector<Member> members;
    };
    // A reference met while reading, kept until the whole stream is known because its target may
    // come later. The offset lets an error point at the reference itself.
    struct PendingRef {
        size_t node;     // the node holding the slot
        size_t slot;     // value or element index
        int32_t target;  // stream id
        size_t offset;
    };

    const std::vector<uint8_t>& b_;
    size_t pos_ = 0;
    Graph g_;
    int32_t rootId_ = 0;
    std::map<int32_t, size_t> nodes_;       // stream id -> node
    std::vector<int32_t> streamIds_;        // node -> stream id
    std::vector<size_t> offsets_;           // node -> where its record starts
    std::map<int32_t, std::string> libraries_;
    std::map<int32_t, Metadata> metadata_;  // object id of a class record with metadata
    std::vector<PendingRef> refs_;
    std::set<int32_t> usedIds_;             // objects and libraries

    // Throws and so never returns; callers rely on that and use a value straight after the test
    // that would have failed.
    [[noreturn]] void fail(size_t at, std::string cause) { throw Fault{Error{at, std::move(cause)}}; }

    // Each read checks its length before moving pos_, so pos_ cannot pass the end and this
    // subtraction cannot wrap.
    size_t left() const { return b_.size() - pos_; }
    void need(size_t n, const char* what) {
        if (left() < n) fail(pos_, std::string("the stream ends inside ") + what);
    }
    uint8_t u8() {
        need(1, "a record");
        return b_[pos_++];
    }
    // The bits are gathered unsigned and converted at the end, so four bytes of FF read as -1.
    int32_t i32(const char* what = "a number") {
        need(4, what);
        uint32_t u = 0;
        for (int i = 0; i < 4; ++i) u |= static_cast<uint32_t>(b_[pos_ + i]) << (8 * i);
        pos_ += 4;
        return static_cast<int32_t>(u);
    }
    int64_t i64(const char* what) {
        need(8, what);
        uint64_t u = 0;
        for (int i = 0; i < 8; ++i) u |= static_cast<uint64_t>(b_[pos_ + i]) << (8 * i);
        pos_ += 8;
        return static_cast<int64_t>(u);
    }
    // Reverses the writer's length form: AC 02 in hex gives 44 + (2 << 7) = 300. Five bytes hold
    // 35 bits, which the 64-bit sum takes without loss, so a length too large for a positive
    // 32-bit number is noticed instead of wrapping. The length is checked against the bytes left
    // before the string is allocated.
    std::string lps(const char* what) {
        size_t at = pos_;
        uint64_t n = 0;
        for (int i = 0;; ++i) {
            if (i == 5) fail(at, std::string("the length of ") + what + " takes more than five bytes");
            need(1, what);
            uint8_t b = b_[pos_++];
            n |= static_cast<uint64_t>(b & 0x7f) << (7 * i);
            if (!(b & 0x80)) break;
        }
        if (n > 0x7fffffff) fail(at, std::string("the length of ") + what + " is out of range");
        if (n > left()) fail(at, std::string("the length of ") + what + " (" + std::to_string(n) +
                                     ") passes the end of the stream");
        std::string s(reinterpret_cast<const char*>(b_.data() + pos_), static_cast<size_t>(n));
        pos_ += static_cast<size_t>(n);
        return s;
    }
    // Bounds a count by the bytes that remain, so that a false one fails before memory is reserved
    // for it. A length of 1000000 at four bytes each, with 100 bytes left, needs 4000000 and is
    // refused. The product is taken in 64 bits, so it cannot overflow.
    int32_t count(const char* what, size_t minBytesEach) {
        size_t at = pos_;
        int32_t n = i32(what);
        if (n < 0) fail(at, std::string("negative ") + what);
        if (static_cast<uint64_t>(n) * minBytesEach > left())
            fail(at, std::string(what) + " " + std::to_string(n) + " passes the end of the stream");
        return n;
    }
    int32_t newId(size_t at) {
        int32_t id = i32("an object id");
        if (id <= 0) fail(at, "object id " + std::to_string(id) + " is not positive");
        if (!usedIds_.insert(id).second) fail(at, "id " + std::to_string(id) + " is given twice");
        return id;
    }
    // Returns an index and not a reference, because adding another node may move the whole vector.
    // Callers look the node up again by that index.
    size_t addNode(Node n, int32_t id, size_t at) {
        g_.nodes.push_back(std::move(n));
        streamIds_.push_back(id);
        offsets_.push_back(at);
        nodes_[id] = g_.nodes.size() - 1;
        return g_.nodes.size() - 1;
    }

    // The record is 17 bytes: the type at 0, the root id at 1, a second number at 5 that is read
    // and ignored, and the version at 9 and 13. The fixed offsets in the errors come from this
    // layout.
    void header() {
        if (u8() != kHeader) fail(0, "the stream does not start with a header record");
        rootId_ = i32("the header");
        i32("the header");
        int32_t major = i32("the header"), minor = i32("the header");
        if (major != 1 || minor != 0) fail(9, "format version " + std::to_string(major) + "." + std::to_string(minor));
        if (rootId_ <= 0) fail(1, "root id " + std::to_string(rootId_) + " is not positive");
    }

    // The type byte has been read already, and at is its position, which errors about the whole
    // record use.
    void topLevel(uint8_t type, size_t at) {
        switch (type) {
        case kBinaryLibrary: {
            int32_t id = newId(at);
            libraries_[id] = lps("a library name");
            return;
        }
        case kClassWithMembersAndTypes:
        case kSystemClassWithMembersAndTypes: classRecord(type, at); return;
        case kClassWithId: {
            int32_t id = newId(at);
            int32_t meta = i32("a class record");
            // Only records with a full member list are entered in metadata_, so the id given here
            // must be that of such a record and not of another object that borrowed its list.
            auto it = metadata_.find(meta);
            if (it == metadata_.end())
                fail(at, "object " + std::to_string(id) + " reuses the metadata of " + std::to_string(meta) +
                             ", which is no earlier class record");
            const Metadata& m = it->second;
            classValues(ClassNode{m.name, m.library, m.members, {}}, id, at);
            return;
        }
        case kBinaryObjectString: {
            int32_t id = newId(at);
            addNode(StringNode{lps("a string")}, id, at);
            return;
        }
        case kArraySinglePrimitive: {
            int32_t id = newId(at);
            // Each element takes four bytes, which makes the bound in count exact enough to allow
            // the reserve below.
            int32_t n = count("array length", 4);
            size_t typeAt = pos_;
            uint8_t prim = u8();
            if (prim != static_cast<uint8_t>(PrimitiveType::Int32))
                fail(typeAt, "primitive array of type " + std::to_string(prim) + " is not allowed");
            Int32ArrayNode a;
            a.values.reserve(static_cast<size_t>(n));
            for (int32_t i = 0; i < n; ++i) a.values.push_back(i32("an array"));
            addNode(std::move(a), id, at);
            return;
        }
        case kBinaryArray: {
            int32_t id = newId(at);
            size_t kindAt = pos_;
            if (u8() != 0) fail(kindAt, "only single arrays are allowed");
            size_t rankAt = pos_;
            if (i32("an array") != 1) fail(rankAt, "only arrays of rank 1 are allowed");
            size_t lengthAt = pos_;
            // One byte is the least an element can take, namely a null record.
            int32_t n = count("array length", 1);
            size_t typeAt = pos_;
            if (u8() != static_cast<uint8_t>(BinaryType::Class)) fail(typeAt, "only arrays of a class are allowed");
            ClassArrayNode a;
            a.elementClass = lps("a class name");
            a.library = libraryName(i32("an array"), typeAt);
            (void)lengthAt;
            a.elements.reserve(static_cast<size_t>(n));
            // Added before its elements are read: slot needs the holder's index, and an inline
            // string among the elements adds a node of its own. That may move the nodes, so the
            // array is fetched anew on each pass.
            size_t node = addNode(std::move(a), id, at);
            for (int32_t i = 0; i < n; ++i) {
                Value v = slot(node, static_cast<size_t>(i), false);
                std::get<ClassArrayNode>(g_.nodes[node]).elements.push_back(std::move(v));
            }
            return;
        }
        default:
            // These types are known to the format but do not belong at the top level, so they get
            // a message of their own.
            if (type == kMemberReference || type == kObjectNull || type == kHeader)
                fail(at, "record type " + std::to_string(type) + " out of place");
            fail(at, "record type " + std::to_string(type) + " (" + recordName(type) + ") is not allowed");
        }
    }

    // The library must have been declared earlier in the stream; unlike object references, library
    // ids are not resolved afterwards.
    std::string libraryName(int32_t id, size_t at) {
        auto it = libraries_.find(id);
        if (it == libraries_.end()) fail(at, "library " + std::to_string(id) + " is not declared before its use");
        return it->second;
    }

    void classRecord(uint8_t type, size_t at) {
        int32_t id = newId(at);
        Metadata m;
        m.name = lps("a class name");
        // A member needs at least two bytes, one for the length of its name and one for its type.
        int32_t n = count("member count", 2);
        m.members.resize(static_cast<size_t>(n));
        for (auto& mem : m.members) mem.name = lps("a member name");
        for (auto& mem : m.members) {
            size_t typeAt = pos_;
            uint8_t t = u8();
            switch (t) {
            // Primitive, string, system class, class and primitive array. The general object type
            // and the arrays of objects or strings are refused.
            case 0: case 1: case 3: case 4: case 7: mem.type = static_cast<BinaryType>(t); break;
            default: fail(typeAt, "member type " + std::to_string(t) + " is not allowed");
            }
        }
        for (auto& mem : m.members) {
            size_t infoAt = pos_;
            switch (mem.type) {
            case BinaryType::Primitive:
            case BinaryType::PrimitiveArray: {
                uint8_t p = u8();
                // A date may be a single member but not the element type of an array, in line with
                // the array record, which takes 32-bit integers only.
                bool allowed = p == static_cast<uint8_t>(PrimitiveType::Int32) ||
                               (p == static_cast<uint8_t>(PrimitiveType::DateTime) && mem.type == BinaryType::Primitive);
                if (!allowed) fail(infoAt, "primitive type " + std::to_string(p) + " is not allowed");
                mem.primitive = static_cast<PrimitiveType>(p);
                break;
            }
            case BinaryType::SystemClass: mem.className = lps("a class name"); break;
            case BinaryType::Class:
                mem.className = lps("a class name");
                mem.library = libraryName(i32("a class record"), infoAt);
                break;
            default: break;
            }
        }
        if (type == kClassWithMembersAndTypes) {
            size_t libAt = pos_;
            m.library = libraryName(i32("a class record"), libAt);
        }
        // Kept under this object's id, so that a later object of the class can borrow the list.
        metadata_[id] = m;
        classValues(ClassNode{m.name, m.library, m.members, {}}, id, at);
    }

    void classValues(ClassNode c, int32_t id, size_t at) {
        // A copy, because c is moved into the graph on the next lines, and inline strings may move
        // the graph's nodes while the loop runs. Values are appended in member order, so a pending
        // reference can use i as its slot.
        std::vector<Member> members = c.members;
        c.values.reserve(members.size());
        size_t node = addNode(std::move(c), id, at);
        for (size_t i = 0; i < members.size(); ++i) {
            const Member& m = members[i];
            Value v;
            if (m.type == BinaryType::Primitive)
                v = m.primitive == PrimitiveType::DateTime ? Value::dateTime(i64("a date")) : Value::int32(i32("a member"));
            else
                v = slot(node, i, true);
            std::get<ClassNode>(g_.nodes[node]).values.push_back(std::move(v));
        }
    }

    // A member or element that holds an object: a string inline, a reference or null.
    Value slot(size_t holder, size_t index, bool member) {
        size_t at = pos_;
        uint8_t type = u8();
        // Only null, a reference or a string may stand here. Classes and arrays must be records of
        // their own, so reading never recurses, however deep the graph is.
        switch (type) {
        case kObjectNull: return Value::null();
        case kMemberReference: {
            int32_t target = i32("a reference");
            refs_.push_back({holder, index, target, at});
            // The 0 only holds the place; resolve overwrites it with the target's index.
            return Value::ref(0);
        }
        case kBinaryObjectString: {
            int32_t id = newId(at);
            std::string s = lps("a string");
            size_t node = addNode(StringNode{std::move(s)}, id, at);
            // An inline string is recorded as a reference to its own id, so resolve and walk need
            // no special case for it.
            refs_.push_back({holder, index, id, at});
            (void)node;
            return Value::ref(0);
        }
        default:
            fail(at, "record type " + std::to_string(type) + " where " + (member ? "a member" : "an element") +
                         " value belongs");
        }
    }

    void resolve() {
        for (const PendingRef& r : refs_) {
            // Only objects are in this map, so a reference to a library's id fails like one to an
            // unknown id.
            auto it = nodes_.find(r.target);
            if (it == nodes_.end()) fail(r.offset, "reference to object " + std::to_string(r.target) + ", which is not in the stream");
            Node& holder = g_.nodes[r.node];
            if (auto* c = std::get_if<ClassNode>(&holder)) c->values[r.slot].node = it->second;
            else std::get<ClassArrayNode>(holder).elements[r.slot].node = it->second;
        }
        auto root = nodes_.find(rootId_);
        if (root == nodes_.end()) fail(1, "the root object " + std::to_string(rootId_) + " is not in the stream");
        g_.root = root->second;
    }

    // Every object is reached from the root exactly once.
    void walk() {
        // Counts the uses of each node. An explicit stack takes the place of recursion, so a long
        // chain of objects does not use up the call stack.
        std::vector<int> uses(g_.nodes.size(), 0);
        std::vector<size_t> offsetOfUse(g_.nodes.size(), 0);
        for (const PendingRef& r : refs_) offsetOfUse[nodes_.at(r.target)] = r.offset;
        std::vector<size_t> stack{g_.root};
        // The root starts as used, so any reference back to it fails on first sight.
        uses[g_.root] = 1;
        auto visit = [&](const Value& v) {
            if (v.kind != Value::Kind::Ref) return;
            // The test sees the count from before the increment: 0 on the first use, which pushes
            // the node, and non-zero on the second, which fails. No node is therefore pushed
            // twice, and the loop ends.
            if (uses[v.node]++) {
                size_t at = offsetOfUse[v.node];
                // Makes the error point at the last reference to the object in the stream.
                for (const PendingRef& r : refs_)
                    if (nodes_.at(r.target) == v.node) at = std::max(at, r.offset);
                fail(at, "object " + std::to_string(streamIds_[v.node]) +
                             (v.node == g_.root ? " (the root) is referred to again: a cycle" : " is used twice"));
            }
            stack.push_back(v.node);
        };
        while (!stack.empty()) {
            size_t n = stack.back();
            stack.pop_back();
            if (auto* c = std::get_if<ClassNode>(&g_.nodes[n]))
                for (const Value& v : c->values) visit(v);
            else if (auto* a = std::get_if<ClassArrayNode>(&g_.nodes[n]))
                for (const Value& v : a->elements) visit(v);
        }
        // Catches what the walk did not reach, including a ring of objects that refer to each
        // other but hang on nothing.
        for (size_t i = 0; i < uses.size(); ++i)
            if (!uses[i]) fail(offsets_[i], "object " + std::to_string(streamIds_[i]) + " is never used");
    }
};

}  // namespace

// A header with version 2.0 gives "at byte 9: format version 2.0".
std::string Error::text() const { return "at byte " + std::to_string(offset) + ": " + cause; }

// Does not check the graph's shape. A node held by two slots is written once and referred to
// twice, which read then refuses, so each node should have one holder.
std::vector<uint8_t> write(const Graph& graph) { return Writer(graph).run(); }

Result<Graph> read(const std::vector<uint8_t>& bytes) {
    // Turns the reader's Fault into a returned Error, so a malformed stream reaches the caller as
    // a result. Other exceptions pass through.
    try {
        return Reader(bytes).run();
    } catch (const Fault& f) {
        return f.error;
    }
}

// Adds the mark for local time to a tick count, which must leave the marked bits clear; done
// unsigned because the top bit is the sign.
int64_t localDateTime(int64_t ticks) { return static_cast<int64_t>(static_cast<uint64_t>(ticks) | kDateTimeKindLocal); }

// The top two bits hold the kind, and only 2, local time, is taken. In hex, 8000000000000064 has
// kind 2 and gives 100 ticks, while a plain 64 has kind 0 and gives nothing. A count above the
// largest date gives nothing either.
std::optional<int64_t> localTicks(int64_t raw) {
    uint64_t u = static_cast<uint64_t>(raw);
    if ((u >> 62) != 2) return std::nullopt;
    int64_t ticks = static_cast<int64_t>(u & 0x3fffffffffffffffULL);
    if (ticks > kDateTimeMaxTicks) return std::nullopt;
    return ticks;
}

}  // namespace vk::nrbf
