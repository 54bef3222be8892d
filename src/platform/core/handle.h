#pragma once
// Weak handles between scene objects and components.
//
// Every GameObject and Component shares a small liveness record with the
// handles that point at it. When the target is destroyed the record is cleared,
// so a handle to it compares equal to none (also from class-wide statics that
// outlive a scene). Using an empty handle throws NullReferenceError, which the
// game's catch-all blocks can catch; nothing is undefined behaviour.

#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>

namespace vk {

class NullReferenceError : public std::logic_error {
public:
    explicit NullReferenceError(const std::string& what = "reference to a destroyed or missing object")
        : std::logic_error(what) {}
};

class Object;

struct Liveness {
    Object* target = nullptr;  // cleared when the object is destroyed
};

// Base of everything a handle can point at.
class Object {
public:
    Object() : life_(std::make_shared<Liveness>(Liveness{this})) {}
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object() { life_->target = nullptr; }

    const std::shared_ptr<Liveness>& liveness() const { return life_; }
    // Unique for the process, stable for the object's life.
    std::uintptr_t instanceId() const { return reinterpret_cast<std::uintptr_t>(life_.get()); }

protected:
    // Called once the object counts as destroyed; handles read none from now on.
    void markDestroyed() { life_->target = nullptr; }

private:
    std::shared_ptr<Liveness> life_;
};

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) : life_(p ? p->liveness() : nullptr), ptr_(p) {}
    Ref(T& p) : Ref(&p) {}
    template <class U>
        requires std::is_convertible_v<U*, T*>
    Ref(const Ref<U>& o) : life_(o.liveness()), ptr_(o.rawUnchecked()) {}

    // The target, or nullptr when empty or destroyed.
    T* get() const { return (life_ && life_->target) ? ptr_ : nullptr; }
    T* operator->() const { return &deref(); }
    T& operator*() const { return deref(); }
    explicit operator bool() const { return get() != nullptr; }
    bool alive() const { return get() != nullptr; }
    void reset() { life_.reset(); ptr_ = nullptr; }

    // Two handles are equal when they reach the same live target; every dead
    // or empty handle equals every other dead or empty one.
    template <class U>
    bool operator==(const Ref<U>& o) const { return static_cast<const void*>(get()) == static_cast<const void*>(o.get()); }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }
    bool operator==(const T* p) const { return get() == p; }

    const std::shared_ptr<Liveness>& liveness() const { return life_; }
    T* rawUnchecked() const { return ptr_; }

private:
    T& deref() const {
        T* p = get();
        if (!p) throw NullReferenceError();
        return *p;
    }
    std::shared_ptr<Liveness> life_;
    T* ptr_ = nullptr;
};

// Dereferences a raw pointer the way a handle does: throws instead of crashing.
template <class T>
T& deref(T* p) {
    if (!p) throw NullReferenceError();
    return *p;
}

}  // namespace vk
