// Orbit autopilot: modes, push buttons, configuration, maneuvers, pages and scenario keys. The control
// laws are in OrbitDAPControlLaws.cpp.
#include "gpcsw/OrbitDAP.h"

#include <discsignals/BoundedText.h>
#include <math/VectorMath.h>
#include <orvex/oapi.h>
#include <orvex/scenario_numbers.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Atlantis.h"
#include "gpcsw/OrbitalElements.h"
#include "gpcsw/SimpleGPCSystem.h"
#include "gpcsw/StateVectorSoftware.h"
#include "panels/MDU.h"

namespace dps {

namespace {

// Control torques [N·m] of the jet groups: both primary groups of an axis, one of them, vernier.
constexpr double kPriPitchYawTorque = 239900.0;
constexpr double kPriRollTorque = 41800.0;
constexpr double kVernPitchYawTorque = 23990.0;
constexpr double kVernRollTorque = 4180.0;

// UNIV PTG body-vector choices (item 14) give P and Y; choice 5 keeps the crew's.
constexpr int kBodyVectCustom = 5;
constexpr double kBodyVectP[] = {0.0, 180.0, 90.0, 90.0};
constexpr double kBodyVectY[] = {0.0, 0.0, 0.0, 79.333};

// Thruster index lists of the jet options (pitch, yaw: the group pair that stays or goes).
constexpr int kPitchNoseJets[] = {1, 3};
constexpr int kPitchTailJets[] = {0, 2};
constexpr int kYawNoseJets[] = {5, 7};
constexpr int kYawTailJets[] = {4, 6};
constexpr int kAltAllJets[] = {0, 2, 4, 6, 8, 10};
constexpr int kAltTailJets[] = {1, 3, 5, 7, 9, 11};

// −Z translation sequence: firing windows [s] from its start.
constexpr double kZTransFirstEnd = 0.56;
constexpr double kZTransPauseEnd = 1.52;
constexpr double kZTransEnd = 2.4;
constexpr double kZTransLevel = -0.5;

bool YawAccepted(double v) {
    return (v >= 0.0 && v <= 90.0) || (v >= 270.0 && v < 360.0);
}
bool AngleAccepted(double v) {
    return v >= 0.0 && v < 360.0;
}

//! A finite number from an ITEM entry; false for an empty or non-numeric text.
bool ReadItemNumber(const char* text, double& value) {
    return orvex::ReadScenarioNumber(text, value, orvex::kAnyFinite);
}
bool ReadItemInt(const char* text, int& value, int min, int max) {
    return orvex::ReadScenarioInt(text, value, min, max);
}

void PrintAt(vc::MDU* mdu, int column, int row, const std::string& text) {
    mdu->PrintToBuffer(text.c_str(), static_cast<int>(text.size()), column, row, 0);
}

const char* OptionText(int option) {
    switch (option) {
        case OrbitDAP::OPT_NOSE:
            return "NOSE";
        case OrbitDAP::OPT_TAIL:
            return "TAIL";
        default:
            return " ALL";
    }
}

//! Reads "type a b c" of a saved maneuver; false (record untouched) unless the type is 0 or 1 and the
//! angles are finite radians.
bool ReadManeuver(const char* text, OrbitDAP::ManeuverRecord& record) {
    int type = 0;
    const char* rest = nullptr;
    if (!orvex::ReadScenarioInt(text, type, OrbitDAP::ROTATION, OrbitDAP::TRACK, &rest)) return false;
    double a[3] = {};
    if (!orvex::ReadScenarioNumbers(rest, a, 3, orvex::NumberRange{-2.0 * PI, 2.0 * PI})) return false;
    record.present = true;
    record.type = type;
    record.target = GetMatrixFromEulerAngles(_V(a[2], a[0], a[1]));
    return true;
}

std::string FormatManeuver(const OrbitDAP::ManeuverRecord& record) {
    const VECTOR3 a = GetEulerAnglesYZX(record.target);
    return std::to_string(record.type) + " " + orvex::FormatScenarioNumbers({a.x, a.y, a.z});
}

}  // namespace

OrbitDAP::OrbitDAP(SimpleGPCSystem* system) : SimpleGPCSoftware(system, "OrbitDAP") {}

OrbitDAP::~OrbitDAP() = default;

void OrbitDAP::Realize() {
    Atlantis* sts = STS();
    if (sts != nullptr) {
        using namespace wiring;
        std::vector<discsignals::PortSpec> ports;
        for (int i = 0; i < PBI_COUNT; ++i) {
            const BundleSpec& bundle = kDAPPBIs[i < 16 ? 0 : 1];
            const auto line = static_cast<unsigned short>(i < 16 ? i : i - 16);
            ports.emplace_back(bundle, line, pbiIn_[i]);
            ports.emplace_back(bundle, line, pbiOut_[i]);
        }
        for (unsigned short i = 0; i < 6; ++i) {
            ports.emplace_back(kHCInput, static_cast<unsigned short>(kHCRotation + i), hcInput_[i]);
            ports.emplace_back(kThrusterCmd, static_cast<unsigned short>(kThrusterRotation + i),
                               thrusterCmd_[i]);
        }
        ports.emplace_back(kLOMS, kOMSPitch, omsPitch_[0]);
        ports.emplace_back(kLOMS, kOMSYaw, omsYaw_[0]);
        ports.emplace_back(kROMS, kOMSPitch, omsPitch_[1]);
        ports.emplace_back(kROMS, kOMSYaw, omsYaw_[1]);
        for (unsigned short i = 0; i < 4; ++i) ports.emplace_back(kCSSControls, i, cssControls_[i]);
        ports.emplace_back(kSpdbkThrotControls, kSpdbkThrotAuto, zTransEnable_);
        ports.emplace_back(kBodyFlapControls, 0, zTransHold_);
        ports.emplace_back(kBodyFlapControls, 0, zTransLights_[0]);
        ports.emplace_back(kBodyFlapControls, 1, zTransLights_[1]);
        discsignals::ConnectPorts(*sts->GetBundleManager(), ports);
    }
    WritePBILights();
    stateVectors_ = dynamic_cast<StateVectorSoftware*>(FindSoftware("StateVectorSoftware"));
    ApplyDAPConfig();
}

bool OrbitDAP::OnMajorModeChange(unsigned int newMajorMode) {
    return newMajorMode >= 104 && newMajorMode <= 303;
}

double OrbitDAP::GetTimeAcceleration() const {
    return oapiGetTimeAcceleration();
}

double OrbitDAP::GetMET() const {
    const Atlantis* sts = STS();
    return sts ? sts->GetMET() : 0.0;
}

double OrbitDAP::GetOrbitPeriod() const {
    const Atlantis* sts = STS();
    if (sts == nullptr) return 0.0;
    ELEMENTS el;
    ORBITPARAM prm;
    if (!sts->GetElements(sts->GetGravityRef(), el, &prm, 0, FRAME_EQU)) return 0.0;
    return prm.T;
}

// ---- pre-step ----

void OrbitDAP::OnPreStep(double simT, double simDT, double) {
    ReadSensors();
    UpdateLVLHFrame();
    HandlePBIs();

    if (firstStep_) {
        firstStep_ = false;
        if (controlMode_ == AUTO && curMnvr_.present)
            StartCurrentManeuver();
        else
            HoldInControlMode();
    }

    if (futMnvr_.present && GetMET() >= futMnvr_.startTime) {
        curMnvr_ = futMnvr_;
        futMnvr_.present = false;
        if (controlMode_ == AUTO) StartCurrentManeuver();
    }

    if (!zTranslation_ && zTransEnable_.IsSet() && zTransHold_.IsSet())
        StartZTranslation(oapiGetSimTime());
    else if (zTranslation_ && !zTransHold_.IsSet())
        StopZTranslation();
    if (zTranslation_)
        StepZTranslation(simT);
    else
        Translation(simDT);

    if (RotationHandController()) {
        // A crew rate command ends an automatic maneuver: the attitude it reaches is held.
        if (controlMode_ == AUTO) controlMode_ = INRTL;
        HoldInControlMode();
        errorAngles_ = _V(0, 0, 0);
    } else if (controlMode_ == FREE) {
        rateTargets_ = bodyRates_;
    } else {
        CalcAttitudeError();
    }

    if (OMSEngineMask == 0)
        RCSRotation(rateTargets_, simDT);
    else
        OMSTVC(simDT);

    for (auto& line : cssControls_) line.ResetLine();
    WritePBILights();
}

void OrbitDAP::StartCurrentManeuver() {
    StartManeuver(curMnvr_.target, curMnvr_.type);
}

void OrbitDAP::HoldCurrentAttitude() {
    StartManeuver(curAttitude_, ROTATION);
}

void OrbitDAP::HoldLVLHAttitude() {
    StartManeuver(mul(transp(lvlh_), curAttitude_), TRACK);
}

void OrbitDAP::HoldInControlMode() {
    if (controlMode_ == INRTL)
        HoldCurrentAttitude();
    else if (controlMode_ == LVLH)
        HoldLVLHAttitude();
}

// ---- push buttons ----

bool OrbitDAP::PBILight(int index) const {
    switch (index) {
        case 0:
            return dapSelect_ == DAP_A;
        case 1:
            return dapSelect_ == DAP_B;
        case 2:
            return controlMode_ == AUTO;
        case 3:
            return controlMode_ == INRTL;
        case 4:
            return controlMode_ == LVLH;
        case 5:
            return controlMode_ == FREE;
        case 6:
            return zTranslation_;
        case 9:
            return jetSelect_ == PRI;
        case 10:
            return jetSelect_ == ALT;
        case 11:
            return jetSelect_ == VERN;
        case 12:
        case 13:
        case 14:
            return transMode_[index - 12] == NORM;
        case 15:
            return rotMode_[ROLL] == DISC_RATE;
        case 16:
            return rotMode_[PITCH] == DISC_RATE;
        case 17:
            return rotMode_[YAW] == DISC_RATE;
        case 18:
        case 19:
        case 20:
            return transMode_[index - 18] == TRANS_PULSE;
        case 21:
            return rotMode_[ROLL] == ROT_PULSE;
        case 22:
            return rotMode_[PITCH] == ROT_PULSE;
        case 23:
            return rotMode_[YAW] == ROT_PULSE;
        default:
            return false;
    }
}

void OrbitDAP::WritePBILights() {
    for (int i = 0; i < PBI_COUNT; ++i) {
        pbiLights_[i] = PBILight(i);
        pbiOut_[i].SetLine(pbiLights_[i]);
    }
}

void OrbitDAP::HandlePBIs() {
    // A button's press and its light share one line: a line set while the light written last is off is
    // a press. The presses are read before any is acted on, so a light that one press puts out is not
    // taken for a press of its own button. A lit button takes no press, so a held button acts once.
    std::array<bool, PBI_COUNT> pressed{};
    for (int i = 0; i < PBI_COUNT; ++i) pressed[i] = pbiIn_[i].IsSet() && !pbiLights_[i];
    for (int i = 0; i < PBI_COUNT; ++i)
        if (pressed[i] && !PBILight(i)) PressPBI(i);
    WritePBILights();
}

void OrbitDAP::PressPBI(int index) {
    // Buttons 15-17 and 21-23 are roll, pitch, yaw.
    static constexpr int kRotAxis[] = {ROLL, PITCH, YAW};
    switch (index) {
        case 0:
        case 1:
            dapSelect_ = index;
            ApplyDAPConfig();
            break;
        case 2:
            controlMode_ = AUTO;
            if (curMnvr_.present) StartCurrentManeuver();
            break;
        case 3:
            controlMode_ = INRTL;
            HoldCurrentAttitude();
            break;
        case 4:
            controlMode_ = LVLH;
            HoldLVLHAttitude();
            break;
        case 5:
            controlMode_ = FREE;
            for (int axis = 0; axis < 3; ++axis) SetRotMode(axis, ROT_PULSE);
            if (zTranslation_) StopZTranslation();
            break;
        case 6:
            if (zTransEnable_.IsSet() && !zTranslation_) StartZTranslation(oapiGetSimTime());
            break;
        case 9:
        case 10:
        case 11:
            if (jetSelect_ != index - 9) {
                jetSelect_ = index - 9;
                ApplyDAPConfig();
            }
            break;
        case 12:
        case 13:
        case 14:
            if (transMode_[index - 12] == TRANS_PULSE) SetTransMode(index - 12, NORM);
            break;
        case 15:
        case 16:
        case 17:
            if (rotMode_[kRotAxis[index - 15]] == ROT_PULSE) SetRotMode(kRotAxis[index - 15], DISC_RATE);
            break;
        case 18:
        case 19:
        case 20: {
            const unsigned int mode = GetSystem() ? GetSystem()->GetMajorMode() : 0u;
            if (mode == 201 || mode == 202) SetTransMode(index - 18, TRANS_PULSE);
            break;
        }
        case 21:
        case 22:
        case 23:
            SetRotMode(kRotAxis[index - 21], ROT_PULSE);
            break;
        default:
            break;
    }
}

void OrbitDAP::SetTransMode(int axis, int mode) {
    transMode_[axis] = mode;
    transPulseRemaining_[axis] = 0.0;
    transPulseLatch_[axis] = false;
}

void OrbitDAP::SetRotMode(int axis, int mode) {
    rotMode_[axis] = mode;
    rotPulseLatch_[axis] = false;
}

// ---- configuration ----

void OrbitDAP::ApplyDAPConfig() {
    const DAPConfig& c = config_[dapSelect_];
    switch (jetSelect_) {
        case PRI:
            rotationRate_ = c.PRI_ROT_RATE;
            attitudeDeadband_ = c.PRI_ATT_DB;
            rateDeadband_ = c.PRI_RATE_DB;
            rotationPulse_ = c.PRI_ROT_PLS;
            torque_ =
                _V(c.PRI_P_OPTION == OPT_ALL ? kPriPitchYawTorque : 0.5 * kPriPitchYawTorque,
                   c.PRI_Y_OPTION == OPT_ALL ? kPriPitchYawTorque : 0.5 * kPriPitchYawTorque, kPriRollTorque);
            break;
        case ALT: {
            const bool tail = c.ALT_JET_OPT == OPT_TAIL;
            rotationRate_ = c.PRI_ROT_RATE;
            attitudeDeadband_ = c.PRI_ATT_DB;
            rateDeadband_ = c.ALT_RATE_DB;
            rotationPulse_ = c.PRI_ROT_PLS;
            const double pitchYaw = tail ? 0.5 * kPriPitchYawTorque : kPriPitchYawTorque;
            torque_ = _V(pitchYaw, pitchYaw, tail ? 0.5 * kPriRollTorque : kPriRollTorque);
            break;
        }
        default:
            rotationRate_ = c.VERN_ROT_RATE;
            attitudeDeadband_ = c.VERN_ATT_DB;
            rateDeadband_ = c.VERN_RATE_DB;
            rotationPulse_ = c.VERN_ROT_PLS;
            torque_ = _V(kVernPitchYawTorque, kVernPitchYawTorque, kVernRollTorque);
            break;
    }
    translationPulse_ = c.PRI_TRAN_PLS * units::kMetresPerFoot;
    fw::WriteDebugLine("Rate: %f AttDb %f RateDb: %f", rotationRate_, attitudeDeadband_, rateDeadband_);
}

// ---- maneuvers for other software ----

void OrbitDAP::UseOMSTVC(int mask, const VECTOR3& trims) {
    if (mask < 1 || mask > 3) return;
    OMSEngineMask = mask;
    tvcPitch_.Reset();
    tvcYaw_.Reset();
    tvcRoll_.Reset();
    omsTrim_ = trims;
}

void OrbitDAP::ManeuverToInertialAttitude(double pitch, double yaw, double roll) {
    curMnvr_.present = true;
    curMnvr_.type = ROTATION;
    curMnvr_.target = GetMatrixFromEulerAngles(_V(roll * RAD, pitch * RAD, yaw * RAD));
    if (controlMode_ == AUTO) StartCurrentManeuver();
}

// ---- −Z translation sequence ----

void OrbitDAP::StartZTranslation(double simT) {
    zTranslation_ = true;
    zTranslationStart_ = simT;
    jetSelect_ = PRI;
    controlMode_ = FREE;
    for (auto& line : zTransLights_) line.SetLine();
    ApplyDAPConfig();
}

void OrbitDAP::StopZTranslation() {
    zTranslation_ = false;
    dapSelect_ = DAP_A;
    jetSelect_ = VERN;
    for (auto& line : zTransLights_) line.ResetLine();
    ApplyDAPConfig();
}

void OrbitDAP::StepZTranslation(double simT) {
    const double t = simT - zTranslationStart_;
    thrusterCmd_[3].ResetLine();
    thrusterCmd_[4].ResetLine();
    if (t <= kZTransFirstEnd)
        thrusterCmd_[5].SetVoltage(static_cast<float>(kZTransLevel));
    else if (t <= kZTransPauseEnd)
        thrusterCmd_[5].SetVoltage(0.0f);
    else if (t <= kZTransEnd)
        thrusterCmd_[5].SetVoltage(static_cast<float>(kZTransLevel));
    else {
        thrusterCmd_[5].ResetLine();
        StopZTranslation();
    }
}

// ---- items ----

double OrbitDAP::StartTime() const {
    return startTime_[0] * 86400.0 + startTime_[1] * 3600.0 + startTime_[2] * 60.0 + startTime_[3];
}

bool OrbitDAP::ItemInput(std::uint16_t spec, int item, const char* value) {
    if (GetSystem() == nullptr || GetSystem()->GetMajorMode() != 201) return false;
    if (spec == NO_DISPLAY) return UnivPtgItem(item, value);
    if (spec == DAP_CONFIG_SPEC) return DAPConfigItem(item, value);
    return false;
}

void OrbitDAP::EnterManeuver(const MATRIX3& target, int type) {
    ManeuverRecord record;
    record.present = true;
    record.type = type;
    record.target = target;
    record.startTime = StartTime();
    if (GetMET() >= record.startTime) {
        curMnvr_ = record;
        if (controlMode_ == AUTO) StartCurrentManeuver();
    } else {
        futMnvr_ = record;
    }
}

bool OrbitDAP::UnivPtgItem(int item, const char* value) {
    static constexpr int kStartTimeMax[] = {364, 23, 59, 59};
    double v = 0.0;
    int n = 0;
    switch (item) {
        case 1:
        case 2:
        case 3:
        case 4:
            if (ReadItemInt(value, n, 0, kStartTimeMax[item - 1])) startTime_[item - 1] = n;
            break;
        case 5:
        case 6:
            if (ReadItemNumber(value, v) && AngleAccepted(v)) (item == 5 ? mnvrOption_.x : mnvrOption_.y) = v;
            break;
        case 7:
            if (ReadItemNumber(value, v) && YawAccepted(v)) mnvrOption_.z = v;
            break;
        case 8:
            if (ReadItemInt(value, n, 2, 4) && (n == 2 || n == 4)) tgtID_ = n;
            break;
        case 14:
            if (ReadItemInt(value, n, 1, kBodyVectCustom)) {
                bodyVect_ = n;
                if (n != kBodyVectCustom) {
                    pAngle_ = kBodyVectP[n - 1];
                    yAngle_ = kBodyVectY[n - 1];
                }
            }
            break;
        case 15:
            if (bodyVect_ == kBodyVectCustom && ReadItemNumber(value, v) && AngleAccepted(v)) pAngle_ = v;
            break;
        case 16:
            if (bodyVect_ == kBodyVectCustom && ReadItemNumber(value, v) && YawAccepted(v)) yAngle_ = v;
            break;
        case 17:
            if (ReadItemNumber(value, v) && AngleAccepted(v)) omAngle_ = v;
            break;
        case 18:
            EnterManeuver(
                GetMatrixFromEulerAngles(_V(mnvrOption_.x * RAD, mnvrOption_.y * RAD, mnvrOption_.z * RAD)),
                ROTATION);
            break;
        case 19:
            // No OM entered: the pointing frame takes no roll about the body vector.
            if (tgtID_ == 2)
                EnterManeuver(
                    GetPointingMatrix(pAngle_ * RAD, yAngle_ * RAD, (omAngle_ >= 0.0 ? omAngle_ : 0.0) * RAD),
                    TRACK);
            break;
        case 21:
            curMnvr_.present = false;
            futMnvr_.present = false;
            rotatingAxis_.fill(false);
            controlMode_ = INRTL;
            HoldCurrentAttitude();
            break;
        default:
            break;
    }
    return true;
}

namespace {

enum class Group { PRI, ALT, VERN, OPTION };

//! One numeric field of a configuration record, by its offset from the record's first item.
struct ConfigField {
    int offset;
    Group group;
    bool integer;
    double min, max;
    bool minExclusive;
    double OrbitDAP::DAPConfig::*real;
    int OrbitDAP::DAPConfig::*whole;
};

using C = OrbitDAP::DAPConfig;
const ConfigField kConfigFields[] = {
    {0, Group::PRI, false, 0.05, 2.0, false, &C::PRI_ROT_RATE, nullptr},
    {1, Group::PRI, false, 0.1, 40.0, true, &C::PRI_ATT_DB, nullptr},
    {2, Group::PRI, false, 0.1, 5.0, false, &C::PRI_RATE_DB, nullptr},
    {3, Group::PRI, false, 0.04, 1.0, false, &C::PRI_ROT_PLS, nullptr},
    {4, Group::PRI, false, 0.0, 0.999, false, &C::PRI_COMP, nullptr},
    {7, Group::PRI, false, 0.01, 5.0, false, &C::PRI_TRAN_PLS, nullptr},
    {8, Group::ALT, false, 0.05, 5.0, false, &C::ALT_RATE_DB, nullptr},
    {10, Group::ALT, true, 1, 3, false, nullptr, &C::ALT_JETS},
    {11, Group::ALT, false, 0.08, 9.99, false, &C::ALT_ON_TIME, nullptr},
    {12, Group::ALT, false, 0.0, 99.99, false, &C::ALT_DELAY, nullptr},
    {13, Group::VERN, false, 0.002, 1.0, false, &C::VERN_ROT_RATE, nullptr},
    {14, Group::VERN, false, 0.01, 40.0, false, &C::VERN_ATT_DB, nullptr},
    {15, Group::VERN, false, 0.01, 0.5, false, &C::VERN_RATE_DB, nullptr},
    {16, Group::VERN, false, 0.001, 0.5, false, &C::VERN_ROT_PLS, nullptr},
    {17, Group::VERN, false, 0.0, 0.999, false, &C::VERN_COMP, nullptr},
    {18, Group::VERN, true, 0, 9, false, nullptr, &C::VERN_CNTL_ACC},
};

constexpr int kItemsPerRecord = 20;
constexpr int kFirstFieldItem = 10;
constexpr int kPOptionOffset = 5, kYOptionOffset = 6, kJetOptOffset = 9;

}  // namespace

void OrbitDAP::SetThrusters(const int* jets, int count, bool enable) {
    Atlantis* sts = STS();
    if (sts == nullptr) return;
    if (enable)
        sts->EnableThrusters(jets, count);
    else
        sts->DisableThrusters(jets, count);
}

void OrbitDAP::CycleOption(int record, bool pitch) {
    int& option = pitch ? config_[record].PRI_P_OPTION : config_[record].PRI_Y_OPTION;
    const bool wrapped = option == OPT_TAIL;
    option = wrapped ? OPT_ALL : option + 1;
    const DAPConfig& sel = config_[dapSelect_];
    const int selected = pitch ? sel.PRI_P_OPTION : sel.PRI_Y_OPTION;
    const int* nose = pitch ? kPitchNoseJets : kYawNoseJets;
    const int* tail = pitch ? kPitchTailJets : kYawTailJets;
    if (wrapped) {
        if (selected != OPT_ALL) return;
        SetThrusters(tail, 2, true);
    } else {
        if (jetSelect_ != PRI || selected == OPT_ALL) return;
        if (selected == OPT_NOSE) {
            SetThrusters(nose, 2, false);
        } else {
            SetThrusters(nose, 2, true);
            SetThrusters(tail, 2, false);
        }
    }
    ApplyDAPConfig();
}

void OrbitDAP::ToggleJetOption(int record) {
    int& option = config_[record].ALT_JET_OPT;
    option = option == OPT_ALL ? OPT_TAIL : OPT_ALL;
    if (jetSelect_ != ALT || config_[dapSelect_].ALT_JET_OPT != option) return;
    if (option == OPT_TAIL) {
        SetThrusters(kAltAllJets, 6, false);
        SetThrusters(kAltTailJets, 6, true);
    } else {
        SetThrusters(kAltAllJets, 6, true);
    }
    ApplyDAPConfig();
}

bool OrbitDAP::DAPConfigItem(int item, const char* value) {
    if (item == 3 || item == 4) {
        config_[2] = config_[item - 3];
        editSource_ = item - 3;
        return true;
    }
    if (item == 5) {
        if (editSource_ >= 0) config_[editSource_] = config_[2];
        editSource_ = -1;
        return true;
    }
    const int record = (item - kFirstFieldItem) / kItemsPerRecord;
    const int offset = (item - kFirstFieldItem) % kItemsPerRecord;
    // Items the page does not have are left to other software.
    if (item < kFirstFieldItem || record >= RECORD_COUNT || offset > 18) return false;

    if (offset == kPOptionOffset || offset == kYOptionOffset) {
        CycleOption(record, offset == kPOptionOffset);
        return true;
    }
    if (offset == kJetOptOffset) {
        ToggleJetOption(record);
        return true;
    }
    for (const ConfigField& f : kConfigFields) {
        if (f.offset != offset) continue;
        DAPConfig& c = config_[record];
        if (f.integer) {
            int n = 0;
            if (!ReadItemInt(value, n, static_cast<int>(f.min), static_cast<int>(f.max))) return true;
            c.*(f.whole) = n;
        } else {
            double v = 0.0;
            if (!ReadItemNumber(value, v)) return true;
            if ((f.minExclusive ? v <= f.min : v < f.min) || v > f.max) return true;
            c.*(f.real) = v;
        }
        // The active parameters follow every edit of the selected DAP's record that they use: the
        // PRI rates and deadbands feed ALT too, and the translation pulse every jet selection.
        const bool used = f.group == Group::PRI || (f.group == Group::ALT && jetSelect_ == ALT) ||
                          (f.group == Group::VERN && jetSelect_ == VERN);
        if (record == dapSelect_ && used) ApplyDAPConfig();
        return true;
    }
    return true;
}

// ---- pages ----

bool OrbitDAP::OnPaint(std::uint16_t spec, vc::MDU* pMDU) {
    if (pMDU == nullptr || GetSystem() == nullptr) return false;
    if (spec == NO_DISPLAY && GetSystem()->GetMajorMode() == 201) {
        PaintUnivPtg(pMDU);
        return true;
    }
    if (spec == DAP_CONFIG_SPEC) {
        PaintDAPConfig(pMDU);
        return true;
    }
    return false;
}

void OrbitDAP::PaintUnivPtg(vc::MDU* pMDU) const {
    PrintCommonHeader("UNIV PTG", pMDU);
    const auto P = [pMDU](int column, int row, const std::string& text) { PrintAt(pMDU, column, row, text); };

    P(3, 1, "CUR MNVR COMPL");
    const double met = GetMET();
    double shownTime = (controlMode_ == AUTO || controlMode_ == LVLH) ? completionTime_ : met;
    // A wild completion time (a tumbling vessel's track estimate) must not break the field.
    if (!std::isfinite(shownTime) || shownTime < 0.0 || shownTime > 1.0e9) shownTime = met;
    const DHMS c = SecondsToDHMS(shownTime);
    P(18, 1,
      fw::BoundedFormat(16, "%.2d:%.2d:%.2d", static_cast<int>(c.hour), static_cast<int>(c.minute),
                        static_cast<int>(c.second)));
    P(1, 2,
      fw::BoundedFormat(32, "1 START TIME %.3d/%.2d:%.2d:%.2d", startTime_[0], startTime_[1], startTime_[2],
                        startTime_[3]));
    P(0, 4, "MNVR OPTION");
    P(1, 5, fw::BoundedFormat(16, "5 R %6.2f", mnvrOption_.x));
    P(1, 6, fw::BoundedFormat(16, "6 P %6.2f", mnvrOption_.y));
    P(1, 7, fw::BoundedFormat(16, "7 Y %6.2f", mnvrOption_.z));
    P(0, 9, "TRK/ROT OPTIONS");
    P(1, 10, fw::BoundedFormat(16, "8 TGT ID %03d", tgtID_));
    P(1, 12, "9  RA");
    P(1, 13, "10 DEC");
    P(1, 14, "11 LAT");
    P(1, 15, "12 LON");
    P(1, 16, "13 ALT");
    P(1, 18, fw::BoundedFormat(16, "14 BODY VECT %d", bodyVect_));
    P(1, 20, fw::BoundedFormat(16, "15 P  %6.2f", pAngle_));
    P(1, 21, fw::BoundedFormat(16, "16 Y  %6.2f", yAngle_));
    P(1, 22, omAngle_ >= 0.0 ? fw::BoundedFormat(16, "17 OM %6.2f", omAngle_) : std::string("17 OM"));
    P(14, 4, "START MNVR 18");
    P(20, 5, "TRK  19");
    P(20, 6, "ROT  20");
    P(19, 7, "CNCL  21");
    P(28, 3, "CUR");
    P(32, 3, "FUT");
    if (curMnvr_.present) P(29, curMnvr_.type == ROTATION ? 4 : 5, "*");
    if (futMnvr_.present) P(33, futMnvr_.type == ROTATION ? 4 : 5, "*");
    P(19, 9, "ATT MON");
    P(20, 10, "22 MON AXIS");
    P(20, 11, "ERR TOT 23");
    P(20, 12, "ERR DAP 24");
    P(26, 14, "ROLL    PITCH    YAW");
    P(19, 15, fw::BoundedFormat(40, "CUR   %6.2f  %6.2f  %6.2f", curAngles_.z, curAngles_.x, curAngles_.y));
    P(19, 16,
      fw::BoundedFormat(40, "REQD  %6.2f  %6.2f  %6.2f", reqdAngles_.z, reqdAngles_.x, reqdAngles_.y));
    P(19, 17,
      fw::BoundedFormat(40, "ERR  %+7.2f %+7.2f %+7.2f", errorAngles_.z, errorAngles_.x, errorAngles_.y));
    P(19, 18, fw::BoundedFormat(40, "RATE %+7.3f %+7.3f %+7.3f", bodyRates_.z, bodyRates_.x, bodyRates_.y));
}

void OrbitDAP::PaintDAPConfig(vc::MDU* pMDU) const {
    PrintCommonHeader("DAP CONFIG", pMDU);
    const auto P = [pMDU](int column, int row, const std::string& text) { PrintAt(pMDU, column, row, text); };

    P(4, 2, "PRI");
    P(33, 2, "PRI");
    P(9, 2, "1 DAP A");
    P(20, 2, "2 DAP B");
    static const char* const kLabels[] = {
        "ROT RATE", "ATT DB",   "RATE DB", "ROT PLS", "COMP",    "P OPTION", "Y OPTION",
        "TRAN PLS", nullptr,    "RATE DB", "JET OPT", "# JETS",  "ON TIME",  "DELAY",
        nullptr,    "ROT RATE", "ATT DB",  "RATE DB", "ROT PLS", "COMP",     "CNTL ACC"};
    for (int i = 0; i < 21; ++i)
        if (kLabels[i]) P(0, 3 + i, kLabels[i]);
    P(4, 11, "ALT");
    P(33, 11, "ALT");
    P(4, 17, "VERN");
    P(33, 17, "VERN");

    static constexpr int kColumns[] = {9, 20, 31};
    for (int r = 0; r < RECORD_COUNT; ++r) {
        const DAPConfig& c = config_[r];
        const int col = kColumns[r];
        const int base = kFirstFieldItem + r * kItemsPerRecord;
        const auto F = [&](int row, int offset, const char* format, auto value) {
            P(col, row, fw::BoundedFormat(24, format, base + offset, value));
        };
        F(3, 0, "%d %.4f", c.PRI_ROT_RATE);
        F(4, 1, "%d  %05.2f", c.PRI_ATT_DB);
        F(5, 2, "%d   %.2f", c.PRI_RATE_DB);
        F(6, 3, "%d   %.2f", c.PRI_ROT_PLS);
        F(7, 4, "%d  %.3f", c.PRI_COMP);
        F(8, 5, "%d   %s", OptionText(c.PRI_P_OPTION));
        F(9, 6, "%d   %s", OptionText(c.PRI_Y_OPTION));
        F(10, 7, "%d   %.2f", c.PRI_TRAN_PLS);
        F(12, 8, "%d  %.3f", c.ALT_RATE_DB);
        F(13, 9, "%d   %s", OptionText(c.ALT_JET_OPT));
        F(14, 10, "%d      %d", c.ALT_JETS);
        F(15, 11, "%d   %.2f", c.ALT_ON_TIME);
        F(16, 12, "%d   %.2f", c.ALT_DELAY);
        F(18, 13, "%d %.4f", c.VERN_ROT_RATE);
        F(19, 14, "%d   %.2f", c.VERN_ATT_DB);
        F(20, 15, "%d  %.3f", c.VERN_RATE_DB);
        F(21, 16, "%d   %.2f", c.VERN_ROT_PLS);
        F(22, 17, "%d  %.3f", c.VERN_COMP);
        F(23, 18, "%d      %d", c.VERN_CNTL_ACC);
    }
}

// ---- scenario ----

bool OrbitDAP::OnParseKeyValue(const char* keyword, const char* value) {
    if (keyword == nullptr) return false;
    const auto Is = [keyword](const char* key) { return fw::StartsWithNoCase(keyword, key); };
    const auto Refused = [keyword, value]() {
        fw::WriteLog(256, "(OrbitDAP) Bad %s \"%s\": ignored", keyword, value ? value : "");
        return true;
    };
    const auto Angle = [&](double& target, bool (*accepted)(double)) {
        double v = 0.0;
        if (!orvex::ReadScenarioNumber(value, v, orvex::kAnyFinite) || !accepted(v)) return Refused();
        target = v;
        return true;
    };
    const auto Ints = [value](int* out, int count, int max) {
        const char* p = value;
        for (int i = 0; i < count; ++i)
            if (!orvex::ReadScenarioInt(p, out[i], 0, max, &p)) return false;
        return true;
    };

    if (Is("TGT_ID")) {
        int n = 0;
        if (!orvex::ReadScenarioInt(value, n, 2, 4) || n == 3) return Refused();
        tgtID_ = n;
        return true;
    }
    if (Is("BODY_VECT")) {
        int n = 0;
        if (!orvex::ReadScenarioInt(value, n, 1, kBodyVectCustom)) return Refused();
        bodyVect_ = n;
        return true;
    }
    if (Is("ROLL")) return Angle(mnvrOption_.x, AngleAccepted);
    if (Is("PITCH")) return Angle(mnvrOption_.y, AngleAccepted);
    if (Is("YAW")) return Angle(mnvrOption_.z, YawAccepted);
    if (Is("P_ANGLE")) return Angle(pAngle_, AngleAccepted);
    if (Is("Y_ANGLE")) return Angle(yAngle_, YawAccepted);
    if (Is("OM_ANGLE")) {
        return Angle(omAngle_, [](double v) { return v == -1.0 || AngleAccepted(v); });
    }
    if (Is("DAP_MODE")) {
        int n[2] = {};
        if (!Ints(n, 2, 2) || n[0] > DAP_B) return Refused();
        dapSelect_ = n[0];
        jetSelect_ = n[1];
        return true;
    }
    if (Is("ROT_MODE") || Is("TRANS_MODE")) {
        int n[3] = {};
        if (!Ints(n, 3, 1)) return Refused();
        auto& modes = Is("ROT_MODE") ? rotMode_ : transMode_;
        for (int i = 0; i < 3; ++i) modes[i] = n[i];
        return true;
    }
    if (Is("CONTROL_MODE")) {
        int n = 0;
        if (!orvex::ReadScenarioInt(value, n, AUTO, FREE)) return Refused();
        controlMode_ = n;
        if (n == FREE)
            for (int axis = 0; axis < 3; ++axis) SetRotMode(axis, ROT_PULSE);
        return true;
    }
    if (Is("CUR_MNVR")) return ReadManeuver(value, curMnvr_) ? true : Refused();
    if (Is("FUT_MNVR")) return ReadManeuver(value, futMnvr_) ? true : Refused();
    if (Is("FUT_START_TIME")) {
        double t = 0.0;
        if (!orvex::ReadScenarioNumber(value, t, orvex::kAnyFinite)) return Refused();
        futMnvr_.startTime = t;
        return true;
    }
    return false;
}

void OrbitDAP::OnSaveState(FILEHANDLE scn) const {
    oapiWriteScenario_int(scn, "TGT_ID", tgtID_);
    oapiWriteScenario_int(scn, "BODY_VECT", bodyVect_);
    oapiWriteScenario_float(scn, "ROLL", mnvrOption_.x);
    oapiWriteScenario_float(scn, "PITCH", mnvrOption_.y);
    oapiWriteScenario_float(scn, "YAW", mnvrOption_.z);
    oapiWriteScenario_float(scn, "P_ANGLE", pAngle_);
    oapiWriteScenario_float(scn, "Y_ANGLE", yAngle_);
    oapiWriteScenario_float(scn, "OM_ANGLE", omAngle_);
    oapiWriteScenario_string(scn, "DAP_MODE", fw::BoundedFormat(32, "%d %d", dapSelect_, jetSelect_).c_str());
    oapiWriteScenario_string(
        scn, "ROT_MODE", fw::BoundedFormat(32, "%d %d %d", rotMode_[0], rotMode_[1], rotMode_[2]).c_str());
    oapiWriteScenario_string(
        scn, "TRANS_MODE",
        fw::BoundedFormat(32, "%d %d %d", transMode_[0], transMode_[1], transMode_[2]).c_str());
    oapiWriteScenario_int(scn, "CONTROL_MODE", controlMode_);
    if (curMnvr_.present) oapiWriteScenario_string(scn, "CUR_MNVR", FormatManeuver(curMnvr_).c_str());
    if (futMnvr_.present) {
        oapiWriteScenario_string(scn, "FUT_MNVR", FormatManeuver(futMnvr_).c_str());
        oapiWriteScenario_string(scn, "FUT_START_TIME",
                                 orvex::FormatScenarioNumber(futMnvr_.startTime).c_str());
    }
}

}  // namespace dps
