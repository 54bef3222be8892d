/*
 * Keeps a switch's queue of train reservations and derives the switch's setting from the one at
 * the front. Enabling the component starts prepare(), which runs Init() a frame later to find the
 * two ends; Init() also empties the queue, so reservations have to be made after it. Subscribe()
 * decides whether a path crosses the connecting spline or passes straight, and SubscribeSwitch()
 * queues that choice. removeSubscription() lets the next train's choice take effect, and
 * canEnter() combines the setting with the authored directions.
 */
#include "track/connecting_track.h"

#include <cstdio>

#include "platform/core/log.h"
#include "platform/spline/spline.h"
#include "trains/train_controller.h"

namespace vk {

namespace {

std::string nameOf(const Ref<TrackItem>& item) { return item ? item->name() : std::string(); }

const char* flag(bool b) { return b ? "True" : "False"; }

// Diagnostics of a reservation appear only while the train asks for them.
bool logsFor(const Ref<TrackItem>& train) {
    // Compartment items and other track items are turned away before the component lookup; only a
    // Train item can switch the diagnostics on.
    if (!train || train->trackItemType != TrackItemType::Train) return false;
    const TrainController* tc = train->getComponent<TrainController>();
    return tc && tc->isLog;
}

// Two items without a parent do not count as siblings, although their null parents would compare
// equal.
bool sameParent(const TrackItem& a, const TrackItem& b) {
    return a.gameObject().parent() && a.gameObject().parent() == b.gameObject().parent();
}

}  // namespace

void ConnectingTrack::describe(Fields<ConnectingTrack>& f) {
    f.field("switchTracks", &ConnectingTrack::switchTracks)
        .field("directionCompatible", &ConnectingTrack::directionCompatible)
        .field("force_change", &ConnectingTrack::force_change);
}

// Runs on each enabling, so disabling and enabling a switch again also drops its reservations
// through Init().
void ConnectingTrack::onEnable() { startSequence(prepare()); }

Co ConnectingTrack::prepare() {
    co_await nextFrame();
    Init();
    co_await nextFrame();
    if (Spline* s = spline.get()) s->refresh();
}

bool ConnectingTrack::Init() {
    spline = getComponent<Spline>();

    // The end items are the unbroken run "CP000", "CP001", ...; the last one
    // found is end 1.
    size_t subtree = 0;
    // A lambda cannot name itself, so it receives itself as `self`. The total, this object
    // included, bounds the search below, since each "CP" name must belong to a different object.
    auto count = [&](auto&& self, const GameObject& g) -> void {
        ++subtree;
        for (auto& c : g.children()) self(self, *c);
    };
    count(count, gameObject());
    std::vector<GameObject*> points;
    for (size_t i = 0; i < subtree; ++i) {
        char cp[32];  // room for any size_t, so the name is never cut short
        // Pads to at least three digits: 0 gives "CP000", 12 gives "CP012", 1000 gives "CP1000".
        std::snprintf(cp, sizeof cp, "CP%03zu", i);
        GameObject* child = gameObject().findChild(cp);
        // A gap ends the run: with CP000, CP001 and CP003 present, the search stops at CP002 and
        // CP001 becomes end 1.
        if (!child) break;
        points.push_back(child);
    }
    // Cleared before the checks, so a failed Init() leaves no old reservations and initialised()
    // returns false.
    subscription.clear();
    initialised_ = false;
    if (points.empty()) {
        log::error("Switch \"" + name() + "\" has no end item \"CP000\"; it cannot be initialised");
        return false;
    }
    if (directionCompatible.size() != 2 || force_change.size() != 2) {
        log::error("Switch \"" + name() + "\" needs exactly two entries in directionCompatible and force_change");
        return false;
    }
    GameObject* ends[2] = {points.front(), points.back()};
    for (int e = 0; e < 2; ++e) {
        auto* align = ends[e]->getComponent<SplineAlign>();
        auto* item = ends[e]->getComponent<TrackItem>();
        if (!align || !item) {
            log::error("Switch \"" + name() + "\": end \"" + ends[e]->name() +
                       "\" needs a SplineAlign and a TrackItem");
            return false;
        }
        tracks[e] = align->spline;
        connectedTrackItems[e] = item;
    }
    // The default forward/backward pair gives false; forward/forward gives true.
    isSwappedDirection = directionCompatible[0] == directionCompatible[1];
    initialised_ = true;
    return true;
}

// The path crosses the connecting spline when `current` and `next` are both ends of one switch,
// for example CP000 followed by CP001, and the reservation is then made with true. In other cases
// the train only passes an end, and the reservation is made with false.
void ConnectingTrack::Subscribe(const Ref<TrackItem>& current, const Ref<TrackItem>& next,
                                const Ref<TrackItem>& train) {
    if (!next) {
        log::info("no next item to track changer, please check code");
        return;
    }
    if (next->trackItemType == TrackItemType::trackchange && current && sameParent(*next, *current)) {
        SubscribeSwitch(train, true, current);
        return;
    }
    if (next->trackItemType == TrackItemType::trackchange && logsFor(train))
        log::info("Subscribe Track Change false:" + nameOf(train) + " item :" + nameOf(current) +
                  " connnector:" + name());
    SubscribeSwitch(train, false, current);
}

// A train holds at most one place. A repeated call keeps its position, its first `isSwitch` and
// its first calling item, and ignores the new values.
void ConnectingTrack::SubscribeSwitch(const Ref<TrackItem>& train, bool isSwitch, const Ref<TrackItem>& callingItem) {
    if (!train) return;
    const bool log = logsFor(train);
    // A holder is the train itself, not its name: AI trains may share a name.
    bool exists = false;
    for (auto& s : subscription)
        if (s.train == train) {
            exists = true;
            if (log)
                log::info("Already Exists:" + nameOf(train) + " item : connnector:" + name() + "  calling item" +
                          nameOf(callingItem));
        }
    if (!exists) {
        subscription.emplace_back(train, isSwitch, callingItem);
        if (log)
            log::info(std::string("Subscribed:") + flag(isSwitch) + " Train:" + nameOf(train) + " connnector:" +
                      name() + "  calling item" + nameOf(callingItem));
    }
    // The queue cannot be empty here. If A holds it with false and B joins with true, switchTracks
    // stays false until A is removed.
    switchTracks = subscription.front().switched;
    if (log)
        log::info(name() + "switched to :" + flag(subscription.front().switched) + "  train:" +
                  nameOf(subscription.front().train) + "  calling item" + nameOf(callingItem));
}

void ConnectingTrack::removeSubscription(const Ref<TrackItem>& train, const Ref<TrackItem>& next) {
    // Moving from one end of this switch to the other: still needed.
    const bool isremove =
        !(next && next->trackItemType == TrackItemType::trackchange && next->gameObject().parent() == &gameObject());
    const bool log = logsFor(train);
    if (log) log::info(std::string("remove subs called, isremove") + flag(isremove) + " changer:" + name());
    if (isremove && train) {
        std::string examined;
        for (size_t i = 0; i < subscription.size(); ++i) {
            examined += "subs" + std::to_string(i) + ":" + nameOf(subscription[i].train) + "  train:" +
                        nameOf(train) + "\n";
            // The loop must stop after the erase, which shifts the later entries; one match is
            // enough because SubscribeSwitch() admits no duplicates.
            if (subscription[i].train == train) {
                subscription.erase(subscription.begin() + static_cast<std::ptrdiff_t>(i));
                if (log) log::info(std::string("REMOVED SUBS") + "True" + " changer:" + name());
                break;
            }
        }
        // Also when the train held nothing here: the lines then show every
        // holder that was looked at.
        if (log && !examined.empty()) log::info(examined);
    }
    // When the last reservation goes, switchTracks keeps its latest value; there is no return to a
    // default.
    if (!subscription.empty()) switchTracks = subscription.front().switched;
}

TrackItem* ConnectingTrack::getSubscribedItem(int id) const {
    if (id < 0 || id >= static_cast<int>(subscription.size())) return nullptr;
    return subscription[static_cast<size_t>(id)].train.get();
}

bool ConnectingTrack::compareWithFirstElement(const Ref<TrackItem>& train,
                                              const Ref<TrackItem>& subscribed_checkpoint) const {
    if (!train) return false;
    int mine = -1;
    for (size_t i = 0; i < subscription.size(); ++i)
        if (subscription[i].train == train) mine = static_cast<int>(i);
    // The first holder gets false here too, as do the third and later ones, so a caller has to
    // recognise the first holder by other means. Past this line entries 0 and 1 both exist.
    if (mine != 1) return false;
    const TrackSubscription& first = subscription[0];
    const TrackSubscription& own = subscription[1];
    // Example: A passes straight from CP000 and B, second, straight from CP001. B asking with
    // CP001 gets true; with CP000, or if either path crosses the spline, it gets false.
    return first.train != train && first.checkPoint != subscribed_checkpoint && first.switched == own.switched &&
           !own.switched;
}

bool ConnectingTrack::getSwitchState(const Ref<TrackItem>& train) const {
    if (!train) return false;
    for (auto& s : subscription)
        if (s.train == train) return s.switched;
    // The same answer as for a train that passes straight, so false alone does not prove that a
    // reservation exists.
    return false;
}

int ConnectingTrack::endIndexOf(const TrackItem& item) const {
    if (item.gameObject().parent() != &gameObject()) return -1;
    // Only the parent and the name "CP000" are tested: any other child of this object yields 1, so
    // pass end items only.
    return item.name() == "CP000" ? 0 : 1;
}

bool ConnectingTrack::canEnter(int e, Direction d) const {
    if (e < 0 || e > 1 || directionCompatible.size() < 2 || force_change.size() < 2) return false;
    // The direction must match even when force_change is set. With the default directions, end 0
    // admits forward travel once switchTracks is true, and refuses backward travel whatever the
    // flags say.
    return d == directionCompatible[static_cast<size_t>(e)] && (switchTracks || force_change[static_cast<size_t>(e)]);
}

VK_REGISTER_COMPONENT(ConnectingTrack)

}  // namespace vk
