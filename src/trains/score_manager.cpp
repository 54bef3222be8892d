/*
 * Tallies a run by event. speedPenaltyCheck and missedStationID remember earlier reports so that
 * repeats add nothing. Init clears both with the totals, so a reused object needs it before
 * another run.
 */
#include "trains/score_manager.h"

#include <cmath>
#include <sstream>

#include "platform/core/math.h"

namespace vk {

VK_REGISTER_COMPONENT(ScoreManager)

void ScoreManager::Init() {
    speedPenalty = 0;
    stationMissedPenalty = 0;
    comfort = 100;
    stationsStopped = 0;
    stopAccuracyPoints = 0;
    stopAverageAccuracyPoints = 0;
    missionPoints = 0;
    experiencePoints = 0;
    missedStationID = kNoStation;
    speedPenaltyCheck = 0;
}

void ScoreManager::PenaliseForSpeed(bool penalise) {
    if (!penalise) {
        speedPenaltyCheck = 0;
        return;
    }
    // Equality charges a run once: findings true, true, true, false, true, true count 1, 2, 3, 0,
    // 1, 2 and add two.
    if (++speedPenaltyCheck == 2) speedPenalty += 1;
}

void ScoreManager::PenaliseForComfort() {
    if (comfort > 0) comfort -= 2;
}

void ScoreManager::PenaliseForStationMissed(int32_t stationID) {
    // Just the latest ID is kept, so 4, 4, 7, 4 adds three.
    if (stationID == missedStationID) return;
    missedStationID = stationID;
    stationMissedPenalty += 1;
}

int32_t ScoreManager::stopAccuracy(float distance) {
    // A stop beyond the window (a recovery stop measured from a slot that
    // holds nothing reads 15000) earns nothing rather than a huge debt.
    float points = clamp(remap(std::fabs(distance), 0.0f, 30.0f, 100.0f, 0.0f), 0.0f, 100.0f);
    // 10 units off either way gives 66.67, returned as 66.
    return static_cast<int32_t>(std::trunc(points));
}

std::vector<std::string> ScoreManager::totals() const {
    auto num = [](float v) {
        // A stream prints 3.0f as "3"; std::to_string would give "3.000000".
        std::ostringstream s;
        s << v;
        return s.str();
    };
    return {"speedPenalty " + num(speedPenalty),
            "stationMissedPenalty " + num(stationMissedPenalty),
            "comfort " + std::to_string(comfort),
            "stationsStopped " + std::to_string(stationsStopped),
            "stopAccuracyPoints " + num(stopAccuracyPoints)};
}

}  // namespace vk
