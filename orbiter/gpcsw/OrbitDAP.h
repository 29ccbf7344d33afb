// The orbit digital autopilot: holds and changes the orbiter's attitude outside the atmosphere.
//
// Every pre-step it reads the 24 DAP push buttons and the hand controllers, keeps the selected modes
// (DAP A/B, jets PRI/ALT/VERN, control AUTO/INRTL/LVLH/FREE, per-axis DISC RATE/PULSE and NORM/PULSE),
// runs the attitude maneuver (eigen-axis rotation, hold inside the deadband, LVLH track with the orbital
// rate) and commands the RCS through "THRUSTER_CMD" or, during an OMS burn, the OMS gimbals. The crew
// configures it on the "UNIV PTG" page (base display of 201) and the "DAP CONFIG" page (SPEC 20).
//
// Angles are degrees and rates deg/s unless a name says rad. Axis order: pitch, yaw, roll for rotation;
// X, Y, Z body axes (X forward, Y right, Z down) for translation.
//
// Robustness: the rotation axis of a maneuver is taken so that 0 and half-turn rotations are well
// defined (zero axis at 0, from the symmetric part near π), and an axis of a maneuver stops on its share
// of the eigen-axis rotation (a half turn about yaw reads as 180° of Euler pitch and roll); a degenerate
// orbit gives zero null rates; non-finite rate targets or rates never reach the jet lines (the line is
// reset instead). Scenario selections outside their ranges are refused with a log line and the default
// kept. A push button's press and light share one line: a press is a line found set while the light
// last written is off, read for all buttons before any acts. ITEM entries, of both pages, are taken in
// major mode 201 only.
//
// Active in major modes 104 to 303. Scenario keys (software block): TGT_ID, BODY_VECT, ROLL, PITCH,
// YAW, P_ANGLE, Y_ANGLE, OM_ANGLE, DAP_MODE, ROT_MODE, TRANS_MODE, CONTROL_MODE, CUR_MNVR, FUT_MNVR,
// FUT_START_TIME. The configuration records, the OMS state and the maneuver state are not saved: the
// first step after a load re-establishes the hold or the current maneuver from the control mode.
#pragma once

#include <discsignals/DiscPorts.h>
#include <math/PIDController.h>
#include <math/Units.h>
#include <orvex/types.h>

#include <array>

#include "OrbiterWiring.h"
#include "gpcsw/SimpleGPCSoftware.h"

namespace dps {

class StateVectorSoftware;

class OrbitDAP : public SimpleGPCSoftware {
  public:
    enum DAPSelect : int { DAP_A = 0, DAP_B = 1 };
    enum JetSelect : int { PRI = 0, ALT = 1, VERN = 2 };
    enum ControlMode : int { AUTO = 0, INRTL = 1, LVLH = 2, FREE = 3 };
    enum RotMode : int { DISC_RATE = 0, ROT_PULSE = 1 };
    enum TransMode : int { NORM = 0, TRANS_PULSE = 1 };
    enum Axis : int { PITCH = 0, YAW = 1, ROLL = 2 };
    enum JetOption : int { OPT_ALL = 0, OPT_NOSE = 1, OPT_TAIL = 2 };
    enum ManeuverType : int { ROTATION = 0, TRACK = 1 };
    enum ManeuverState : int { MNVR_NONE = 0, MNVR_MANEUVERING = 1, MNVR_HOLDING = 2 };

    static constexpr int PBI_COUNT = 24;
    //! DAP CONFIG record 2 is the page's working copy.
    static constexpr int RECORD_COUNT = 3;
    static constexpr std::uint16_t DAP_CONFIG_SPEC = 20;

    //! One configuration record (a column of the DAP CONFIG page).
    struct DAPConfig {
        double PRI_ROT_RATE = 0.2;  //!< [deg/s]
        double PRI_ATT_DB = 5.0;    //!< [deg]
        double PRI_RATE_DB = 0.2;   //!< [deg/s]
        double PRI_ROT_PLS = 0.1;   //!< [deg/s]
        double PRI_COMP = 0.0;
        int PRI_P_OPTION = OPT_ALL;
        int PRI_Y_OPTION = OPT_ALL;
        double PRI_TRAN_PLS = 0.1;  //!< [ft/s]
        double ALT_RATE_DB = 0.2;   //!< [deg/s]
        int ALT_JET_OPT = OPT_ALL;
        int ALT_JETS = 2;
        double ALT_ON_TIME = 0.08;   //!< [s]
        double ALT_DELAY = 0.0;      //!< [s]
        double VERN_ROT_RATE = 0.2;  //!< [deg/s]
        double VERN_ATT_DB = 1.0;    //!< [deg]
        double VERN_RATE_DB = 0.02;  //!< [deg/s]
        double VERN_ROT_PLS = 0.01;  //!< [deg/s]
        double VERN_COMP = 0.0;
        int VERN_CNTL_ACC = 0;
    };

    //! A current or future maneuver.
    struct ManeuverRecord {
        bool present = false;
        MATRIX3 target = _M(1, 0, 0, 0, 1, 0, 0, 0, 1);
        int type = ROTATION;
        double startTime = 0.0;  //!< [s] MET, future maneuvers only
    };

