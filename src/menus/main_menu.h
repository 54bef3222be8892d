#pragma once
// The main menu (MenuType 0): the five ways on (career, play now, free
// drive, store, settings), the exit, rate and update dialogs, the store badge
// and the link to the maker's other product. Its buttons do nothing until the
// catalogue is published, so it can show while the start-up still loads it.

#include <vector>

#include "menus/menu_screen.h"
#include "platform/core/sequence.h"

namespace vk {

class MainMenu : public MenuScreen {
    VK_COMPONENT(MainMenu)
public:
    static void describe(Fields<MainMenu>& f);

    // The index of a mode button in `btns`.
    enum ButtonType { careermode = 0, playnowmode = 1, drivemode = 2, storemode = 3, settingmode = 4 };

    // ---- Authored
    std::vector<Ref<Button>> btns = std::vector<Ref<Button>>(5);
    Ref<GameObject> exitMenu, rateMenu, updateMenu;
    Ref<Button> exit_yes, exit_no, rate_yes, rate_no, update_yes, update_no;
    Ref<Button> PLM;               // the maker's other product
    Ref<GameObject> gameTitles;    // the title art
    Ref<GameObject> StoreCountImage;  // the store badge
    Ref<Text> storecount;          // the badge's number

    // ---- Kept
    Ref<BottomBar> bottomBarRef;   // the shared bottom bar, taken by Init
    bool is_exitMenu = false;      // the exit dialog is open

    void DrawScreen() override;
    void Init();
    void ButtonClicked(int index);
    // Only the screen's own object: the bottom bar is already hidden here.
    void ClearScreen() override;
    void BackAction() override { Exitmenu(); }
    void Exitmenu();
    void ExitNo();
    void ExitYes();
    void ratePopYes();
    void ratePopNo();
    void AppUpdatePlm();
    // Shows the store badge with "updateCount" when it is 1 or more, else hides it.
    void refreshStoreBadge();

    // The address of the maker's other product (configuration).
    static std::string otherProductLink();

private:
    Co butn();
    void quit();
};

}  // namespace vk
