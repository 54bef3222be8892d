#pragma once
// The catalogue records: the descriptor of every catalogue entry, info and
// the catalogue root (AssetBundleClass), the six info components, the entry
// records of each kind, career chapter data, the scenery detail records of a
// route and TierData. They hold authored data only; the registry
// (AllAssetManager) answers the lookups and the bundle service loads content.
//
// Shape: the catalogue root ("gameinfo") has six children in AssetBundleType
// order, each carrying the descriptor of one catalogue info; a loaded info is
// an object with its info component whose direct children are the entries
// (an AssetBundleClass and the record of its kind each).

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/object.h"
#include "platform/core/registry.h"

namespace vk {

enum class AssetBundleType : int32_t { engine = 0, coach = 1, chapter = 2, sound = 3, route = 4, express = 5, none = 6 };
enum class DownloadState : int32_t { built_in = 0, not_downloaded = 1, fully_downloaded = 2 };
// The lifetime of a loaded bundle, given with each load request.
enum class BundleType : int32_t { Permanent = 0, Temporary = 1, Manual = 2 };
enum class JobType : int32_t { Passenger = 0, Goods = 1, Mixed = 2, Shunting = 3 };
enum class MotiveType : int32_t { D = 0, C = 1, A = 2 };
enum class CoachType : int32_t { Passenger = 0, Goods = 1 };
enum class ExpressType : int32_t { important = 0, oridinary = 1 };
enum class AssetTypeEnum : int32_t {
    terrains = 0, buildings = 1, trees = 2, props = 3, essentials = 4, stations = 5, vegetations = 6,
    specials = 7, people = 8
};
enum class category : int32_t { environment = 0, train = 1, addlTrain = 2 };

// The descriptor of a catalogue entry, of a catalogue info and of the root.
// `local_link` is the resource path of a built-in entry's template, or the
// folder of a downloadable entry's stored file below "assets/" (empty or
// ending with "/": it is joined to `asset_name` with nothing between).
class AssetBundleClass : public Component {
    VK_COMPONENT(AssetBundleClass)
public:
    static void describe(Fields<AssetBundleClass>& f);

