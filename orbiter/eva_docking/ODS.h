// The orbiter docking system on top of the external airlock: the docking ring that the crew powers,
// arms and drives out and in from panel A7A3/A8A3, its six guide rods, the "APAS" attachment point
// that rides on the ring, the control unit's indication lines and the docking target.
//
// Commands in on "PANELA8A3_TO_DSCU_A" 0-7 (push-button levels: a held button acts every step),
// indications out on "DSCU_TO_PANELA8A3_A" 0-7 and "DSCU_TO_PANELA8A3_B" 2, 5-8, all dark while the
// control unit is unpowered. Ring position 0 is stowed (final position), 1 fully extended (forward);
// a full stroke takes 251.2 s. The first RING OUT from below the initial position stops there
// (0.7361); RING OUT from the initial position runs on to the forward position.
//
// Docking target: every step the vessels above the payload bay (local y >= 0) within 609.6 m are
// searched for a parent attachment point whose id begins with "APAS"; a point within 76.2 m of the
// ring's docking point is the target (the highest vessel index wins). A target whose point comes
// within CAPTURE_DISTANCE_m of the ring's point, slower than CAPTURE_SPEED_m_s, while the control unit
// is powered and the ring is out of its stowed position, is captured: it hangs on the orbiter's
// "APAS" point and rides with the ring.
//
// Scenario: "RING_STATE action position" in the subsystem's block; power, arming and fixers are not
// saved (a loaded control unit is unpowered), a captured vessel is kept by the host's attachment link.
#pragma once

#include <discsignals/DiscPorts.h>
#include <orvex/records.h>

#include <array>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "eva_docking/ExtAirlock.h"

class MGROUP_TRANSFORM;

namespace eva_docking {

class ODS : public ExtAirlock {
  public:
    //! [1/s] ring travel rate.
    static constexpr double RING_RATE = 0.0039815;
    //! Ring positions of the indications and the stop at the initial position.
    static constexpr double RING_FINAL_LIMIT = 0.0631944;     //!< final position lit below
    static constexpr double RING_INITIAL_LOW = 0.7229167;     //!< initial position lit from
    static constexpr double RING_INITIAL_STOP = 0.7361111;    //!< a first extension stops here
    static constexpr double RING_INITIAL_HIGH = 0.7493056;    //!< initial position lit below
    static constexpr double RING_FORWARD_LIMIT = 0.9868056;  //!< forward position lit from
    //! [m] ring travel of the docking point over the whole stroke.
    static constexpr double RING_TRAVEL_m = 0.45;
    static constexpr double SCAN_RANGE_m = 609.6;
    static constexpr double TARGET_RANGE_m = 76.2;
    static constexpr double CAPTURE_DISTANCE_m = 0.15;
    static constexpr double CAPTURE_SPEED_m_s = 0.3;

    //! "PANELA8A3_TO_DSCU_A" lines.
    enum Command : unsigned short {
        POWER_ON = 0,
        POWER_OFF,
        RING_OUT,
        RING_IN,
        APDS_CIRC_PROT_OFF,
        CLOSE_HOOKS,
        CLOSE_LATCHES,
        FIXER_OFF,
        COMMANDS
    };
    //! "DSCU_TO_PANELA8A3_A" lines.
    enum IndicationA : unsigned short {
        A_POWER_ON = 0,
        A_CIRC_PROT_OFF,
        A_RING_ALIGNED,
        A_RING_INITIAL_POSITION,
        A_FIXERS_OFF,
        A_HOOKS_1_OPEN,
        A_HOOKS_2_OPEN,
        A_LATCHES_CLOSED,
        INDICATIONS_A
    };
    //! "DSCU_TO_PANELA8A3_B" lines.
    enum IndicationB : unsigned short {
        B_RING_FORWARD = 2,
        B_HOOKS_1_CLOSED = 5,
        B_HOOKS_2_CLOSED = 6,
        B_LATCHES_OPEN = 7,
        B_RING_FINAL_POSITION = 8,
    };

    //! What the last scan found above the bay.
    struct DockingTarget {
        bool found = false;
        OBJHANDLE vessel = nullptr;
        ATTACHMENTHANDLE attachment = nullptr;
        VECTOR3 relativePos_m{0.0, 2000.0, 0.0};  //!< target point minus the ring's point, orbiter frame
        VECTOR3 relativeVel_m_s{0.0, 0.0, 0.0};   //!< the orbiter's velocity relative to the target
    };

    explicit ODS(AtlantisSubsystemDirector* director);
    ~ODS() override;

    void Realize() override;
    void OnPreStep(double simT, double simDT, double mjd) override;
    void OnSaveState(FILEHANDLE scn) const override;
    bool OnParseKeyValue(const char* key, const char* value) override;
    void DefineAnimations(UINT extAirlockMesh, UINT dockingSystemMesh, const VECTOR3& orbiterOffset) override;

    const AnimState& GetRingState() const { return ring_; }
    bool IsPowered() const { return powered_; }
    const DockingTarget& GetTarget() const { return target_; }
    //! The ring's docking point in vessel coordinates, where the ring animation last put it.
    const VECTOR3& GetDockingPoint() const { return ringPoints_[0]; }

  private:
    //! One pass over the host's vessels; true when a target was found.
    bool ScanForTarget();
    bool TestTarget(VESSEL* candidate);
    //! When the host's vessels changed: drops what the cache and the record hold of deleted vessels,
    //! classifies new ones and lists, in vessel index order, those with an "APAS" point.
    void RefreshCandidates();
    void CaptureTarget();
    void MoveRing(double simDT);
    void DriveIndications();
    void ResetIndications();

    AnimState ring_;
    int extensionMode_ = 2;  //!< 0 out to the initial position, 1 out to forward, 2 in
    bool powered_ = false;
    bool circuitProtectionOff_ = false;
    bool fixersOn_ = true;
    // Indications the control unit has no sensor behind: latches closed, hooks open.
    static constexpr bool kLatchesOpen = false, kLatchesClosed = true;
    static constexpr bool kHooks1Open = true, kHooks1Closed = false;
    static constexpr bool kHooks2Open = true, kHooks2Closed = false;

    UINT ringAnimation_ = 0;
    std::vector<std::unique_ptr<MGROUP_TRANSFORM>> ringTransforms_;
    //! The docking point and two points one metre along its direction and rotation; the ring
    //! animation moves all three.
    std::array<VECTOR3, 3> ringPoints_{};
    std::array<VECTOR3, 3> orbiterAxes_{};

    DockingTarget target_;
    std::set<OBJHANDLE> classified_, withoutAPAS_;
    std::vector<OBJHANDLE> candidates_;
    unsigned long long rosterStamp_ = 0;

    std::array<discsignals::DiscInPort, COMMANDS> commands_;
    std::array<discsignals::DiscOutPort, INDICATIONS_A> indicationsA_;
    discsignals::DiscOutPort ringForward_, hooks1Closed_, hooks2Closed_, latchesOpen_, ringFinal_;
};

}  // namespace eva_docking
