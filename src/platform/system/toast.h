#pragma once
// Native toasts: a short text shown over the game for a moment. The phone's
// services show them; on the desktop and headless they go to the log, and
// the headless service keeps every toast for tests to read.
//
// Install on the World with world.setService<vk::Toasts>(std::make_shared<vk::HeadlessToasts>()).

#include <string>
#include <string_view>
#include <vector>

namespace vk {

enum class ToastLength { Short, Long };

class Toasts {
public:
    virtual ~Toasts() = default;
    virtual void show(std::string_view text, ToastLength length = ToastLength::Short) = 0;
};

class HeadlessToasts : public Toasts {
public:
    struct Shown {
        std::string text;
        ToastLength length;
    };
    void show(std::string_view text, ToastLength length = ToastLength::Short) override;
    const std::vector<Shown>& shown() const { return shown_; }
    void clear() { shown_.clear(); }

private:
    std::vector<Shown> shown_;
};

}  // namespace vk