    DownloadState downloadState = DownloadState::built_in;
    AssetBundleType assetType = AssetBundleType::none;
    int32_t id = 0;
    int32_t version = 0;
    int32_t supported_bundle_version = 0;
    std::string server_link;
    std::string local_link;
    std::string asset_name;
    bool isThumbnail = false;
    AssetPath ThumbnailImage;
    float file_size = 0;  // megabytes, shown to the player
    std::string description;
    // The exact size in bytes and the SHA-256 (lower-case hex) of the
    // entry's bundle as the content server serves it; a download is capped
    // at the size and refused unless its hash matches. Empty for built-in
    // entries.
    int64_t bundle_bytes = 0;
    std::string bundle_sha256;
};

// ---- Entry records

class EngineClass : public Component {
    VK_COMPONENT(EngineClass)
public:
    static void describe(Fields<EngineClass>& f);
    JobType jobType = JobType::Passenger;
    MotiveType motiveType = MotiveType::D;
    std::string speedValue, powerValue, serviceValue, operatorValue;
    std::string nameValue;  // the engine's display name
    std::string jobValue;
    int32_t maxspeed = 0;
    std::string description;
    bool locked = false;
    bool IsExpress = false;
};

class CoachClass : public Component {
    VK_COMPONENT(CoachClass)
public:
    static void describe(Fields<CoachClass>& f);
    CoachType coachType = CoachType::Passenger;
    std::string nameValue;
    std::string description;
    bool locked = false;
};

class ChapterClass : public Component {
    VK_COMPONENT(ChapterClass)
public:
    static void describe(Fields<ChapterClass>& f);
    std::string chapter_name;
    std::string description;
    bool chapterLocked = false;
    std::vector<int32_t> dependencies;
};

class SoundClass : public Component {
    VK_COMPONENT(SoundClass)
public:
    static void describe(Fields<SoundClass>& f);
    int32_t engineID = 0;
    std::string description;
    AssetPath engineClip;
    AssetPath hornClip;
};

class RouteClass : public Component {
    VK_COMPONENT(RouteClass)
public:
    static void describe(Fields<RouteClass>& f);
    std::string name;
    std::string description;
    std::vector<Color> trainColor;
    std::string routeTrainName;
    Color routeColor;
    bool ComingSoon = false;
};

// An AI train composition.
class ExpressClass : public Component {
    VK_COMPONENT(ExpressClass)
public:
    static void describe(Fields<ExpressClass>& f);
    std::string name;
    int32_t engine_id = 0;
    int32_t coach_id = 0;
    int32_t num_of_coaches = 0;
    ExpressType type = ExpressType::important;
};

// ---- Info components (arrays in display order)

class EngineInfo : public Component {
    VK_COMPONENT(EngineInfo)
public:
    static void describe(Fields<EngineInfo>& f);
    std::vector<Ref<EngineClass>> engineClass;  // index = Route value
};

class CoachInfo : public Component {
    VK_COMPONENT(CoachInfo)
public:
    static void describe(Fields<CoachInfo>& f);
    std::vector<Ref<CoachClass>> coachClass;
};

struct CareerLevelUnlocked {
    int32_t unlock_id = 0;
    int32_t chater_id = 0;
    int32_t level_id = 0;
};

class CareerInfo : public Component {
    VK_COMPONENT(CareerInfo)
public:
    static void describe(Fields<CareerInfo>& f);
    std::vector<Ref<ChapterClass>> chapterClass;  // index = chapter (city) index
    std::vector<CareerLevelUnlocked> career_unlocks;
};

class SoundInfo : public Component {
    VK_COMPONENT(SoundInfo)
public:
    static void describe(Fields<SoundInfo>& f);
    std::vector<Ref<SoundClass>> soundClass;
};

class ExpressInfo : public Component {
    VK_COMPONENT(ExpressInfo)
public:
    static void describe(Fields<ExpressInfo>& f);
    std::vector<Ref<ExpressClass>> expressClass;
};

// Routeinfo (with the station graph) is in city_class.h.

// ---- Career chapter data (on a chapter template)

class ChapterData : public Component {
    VK_COMPONENT(ChapterData)
public:
    static void describe(Fields<ChapterData>& f);
    Ref<GameObject> chapterLevelUI;
    std::vector<Ref<GameObject>> male;
    std::vector<Ref<GameObject>> female;
    std::vector<Ref<GameObject>> vendor;
    // The chapter's experiences, each carrying a ChapterExperience.
    std::vector<Ref<GameObject>> levels;
};

// ---- Scenery detail records of a route

// The detail objects of one scenery asset, indexed by detail level.
struct TrackSetDetail {
    std::vector<Ref<GameObject>> details;
};

class AssetDetail : public Component {
    VK_COMPONENT(AssetDetail)
public:
    static void describe(Fields<AssetDetail>& f);
    std::vector<TrackSetDetail> assets;
    AssetTypeEnum assetTypeEnum = AssetTypeEnum::terrains;
};

class RouteAssetType : public Component {
    VK_COMPONENT(RouteAssetType)
public:
    static void describe(Fields<RouteAssetType>& f);
    std::vector<Ref<GameObject>> AssetTypeData;  // each carries an AssetDetail
};

// ---- Records carried by the data without readers

class AssetInfo : public Component {
    VK_COMPONENT(AssetInfo)
public:
    static void describe(Fields<AssetInfo>& f);
    int32_t id = 0;
    category myCategory = category::environment;
    std::vector<int32_t> trainIDs;
};

class ThumbnailInfo : public Component {
    VK_COMPONENT(ThumbnailInfo)
public:
    static void describe(Fields<ThumbnailInfo>& f);
    AssetPath thumbnail;
};

class GameInfo : public Component {
    VK_COMPONENT(GameInfo)
public:
    static void describe(Fields<GameInfo>& f);
    Ref<EngineInfo> engineInfo;
};

struct CitiesClass {};

// Tier table of the menus and the game scene; nothing reads its fields.
class TierData : public Component {
    VK_COMPONENT(TierData)
public:
    static void describe(Fields<TierData>&) {}
    int32_t no_of_tiers = 1;
    int32_t tiers_unlocked = 1;
    int32_t min_cars = 1;
    int32_t max_cars = 6;
    std::vector<std::vector<std::string>> cities;

