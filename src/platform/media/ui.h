#pragma once
// Interface widgets: canvases, rectangle layout, images, texts, buttons,
// toggles, drop-downs and pointer events, with hit testing in draw order.
//
// Screen space. Positions are pixels from the bottom-left corner, y up, as
// the input service reports them. A root `Canvas` (a canvas with no canvas
// above it) covers the whole screen; its units are pixels divided by its
// scale factor, which with ScaleWithScreenSize follows the screen against a
// reference resolution. Canvases draw in ascending `sortingOrder` (ties in
// hierarchy order); within a canvas, parents draw before their children and
// earlier siblings before later ones. What draws last is on top.
//
// Layout. Every widget object carries a `RectTransform`. Its rectangle is
// placed in its parent's rectangle by the anchors (fractions of the parent's
// size), the pivot (a fraction of its own size), the size delta (its size
// beyond the anchors' span) and the anchored position (the pivot's offset
// from the anchor point); the object's Transform adds rotation about z and
// its local scale. The Transform's x and y are kept equal to the widget's
// local position (its pivot relative to the parent's pivot): moving either
// the anchored position or the Transform moves the widget. A child canvas is
// laid out as a plain widget of the canvas above it.
//
// Canvases through a camera. A root canvas in ScreenSpaceCamera mode with
// a `worldCamera` covers that camera's viewport instead of the screen and
// lies in the camera's space: the widget system places the canvas object
// `planeDistance` in front of the camera, turned with it and scaled so that
// its rectangle fills the view at that distance. Its widgets' transforms
// are then true world poses (a collider on a widget is hit by the camera's
// rays exactly where the widget is drawn), and the camera draws the canvas
// with its own view, after its meshes and tested against their depth: a 3D
// object nearer than the plane is drawn over the canvas, and an overlay
// canvas goes over both. Without a usable camera (none, disabled, inactive)
// the canvas is drawn as an overlay. The stacking order, for drawing and
// hit testing: canvases through cameras by the cameras' drawing order, then
// sorting order, then nearer planes on top; overlay canvases by sorting
// order above them all. Widgets through a camera do not block that camera's
// own screen rays (they are in its space), only other cameras'.
//
// Frames. When a frame begins, after the input service has taken the frame's
// input, the `UiSystem` lays out every canvas and builds the draw list, then
// delivers the pointer events of the frame; it lays out again just before
// rendering. Hit testing uses the draw list of the last layout:
// `forceUpdateCanvases` lays out at once so that changes made during a frame
// are seen by a hit test in the same frame.
//
// Pointer events. Each touch is a pointer of its own, as is a real mouse's
// left button. A press goes to the topmost raycast target graphic under it
// and from there up the hierarchy to the first object with a pointer-down
// handler: that object gets the pointer-down, and the pointer-up when the
// pointer is lifted, wherever it is then, even when the object was hidden or
// disabled meanwhile (a held horn always hears its release). The click goes
// to the first click handler on the way from the graphic up to that object
// (or further up when there is no pointer-down handler), so a toggle inside
// a draggable panel still clicks; it follows when the pointer is lifted over
// the same click handler. A cancelled touch (also a press cancelled by the
// window losing focus) gets a pointer-up and no click. Every component of
// the object that implements the handler gets the event, in component order.
// A debug-overlay button lies above every canvas: a tap there reaches no
// widget, so one tap clicks one thing.
//
// Looks. A selectable tints its `targetGraphic` by its state (normal,
// pressed while a pointer holds it, disabled while not interactable). A
// `CanvasGroup` fades everything below it by its alpha, and can make the
// selectables below it not interactable or let the pointer pass through.
// An object scaled to zero (and a canvas under one) is neither drawn nor hit.
//
// Change events. `Toggle::onValueChanged` and `Dropdown::onValueChanged` fire
// only for a change the player makes (a tap); setting the value from code
// never fires them, so code that wants the handler to run calls it itself.
// `Button::onClick` likewise fires only for a completed tap (`press()` is the
// explicit way for code to run a click). Non-interactable selectables ignore
// the pointer but still block it.
//
// Showing and hiding is the object's active flag (`setActive`); an inactive
// widget is neither drawn nor hit, and neither are its children.

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/event.h"
#include "platform/media/image.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/core/registry.h"
#include "platform/media/text_anchor.h"

