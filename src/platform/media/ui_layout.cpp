// Layout groups, size fitters and size wishes of widgets.
#include "platform/media/ui_layout.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <unordered_map>

#include "platform/core/world.h"

namespace vk {

namespace {

// Sizes and places widgets in two passes over the object tree, first horizontal, then vertical. On
// each axis applyLayout walks from parent to child: a fitter sets its widget's size from that
// widget's wishes, then a group on the same object divides the resulting size among its children,
// which then do the same. Wishes travel the other way, as a group's min, preferred and flexible
// sizes are built from its children through layoutSizes, with a cache shared for the length of one
// axis. Grid heights read the current width, so the horizontal pass must be finished before the
// vertical one begins.
float along(Vec2 v, int axis) { return axis == 0 ? v.x : v.y; }
// Splits the anchor value into a column (i % 3) and a row (i / 3), each scaled to 0, 0.5 or 1.
// Value 5 gives 1 on the horizontal axis and 0.5 on the vertical. The result is the share of free
// space put before the content.
float alignmentOn(TextAnchor a, int axis) {
    int i = static_cast<int>(a);
    return axis == 0 ? static_cast<float>(i % 3) * 0.5f : static_cast<float>(i / 3) * 0.5f;
}

template <class T>
T* enabledOn(const GameObject& g) {
    // A disabled component may come ahead of an enabled one of the same kind, so the search goes
    // on past it.
    for (T* c : g.getComponents<T>())
        if (c->enabled()) return c;
    return nullptr;
}

// A group's child's wishes as the group sees them: its own size when the
// group does not control it, and forced expansion.
LayoutSizes childSizes(const RectTransform& child, int axis, bool control, bool forceExpand) {
    LayoutSizes s;
    if (control) {
        s = layoutSizes(child, axis);
    } else {
        s.min = s.preferred = along(child.sizeDelta, axis);
        s.flexible = 0;
    }
    // Expansion only raises the weight to 1; a child that already asks for 3 keeps 3 and so still
    // gets a larger share than its siblings.
    if (forceExpand) s.flexible = std::max(s.flexible, 1.0f);
    return s;
}

}  // namespace

// ---- Size wishes

namespace {
// During one axis of a layout pass every widget's wishes stay what they
// were when first asked (they depend on the other axis and on content, not
// on what the pass sets), and nested groups ask for their children's wishes
// many times over: the pass keeps them.
struct WishCache {
    // The keys don't record an axis, so the entries are valid for this one alone and must be
    // cleared whenever it changes.
    int axis = -1;
    std::unordered_map<const RectTransform*, LayoutSizes> sizes;
};
// Points at a local of the running applyLayout, and is null outside a pass, when wishes are
// computed afresh on each request.
WishCache* activeCache = nullptr;
LayoutSizes computeSizes(const RectTransform& r, int axis);
}  // namespace

LayoutSizes layoutSizes(const RectTransform& r, int axis) {
    if (activeCache && activeCache->axis == axis) {
        auto it = activeCache->sizes.find(&r);
        if (it != activeCache->sizes.end()) return it->second;
        // Computing a group's wishes comes back into this function for its controlled children and
        // may grow the map. Any iterator taken before this call could be invalid after it, hence
        // the separate emplace.
        LayoutSizes s = computeSizes(r, axis);
        activeCache->sizes.emplace(&r, s);
        return s;
    }
    return computeSizes(r, axis);
}

namespace {
LayoutSizes computeSizes(const RectTransform& r, int axis) {
    LayoutSizes s;
    const GameObject& g = r.gameObject();
    // One source supplies the content size: a group wins over a text, and a text over an image. A
    // group is asked three times, and each answer visits its children again, so without the cache
    // the work would triple with each nested level of linear groups: 27 visits at depth three.
    if (auto* group = enabledOn<LayoutGroup>(g)) {
        s.min = group->minSize(axis);
        s.preferred = group->preferredSize(axis);
        s.flexible = group->flexibleSize(axis);
    } else if (auto* text = enabledOn<Text>(g)) {
        s.preferred = axis == 0 ? text->preferredWidth() : text->preferredHeight();
    } else if (auto* img = enabledOn<UiImage>(g)) {
        Sprite sp = img->sprite();
        if (sp) s.preferred = along(Vec2{sp.rect().width, sp.rect().height}, axis);
    }
    if (auto* e = enabledOn<LayoutElement>(g)) {
        float m = axis == 0 ? e->minWidth : e->minHeight;
        float p = axis == 0 ? e->preferredWidth : e->preferredHeight;
        float f = axis == 0 ? e->flexibleWidth : e->flexibleHeight;
        // A negative value means "not set" and leaves the content's own wish in place, while 0 is
        // a real override.
        if (m >= 0) s.min = m;
        if (p >= 0) s.preferred = p;
        if (f >= 0) s.flexible = f;
    }
    // Keeps 0 <= min <= preferred, which the clamp and the interpolation in setChildrenAlong
    // depend on. An element with min 80 and preferred 50 ends up with 80 for both.
    s.min = std::max(0.0f, s.min);
    s.preferred = std::max(s.min, s.preferred);
    s.flexible = std::max(0.0f, s.flexible);
    return s;
}
}  // namespace

void LayoutElement::describe(Fields<LayoutElement>& f) {
    f.field("ignoreLayout", &LayoutElement::ignoreLayout)
        .field("minWidth", &LayoutElement::minWidth)
        .field("minHeight", &LayoutElement::minHeight)
        .field("preferredWidth", &LayoutElement::preferredWidth)
        .field("preferredHeight", &LayoutElement::preferredHeight)
        .field("flexibleWidth", &LayoutElement::flexibleWidth)
        .field("flexibleHeight", &LayoutElement::flexibleHeight);
}

// ---- Groups

RectTransform& LayoutGroup::rect() const {
    // Adds the component when it is absent, so even a size query can change the object.
    if (auto* r = getComponent<RectTransform>()) return *r;
    return gameObject().addComponent<RectTransform>();
}

// Child order is kept, and it decides the placement order. Inactive or dying children, those
// without a RectTransform and those that opt out take no space, and no spacing is counted for
// them.
std::vector<RectTransform*> LayoutGroup::layoutChildren() const {
    std::vector<RectTransform*> out;
    for (auto& child : gameObject().children()) {
        if (child->pendingDestroy() || !child->activeSelf()) continue;
        auto* r = child->getComponent<RectTransform>();
        if (!r) continue;
        if (auto* e = enabledOn<LayoutElement>(*child); e && e->ignoreLayout) continue;
        out.push_back(r);
    }
    return out;
}

// `size` excludes padding, which is added here. With 200 available, 100 of content, padding 10
// left and 20 right, and centre alignment, the slack is 70 and the start is 10 + 35 = 45. Content
// that is too large makes the slack negative, so a centred block sticks out on both sides.
float LayoutGroup::alignedStart(int axis, float size) const {
    float available = along(rect().size(), axis);
    float required = size + (axis == 0 ? padding.horizontal() : padding.vertical());
    return (axis == 0 ? padding.left : padding.top) + (available - required) * alignmentOn(childAlignment, axis);
}

// `pos` is the distance from the parent's left or top edge. Pinning both anchors to that edge
// makes sizeDelta the actual size on this axis. Vertical positions grow upwards, hence the minus
// signs: pos 10, size 20 and pivot 0.5 give -20. The other axis keeps its value.
void LayoutGroup::setChildAlong(RectTransform& child, int axis, float pos, float size) {
    Vec2 anchored = child.anchoredPosition();
    if (axis == 0) {
        child.anchorMin.x = child.anchorMax.x = 0;
        child.sizeDelta.x = size;
        anchored.x = pos + size * child.pivot.x;
    } else {
        child.anchorMin.y = child.anchorMax.y = 1;
        child.sizeDelta.y = size;
        anchored.y = -pos - size * (1 - child.pivot.y);
    }
    child.setAnchoredPosition(anchored);
}

// `which` picks min (0), preferred (1) or flexible (2). Along the group's own axis the children
// add up; across it the largest one counts.
float HorizontalOrVerticalLayoutGroup::total(int axis, int which) const {
    bool control = axis == 0 ? childControlWidth : childControlHeight;
    bool expand = axis == 0 ? childForceExpandWidth : childForceExpandHeight;
    bool alongAxis = axis == axis_;
    float sum = 0;
    int n = 0;
    for (RectTransform* c : layoutChildren()) {
        LayoutSizes s = childSizes(*c, axis, control, expand);
        float v = which == 0 ? s.min : which == 1 ? s.preferred : s.flexible;
        sum = alongAxis ? sum + v : std::max(sum, v);
        ++n;
    }
    // Flexible is a weight, not a length, so neither spacing nor padding belongs in it.
    if (which == 2) return sum;
    if (alongAxis && n > 1) sum += spacing * static_cast<float>(n - 1);
    return sum + (axis == 0 ? padding.horizontal() : padding.vertical());
}

float HorizontalOrVerticalLayoutGroup::minSize(int axis) const { return total(axis, 0); }
float HorizontalOrVerticalLayoutGroup::preferredSize(int axis) const { return total(axis, 1); }
float HorizontalOrVerticalLayoutGroup::flexibleSize(int axis) const { return total(axis, 2); }

void HorizontalOrVerticalLayoutGroup::setChildrenAlong(int axis) {
    bool control = axis == 0 ? childControlWidth : childControlHeight;
    bool expand = axis == 0 ? childForceExpandWidth : childForceExpandHeight;
    float size = along(rect().size(), axis);
    auto children = layoutChildren();
    float alignment = alignmentOn(childAlignment, axis);
    if (axis != axis_) {
        float inner = size - (axis == 0 ? padding.horizontal() : padding.vertical());
        for (RectTransform* c : children) {
            LayoutSizes s = childSizes(*c, axis, control, expand);
            // A flexible child may grow to fill the inner space, others stop at their preferred
            // size, and none goes below its min. With min 50 and preferred 120, an inner space of
            // 200 gives 120 and one of 30 gives 50. std::clamp needs its upper bound to be no less
            // than the lower, hence the max with s.min.
            float room = control ? std::clamp(inner, s.min, s.flexible > 0 ? std::max(s.min, size) : s.preferred)
                                 : along(c->sizeDelta, axis);
            float start = alignedStart(axis, room);
            if (control) {
                setChildAlong(*c, axis, start, room);
            } else {
                float own = along(c->sizeDelta, axis);
                setChildAlong(*c, axis, start + (room - own) * alignment, own);
            }
        }
        return;
    }
    float pos = axis == 0 ? padding.left : padding.top;
    // These totals include padding and spacing, so they compare directly with `size`.
    float totalMin = total(axis, 0), totalPreferred = total(axis, 1), totalFlexible = total(axis, 2);
    float perFlexible = 0;
    float surplus = size - totalPreferred;
    if (surplus > 0) {
        // Spare space goes either to alignment, when no child is flexible, or to the children by
        // weight. alignedStart adds the padding itself, so it is taken out of the total first.
        if (totalFlexible == 0)
            pos = alignedStart(axis, totalPreferred - (axis == 0 ? padding.horizontal() : padding.vertical()));
        else
            perFlexible = surplus / totalFlexible;
    }
    float t = 0;
    // Below the preferred total, all children move from preferred towards min by the same
    // fraction. Two children with min 50 and preferred 100 in a size of 150 give t = 0.5 and 75
    // each. Under the total min, t stays 0 and the children overflow. Equal totals would divide by
    // zero, and there t has no effect.
    if (totalMin != totalPreferred) t = clamp01((size - totalMin) / (totalPreferred - totalMin));
    for (RectTransform* c : children) {
        LayoutSizes s = childSizes(*c, axis, control, expand);
        // With a surplus t is 1, so each child gets its preferred size plus its share: preferred
        // 100 twice, weights 1 and 3 and a size of 300 give 25 per unit, hence 125 and 175.
        float childSize = lerp(s.min, s.preferred, t) + s.flexible * perFlexible;
        if (control) {
            setChildAlong(*c, axis, pos, childSize);
        } else {
            float own = along(c->sizeDelta, axis);
            // An uncontrolled child keeps its size and is aligned inside its slot: 100 wide in a
            // slot of 150, centred, it moves by 25. The next position still advances by the whole
            // slot.
            setChildAlong(*c, axis, pos + (childSize - own) * alignment, own);
        }
        pos += childSize + spacing;
    }
}

void GridLayoutGroup::describe(Fields<GridLayoutGroup>& f) {
    f.field<RectOffset>("padding", &GridLayoutGroup::padding)
        .field<TextAnchor>("childAlignment", &GridLayoutGroup::childAlignment)
        .field("cellSize", &GridLayoutGroup::cellSize)
        .field("spacing", &GridLayoutGroup::spacing)
        .field("startAxis", &GridLayoutGroup::startAxis)
        .field("constraint", &GridLayoutGroup::constraint)
        .field("constraintCount", &GridLayoutGroup::constraintCount);
}

namespace {
int ceilDiv(int a, int b) { return b > 0 ? (a + b - 1) / b : a; }
// How many cells of `cell` with `gap` between fit in `room`; at least one.
int fitting(float room, float cell, float gap) {
    // Also catches NaN, and avoids a division by zero or a negative count.
    if (!(cell + gap > 0)) return 1;
    // n cells have only n - 1 gaps, so one gap is added to the room: 320 with cells of 100 and
    // gaps of 10 gives 330 / 110 = 3. The small extra keeps rounding from losing a cell that fits
    // exactly.
    return std::max(1, static_cast<int>(std::floor((room + gap + 0.001f) / (cell + gap))));
}
}  // namespace

// In flexible mode columns() and rows() call each other, but for opposite start axes: the one that
// follows the start axis measures the rect and ends the recursion. Both return at least 1, so
// callers may divide by them.
int GridLayoutGroup::columns() const {
    int n = static_cast<int>(layoutChildren().size());
    int count = std::max(1, constraintCount);
    switch (constraint) {
        case GridConstraint::FixedColumnCount: return count;
        case GridConstraint::FixedRowCount: return std::max(1, ceilDiv(n, count));
        default:
            if (startAxis == GridAxis::Vertical) return std::max(1, ceilDiv(n, rows()));
            return fitting(rect().size().x - padding.horizontal(), cellSize.x, spacing.x);
    }
}

int GridLayoutGroup::rows() const {
    int n = static_cast<int>(layoutChildren().size());
    int count = std::max(1, constraintCount);
    switch (constraint) {
        case GridConstraint::FixedRowCount: return count;
        case GridConstraint::FixedColumnCount: return std::max(1, ceilDiv(n, count));
        default:
            if (startAxis == GridAxis::Vertical)
                return fitting(rect().size().y - padding.vertical(), cellSize.y, spacing.y);
            return std::max(1, ceilDiv(n, columns()));
    }
}

float GridLayoutGroup::minSize(int axis) const {
    if (axis == 0) {
        int cols = constraint == GridConstraint::Flexible ? 1 : columns();
        return padding.horizontal() + cellSize.x * cols + spacing.x * (cols - 1);
    }
    // Height has no slack of its own: it follows from the row count, which in flexible mode with a
    // horizontal start depends on the width already set.
    return preferredSize(1);
}

float GridLayoutGroup::preferredSize(int axis) const {
    int n = static_cast<int>(layoutChildren().size());
    if (axis == 0) {
        // The width isn't known yet, so a roughly square block is assumed: 5 children ask for 3
        // columns.
        int cols = constraint == GridConstraint::Flexible ? std::max(1, static_cast<int>(std::ceil(std::sqrt(n))))
                                                          : columns();
        return padding.horizontal() + cellSize.x * cols + spacing.x * std::max(0, cols - 1);
    }
    // rows() never returns 0, so an empty grid is handled here and asks only for its padding.
    int r = n == 0 ? 0 : rows();
    return padding.vertical() + cellSize.y * r + spacing.y * std::max(0, r - 1);
}

void GridLayoutGroup::setChildrenAlong(int axis) {
    auto children = layoutChildren();
    int n = static_cast<int>(children.size());
    if (n == 0) return;
    int cols = columns(), rowCount = rows();
    // The cells actually used, for aligning the block.
    int usedCols = startAxis == GridAxis::Horizontal ? std::min(cols, n) : std::max(1, ceilDiv(n, rowCount));
    int usedRows = startAxis == GridAxis::Horizontal ? std::max(1, ceilDiv(n, cols)) : std::min(rowCount, n);
    float cell = along(cellSize, axis), gap = along(spacing, axis);
    int used = axis == 0 ? usedCols : usedRows;
    float start = alignedStart(axis, cell * used + gap * (used - 1));
    for (int i = 0; i < n; ++i) {
        // With 3 cells per line, child 4 lands in column 1, row 1 for either start axis, but child
        // 3 lands in column 0, row 1 when filling rows and column 1, row 0 when filling columns.
        int x = startAxis == GridAxis::Horizontal ? i % cols : i / rowCount;
        int y = startAxis == GridAxis::Horizontal ? i / cols : i % rowCount;
        int k = axis == 0 ? x : y;
        setChildAlong(*children[static_cast<size_t>(i)], axis, start + (cell + gap) * static_cast<float>(k), cell);
    }
}

void ContentSizeFitter::describe(Fields<ContentSizeFitter>& f) {
    f.field("horizontalFit", &ContentSizeFitter::horizontalFit).field("verticalFit", &ContentSizeFitter::verticalFit);
}

// ---- The pass

namespace {
void layoutAlong(GameObject& g, int axis) {
    if (!g.activeInHierarchy() || g.pendingDestroy()) return;
    if (auto* r = g.getComponent<RectTransform>()) {
        if (auto* fit = enabledOn<ContentSizeFitter>(g)) {
            FitMode m = axis == 0 ? fit->horizontalFit : fit->verticalFit;
            if (m != FitMode::Unconstrained) {
                LayoutSizes s = layoutSizes(*r, axis);
                // Must precede the group call below, which reads this rect's size to place the
                // children. A parent group has already run by now, so on a grouped child the
                // fitter's size replaces the one the group gave.
                r->setSizeWithCurrentAnchors(axis, m == FitMode::MinSize ? s.min : s.preferred);
            }
        }
        if (auto* group = enabledOn<LayoutGroup>(g)) group->setChildrenAlong(axis);
    }
    for (auto& child : g.children()) layoutAlong(*child, axis);
}
}  // namespace

void applyLayout(GameObject& root) {
    WishCache cache;
    WishCache* outer = activeCache;
    activeCache = &cache;
    // Runs on every exit, exceptions included, so activeCache can't outlive the local cache it
    // points to. Restoring the outer pointer lets one pass run inside another.
    struct Restore {
        WishCache* outer;
        ~Restore() { activeCache = outer; }
    } restore{outer};
    for (int axis = 0; axis < 2; ++axis) {
        cache.axis = axis;
        cache.sizes.clear();
        layoutAlong(root, axis);
    }
}

// Appends the values the layout depends on as plain floats, without tags, so their meaning rests
// on the component type and the order of the arguments. Disabled components add nothing.
void layoutInputs(const Component& comp, std::vector<float>& out) {
    auto put = [&](auto... v) { (out.push_back(static_cast<float>(v)), ...); };
    if (!comp.enabled()) return;
    // A text's or sprite's size counts only where something measures it: a
    // fitter on its widget or a group on it or above it.
    auto measured = [&] {
        const GameObject& g = comp.gameObject();
        if (enabledOn<ContentSizeFitter>(g) || enabledOn<LayoutGroup>(g)) return true;
        return g.parent() && enabledOn<LayoutGroup>(*g.parent());
    };
    if (dynamic_cast<const Graphic*>(&comp) && !measured()) return;
    if (auto* t = dynamic_cast<const Text*>(&comp)) {
        // The text itself as a length and a 24-bit hash (exact in a float).
        put(t->text.size(), std::hash<std::string>{}(t->text) & 0xFFFFFF, t->fontSize, static_cast<int>(t->fontStyle));
    } else if (auto* img = dynamic_cast<const UiImage*>(&comp)) {
        Sprite sp = img->sprite();
        put(sp.rect().width, sp.rect().height);
    } else if (auto* e = dynamic_cast<const LayoutElement*>(&comp)) {
        put(e->ignoreLayout, e->minWidth, e->minHeight, e->preferredWidth, e->preferredHeight, e->flexibleWidth,
            e->flexibleHeight);
    } else if (auto* f = dynamic_cast<const ContentSizeFitter*>(&comp)) {
        put(static_cast<int>(f->horizontalFit), static_cast<int>(f->verticalFit));
    } else if (auto* g = dynamic_cast<const LayoutGroup*>(&comp)) {
        put(g->padding.left, g->padding.right, g->padding.top, g->padding.bottom, static_cast<int>(g->childAlignment));
        if (auto* hv = dynamic_cast<const HorizontalOrVerticalLayoutGroup*>(g))
            put(hv->spacing, hv->childControlWidth, hv->childControlHeight, hv->childForceExpandWidth,
                hv->childForceExpandHeight);
        else if (auto* grid = dynamic_cast<const GridLayoutGroup*>(g))
            put(grid->cellSize.x, grid->cellSize.y, grid->spacing.x, grid->spacing.y, static_cast<int>(grid->startAxis),
                static_cast<int>(grid->constraint), grid->constraintCount);
    }
}

VK_REGISTER_COMPONENT(LayoutElement)
VK_REGISTER_COMPONENT(HorizontalLayoutGroup)
VK_REGISTER_COMPONENT(VerticalLayoutGroup)
VK_REGISTER_COMPONENT(GridLayoutGroup)
VK_REGISTER_COMPONENT(ContentSizeFitter)

}  // namespace vk
