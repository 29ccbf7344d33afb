// The launch control center: a vessel without mesh or physics that counts down to the launch time
// of its scenario and drives the pad and the orbiter named there.
//
// Host lifecycle as this class takes it:
//   clbkLoadStateEx: "LAUNCH_MJD", "PAD_NAME", "SHUTTLE_NAME"; other lines go to the host
//   clbkPostCreation: finds the tower (class "Orvex_Pad..." or "Orvex_SLC6...") and the orbiter
//                     (class "OrvexVessel") once; a missing one leaves its events silent. The host
//                     may delete either later: each use asks the host for it again, and one gone is
//                     logged once and missing from then on.
//   clbkPreStep: nothing in the first step; then the countdown line and the events
//   clbkSaveState: the host's lines, then the three keys (the countdown's progress is not saved).
//
// Events, each issued once, in time order, in the first step that reaches its time:
//   T-450 s tower RetractOAA, T-240 s orbiter SendPSN4, T-150 s tower RetractGVA,
//   T-31 s orbiter SetLaunchMJD + StartRSLS, T-0 tower OnT0.
// From T-245 s the orbiter must report hydraulic pressure; while it does not, the countdown holds:
// no event from T-245 s on is issued until the pressure is back, and a hold that reaches T-31 s
// before the sequencer was started scrubs the launch (no hand-over, no T-0).
#pragma once

#include <orvex/host.h>

#include <array>
#include <string>

#include "VesselLink.h"

class IOrvexLaunchTower;
class IOrvexOrbiter;

class OrvexLCC : public VESSEL2 {
  public:
    enum EventId { EV_OAA, EV_PSN4, EV_GVA, EV_T31, EV_T0, EVENT_COUNT };

    static constexpr double kHydraulicCheck_s = 245.0;  //!< [s] before launch: pressure required
    static constexpr std::size_t kMaxNameLength = 255;  //!< characters kept of a vessel name

    OrvexLCC(OBJHANDLE hVessel, int flightmodel);
    ~OrvexLCC() override;

    void clbkSaveState(FILEHANDLE scn) override;
    void clbkLoadStateEx(FILEHANDLE scn, void* status) override;
    void clbkPostCreation() override;
    void clbkPreStep(double simt, double simdt, double mjd) override;

    double LaunchMJD() const { return launchMJD_; }
    const std::string& PadName() const { return padName_; }
    const std::string& ShuttleName() const { return shuttleName_; }
    bool HasTower() const { return tower_.Present(); }
    bool HasOrbiter() const { return orbiter_.Present(); }
    bool Held() const { return held_; }
    bool Scrubbed() const { return scrubbed_; }
    bool Issued(EventId e) const { return events_[e].issued; }

  private:
    struct Event {
        double time_s;  //!< [s] countdown value at which it is due
        bool tower;     //!< issued to the tower (else to the orbiter)
        bool due = false;
        bool issued = false;
    };

    //! orbiter: the orbiter as this step found it (null when missing).
    void Issue(EventId e, IOrvexOrbiter* orbiter);
    bool Pending() const;
    //! Sets the debug line to the countdown "T -hh:mm:ss".
    void ShowCountdown(int h, int m, int s);

    double launchMJD_ = -1.0;  //!< [MJD] launch time; -1 without one
    double previous_ = -1.0;   //!< [s] countdown of the last counting step
    bool firstStep_ = true;
    bool held_ = false;      //!< the last step found no hydraulic pressure
    bool scrubbed_ = false;  //!< the hold reached T-31 s: no further event
    std::string padName_;
    std::string shuttleName_;
    launchsite::VesselLink<IOrvexLaunchTower> tower_;
    launchsite::VesselLink<IOrvexOrbiter> orbiter_;
    std::array<Event, EVENT_COUNT> events_;
    std::array<int, 3> shownHMS_ = {};     //!< the countdown the debug line was last set to
    std::array<char, 32> shownLine_ = {};  //!< the text it was set to then; empty: not set yet
};
