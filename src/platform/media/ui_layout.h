#pragma once
// Automatic layout of widgets: horizontal, vertical and grid groups that
// place and size their children, size fitters that give a widget the room
// its content asks for, and per-widget size wishes.
//
// Sizes a widget asks for, per axis: a minimum, a preferred size and a
// flexible share of room left over. They come from a `LayoutElement` on the
// widget where it sets them (values of 0 or more), else from a layout group
// on it (what its children ask for, with padding and spacing), else from
// its text (preferred width unwrapped; preferred height wrapped to its
// width) or its image's sprite (its pixels), else nothing.
//
// Groups. A group lays out its active children that a `LayoutElement` does
// not exclude, in child order. Along its axis a horizontal (or vertical)
// group places them one after another from the padding's edge, `spacing`
// apart; where it controls the children's size it gives each its preferred
// size, or between minimum and preferred when the room is short, and shares
// room beyond the preferred sizes by the flexible weights (forced expansion
// counts every child as at least 1). Across its axis each child gets the
// room inside the padding (when controlled, no less than its minimum and no
// more than its preferred unless flexible). What does not fill the room is
// placed by `childAlignment`. A grid places children of `cellSize` in rows
// (or columns), `spacing` apart, as many per row as fit or as its
// constraint fixes, and aligns the block. A group sets its children's
// anchors to its upper-left corner, their size and their position.
//
// Fitters. A `ContentSizeFitter` sets its own widget's width or height to
// its minimum or preferred size (a list's content growing with its rows, a
// label as tall as its wrapped text).
//
// When. Layout runs in the widget system's layout, before the draw list is
// built: widths over every canvas first (parents before children), then
// heights, because a wrapped text's height depends on the width it got.

#include "platform/core/registry.h"
#include "platform/media/text_anchor.h"
#include "platform/media/ui.h"

namespace vk {

struct RectOffset {
    float left = 0, right = 0, top = 0, bottom = 0;
    float horizontal() const { return left + right; }
    float vertical() const { return top + bottom; }
    bool operator==(const RectOffset&) const = default;
};

namespace detail {
// Padding is [left, right, top, bottom] in data.
template <>
struct Codec<RectOffset> {
    static void read(RectOffset& d, const nlohmann::json& v, LoadContext& c) {
        auto f = c.readFloats(v, 4, 4);
        d = {f[0], f[1], f[2], f[3]};
    }
    static void copy(const RectOffset& s, RectOffset& d, const std::function<Object*(Object*)>&) { d = s; }
};
}  // namespace detail

// What a widget asks of the group it is in; -1 leaves a value to its content.
class LayoutElement : public Component {
    VK_COMPONENT(LayoutElement)
public:
    static void describe(Fields<LayoutElement>& f);
    bool ignoreLayout = false;  // the group leaves this widget alone
    float minWidth = -1, minHeight = -1;
    float preferredWidth = -1, preferredHeight = -1;
    float flexibleWidth = -1, flexibleHeight = -1;
};

class LayoutGroup : public Component {
public:
    RectOffset padding;
    TextAnchor childAlignment = TextAnchor::UpperLeft;

    // Children the group lays out, in order.
    std::vector<RectTransform*> layoutChildren() const;
    // What this group asks for along an axis (0 x, 1 y).
    virtual float minSize(int axis) const = 0;
    virtual float preferredSize(int axis) const = 0;
    virtual float flexibleSize(int axis) const { return -1; }
    // Places and sizes the children along an axis within the group's rectangle.
    virtual void setChildrenAlong(int axis) = 0;

protected:
    // Where a block of `size` starts inside the padding along an axis, by the alignment.
    float alignedStart(int axis, float size) const;
    // Sets a child's anchors to the upper-left corner and its extent along an
    // axis: `pos` from the rectangle's left (or top) edge, `size` long.
    static void setChildAlong(RectTransform& child, int axis, float pos, float size);
    RectTransform& rect() const;
};

class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
public:
    float spacing = 0;
    bool childControlWidth = false, childControlHeight = false;
    bool childForceExpandWidth = true, childForceExpandHeight = true;

