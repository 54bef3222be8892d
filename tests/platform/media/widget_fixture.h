#pragma once
// A headless world with input and widgets on an 800 x 600 screen, and
// helpers that make canvases and widgets, for the widget tests.
#include <optional>
#include <string>

#include "platform/core/world.h"
#include "platform/media/input.h"
#include "platform/media/input_script.h"
#include "platform/media/ui.h"

namespace vk::test {

struct WidgetWorld {
    World world;
    UiSystem& ui;
    Input& input;
    explicit WidgetWorld(std::optional<InputScript> script = std::nullopt)
        : ui(prepare(world, std::move(script))), input(world.require<Input>()) {
        ui.setScreenSize({800, 600});
    }
    static UiSystem& prepare(World& w, std::optional<InputScript> script) {
        installInput(w, {}, std::move(script));
        return installUi(w);
    }
    Canvas& canvas(const std::string& name, int order = 0) {
        auto& c = world.create(name).addComponent<Canvas>();
        c.sortingOrder = order;
        return c;
    }
    // A rectangle of `size` whose centre is at `centre` from the parent's lower-left corner.
    RectTransform& rect(const std::string& name, GameObject& parent, Vec2 centre, Vec2 size) {
        auto& g = world.create(name, &parent.transform());
        auto& r = g.addComponent<RectTransform>();
        r.anchorMin = r.anchorMax = {0, 0};
        r.sizeDelta = size;
        r.setAnchoredPosition(centre);
        return r;
    }
    template <class G = UiImage>
    G& widget(const std::string& name, GameObject& parent, Vec2 centre, Vec2 size) {
        return rect(name, parent, centre, size).gameObject().template addComponent<G>();
    }
};

}  // namespace vk::test
