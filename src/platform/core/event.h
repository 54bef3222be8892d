#pragma once
// Multicast events. A raise calls the handlers that were subscribed when it
// began, in subscription order; handlers may subscribe or unsubscribe (also
// themselves) during a raise without affecting that raise: every handler of
// the list taken when the raise began is called, as with delegate lists.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace vk {

template <class... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;
    using Id = uint64_t;

    // `owner` lets a subscriber remove all its handlers at once.
    Id subscribe(Handler h, const void* owner = nullptr) {
        auto e = std::make_shared<Entry>(Entry{next_++, owner, std::move(h), true});
        entries_.push_back(e);
        return e->id;
    }
    Id operator+=(Handler h) { return subscribe(std::move(h)); }
    void unsubscribe(Id id) {
        remove([id](const Entry& e) { return e.id == id; });
    }
    void unsubscribeOwner(const void* owner) {
        remove([owner](const Entry& e) { return e.owner == owner; });
    }
    void clear() {
        for (auto& e : entries_) e->live = false;
        entries_.clear();
    }
    size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }

    void raise(Args... args) {
        auto snapshot = entries_;
        for (auto& e : snapshot) e->handler(args...);
    }
    void operator()(Args... args) { raise(args...); }

private:
    struct Entry {
        Id id;
        const void* owner;
        Handler handler;
        bool live;
    };
    template <class P>
    void remove(P pred) {
        for (auto& e : entries_)
            if (pred(*e)) e->live = false;
        entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [&](auto& e) { return !e->live; }),
                       entries_.end());
    }
    std::vector<std::shared_ptr<Entry>> entries_;
    Id next_ = 1;
};

}  // namespace vk
