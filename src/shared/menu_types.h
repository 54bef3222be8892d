#pragma once
// The menu screens. A value is also the index of the screen's object in the
// screen switcher's list (`UIManager::MenuList`), so the numbers are a data
// contract of the menu scene.

#include <cstdint>

#include "platform/core/registry.h"

namespace vk {

enum class MenuType : int32_t {
    MainMenu = 0,
    TrainSelectionMenu = 1,
    Playnow = 2,
    OptionsMenu = 3,
    DownloadManager = 4,  // the store
    CarrierSelectionMenu = 5,
    CareerLevelSelection = 6,
    RouteSelectionMenu = 7,
    DownloadManagerList = 8,     // no draw step
    DownloadManagerDetails = 9,  // no draw step
    LoadingScreen = 10,
    DownloadList = 11,
};

inline constexpr int kMenuTypeCount = 12;

}  // namespace vk

VK_ENUM_NAMES(vk::MenuType, {vk::MenuType::MainMenu, "MainMenu"},
              {vk::MenuType::TrainSelectionMenu, "TrainSelectionMenu"}, {vk::MenuType::Playnow, "Playnow"},
              {vk::MenuType::OptionsMenu, "OptionsMenu"}, {vk::MenuType::DownloadManager, "DownloadManager"},
              {vk::MenuType::CarrierSelectionMenu, "CarrierSelectionMenu"},
              {vk::MenuType::CareerLevelSelection, "CareerLevelSelection"},
              {vk::MenuType::RouteSelectionMenu, "RouteSelectionMenu"},
              {vk::MenuType::DownloadManagerList, "DownloadManagerList"},
              {vk::MenuType::DownloadManagerDetails, "DownloadManagerDetails"},
              {vk::MenuType::LoadingScreen, "LoadingScreen"}, {vk::MenuType::DownloadList, "DownloadList"})
