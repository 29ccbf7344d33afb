/*
 * Runs a booster through two phases split by SetPostSeparationParams. Setup reads side and case
 * type first, because meshes, masses, thrust and motor positions are chosen from them, and creates
 * the propellant and thruster handles that the later callbacks write to. Until the hand-over three
 * flags keep the burn, the separation motors and the trails idle; the hand-over sets them together
 * and each clears itself in clbkPostStep when its time is up. Burn and trails count from ignition,
 * the separation motors from the hand-over.
 */
#include "Atlantis_SRB.h"

#include <interop/SRBData.h>
#include <interop/SRBThrust.h>
#include <orvex/scenario_lines.h>
#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>


namespace {

constexpr double kStandardEmptyMass_kg = 87603.65;
constexpr double kFWCEmptyMass_kg = 53103.8731;
constexpr double kSepMotorThrust_N = 331059.0;
constexpr double kSepMotorIsp_m_s = 2400.0;

const VECTOR3 kMainThrusterPos{0.484, 0.434, -21};
// Stream sources sit behind the thruster at z = -21: the exhaust stream 4 m and the contrail 79 m
// further aft.
const VECTOR3 kExhaustStreamPos{0.484, 0.434, -25};
const VECTOR3 kContrailPos{0.484, 0.434, -100};
const VECTOR3 kTrailPos{0, 0, -22};

//! Segment mesh offsets along z (aft, aft center, forward center, forward, forward skirt).
constexpr std::array<double, Atlantis_SRB::kSegmentCount> kStandardSegmentZ{-15.2, -5.27, 2.78, 10.8, 19.1};
// Entries pair by index with segmentMeshes_, so both tables and the mesh loading must keep the
// same order from aft to forward.
constexpr std::array<double, Atlantis_SRB::kSegmentCount> kFWCSegmentZ{-15.2, -5.38, 2.62, 11.25, 20.08};

constexpr const char* kSectionCountKey = "SECTION_COUNT";

const char* const kSegmentNames[4] = {"aft_segment", "aft_center_segment", "fwd_center_segment",
                                      "fwd_segment"};

}  // namespace

Atlantis_SRB::Atlantis_SRB(OBJHANDLE hVessel, int) : VESSEL3(hVessel, 1) {}

void Atlantis_SRB::ReadClassItems(FILEHANDLE cfg) {
    // The assignment settles the side whatever a failed read left in left_.
    if (!oapiReadItem_bool(cfg, "Left", left_)) {
        left_ = false;
        oapiWriteLogV(
            "(Atlantis_SRB::clbkSetClassCaps) %s: no valid \"Left\" item in the class "
            "configuration; building a right booster",
            GetName());
    }
    char type[256] = "";
    // A missing "Type" ends the test before the comparison and gives a standard booster. The whole
    // word has to match: "fwc" selects the FWC case, "FWC2" does not.
    fwc_ = oapiReadItem_string(cfg, "Type", type, sizeof type) && strcasecmp(type, "FWC") == 0;
}

void Atlantis_SRB::LoadMeshes() {
    const char side = left_ ? 'L' : 'R';
    const char* family = fwc_ ? "FWC" : "STS1";
    char name[128];
    for (int i = 0; i < 4; ++i) {
        // A left FWC booster's first name comes out as "Orvex/FWC_LSRB_aft_segment".
        std::snprintf(name, sizeof name, "Orvex/%s_%cSRB_%s", family, side, kSegmentNames[i]);
        segmentMeshes_[static_cast<std::size_t>(i)] = oapiLoadMeshGlobal(name);
    }
    // Both booster types share the forward skirt assembly.
    std::snprintf(name, sizeof name, "Orvex/STS1_%cSRB_fwd_skirt_assy", side);
    segmentMeshes_[4] = oapiLoadMeshGlobal(name);
}

void Atlantis_SRB::AddSegmentMeshes() {
    // Clearing first keeps a repeated call from stacking a second set of meshes on the old one.
    ClearMeshes();
    const auto& z = fwc_ ? kFWCSegmentZ : kStandardSegmentZ;
    // The limit keeps the index inside both five-entry arrays whatever sectionCount_ holds.
    const unsigned n = std::min<unsigned>(sectionCount_, kSegmentCount);
    for (unsigned i = 0; i < n; ++i) {
        const VECTOR3 ofs{0, 0, z[i]};
        AddMesh(segmentMeshes_[i], &ofs);
    }
}

