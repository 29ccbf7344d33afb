// The manipulator positioning mechanism on the starboard sill ("STBD_MPM"). It carries no arm: its
// pedestals hold the boom, a vessel of its own whose parent point id begins with "OS". Rolling the
// pedestals out or in carries the orbiter's "OBSS" point with them; the retention latches (MRL)
// capture the boom when they arrive closed with the boom at the point, and release it when they
// arrive open. Rollout and MRL timing, bundles and scenario lines are the MPMSystem base's.
//
// Ports (bundles of the base, N = "STBD_MPM"):
//   out "STBD_MPM_MRL" lines 5, 6, 7: ready to latch, all three together: the boom hangs on the
//       point or lies within BOOM_CAPTURE_DISTANCE_m and BOOM_CAPTURE_ANGLE_rad of it
// Scenario lines: "STBD_MPM_ROLLOUT", "STBD_MPM_LATCHES", "STBD_MPM_ATTACHED_PAYLOAD".
//
// Boom search: the candidates (every "OS" parent point of every other vessel) are gathered again
// whenever the host's vessel count changes, so a boom created later is found; a candidate whose
// vessel the host deleted is dropped before it is used. The capture point is the stored point (mesh
// coordinates, moved with the rollout) plus the mesh offset and the orbiter offset, each once.
#pragma once

#include <array>
#include <vector>

#include "systems/MPMSystem.h"

class StbdMPMSystem : public MPMSystem {
  public:
    static constexpr const char* NAME = "STBD_MPM";
    static constexpr const char* MESH_NAME = "Orvex/OBSSMPMs";
    static constexpr const char* ATTACH_ID = "OBSS";
    //! A boom's parent point id begins with this (case ignored).
    static constexpr const char* BOOM_ATTACH_PREFIX = "OS";
    static constexpr double BOOM_CAPTURE_DISTANCE_m = 0.1;
    static constexpr double BOOM_CAPTURE_ANGLE_rad = 0.087266;  //!< 5 degrees from anti-parallel
    //! [deg] the pedestals turn this far about the rollout axis from deployed (1) to stowed (0).
    static constexpr double ROLLOUT_SWEEP_deg = -31.36;

    explicit StbdMPMSystem(AtlantisSubsystemDirector* director);
    ~StbdMPMSystem() override;

    //! Gathers the boom candidates of the other vessels anew.
    void PopulateOBSSCandidates();
    //! The first candidate within the capture tolerances of the point, or -1.
    int FindOBSS() const;
    //! The boom hangs on the point, or one lies within the capture tolerances.
    bool IsOBSSReady() const;
    //! Records the boom in reach as the payload (joined at a later pre-step); false when a payload is
    //! recorded already, no boom is in reach, or the record is refused.
    bool AttachOBSS();
    std::size_t CandidateCount() const { return candidates_.size(); }
    //! [m] the capture point in the vessel frame (what the "OBSS" point is set to).
    VECTOR3 CapturePointLocal() const;

    void CreateAttachment() override;
    void Realize() override;
    void OnPreStep(double simT, double simDT, double mjd) override;
    void OnPostStep(double simT, double simDT, double mjd) override;

  protected:
    void OnMRLLatched() override;
    void OnMRLReleased() override;

  private:
    struct Candidate {
        OBJHANDLE vessel = nullptr;
        ATTACHMENTHANDLE attachment = nullptr;
    };
    //! The candidate's vessel still exists and the point is still one of its parent points.
    static bool CandidateValid(const Candidate& c);
    //! Drops candidates whose vessel is gone; true when any was dropped.
    bool DropStaleCandidates();

    std::vector<Candidate> candidates_;
    DWORD vesselCountAtScan_ = 0;
    bool scanned_ = false;
    //! Attachment point and direction point (mesh coordinates); the host moves them with the rollout.
    std::array<VECTOR3, 2> points_;
    std::array<UINT, 1> rolloutGroups_{};  //!< the mesh group the rollout turns
};
