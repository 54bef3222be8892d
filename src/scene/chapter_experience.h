#pragma once
// A career experience as authored data (ChapterExperience, on each
// experience object of a chapter) and the chapter's run-time logic
// (ChapterExperienceMechanism, on the scene object "CareerObject"). So far
// the logic is called where a run calls it and does nothing; the in-coach
// models and obstacles come with the world of a run.

#include <string>
#include <vector>

#include "platform/core/object.h"
#include "platform/core/registry.h"

namespace vk {

class GameData;

class ChapterExperience : public Component {
    VK_COMPONENT(ChapterExperience)
public:
    static void describe(Fields<ChapterExperience>& f);

    std::string title;
    std::string Description;
    AssetPath thumbNail;
    // The sub-levels, indexed by "SublevelSelection".
    std::vector<Ref<GameData>> levels;
};

class ChapterExperienceMechanism : public Component {
    VK_COMPONENT(ChapterExperienceMechanism)
public:
    static void describe(Fields<ChapterExperienceMechanism>&) {}

    // Once per career run, when the camera rig holds the player's train.
    void Init();
    // At every station stop of a career run: the target station just set,
    // the name of the track the train is on and the train object.
    void ObjectOnorOff(int32_t station_id, const std::string& name, GameObject* player);

    int inits = 0;
    int stops = 0;
    int32_t lastStation = 0;
};

}  // namespace vk
