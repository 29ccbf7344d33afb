// Mechanisms that hold a payload vessel at one child attachment point of the orbiter, and the three
// payload-bay latch groups built on them.
//
// LatchSystem finds a payload whose parent point (id beginning with the system's attachment id)
// lies at its own point, records it, and joins it to the orbiter in a pre-step once nothing else
// holds it (the orbiter's empty mass follows). A recorded payload is checked to exist before every
// use: a vessel the host deleted is dropped with a log line.
//
// Capture tolerances: the candidate's size exceeds its distance to the capture point, its qualifying
// point lies within CAPTURE_DISTANCE_m of it, and the two directions are anti-parallel within
// CAPTURE_ANGLE_rad. The capture point is the own point as the host reports it (it already holds the
// orbiter's centre-of-gravity offset, which is counted once).
//
// A payload recorded or released by one latch system is reported to the arm ("RMS") and the starboard
// MPM ("STBD_MPM") when they exist (MPMSystem::CheckDoubleAttach), so a mechanism knows while another
// holds its payload too: a payload handed over is joined to its new holder once the old one lets go.
//
// Scenario line, whole: "<name>_ATTACHED_PAYLOAD <vessel> <index of its parent point>", written while
// a payload is recorded.
//
// ActiveLatchGroup ("LATCH0".."LATCH2", attachment id "XS"): five latches with a 30-s stroke.
//   in  "LATCHn" line 2i: close latch i while set; 2i + 1: open latch i while set
//   out "LATCHn_STATE" line 3i: latch i CLOSED; 3i + 1: latch i OPEN; 3i + 2: a payload is in reach
// Any latch arriving CLOSED captures a payload in reach; the last of the five arriving OPEN releases it.
// Scenario lines: the LatchSystem line, then "LATCH_STATE1".."LATCH_STATE5" (action, position).
#pragma once

#include <discsignals/DiscPorts.h>
#include <orvex/records.h>
#include <subsystems/AtlantisSubsystem.h>

#include <array>
#include <string>
#include <vector>

class LatchSystem : public AtlantisSubsystem {
  public:
    static constexpr double CAPTURE_DISTANCE_m = 0.5;
    static constexpr double CAPTURE_ANGLE_rad = 0.087266;  //!< 5 degrees
    //! Longest payload name a scenario line may give (the host's vessel names are no longer).
    static constexpr std::size_t PAYLOAD_NAME_LENGTH = 255;

    LatchSystem(AtlantisSubsystemDirector* director, const std::string& name,
                const std::string& attachmentID);
    ~LatchSystem() override;

    //! Creates or moves the own attachment point.
    virtual void CreateAttachment() = 0;
    //! The first vessel in reach and its qualifying parent point; null (and *vessel null) for none.
    virtual ATTACHMENTHANDLE FindPayload(VESSEL** vessel = nullptr) const;

    //! Records the payload; the pre-step joins it once it is free. False (nothing recorded) for a null
    //! vessel or point, or a point that is no parent point of that vessel.
    bool AttachPayload(VESSEL* payload, ATTACHMENTHANDLE payloadAttachment);
    //! Forgets the payload and detaches whatever hangs on the own point. False when something hung
    //! there and the host would not let it go.
    bool DetachPayload();
    void LatchPayload();
    void ReleasePayload();
    //! True when no payload is recorded, when it hangs on the own point already, or when none of its
    //! parent points is attached elsewhere.
    bool IsPayloadFree() const;
    //! The candidate's qualifying parent point, or null.
    ATTACHMENTHANDLE CanAttach(OBJHANDLE candidate, const VECTOR3& capturePoint_global,
                               const VECTOR3& captureDir_global) const;

    ATTACHMENTHANDLE GetOwnAttachment() const { return ownAttachment_; }
    //! The recorded payload, null when none (or when it no longer exists).
    VESSEL* GetPayload() const;
    bool PayloadAttached() const;  //!< the payload hangs on the own point

    void OnPreStep(double simT, double simDT, double mjd) override;
    bool OnParseLine(const char* line) override;
    void OnSaveState(FILEHANDLE scn) const override;
    bool ParsesWholeLines() const override { return true; }

