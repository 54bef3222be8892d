/*
 * Binds an experience's authored fields to their data names and, for the career logic, records how
 * often it was called.
 */
#include "scene/chapter_experience.h"

#include "content/game_data.h"

namespace vk {

void ChapterExperience::describe(Fields<ChapterExperience>& f) {
    f.field("title", &ChapterExperience::title)
        .field("Description", &ChapterExperience::Description)
        .field("thumbNail", &ChapterExperience::thumbNail)
        .field("levels", &ChapterExperience::levels);
}

void ChapterExperienceMechanism::Init() { ++inits; }

// Only the station number is kept; the track name and the train object are ignored.
void ChapterExperienceMechanism::ObjectOnorOff(int32_t station_id, const std::string&, GameObject*) {
    ++stops;
    lastStation = station_id;
}

VK_REGISTER_COMPONENT(ChapterExperience)
VK_REGISTER_COMPONENT(ChapterExperienceMechanism)

}  // namespace vk