void Atlantis_SRB::CreateThrusters() {
    // The resources come first because each thruster is tied to its propellant handle when it is
    // created. The main engine has its own, so emptying it on the stack leaves the separation
    // motors full.
    phMain_ = CreatePropellantResource(fwc_ ? kFWCPropellant_kg : kStandardPropellant_kg);
    phSep_ = CreatePropellantResource(kSepMotorPropellant_kg);

    thMain_ = CreateThruster(kMainThrusterPos, _V(0, 0, 1), fwc_ ? srb::kFWCMaxThrust_N : srb::kMaxThrust_N,
                             phMain_, srb::kIspVacuum_m_s, srb::kIspSeaLevel_m_s, ISP_REF_PRESSURE);
    CreateThrusterGroup(&thMain_, 1, THGROUP_MAIN);
    AddExhaust(thMain_, srb::kExhaustLength_m, srb::kExhaustWidth_m,
               oapiRegisterExhaustTexture(srb::kExhaustTexture));

    PARTICLESTREAMSPEC exhaust =
        srb::ExhaustStream(oapiRegisterParticleTexture(srb::kExhaustParticleTexture));
    // The separated booster's contrail keeps the host's default texture.
    PARTICLESTREAMSPEC contrail = srb::ContrailStream(nullptr);
    AddExhaustStream(thMain_, kExhaustStreamPos, &exhaust);
    AddExhaustStream(thMain_, kContrailPos, &contrail);

    // Aft and forward separation motors; they push the booster away from the tank, so their x
    // sides differ between the left and the right booster.
    const VECTOR3 sepPos[2] = {left_ ? _V(0.752, 3.15, -19.5) : _V(-0.752, 2.06, -20.5),
                               left_ ? _V(0.445, 1.22, 21) : _V(-0.445, 1.22, 21)};
    const VECTOR3 sepDir[2] = {left_ ? _V(-0.219, -0.604, 0.765) : _V(0.219, -0.604, 0.765),
                               left_ ? _V(-0.262, -0.719, 0.642) : _V(0.262, -0.719, 0.642)};

    PARTICLESTREAMSPEC sepMotor =
        srb::SeparationMotorStream(oapiRegisterParticleTexture(srb::kContrailParticleTexture));
    for (std::size_t i = 0; i < thSep_.size(); ++i) {
        thSep_[i] = CreateThruster(sepPos[i], sepDir[i], kSepMotorThrust_N, phSep_, kSepMotorIsp_m_s);
        AddExhaustStream(thSep_[i], &sepMotor);
    }

    // Three thinning trails behind the burnt-out booster, fading with trailLevel_.
    static_assert(std::tuple_size_v<decltype(trailLevel_)> == srb::kTrailCount);
    for (std::size_t i = 0; i < trailLevel_.size(); ++i) {
        PARTICLESTREAMSPEC trail = srb::TrailStream(i);
        // The host gets the address of each level, so the array must stay in place as long as the
        // vessel lives; clbkPostStep changes the values and never the storage.
        AddParticleStream(&trail, kTrailPos, _V(0, 0, -1), &trailLevel_[i]);
    }
}

void Atlantis_SRB::clbkSetClassCaps(FILEHANDLE cfg) {
    // Has to run before everything below: LoadMeshes, the empty mass, CreateThrusters and
    // AddSegmentMeshes all read left_ or fwc_.
    ReadClassItems(cfg);
    LoadMeshes();
    SetEnableFocus(false);
    SetSize(23.0);
    SetEmptyMass(fwc_ ? kFWCEmptyMass_kg : kStandardEmptyMass_kg);
    SetCW(0.1, 0.3, 1.4, 1.4);
    SetCrossSections(_V(167.42, 172.64, 22.92));
    SetRotDrag(_V(0.7, 0.7, 0.1));
    SetPMI(_V(128.72, 128.64, 2.31));
    SetTouchdownPoints(_V(0, -2, -21.1), _V(-2, 1, -21.1), _V(2, 1, -21.1));
    SetLiftCoeffFunc(nullptr);
    ahStack_ = CreateAttachment(true, _V(0, 0, 0), _V(1, 0, 0), _V(0, 0, 1), "Orvex_SRB");
    CreateThrusters();
    AddSegmentMeshes();
}

void Atlantis_SRB::clbkSaveState(FILEHANDLE scn) {
    SaveDefaultState(scn);
    oapiWriteScenario_int(scn, kSectionCountKey, sectionCount_);
}