  protected:
    virtual void OnAttach() = 0;
    virtual void OnDetach() = 0;
    //! Capture point and direction in global coordinates; false without an own point.
    bool CapturePoint(VECTOR3& point_global, VECTOR3& dir_global) const;
    void FindScenarioPayload();
    //! Drops a recorded payload that the host no longer has (logged); true while it exists.
    bool PayloadExists() const;
    bool FirstStep() const { return firstStep_; }
    void SetOwnAttachment(ATTACHMENTHANDLE a) { ownAttachment_ = a; }
    const std::string& AttachmentID() const { return attachmentID_; }

  private:
    void ForgetPayload() const;
    //! MPMSystem::CheckDoubleAttach on the arm and the starboard MPM, each when it exists and is not
    //! this system.
    void TellMechanisms(VESSEL* payload, bool attached);

    mutable VESSEL* payload_ = nullptr;
    mutable OBJHANDLE payloadHandle_ = nullptr;
    mutable ATTACHMENTHANDLE payloadAttachment_ = nullptr;
    ATTACHMENTHANDLE ownAttachment_ = nullptr;
    std::string attachmentID_;
    bool firstStep_ = true;
    std::string scenarioPayloadName_;
    int scenarioPayloadIndex_ = -1;
};

class ActiveLatchGroup : public LatchSystem {
  public:
    static constexpr int LATCH_COUNT = 5;
    static constexpr double STROKE_s = 30.0;
    static constexpr double SCAN_INTERVAL_s = 10.0;
    //! Payload-bay latch groups lie on the bay's centreline at this height (orbiter mesh).
    static constexpr double BAY_FLOOR_Y_m = -1.8;
    enum CommandLine : unsigned short { LATCH = 0, RELEASE = 1, COMMAND_LINES_PER_LATCH = 2 };
    enum StateLine : unsigned short { LATCHED = 0, RELEASED = 1, READY = 2, STATE_LINES_PER_LATCH = 3 };

    //! group 0..2 selects the bundles.
    ActiveLatchGroup(AtlantisSubsystemDirector* director, int group, const VECTOR3& pos, const VECTOR3& dir,
                     const VECTOR3& rot);
    ~ActiveLatchGroup() override;

    //! Stores the point's place (orbiter mesh, without the centre-of-gravity offset) and moves an
    //! existing point there.
    void SetAttachmentParams(const VECTOR3& pos, const VECTOR3& dir, const VECTOR3& rot);
    bool IsReadyToLatch() const;
    bool AllLatchesOpen() const;
    void PopulateNearVessels();
    //! A parent point whose id begins with the latches' attachment id.
    bool HasPayloadPoint(OBJHANDLE candidate) const;
    const AnimState& GetLatch(int i) const { return latches_[static_cast<std::size_t>(i)]; }

    void CreateAttachment() override;
    ATTACHMENTHANDLE FindPayload(VESSEL** vessel = nullptr) const override;
    void Realize() override;
    void OnPreStep(double simT, double simDT, double mjd) override;
    bool OnParseLine(const char* line) override;
    void OnSaveState(FILEHANDLE scn) const override;

  protected:
    void OnAttach() override;
    void OnDetach() override;

  private:
    int group_;
    VECTOR3 pos_, dir_, rot_;
    std::array<discsignals::DiscInPort, LATCH_COUNT> latchCmd_, releaseCmd_;
    std::array<discsignals::DiscOutPort, LATCH_COUNT> latched_, released_, ready_;
    //! Each latch's line values, read from its ports whenever the wiring changed: a step visits
    //! these few lines instead of 25 port objects.
    struct LatchLines {
        const float* command[COMMAND_LINES_PER_LATCH];  //!< by CommandLine
        float* state[STATE_LINES_PER_LATCH];            //!< by StateLine
    };
    void ReadLines();

    std::array<AnimState, LATCH_COUNT> latches_{};
    std::array<LatchLines, LATCH_COUNT> lines_{};
    unsigned long wiringSeen_ = ~0ul;  //!< DiscretePort::WiringChanges() when lines_ was read
    std::vector<OBJHANDLE> nearVessels_;
    double lastScan_s_ = -100.0;
};
