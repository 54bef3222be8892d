/*
 * Defines the enumerations that describe a run, from its time, weather and route to its career
 * progress and stations, and gives each one a table of names. They are scoped int32_t enums with
 * explicit numbers, so a value needs a cast to serve as a number or an index, and inserting an
 * entry does not shift the others. The name tables follow outside the namespace and have to be
 * kept in step with the enumerators by hand. Nothing here checks a number that is cast to one of
 * these types.
 */
#pragma once
// Enumerations of a chosen run that the menus, the game scene, the trains and
// the catalogue share. The numeric values are part of the data contract.

#include <cstdint>

#include "platform/core/registry.h"

namespace vk {

// None comes last, so zero is a real choice: TimeOfDay{} is Morning, and the absence of a time has
// to be set explicitly as None (4).
enum class TimeOfDay : int32_t { Morning = 0, Noon = 1, Evening = 2, Night = 3, None = 4 };
// Laid out like TimeOfDay: Weather{} is Clear, and code that runs over the real weathers must stop
// at Fog (3), before None.
enum class Weather : int32_t { Clear = 0, Overcast = 1, Rain = 2, Fog = 3, None = 4 };
// There is no None here, so a zeroed Route reads as Mumbai. A cast from 2 is legal C++ but matches
// neither enumerator.
enum class Route : int32_t { Mumbai = 0, Chennai = 1 };
// How the run was chosen; only playnow and career_mode are ever assigned.
enum class GameMode : int32_t { playnow = 0, custom_mode = 1, express_mode = 2, career_mode = 3 };
// The career experience being played.
enum class ExperiencesType : int32_t {
    // Here None is zero, unlike in TimeOfDay and Weather, so ExperiencesType{} means no
    // experience. Numbers must not be carried between these types: 4 is None there but Rain here.
    None = 0,
    Early_Morning = 1,
    Rush_Hour = 2,
    Ladies_Only = 3,
    // Separate from Weather::Rain, which is 2; the enums are scoped, so both names can exist and
    // comparing them directly does not compile.
    Rain = 4,
    Last_Local = 5,
    Dabbawala = 6,
    Match_Day = 7,
    Fast_Service = 8,
    Rail_Roko = 9,
    Maintenance = 10,
    EMU_Shed = 11,
    Vendors = 12,
    Visarjan = 13,
    RoundTrip = 14,
    Pongal = 15,
    Jallikattu = 16,
    Chennai_Port = 17,
    Rail_Mariyal = 18,
};

// A career sub-level: Unlock means still locked.
enum class CompletionState : int32_t { Playable = 0, Finished = 1, Unlock = 2 };

// The stations of both routes; the values are the station ids of the
// platforms, the station graph and a train's target.
enum class StationEnum : int32_t {
    // A zeroed station id reads as this value and not as the first named station, which starts at
    // 1.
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
    // The numbering runs on from Kalyan_Junction (9) instead of restarting, so an id is unique
    // across both routes and identifies a station without its Route.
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

// These tables stand in the global namespace, hence the vk:: on every name. Each string repeats
// its enumerator's exact spelling, "Egmor" included, so a rename has to change both, and a new
// enumerator needs its own pair here.
VK_ENUM_NAMES(vk::TimeOfDay, {vk::TimeOfDay::Morning, "Morning"}, {vk::TimeOfDay::Noon, "Noon"},
              {vk::TimeOfDay::Evening, "Evening"}, {vk::TimeOfDay::Night, "Night"}, {vk::TimeOfDay::None, "None"})
VK_ENUM_NAMES(vk::Weather, {vk::Weather::Clear, "Clear"}, {vk::Weather::Overcast, "Overcast"},
              {vk::Weather::Rain, "Rain"}, {vk::Weather::Fog, "Fog"}, {vk::Weather::None, "None"})
VK_ENUM_NAMES(vk::GameMode, {vk::GameMode::playnow, "playnow"}, {vk::GameMode::custom_mode, "custom_mode"},
              {vk::GameMode::express_mode, "express_mode"}, {vk::GameMode::career_mode, "career_mode"})
VK_ENUM_NAMES(vk::ExperiencesType, {vk::ExperiencesType::None, "None"},
              {vk::ExperiencesType::Early_Morning, "Early_Morning"}, {vk::ExperiencesType::Rush_Hour, "Rush_Hour"},
              {vk::ExperiencesType::Ladies_Only, "Ladies_Only"}, {vk::ExperiencesType::Rain, "Rain"},
              {vk::ExperiencesType::Last_Local, "Last_Local"}, {vk::ExperiencesType::Dabbawala, "Dabbawala"},
              {vk::ExperiencesType::Match_Day, "Match_Day"}, {vk::ExperiencesType::Fast_Service, "Fast_Service"},
              {vk::ExperiencesType::Rail_Roko, "Rail_Roko"}, {vk::ExperiencesType::Maintenance, "Maintenance"},
              {vk::ExperiencesType::EMU_Shed, "EMU_Shed"}, {vk::ExperiencesType::Vendors, "Vendors"},
              {vk::ExperiencesType::Visarjan, "Visarjan"}, {vk::ExperiencesType::RoundTrip, "RoundTrip"},
              {vk::ExperiencesType::Pongal, "Pongal"}, {vk::ExperiencesType::Jallikattu, "Jallikattu"},
              {vk::ExperiencesType::Chennai_Port, "Chennai_Port"},
              {vk::ExperiencesType::Rail_Mariyal, "Rail_Mariyal"})
VK_ENUM_NAMES(vk::Route, {vk::Route::Mumbai, "Mumbai"}, {vk::Route::Chennai, "Chennai"})
VK_ENUM_NAMES(vk::CompletionState, {vk::CompletionState::Playable, "Playable"},
              {vk::CompletionState::Finished, "Finished"}, {vk::CompletionState::Unlock, "Unlock"})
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
