// The quick mode screen: time and weather buttons and the begin button.

#include "menus/quick_mode_menu.h"

#include <algorithm>

#include "content/game_data.h"
#include "menus/menu_bars.h"
#include "menus/play_now.h"
#include "menus/ui_manager.h"
#include "platform/core/world.h"
#include "platform/media/input.h"
#include "platform/system/prefs.h"
#include "scene/game.h"

namespace vk {

// Drives a picker of two button rows whose choices live as indices in timeValue and weatherValue,
// are written to the preference store at each selection and reach Game::gameData when the run
// begins. DrawScreen runs Init before it shows the screen; Init relabels and binds the shared
// bottom bar, and TimeWeatherInit restores the stored indices through the same Select methods a
// click uses. BeginBtn needs a journey already in the record, since nothing here writes stations.
// The ways out clear this screen first and then ask the UIManager for the next menu.
void QuickModeMenu::describe(Fields<QuickModeMenu>& f) {
    f.field("time_btns", &QuickModeMenu::time_btns)
        .field("weather_btns", &QuickModeMenu::weather_btns)
        .field("noJourney", &QuickModeMenu::noJourney);
}

namespace {

constexpr Color bytes(int r, int g, int b, int a) { return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f}; }
const Color kChosen = bytes(255, 214, 90, 255);
const Color kOther = bytes(255, 255, 255, 255);

// The value a row of n buttons can show: a stored one beyond the row (an
// older build offered more) is brought within it.
int withinRow(int v, size_t n) { return n == 0 ? 0 : std::clamp(v, 0, static_cast<int>(n) - 1); }

}  // namespace

void QuickModeMenu::DrawScreen() {
    Init();
    Show();
}

void QuickModeMenu::Init() {
    bottomBar = MenuScreen::bottomBar();
    if (bottomBar) {
        bottomBar->gameObject().setActive(true);
        setShown(bottomBar->select, true);
        // RouteSelectionMenu shows and writes this same caption, so it is hidden here; otherwise
        // its STATION text could stay on the bar.
        if (Text* caption = bottomBar->bottomBarText.get()) caption->gameObject().setActive(false);
        if (GameObject* select = bottomBar->select.get()) {
            // The bar's label child is "select"; "label" is kept for a bar
            // authored with that name.
            GameObject* label = select->findChild("label");
            if (!label) label = select->findChild("select");
            if (Text* t = label ? label->getComponent<Text>() : nullptr) t->setText("Begin");
            bindClick(select->getComponent<Button>(), [this] { BeginBtn(); });
        }
    }
    TimeWeatherInit();
    if (Text* t = noJourney.get()) {
        // The same test as in BeginBtn, a null record included, but made once when the screen is
        // drawn.
        bool none = !Game::gameData || Game::gameData->stationId.empty();
        t->setText(none ? kNoJourney : "");
        t->gameObject().setActive(none);
    }
}

void QuickModeMenu::TimeWeatherInit() {
    Preferences* prefs = world().service<Preferences>();
    // With four time buttons a stored 6 becomes 3 and a stored -2 becomes 0; without a Preferences
    // service the value is 0.
    timeValue = withinRow(prefs ? prefs->getInt("gamedata_time") : 0, time_btns.size());
    weatherValue = withinRow(prefs ? prefs->getInt("gamedata_weather") : 0, weather_btns.size());
    for (size_t i = 0; i < time_btns.size(); ++i)
        if (GameObject* b = time_btns[i].get())
            bindClick(b->getComponent<Button>(), [this, i] { SelectTime(static_cast<int>(i)); });
    for (size_t i = 0; i < weather_btns.size(); ++i)
        if (GameObject* b = weather_btns[i].get())
            bindClick(b->getComponent<Button>(), [this, i] { SelectWeather(static_cast<int>(i)); });
    // Selecting the restored index colours the row and also writes it back, so a value that had to
    // be clamped is corrected in the store too.
    SelectTime(timeValue);
    SelectWeather(weatherValue);
}

void QuickModeMenu::SelectTime(int i) {
    timeValue = i;
    // The whole row is repainted, so the earlier choice loses its colour without having to be
    // remembered.
    for (size_t k = 0; k < time_btns.size(); ++k)
        if (GameObject* b = time_btns[k].get())
            if (GameObject* label = b->findChild("text"))
                if (Text* t = label->getComponent<Text>()) t->setColor(static_cast<int>(k) == i ? kChosen : kOther);
    if (Preferences* prefs = world().service<Preferences>()) prefs->setInt("gamedata_time", i);
}

void QuickModeMenu::SelectWeather(int i) {
    weatherValue = i;
    for (size_t k = 0; k < weather_btns.size(); ++k)
        if (GameObject* b = weather_btns[k].get())
            if (UiImage* img = b->getComponent<UiImage>()) img->setColor(static_cast<int>(k) == i ? kChosen : kOther);
    if (Preferences* prefs = world().service<Preferences>()) prefs->setInt("gamedata_weather", i);
}

void QuickModeMenu::BeginBtn() {
    GameData* record = Game::gameData.get();
    // The loading screen shows the journey's first and last station.
    if (!record || record->stationId.empty()) {
        menuNotice(world(), kNoJourney);
        return;
    }
    // The record is touched only past the refusal above, so a refused Begin leaves its time and
    // weather alone.
    record->time = static_cast<TimeOfDay>(timeValue);
    record->weather = static_cast<Weather>(weatherValue);
    // These handlers capture this screen, and the bar is shared with other screens, so they are
    // dropped before the loading screen is drawn.
    if (bottomBar)
        if (GameObject* select = bottomBar->select.get()) bindClick(select->getComponent<Button>(), nullptr);
    for (auto& b : time_btns)
        if (GameObject* g = b.get()) bindClick(g->getComponent<Button>(), nullptr);
    for (auto& b : weather_btns)
        if (GameObject* g = b.get()) bindClick(g->getComponent<Button>(), nullptr);
    ClearScreen();
    if (UIManager* ui = uiManager()) ui->DrawMenu(MenuType::LoadingScreen);
}

void QuickModeMenu::BackButton() {
    if (bottomBar)
        if (GameObject* select = bottomBar->select.get()) bindClick(select->getComponent<Button>(), nullptr);
    ClearScreen();
    if (UIManager* ui = uiManager()) ui->DrawMenu(ui->previousMenu);
}

void QuickModeMenu::RouteDownload() {
    ClearScreen();
    if (UIManager* ui = uiManager()) ui->DrawMenu(MenuType::DownloadManager);
}

void QuickModeMenu::ClearScreen() { MenuScreen::ClearScreen(); }

void QuickModeMenu::update() {
    MenuScreen::update();
    // Key A counts only while the screen is visible; the base update above runs either way.
    if (!gameObject().activeInHierarchy()) return;
    Input* input = world().service<Input>();
    if (input && input->keyPressed(Key::A)) {
        currentBtn = 1;
        RouteDownload();
    }
}

VK_REGISTER_COMPONENT(QuickModeMenu)

}  // namespace vk
