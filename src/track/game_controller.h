#pragma once
// Binds the scene's track network one second after it starts: the registry on
// "TrackManager" becomes GameController::trackManager and the children of
// "main Splines" become its tracks, in one step, so whoever sees the static
// also sees every track. Items, platforms and the game scene wait for it.

#include <string>

#include "platform/core/object.h"
#include "platform/core/registry.h"
#include "platform/core/sequence.h"
#include "track/track_manager.h"

namespace vk {

class GameController : public Component {
    VK_COMPONENT(GameController)
public:
    static void describe(Fields<GameController>&) {}

    // The scene's registry; a handle to a destroyed scene's manager reads none,
    // so the next scene's items wait for the next binding.
    inline static Ref<TrackManager> trackManager;
    Ref<GameObject> mainspline;

    // Seconds after the first attempt at which a still unbound network is
    // reported as an error (a downloaded route may bring its objects late).
    static constexpr float kBindingErrorSeconds = 10.0f;

    // The binding step itself; false (and the scene left unbound) when
    // "TrackManager" or "main Splines" is missing.
    bool bindNetwork();

    // Reports, once until the next binding, that items have waited for the
    // network for `seconds`; they go on waiting.
    static void reportUnboundWait(const Component& item, float seconds);

protected:
    void start() override;

private:
    Co bindAfterStart();
    bool tryBind(std::string* missing);
};

}  // namespace vk