namespace vk {

class World;
class Input;
class Camera;
class Canvas;
class UiSystem;
class InputField;

// A 2D affine map: p' = (a x + c y + tx, b x + d y + ty).
struct Affine2 {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    Vec2 apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    Affine2 operator*(const Affine2& o) const {
        return {a * o.a + c * o.b, b * o.a + d * o.b, a * o.c + c * o.d, b * o.c + d * o.d,
                a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
    }
    // nullopt when the map is degenerate (a zero scale).
    std::optional<Affine2> inverse() const;
};

enum class CanvasScaleMode { ConstantPixelSize = 0, ScaleWithScreenSize = 1 };
enum class CanvasRenderMode { ScreenSpaceOverlay = 0, ScreenSpaceCamera = 1 };
enum class ImageType { Simple = 0, Sliced, Tiled, Filled };
enum class FillMethod { Horizontal = 0, Vertical, Radial90, Radial180, Radial360 };
enum class FontStyle { Normal = 0, Bold, Italic, BoldAndItalic };

class Canvas : public Component {
    VK_COMPONENT(Canvas)
public:
    static void describe(Fields<Canvas>& f);

    CanvasScaleMode scaleMode = CanvasScaleMode::ConstantPixelSize;
    Vec2 referenceResolution{800, 600};
    // With ScaleWithScreenSize: 0 follows the width, 1 the height, between blends (logarithmically).
    float matchWidthOrHeight = 0;
    float constantScaleFactor = 1;  // with ConstantPixelSize
    int sortingOrder = 0;
    CanvasRenderMode renderMode = CanvasRenderMode::ScreenSpaceOverlay;
    Ref<Camera> worldCamera;     // with ScreenSpaceCamera
    float planeDistance = 100;  // world units in front of the camera

    // The camera this canvas (or its root) is drawn through: with
    // ScreenSpaceCamera its world camera while that is enabled on an active
    // object; nullptr for an overlay.
    Camera* renderCamera() const;
    // Where the root canvas lies in screen pixels: the camera's viewport, or
    // the whole screen for an overlay.
    Rect pixelRect() const;
    // The world point drawn at a screen point (pixels) on the canvas plane;
    // for an overlay (x, y, 0).
    Vec3 screenToWorld(Vec2 screen) const;
    // Puts a canvas through a camera on its plane (the widget system does it
    // at every layout).
    void placeInCamera();

protected:
    void onEnable() override;
    void onDisable() override;

public:

    // True when no canvas is above this one.
    bool isRootCanvas() const;
    // The root canvas this one belongs to (itself when root).
    const Canvas& rootCanvas() const;
    // Screen pixels per canvas unit.
    float scaleFactor() const;
    // The canvas size in canvas units.
    Vec2 size() const;
    Vec2 screenSize() const;
};

class RectTransform : public Component {
    VK_COMPONENT(RectTransform)
public:
    static void describe(Fields<RectTransform>& f);

    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 sizeDelta{100, 100};

    Vec2 anchoredPosition() const;
    void setAnchoredPosition(Vec2 p);
    // The pivot's position in the parent's local space (the parent's pivot at 0).
    Vec2 localPosition() const;
    void setLocalPosition(Vec2 p);
    // Edges relative to the anchors (lower-left and upper-right corner offsets).
    Vec2 offsetMin() const;
    Vec2 offsetMax() const;
    void setOffsetMin(Vec2 v);
    void setOffsetMax(Vec2 v);
    // Width or height in canvas units, keeping the anchors (axis 0 x, 1 y).
    void setSizeWithCurrentAnchors(int axis, float size);

    // The rectangle in its own local space (the pivot at 0).
    Rect rect() const;
    Vec2 size() const { return {rect().width, rect().height}; }

    // The map from this widget's local space to screen pixels.
    Affine2 localToScreen() const;
    // Corners in screen pixels: lower-left, upper-left, upper-right, lower-right.
    std::array<Vec2, 4> screenCorners() const;
    // The screen box around the corners.
    Rect screenRect() const;
    bool containsScreenPoint(Vec2 p) const;

    // The parent's rectangle component, nullptr at a root canvas or outside one.
    RectTransform* parentRect() const;
    // The root canvas above, nullptr when none.
    Canvas* canvas() const;

private:
    friend class UiSystem;
    // The parent's rectangle in the parent's local space.
    Rect parentRectangle() const;
    Vec2 anchorReference() const;
    void sync() const;
    // The same from a parent rectangle the caller knows (the layout's walk
    // from the canvas down, which so computes each rectangle once).
    Rect rectIn(const Rect& parent) const;
    Vec2 anchorReferenceIn(const Rect& parent) const;
    void syncWith(Vec2 reference) const;

