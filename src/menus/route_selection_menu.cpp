// The station screen: FROM and TO lists over the station graph, the stop
// panel, the weather and time carousels and the hand-over of a free drive.

#include "menus/route_selection_menu.h"

#include <algorithm>

#include "content/all_asset_manager.h"
#include "content/game_data.h"
#include "menus/menu_bars.h"
#include "menus/menu_plm.h"
#include "menus/play_now.h"
#include "menus/screen_helpers.h"
#include "menus/station_nodes.h"
#include "menus/ui_manager.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/media/input.h"
#include "platform/system/prefs.h"
#include "scene/game.h"

namespace vk {

// Lets a start, a destination, stops, weather and time be chosen, each station choice feeding the
// next. Init finds the Routeinfo; ButtonArrangement fills the FROM list and runs DropDown(1),
// which fills the TO list and runs DropDown(2), which searches the path and has Toggle build the
// stop items. Weather and time run apart from this, through carousel and the preference store.
// fromRoutes, toRoutesAvailable and stopStations are read by the index of the widgets beside them,
// so each pair must change together. SelectBtn turns this state into a journey, and the ways out
// all pass through ClearScreen.
void RouteSelectionMenu::describe(Fields<RouteSelectionMenu>& f) {
    f.field("fromDropDown", &RouteSelectionMenu::fromDropDown)
        .field("toDropDown", &RouteSelectionMenu::toDropDown)
        .field("stopSampleListButton", &RouteSelectionMenu::stopSampleListButton)
        .field("toggleParent", &RouteSelectionMenu::toggleParent)
        .field("stop", &RouteSelectionMenu::stop)
        .field("stopButton", &RouteSelectionMenu::stopButton)
        .field("close", &RouteSelectionMenu::close)
        .field("stopList", &RouteSelectionMenu::stopList)
        .field("betweenRoutes", &RouteSelectionMenu::betweenRoutes)
        .field("stoptext", &RouteSelectionMenu::stoptext)
        .field("weatherPrev", &RouteSelectionMenu::weatherPrev)
        .field("weatherNext", &RouteSelectionMenu::weatherNext)
        .field("timeprev", &RouteSelectionMenu::timeprev)
        .field("timeNext", &RouteSelectionMenu::timeNext)
        .field("weatherIcon", &RouteSelectionMenu::weatherIcon)
        .field("timeIcon", &RouteSelectionMenu::timeIcon)
        .field("weatherlabel", &RouteSelectionMenu::weatherlabel)
        .field("timeLabel", &RouteSelectionMenu::timeLabel)
        .field("weatherImages", &RouteSelectionMenu::weatherImages)
        .field("timeImages", &RouteSelectionMenu::timeImages)
        .field("noJourney", &RouteSelectionMenu::noJourney);
}

std::string stationDisplayName(const CityClass& c) {
    std::string s = c.name();
    std::replace(s.begin(), s.end(), '_', ' ');
    return s;
}

namespace {

// Without a Preferences service reads give 0 and writes are dropped, so callers need no check of
// their own.
Preferences* prefsOf(World& w) { return w.service<Preferences>(); }
int prefInt(World& w, const char* key) { return prefsOf(w) ? prefsOf(w)->getInt(key) : 0; }
void setPref(World& w, const char* key, int v) {
    if (Preferences* p = prefsOf(w)) p->setInt(key, v);
}

void showComponent(Component* c) {
    if (c) c->gameObject().setActive(true);
}

vk::Toggle* childToggle(GameObject& o, const char* name) {
    GameObject* c = o.findChild(name);
    return c ? c->getComponent<vk::Toggle>() : nullptr;
}

}  // namespace

void RouteSelectionMenu::DrawScreen() {
    Show();
    Init();
}

void RouteSelectionMenu::Init() {
    if (Dropdown* d = fromDropDown.get()) d->clearOptions();
    if (Dropdown* d = toDropDown.get()) d->clearOptions();
    fromObject = toObject = nullptr;
    graphFault_.clear();
    AllAssetManager* registry = MenuPLM::allAssetManager.get();
    // A missing registry, entry or component leaves routeinfo null. That is no error here:
    // ButtonArrangement then lists no station and the screen shows why there is no journey.
    GameObject* info = registry ? registry->Infos[static_cast<size_t>(AssetBundleType::route)].get() : nullptr;
    routeinfo = info ? info->getComponent<Routeinfo>() : nullptr;
    BottomBarItems();
    // The title art's button always leads to the main menu.
    if (GameObject* g = titleButton()) bindClick(g->getComponent<Button>(), [this] { BackButton(1); });
    setShown(betweenRoutes, false);
    ButtonArrangement();
    Forecasting();
    // Any other previous menu leaves previousmenu as it was, so coming back from a detour, such as
    // the store, does not change where back leads.
    if (UIManager* ui = uiManager(); ui && ui->previousMenu == MenuType::TrainSelectionMenu)
        previousmenu = MenuType::TrainSelectionMenu;
}

void RouteSelectionMenu::BottomBarItems() {
    bottomBar = MenuScreen::bottomBar();
    if (!bottomBar) return;
    bottomBar->gameObject().setActive(true);
    setShown(bottomBar->select, true);
    if (Text* caption = bottomBar->bottomBarText.get()) {
        caption->gameObject().setActive(true);
        caption->setText("STATION");
    }
    if (GameObject* select = bottomBar->select.get()) {
        if (Text* label = childText(*select, "select")) label->setText("Play");
        bindClick(select->getComponent<Button>(), [this] { SelectBtn(); });
    }
    if (GameObject* back = bottomBar->back.get()) bindClick(back->getComponent<Button>(), [this] { BackButton(0); });
}

void RouteSelectionMenu::ButtonArrangement() {
    fromRoutes.clear();
    Dropdown* from = fromDropDown.get();
    if (from) from->clearOptions();
    if (!routeinfo) {
        // fromRoutes is empty at this point, so the call takes DropDown's branch for a missing
        // origin, which also clears the TO list, the path and the stop items of an earlier visit.
        DropDown(1);
        return;
    }
    std::vector<CityClass*> nodes = stationNodes(*routeinfo);
    // The flags sit on the station nodes themselves and outlast a visit, so they are reset before
    // this visit's route and downloads are judged.
    for (CityClass* n : nodes) n->isAvailable = false;
    log::info("citycount " + std::to_string(nodes.size()));
    const int R = prefInt(world(), "Route");
    const int G = Game::gameData ? static_cast<int>(Game::gameData->route) : 0;
    std::vector<std::string> options;
    for (CityClass* node : nodes) {
        if (!isSelectable(*node)) continue;
        // A built-in route counts when its label equals the stored Route. Other routes count while
        // the record's route value is 1: a stored one settles the node as available and ends the
        // loop, one not stored withdraws what an earlier label gave. With Route 2 and labels 2
        // (built in) and 5 (not stored), the node turns available at 2 and unavailable at 5.
        for (int r : node->route_id) {
            AssetBundleClass* d = routeDescriptor(*routeinfo, r);
            if (!d) continue;  // a label naming no route entry changes nothing
            if (d->downloadState == DownloadState::built_in) {
                if (r == R) node->isAvailable = true;
            } else if (G == 1) {
                if (isStored(*d)) {
                    node->isAvailable = true;
                    break;
                }
                node->isAvailable = false;
            }
        }
        if (node->isAvailable) {
            fromRoutes.push_back(node);
            options.push_back(stationDisplayName(*node));
        }
    }
    if (from) {
        from->addOptions(options);
        // Clearing first keeps a single handler however often the screen is drawn.
        from->onValueChanged.clear();
        from->onValueChanged.subscribe([this](int) { DropDown(1); });
        int p = prefInt(world(), "FromRoutes");
        int n = static_cast<int>(fromRoutes.size());
        // The list may have shrunk since the position was stored: with three stations a stored 7
        // becomes 2. With none the result is -1, and DropDown(1) then finds no origin.
        if (p > n - 1) p = n - 1;
        from->setValue(p);
    }
    // Called outright so that the TO list is filled even if setting the value reported no change.
    DropDown(1);
}

void RouteSelectionMenu::DropDown(int m, int) {
    Dropdown* from = fromDropDown.get();
    Dropdown* to = toDropDown.get();
    if (m == 1) {
        int p = from ? from->value() : 0;
        // No station to start from: nothing to list, search or hand over.
        if (p < 0 || static_cast<size_t>(p) >= fromRoutes.size()) {
            fromObject = toObject = nullptr;
            toRoutes.clear();
            toRoutesAvailable.clear();
            CityList_Route.clear();
            if (to) to->clearOptions();
            Toggle();
            showJourneyState();
            return;
        }
        fromObject = fromRoutes[static_cast<size_t>(p)];
        setPref(world(), "FromRoutes", p);
        if (to) to->clearOptions();
        toRoutes.clear();
        // If the search throws, toRoutes stays empty as cleared above, so the TO list comes out
        // empty and DropDown(2) drops the destination.
        try {
            toRoutes = reachableStations(*fromObject);
        } catch (const StationGraphError& e) {
            graphFault_ = graphNotice(e);
            menuNotice(world(), graphFault_);
        }
        toRoutesAvailable.clear();
        std::vector<std::string> options;
        for (CityClass* s : toRoutes) {
            // A depot lies on the line but is never a destination.
            if (!isSelectable(*s)) continue;
            // Being reachable is not enough; the two stations must share a route label. From a
            // start labelled 1 and 3, a station labelled 3 is listed and one labelled only 2 is
            // not.
            for (int a : s->route_id)
                for (int b : fromObject->route_id)
                    if (a == b) {
                        toRoutesAvailable.push_back(s);
                        options.push_back(stationDisplayName(*s));
                    }
        }
        int n = static_cast<int>(options.size());
        int q = prefInt(world(), "ToRoutes");
        int position = to ? to->value() : 0;
        // A stored position at or past the end selects the last entry: with three options both 2
        // and 5 give 2. Below that, the name chosen last is looked up, because the same station
        // can sit at another position in a new list; if it is absent the dropdown's present value
        // stays. The stored position itself is used only while no name is known. With no options
        // the position is -1 and nothing is stored.
        if (q >= n - 1) {
            position = n - 1;
            if (n > 0) setPref(world(), "ToRoutes", n - 1);
        } else if (!toRoute.empty()) {
            for (int i = 0; i < n; ++i)
                if (options[static_cast<size_t>(i)] == toRoute) {
                    setPref(world(), "ToRoutes", i);
                    position = i;
                }
        } else {
            position = q;
        }
        if (to) {
            to->addOptions(options);
            to->setValue(position);
        }
        // Brings the path and stops in line with the new list at once, without relying on a change
        // event from setValue.
        DropDown(2);
        if (to) {
            // DropDown(1) runs again at every change of the start, so the old handler is removed
            // before the new one is added.
            to->onValueChanged.clear();
            to->onValueChanged.subscribe([this](int) { DropDown(2); });
        }
        if (from) from->refreshShownValue();
        showJourneyState();
        return;
    }
    if (m == 2) {
        int t = to ? to->value() : 0;
        // Covers an empty TO list, where the value can be -1, as well as a missing origin; the
        // path and stop items go with the destination.
        if (!fromObject || t < 0 || static_cast<size_t>(t) >= toRoutesAvailable.size()) {
            toObject = nullptr;
            CityList_Route.clear();
            Toggle();
            showJourneyState();
            return;
        }
        toObject = toRoutesAvailable[static_cast<size_t>(t)];
        setPref(world(), "ToRoutes", t);
        try {
            searchStationPath(*fromObject, *toObject, CityList_Route);
        } catch (const StationGraphError& e) {
            // The search writes into CityList_Route directly and may have thrown halfway, and
            // Toggle below would build stops from whatever is left in it.
            CityList_Route.clear();
            graphFault_ = graphNotice(e);
            menuNotice(world(), graphFault_);
        }
        Toggle();
        if (to) {
            // The caption is refreshed before it is read, so toRoute takes the entry now chosen.
            // DropDown(1) compares this text with the option texts when the start changes.
            to->refreshShownValue();
            if (Text* caption = to->captionText.get()) toRoute = caption->value();
        }
        showJourneyState();
    }
}

void RouteSelectionMenu::Toggle() {
    // Hidden during the rebuild and shown again further down if a journey exists.
    setShown(stop, false);
    routeDownload.clear();
    for (auto& item : toggleList)
        if (GameObject* g = item.get()) world().destroy(*g);
    toggleList.clear();
    stopStations.clear();
    if (!CityList_Route.empty() && stopSampleListButton && toggleParent) {
        const auto& path = CityList_Route.front().cities;
        // The first and last stations are the start and destination, not stops: a path of five
        // gives items for 1, 2 and 3, a path of two gives none. Writing k + 1 < size avoids the
        // unsigned wrap of size - 1 on an empty path.
        for (size_t k = 1; k + 1 < path.size(); ++k) {
            CityClass* station = path[k];
            // A depot lies on the line but is never a stop.
            if (!isSelectable(*station)) continue;
            GameObject& item = world().instantiate(*stopSampleListButton, &toggleParent->transform());
            item.setName(station->name());
            item.setActive(true);
            if (Text* label = childText(item, "Label")) label->setText(stationDisplayName(*station));
            // Inside this class plain Toggle names the method, so the component type needs its
            // namespace.
            if (vk::Toggle* t = childToggle(item, "angle0")) {
                t->setIsOn(true);
                t->setInteractable(true);
            }
            item.transform().setLocalScale({1, 1, 1});
            // Pushed as a pair, depots having been skipped for both, because SelectBtn finds the
            // station of item k at stopStations[k].
            toggleList.push_back(&item);
            stopStations.push_back(station);
        }
    }
    // A direct journey shows the area too, with the count 0 and, through the unbinding below, no
    // panel to open.
    setShown(stop, hasJourney());
    bindClick(stopButton, nullptr);
    bindClick(close, nullptr);
    if (toggleList.empty()) {
        if (Text* t = stoptext.get()) t->setText("0");
    } else {
        bindClick(stopButton, [this] { DisplayBetweenRoute(1); });
        bindClick(close, [this] { DisplayBetweenRoute(0); });
        if (Text* t = stoptext.get()) t->setText(std::to_string(toggleList.size()));
    }
}

int RouteSelectionMenu::stopsOn() const {
    int on = 0;
    for (auto& item : toggleList)
        if (GameObject* g = item.get())
            if (vk::Toggle* t = childToggle(*g, "angle0"); t && t->isOn()) ++on;
    return on;
}

void RouteSelectionMenu::DisplayBetweenRoute(int open) {
    if (GameObject* list = stopList.get()) list->setActive(!list->activeSelf());
    setShown(betweenRoutes, open == 1);
    // The count is refreshed on closing, once the toggles have been changed: four stops with one
    // switched off show 3.
    if (open == 0)
        if (Text* t = stoptext.get()) t->setText(std::to_string(stopsOn()));
}

void RouteSelectionMenu::showJourneyState() {
    if (Text* t = noJourney.get()) {
        // A missing start is named before a missing destination, since without the first there
        // cannot be the second. A graph fault goes before both.
        const char* why = !fromObject ? kNoFrom : !toObject ? kNoTo : nullptr;
        std::string shown = !graphFault_.empty() ? graphFault_ : why ? why : "";
        t->setText(shown);
        t->gameObject().setActive(!shown.empty());
    }
}

void RouteSelectionMenu::Forecasting() {
    bindClick(weatherPrev, [this] { WeatherSelection(-1); });
    bindClick(weatherNext, [this] { WeatherSelection(1); });
    bindClick(timeNext, [this] { TimeSelection(1); });
    bindClick(timeprev, [this] { TimeSelection(-1); });
    // Step 0 moves nothing; it shows the stored value and brings it into range.
    WeatherSelection(0);
    TimeSelection(0);
}

void RouteSelectionMenu::carousel(int step, const char* key, const std::vector<AssetPath>& images, UiImage* icon,
                                  Text* label, bool weather) {
    const int n = static_cast<int>(images.size());
    int v = prefInt(world(), key);
    // A stored value beyond the pictures (an older build offered more) is
    // brought back into the carousel, which is what the run and the loading
    // screen then read.
    int kept = n == 0 ? 0 : std::clamp(v, 0, n - 1);
    // Steps wrap around: with four pictures 3 goes on to 0 and 0 goes back to 3. The clamp comes
    // first, so a stored 9 stepped forward becomes 3 and then 0. Without pictures the value stays
    // 0.
    if (step == -1)
        kept = kept <= 0 ? std::max(n - 1, 0) : kept - 1;
    else if (step == 1)
        kept = kept >= n - 1 ? 0 : kept + 1;
    // Besides a step or a correction, a key not yet present is written too, so the value shown is
    // also the one SelectBtn reads later.
    if (kept != v || step != 0 || !(prefsOf(world()) && prefsOf(world())->hasKey(key))) setPref(world(), key, kept);
    if (icon) {
        if (n > 0)
            icon->setSprite(Sprite::fromAsset(images[static_cast<size_t>(kept)].path));
        else
            icon->clearSprite();
    }
    if (label)
        label->setText(std::string(weather ? enumName(static_cast<Weather>(kept))
                                           : enumName(static_cast<TimeOfDay>(kept))));
}

void RouteSelectionMenu::WeatherSelection(int step) {
    showComponent(weatherPrev.get());
    showComponent(weatherNext.get());
    carousel(step, "weather", weatherImages, weatherIcon.get(), weatherlabel.get(), true);
}

void RouteSelectionMenu::TimeSelection(int step) {
    showComponent(timeprev.get());
    showComponent(timeNext.get());
    carousel(step, "time", timeImages, timeIcon.get(), timeLabel.get(), false);
}

void RouteSelectionMenu::SelectBtn() {
    GameData* record = Game::gameData.get();
    if (!record) return;
    if (!hasJourney()) {
        // Names the reason in the same order as showJourneyState, so the notice and the text on
        // the screen agree.
        menuNotice(world(), !graphFault_.empty() ? graphFault_ : !fromObject ? kNoFrom : kNoTo);
        return;
    }
    // Read before clearing: clearing ends the stop items' owner screen.
    std::vector<StationEnum> journey{static_cast<StationEnum>(fromObject->stationid)};
    // The journey holds the start, the stops still switched on in path order, and the destination:
    // start 4, stops 6 (off) and 7 (on), destination 9 give 4, 7, 9.
    for (size_t k = 0; k < toggleList.size(); ++k)
        if (GameObject* g = toggleList[k].get())
            if (vk::Toggle* t = childToggle(*g, "angle0"); t && t->isOn())
                journey.push_back(static_cast<StationEnum>(stopStations[k]->stationid));
    journey.push_back(static_cast<StationEnum>(toObject->stationid));
    std::vector<CityClass*> from = fromRoutes;
    // ClearScreen empties the record's stationId, so the journey must be written after this call
    // or it would be lost.
    ClearScreen();
    // The carousels keep their choice in the preference store, not in a field, so it is read from
    // there.
    record->weather = static_cast<Weather>(prefInt(world(), "weather"));
    record->time = static_cast<TimeOfDay>(prefInt(world(), "time"));
    /*AISTATIONS*/ // Game::AI_Stations.clear();
    record->stationId = journey;
    for (CityClass* c : from)
        for (int r : c->route_id)
            if (r == static_cast<int>(record->route)) (void)c; // AISTATIONS Game::AI_Stations.push_back(c);
    if (AllAssetManager* registry = MenuPLM::allAssetManager.get())
        if (AssetBundleClass* d = registry->GetAssetFromID(record->train.ID))
            if (auto* engine = d->getComponent<EngineClass>()) engine->jobType = JobType::Passenger;
    if (UIManager* ui = uiManager()) ui->DrawMenu(MenuType::LoadingScreen);
}

void RouteSelectionMenu::BackButton(int isMenu) {
    ClearScreen();
    if (UIManager* ui = uiManager()) ui->DrawMenu(isMenu == 1 ? MenuType::MainMenu : previousmenu);
}

void RouteSelectionMenu::DownloadBtn(int k) {
    ClearScreen();
    UIManager* ui = uiManager();
    if (!ui) return;
    // The downloads list takes routeDownload when it lands; nothing fills it.
    ui->DrawMenu(k == -1 ? MenuType::DownloadList : MenuType::DownloadManager);
}

void RouteSelectionMenu::ClearScreen() {
    setShown(MyMenu::MenuSceneCamera, false);
    // Leaving by back or to the store therefore leaves no journey behind, and QuickModeMenu
    // refuses to begin until one is set again.
    if (Game::gameData) Game::gameData->stationId.clear();
    // The handlers capture this screen and would run DropDown on a change made after it was left.
    if (Dropdown* d = fromDropDown.get()) d->onValueChanged.clear();
    if (Dropdown* d = toDropDown.get()) d->onValueChanged.clear();
    // Asked for afresh, because the bottomBar field is null until BottomBarItems has run.
    if (BottomBar* bar = MenuScreen::bottomBar()) {
        if (GameObject* s = bar->select.get()) bindClick(s->getComponent<Button>(), nullptr);
        if (GameObject* b = bar->back.get()) bindClick(b->getComponent<Button>(), nullptr);
    }
    MenuScreen::ClearScreen();
}

VK_REGISTER_COMPONENT(RouteSelectionMenu)

}  // namespace vk