    explicit OrbitDAP(SimpleGPCSystem* system);
    ~OrbitDAP() override;

    void Realize() override;
    //! Active in 104 … 303; no other effect.
    bool OnMajorModeChange(unsigned int newMajorMode) override;
    void OnPreStep(double simT, double simDT, double mjd) override;
    bool OnParseKeyValue(const char* keyword, const char* value) override;
    void OnSaveState(FILEHANDLE scn) const override;
    bool ItemInput(std::uint16_t spec, int item, const char* value) override;
    bool OnPaint(std::uint16_t spec, vc::MDU* pMDU) override;

    // ---- operations for other software ----
    //! OMS thrust-vector control with engine mask 1 (left), 2 (right) or 3 (both); trims [deg] pitch,
    //! left yaw, right yaw. A mask of 0 (or anything else) is ignored.
    void UseOMSTVC(int mask, const VECTOR3& trims);
    //! Rotation maneuver to an inertial attitude [deg], started at once in AUTO.
    void ManeuverToInertialAttitude(double pitch, double yaw, double roll);
    //! 0 AUTO, 1 INRTL, 2 LVLH, 3 FREE.
    int GetActiveRotMode() const { return controlMode_; }
    //! Copies the selected DAP's record into the active parameters for the jet selection.
    void ApplyDAPConfig();
    //! Starts a maneuver to a target attitude (inertial for ROTATION, relative to LVLH for TRACK).
    void StartManeuver(const MATRIX3& target, int type);

    //! 0 RCS only, 1 left, 2 right, 3 both. The OMS burn software sets it to 0 at cut-off.
    int OMSEngineMask = 0;

    // ---- state, for displays, other software and tests ----
    int GetDAPSelect() const { return dapSelect_; }
    int GetJetSelect() const { return jetSelect_; }
    int GetRotMode(int axis) const { return rotMode_[axis]; }
    int GetTransMode(int axis) const { return transMode_[axis]; }
    int GetManeuverState() const { return maneuverState_; }
    int GetManeuverType() const { return maneuverType_; }
    double GetCompletionTime() const { return completionTime_; }
    const ManeuverRecord& GetCurrentManeuver() const { return curMnvr_; }
    const ManeuverRecord& GetFutureManeuver() const { return futMnvr_; }
    const DAPConfig& GetConfig(int record) const { return config_[record]; }
    bool IsPBILit(int index) const { return pbiLights_[index]; }
    bool IsZTranslationRunning() const { return zTranslation_; }

    //! Active parameters.
    double GetRotationRate() const { return rotationRate_; }
    double GetAttitudeDeadband() const { return attitudeDeadband_; }
    double GetRateDeadband() const { return rateDeadband_; }
    double GetRotationPulse() const { return rotationPulse_; }
    double GetTranslationPulse() const { return translationPulse_; }  //!< [m/s]
    VECTOR3 GetTorques() const { return torque_; }                    //!< [N·m] pitch, yaw, roll

    //! Monitored values (pitch, yaw, roll).
    VECTOR3 GetCurrentAngles() const { return curAngles_; }
    VECTOR3 GetRequiredAngles() const { return reqdAngles_; }
    VECTOR3 GetErrorAngles() const { return errorAngles_; }
    VECTOR3 GetBodyRates() const { return bodyRates_; }
    VECTOR3 GetRateTargets() const { return rateTargets_; }
    VECTOR3 GetNullRates() const { return nullRates_; }

    // ---- control-law pieces ----
    //! Rotation angle [rad] and unit axis of a rotation matrix, defined everywhere: the zero vector for
    //! no rotation, an axis from the symmetric part near a half turn.
    static double GetEigenAxis(const MATRIX3& rotation, VECTOR3& axis);
    //! Null rates [deg/s] (pitch, yaw, roll) of an LVLH-relative target for the orbital period [s];
    //! zero when the period is not finite and positive.
    static VECTOR3 NullRatesFor(const MATRIX3& target, double period);
    //! Jet command level (sign included) for a rate error and threshold; 0 within the threshold or for
    //! a non-finite error.
    static double RCSLevel(double rateError, double threshold, bool vernier, double timeAcceleration);

  protected:
    // Host and vessel readings; a test may replace them.
    virtual double GetTimeAcceleration() const;
    virtual double GetMET() const;
    //! [s] orbital period of the vessel about its gravity body (non-finite or ≤ 0 when none).
    virtual double GetOrbitPeriod() const;

  private:
    // pre-step parts
    void ReadSensors();
    void UpdateLVLHFrame();
    void HandlePBIs();
    void PressPBI(int index);
    bool PBILight(int index) const;
    void WritePBILights();
    void StartCurrentManeuver();
    //! A crew-entered maneuver: the current one when its start time has come, else the future one.
    void EnterManeuver(const MATRIX3& target, int type);
    //! Mode changes clear the axis's pulse state.
    void SetTransMode(int axis, int mode);
    void SetRotMode(int axis, int mode);
    void HoldCurrentAttitude();
    void HoldLVLHAttitude();
    //! Holds the attitude as the control mode says: INRTL the current one, LVLH the current one in the
    //! LVLH frame; other modes hold nothing.
    void HoldInControlMode();
    void StartZTranslation(double simT);
    void StopZTranslation();
    void StepZTranslation(double simT);

