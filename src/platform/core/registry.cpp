/*
 * Looks up component types by name and binds calls authored in JSON to their methods. Types enter
 * a process-wide table through add, and both reading and running a call search that table by the
 * component's typeName(). Reading a PersistentCall settles the method name and argument first,
 * because the target is accepted only if it has a method fitting both. Running the call repeats
 * that check before converting the argument.
 */
#include "platform/core/registry.h"

#include <nlohmann/json.hpp>

#include "platform/core/log.h"

namespace vk {

// The result points into the fields vector, so it lasts only until that vector changes, which
// includes add replacing this type's info.
const FieldInfo* ComponentInfo::field(std::string_view n) const {
    for (auto& f : fields)
        if (f.name == n) return &f;
    return nullptr;
}

const MethodInfo* ComponentInfo::method(std::string_view n) const {
    for (auto& m : methods)
        if (m.name == n) return &m;
    return nullptr;
}

namespace {
const char* kindName(CallArgument::Kind k) {
    switch (k) {
        case CallArgument::Kind::None: return "no argument";
        case CallArgument::Kind::Bool: return "a bool";
        case CallArgument::Kind::Int: return "an integer";
        case CallArgument::Kind::Float: return "a number";
        case CallArgument::Kind::String: return "a string";
    }
    return "";
}
// Whether a method taking `wants` can be called with `given` (an integer serves as a number).
bool fits(CallArgument::Kind wants, CallArgument::Kind given) {
    // The widening goes one way: an authored 3 fits a Float method, but 3.5 doesn't fit an Int
    // method.
    return wants == given || (wants == CallArgument::Kind::Float && given == CallArgument::Kind::Int);
}
const MethodInfo* methodOf(const Component& c, std::string_view name) {
    const ComponentInfo* info = ComponentRegistry::global().find(c.typeName());
    return info ? info->method(name) : nullptr;
}
}  // namespace

// False means the target was gone or no method fitted. A method that throws still counts as run
// and gives true.
bool PersistentCall::invoke() const {
    Component* c = target.get();
    if (!c || c->pendingDestroy()) return false;
    const MethodInfo* m = methodOf(*c, method);
    if (!m || !fits(m->argument, argument.kind)) {
        log::warning(std::string("no method ") + method + " taking " + kindName(argument.kind) + " on " + c->typeName() +
                     " of \"" + c->name() + "\"");
        return false;
    }
    CallArgument a = argument;
    // The callee reads the member matching its declared kind, so an Int 3 must be copied into f as
    // 3.0. This works on a copy because the authored argument is const here.
    if (m->argument == CallArgument::Kind::Float && a.kind == CallArgument::Kind::Int) a.f = static_cast<double>(a.i);
    try {
        m->call(*c, a);
    } catch (...) {
        log::currentException(std::string(c->typeName()) + "." + method + " called from data on \"" + c->name() + "\"");
    }
    return true;
}

namespace detail {
void Codec<PersistentCall>::read(PersistentCall& d, const nlohmann::json& v, LoadContext& c) {
    // The checks here rely on fail not returning: v["method"] on const JSON requires the key to
    // exist.
    if (!v.is_object()) c.fail("expected {\"target\": ..., \"method\": ...}");
    for (auto& [k, val] : v.items())
        if (k != "target" && k != "method" && k != "argument") {
            c.pushKey(k);
            c.fail("unknown key");
        }
    c.pushKey("method");
    if (!v.contains("method")) c.fail("missing");
    d.method = c.readString(v["method"]);
    if (d.method.empty()) c.fail("empty method name");
    c.pop();
    // Clears any earlier argument, so a call without the "argument" key has kind None and matches
    // only methods taking nothing.
    d.argument = {};
    if (v.contains("argument")) {
        c.pushKey("argument");
        const auto& a = v["argument"];
        // The integer test must precede is_number, which is also true for integers. So 5 is read
        // as Int, while 5.0 is read as Float and no longer fits an Int method.
        if (a.is_boolean()) d.argument.kind = CallArgument::Kind::Bool, d.argument.b = a.get<bool>();
        else if (a.is_number_integer()) d.argument.kind = CallArgument::Kind::Int, d.argument.i = c.readInteger(a, INT32_MIN, INT32_MAX);
        else if (a.is_number()) d.argument.kind = CallArgument::Kind::Float, d.argument.f = c.readNumber(a);
        else if (a.is_string()) d.argument.kind = CallArgument::Kind::String, d.argument.s = c.readString(a);
        else c.fail("expected a bool, a number or a string");
        c.pop();
    }
    c.pushKey("target");
    if (!v.contains("target")) c.fail("missing");
    PersistentCall* dst = &d;
    std::string method = d.method;
    CallArgument::Kind kind = d.argument.kind;
    // Holds its own copies of the name and kind, whereas dst is a raw pointer: d must stay at its
    // address until the resolver callback has run.
    auto usable = [method, kind](Component& comp) {
        const MethodInfo* m = methodOf(comp, method);
        return m && fits(m->argument, kind);
    };
    c.readRef(
        v["target"],
        [dst, usable](Object* o) {
            // A null reference is accepted; invoke then returns false without a warning.
            if (!o) {
                dst->target = nullptr;
                return true;
            }
            if (auto* comp = dynamic_cast<Component*>(o)) {
                if (!usable(*comp)) return false;
                dst->target = comp;
                return true;
            }
            // For an object, the first component with a fitting method wins, so one whose method
            // has the right name but takes another kind is passed over.
            if (auto* g = dynamic_cast<GameObject*>(o))
                for (auto& comp : g->components())
                    if (usable(*comp)) {
                        dst->target = comp.get();
                        return true;
                    }
            return false;
        },
        "component with a method \"" + method + "\" taking " + kindName(kind));
    c.pop();
}
}  // namespace detail

ComponentRegistry& ComponentRegistry::global() {
    // Built on first use, so registrars running during static initialisation can call this
    // whatever order their files initialise in.
    static ComponentRegistry r;
    return r;
}

void ComponentRegistry::add(ComponentInfo info) {
    if (auto it = byName_.find(info.name); it != byName_.end()) {
        // Data files name types, so two types under one name would be
        // ambiguous: the later registration replaces the earlier.
        log::warning("component type " + info.name + " registered twice; the later registration is used");
        *it->second = std::move(info);
        return;
    }
    infos_.push_back(std::move(info));
    // The key is read from the stored element because info has been moved from by now.
    byName_[infos_.back().name] = &infos_.back();
}

const ComponentInfo* ComponentRegistry::find(std::string_view typeName) const {
    auto it = byName_.find(typeName);
    return it == byName_.end() ? nullptr : it->second;
}

std::vector<std::string> ComponentRegistry::names() const {
    std::vector<std::string> out;
    for (auto& i : infos_) out.push_back(i.name);
    return out;
}

}  // namespace vk
