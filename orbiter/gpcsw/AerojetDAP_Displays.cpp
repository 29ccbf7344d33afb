// The entry and landing autopilot's displays: the SPEC 50 HORIZ SIT page with its ITEMs and the HUD of
// major mode 305. Both draw from a snapshot of the autopilot and the vessel (HorizSitPage.h, LandingHUD.h).
#include <orvex/oapi.h>

#include <cstdio>
#include <vector>

#include "Atlantis.h"
#include "gpcsw/AerojetDAP.h"
#include "gpcsw/HorizSitPage.h"
#include "gpcsw/LandingGuidance.h"
#include "gpcsw/LandingHUD.h"
#include "gpcsw/SimpleGPCSystem.h"

namespace dps {

namespace {
constexpr std::uint16_t HORIZ_SIT_SPEC = 50;
// ITEMs of SPEC 50.
constexpr int ITEM_PRIMARY_RUNWAY = 3;
constexpr int ITEM_SECONDARY_RUNWAY = 4;
constexpr int ITEM_APPROACH_MODE = 6;
constexpr int ITEM_SITE = 41;

//! The selected site, or null when the index names none.
const LandingSiteData* SelectedSite(const std::vector<LandingSiteData>& sites, int id) {
    return id >= 0 && static_cast<std::size_t>(id) < sites.size() ? &sites[static_cast<std::size_t>(id)]
                                                                  : nullptr;
}
}  // namespace

bool AerojetDAP::OnPaint(std::uint16_t spec, vc::MDU* pMDU) {
    if (spec != HORIZ_SIT_SPEC || pMDU == nullptr) return false;
    PaintHorizSit(pMDU);
    return true;
}

void AerojetDAP::PaintHorizSit(vc::MDU* pMDU) {
    PrintCommonHeader("HORIZ SIT", pMDU);
    Atlantis* sts = STS();
    if (sts == nullptr) return;
    landing::HorizSitState s;
    if (const LandingSiteData* site = SelectedSite(sites_, siteID_)) {
        s.primaryName = site->primaryName;
        s.secondaryName = site->secondaryName;
    }
    s.secondary = sec_;
    s.approachMode = approachMode_;
    s.sideR = sideR_;
    s.showSide = GetSystem()->GetMajorMode() >= 304;
    s.landingHeading = runway_.heading;
    s.horizonAirspeed = HorizonAirspeed();
    VECTOR3 force{};
    sts->GetForceVector(force);
    const double mass = sts->GetMass();
    if (mass > 0.0) sts->HorizonRot(force / mass, s.horizonAcceleration);
    s.runwayPosition = GetRunwayRelativePosition();
    s.hacRadius_m = hacRadius_;
    landing::PaintHorizSitBody(s, *pMDU);
}

bool AerojetDAP::ItemInput(std::uint16_t spec, int item, const char* value) {
    if (spec != HORIZ_SIT_SPEC) return false;
    switch (item) {
        case ITEM_PRIMARY_RUNWAY:
            sec_ = false;
            InitializeRunwayFrame();
            return true;
        case ITEM_SECONDARY_RUNWAY:
            sec_ = true;
            InitializeRunwayFrame();
            return true;
        case ITEM_APPROACH_MODE:
            // The approach can only change before the turn onto the cone has begun. The entry is offered
            // on to other software (false), as the display processor expects of this ITEM.
            if (taemPhase_ == landing::ACQ) {
                approachMode_ = approachMode_ == 0 ? 1 : 0;
                SelectHACSide();
            }
            return false;
        case ITEM_SITE: {
            int site = -1;
            if (value != nullptr && std::sscanf(value, "%d", &site) == 1 && site >= 0 &&
                site < static_cast<int>(sites_.size())) {
                siteID_ = site;
                InitializeRunwayFrame();
            }
            return true;
        }
        default:
            return false;
    }
}

bool AerojetDAP::OnDrawHUD(const HUDPAINTSPEC* hps, oapi::Sketchpad* skp) {
    Atlantis* sts = STS();
    if (GetSystem()->GetMajorMode() != 305 || sts == nullptr || hps == nullptr || skp == nullptr) return true;
    landing::HUDState s;
    s.gearState = sts->GetGearState();
    s.keas = sts->GetKEAS();
    s.altitude_m = sts->GetAltitude();
    s.pitch = sts->GetPitch() * DEG;
    s.bank = sts->GetBank() * DEG;
    s.aoa = sts->GetAOA() * DEG;
    s.sideslip = sts->GetSlipAngle() * DEG;
    s.taemPhase = taemPhase_;
    s.bankFadeTime_s = bankFadeTime_;
    s.nzCommand = nzCommand_;
    s.averageNz = averageNz_;
    s.bankCommand = bankCommand_;
    s.flareGammaCommand = flareGammaCommand_;
    s.blink = blink_;
    s.speedbrakePosition = sts->GetSpeedbrakePosition();
    s.speedbrakeCommand = sts->GetSpeedbrakeCommand();
    // The runway's ends on the planet's mean sphere, in vessel axes.
    const LandingSiteData* site = SelectedSite(sites_, siteID_);
    OBJHANDLE body = sts->GetGravityRef();
    if (body != nullptr && site != nullptr) {
        const double radius = oapiGetSize(body);
        VECTOR3 g1{}, g2{};
        oapiEquToGlobal(body, site->end1Longitude, site->end1Latitude, radius, &g1);
        oapiEquToGlobal(body, site->end2Longitude, site->end2Latitude, radius, &g2);
        sts->Global2Local(g1, s.runwayEnd1);
        sts->Global2Local(g2, s.runwayEnd2);
        sts->GetCameraOffset(s.cameraOffset);
        s.runwayKnown = true;
    }
    landing::DrawLandingHUD(s, *hps, *skp);
    return true;
}

}  // namespace dps
