/*
 * Turns C++ member pointers into type-erased entries that can be filled from JSON and copied
 * between components. ComponentRegistry::add builds a ComponentInfo and lets T::describe append to
 * it through field() and method(). A field entry uses the detail::Codec chosen at compile time
 * from the member's type: read takes JSON through a LoadContext, and copy sends object pointers
 * through a remap function, so a copied tree can point at its own objects. Plain values are
 * complete when read returns, but references are filled by a later callback, so the fields must
 * keep their address until then.
 */
#pragma once
// Templates of the component registry (included by registry.h): how each
// field type is read from data and copied by instantiate.

#include <concepts>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/core/layers.h"
#include "platform/core/math.h"

namespace vk {

// A data file that cannot be loaded: names the file and the JSON path
// ("objects[3].components[0].fields.speed").
class LoadError : public std::runtime_error {
public:
    LoadError(std::string file, std::string jsonPath, std::string message);
    const std::string& file() const { return file_; }
    const std::string& jsonPath() const { return path_; }
    const std::string& message() const { return message_; }

private:
    std::string file_, path_, message_;
};

// The loader's view while reading one file. Field readers report errors with
// fail(), which throws LoadError naming the file and the current JSON path.
class LoadContext {
public:
    virtual ~LoadContext() = default;
    // Must not return: the readers below have no return or fallback value after a failed check and
    // would go on with bad data.
    [[noreturn]] virtual void fail(std::string_view message) const = 0;
    // pushKey, pushIndex and pop keep the current JSON path that errors report. A reader that
    // steps into an element pushes before it reads and pops afterwards, or later errors would name
    // the wrong place.
    virtual void pushKey(std::string_view key) = 0;
    virtual void pushIndex(size_t index) = 0;
    virtual void pop() = 0;