    // control laws
    void CalcAttitudeError();
    void UpdateNullRates();
    double TrackTime() const;
    void ManeuverLaw();
    void HoldLaw();
    bool RotationHandController();
    void RCSRotation(const VECTOR3& rateTargets, double dt);
    void Translation(double dt);
    void OMSTVC(double dt);
    //! Stopping angle [deg] of an axis at its present rate with the axis torque.
    double StoppingAngle(int axis) const;
    bool GimbalOMS(int engine, double pitch, double yaw);

    // pages and items
    void PaintUnivPtg(vc::MDU* pMDU) const;
    void PaintDAPConfig(vc::MDU* pMDU) const;
    bool UnivPtgItem(int item, const char* value);
    bool DAPConfigItem(int item, const char* value);
    void CycleOption(int record, bool pitch);
    void ToggleJetOption(int record);
    double StartTime() const;
    void SetThrusters(const int* jets, int count, bool enable);

    StateVectorSoftware* stateVectors_ = nullptr;

    // selections
    int dapSelect_ = DAP_A;
    int jetSelect_ = PRI;
    int controlMode_ = INRTL;
    std::array<int, 3> rotMode_{DISC_RATE, DISC_RATE, DISC_RATE};
    std::array<int, 3> transMode_{NORM, NORM, NORM};
    std::array<DAPConfig, RECORD_COUNT> config_{};
    int editSource_ = -1;

    // active parameters
    double rotationRate_ = 0.2, attitudeDeadband_ = 5.0, rateDeadband_ = 0.2, rotationPulse_ = 0.1;
    double translationPulse_ = 0.1 * units::kMetresPerFoot;
    VECTOR3 torque_ = _V(239900.0, 239900.0, 41800.0);

    // maneuver
    MATRIX3 target_ = _M(1, 0, 0, 0, 1, 0, 0, 0, 1);
    int maneuverType_ = ROTATION;
    int maneuverState_ = MNVR_NONE;
    double completionTime_ = 0.0;
    double lastNullRateUpdate_ = 0.0;
    ManeuverRecord curMnvr_, futMnvr_;

    // UNIV PTG inputs
    std::array<int, 4> startTime_{0, 0, 0, 0};  //!< day, hour, minute, second
    VECTOR3 mnvrOption_ = _V(0, 0, 0);          //!< R, P, Y
    int tgtID_ = 2;
    int bodyVect_ = 1;
    double pAngle_ = 0.0, yAngle_ = 0.0, omAngle_ = -1.0;

    // monitored values
    MATRIX3 curAttitude_ = _M(1, 0, 0, 0, 1, 0, 0, 0, 1);
    MATRIX3 lvlh_ = _M(1, 0, 0, 0, 1, 0, 0, 0, 1);      //!< LVLH frame in the inertial frame (columns)
    MATRIX3 attError_ = _M(1, 0, 0, 0, 1, 0, 0, 0, 1);  //!< current attitude to aim attitude
    VECTOR3 curAngles_{}, reqdAngles_{}, errorAngles_{}, bodyRates_{};
    double mass_ = 1.0;
    VECTOR3 pmi_ = _V(1, 1, 1);
    double timeAcc_ = 1.0;

    // law state, per axis pitch, yaw, roll
    VECTOR3 rateTargets_{};
    VECTOR3 nullRates_{};
    std::array<bool, 3> rotatingAxis_{};  //!< maneuvering, or correcting in the hold law
    std::array<bool, 3> arrived_{};
    std::array<bool, 3> rotPulseLatch_{};
    std::array<bool, 3> transPulseLatch_{};
    std::array<double, 3> transPulseRemaining_{};  //!< [m/s]
    std::array<double, 3> hcRotation_{};

    // OMS thrust-vector control
    VECTOR3 omsTrim_{};  //!< [deg] pitch, left yaw, right yaw
    PIDController tvcPitch_{5.0, 0.0, 0.5};
    PIDController tvcYaw_{4.0, 0.0, 0.75};
    PIDController tvcRoll_{5.0, 0.0, 0.5};

    bool zTranslation_ = false;
    double zTranslationStart_ = 0.0;
    std::array<bool, PBI_COUNT> pbiLights_{};
    bool firstStep_ = true;

    // ports
    std::array<discsignals::DiscInPort, PBI_COUNT> pbiIn_;
    std::array<discsignals::DiscOutPort, PBI_COUNT> pbiOut_;
    std::array<discsignals::DiscInPort, 6> hcInput_;
    std::array<discsignals::DiscOutPort, 6> thrusterCmd_;
    std::array<discsignals::DiscOutPort, 2> omsPitch_, omsYaw_;  //!< left, right
    std::array<discsignals::DiscOutPort, 4> cssControls_;
    discsignals::DiscInPort zTransEnable_;
    discsignals::DiscInPort zTransHold_;
    std::array<discsignals::DiscOutPort, 2> zTransLights_;
};

}  // namespace dps