    mutable Vec2 anchored_{};
    mutable Vec2 written_{};
    mutable bool hasWritten_ = false;
};

// Something drawn: an image or a text.
class Graphic : public Component {
public:
    Color color = Color::white();
    bool raycastTarget = true;

    // The widget's rectangle component, added on first use when missing.
    RectTransform& rectTransform() const;
    Color colorValue() const { return color; }
    void setColor(const Color& c) { color = c; }
    // True when an enabled Shadow is on the same object.
    bool hasShadow() const;
};

class UiImage : public Graphic {
    VK_COMPONENT(UiImage)
public:
    static void describe(Fields<UiImage>& f);

    AssetPath spriteAsset;  // authored picture; a sprite set from code takes precedence
    ImageType type = ImageType::Simple;
    FillMethod fillMethod = FillMethod::Radial360;
    // Where a fill starts (0 to 3). Horizontal: left, right. Vertical: bottom,
    // top. Radial90, around a corner: bottom-left, top-left, top-right,
    // bottom-right. Radial180, around an edge's middle: bottom, left, top,
    // right. Radial360, around the centre, from the direction of an edge:
    // bottom, right, top, left. A radial fill sweeps clockwise (as seen on
    // the screen) when fillClockwise, else counter-clockwise.
    int fillOrigin = 0;
    bool fillClockwise = true;
    bool preserveAspect = false;

    // The sprite shown: the one set from code, else the authored asset, else none.
    Sprite sprite() const;
    void setSprite(Sprite s);
    void clearSprite();

    float fillAmount() const { return fillAmount_; }
    // Clamped to 0..1.
    void setFillAmount(float f);

    // The visible part of the widget's rectangle (in its local space) as a
    // polygon to draw as a fan around its first point. Types other than
    // Filled give the whole rectangle; a fill of 0 gives nothing.
    std::vector<Vec2> visiblePolygon() const;
    // True when a point of the widget's local space lies in the visible part.
    bool visibleAt(Vec2 local) const;
    // Same, for a screen point.
    bool visibleAtScreen(Vec2 screen) const;

private:
    float fillAmount_ = 1;
    std::optional<Sprite> sprite_;
};

class Text : public Graphic {
    VK_COMPONENT(Text)
public:
    static void describe(Fields<Text>& f);

    std::string text;
    int fontSize = 14;
    FontStyle fontStyle = FontStyle::Normal;
    TextAnchor alignment = TextAnchor::UpperLeft;

    const std::string& value() const { return text; }
    void setText(std::string t) { text = std::move(t); }

