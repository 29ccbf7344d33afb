// The flight's milestones as the orbiter sees them happen, stamped with mission elapsed time, and the
// state at main-engine cut-off beside the mission's targets.
//
// Called once per post-step, after the launch-stack state machine (Observe). It reads the orbiter's own
// state into a FlightReading and notes a milestone on each change that counts:
//   main engines ready for start, launch sequencer start, ignition sparks, main-engine start,
//   lift-off, sequencer abort                                                            (RSLS, SOP)
//   throttle down / up: a commanded level that moved by more than THROTTLE_STEP_pct and then held
//     for THROTTLE_HOLD_s, stamped where it began to move                          (ascent guidance)
//   maximum dynamic pressure, noted once the pressure has fallen below MAX_Q_FALL of its peak
//   booster separation and tank separation (stack status), every major-mode change (OPS with it)
//   3-g limiting (the ascent guidance starts it), MECO (main engines commanded off in major mode 103)
//   and MECO confirmed
// Milestones count from the state of the first observation: a run loaded from a save notes only what
// happens after the load. Each milestone is written to the host log once, when it is noted.
//
// MET: from the master timing unit once its clock runs (from lift-off); before, minus the sequencer's
// time to launch once the launch control center has handed it the launch time (T-31 s). A milestone
// noted before any of these is known gets its MET when the launch time arrives; its log line gives
// the simulation time instead.
//
// The timeline is an observer of this run: it writes no scenario keys.
#pragma once

#include <orvex/types.h>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

class Atlantis;
namespace mission {
class Mission;
}
namespace dps {
class AscentGuidance;
class RSLS_old;
class SSME_SOP;
}  // namespace dps

//! The orbit state the timeline reports: at MECO, and from the mission's targets.
struct FlightState {
    double altitude_m = 0.0;
    double inertialSpeed_m_s = 0.0;
    double flightPathAngle_deg = 0.0;  //!< of the inertial velocity above the local horizontal
    double inclination_deg = 0.0;      //!< to the body's equator
    //! [m] above the body's mean radius; empty for an orbit that is not closed.
    std::optional<double> apogee_m, perigee_m;
};

//! What the timeline reads of the orbiter in one post-step.
struct FlightReading {
    double simT = 0.0;
    double mjd = 0.0;
    std::optional<double> met_s;      //!< [s] of the running MET clock
    std::optional<double> launchMJD;  //!< once the launch sequencer has it
    int stackStatus = 0;
    unsigned int majorMode = 0;
    bool sequencerActive = false;
    bool sequencerAborted = false;
    std::string abortMessage;
    double timeToLaunch_s = 0.0;        //!< the sequencer's T
    bool enginesReady = false;          //!< all three main engines report ready for start
    bool engineStartCommanded = false;  //!< a start command has gone to a main engine
    bool liftOff = false;
    std::optional<double> commandedThrottle_pct;  //!< while the ascent guidance is active
    bool threeGLimiting = false;
    bool mecoCommanded = false;
    bool mecoConfirmed = false;
    double dynamicPressure_Pa = 0.0;
    //! The orbit state now; the orbiter fills it only in the frame MECO is commanded (NeedsState).
    std::optional<FlightState> state;
};

class FlightTimeline {
  public:
    static constexpr double SPARKS_T_s = 10.0;  //!< [s] time to launch of the ignition sparks
    static constexpr double THROTTLE_STEP_pct = 0.5;
    static constexpr double THROTTLE_HOLD_s = 1.0;
    static constexpr double MAX_Q_FALL = 0.95;      //!< noted below this share of the peak
    static constexpr double MAX_Q_MIN_Pa = 1000.0;  //!< a peak below this is no flight through the air
    static constexpr unsigned int MM_SECOND_STAGE = 103;
    //! A run of weeks with a crew at the throttle stays readable: milestones beyond this are dropped
    //! (logged once).
    static constexpr std::size_t MAX_MILESTONES = 500;

    struct Milestone {
        double simT = 0.0;
        double mjd = 0.0;
        std::optional<double> met_s;
        std::string text;
    };

    //! Reads the orbiter and notes what changed since the last call.
    void Observe(Atlantis& orbiter, double simT, double mjd);
    //! Notes what changed since the last reading; the first reading only sets the state to compare with.
    void Note(const FlightReading& reading);
    //! Whether the next reading should carry the orbit state (MECO is commanded and not yet noted).
    bool NeedsState(const FlightReading& reading) const;

    const std::vector<Milestone>& GetMilestones() const { return milestones_; }
    //! The first milestone of that text; null for none.
    const Milestone* Find(const std::string& text) const;
    //! The state in the frame MECO was commanded, and its MET.
    const std::optional<FlightState>& GetMECOState() const { return mecoState_; }
    std::optional<double> GetMECOMET() const { return mecoMET_s_; }
    //! [s] MET of the last reading; empty while unknown.
    std::optional<double> GetMET() const { return met_s_; }

    //! The timeline and the MECO state beside the targets, in lines for the runner's summary.
    std::string Report(const mission::Mission* mission, double bodyRadius_m, double mu) const;

    //! The orbit of the mission's MECO target (altitude, inertial speed, flight-path angle, inclination).
    static FlightState TargetState(const mission::Mission& mission, double bodyRadius_m, double mu);
    //! The orbit state of a position and velocity relative to the body in its equatorial frame (y along
    //! its axis, not rotating: the host's global frame turned by the planet's obliquity matrix); zero for
    //! a zero position.
    static FlightState StateOf(const VECTOR3& pos, const VECTOR3& vel, double bodyRadius_m, double mu);
    //! "T+  512.30 s" / "T-   31.00 s" for a MET, or the simulation time when it is unknown.
    static std::string Stamp(const Milestone& m);

  private:
    void Add(const FlightReading& r, std::string text);
    std::optional<double> METOf(const FlightReading& r) const;
    void NoteThrottle(const FlightReading& r);
    void NoteMaxQ(const FlightReading& r);

    bool started_ = false;
    double startSimT_ = 0.0;
    FlightReading last_;
    std::optional<double> met_s_;
    std::vector<Milestone> milestones_;
    //! A milestone waits for the launch time to get its MET: only then are they walked each frame.
    bool undatedMilestones_ = false;

    // Throttle: the level last held and a change in progress.
    std::optional<double> heldThrottle_pct_;
    std::optional<FlightReading> throttleChangeStart_;
    double throttleTarget_pct_ = 0.0;
    double throttleChangedAt_s_ = 0.0;
    bool threeGNoted_ = false;

    // Max q.
    double qPeak_Pa_ = 0.0;
    FlightReading qPeakReading_;
    bool maxQNoted_ = false;

    bool fullLogged_ = false;
    bool mecoNoted_ = false;
    std::optional<FlightState> mecoState_;
    std::optional<double> mecoMET_s_;

    // The orbiter's software, looked up on the first observation.
    bool softwareLooked_ = false;
    const dps::RSLS_old* rsls_ = nullptr;
    const dps::SSME_SOP* sop_ = nullptr;
    const dps::AscentGuidance* guidance_ = nullptr;
};
