#pragma once
// The penalty and point counters of one run of the player's train, on the
// object "ScoreManager" under the player's engine point. The player's train
// raises the penalties and counts the stops; the end of the run reports the
// totals.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/object.h"
#include "platform/core/registry.h"

namespace vk {

class ScoreManager : public Component {
    VK_COMPONENT(ScoreManager)
public:
    static void describe(Fields<ScoreManager>&) {}

    static constexpr int32_t kNoStation = -100;

    float speedPenalty = 0;          // overspeed episodes
    float stationMissedPenalty = 0;  // missed stations
    int32_t comfort = 100;           // 100 down to 0 in steps of 2
    int32_t stationsStopped = 0;
    float stopAccuracyPoints = 0;
    float stopAverageAccuracyPoints = 0;  // reserved; nothing computes it
    float missionPoints = 0;              // reserved
    float experiencePoints = 0;           // reserved
    int32_t missedStationID = kNoStation;
    int32_t speedPenaltyCheck = 0;  // consecutive checks that found the train too fast

    void Init();
    // The finding of one periodic limit check: a run of two or more
    // consecutive findings of overspeed counts one episode.
    void PenaliseForSpeed(bool penalise);
    void PenaliseForComfort();
    // The same station reported again in a row counts once.
    void PenaliseForStationMissed(int32_t stationID);
    // The stop-accuracy points of a stop `distance` units from the mark: 100
    // at the mark, falling linearly to 0 at 30 units, truncated toward zero.
    static int32_t stopAccuracy(float distance);

    // The totals as "name value" lines, for the run's hand-over to print.
    std::vector<std::string> totals() const;
};

}  // namespace vk