void Atlantis_SRB::clbkLoadStateEx(FILEHANDLE scn, void* status) {
    // The host applies PRPLEVEL after this callback, over the start-up levels set here, so a
    // scenario without (or with a bad) PRPLEVEL still gets them; clbkPostCreation then leaves
    // the loaded propellant alone.
    SetStartPropellant();
    // Tells clbkPostCreation not to empty the main tank again, which would throw away the saved
    // propellant level.
    stateLoaded_ = true;
    char* line = nullptr;
    while (oapiReadScenario_nextline(scn, line)) {
        if (const char* value = orvex::ScenarioKeyValue(line, kSectionCountKey)) {
            int n = 0;
            const char* end = nullptr;
            // The number must lie in 0 to 5 and be the last thing on the line. A value of 6, or a
            // 3 followed by other text, is logged and the earlier count stays.
            if (orvex::ReadScenarioInt(value, n, 0, kSegmentCount, &end) && orvex::IsScenarioLineEnd(end)) {
                sectionCount_ = static_cast<WORD>(n);
            } else {
                orvex::LogBadScenarioLine("Atlantis_SRB::clbkLoadStateEx", GetName(), kSectionCountKey, line,
                                          "0 to " + std::to_string(kSegmentCount) + " taken; " +
                                              std::to_string(static_cast<unsigned>(sectionCount_)) + " kept");
            }
        } else {
            // Lines with other keys go to the host's parser; without this call the vessel's
            // default state would not be restored.
            ParseScenarioLineEx(line, status);
        }
    }
}

void Atlantis_SRB::SetStartPropellant() {
    SetPropellantMass(phMain_, 0.0);
    SetPropellantMass(phSep_, GetPropellantMaxMass(phSep_));
}

void Atlantis_SRB::clbkPostCreation() {
    if (!stateLoaded_) SetStartPropellant();
}

void Atlantis_SRB::SetPostSeparationParams(double ignitionTime, double thrustLevel,
                                           double propellantFraction) {
    ignitionTime_ = ignitionTime;
    // The fraction is of this booster's own load (the FWC booster carries a little less).
    SetPropellantMass(phMain_, propellantFraction * GetPropellantMaxMass(phMain_));
    // Holds the thrust handed over until the next clbkPostStep takes the level from the curve.
    SetThrusterLevel(thMain_, thrustLevel);
    burning_ = true;
    sepMotorsFiring_ = true;
    trailsFading_ = true;
    sepMotorStart_ = oapiGetSimTime();
}

void Atlantis_SRB::clbkPostStep(double simt, double, double) {
    // Time since ignition, not since separation: with ignition at 100 s, a step at 224 s gives t =
    // 124 and leaves 6 s of burn. It means nothing before the hand-over, when the flags below are
    // still false.
    const double t = simt - ignitionTime_;
    if (burning_) {
        if (t < kBurnEnd_s) {
            double level = 0.0;
            // thrustSegment_ is kept between steps so that the curve lookup can carry on from its
            // last position.
            InterpolateSRBThrust(t, &level, nullptr, thrustSegment_);
            SetThrusterLevel(thMain_, level);
        } else {
            SetThrusterLevel(thMain_, 0.0);
            burning_ = false;
            // Runs once, as burning_ is now false: the contact points move from the aft end at z =
            // -21.1 to a triangle around the middle of the booster.
            SetTouchdownPoints(_V(0, 9, 3), _V(-1, 1, -3), _V(1, 1, -3));
        }
    }
    // Trails and separation motors run on their own clocks: a booster that separates late in
    // the burn still fades its trails to nothing and stops its motors after 1.2 s.
    if (trailsFading_) {
        // At t = 124 the level is 1 - 124 / 240 = 0.48. The step that reaches 240 s still writes 0
        // before the flag drops, so no trail is left at a small remainder.
        const double level = t < kTrailFade_s ? 1.0 - t / kTrailFade_s : 0.0;
        trailLevel_.fill(level);
        if (t >= kTrailFade_s) trailsFading_ = false;
    }
    if (sepMotorsFiring_) {
        const double t2 = simt - sepMotorStart_;
        // Falls from 1 to 1 - 0.583 x 1.2 = 0.30 and is then cut to 0; as with the trails, the
        // last step writes that 0 before the flag is cleared.
        const double level = t2 < kSepMotorBurn_s ? 1.0 - kSepMotorDecay * t2 : 0.0;
        for (THRUSTER_HANDLE th : thSep_) SetThrusterLevel(th, level);
        if (t2 >= kSepMotorBurn_s) sepMotorsFiring_ = false;
    }

    // The attachment test keeps a booster on the stack alive at low altitude, such as before
    // launch. The deletion comes last so that no later statement works on a vessel being removed.
    if (GetAltitude() < kDeleteAltitude_m && GetAttachmentStatus(ahStack_) == nullptr)
        oapiDeleteVessel(GetHandle());
}

void Atlantis_SRB::clbkVisualCreated(VISHANDLE vis, int) {
    visual_ = vis;
}

void Atlantis_SRB::clbkVisualDestroyed(VISHANDLE vis, int) {
    // Only the current visual is forgotten; a late call for an older one leaves the newer handle
    // alone.
    if (vis == visual_) visual_ = nullptr;
}
