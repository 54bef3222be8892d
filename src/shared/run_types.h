#pragma once
// Enumerations of a chosen run that the menus, the game scene, the trains and
// the catalogue share. The numeric values are part of the data contract.

#include <cstdint>

#include "platform/core/registry.h"

namespace vk {

enum class TimeOfDay : int32_t { Morning = 0, Noon = 1, Evening = 2, Night = 3, None = 4 };
enum class Weather : int32_t { Clear = 0, Overcast = 1, Rain = 2, Fog = 3, None = 4 };
enum class Route : int32_t { Mumbai = 0, Chennai = 1 };

// The stations of both routes; the values are the station ids of the
// platforms, the station graph and a train's target.
enum class StationEnum : int32_t {
    Dummy = 0,
    Chhatrapati_Shivaji_Terminus = 1,
    Byculla = 2,
    Dadar = 3,
    Kurla = 4,
    Mumbai_Shed = 5,
    Ghatkopar = 6,
    Thane = 7,
    Dombivli = 8,
    Kalyan_Junction = 9,
    Tambaram = 10,
    Tambaram_Shed = 11,
    Chrompet = 12,
    Tirusulam = 13,
    Guindy = 14,
    Mambalam = 15,
    Nungambakkam = 16,
    Egmor = 17,
    Park = 18,
    Harbor = 19,
    Chennai_Beach = 20,
};

}  // namespace vk

VK_ENUM_NAMES(vk::TimeOfDay, {vk::TimeOfDay::Morning, "Morning"}, {vk::TimeOfDay::Noon, "Noon"},
              {vk::TimeOfDay::Evening, "Evening"}, {vk::TimeOfDay::Night, "Night"}, {vk::TimeOfDay::None, "None"})
VK_ENUM_NAMES(vk::Weather, {vk::Weather::Clear, "Clear"}, {vk::Weather::Overcast, "Overcast"},
              {vk::Weather::Rain, "Rain"}, {vk::Weather::Fog, "Fog"}, {vk::Weather::None, "None"})
VK_ENUM_NAMES(vk::Route, {vk::Route::Mumbai, "Mumbai"}, {vk::Route::Chennai, "Chennai"})
VK_ENUM_NAMES(vk::StationEnum, {vk::StationEnum::Dummy, "Dummy"},
              {vk::StationEnum::Chhatrapati_Shivaji_Terminus, "Chhatrapati_Shivaji_Terminus"},
              {vk::StationEnum::Byculla, "Byculla"}, {vk::StationEnum::Dadar, "Dadar"},
              {vk::StationEnum::Kurla, "Kurla"}, {vk::StationEnum::Mumbai_Shed, "Mumbai_Shed"},
              {vk::StationEnum::Ghatkopar, "Ghatkopar"}, {vk::StationEnum::Thane, "Thane"},
              {vk::StationEnum::Dombivli, "Dombivli"}, {vk::StationEnum::Kalyan_Junction, "Kalyan_Junction"},
              {vk::StationEnum::Tambaram, "Tambaram"}, {vk::StationEnum::Tambaram_Shed, "Tambaram_Shed"},
              {vk::StationEnum::Chrompet, "Chrompet"}, {vk::StationEnum::Tirusulam, "Tirusulam"},
              {vk::StationEnum::Guindy, "Guindy"}, {vk::StationEnum::Mambalam, "Mambalam"},
              {vk::StationEnum::Nungambakkam, "Nungambakkam"}, {vk::StationEnum::Egmor, "Egmor"},
              {vk::StationEnum::Park, "Park"}, {vk::StationEnum::Harbor, "Harbor"},
              {vk::StationEnum::Chennai_Beach, "Chennai_Beach"})
