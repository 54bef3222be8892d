#pragma once
// Enumerations of the track network that the trains, the path finders, the
// scene and the authored data all share. The numeric values are part of the
// data contract (authored files may give them by name or by number) and some
// index arrays: TrackItemType 0..3 index a train's next-item slots, SignalState
// indexes the signal lamp materials, Direction indexes an item's neighbours.

#include <cstdint>

#include "platform/core/registry.h"

namespace vk {

enum class TrackItemType : int32_t {
    trackchange = 0,  // one end of a switch
    speedlimit = 1,   // speed-limit board or buffer stop
    station = 2,      // a platform
    Signal = 3,
    Train = 4,        // the bogie point carrying the train's TrainController
    Compartment = 5,  // any other bogie point of a train
};

enum class Direction : int32_t {
    backward = 0,  // toward smaller distances; as an index: the previous item
    forward = 1,   // toward larger distances; as an index: the next item
    both = 2,
};

// Index form of a direction, for arrays indexed by backward/forward.
constexpr int index(Direction d) { return static_cast<int>(d); }
constexpr int index(TrackItemType t) { return static_cast<int>(t); }
constexpr Direction opposite(Direction d) {
    return d == Direction::forward ? Direction::backward : d == Direction::backward ? Direction::forward : d;
}

enum class SignalState : int32_t { Red = 0, Yellow = 1, Green = 2 };

// Which trains may end their path at a platform; also a train's own kind of platform.
enum class PlatformType : int32_t { passenger = 0, goods = 1, both = 2 };

// The side on which a platform lies, for the doors.
enum class PlatFormPosition : int32_t { right = 0, left = 1, both = 2 };

enum class TrainType : int32_t { passenger = 0, goods = 1, express = 2, superfast = 3 };

enum class CoachModel : int32_t {
    Enginemodel = 0, ICF = 1, LHB = 2, Generator = 3, Mail = 4, GoodsEnd = 5, GoodsModel = 6,
};

}  // namespace vk

VK_ENUM_NAMES(vk::TrackItemType, {vk::TrackItemType::trackchange, "trackchange"},
              {vk::TrackItemType::speedlimit, "speedlimit"}, {vk::TrackItemType::station, "station"},
              {vk::TrackItemType::Signal, "Signal"}, {vk::TrackItemType::Train, "Train"},
              {vk::TrackItemType::Compartment, "Compartment"})
VK_ENUM_NAMES(vk::Direction, {vk::Direction::backward, "backward"}, {vk::Direction::forward, "forward"},
              {vk::Direction::both, "both"})
VK_ENUM_NAMES(vk::SignalState, {vk::SignalState::Red, "Red"}, {vk::SignalState::Yellow, "Yellow"},
              {vk::SignalState::Green, "Green"})
VK_ENUM_NAMES(vk::PlatformType, {vk::PlatformType::passenger, "passenger"}, {vk::PlatformType::goods, "goods"},
              {vk::PlatformType::both, "both"})
VK_ENUM_NAMES(vk::PlatFormPosition, {vk::PlatFormPosition::right, "right"}, {vk::PlatFormPosition::left, "left"},
              {vk::PlatFormPosition::both, "both"})
VK_ENUM_NAMES(vk::TrainType, {vk::TrainType::passenger, "passenger"}, {vk::TrainType::goods, "goods"},
              {vk::TrainType::express, "express"}, {vk::TrainType::superfast, "superfast"})
VK_ENUM_NAMES(vk::CoachModel, {vk::CoachModel::Enginemodel, "Enginemodel"}, {vk::CoachModel::ICF, "ICF"},
              {vk::CoachModel::LHB, "LHB"}, {vk::CoachModel::Generator, "Generator"},
              {vk::CoachModel::Mail, "Mail"}, {vk::CoachModel::GoodsEnd, "GoodsEnd"},
              {vk::CoachModel::GoodsModel, "GoodsModel"})