    // The room the text needs, in canvas units, set as the renderer sets it
    // (at the font size times the canvas scale, tabs at their stops): the
    // width of its widest line unwrapped, and its height wrapped to the
    // rectangle's width. Headless too; without the font an estimate.
    float preferredWidth() const;
    float preferredHeight() const;
    // Width and height wrapped to `wrapWidth` canvas units (<= 0: no wrapping).
    Vec2 preferredSize(float wrapWidth) const;
};

// A drop shadow behind the graphic on the same object; on while enabled.
class Shadow : public Component {
    VK_COMPONENT(Shadow)
public:
    static void describe(Fields<Shadow>& f);
    Color effectColor{0, 0, 0, 0.5f};
    Vec2 effectDistance{1, -1};
};

// ---- Pointer events

struct PointerEvent {
    int pointerId = 0;       // the touch's finger id, or -1 for the mouse
    Vec2 position{};         // where the pointer is now
    Vec2 pressPosition{};    // where it went down
    GameObject* target = nullptr;  // the object receiving the event
    Vec2 delta{};            // drags: moved since the last drag event
    Vec2 scrollDelta{};      // the wheel: notches this frame (y up)
};

class PointerDownHandler {
public:
    virtual ~PointerDownHandler() = default;
    virtual void onPointerDown(const PointerEvent& e) = 0;
};
class PointerUpHandler {
public:
    virtual ~PointerUpHandler() = default;
    virtual void onPointerUp(const PointerEvent& e) = 0;
};
class PointerClickHandler {
public:
    virtual ~PointerClickHandler() = default;
    virtual void onPointerClick(const PointerEvent& e) = 0;
};
// A press that moves past the drag threshold becomes a drag of the first
// object with a drag handler from the widget pressed upward.
class DragHandler {
public:
    virtual ~DragHandler() = default;
    virtual void onBeginDrag(const PointerEvent& e) = 0;
    virtual void onDrag(const PointerEvent& e) = 0;
    virtual void onEndDrag(const PointerEvent& e) = 0;
};
// The mouse wheel over a widget goes to the first scroll handler upward.
class ScrollHandler {
public:
    virtual ~ScrollHandler() = default;
    virtual void onScroll(const PointerEvent& e) = 0;
};

// Pointer-down, pointer-up and click events of any widget, for listeners.
class PointerEvents : public Component, public PointerDownHandler, public PointerUpHandler {
    VK_COMPONENT(PointerEvents)
public:
    static void describe(Fields<PointerEvents>& f) {}
    Event<const PointerEvent&> pointerDown;
    Event<const PointerEvent&> pointerUp;
    void onPointerDown(const PointerEvent& e) override { pointerDown.raise(e); }
    void onPointerUp(const PointerEvent& e) override { pointerUp.raise(e); }
};

// Fades and locks a panel: everything below it is drawn with its alpha
// (groups multiply down the tree), selectables below it take no taps while
// it is not interactable, and its graphics let the pointer through while it
// does not block raycasts. `ignoreParentGroups` starts afresh at this group.
class CanvasGroup : public Component {
    VK_COMPONENT(CanvasGroup)
public:
    static void describe(Fields<CanvasGroup>& f);
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;
};

// A widget the player can operate.
class Selectable : public Component {
public:
    bool interactable = true;
    Ref<Graphic> targetGraphic;  // tinted by the state below
    Color normalColor = Color::white();
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

    // Its own flag, its object's activity and every canvas group above it.
    bool isInteractable() const;
    void setInteractable(bool v) { interactable = v; }
    // True while a pointer that went down on it is still held.
    bool pressedNow() const { return pressCount_ > 0; }
    // The tint of the target graphic now.
    Color stateColor() const;

protected:
    friend class UiSystem;
    template <class T>
    static void describeSelectable(Fields<T>& f) {
        f.template field<bool>("interactable", &T::interactable)
            .template field<Ref<Graphic>>("targetGraphic", &T::targetGraphic)
            .template field<Color>("normalColor", &T::normalColor)
            .template field<Color>("pressedColor", &T::pressedColor)
            .template field<Color>("disabledColor", &T::disabledColor);
    }
    int pressCount_ = 0;  // pointers holding it; kept by the widget system
};

class Button : public Selectable, public PointerDownHandler, public PointerUpHandler, public PointerClickHandler {
    VK_COMPONENT(Button)
public:
    static void describe(Fields<Button>& f);
    Event<> onClick;  // handlers added by code
    // Handlers bound in data (the "onClick" field): they run first, and
    // clearing `onClick` leaves them.
    std::vector<PersistentCall> clickCalls;
    // Runs the click as a completed tap would (when interactable).
    void press();

    void onPointerDown(const PointerEvent& e) override;
    void onPointerUp(const PointerEvent& e) override;
    void onPointerClick(const PointerEvent& e) override;
};

class Toggle : public Selectable, public PointerClickHandler {
    VK_COMPONENT(Toggle)
public:
    static void describe(Fields<Toggle>& f);
    Ref<Graphic> graphic;  // the check mark, enabled while on
    Event<bool> onValueChanged;

    bool isOn() const { return isOn_; }
    // Does not fire onValueChanged.
    void setIsOn(bool on);
    void onPointerClick(const PointerEvent& e) override;

protected:
    void awake() override;

private:
    void showGraphic();
    bool isOn_ = true;
};

class Dropdown : public Selectable, public PointerClickHandler {
    VK_COMPONENT(Dropdown)
public:
    static void describe(Fields<Dropdown>& f);
    std::vector<std::string> options;
    Ref<Text> captionText;  // shows the chosen option
    Event<int> onValueChanged;

    int value() const { return value_; }
    // Clamped to the options; does not fire onValueChanged.
    void setValue(int v);
    void clearOptions();
    void addOptions(const std::vector<std::string>& texts);
    // Writes the chosen option's text into the caption.
    void refreshShownValue();

