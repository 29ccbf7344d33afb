// The redundant set launch sequencer: the orbiter's last 31 seconds of the countdown.
//
// The launch control center hands it the launch time and starts it at T-31 s. Each post-step it counts
// the time to launch T from the simulation's MJD and, in this order: checks the engines' status and,
// from T-2 s, chamber pressure and hydraulic pressure; on the first failed check it shuts the started
// engines down on a fixed schedule and stops; else it runs the events that T crosses this step (GPC
// start at 31 s, ignition sparks at 10 s, start enable at 9.5 s, start of engines 3, 2, 1 at 6.6, 6.48,
// 6.36 s) and, at T-0, the platform's T-0, booster ignition and lift-off. T crosses x when T <= x and
// the previous step's T >= x.
//
// Active in major modes 101 and below (on a vessel). No displays or ITEMs; an abort is once in the vessel's
// life. Scenario keys, written only while the sequence runs unaborted, so that a run saved in its last
// 31 s counts on after a load: "LAUNCH_MJD" (starts the sequence on load) and "T", the time to launch
// of the last step (events between it and the first step after the load are run then).
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "gpcsw/SimpleGPCSoftware.h"

namespace dps {

class SSME_SOP;

class RSLS_old : public SimpleGPCSoftware {
  public:
    static constexpr double GPC_START_T = 31.0;     //!< [s] before launch
    static constexpr double SPARKS_T = 10.0;        //!< [s]
    static constexpr double START_ENABLE_T = 9.5;   //!< [s]
    static constexpr double READY_WINDOW_HI = 7.0;  //!< [s]
    static constexpr double READY_WINDOW_LO = 6.6;  //!< [s]
    //! [s] start times of engines 1, 2, 3 (started in the order 3, 2, 1).
    static constexpr std::array<double, 3> ENGINE_START_T = {6.36, 6.48, 6.6};
    static constexpr double PC_CHECK_T = 2.0;     //!< [s] chamber- and hydraulic-pressure checks from here
    static constexpr double MIN_PC_PCT = 90.0;    //!< [%]
    static constexpr double NO_SHUTDOWN = 100.0;  //!< shutdown time meaning "no command"
    static constexpr int VEHICLE = 4;             //!< failure of the whole vehicle, not one engine
    static constexpr std::size_t MESSAGE_LIMIT = 100;

    explicit RSLS_old(SimpleGPCSystem* system);
    ~RSLS_old() override;

    void Realize() override;
    bool OnMajorModeChange(unsigned int newMajorMode) override;
    void OnPostStep(double simT, double simDT, double mjd) override;
    bool OnParseKeyValue(const char* keyword, const char* value) override;
    void OnSaveState(FILEHANDLE scn) const override;

    bool SetLaunchMJD(double launchMJD);
    void StartRSLS();

    bool IsActive() const { return active_; }
    bool IsAborted() const { return abort_; }
    double GetLaunchMJD() const { return launchMJD_; }
    //! [s] time to launch at the last step.
    double GetTimeToLaunch() const { return T_; }
    //! 1..3, or VEHICLE; 0 before an abort.
    int GetFailureEngine() const { return failureEngine_; }
    const std::string& GetFailureMessage() const { return failureMessage_; }
    //! [s] T at which engine 1..3 is shut down in the abort; NO_SHUTDOWN for none.
    double GetShutdownTime(int engine) const { return shutdownT_[static_cast<std::size_t>(engine - 1)]; }

  protected:
    // The vessel services the sequence drives; the launch platform is reached through them.
    virtual void SignalGPCStart();
    virtual void StartSparks();
    virtual void SignalT0();
    virtual void IgniteSRBs();
    virtual void TriggerLiftOff();
    virtual bool GetLiftOffFlag() const;
    virtual bool HasHydraulicPressure() const;

  private:
    bool Crosses(double x) const { return T_ <= x && Tp_ >= x; }
    //! Runs the checks in their order; the first that fails starts the abort.
    void RunChecks();
    void Fail(int engine, const std::string& message);
    void AbortPass();
    void ScheduleShutdowns();
    void RunEvents();

    SSME_SOP* sop_ = nullptr;
    double launchMJD_ = -1.0;
    double T_ = -1.0;        //!< [s] time to launch
    double Tp_ = 100.0;      //!< [s] time to launch at the previous step
    bool tpLoaded_ = false;  //!< "T" was read
    bool resumeTp_ = false;  //!< loaded without "T": the first step takes its own T as the previous one
    bool active_ = false;
    bool abort_ = false;
    bool firstAbortPass_ = true;
    double abortT_ = 0.0;
    std::string failureMessage_;
    int failureEngine_ = 0;
    std::array<double, 3> shutdownT_{};
    std::array<bool, 3> shutdownDone_{};  //!< commanded or left alone in the abort
    std::uint16_t shutdownsCounted_ = 0;
};

}  // namespace dps
