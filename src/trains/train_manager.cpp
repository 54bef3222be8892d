/*
 * Builds a train as a chain of track points and turns a standing train round in place. A build
 * places the front point, the engine's rear point and one point per coach on the platform's
 * spline, each behind the one before by its car's length, and hangs each car model between two
 * neighbouring points. A reversal walks the same chain through connected_items[1] to learn the
 * spacings, puts the front point where the tail was and lays the other points out again from
 * there. The members position and value_difference carry the walk's result to the reversal, which
 * clears them first.
 */
#include "trains/train_manager.h"

#include <cmath>

#include "platform/core/log.h"
#include "platform/media/physics.h"
#include "platform/core/resources.h"
#include "platform/spline/spline.h"
#include "platform/core/world.h"
#include "track/game_controller.h"
#include "track/platform_controller.h"
#include "track/spline_walker_distance.h"
#include "track/track_manager.h"
#include "trains/compartment_controller.h"
#include "trains/physical_position.h"
#include "trains/train_controller.h"

namespace vk {

// The wheel positions and the offset are left out because setWheelPositions derives them from
// length during a build.
void TrainLength::describe(Fields<TrainLength>& f) {
    f.field("length", &TrainLength::length)
        .field("category", &TrainLength::category)
        .field("CoachType", &TrainLength::CoachType);
}

void CoachData::describe(Fields<CoachData>& f) {
    f.field("percentage", &CoachData::percentage)
        .field("coachmodel", &CoachData::coachmodel)
        .field("TrainOrder", &CoachData::TrainOrder);
}

void TrainData::describe(Fields<TrainData>& f) {
    f.field("id", &TrainData::id)
        .field("tier", &TrainData::tier)
        .field("TrainImage", &TrainData::TrainImage)
        .field("isLocked", &TrainData::isLocked)
        .field("isDownloaded", &TrainData::isDownloaded)
        .field("speedValue", &TrainData::speedValue)
        .field("powerValue", &TrainData::powerValue)
        .field("serviceValue", &TrainData::serviceValue)
        .field("operatorValue", &TrainData::operatorValue)
        .field("nameValue", &TrainData::nameValue)
        .field("maxspeed", &TrainData::maxspeed);
}

void TrainManagerTemp::describe(Fields<TrainManagerTemp>& f) {
    f.field("EngineList", &TrainManagerTemp::EngineList).field("CompartmentList", &TrainManagerTemp::CompartmentList);
}

namespace {
// Keeps the order of the list and matches the tier exactly. Empty references and objects without
// TrainData are passed over, so the result can be empty.
std::vector<GameObject*> byTier(const std::vector<Ref<GameObject>>& list, int tier) {
    std::vector<GameObject*> out;
    for (auto& r : list) {
        GameObject* g = r.get();
        if (!g) continue;
        if (auto* d = g->getComponent<TrainData>(); d && d->tier == tier) out.push_back(g);
    }
    return out;
}

SplineWalkerDistance& walkerOf(const Component& c) { return deref(c.getComponent<SplineWalkerDistance>()); }

// The positions follow from length alone: a car of length 20 gets its wheels at 2 and 18 and an
// offset of 2. It must run again if length changes.
void setWheelPositions(TrainLength& l) {
    l.wheel_pos1 = 0.1f * l.length;
    l.wheel_pos2 = 0.9f * l.length;
    l.offset = l.wheel_pos1;
}

TrackItem& pointItem(GameObject& point) { return deref(point.getComponent<TrackItem>()); }
}  // namespace

std::vector<GameObject*> TrainManagerTemp::GetEngines(int tier) const { return byTier(EngineList, tier); }
std::vector<GameObject*> TrainManagerTemp::GetCompartments(int tier) const { return byTier(CompartmentList, tier); }

void TrainManager::describe(Fields<TrainManager>& f) {
    f.field("isEngineonly", &TrainManager::isEngineonly).field("doubleEngineOnly", &TrainManager::doubleEngineOnly);
}

// Distances are laid out from the front backward. With a forward platform at 100, an engine of
// length 20 and two coaches of length 25, the front point starts at 102, the engine's rear point
// at 82 and the coach points at 57 and 32. For a backward platform the signs turn round: 98, 118,
// 143 and 168.
GameObject& TrainManager::indianTrainGeneratingOnpoint(TrackItem& tempstation, GameObject& train_parents,
                                                       GameObject& engine_model, GameObject& coachModel,
                                                       GameObject& engine_power, bool /*isPlayer*/) {
    World& w = world();

    // Everything that can make the build fail is checked before anything is made.
    CoachData* composition = coachModel.getComponent<CoachData>();
    if (!composition) throw TrainBuildError("composition \"" + coachModel.name() + "\" has no CoachData");
    SplineAlign* align = tempstation.getComponent<SplineAlign>();
    if (!align || !align->spline) throw TrainBuildError("platform \"" + tempstation.name() + "\" is on no spline");
    PlatformController* platform = tempstation.getComponent<PlatformController>();
    if (!platform) throw TrainBuildError("\"" + tempstation.name() + "\" is not a platform");
    // Only the first fitting is used further down, where it is switched off; the others are merely
    // required to exist.
    GameObject* fittings[4] = {};
    for (int i = 0; i < 4; ++i) {
        fittings[i] = engine_model.findChild(kFittings[i]);
        if (!fittings[i])
            throw TrainBuildError("engine model \"" + engine_model.name() + "\" has no \"" + kFittings[i] + "\"");
    }
    TrainLength* engineLength = engine_model.getComponent<TrainLength>();
    if (!engineLength) throw TrainBuildError("engine model \"" + engine_model.name() + "\" has no TrainLength");
    std::vector<GameObject*> carTemplates;
    for (size_t i = 0; i < composition->TrainOrder.size(); ++i) {
        GameObject* t = composition->TrainOrder[i].get();
        // An empty entry is rejected as well, so the loop that makes the cars can use carTemplates
        // without testing again.
        if (!t || !t->getComponent<TrainLength>())
            throw TrainBuildError("composition \"" + coachModel.name() + "\" entry " + std::to_string(i) +
                                  " is no car model");
        carTemplates.push_back(t);
    }
    for (const char* path : {kEnginePoint, kCompartmentPoint})
        if (!w.resources().exists(path)) throw TrainBuildError(std::string("missing template \"") + path + "\"");

    // The records of the previous build are replaced only after the last check, so a build that
    // throws leaves them as they were. num_car gets its full size now because the loop fills it by
    // index, while coachlength is appended to.
    num_car.assign(carTemplates.size(), Ref<GameObject>());
    coachlength.clear();

    Spline& spline = *align->spline;
    const Direction dir = platform->direction;
    float d = align->distance;
    // Sign of the direction of travel along the spline: subtracting a times a length moves a point
    // toward the tail in either direction.
    float a = 0;
    if (dir == Direction::forward) {
        a = 1;
        d += kFrontOffset;
    } else if (dir == Direction::backward) {
        a = -1;
        d -= kFrontOffset;
    }

    // Engine model.
    fittings[0]->setActive(false);
    setWheelPositions(*engineLength);
    PhysicalPosition* engineBody = engine_model.getComponent<PhysicalPosition>();
    // A model that already carries a PhysicalPosition keeps it, so there is no second one.
    if (!engineBody) engineBody = &engine_model.addComponent<PhysicalPosition>();
    engine_model.transform().setParent(&train_parents.transform());

    // Front point and the engine's rear point.
    GameObject& front = deref(w.instantiateTemplate(kEnginePoint));
    engine_power.transform().setParent(&front.transform(), false);
    GameObject& rear = deref(w.instantiateTemplate(kCompartmentPoint));
    TrainController& mover = deref(front.getComponent<TrainController>());
    CompartmentController& rearMover = deref(rear.getComponent<CompartmentController>());
    mover.direction = dir;
    rearMover.direction = dir;
    rear.transform().setParent(&train_parents.transform());
    SplineWalkerDistance& frontWalker = walkerOf(mover);
    SplineWalkerDistance& rearWalker = walkerOf(rearMover);
    frontWalker.Spline = &spline;
    rearWalker.Spline = &spline;
    // Slot 0 is the end toward the front of the train and slot 1 the rear end. The first coach
    // takes over slot 1 as its own front end.
    engineBody->reference = {Ref<GameObject>(front), Ref<GameObject>(rear)};
    mover.connected_items[1] = &pointItem(rear);
    rearMover.coachmodeltype = CoachModel::Enginemodel;
    frontWalker.InitialDistance = d;
    rearWalker.InitialDistance = d - a * engineLength->length;

    for (GameObject* t : carTemplates) coachlength.emplace_back(t);

    PhysicalPosition* previousBody = engineBody;
    for (size_t i = 0; i < carTemplates.size(); ++i) {
        GameObject& car = w.instantiate(*carTemplates[i], &train_parents.transform());
        num_car[i] = &car;
        TrainLength& carLength = deref(car.getComponent<TrainLength>());
        // Written on the copy, so the template's own fields stay as they are.
        setWheelPositions(carLength);

        GameObject& point = deref(w.instantiateTemplate(kCompartmentPoint));
        CompartmentController& pointMover = deref(point.getComponent<CompartmentController>());
        pointMover.direction = dir;
        point.transform().setParent(&train_parents.transform());
        SplineWalkerDistance& pointWalker = walkerOf(pointMover);
        pointWalker.Spline = &spline;
        pointMover.coachmodeltype = composition->coachmodel.empty() ? CoachModel::Mail : carLength.CoachType;
        point.setName("compartment" + std::to_string(i + 1));

        PhysicalPosition* body = car.getComponent<PhysicalPosition>();
        if (!body) body = &car.addComponent<PhysicalPosition>();
        // Neighbouring cars share one point: the rear end of the car ahead is the front end of
        // this one. For the first coach that is the engine's rear point.
        body->reference[0] = previousBody->reference[1];
        body->reference[1] = &point;

        GameObject& ahead = *body->reference[0];
        // The point ahead has a CompartmentController even for the first coach, since the loop
        // starts from the engine's rear point and not from the front point, whose mover is a
        // TrainController.
        deref(ahead.getComponent<CompartmentController>()).connected_items[1] = &pointItem(point);
        // Measured from the point ahead, whose InitialDistance must already be set; the cars
        // therefore have to be made from front to back.
        pointWalker.InitialDistance = walkerOf(*ahead.getComponent<CompartmentController>()).InitialDistance -
                                      a * carLength.length;
        previousBody = body;
    }

    // Without coaches the engine is the train's last car.
    last_compart = num_car.empty() ? Ref<GameObject>(engine_model) : num_car.back();
    // The loop reads the composition up to its last pass, so the object holding it can go only
    // here.
    w.destroy(coachModel);
    return front;
}

// Appends without clearing, so the caller empties both lists first. Afterwards value_difference[k]
// is the gap between position[k] and the point before it, the front point coming before
// position[0]. The walk ends at the first empty link.
TrackItem* TrainManager::FindlastItem(TrackItem& t) {
    if (!t.isVehicle()) return nullptr;
    TrackItem* current = &t;
    for (;;) {
        TrackItem* next = nullptr;
        if (current->trackItemType == TrackItemType::Train) {
            next = deref(current->getComponent<TrainController>()).connected_items[1].get();
        } else if (auto* cc = current->getComponent<CompartmentController>()) {
            next = cc->connected_items[1].get();
        }
        if (!next) return current;
        // The gap is taken from the starting distances, which a reversal does not change, and as
        // an absolute value, so it holds for both directions. Starts of 102, 82 and 57 give 20 and
        // 25.
        value_difference.push_back(std::fabs(walkerOf(*current).InitialDistance - walkerOf(*next).InitialDistance));
        position.emplace_back(next);
        current = next;
    }
}

// The train keeps its stretch of track but its front moves to the other end. A forward train with
// points at 102, 82, 57 and 32 has gaps 20, 25 and 25; the front goes to 32 and the others follow
// at 52, 77 and 102, now heading backward.
void TrainManager::SwappingTrainOnepoint(TrackItem& t) {
    position.clear();
    value_difference.clear();
    TrainController& mover = deref(t.getComponent<TrainController>());
    // The items noted so far lie ahead in the old direction and would be behind the train after
    // the turn.
    mover.FlushNextTrackItems();
    TrackItem& last = deref(FindlastItem(t));
    // Read before any point is moved, because the last point itself gets a new distance below.
    // Without cars the last point is the front point, which then stays where it is.
    const float m = walkerOf(last).mDistance;

    float a = 0;
    if (mover.direction == Direction::backward) {
        mover.direction = Direction::forward;
        a = 1;
    } else if (mover.direction == Direction::forward) {
        mover.direction = Direction::backward;
        a = -1;
    }
    TrackManager& manager = *GameController::trackManager;
    walkerOf(mover).mDistance = m;
    t.track_position = m;
    // The item is registered again only after track_position holds the new value.
    manager.removeTrackItem(t);
    manager.AddTrackItem(t);

    for (size_t k = 0; k < position.size(); ++k) {
        TrackItem& item = *position[k];
        CompartmentController& car = deref(item.getComponent<CompartmentController>());
        car.direction = mover.direction;
        SplineWalkerDistance& walker = walkerOf(car);
        // Each point is placed from the new distance of the one before it, so the loop must run in
        // chain order.
        const float from = k == 0 ? m : walkerOf(*position[k - 1]).mDistance;
        walker.mDistance = from - a * value_difference[k];
        if (k == 0) car.current_position = walker.mDistance;
        item.track_position = walker.mDistance;
        manager.removeTrackItem(item);
        manager.AddTrackItem(item);
    }
}

// Each call adds new components without looking for ones already there, so a second call on the
// same objects adds a second set.
void TrainManager::AddCrashCollider(GameObject& player, GameObject& total_car) {
    for (GameObject* g : {&player, &total_car}) {
        auto& box = g->addComponent<BoxCollider>();
        box.size = Vec3{2, 2, 2};
        box.isTrigger = true;
        auto& body = g->addComponent<Rigidbody>();
        body.mass = 100;
        body.useGravity = false;
        body.constraints = RigidbodyConstraints::FreezeAll;
    }
}

VK_REGISTER_COMPONENT(TrainManager)
VK_REGISTER_COMPONENT(TrainLength)
VK_REGISTER_COMPONENT(CoachData)
VK_REGISTER_COMPONENT(TrainData)
VK_REGISTER_COMPONENT(TrainManagerTemp)

}  // namespace vk
