#pragma once
// The loading panel between the menu scene and a game scene, both ways.
//
// LoadingScreen summarises the selected run (stations, time of day, weather,
// the career box, the route's engine icon), moves the panel onto the
// persistent "secondaryCanvas" so it outlives the menu scene, mutes the
// sound and one frame later asks the controller to load the game scene.
// LoadingScreenController loads a scene by index and fills the progress bar
// paced by time: on the first run of an installation by fixed scales, later
// by the durations measured on that first run. The way back (end-of-run
// report, pause menu) reaches the controller through its process-wide
// handle, since the menu's screen switcher dies with the menu scene.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/object.h"
#include "platform/core/registry.h"
#include "platform/core/sequence.h"
#include "platform/core/world.h"
#include "menus/menu_screen.h"

namespace vk {

class EngineInfo;
class Routeinfo;
class Text;
class UiImage;

class LoadingScreenController : public Component {
    VK_COMPONENT(LoadingScreenController)
public:
    static void describe(Fields<LoadingScreenController>& f);

    // The controller of the kept loading panel; none before the first
    // loading screen and after the panel is destroyed.
    inline static Ref<LoadingScreenController> instance;

    // Loading modes (index into progressBar) and label indices (into progressPercent).
    static constexpr int kModeCareer = 0, kModeSelection = 1, kModeToMenu = 2;
    static constexpr int kLabelToScene = 0, kLabelToMenu = 1;
    // First-run pacing: scales and the stop time, seconds.
    static constexpr float kFirstRunScale = 60, kFirstRunScaleToMenu = 10, kFirstRunStop = 35;

    std::vector<Ref<UiImage>> progressBar;
    std::vector<Ref<Text>> progressPercent;
    float initTime = 0;
    SceneLoad operation;

    void loadLevel(int sceneIndex, int mode, int percentage);
    Co ForceLoad(int sceneIndex, int mode, int percentage);
    Co LoadAsynchronously(int sceneIndex, int mode, int percentage);

    // The bar's fill after `elapsed` seconds (nothing when the pacing has
    // ended): first run by the fixed scales, later by the measured duration.
    static bool pacedFill(bool firstRun, int mode, float measured, float elapsed, float& fill);
    static std::string percentText(float fill);

    // Back to the menu scene through the panel (only its last child shown),
    // as the run's exits do; without a panel the menu scene is loaded directly.
    static void backToMenu(World& world);

protected:
    void awake() override;
    void onDestroy() override;

private:
    void setBar(int mode, int percentage, float fill);
};

// The menu screen of MenuType LoadingScreen (10): the screen switcher's
// DrawMenu runs its DrawScreen.
class LoadingScreen : public MenuScreen {
    VK_COMPONENT(LoadingScreen)
public:
    static void describe(Fields<LoadingScreen>& f);

    inline static Ref<LoadingScreen> instance;

    Ref<Text> fromStation, toStation, weather, time, careerText;
    Ref<UiImage> weatherImage, timeImage, careerImage;
    Ref<GameObject> CareerData;
    std::vector<Ref<UiImage>> engineIcon;
    // The pictures of the route selection screen, by Weather and TimeOfDay.
    std::vector<AssetPath> weatherImages, timeImages;
    Ref<LoadingScreenController> controller;
    Ref<Routeinfo> routeinfo;
    Ref<EngineInfo> engineInfo;

    void DrawScreen() override;
    void Init();
    void SetValues();
    Co GameStart();
    Co ClearMemory();

    // The scene of the selected route: 2 for a downloaded route, else 1.
    static int sceneOfRoute();
    // An enumerator's name with every "_" shown as a blank.
    static std::string blanks(std::string name);

    // The device back key does nothing while a scene loads.
    void BackAction() override {}

protected:
    void awake() override;
};

}  // namespace vk
