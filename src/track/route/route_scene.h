#pragma once
// The names through which route objects meet the game: registered component
// types and the scene document's extra key. Field names are those of the
// components themselves (see their headers).

#include <string>

#include <nlohmann/json.hpp>

#include "platform/core/math.h"

namespace vk::route {

inline constexpr const char* kTrackManager = "TrackManager";
inline constexpr const char* kSpline = "Spline";
inline constexpr const char* kSplineAlign = "SplineAlign";
inline constexpr const char* kTrackType = "TrackType";
inline constexpr const char* kMainTrack = "MainTrack";
inline constexpr const char* kTrackSet = "TrackSet";
inline constexpr const char* kTrackSetData = "TrackSetData";
inline constexpr const char* kTrackItem = "TrackItem";
inline constexpr const char* kConnectingTrack = "ConnectingTrack";
inline constexpr const char* kPlatformController = "PlatformController";
inline constexpr const char* kSignalController = "SignalController";
inline constexpr const char* kSpeedLimitController = "SpeedLimitController";
inline constexpr const char* kChangingSignal = "ChangingSignal";

// The StationEnum name of a station id ("Dummy" for 0, "" when unknown).
std::string stationEnumName(int id);

double r3(double v);
nlohmann::json vec(const Vec3& v);

}  // namespace vk::route
