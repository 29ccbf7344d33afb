// The ORBIT TGT page (SPEC 34) and its two-impulse rendezvous targeting, in major modes 201 and 202.
//
// The crew enters the burn time T1, the transfer time ΔT (or the arrival time T2 = T1 + ΔT) and the
// aim point at T2 relative to the target vehicle (ΔX downrange, ΔY, ΔZ in thousands of feet, in the
// target's LVLH frame). COMPUTE T1 (ITEM 28) solves the transfer from the predicted own position at
// T1 to that point, corrected for J2 over several frames (LambertBurnTargeting); a converged solution
// goes to the OMS burn software as a PEG 7 burn at T1 (SetPEG7Targets: TIG and the LVLH ΔV, not
// loaded), for the crew to load and execute on the MNVR page.
//
// COMPUTE T1 first waits (a bounded number of frames) until the state-vector predictions have reached
// T1 and T2, since answers beyond them leave out J2.
// COMPUTE T1 is refused, with a message on the page and a log line, without a target vessel, without
// an own state vector, or with a transfer time that is not positive. A failed targeting clears the
// solution and says so on the page; the MNVR page keeps what it had.
//
// States come from the state-vector software, in its equatorial frame (left-handed, y along the axis).
//
// Found by name: "StateVectorSoftware", "OMSBurnSoftware".
// Scenario keys (software block), matched case-insensitively on the key's length:
//   TIG_T1 <d> <h> <m> <s>      burn time T1 (MET)
//   DT <min>                    transfer time
//   RELPOS_T2 <x> <y> <z>       [kft] aim point relative to the target at T2
//   BASE_TIME <d> <h> <m> <s>   shown only
// T2 is derived from T1 and ΔT when the software is realised; the solution and flags are not saved.
#pragma once

#include <orvex/types.h>

#include <cstdint>
#include <string>

#include "gpcsw/LambertBurnTargeting.h"
#include "gpcsw/OrbitalElements.h"
#include "gpcsw/SimpleGPCSoftware.h"

namespace dps {

class OMSBurnSoftware;
class StateVectorSoftware;

class OrbitTgtSoftware : public SimpleGPCSoftware {
  public:
    static constexpr std::uint16_t SPEC = 34;
    static constexpr int ITEM_T1_TIG = 2;      //!< 2..5: day, hour, minute, second
    static constexpr int ITEM_T2_TIG = 13;     //!< 13..16
    static constexpr int ITEM_DT = 17;         //!< [min]
    static constexpr int ITEM_RELPOS = 18;     //!< 18..20: ΔX, ΔY, ΔZ [kft]
    static constexpr int ITEM_BASE_TIME = 21;  //!< 21..24
    static constexpr int ITEM_COMPUTE_T1 = 28;
    //! Row of the page's message line (refusals and failures of COMPUTE T1).
    static constexpr int MESSAGE_ROW = 23;
    //! Frames COMPUTE T1 waits at most for the state-vector predictions to reach T1 and T2.
    static constexpr int MAX_WAIT_FRAMES = 1000;

    explicit OrbitTgtSoftware(SimpleGPCSystem* system);
    ~OrbitTgtSoftware() override;

    void Realize() override;
    void OnPreStep(double simT, double simDT, double mjd) override;
    //! Active in 201 and 202.
    bool OnMajorModeChange(unsigned int newMajorMode) override;
    bool ItemInput(std::uint16_t spec, int item, const char* value) override;
    bool OnPaint(std::uint16_t spec, vc::MDU* pMDU) override;
    bool OnParseKeyValue(const char* keyword, const char* value) override;
    void OnSaveState(FILEHANDLE scn) const override;

    const DHMS& GetT1() const { return t1_; }
    const DHMS& GetT2() const { return t2_; }
    const DHMS& GetBaseTime() const { return baseTime_; }
    double GetDeltaT() const { return deltaT_; }                    //!< [min]
    const VECTOR3& GetRelativePosition() const { return relPos_; }  //!< [kft]
    //! [m/s] LVLH ΔV of the last solution.
    const VECTOR3& GetDeltaV() const { return deltaV_; }
    bool IsComputing() const { return computing_; }
    bool IsSolutionValid() const { return solutionValid_; }
    //! The page's message line; empty when there is nothing to say.
    const std::string& GetMessage() const { return message_; }
    const LambertBurnTargeting& GetTargeting() const { return targeting_; }
    //! [m], [m/s] the own predicted state at T1 the last COMPUTE T1 started from.
    const VECTOR3& GetOwnPositionAtT1() const { return ownPosition_; }
    const VECTOR3& GetOwnVelocityAtT1() const { return ownVelocity_; }

  private:
    //! Starts a targeting, or waits a frame more for the predictions; false (message and log line)
    //! when it cannot.
    bool ComputeT1();
    //! The own prediction has reached T1 and the target's T2 [s], or they have reached their ends.
    bool PredictionsReach(double t1, double t2) const;
    void TransferSolution(const VECTOR3& V1);
    void UpdateT2();
    //! Refuses COMPUTE T1 with a message on the page and in the log.
    void Refuse(const char* message, const char* why);

    DHMS t1_;
    DHMS t2_;
    DHMS baseTime_;
    double deltaT_ = 0.0;     //!< [min]
    VECTOR3 relPos_{};        //!< [kft] ΔX, ΔY, ΔZ
    VECTOR3 deltaV_{};        //!< [m/s] own LVLH frame at T1
    VECTOR3 ownVelocity_{};   //!< [m/s] at T1
    VECTOR3 ownPosition_{};   //!< [m] at T1
    double t1Seconds_ = 0.0;  //!< [s] MET of T1 when the running targeting started
    bool computing_ = false;
    bool started_ = false;  //!< the computing targeting has left its wait for the predictions
    int waitFrames_ = 0;
    LambertBurnTargeting targeting_;
    bool solutionValid_ = false;
    std::string message_;
    OMSBurnSoftware* omsBurnSoftware_ = nullptr;
    StateVectorSoftware* stateVectors_ = nullptr;
};

}  // namespace dps