    bool readBool(const nlohmann::json& v);
    // Both bounds are inclusive: a layer number, for instance, is read with 0 and kLayerCount - 1.
    int64_t readInteger(const nlohmann::json& v, int64_t lo, int64_t hi);
    double readNumber(const nlohmann::json& v);
    std::string readString(const nlohmann::json& v);
    bool isString(const nlohmann::json& v) const;
    bool isNull(const nlohmann::json& v) const;
    bool isArray(const nlohmann::json& v) const;
    // An array of numbers of a length in [minCount, maxCount].
    std::vector<float> readFloats(const nlohmann::json& v, size_t minCount, size_t maxCount);
    size_t arraySize(const nlohmann::json& v);
    const nlohmann::json& element(const nlohmann::json& v, size_t i) const;
    AssetPath readAsset(const nlohmann::json& v);
    // A reference ({"ref": id}, {"template": path} or null). `assign` is
    // called once every object of the file exists, with the target (or
    // nullptr for null) and returns false when the target is of the wrong
    // kind; `wanted` names the kind for the error message.
    virtual void readRef(const nlohmann::json& v, std::function<bool(Object*)> assign, std::string wanted) = 0;
};

namespace detail {

// Tells at compile time whether a field type is a Ref. Target exists only in the true case, so
// test value before naming it.
template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {
    using Target = T;
};

// Reads and copies one field type. The primary template is declared but not defined, so describing
// a field of an unsupported type fails to compile instead of failing at load. The second parameter
// is there for enable_if, which lets one specialization serve a whole family of types. A new field
// type needs a specialization with both read and copy.
template <class F, class = void>
struct Codec;

template <>
struct Codec<bool> {
    static void read(bool& d, const nlohmann::json& v, LoadContext& c) { d = c.readBool(v); }
    static void copy(const bool& s, bool& d, const std::function<Object*(Object*)>&) { d = s; }
};

// Covers the integer types other than bool. Character types count as integers here, so a char
// field takes a number and not a letter.
template <class I>
struct Codec<I, std::enable_if_t<std::is_integral_v<I> && !std::is_same_v<I, bool>>> {
    static void read(I& d, const nlohmann::json& v, LoadContext& c) {
        using L = std::numeric_limits<I>;
        int64_t lo = static_cast<int64_t>(L::min());
        // readInteger works in int64_t, so the upper bound of a uint64_t field is cut to
        // INT64_MAX; casting its real maximum would give -1 and an empty range. Narrower types
        // keep their own limits, such as 0 to 255 for uint8_t.
        int64_t hi = L::max() > static_cast<uint64_t>(INT64_MAX) ? INT64_MAX : static_cast<int64_t>(L::max());
        d = static_cast<I>(c.readInteger(v, lo, hi));
    }
    static void copy(const I& s, I& d, const std::function<Object*(Object*)>&) { d = s; }
};

template <class F>
struct Codec<F, std::enable_if_t<std::is_floating_point_v<F>>> {
    static void read(F& d, const nlohmann::json& v, LoadContext& c) {
        double x = c.readNumber(v);
        // Tested while the value is still a double, because converting a double beyond float's
        // range is undefined. 1e39 fails here, as the largest float is about 3.4e38; a double
        // field skips the test.
        if (std::is_same_v<F, float> && std::fabs(x) > std::numeric_limits<float>::max())
            c.fail("number out of range");
        d = static_cast<F>(x);
    }
    static void copy(const F& s, F& d, const std::function<Object*(Object*)>&) { d = s; }
};

template <>
struct Codec<std::string> {
    static void read(std::string& d, const nlohmann::json& v, LoadContext& c) { d = c.readString(v); }
    static void copy(const std::string& s, std::string& d, const std::function<Object*(Object*)>&) { d = s; }
};

template <class E>
struct Codec<E, std::enable_if_t<std::is_enum_v<E>>> {
    static void read(E& d, const nlohmann::json& v, LoadContext& c) {
        // An enum with a name table takes a name or a number, and both must match an entry of the
        // table. One without a table takes a number and cannot check that an enumerator has that
        // value.
        if constexpr (NamedEnum<E>) {
            if (c.isString(v)) {
                std::string n = c.readString(v);
                if (!enumFromName(n, d)) c.fail("unknown value \"" + n + "\"");
                return;
            }
            using U = std::underlying_type_t<E>;
            auto x = c.readInteger(v, static_cast<int64_t>(std::numeric_limits<U>::min()),
                                   static_cast<int64_t>(std::numeric_limits<U>::max()));
            // The number has to equal a listed enumerator; lying within the underlying type's
            // range is not enough. With entries 0, 1 and 4, the value 3 falls through to the
            // error.
            for (auto& [e, n] : EnumNames<E>::entries())
                if (static_cast<int64_t>(e) == x) {
                    d = e;
                    return;
                }
            c.fail("unknown value " + std::to_string(x));
        } else {
            using U = std::underlying_type_t<E>;
            d = static_cast<E>(c.readInteger(v, static_cast<int64_t>(std::numeric_limits<U>::min()),
                                             static_cast<int64_t>(std::numeric_limits<U>::max())));
        }
    }
    static void copy(const E& s, E& d, const std::function<Object*(Object*)>&) { d = s; }
};

template <>
struct Codec<Vec2> {
    static void read(Vec2& d, const nlohmann::json& v, LoadContext& c) {
        // Equal minimum and maximum demand exactly two numbers, which is what makes the fixed
        // indexes below valid.
        auto f = c.readFloats(v, 2, 2);
        d = {f[0], f[1]};
    }
    static void copy(const Vec2& s, Vec2& d, const std::function<Object*(Object*)>&) { d = s; }
};
template <>
struct Codec<Vec3> {
    static void read(Vec3& d, const nlohmann::json& v, LoadContext& c) {
        auto f = c.readFloats(v, 3, 3);
        d = {f[0], f[1], f[2]};
    }
    static void copy(const Vec3& s, Vec3& d, const std::function<Object*(Object*)>&) { d = s; }
};
// Rotations are Euler degrees [pitch, yaw, roll] in data.
template <>
struct Codec<Quat> {
    static void read(Quat& d, const nlohmann::json& v, LoadContext& c) {
        auto f = c.readFloats(v, 3, 3);
        d = Quat::euler(f[0], f[1], f[2]);
    }
    static void copy(const Quat& s, Quat& d, const std::function<Object*(Object*)>&) { d = s; }
};
// Colours are [r, g, b] or [r, g, b, a], each 0 to 1.
template <>
struct Codec<Color> {
    static void read(Color& d, const nlohmann::json& v, LoadContext& c) {
        auto f = c.readFloats(v, 3, 4);
        // The length is 3 or 4 here, so only the alpha needs a test. Without one the colour is
        // opaque: [1, 0, 0] becomes (1, 0, 0, 1).
        d = {f[0], f[1], f[2], f.size() > 3 ? f[3] : 1.0f};
    }
    static void copy(const Color& s, Color& d, const std::function<Object*(Object*)>&) { d = s; }
};
template <>
struct Codec<AssetPath> {
    static void read(AssetPath& d, const nlohmann::json& v, LoadContext& c) { d = c.readAsset(v); }
    static void copy(const AssetPath& s, AssetPath& d, const std::function<Object*(Object*)>&) { d = s; }
};

// Layer masks are an integer (the bits) or a list of layer names and numbers.
template <>
struct Codec<LayerMask> {
    static void read(LayerMask& d, const nlohmann::json& v, LoadContext& c) {
        if (!c.isArray(v)) {
            // The upper bound is the largest 32-bit value, so the cast to uint32_t loses nothing.
            d.value = static_cast<uint32_t>(c.readInteger(v, 0, 0xFFFFFFFFll));
            return;
        }
        // Collected in a local mask, so a bad entry throws before the field has been changed. An
        // empty list gives the empty mask.
        LayerMask m = LayerMask::nothing();
        size_t n = c.arraySize(v);
        for (size_t i = 0; i < n; ++i) {
            // Puts the position into the path, so an error in the third entry is reported at [2].
            c.pushIndex(i);
            const auto& e = c.element(v, i);
            int layer = 0;
            if (c.isString(e)) {
                std::string name = c.readString(e);
                layer = LayerMask::nameToLayer(name);
                // A negative result means that no layer has this name. It has to stop here, before
                // the number is used to build a mask.
                if (layer < 0) c.fail("unknown layer \"" + name + "\"");
            } else {
                layer = static_cast<int>(c.readInteger(e, 0, kLayerCount - 1));
            }
            // Layers are joined with OR, so naming one twice, or once by name and once by number,
            // changes nothing.
            m.value |= LayerMask::of(layer).value;
            c.pop();
        }
        d = m;
    }
    static void copy(const LayerMask& s, LayerMask& d, const std::function<Object*(Object*)>&) { d = s; }
};

// References cannot be resolved while reading, since the target may come later in the file. read
// therefore leaves the field alone and hands over a callback that sets it afterwards.
template <class T>
struct Codec<Ref<T>> {
    static void read(Ref<T>& d, const nlohmann::json& v, LoadContext& c) {
        // The callback keeps this address and runs after read has returned, so the component, or
        // the vector element holding the Ref, must not move or be destroyed before then.
        Ref<T>* dst = &d;
        std::string wanted;
        // This wording is used in error messages and has no effect on which targets are accepted.
        // T need not declare kTypeName; a type without it gets the general phrase.
        if constexpr (std::is_same_v<T, GameObject>)
            wanted = "object";
        else if constexpr (requires { T::kTypeName; })
            wanted = std::string("object with a ") + T::kTypeName;
        else
            wanted = "component of the wanted type";
        c.readRef(v, [dst](Object* o) { return assign(*dst, o); }, wanted);
    }
    // Returns false for a target of the wrong kind and leaves the field as it was, so that the
    // caller can report it. Null is a valid value and clears the field.
    static bool assign(Ref<T>& d, Object* o) {
        if (!o) {
            d = nullptr;
            return true;
        }
        if constexpr (std::is_same_v<T, GameObject>) {
            auto* g = dynamic_cast<GameObject*>(o);
            if (!g) return false;
            d = g;
        } else {
            // Data may name the component itself or the object that carries it. If the target is
            // not a T, it is tried as a GameObject and asked for its T component, so a reference
            // to an object still fills a component field.
            T* t = dynamic_cast<T*>(o);
            if (!t)
                if (auto* g = dynamic_cast<GameObject*>(o)) t = g->template getComponent<T>();
            if (!t) return false;
            d = t;
        }
        return true;
    }
    // Copies where the reference leads, not the pointer itself: remap receives the source's target
    // and returns the object that the copy should refer to.
    static void copy(const Ref<T>& s, Ref<T>& d, const std::function<Object*(Object*)>& remap) {
        T* target = s.get();
        if (!target) {
            d = nullptr;
            return;
        }
        Object* mapped = remap(static_cast<Object*>(target));
        // The cast gives null if remap returned null or an object that is not a T, so the copy
        // then holds an empty reference.
        d = dynamic_cast<T*>(mapped);
    }
};

template <class X>
struct Codec<std::vector<X>> {
    static void read(std::vector<X>& d, const nlohmann::json& v, LoadContext& c) {
        size_t n = c.arraySize(v);
        // Cleared first so that elements start from their default and keep nothing from earlier
        // contents. The full size is set before the first element is read: growing the vector
        // during the loop would move its elements and break the addresses that Ref elements have
        // already handed to readRef.
        d.clear();
        d.resize(n);
        for (size_t i = 0; i < n; ++i) {
            c.pushIndex(i);
            Codec<X>::read(d[i], c.element(v, i), c);
            c.pop();
        }
    }
    // Goes through the element codec instead of assigning the vector, because elements that hold
    // references need remap.
    static void copy(const std::vector<X>& s, std::vector<X>& d, const std::function<Object*(Object*)>& remap) {
        d.clear();
        d.resize(s.size());
        for (size_t i = 0; i < s.size(); ++i) Codec<X>::copy(s[i], d[i], remap);
    }
};
// std::vector<bool> has no element references; read and copy it by value.
template <>
struct Codec<std::vector<bool>> {
    static void read(std::vector<bool>& d, const nlohmann::json& v, LoadContext& c) {
        size_t n = c.arraySize(v);
        d.assign(n, false);
        for (size_t i = 0; i < n; ++i) {
            c.pushIndex(i);
            // Assigns through the proxy that operator[] returns; the general version cannot bind
            // it to the bool& that Codec<bool>::read takes.
            d[i] = c.readBool(c.element(v, i));
            c.pop();
        }
    }
    static void copy(const std::vector<bool>& s, std::vector<bool>& d, const std::function<Object*(Object*)>&) {
        d = s;
    }
};

template <>
struct Codec<PersistentCall> {
    static void read(PersistentCall& d, const nlohmann::json& v, LoadContext& c);
    // The method and argument are plain data, while the target is remapped like a Ref, so a call
    // between two objects of a copied tree stays inside the copy. A lost target gives a call with
    // a null target.
    static void copy(const PersistentCall& s, PersistentCall& d, const std::function<Object*(Object*)>& remap) {
        d.method = s.method;
        d.argument = s.argument;
        Component* t = s.target.get();
        d.target = t ? dynamic_cast<Component*>(remap(static_cast<Object*>(t))) : nullptr;
    }
};

// True when T has a describe that accepts Fields<T>. add() uses it to let components without
// fields or methods be registered with no describe at all.
template <class T>
concept Describable = requires(Fields<T>& f) { T::describe(f); };

}  // namespace detail

template <class T>
template <class F>
Fields<T>& Fields<T>::field(const char* name, F T::*member) {
    FieldInfo fi;
    fi.name = name;
    // The member pointer is captured by value and the component is cast to T without a check.
    // These entries may therefore be used only with components of the type they were registered
    // for.
    fi.read = [member](Component& c, const nlohmann::json& value, LoadContext& ctx) {
        detail::Codec<F>::read(static_cast<T&>(c).*member, value, ctx);
    };
    fi.copy = [member](const Component& src, Component& dst, const std::function<Object*(Object*)>& remap) {
        detail::Codec<F>::copy(static_cast<const T&>(src).*member, static_cast<T&>(dst).*member, remap);
    };
    info_.fields.push_back(std::move(fi));
    return *this;
}

// The overloads differ in the parameter of the member function, so overload resolution picks the
// matching CallArgument::Kind. The stored Kind and the member read from the argument must agree:
// Int with a.i, String with a.s. A new parameter type needs its own overload and Kind.
template <class T>
Fields<T>& Fields<T>::method(const char* name, void (T::*m)()) {
    info_.methods.push_back({name, CallArgument::Kind::None, [m](Component& c, const CallArgument&) { (static_cast<T&>(c).*m)(); }});
    return *this;
}
template <class T>
Fields<T>& Fields<T>::method(const char* name, void (T::*m)(bool)) {
    info_.methods.push_back({name, CallArgument::Kind::Bool, [m](Component& c, const CallArgument& a) { (static_cast<T&>(c).*m)(a.b); }});
    return *this;
}
template <class T>
Fields<T>& Fields<T>::method(const char* name, void (T::*m)(int)) {
    info_.methods.push_back({name, CallArgument::Kind::Int,
                             [m](Component& c, const CallArgument& a) { (static_cast<T&>(c).*m)(static_cast<int>(a.i)); }});
    return *this;
}
template <class T>
Fields<T>& Fields<T>::method(const char* name, void (T::*m)(float)) {
    info_.methods.push_back({name, CallArgument::Kind::Float,
                             [m](Component& c, const CallArgument& a) { (static_cast<T&>(c).*m)(static_cast<float>(a.f)); }});
    return *this;
}
template <class T>
Fields<T>& Fields<T>::method(const char* name, void (T::*m)(const std::string&)) {
    info_.methods.push_back({name, CallArgument::Kind::String, [m](Component& c, const CallArgument& a) { (static_cast<T&>(c).*m)(a.s); }});
    return *this;
}

template <class T>
void ComponentRegistry::add() {
    static_assert(std::is_base_of_v<Component, T>, "registered types are components");
    ComponentInfo info;
    info.name = T::kTypeName;
    info.make = [] { return std::unique_ptr<Component>(new T()); };
    // Has to run before info is moved away below, since the Fields object writes into it.
    if constexpr (detail::Describable<T>) {
        Fields<T> f(info);
        T::describe(f);
    }
    // Hands the finished description to the overload that takes a ComponentInfo.
    add(std::move(info));
}

}  // namespace vk
