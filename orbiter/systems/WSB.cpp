/*
 * Derives the ready output afresh at each pre-step from the nitrogen and power inputs, over ports
 * that Realize connects first.
 */
#include "systems/WSB.h"

#include <discsignals/BoundedText.h>

#include "Atlantis.h"

WSB::WSB(AtlantisSubsystemDirector* director, const std::string& name, std::int16_t unit)
    : AtlantisSubsystem(director, name), unit_(unit) {}

WSB::~WSB() = default;

// Ports() falls back to the first bundle for a unit outside 1 to UNITS, so without the range check
// unit 4 would drive unit 1's ready line.
void WSB::Realize() {
    if (unit_ >= 1 && unit_ <= UNITS)
        discsignals::ConnectPorts(*GetBundleManager(), Ports());
    else
        fw::WriteLog(256, "(WSB) %s: no unit %d; its lines are not connected.", GetIdentifier().c_str(),
                     unit_);
}

void WSB::OnPreStep(double, double, double) {
    if (nitrogenSupply_.IsSet() && (powerA_.IsSet() || powerB_.IsSet()))
        ready_.SetLine();
    else
        ready_.ResetLine();
}

bool WSB::OnParseKeyValue(const char*, const char*) {
    return false;
}
