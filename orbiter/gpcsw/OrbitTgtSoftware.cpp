#include "gpcsw/OrbitTgtSoftware.h"

#include <discsignals/BoundedText.h>
#include <math/Units.h>
#include <math/VectorMath.h>
#include <orvex/oapi.h>
#include <orvex/scenario_numbers.h>

#include <cmath>
#include <string>

#include "Atlantis.h"
#include "gpcsw/OMSBurnSoftware.h"
#include "gpcsw/StateVectorSoftware.h"
#include "panels/MDU.h"

namespace dps {

namespace {

//! The fields of a day/hour/minute/second time, in item order, with the values an entry may take:
//! the page shows three digits of days and two of the others.
struct TimeField {
    double DHMS::*field;
    double max;
};
constexpr TimeField kTimeFields[] = {
    {&DHMS::day, 999}, {&DHMS::hour, 23}, {&DHMS::minute, 59}, {&DHMS::second, 59}};

//! [min] transfers of up to a day, the longest the targeting takes on.
constexpr orvex::NumberRange kDeltaTRange_min{-LambertBurnTargeting::MAX_TRANSFER_TIME / 60.0,
                                              LambertBurnTargeting::MAX_TRANSFER_TIME / 60.0};
//! [kft] the page's "%+7.2f" field holds four integer digits.
constexpr orvex::NumberRange kRelativePositionRange_kft{-9999.99, 9999.99};
//! [s] each field of a saved time: any time the page can show.
constexpr orvex::NumberRange kSavedTimeFieldRange{0.0, 999.0 * 86400.0};

void Print(vc::MDU* mdu, const std::string& text, int column, int row) {
    mdu->PrintToBuffer(text.c_str(), static_cast<int>(text.size()), column, row, 0);
}

std::string FormatTime(const DHMS& t) {
    return fw::BoundedFormat(32, "%03.0f/%02.0f:%02.0f:%02.0f", t.day, t.hour, t.minute, t.second);
}

//! An integer entry within 0..max into one field of a time; false for anything else.
bool EnterTimeField(DHMS& time, int index, const char* value) {
    double v = 0.0;
    const TimeField& f = kTimeFields[index];
    if (!orvex::ReadScenarioNumber(value, v, {0.0, f.max})) return false;
    time.*f.field = std::trunc(v);
    return true;
}

bool ReadTime(const char* value, DHMS& time) {
    double v[4] = {};
    if (!orvex::ReadScenarioNumbers(value, v, 4, kSavedTimeFieldRange)) return false;
    time = {v[0], v[1], v[2], v[3]};
    return true;
}

void WriteTime(FILEHANDLE scn, const char* key, const DHMS& t) {
    const std::string text =
        fw::BoundedFormat(96, "%0.0f %0.0f %0.0f %0.1f", t.day, t.hour, t.minute, t.second);
    oapiWriteScenario_string(scn, key, text.c_str());
}

}  // namespace

OrbitTgtSoftware::OrbitTgtSoftware(SimpleGPCSystem* system) : SimpleGPCSoftware(system, "OrbitTgtSoftware") {}

OrbitTgtSoftware::~OrbitTgtSoftware() = default;

void OrbitTgtSoftware::Realize() {
    omsBurnSoftware_ = dynamic_cast<OMSBurnSoftware*>(FindSoftware("OMSBurnSoftware"));
    stateVectors_ = dynamic_cast<StateVectorSoftware*>(FindSoftware("StateVectorSoftware"));
    UpdateT2();
    Atlantis* sts = STS();
    if (!sts) return;
    OBJHANDLE body = sts->GetGravityRef();
    if (!body) {
        oapiWriteLog("(OrbitTgtSoftware::Realize) No gravity reference: no targeting");
        return;
    }
    const double J2 = sts->NonsphericalGravityEnabled() ? oapiGetPlanetJCoeff(body, 0) : 0.0;
    targeting_.SetPlanet(oapiGetMass(body), oapiGetSize(body), J2);
}

bool OrbitTgtSoftware::OnMajorModeChange(unsigned int newMajorMode) {
    return newMajorMode == 201 || newMajorMode == 202;
}

void OrbitTgtSoftware::OnPreStep(double, double, double) {
    if (!computing_) return;
    if (!started_) {
        ComputeT1();
        return;
    }
    targeting_.Step();
    switch (targeting_.GetState()) {
        case LambertBurnTargeting::CONVERGED: {
            VECTOR3 V1, V2;
            targeting_.GetSolution(V1, V2);
            TransferSolution(V1);
            computing_ = false;
            break;
        }
        case LambertBurnTargeting::FAILED:
            solutionValid_ = false;
            computing_ = false;
            message_ = "TGT ITER FAIL";
            fw::WriteLog(256, "(OrbitTgtSoftware) Targeting failed after %d corrections",
                         targeting_.GetCorrectionCount());
            break;
        case LambertBurnTargeting::RUNNING:
            break;
    }
}

void OrbitTgtSoftware::UpdateT2() {
    t2_ = SecondsToDHMS(DHMSToSeconds(t1_) + deltaT_ * 60.0);
}

void OrbitTgtSoftware::Refuse(const char* message, const char* why) {
    computing_ = false;
    message_ = message;
    fw::WriteLog(256, "(OrbitTgtSoftware::ComputeT1) %s: COMPUTE T1 refused", why);
}

bool OrbitTgtSoftware::ComputeT1() {
    const double t1 = DHMSToSeconds(t1_), t2 = DHMSToSeconds(t2_);
    if (!(deltaT_ > 0.0)) {
        Refuse("DT NOT POSITIVE", "Transfer time not positive");
        return false;
    }
    if (!stateVectors_ || !stateVectors_->HasTarget()) {
        Refuse("NO TARGET", "No target vessel");
        return false;
    }
    // Beyond the propagated span an answer is a conic without J2, kilometres off after a quarter of
    // an orbit; the propagators reach a few thousand seconds ahead within seconds, so the start waits
    // for them, but not for ever (they stall in frames of 10 s and more).
    if (!PredictionsReach(t1, t2) && waitFrames_ < MAX_WAIT_FRAMES) {
        ++waitFrames_;
        return true;
    }
    VECTOR3 targetPosition, targetVelocity;
    if (!stateVectors_->GetPropagatedStateVectors(t1, ownPosition_, ownVelocity_)) {
        Refuse("NO STATE VECTOR", "No own state vector");
        return false;
    }
    if (!stateVectors_->GetPropagatedTargetStateVectors(t2, targetPosition, targetVelocity)) {
        Refuse("NO TARGET", "No target state vector");
        return false;
    }
    const MATRIX3 L = GetGlobalToLVLHMatrix(targetPosition, targetVelocity, true);
    const VECTOR3 offset = relPos_ * (1000.0 / units::kFeetPerMetre);  // [m]
    // Radial and out-of-plane offsets are straight; the downrange one is an arc along the target's
    // orbit, an angle about the LVLH y axis.
    VECTOR3 aim = targetPosition + tmul(L, _V(0, offset.y, offset.z));
    aim = RotateVector(_V(L.m21, L.m22, L.m23), offset.x / length(targetPosition), aim);

    Atlantis* sts = STS();
    const double vesselMass = sts ? sts->GetMass() : 0.0;
    // The period of the own predicted orbit, with the state vectors' own mu, chooses the way round.
    ELEMENTS el;
    ORBITPARAM prm;
    const double mu = stateVectors_->GetOwnPropagator().GetMuTotal();
    const double period =
        StateToElements(mu, SwapYZ(ownPosition_), SwapYZ(ownVelocity_), el, &prm) ? prm.T : 0.0;
    message_.clear();
    started_ = true;
    t1Seconds_ = t1;
    targeting_.Start(ownPosition_, aim, deltaT_ * 60.0, period, vesselMass);
    return true;
}

bool OrbitTgtSoftware::PredictionsReach(double t1, double t2) const {
    auto reaches = [](const StateVectorPropagator& p, double t) {
        return p.GetCurrentTime() >= t || p.GetCurrentTime() >= p.GetEndTime();
    };
    return reaches(stateVectors_->GetOwnPropagator(), t1) &&
           reaches(stateVectors_->GetTargetPropagator(), t2);
}

void OrbitTgtSoftware::TransferSolution(const VECTOR3& V1) {
    const MATRIX3 L = GetGlobalToLVLHMatrix(ownPosition_, ownVelocity_, true);
    deltaV_ = mul(L, V1 - ownVelocity_);
    solutionValid_ = true;
    // The T1 the targeting started from: entries made while it ran do not move the burn.
    if (omsBurnSoftware_) omsBurnSoftware_->SetPEG7Targets(t1Seconds_, deltaV_);
}

bool OrbitTgtSoftware::ItemInput(std::uint16_t spec, int item, const char* value) {
    if (spec != SPEC) return false;
    if (item >= ITEM_T1_TIG && item < ITEM_T1_TIG + 4) {
        if (!EnterTimeField(t1_, item - ITEM_T1_TIG, value)) return false;
        UpdateT2();
        return true;
    }
    if (item >= ITEM_T2_TIG && item < ITEM_T2_TIG + 4) {
        if (!EnterTimeField(t2_, item - ITEM_T2_TIG, value)) return false;
        deltaT_ = (DHMSToSeconds(t2_) - DHMSToSeconds(t1_)) / 60.0;
        return true;
    }
    if (item == ITEM_DT) {
        if (!orvex::ReadScenarioNumber(value, deltaT_, kDeltaTRange_min)) return false;
        UpdateT2();
        return true;
    }
    if (item >= ITEM_RELPOS && item < ITEM_RELPOS + 3) {
        double v = 0.0;
        if (!orvex::ReadScenarioNumber(value, v, kRelativePositionRange_kft)) return false;
        double VECTOR3::*components[] = {&VECTOR3::x, &VECTOR3::y, &VECTOR3::z};
        relPos_.*components[item - ITEM_RELPOS] = v;
        return true;
    }
    if (item >= ITEM_BASE_TIME && item < ITEM_BASE_TIME + 4)
        return EnterTimeField(baseTime_, item - ITEM_BASE_TIME, value);
    if (item == ITEM_COMPUTE_T1) {
        // A running targeting is restarted from the entries as they are now.
        computing_ = true;
        started_ = false;
        waitFrames_ = 0;
        ComputeT1();
        return true;
    }
    return false;
}

bool OrbitTgtSoftware::OnPaint(std::uint16_t spec, vc::MDU* pMDU) {
    if (spec != SPEC) return false;
    if (!pMDU) return true;
    PrintCommonHeader("ORBIT TGT", pMDU);

    Print(pMDU, "MNVR", 1, 2);
    Print(pMDU, "TIG", 11, 2);
    const char* const velocityLabels[] = {"VX", "VY", "VZ", "VT"};
    const int velocityColumns[] = {23, 30, 37, 45};
    for (int i = 0; i < 4; ++i) {
        pMDU->DrawDelta(velocityColumns[i] - 1, 2, 0);
        Print(pMDU, velocityLabels[i], velocityColumns[i], 2);
    }
    if (solutionValid_) {
        const Atlantis* sts = STS();
        if (sts && sts->GetMET() > DHMSToSeconds(t1_)) Print(pMDU, "*", 4, 3);
        Print(pMDU, FormatTime(t1_), 6, 3);
        const VECTOR3 dv = deltaV_ * units::kFeetPerMetre;
        Print(pMDU, fw::BoundedFormat(16, "%+6.1f", dv.x), 20, 3);
        Print(pMDU, fw::BoundedFormat(16, "%+5.1f", dv.y), 28, 3);
        Print(pMDU, fw::BoundedFormat(16, "%+5.1f", dv.z), 35, 3);
        Print(pMDU, fw::BoundedFormat(16, "%+6.1f", length(dv)), 42, 3);
    }

    Print(pMDU, "INPUTS", 1, 6);
    Print(pMDU, "1 TGT NO", 1, 7);
    Print(pMDU, "2 T1 TIG", 1, 8);
    Print(pMDU, FormatTime(t1_), 13, 8);
    Print(pMDU, "6   EL", 1, 9);
    Print(pMDU, "7    X/DNRNG", 1, 10);
    Print(pMDU, "8    Y", 1, 11);
    Print(pMDU, "9    Z/ H", 1, 12);
    Print(pMDU, "10    X", 0, 13);
    Print(pMDU, "11    Y", 0, 14);
    Print(pMDU, "12    Z", 0, 15);
    Print(pMDU, "13 T2 TIG", 0, 16);
    Print(pMDU, FormatTime(t2_), 13, 16);
    Print(pMDU, "17    T", 0, 17);
    Print(pMDU, fw::BoundedFormat(16, "%+6.1f", deltaT_), 18, 17);
    Print(pMDU, "18    X", 0, 18);
    Print(pMDU, fw::BoundedFormat(16, "%+7.2f", relPos_.x), 18, 18);
    Print(pMDU, "19    Y", 0, 19);
    Print(pMDU, fw::BoundedFormat(16, "%+7.2f", relPos_.y), 18, 19);
    Print(pMDU, "20    Z", 0, 20);
    Print(pMDU, fw::BoundedFormat(16, "%+7.2f", relPos_.z), 18, 20);
    Print(pMDU, "21 BASE TIME", 0, 21);
    Print(pMDU, FormatTime(baseTime_), 13, 21);

    Print(pMDU, "CONTROLS", 37, 6);
    Print(pMDU, "COMPUTE T1 28", 37, 9);
    if (computing_) Print(pMDU, "*", 50, 9);
    Print(pMDU, "COMPUTE T2 29", 37, 10);
    if (!message_.empty()) Print(pMDU, message_, 1, MESSAGE_ROW);

    // Δ before the labels of rows 10 to 15 and 17 to 20, and before the H of row 12.
    for (int row = 10; row <= 20; ++row)
        if (row != 16) pMDU->DrawDelta(5, row, 0);
    pMDU->DrawDelta(8, 12, 0);
    // The dots of the rates over the X, Y and Z of rows 13 to 15.
    for (int y : {118, 127, 136}) pMDU->ellipses.push_back({31, y - 2, 33, y, 0});
    return true;
}

bool OrbitTgtSoftware::OnParseKeyValue(const char* keyword, const char* value) {
    if (!keyword) return false;
    if (fw::StartsWithNoCase(keyword, "TIG_T1")) {
        if (!ReadTime(value, t1_))
            fw::WriteLog(256, "(OrbitTgtSoftware) Bad TIG_T1 \"%s\": kept", value ? value : "");
        return true;
    }
    if (fw::StartsWithNoCase(keyword, "DT")) {
        if (!orvex::ReadScenarioNumber(value, deltaT_, kDeltaTRange_min))
            fw::WriteLog(256, "(OrbitTgtSoftware) Bad DT \"%s\": kept", value ? value : "");
        return true;
    }
    if (fw::StartsWithNoCase(keyword, "RELPOS_T2")) {
        double v[3] = {};
        if (orvex::ReadScenarioNumbers(value, v, 3, kRelativePositionRange_kft))
            relPos_ = _V(v[0], v[1], v[2]);
        else
            fw::WriteLog(256, "(OrbitTgtSoftware) Bad RELPOS_T2 \"%s\": kept", value ? value : "");
        return true;
    }
    if (fw::StartsWithNoCase(keyword, "BASE_TIME")) {
        if (!ReadTime(value, baseTime_))
            fw::WriteLog(256, "(OrbitTgtSoftware) Bad BASE_TIME \"%s\": kept", value ? value : "");
        return true;
    }
    return false;
}

void OrbitTgtSoftware::OnSaveState(FILEHANDLE scn) const {
    WriteTime(scn, "TIG_T1", t1_);
    oapiWriteScenario_float(scn, "DT", deltaT_);
    oapiWriteScenario_vec(scn, "RELPOS_T2", relPos_);
    WriteTime(scn, "BASE_TIME", baseTime_);
}

}  // namespace dps
