// TAEM and approach-and-landing guidance of the entry and landing autopilot: the phase logic over the
// guidance laws of LandingGuidance.h.
#include <discsignals/BoundedText.h>
#include <orvex/oapi.h>

#include <cmath>

#include "Atlantis.h"
#include "gpcsw/AerojetDAP.h"
#include "gpcsw/LandingGuidance.h"

namespace dps {

using namespace landing;

// Copies the members the guidance laws work on into a plain structure; SetLandingGuidanceState
// copies them back. A field added to one must be added to the other, or its change is lost after
// the step.
GuidanceState AerojetDAP::LandingGuidanceState() const {
    GuidanceState g;
    g.phase = taemPhase_;
    g.hacRadius_m = hacRadius_;
    g.range_m = range_;
    g.nzCommand = nzCommand_;
    g.bankCommand = bankCommand_;
    g.flareGammaCommand = flareGammaCommand_;
    return g;
}

void AerojetDAP::SetLandingGuidanceState(const GuidanceState& g) {
    taemPhase_ = g.phase;
    hacRadius_ = g.hacRadius_m;
    range_ = g.range_m;
    nzCommand_ = g.nzCommand;
    bankCommand_ = g.bankCommand;
    flareGammaCommand_ = g.flareGammaCommand;
}

// The position comes from the caller, while the velocity is turned into runway axes here using the
// runway heading. Angles stay in radians as the host gives them, unlike the displays, which
// convert to degrees.
GuidanceInputs AerojetDAP::LandingGuidanceInputs(const VECTOR3& p, double dt) const {
    const Atlantis* sts = STS();
    GuidanceInputs in;
    in.p = p;
    const VECTOR3 h = HorizonAirspeed();
    in.v = ToRunwayVelocity(h, runway_.heading);
    in.mach = sts->GetMachNumber();
    in.altitude_m = sts->GetAltitude();
    in.pitch_rad = sts->GetPitch();
    in.aoa_rad = sts->GetAOA();
    in.airspeed_m_s = sts->GetAirspeed();
    // The vertical component is taken straight from the horizon frame.
    in.verticalSpeed_m_s = h.y;
    in.dt = dt;
    in.firstStep = firstGuidanceStep_;
    return in;
}

// Runs one step on a copy of the state and writes it back whole. The side enters as +1 for the
// right cone and -1 for the left.
void AerojetDAP::TAEMGuidance(double dt) {
    GuidanceState g = LandingGuidanceState();
    double psi = 0.0;
    const bool prefinal =
        TAEMGuidanceStep(g, LandingGuidanceInputs(GetRunwayRelativePosition(), dt), sideR_ ? 1.0 : -1.0, psi);
    // Written back before the log lines below, so they report the range this step computed.
    SetLandingGuidanceState(g);
    if (prefinal) {
        // A reader of the log follows the approach by this line.
        fw::WriteDebugLine("Starting PRFNL phase range: %f angle: %f", range_, psi);
        fw::WriteLog(400, "Starting PRFNL phase range: %f angle: %f", range_, psi);
    }
}

void AerojetDAP::ApproachLandingGuidance(const VECTOR3& p, double dt) {
    GuidanceState g = LandingGuidanceState();
    ApproachLandingGuidanceStep(g, LandingGuidanceInputs(p, dt));
    SetLandingGuidanceState(g);
}

double AerojetDAP::GetTAEMNzCommand(const VECTOR3& runwayVelocity, double range, double altitude, double dt) {
    const RunwayVelocity v{runwayVelocity.x, runwayVelocity.y, runwayVelocity.z};
    // The last argument is true only outside OGS and after the first guidance step, when
    // nzCommand_ already holds a command from an earlier step.
    return TAEMNzCommand(v, range, altitude, dt, nzCommand_, taemPhase_ != OGS && !firstGuidanceStep_);
}

double AerojetDAP::GetFlareNzCommand(const VECTOR3& runwayPosition, double dt) {
    return FlareNzCommand(STS()->GetPitch(), STS()->GetAOA(), STS()->GetAirspeed(), runwayPosition, dt,
                          flareGammaCommand_);
}

double AerojetDAP::GetApproachBankCommand(const VECTOR3& p) {
    const RunwayVelocity v = ToRunwayVelocity(HorizonAirspeed(), runway_.heading);
    // The time step comes from the host's simulation step, because this method receives no dt.
    return ApproachBankCommand(p.y, v.across, bankCommand_, oapiGetSimStep(), bankFadeTime_);
}

// Called after the approach mode is toggled, since the side depends on both the lateral position
// and the mode. The runway frame is set up again only when the side really changes, and sideR_ is
// stored first so that set-up runs with the new side.
void AerojetDAP::SelectHACSide() {
    const VECTOR3 p = GetRunwayRelativePosition();
    const bool sideR = HACSideForPosition(p.y, approachMode_);
    if (sideR != sideR_) {
        sideR_ = sideR;
        InitializeRunwayFrame();
    }
}

}  // namespace dps
