/*
 * Shows a loading panel and moves between scenes while a bar fills by the clock, not by the load's
 * real progress. DrawScreen() fills in the panel, marks what must outlive the menu scene and
 * starts GameStart(), which picks scene and mode a frame later and calls the controller's
 * loadLevel(). That starts ForceLoad(), which begins the load and then redraws the bar each frame
 * for as long as pacedFill() returns true. The return trip enters at backToMenu(), which relies on
 * the panel handle that Init() stored and on the controller's static instance.
 */
#include "scene/loading_screen.h"

#include <algorithm>
#include <cmath>

#include "content/all_asset_manager.h"
#include "content/asset_bundle_download.h"
#include "content/catalogue.h"
#include "content/city_class.h"
#include "content/game_data.h"
#include "menus/menu_instantiator.h"
#include "menus/menu_plm.h"
#include "platform/core/log.h"
#include "platform/media/audio.h"
#include "platform/media/ui.h"
#include "platform/system/prefs.h"
#include "scene/chapter_experience.h"
#include "scene/game.h"

namespace vk {

// ---- The controller

void LoadingScreenController::describe(Fields<LoadingScreenController>& f) {
    f.field("progressBar", &LoadingScreenController::progressBar)
        .field("progressPercent", &LoadingScreenController::progressPercent);
}

void LoadingScreenController::awake() { instance = this; }

void LoadingScreenController::onDestroy() {
    // If a newer controller has already taken the handle in awake(), destroying the older one must
    // not clear it.
    if (instance.get() == this) instance = nullptr;
}

std::string LoadingScreenController::percentText(float fill) {
    // The cast cuts off instead of rounding, so a fill of 0.999 reads 99% and 100% appears only
    // when the bar is full.
    return std::to_string(static_cast<int>(fill * 100)) + "%";
}

// On the first run towards a game, 30 s gives 30/60 = 0.5, and pacing stops at 35 s with the bar a
// little past 0.58. Towards the menu, 5 s gives 0.5 and the bar stands full from 10 s until the
// stop. Later, with a measured 8 s, 2 s gives 0.25. When the result is false, fill is left as it
// was.
bool LoadingScreenController::pacedFill(bool firstRun, int mode, float measured, float elapsed, float& fill) {
    if (firstRun) {
        if (elapsed >= kFirstRunStop) return false;
        const float scale = mode == kModeToMenu ? kFirstRunScaleToMenu : kFirstRunScale;
        fill = std::clamp(elapsed / scale, 0.0f, 1.0f);
        return true;
    }
    // A stored duration of 0 or less gives no pacing frames at all.
    if (!(elapsed < measured)) return false;
    fill = elapsed / measured;
    return true;
}

// Bar and label have separate indices because both ways into a game share one label while each has
// its own bar. An index out of range or an empty entry is skipped, and the other of the two is
// still updated.
void LoadingScreenController::setBar(int mode, int percentage, float fill) {
    if (mode >= 0 && static_cast<size_t>(mode) < progressBar.size())
        if (UiImage* bar = progressBar[static_cast<size_t>(mode)].get()) bar->setFillAmount(fill);
    if (percentage >= 0 && static_cast<size_t>(percentage) < progressPercent.size())
        if (Text* label = progressPercent[static_cast<size_t>(percentage)].get()) label->setText(percentText(fill));
}

void LoadingScreenController::loadLevel(int sceneIndex, int mode, int percentage) {
    setBar(mode, percentage, 0.01f);
    // setBar() has just written a text for the 0.01 sliver, so the label is put back to 0%
    // afterwards.
    if (Text* label = percentage >= 0 && static_cast<size_t>(percentage) < progressPercent.size()
                          ? progressPercent[static_cast<size_t>(percentage)].get()
                          : nullptr)
        label->setText("0%");
    startSequence(ForceLoad(sceneIndex, mode, percentage));
}

Co LoadingScreenController::ForceLoad(int sceneIndex, int mode, int percentage) {
    World& w = world();
    // Taken before the load is requested, so the elapsed time used for pacing includes the request
    // itself.
    initTime = static_cast<float>(w.time().time);
    setBar(mode, percentage, 0.01f);
    if (Text* label = percentage >= 0 && static_cast<size_t>(percentage) < progressPercent.size()
                          ? progressPercent[static_cast<size_t>(percentage)].get()
                          : nullptr)
        label->setText("0%");
    operation = w.loadSceneAsync(sceneIndex);
    Preferences* prefs = w.service<Preferences>();
    // Without a preferences service the run counts as a first one, so the fixed scales apply and
    // the 0 in measured is not used.
    const bool firstRun = !prefs || !prefs->hasKey("firstTime");
    const float measured =
        prefs ? prefs->getFloat(mode == kModeToMenu ? "LoadingTimeSceneToMenu" : "LoadingTimeMenuToScene") : 0;
    float fill = 0;
    // The loop ends with the pacing, not with the load. If the load takes longer, the bar rests at
    // its last value until the scene changes.
    while (pacedFill(firstRun, mode, measured, static_cast<float>(w.time().time) - initTime, fill)) {
        setBar(mode, percentage, fill);
        co_await nextFrame();
    }
}

// Follows the load's reported progress instead of the clock. The bar is not touched again once the
// load is done, so it keeps the last progress drawn.
Co LoadingScreenController::LoadAsynchronously(int sceneIndex, int mode, int percentage) {
    operation = world().loadSceneAsync(sceneIndex);
    while (!operation.done()) {
        setBar(mode, percentage, operation.progress());
        co_await nextFrame();
    }
}

void LoadingScreenController::backToMenu(World& world) {
    LoadingScreenController* c = instance.get();
    GameObject* panel = MenuInstantiator::loadingMenu.get();
    // When no loading screen has stored its panel, the controller's own object serves as the
    // panel.
    if (!panel && c) panel = &c->gameObject();
    if (!c || !panel) {
        world.loadSceneAsync(0);
        return;
    }
    panel->setActive(true);
    const auto& children = panel->children();
    // With three children, 0 and 1 are switched off and 2 is switched on, so the order of the
    // children in the panel matters.
    for (size_t i = 0; i < children.size(); ++i) children[i]->setActive(i + 1 == children.size());
    c->loadLevel(0, kModeToMenu, kLabelToMenu);
}

// ---- The screen

void LoadingScreen::describe(Fields<LoadingScreen>& f) {
    f.field("fromStation", &LoadingScreen::fromStation)
        .field("toStation", &LoadingScreen::toStation)
        .field("weather", &LoadingScreen::weather)
        .field("time", &LoadingScreen::time)
        .field("careerText", &LoadingScreen::careerText)
        .field("weatherImage", &LoadingScreen::weatherImage)
        .field("timeImage", &LoadingScreen::timeImage)
        .field("careerImage", &LoadingScreen::careerImage)
        .field("CareerData", &LoadingScreen::CareerData)
        .field("engineIcon", &LoadingScreen::engineIcon)
        .field("weatherImages", &LoadingScreen::weatherImages)
        .field("timeImages", &LoadingScreen::timeImages)
        .field("controller", &LoadingScreen::controller);
}

void LoadingScreen::awake() { instance = this; }

std::string LoadingScreen::blanks(std::string name) {
    std::replace(name.begin(), name.end(), '_', ' ');
    return name;
}

// Uses the same lookup and the same built-in test as Gameinstantiator::downloadedRoute(). The two
// must agree: the scene is chosen here, and the bootstrap in that scene decides from its own
// answer whether to wait for cloned route objects.
int LoadingScreen::sceneOfRoute() {
    const GameData& gd = deref(Game::gameData.get());
    const AllAssetManager& am = deref(MenuPLM::allAssetManager.get());
    const Routeinfo& ri = deref(deref(am.Infos[static_cast<size_t>(AssetBundleType::route)].get()).getComponent<Routeinfo>());
    const size_t r = static_cast<size_t>(gd.route);
    if (static_cast<int32_t>(gd.route) < 0 || r >= ri.routeClass.size())
        throw std::out_of_range("route " + std::to_string(static_cast<int>(gd.route)) + " is not in the catalogue");
    const AssetBundleClass& d = deref(deref(ri.routeClass[r].get()).getComponent<AssetBundleClass>());
    return d.downloadState != DownloadState::built_in ? 2 : 1;
}

void LoadingScreen::DrawScreen() {
    gameObject().setActive(true);
    startSequence(ClearMemory());
    Init();
    SetValues();
    World& w = world();
    // Gameinstantiator reads the asset manager and its route entry again in the game scene, so
    // they have to survive the scene change.
    if (AllAssetManager* am = MenuPLM::allAssetManager.get()) {
        w.keepAcrossLoads(am->gameObject());
        if (GameObject* info = am->gameInfo.get()) w.keepAcrossLoads(*info);
    }
    if (GameObject* g = MenuInstantiator::googlePlayServiceObject.get()) w.keepAcrossLoads(*g);
    if (AudioSystem* audio = w.service<AudioSystem>()) audio->setListenerVolume(0);
    startSequence(GameStart());
}

void LoadingScreen::Init() {
    // backToMenu() reads this handle at the end of the run to find the panel again.
    MenuInstantiator::loadingMenu = &gameObject();
    if (GameObject* canvas = MenuInstantiator::secondaryMenu.get()) {
        gameObject().transform().setParent(&canvas->transform(), false);
        // The panel is now a child of the canvas, so keeping the canvas keeps the panel with it.
        world().keepAcrossLoads(*canvas);
    } else {
        // Without the menus' canvas the panel keeps itself.
        world().keepAcrossLoads(gameObject());
    }
    if (AllAssetManager* am = MenuPLM::allAssetManager.get()) {
        if (GameObject* o = am->Infos[static_cast<size_t>(AssetBundleType::route)].get()) routeinfo = o->getComponent<Routeinfo>();
        if (GameObject* o = am->Infos[static_cast<size_t>(AssetBundleType::engine)].get()) engineInfo = o->getComponent<EngineInfo>();
    }
}

namespace {
void show(Text* t, const std::string& s) {
    if (t) t->setText(s);
}
void picture(UiImage* image, const std::vector<AssetPath>& pictures, int index) {
    // The image is tested first, so a bad index throws only when there is an image to fill.
    if (!image) return;
    if (index < 0 || static_cast<size_t>(index) >= pictures.size())
        throw std::out_of_range("no picture " + std::to_string(index));
    image->spriteAsset = pictures[static_cast<size_t>(index)];
}
}  // namespace

void LoadingScreen::SetValues() {
    const GameData& gd = deref(Game::gameData.get());
    // With no stations both texts stay as they are; with a single station it is shown as start and
    // as destination.
    if (!gd.stationId.empty()) {
        show(fromStation.get(), blanks(std::string(enumName(gd.stationId.front()))));
        show(toStation.get(), blanks(std::string(enumName(gd.stationId.back()))));
    }
    show(weather.get(), std::string(enumName(gd.weather)));
    show(time.get(), std::string(enumName(gd.time)));
    picture(weatherImage.get(), weatherImages, static_cast<int>(gd.weather));
    picture(timeImage.get(), timeImages, static_cast<int>(gd.time));
    // The box is hidden first and shown again only after the whole career lookup has succeeded, so
    // an exception on the way leaves it hidden.
    if (GameObject* box = CareerData.get()) box->setActive(false);
    if (Game::gamemode == GameMode::career_mode) {
        Preferences& prefs = deref(world().service<Preferences>());
        const int c = prefs.getInt("SelectedCity");
        // The chosen experience is stored per city: city 2 reads the key SelectedExperience2. That
        // number indexes the chapter's levels, and the sublevel then indexes the levels of that
        // experience.
        const int e = prefs.getInt("SelectedExperience" + std::to_string(c));
        const int s = prefs.getInt("SublevelSelection");
        const ChapterData& chapter = deref(deref(gd.chapterLevel_Object.get()).getComponent<ChapterData>());
        // at() throws on an index past the end, and a negative number becomes a huge one in the
        // cast and throws as well.
        const ChapterExperience& exp =
            deref(deref(chapter.levels.at(static_cast<size_t>(e)).get()).getComponent<ChapterExperience>());
        const GameData& level = deref(exp.levels.at(static_cast<size_t>(s)).get());
        show(careerText.get(), blanks(std::string(enumName(level.Experience_Type))));
        if (UiImage* i = careerImage.get()) i->spriteAsset = exp.thumbNail;
        if (GameObject* box = CareerData.get()) box->setActive(true);
    }
    // All icons go off before the route's own goes on, so one left on from an earlier selection
    // cannot remain. A route number beyond the list shows no icon.
    for (auto& icon : engineIcon)
        if (UiImage* i = icon.get()) i->gameObject().setActive(false);
    const size_t r = static_cast<size_t>(gd.route);
    if (r < engineIcon.size())
        if (UiImage* i = engineIcon[r].get()) i->gameObject().setActive(true);
}

Co LoadingScreen::GameStart() {
    co_await nextFrame();
    // The controller set on this screen comes first; the static instance is only the fallback.
    LoadingScreenController& c = deref(controller.get() ? controller.get() : LoadingScreenController::instance.get());
    // Resolved before loadLevel() is called, so a route outside the catalogue throws here and no
    // load begins.
    const int scene = sceneOfRoute();
    // The play-now mode takes this branch whatever menu the choice came from.
    if (AssetInstaller::menuSelection == MenuSelection::RouteSelection || Game::gamemode == GameMode::playnow) {
        c.loadLevel(scene, LoadingScreenController::kModeSelection, LoadingScreenController::kLabelToScene);
    } else {
        // A career run from anywhere else than the station screen loads in
        // the career mode: "other" would otherwise start no load at all and
        // leave the panel up for good.
        if (AssetInstaller::menuSelection != MenuSelection::Career)
            log::warning("a career run chosen from no career screen; loading it as a career run");
        c.loadLevel(scene, LoadingScreenController::kModeCareer, LoadingScreenController::kLabelToScene);
    }
}

// Runs as a sequence of its own beside GameStart(), so the scene load does not wait for these two
// seconds.
Co LoadingScreen::ClearMemory() {
    if (AssetBundleDownload* d = MenuPLM::assetBundleDownload.get()) d->removeFromMemory();
    co_await waitSeconds(2);
}

VK_REGISTER_COMPONENT(LoadingScreenController)
VK_REGISTER_COMPONENT(LoadingScreen)

}  // namespace vk
