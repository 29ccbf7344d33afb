/*
 * Turns a host vessel pointer into one of the published interfaces. Each As function hands Find
 * its own table of class names. Find takes the matching entry from MatchClass, asks the host about
 * the module when the entry names one, and casts last. HandOverBooster and ScorchTank go through
 * the same lookup and make their call only on a non-null result.
 */
#include "Lookup.h"

#include <strings.h>

#include <cstring>

namespace interop {
namespace {

constexpr PublishedClass kPlatformClasses[] = {{kMLPClass, false, nullptr}, {kSLC6Class, false, nullptr}};
// The SLC-6 name is a prefix here but a whole name in the platform table, so a class
// "Orvex_SLC6_B" could be a tower but not a platform.
constexpr PublishedClass kTowerClasses[] = {{kPadClassPrefix, true, nullptr}, {kSLC6Class, true, nullptr}};
constexpr PublishedClass kOrbiterClasses[] = {{kOrbiterClass, false, kOrbiterModule}};
constexpr PublishedClass kOrbiterPrefixClasses[] = {{kOrbiterClass, true, kOrbiterModule}};
// One booster class per side and case type; each class's configuration names the module.
constexpr PublishedClass kBoosterClasses[] = {{"Orvex_LSRB", false, kBoosterModule},
                                              {"Orvex_RSRB", false, kBoosterModule},
                                              {"Orvex_LSRB_FWC", false, kBoosterModule},
                                              {"Orvex_RSRB_FWC", false, kBoosterModule}};
constexpr PublishedClass kTankClasses[] = {{kTankClass, false, kTankModule}};

}  // namespace

const PublishedClass* MatchClass(VESSEL* vessel, std::span<const PublishedClass> classes) {
    const char* cls = vessel ? vessel->GetClassName() : nullptr;
    if (!cls) return nullptr;
    for (const PublishedClass& c : classes) {
        // Whole-name entries keep "Orvex_LSRB_FWC" from stopping at the "Orvex_LSRB" entry, which
        // a prefix test would accept.
        const bool match =
            c.prefix ? strncasecmp(cls, c.name, std::strlen(c.name)) == 0 : strcasecmp(cls, c.name) == 0;
        if (match) return &c;
    }
    return nullptr;
}

IOrvexMLP* AsLaunchPlatform(VESSEL* vessel) {
    return Find<IOrvexMLP>(vessel, kPlatformClasses);
}

IOrvexLaunchTower* AsLaunchTower(VESSEL* vessel) {
    return Find<IOrvexLaunchTower>(vessel, kTowerClasses);
}

IOrvexOrbiter* AsOrbiter(VESSEL* vessel, bool byPrefix) {
    // Both arms must have the same span type, which holds because each table has one entry.
    return Find<IOrvexOrbiter>(vessel,
                               byPrefix ? std::span(kOrbiterPrefixClasses) : std::span(kOrbiterClasses));
}

IOrvexSRB* AsBooster(VESSEL* vessel) {
    return Find<IOrvexSRB>(vessel, kBoosterClasses);
}

IOrvexTank* AsTank(VESSEL* vessel) {
    return Find<IOrvexTank>(vessel, kTankClasses);
}

bool HandOverBooster(VESSEL* vessel, double ignitionTime, double thrustLevel, double propellantFraction) {
    IOrvexSRB* booster = AsBooster(vessel);
    if (!booster) return false;
    booster->SetPostSeparationParams(ignitionTime, thrustLevel, propellantFraction);
    return true;
}

bool ScorchTank(VESSEL* vessel) {
    IOrvexTank* tank = AsTank(vessel);
    if (!tank) return false;
    tank->UseBurntTexture();
    return true;
}

}  // namespace interop
