// The crawler's wiring: each bundle its parts create or connect, with its line count and its lines.
// Every part takes its bundle from here, so the engine (which realizes first and so creates
// CRAWLER_SPEED) and the vessel agree on the count.
#pragma once

#include <discsignals/DiscreteBundle.h>

namespace crawler {

constexpr discsignals::BundleSpec kSteeringSpec{"CRAWLER_STEERING", 8};
constexpr discsignals::BundleSpec kBrakeSpec{"CRAWLER_BRAKE", 2};
constexpr discsignals::BundleSpec kSpeedSpec{"CRAWLER_SPEED", 16};
constexpr discsignals::BundleSpec kEngineSpec{"CRAWLER_ENGINE", 16};
constexpr discsignals::BundleSpec kJELSpec{"CRAWLER_JEL", 1};

constexpr const char* kSteeringBundle = kSteeringSpec.name;
constexpr const char* kBrakeBundle = kBrakeSpec.name;
constexpr const char* kSpeedBundle = kSpeedSpec.name;
constexpr const char* kEngineBundle = kEngineSpec.name;
constexpr const char* kJELBundle = kJELSpec.name;
constexpr unsigned short kSteeringLines = kSteeringSpec.lines, kBrakeLines = kBrakeSpec.lines,
                         kSpeedLines = kSpeedSpec.lines, kEngineLines = kEngineSpec.lines,
                         kJELLines = kJELSpec.lines;

enum SteeringLine : unsigned short {
    kSteerCmd0 = 0,
    kSteerCmd1 = 1,
    kGreatCircle = 2,
    kCrab = 3,
    kIndependent = 4,
    kSteerAct0 = 5,
    kSteerAct1 = 6,
    kReducedRange = 7
};
enum BrakeLine : unsigned short { kKeyboardBrake = 0, kPanelBrake = 1 };
enum SpeedLine : unsigned short { kSpeed = 0, kTargetSpeed = 1 };
enum EngineLine : unsigned short { kEnginePower = 0, kNeutral = 1, kDriveForward = 2, kDriveReverse = 3 };
enum JELLine : unsigned short { kJELHeight = 0 };

}  // namespace crawler
