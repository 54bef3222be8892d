/*
 * Ties the catalogue's component types to their authored data. Each describe function pairs text
 * names with members, so the generic loader can fill a component without knowing its type, and the
 * registrations at the end make the types known to the registry. Two plain structs sit inside
 * component fields and are not components themselves; their Codec readers pass a small table of
 * keys to readRecord, which checks the JSON strictly. TierData stands apart, since it describes no
 * fields and builds its lists in code.
 */
#include "content/catalogue.h"

namespace vk {

// The stored path is local_link and asset_name joined with nothing between, so the data must carry
// the slash: "routes/" with "north" gives "routes/north", while "routes" gives "routesnorth".
// bundle_bytes is the exact size a download is held to; file_size is a figure in megabytes for
// display and cannot stand in for it.
void AssetBundleClass::describe(Fields<AssetBundleClass>& f) {
    f.field("downloadState", &AssetBundleClass::downloadState)
        .field("assetType", &AssetBundleClass::assetType)
        .field("id", &AssetBundleClass::id)
        .field("version", &AssetBundleClass::version)
        .field("supported_bundle_version", &AssetBundleClass::supported_bundle_version)
        .field("server_link", &AssetBundleClass::server_link)
        .field("local_link", &AssetBundleClass::local_link)
        .field("asset_name", &AssetBundleClass::asset_name)
        .field("isThumbnail", &AssetBundleClass::isThumbnail)
        .field("ThumbnailImage", &AssetBundleClass::ThumbnailImage)
        .field("file_size", &AssetBundleClass::file_size)
        .field("description", &AssetBundleClass::description)
        .field("bundle_bytes", &AssetBundleClass::bundle_bytes)
        .field("bundle_sha256", &AssetBundleClass::bundle_sha256);
}

void EngineClass::describe(Fields<EngineClass>& f) {
    f.field("jobType", &EngineClass::jobType)
        .field("motiveType", &EngineClass::motiveType)
        .field("speedValue", &EngineClass::speedValue)
        .field("powerValue", &EngineClass::powerValue)
        .field("serviceValue", &EngineClass::serviceValue)
        .field("operatorValue", &EngineClass::operatorValue)
        .field("nameValue", &EngineClass::nameValue)
        .field("jobValue", &EngineClass::jobValue)
        .field("maxspeed", &EngineClass::maxspeed)
        .field("description", &EngineClass::description)
        .field("locked", &EngineClass::locked)
        .field("IsExpress", &EngineClass::IsExpress);
}

void CoachClass::describe(Fields<CoachClass>& f) {
    f.field("coachType", &CoachClass::coachType)
        .field("nameValue", &CoachClass::nameValue)
        .field("description", &CoachClass::description)
        .field("locked", &CoachClass::locked);
}

void ChapterClass::describe(Fields<ChapterClass>& f) {
    f.field("chapter_name", &ChapterClass::chapter_name)
        .field("description", &ChapterClass::description)
        .field("chapterLocked", &ChapterClass::chapterLocked)
        .field("dependencies", &ChapterClass::dependencies);
}

void SoundClass::describe(Fields<SoundClass>& f) {
    f.field("engineID", &SoundClass::engineID)
        .field("description", &SoundClass::description)
        .field("engineClip", &SoundClass::engineClip)
        .field("hornClip", &SoundClass::hornClip);
}

void RouteClass::describe(Fields<RouteClass>& f) {
    f.field("name", &RouteClass::name)
        .field("description", &RouteClass::description)
        .field("trainColor", &RouteClass::trainColor)
        .field("routeTrainName", &RouteClass::routeTrainName)
        .field("routeColor", &RouteClass::routeColor)
        .field("ComingSoon", &RouteClass::ComingSoon);
}

// The engine and coach are kept as plain numbers, not as references, so reading an entry does not
// tie it to an engine or coach record.
void ExpressClass::describe(Fields<ExpressClass>& f) {
    f.field("name", &ExpressClass::name)
        .field("engine_id", &ExpressClass::engine_id)
        .field("coach_id", &ExpressClass::coach_id)
        .field("num_of_coaches", &ExpressClass::num_of_coaches)
        .field("type", &ExpressClass::type);
}

void EngineInfo::describe(Fields<EngineInfo>& f) { f.field("engineClass", &EngineInfo::engineClass); }
void CoachInfo::describe(Fields<CoachInfo>& f) { f.field("coachClass", &CoachInfo::coachClass); }
// career_unlocks holds plain structs, whose JSON form is defined by the CareerLevelUnlocked reader
// further down; a new member there needs a key in that reader, not here.
void CareerInfo::describe(Fields<CareerInfo>& f) {
    f.field("chapterClass", &CareerInfo::chapterClass).field("career_unlocks", &CareerInfo::career_unlocks);
}
void SoundInfo::describe(Fields<SoundInfo>& f) { f.field("soundClass", &SoundInfo::soundClass); }
void ExpressInfo::describe(Fields<ExpressInfo>& f) { f.field("expressClass", &ExpressInfo::expressClass); }

void ChapterData::describe(Fields<ChapterData>& f) {
    f.field("chapterLevelUI", &ChapterData::chapterLevelUI)
        .field("male", &ChapterData::male)
        .field("female", &ChapterData::female)
        .field("vendor", &ChapterData::vendor)
        .field("levels", &ChapterData::levels);
}

// The entries of assets are read by the TrackSetDetail reader below, one JSON object for each
// scenery asset.
void AssetDetail::describe(Fields<AssetDetail>& f) {
    f.field("assets", &AssetDetail::assets).field("assetTypeEnum", &AssetDetail::assetTypeEnum);
}
void RouteAssetType::describe(Fields<RouteAssetType>& f) { f.field("AssetTypeData", &RouteAssetType::AssetTypeData); }

void AssetInfo::describe(Fields<AssetInfo>& f) {
    f.field("id", &AssetInfo::id).field("myCategory", &AssetInfo::myCategory).field("trainIDs", &AssetInfo::trainIDs);
}
void ThumbnailInfo::describe(Fields<ThumbnailInfo>& f) { f.field("thumbnail", &ThumbnailInfo::thumbnail); }
void GameInfo::describe(Fields<GameInfo>& f) { f.field("engineInfo", &GameInfo::engineInfo); }

void TierData::Init() {
    // Assigning replaces whatever was there, so a repeated call ends with the same four lists.
    // Only index 0 is filled; indices 1 to 3 exist but stay empty.
    cities.assign(4, {});
    cities[0].clear();
    cities[0] = {"CHENNAI CENTRAL", "ARAKKONAM JUNCTION", "VAANIYAMBADI", "BENGALURU CITY"};
}

namespace detail {

// Walks the keys present in the JSON, not the table, so a key that is absent leaves its member as
// it was.
void readRecord(const nlohmann::json& v, LoadContext& c,
                const std::vector<std::pair<const char*, std::function<void(const nlohmann::json&)>>>& keys) {
    // Without this test a JSON null would pass as an empty record, because iterating over it
    // yields nothing.
    if (!v.is_object()) c.fail("expected an object");
    for (auto it = v.begin(); it != v.end(); ++it) {
        // The key goes on the path before its reader runs, so a failure inside the value is
        // reported under that key; the pop below keeps the next key beside it instead of nested in
        // it.
        c.pushKey(it.key());
        bool known = false;
        for (auto& [name, read] : keys)
            if (it.key() == name) {
                read(it.value());
                known = true;
                break;
            }
        // A misspelt key is an error, not a silently kept default.
        if (!known) c.fail("unknown key");
        c.pop();
    }
}

void Codec<TrackSetDetail>::read(TrackSetDetail& d, const nlohmann::json& v, LoadContext& c) {
    // The lambda holds d and c by reference, which is sound because readRecord calls it before
    // returning and keeps no copy.
    readRecord(v, c, {{"details", [&](const nlohmann::json& x) { Codec<std::vector<Ref<GameObject>>>::read(d.details, x, c); }}});
}

// Keys must match the table's spelling, chater_id included. For {"unlock_id": 4, "level_id": 2}
// two readers run and chater_id keeps its initial 0; a key "chapter_id" matches no entry and
// fails.
void Codec<CareerLevelUnlocked>::read(CareerLevelUnlocked& d, const nlohmann::json& v, LoadContext& c) {
    readRecord(v, c,
               {{"unlock_id", [&](const nlohmann::json& x) { Codec<int32_t>::read(d.unlock_id, x, c); }},
                {"chater_id", [&](const nlohmann::json& x) { Codec<int32_t>::read(d.chater_id, x, c); }},
                {"level_id", [&](const nlohmann::json& x) { Codec<int32_t>::read(d.level_id, x, c); }}});
}

}  // namespace detail

// Each class marked VK_COMPONENT in the header has a line here, and a new one needs its own.
// TrackSetDetail and CareerLevelUnlocked have none because they are read through their Codecs.
VK_REGISTER_COMPONENT(AssetBundleClass)
VK_REGISTER_COMPONENT(EngineClass)
VK_REGISTER_COMPONENT(CoachClass)
VK_REGISTER_COMPONENT(ChapterClass)
VK_REGISTER_COMPONENT(SoundClass)
VK_REGISTER_COMPONENT(RouteClass)
VK_REGISTER_COMPONENT(ExpressClass)
VK_REGISTER_COMPONENT(EngineInfo)
VK_REGISTER_COMPONENT(CoachInfo)
VK_REGISTER_COMPONENT(CareerInfo)
VK_REGISTER_COMPONENT(SoundInfo)
VK_REGISTER_COMPONENT(ExpressInfo)
VK_REGISTER_COMPONENT(ChapterData)
VK_REGISTER_COMPONENT(AssetDetail)
VK_REGISTER_COMPONENT(RouteAssetType)
VK_REGISTER_COMPONENT(AssetInfo)
VK_REGISTER_COMPONENT(ThumbnailInfo)
VK_REGISTER_COMPONENT(GameInfo)
VK_REGISTER_COMPONENT(TierData)

}  // namespace vk
