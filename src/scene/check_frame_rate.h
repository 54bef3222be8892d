#pragma once
// The frame-rate probe of the first run on a device: it samples the frame
// rate for 10 s of scaled time, sets the graphics level ("graphics" 0, 1 or
// 2) from the average once, with a toast, and removes itself 4 s later. Its
// creators make it only while "checkFrame" is absent and set that key, so it
// runs once per installation.

#include <cstdint>
#include <string>

#include "platform/core/object.h"
#include "platform/core/registry.h"
#include "platform/core/sequence.h"

namespace vk {

class World;

class CheckFrameRate : public Component {
    VK_COMPONENT(CheckFrameRate)
public:
    static void describe(Fields<CheckFrameRate>&) {}

    int32_t m_frameCounter = 0;
    float m_timeCounter = 0;
    float m_Average = 30;  // the initial value weighs in as one sample
    int32_t average_count = 1;
    float m_lastFramerate = 0;
    float m_refreshTime = 0.5f;

    static constexpr float kDecideAfter = 10, kRemoveAfter = 4;
    static constexpr float kHigh = 40, kLow = 20;

    // The level and toast text for an average frame rate.
    static int levelFor(float average);
    static const char* toastFor(int level);

    Co changeSetting();
    void calculateAverage(float value);

    // Makes the probe object "Checkframerate" when "checkFrame" is absent,
    // sets that key and returns the probe (none when the key was present).
    static CheckFrameRate* createOnce(World& world);

protected:
    void start() override;
    void update() override;
};

}  // namespace vk
