#pragma once
// Holder components of the menu scene: their fields are set in the scene
// data and they have no behaviour of their own.

#include "platform/core/object.h"
#include "platform/core/registry.h"
#include "platform/media/ui.h"

namespace vk {

// The selection screens' shared bottom bar; each screen binds its buttons
// and writes its caption when drawn.
class BottomBar : public Component {
    VK_COMPONENT(BottomBar)
public:
    static void describe(Fields<BottomBar>& f) {
        f.field("select", &BottomBar::select)
            .field("back", &BottomBar::back)
            .field("play", &BottomBar::play)
            .field("bottomBarText", &BottomBar::bottomBarText);
    }
    Ref<GameObject> select, back, play;  // the bar's three buttons
    Ref<Text> bottomBarText;             // the bar's caption
};

// The store screens' top bar.
class TopBar : public Component {
    VK_COMPONENT(TopBar)
public:
    static void describe(Fields<TopBar>& f) { f.field("back", &TopBar::back); }
    Ref<GameObject> back;
};

// The menu scene's base data holder ("BaseData"); it holds nothing yet.
class BaseData : public Component {
    VK_COMPONENT(BaseData)
public:
    static void describe(Fields<BaseData>&) {}
};

// The menu's 3D preview camera, an instance of the template "QRCamera" made
// at every menu start and left inactive; the train selection screen turns it
// on and places the engine preview at its child "trainPosition".
class MyMenu {
public:
    inline static Ref<GameObject> MenuSceneCamera;
};

}  // namespace vk
