// A manipulator positioning mechanism on a payload-bay sill: a pedestal that rolls out (deploys) and
// in (stows), three manipulator retention latches (MRL) holding what rests on the pedestals, and its
// own mesh. What it carries (the arm, the boom) holds a payload through the latch-system point.
// Never created alone: the arm ("RMS") and the starboard MPM ("STBD_MPM") derive from it.
//
// Bundles of a mechanism named N (16 lines each):
//   N        in 0 deploy, 1 stow; out 2 deployed (rollout OPEN), 3 stowed (rollout CLOSED);
//            lines 4..15 belong to the subclass
//   N_MRL    in 0 release, 1 latch; out 2-4 released, 5-7 ready to latch (fwd, mid, aft; the subclass
//            drives them), 8-10 latched, 11 released summary, 12 latched summary
// Strokes: rollout 34 s, MRL 8.5 s. Deploy is looked at before stow, release before latch.
//
// Scenario lines: "N_ROLLOUT" and "N_LATCHES" (action, position), then the latch-system line.
#pragma once

#include <discsignals/DiscPorts.h>

#include <array>
#include <string>

#include "systems/LatchSystem.h"

class MPMSystem : public LatchSystem {
  public:
    static constexpr double ROLLOUT_STROKE_s = 34.0;
    static constexpr double MRL_STROKE_s = 8.5;
    static constexpr unsigned short MRL_COUNT = 3;  //!< forward, middle, aft
    //! Bundle N lines.
    enum RolloutLine : unsigned short { DEPLOY = 0, STOW = 1, DEPLOYED = 2, STOWED = 3 };
    //! Bundle N_MRL lines.
    enum MRLLine : unsigned short {
        MRL_RELEASE = 0,
        MRL_LATCH = 1,
        MRL_RELEASED = 2,  //!< first of three
        MRL_READY = 5,     //!< first of three
        MRL_LATCHED = 8,   //!< first of three
        MRL_RELEASED_SUMMARY = 11,
        MRL_LATCHED_SUMMARY = 12
    };

    MPMSystem(AtlantisSubsystemDirector* director, const std::string& name, const std::string& meshName,
              const VECTOR3& meshOffset, const std::string& attachmentID);
    ~MPMSystem() override;

    //! When this mechanism holds that vessel (recorded, or hanging on the own point), the
    //! payload-attached-elsewhere flag takes the value; otherwise nothing.
    void CheckDoubleAttach(VESSEL* vessel, bool attached);
    //! Adds the mesh at its offset plus the orbiter offset, visible outside, in the cockpit and in
    //! the external pass.
    void AddMPMMesh();

    const AnimState& GetRollout() const { return rollout_; }
    const AnimState& GetMRL() const { return mrl_; }
    bool PayloadAttachedElsewhere() const { return payloadAttachedElsewhere_; }
    UINT GetMeshIndex() const { return meshIndex_; }

    void Realize() override;
    void OnPreStep(double simT, double simDT, double mjd) override;
    bool OnParseLine(const char* line) override;
    void OnSaveState(FILEHANDLE scn) const override;

  protected:
    virtual void OnMRLLatched() {}
    virtual void OnMRLReleased() {}
    void OnAttach() override {}
    void OnDetach() override;

    MESHHANDLE hMesh_ = nullptr;
    VECTOR3 meshOffset_;
    UINT meshIndex_ = static_cast<UINT>(-1);
    UINT anim_rollout_ = static_cast<UINT>(-1);  //!< created by the subclass
    //! Set whenever the rollout moved or was read; the subclass clears it once what hangs on the
    //! rollout follows.
    bool rolloutMoved_ = false;
    bool payloadAttachedElsewhere_ = false;
    AnimState rollout_;                                         //!< 1 deployed (OPEN), 0 stowed (CLOSED)
    AnimState mrl_;                                             //!< 1 released (OPEN), 0 latched (CLOSED)
    std::array<discsignals::DiscOutPort, MRL_COUNT> mrlReady_;  //!< forward, middle, aft

  private:
    void SetMRLIndications();
    void SetRolloutIndications();

    discsignals::DiscInPort deploy_, stow_, mrlRelease_, mrlLatch_;
    discsignals::DiscOutPort deployed_, stowed_, mrlReleasedSummary_, mrlLatchedSummary_;
    std::array<discsignals::DiscOutPort, MRL_COUNT> mrlReleased_, mrlLatched_;
};