    float minSize(int axis) const override;
    float preferredSize(int axis) const override;
    float flexibleSize(int axis) const override;
    void setChildrenAlong(int axis) override;

protected:
    explicit HorizontalOrVerticalLayoutGroup(int axis) : axis_(axis) {}
    template <class T>
    static void describeGroup(Fields<T>& f) {
        f.template field<RectOffset>("padding", &T::padding)
            .template field<TextAnchor>("childAlignment", &T::childAlignment)
            .template field<float>("spacing", &T::spacing)
            .template field<bool>("childControlWidth", &T::childControlWidth)
            .template field<bool>("childControlHeight", &T::childControlHeight)
            .template field<bool>("childForceExpandWidth", &T::childForceExpandWidth)
            .template field<bool>("childForceExpandHeight", &T::childForceExpandHeight);
    }

private:
    float total(int axis, int which) const;  // which: 0 min, 1 preferred, 2 flexible
    int axis_;                               // 0 horizontal, 1 vertical
};

class HorizontalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
    VK_COMPONENT(HorizontalLayoutGroup)
public:
    HorizontalLayoutGroup() : HorizontalOrVerticalLayoutGroup(0) {}
    static void describe(Fields<HorizontalLayoutGroup>& f) { describeGroup(f); }
};

class VerticalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
    VK_COMPONENT(VerticalLayoutGroup)
public:
    VerticalLayoutGroup() : HorizontalOrVerticalLayoutGroup(1) {}
    static void describe(Fields<VerticalLayoutGroup>& f) { describeGroup(f); }
};

enum class GridAxis { Horizontal = 0, Vertical = 1 };
enum class GridConstraint { Flexible = 0, FixedColumnCount = 1, FixedRowCount = 2 };

class GridLayoutGroup : public LayoutGroup {
    VK_COMPONENT(GridLayoutGroup)
public:
    static void describe(Fields<GridLayoutGroup>& f);
    Vec2 cellSize{100, 100};
    Vec2 spacing{0, 0};
    GridAxis startAxis = GridAxis::Horizontal;  // Horizontal fills rows first
    GridConstraint constraint = GridConstraint::Flexible;
    int constraintCount = 2;

    // Columns and rows for the children at the rectangle's current size.
    int columns() const;
    int rows() const;

    float minSize(int axis) const override;
    float preferredSize(int axis) const override;
    void setChildrenAlong(int axis) override;
};

enum class FitMode { Unconstrained = 0, MinSize = 1, PreferredSize = 2 };

class ContentSizeFitter : public Component {
    VK_COMPONENT(ContentSizeFitter)
public:
    static void describe(Fields<ContentSizeFitter>& f);
    FitMode horizontalFit = FitMode::Unconstrained;
    FitMode verticalFit = FitMode::Unconstrained;
};

// The size wishes of a widget along an axis (0 x, 1 y), by the rules above.
struct LayoutSizes {
    float min = 0, preferred = 0, flexible = 0;
};
LayoutSizes layoutSizes(const RectTransform& r, int axis);

// Lays out every group and fitter under `root`: widths first, then heights.
void applyLayout(GameObject& root);
// Appends what layout reads of a component (texts, sprites, groups,
// fitters, elements; nothing of others), so the widget system can tell
// when a layout is due.
void layoutInputs(const Component& c, std::vector<float>& out);

}  // namespace vk

VK_ENUM_NAMES(vk::GridAxis, {vk::GridAxis::Horizontal, "Horizontal"}, {vk::GridAxis::Vertical, "Vertical"})
VK_ENUM_NAMES(vk::GridConstraint, {vk::GridConstraint::Flexible, "Flexible"},
              {vk::GridConstraint::FixedColumnCount, "FixedColumnCount"},
              {vk::GridConstraint::FixedRowCount, "FixedRowCount"})
VK_ENUM_NAMES(vk::FitMode, {vk::FitMode::Unconstrained, "Unconstrained"}, {vk::FitMode::MinSize, "MinSize"},
              {vk::FitMode::PreferredSize, "PreferredSize"})