    // Makes the four lists and fills the first with the tier's stations.
    void Init();

protected:
    void start() override { Init(); }
};

namespace detail {
// Plain records inside component fields: a JSON object with the record's keys.
template <>
struct Codec<TrackSetDetail> {
    static void read(TrackSetDetail& d, const nlohmann::json& v, LoadContext& c);
    static void copy(const TrackSetDetail& s, TrackSetDetail& d, const std::function<Object*(Object*)>& remap) {
        Codec<std::vector<Ref<GameObject>>>::copy(s.details, d.details, remap);
    }
};
template <>
struct Codec<CareerLevelUnlocked> {
    static void read(CareerLevelUnlocked& d, const nlohmann::json& v, LoadContext& c);
    static void copy(const CareerLevelUnlocked& s, CareerLevelUnlocked& d, const std::function<Object*(Object*)>&) {
        d = s;
    }
};
// Reads the keys of a plain record's JSON object; an unknown key or a value
// that is not an object fails with the JSON path.
void readRecord(const nlohmann::json& v, LoadContext& c,
                const std::vector<std::pair<const char*, std::function<void(const nlohmann::json&)>>>& keys);
}  // namespace detail

}  // namespace vk

VK_ENUM_NAMES(vk::AssetBundleType, {vk::AssetBundleType::engine, "engine"}, {vk::AssetBundleType::coach, "coach"},
              {vk::AssetBundleType::chapter, "chapter"}, {vk::AssetBundleType::sound, "sound"},
              {vk::AssetBundleType::route, "route"}, {vk::AssetBundleType::express, "express"},
              {vk::AssetBundleType::none, "none"})
VK_ENUM_NAMES(vk::DownloadState, {vk::DownloadState::built_in, "built_in"},
              {vk::DownloadState::not_downloaded, "not_downloaded"},
              {vk::DownloadState::fully_downloaded, "fully_downloaded"})
VK_ENUM_NAMES(vk::BundleType, {vk::BundleType::Permanent, "Permanent"}, {vk::BundleType::Temporary, "Temporary"},
              {vk::BundleType::Manual, "Manual"})
VK_ENUM_NAMES(vk::JobType, {vk::JobType::Passenger, "Passenger"}, {vk::JobType::Goods, "Goods"},
              {vk::JobType::Mixed, "Mixed"}, {vk::JobType::Shunting, "Shunting"})
VK_ENUM_NAMES(vk::MotiveType, {vk::MotiveType::D, "D"}, {vk::MotiveType::C, "C"}, {vk::MotiveType::A, "A"})
VK_ENUM_NAMES(vk::CoachType, {vk::CoachType::Passenger, "Passenger"}, {vk::CoachType::Goods, "Goods"})
VK_ENUM_NAMES(vk::ExpressType, {vk::ExpressType::important, "important"}, {vk::ExpressType::oridinary, "oridinary"})
VK_ENUM_NAMES(vk::AssetTypeEnum, {vk::AssetTypeEnum::terrains, "terrains"}, {vk::AssetTypeEnum::buildings, "buildings"},
              {vk::AssetTypeEnum::trees, "trees"}, {vk::AssetTypeEnum::props, "props"},
              {vk::AssetTypeEnum::essentials, "essentials"}, {vk::AssetTypeEnum::stations, "stations"},
              {vk::AssetTypeEnum::vegetations, "vegetations"}, {vk::AssetTypeEnum::specials, "specials"},
              {vk::AssetTypeEnum::people, "people"})
VK_ENUM_NAMES(vk::category, {vk::category::environment, "environment"},
              {vk::category::train, "train"}, {vk::category::addlTrain, "addlTrain"})
