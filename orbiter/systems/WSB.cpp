#include "systems/WSB.h"

#include "Atlantis.h"

WSB::WSB(AtlantisSubsystemDirector* director, const std::string& name, std::int16_t unit)
    : AtlantisSubsystem(director, name), unit_(unit) {}

WSB::~WSB() = default;

void WSB::Realize() {
    discsignals::DiscreteBundle* bundle = GetBundleManager()->CreateBundle(GetIdentifier(), BUNDLE_LINES);
    ready_.Connect(bundle, LINE_READY);
    powerB_.Connect(bundle, LINE_POWER_B);
    powerA_.Connect(bundle, LINE_POWER_A);
    nitrogenSupply_.Connect(bundle, LINE_N2_SUPPLY);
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