    // The option list a tap opens; a tap on an option chooses it (firing
    // onValueChanged when the value changes), a tap anywhere else closes it.
    bool expanded() const;
    void show();
    void hide();
    // The open list stays on the screen: it goes down from the drop-down's
    // lower edge when every row fits below, else up from its upper edge when
    // they fit above, else it takes the taller side and scrolls (a drag on it
    // or the wheel). `optionViewport` is where the list shows, in screen
    // pixels; `optionScreenRects` gives one row of the drop-down's size per
    // option, first at the top, moved by the scroll (rows outside the
    // viewport are neither drawn nor hit).
    Rect optionViewport() const;
    std::vector<Rect> optionScreenRects() const;
    // Pixels the list is scrolled down by, within [0, maxScroll()].
    float scrollOffset() const { return scroll_; }
    float maxScroll() const;
    void scrollBy(float pixels);
    void onPointerClick(const PointerEvent& e) override;

protected:
    // Authored values are brought into the options' range.
    void awake() override { setValue(value_); }

private:
    friend class UiSystem;
    void choose(int v);
    struct ListPlace {
        Rect viewport;
        float row = 0;
    };
    ListPlace listPlace() const;
    int value_ = 0;
    float scroll_ = 0;
};

// ---- The service

struct UiDrawItem {
    enum class Kind { Graphic, DropdownOption, DropdownScrollBar };
    Kind kind = Kind::Graphic;
    Ref<Graphic> graphic;                // Kind::Graphic (empty once destroyed)
    Ref<Dropdown> dropdown;              // Kind::DropdownOption
    int option = -1;                     // Kind::DropdownOption: the option index
    const Canvas* canvas = nullptr;
    Ref<Selectable> tintedBy;            // the selectable whose target graphic this is
    float groupAlpha = 1;                // canvas groups above, multiplied
    bool blocksRaycasts = true;          // false under a group that lets the pointer through
    Affine2 toScreen;                    // the graphic's local space to screen pixels
    Rect local;                          // the graphic's rectangle in its local space
    std::array<Vec2, 4> corners{};       // screen pixels, as RectTransform::screenCorners
    float scaleFactor = 1;               // of the canvas (font sizes scale with it)
    Ref<Camera> camera;                  // drawn through this camera; empty for an overlay
    std::optional<Rect> clip;            // screen pixels outside it are not drawn nor hit (masks above)
};

class UiSystem {
public:
    explicit UiSystem(World& world);

    World& world() const { return world_; }

    // The screen in pixels: the size set here, else the device service's
    // screen, else 1280 × 720.
    Vec2 screenSize() const;
    void setScreenSize(Vec2 size);

    // Lays out every canvas now and rebuilds the draw list.
    void forceUpdateCanvases();
    // Lays out only when something that placement depends on changed since
    // the last layout (objects, components, activity, poses, rectangles,
    // canvas and group settings, the screen, the open drop-down); a text's
    // or colour's change needs none. The frame hooks call this.
    void updateCanvases();
    // Layouts made so far (a figure for tests and benchmarks), and of them
    // those that ran the layout groups: a pose that no group reads (a list
    // scrolled, a panel moved) only places and draws again.
    int64_t layoutCount() const { return layouts_; }
    int64_t groupLayoutCount() const { return groupLayouts_; }
    const std::vector<UiDrawItem>& drawList() const { return drawList_; }

    // Raycast-target graphics under a screen point, topmost first.
    std::vector<const Graphic*> hitTestAll(Vec2 screen) const;
    const Graphic* hitTest(Vec2 screen) const;
    // True when a widget (or an open drop-down list, or a debug overlay
    // button) is under the point: the 3D ray cast is blocked there.
    bool isPointerOverWidget(Vec2 screen) const;
    // The same for the screen rays of `camera`: widgets drawn through that
    // camera itself do not count.
    bool isPointerOverWidget(Vec2 screen, const Camera* camera) const;

    // Delivers the frame's pointer events from the input service.
    void processInput(const Input& input);

    // Pixels a press must move before it becomes a drag.
    float dragThreshold = 10;

    // The colour to draw an item's graphic in: its own colour, tinted by its
    // selectable's state, faded by its canvas groups.
    static Color drawColor(const UiDrawItem& item, const Color& own);

    const Dropdown* openDropdown() const { return openDropdown_.get(); }

