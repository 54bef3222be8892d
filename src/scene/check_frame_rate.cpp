/*
 * Samples the frame rate on a temporary object and turns the average into a graphics level from 0
 * to 2. While update gathers samples, changeSetting waits, reads the average once, stores and
 * announces the level, then destroys the object. The "checkFrame" key keeps createOnce from making
 * another probe.
 */
#include "scene/check_frame_rate.h"

#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/system/prefs.h"
#include "platform/system/toast.h"

namespace vk {

int CheckFrameRate::levelFor(float average) {
    // Both limits are exclusive, so an average exactly on either one gives medium.
    if (average > kHigh) return 2;
    if (average < kLow) return 0;
    return 1;
}

const char* CheckFrameRate::toastFor(int level) {
    return level == 2 ? "Graphics set to High" : level == 0 ? "Graphics set to Low" : "Graphics set to Medium";
}

void CheckFrameRate::start() { startSequence(changeSetting()); }

void CheckFrameRate::update() {
    if (m_timeCounter < m_refreshTime) {
        m_timeCounter += world().time().deltaTime;
        ++m_frameCounter;
        return;
    }
    // For example, 30 frames in 0.5 s give 60.
    m_lastFramerate = static_cast<float>(m_frameCounter) / m_timeCounter;
    m_frameCounter = 0;
    m_timeCounter = 0;
    // About one sample in five is left out of the average.
    if (world().random().range(0, 100) >= 21) {
        // Running mean without stored samples: 50 over three samples and a new 60 give (60 + 150)
        // / 4 = 52.5.
        m_Average = (m_lastFramerate + m_Average * static_cast<float>(average_count)) /
                    static_cast<float>(average_count + 1);
        ++average_count;
    }
}

void CheckFrameRate::calculateAverage(float value) {
    m_Average = (m_Average * static_cast<float>(average_count) + value) / static_cast<float>(average_count + 1);
    ++average_count;
}

Co CheckFrameRate::changeSetting() {
    co_await waitSeconds(kDecideAfter);
    const int level = levelFor(m_Average);
    if (Preferences* prefs = world().service<Preferences>()) prefs->setInt("graphics", level);
    log::info(std::string(toastFor(level)) + " (average " + std::to_string(m_Average) + " frames a second)");
    if (Toasts* toasts = world().service<Toasts>()) toasts->show(toastFor(level));
    co_await waitSeconds(kRemoveAfter);
    world().destroy(gameObject());
}

CheckFrameRate* CheckFrameRate::createOnce(World& world) {
    Preferences* prefs = world.service<Preferences>();
    if (!prefs || prefs->hasKey("checkFrame")) return nullptr;
    auto& probe = world.create("Checkframerate").addComponent<CheckFrameRate>();
    prefs->setInt("checkFrame", 1);
    return &probe;
}

VK_REGISTER_COMPONENT(CheckFrameRate)

}  // namespace vk
