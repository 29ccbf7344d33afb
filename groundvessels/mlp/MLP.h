// The mobile launch platform (vessel class "Orvex_MLP"). It stands on a pad or in the assembly
// building, holds the stack on its "XHDP" child point and hangs on a pad's or the crawler's
// "XMLP" point by its own parent point. In the last half minute of a countdown the orbiter drives
// it through IOrvexMLP: GPC start (T-31 s), ignition sparks (T-10 s) and T-0.
//
// Host lifecycle as this class takes it:
//   constructor: platform mesh template, countdown state
//   clbkSetClassCaps: size, mass, mesh, T-0 umbilical animation, touchdown points, particle
//                     streams, the "XHDP" and "XMLP" points
//   clbkLoadStateEx / clbkSaveState: the host's lines and "T0_UMB" (nothing of the countdown)
//   clbkPreStep: platform timer, sound-suppression water and deluge plumes, sparks, umbilical.
//
// Countdown: OnGPCStart sets the platform timer to 31 s; the water comes on when the timer is
// below 7 s (T-7 s) and runs for 20 s; the timer stops below -30 s. The deluge plumes follow the
// exhaust of other vessels' thrusters that strikes three openings of the deck.
#pragma once

#include <interop/IOrvexMLP.h>
#include <orvex/host.h>

#include <array>
#include <memory>
#include <vector>

class MLP : public VESSEL2, public IOrvexMLP {
  public:
    static constexpr double kTimerStart_s = 31.0;         //!< [s] platform timer at GPC start
    static constexpr double kWaterStartTimer_s = 7.0;     //!< [s] water on below this timer value
    static constexpr double kTimerEnd_s = -30.0;          //!< [s] timer stops below this value
    static constexpr double kWaterDuration_s = 20.0;      //!< [s] sound-suppression water per countdown
    static constexpr double kSparkDuration_s = 10.0;      //!< [s] sparks time out after this
    static constexpr double kManualSparkHold_s = 1000.0;  //!< [s] Ctrl+X pushes the time-out this far
    static constexpr double kUmbilicalRate = 1.5;         //!< [1/s] T-0 umbilical animation rate
    static constexpr double kDelugeThreshold = 2e6;       //!< flux (N m/s) below which no plume rises
    static constexpr double kDelugeFullScale = 1e7;       //!< flux above the threshold for a full plume
    static constexpr double kFluxRange_m = 1500.0;        //!< [m] vessels farther away are ignored
    static constexpr double kFluxMinThrust_N = 5000.0;    //!< thrusters up to this are ignored

    //! One deck opening: corners A, B, C, D in the platform frame.
    using Opening = std::array<VECTOR3, 4>;
    static const std::array<Opening, 3>& DeckOpenings();

    MLP(OBJHANDLE hVessel, int flightmodel);
    ~MLP() override;

    void clbkSetClassCaps(FILEHANDLE cfg) override;
    void clbkSaveState(FILEHANDLE scn) override;
    void clbkLoadStateEx(FILEHANDLE scn, void* status) override;
    void clbkPreStep(double simt, double simdt, double mjd) override;
    void clbkVisualCreated(VISHANDLE vis, int refcount) override;
    void clbkVisualDestroyed(VISHANDLE vis, int refcount) override;
    int clbkConsumeBufferedKey(DWORD key, bool down, char* kstate) override;
    bool clbkLoadVC(int id) override;

    // IOrvexMLP
    void OnGPCStart() override;
    void OnT0() override;
    void ActivateSparks() override;
    void ActivateSSS() override;

    double PlatformTimer() const { return timer_s_; }
    bool TimerRunning() const { return timerRunning_; }
    bool WaterOn() const { return waterOn_; }
    double WaterTimeLeft() const { return waterLeft_s_; }
    double DelugeLevel1() const { return delugeLevel1_; }
    double DelugeLevel2() const { return delugeLevel2_; }
    double SparkLevel() const { return sparkLevel_; }
    const AnimState& T0Umbilical() const { return t0Umbilical_; }
    UINT T0UmbilicalAnimation() const { return t0UmbilicalAnim_; }
    ATTACHMENTHANDLE HoldDownAttachment() const { return ahHDP_; }
    ATTACHMENTHANDLE PlatformAttachment() const { return ahMLP_; }
    VISHANDLE Visual() const { return visual_; }

  protected:
    //! Hold-down post release (from OnT0): frees the vessel on "XHDP" with the platform's reference
    //! body and velocity.
    virtual void TriggerHDP();

  private:
    void DefineAnimations();
    void UpdateDelugeLevels();
    //! For each opening (corners A, B, C, D, global frame), the summed flux (level x thrust x Isp) of
    //! the exhaust of every other vessel's thrusters that passes through it.
    std::array<double, 3> CalcExhaustFlux(const std::array<Opening, 3>& openings) const;

    // ---- state ----
    MESHHANDLE mesh_ = nullptr;
    UINT meshIndex_ = 0;
    double timer_s_ = kTimerStart_s;  //!< [s] platform timer, counts down while running
    bool timerRunning_ = false;
    bool waterOn_ = false;
    double waterLeft_s_ = kWaterDuration_s;  //!< [s] water time left in this countdown
    double delugeLevel2_ = 0.0;              //!< plume on the +z side, from openings 2 and 3
    double delugeLevel1_ = 0.0;              //!< two plumes on the -z side, from opening 1
    double sparkLevel_ = 0.0;                //!< six spark streams
    double sparkStart_s_ = 0.0;              //!< [s] simulation time the sparks came on
    ATTACHMENTHANDLE ahHDP_ = nullptr;       //!< child point "XHDP": the stack
    ATTACHMENTHANDLE ahMLP_ = nullptr;       //!< parent point "XMLP": pad or crawler
    VISHANDLE visual_ = nullptr;
    UINT t0UmbilicalAnim_ = 0;
    AnimState t0Umbilical_;  //!< saved as "T0_UMB"

    PARTICLESTREAMSPEC delugeSpec_;
    PARTICLESTREAMSPEC sparkSpec_;
    std::vector<std::unique_ptr<MGROUP_TRANSFORM>> transforms_;
};