    // The text field that has the focus (see input_field.h); a press that
    // does not land on it takes the focus away.
    InputField* focusedField() const { return focused_.get(); }
    void setFocusedField(InputField* f);
    // Hands the focused field the frame's typing and tells the input service
    // whether the system's text input is wanted.
    void processTyping(Input& input);

private:
    friend class Dropdown;
    struct PointerState {
        int id;
        Ref<GameObject> pressTarget;        // got the pointer-down
        Ref<GameObject> clickTarget;        // clicks when lifted over it
        std::vector<Ref<Component>> upHandlers;  // hear the release, whatever happens meanwhile
        std::vector<Ref<Selectable>> held;       // shown pressed until the release
        Vec2 pressPosition;
        int dropdownRow = -2;  // press on an open list: the row, -1 outside; -2 none; -3 scrolling it
        Ref<GameObject> dragTarget{};  // would take a drag of this press
        bool dragging = false;
        Vec2 last{};                 // where the pointer was at the last move
    };
    // The topmost graphic under a point that takes the pointer, nullptr where
    // a debug-overlay button lies above.
    const Graphic* pointerTargetAt(Vec2 p) const;
    void press(int id, Vec2 p);
    // A held pointer moved: past the threshold its press becomes a drag.
    void move(int id, Vec2 p);
    void scroll(Vec2 p, Vec2 notches);
    void release(int id, Vec2 p, bool canceled);
    int dropdownRowAt(Vec2 p) const;
    void layoutCanvas(const Canvas& c);
    void sortByStacking(std::vector<Canvas*>& roots) const;
    friend class Canvas;
    friend UiSystem& installUi(World& world);
    // The walk from a root canvas down: each object's map to the screen and
    // rectangle come from its parent's, computed once.
    struct Place {
        Affine2 toScreen;   // the object's local space to screen pixels
        Rect rect;          // its rectangle in that space
        float alpha = 1;
        bool blocks = true;
        std::optional<Rect> clip;  // masks above, screen pixels
    };
    void appendTree(const GameObject& obj, const Canvas& canvas, const Place& parent, float scaleFactor);
    std::vector<Canvas*> canvases_;  // enabled canvases, kept by their enable hooks
    // What the last layout was made from; compared by updateCanvases.
    // What the groups read, and the poses that only move what is drawn.
    void gatherInputs(std::vector<float>& out, std::vector<float>& poses) const;
    void rebuild(bool groups);
    std::vector<float> inputs_, scratch_, poses_, scratchPoses_;
    uint64_t inputsStructure_ = 0;
    int64_t layouts_ = 0, groupLayouts_ = 0;

    World& world_;
    std::optional<Vec2> screenSize_;
    std::vector<UiDrawItem> drawList_;
    std::vector<PointerState> pointers_;
    Ref<Dropdown> openDropdown_;
    Ref<InputField> focused_;
    std::vector<std::pair<const Graphic*, Selectable*>> tints_;  // target graphics met in the layout
};

// Installs the widget system (and an input service when there is none) on
// the world: it runs when each frame begins, after the input service, and
// lays out again before rendering.
UiSystem& installUi(World& world);

}  // namespace vk

VK_ENUM_NAMES(vk::CanvasScaleMode, {vk::CanvasScaleMode::ConstantPixelSize, "ConstantPixelSize"},
              {vk::CanvasScaleMode::ScaleWithScreenSize, "ScaleWithScreenSize"})
VK_ENUM_NAMES(vk::CanvasRenderMode, {vk::CanvasRenderMode::ScreenSpaceOverlay, "ScreenSpaceOverlay"},
              {vk::CanvasRenderMode::ScreenSpaceCamera, "ScreenSpaceCamera"})
VK_ENUM_NAMES(vk::ImageType, {vk::ImageType::Simple, "Simple"}, {vk::ImageType::Sliced, "Sliced"},
              {vk::ImageType::Tiled, "Tiled"}, {vk::ImageType::Filled, "Filled"})
VK_ENUM_NAMES(vk::FillMethod, {vk::FillMethod::Horizontal, "Horizontal"}, {vk::FillMethod::Vertical, "Vertical"},
              {vk::FillMethod::Radial90, "Radial90"}, {vk::FillMethod::Radial180, "Radial180"},
              {vk::FillMethod::Radial360, "Radial360"})
VK_ENUM_NAMES(vk::FontStyle, {vk::FontStyle::Normal, "Normal"}, {vk::FontStyle::Bold, "Bold"},
              {vk::FontStyle::Italic, "Italic"}, {vk::FontStyle::BoldAndItalic, "BoldAndItalic"})
