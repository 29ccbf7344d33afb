// The LC-39A launch pad: the fixed service structure with the tower arms of the launch-tower base,
// the rotating service structure (RSS) with its weather protection (OWP), a second OWP on the FSS,
// or, on the 1985 pad ("PAD_1985" in the class configuration), the rotating bridge umbilical system
// (RBUS) in place of both OWPs. It vents GOX from the vent hood while the orbiter's tank is loaded,
// plays the RSS rotation and cryogenic noise waves, carries floodlights and a beacon, holds the
// launch platform on its "XMLP" point and offers control dialog 101 and keys.
//
// Host lifecycle as this class takes it:
//   clbkSetClassCaps: "PAD_1985", meshes, animations, GOX vents, rates, lights, "XMLP"
//   clbkLoadStateEx: mechanism states (animations set at once), "SHUTTLE"; then the vents re-aimed
//   clbkPostCreation: sound kit, then the orbiter by name (once; the host may delete it later, so
//                     each pre-step asks the host for it again, and one gone is logged once)
//   clbkPreStep: the base's mechanisms, OWPs, RSS (with its wave), RBUS, GOX vents, cryo noise
//   destructor: the base closes the control dialog if it is open.
//
// Positions: RSS 0 is MATE (around the orbiter), 1 PARK; OWPs retracted at 0; RBUS connected at 0.
#pragma once

#include <BaseOrvexPad.h>
#include <orvex/cockpit.h>
#include <orvex/dialog.h>

#include <string>

#include "VesselLink.h"

class IOrvexOrbiter;

class OrvexPad : public BaseOrvexPad {
  public:
    static constexpr int kDialogResource = 101;
    static constexpr int kRSSWave = 1;              //!< sound slot of the RSS rotation
    static constexpr int kCryoWave = 2;             //!< sound slot of the cryogenic noise
    static constexpr double kGOXMinPercent = 60.0;  //!< tank load below which no GOX vents

    OrvexPad(OBJHANDLE hVessel, int flightmodel);
    ~OrvexPad() override;

    void clbkSetClassCaps(FILEHANDLE cfg) override;
    void clbkSaveState(FILEHANDLE scn) override;
    void clbkLoadStateEx(FILEHANDLE scn, void* status) override;
    void clbkPostCreation() override;
    void clbkPreStep(double simt, double simdt, double mjd) override;
    int clbkConsumeBufferedKey(DWORD key, bool down, char* kstate) override;

    void UpdateGOXVents() override;
    //! Detaches the GH2 vent line; the 1985 pad also retracts the RBUS.
    void OnT0() override;

    // Structure commands of the dialog and keys; false when refused.
    //! Any action; only on a 1985 pad or while the RSS OWP is CLOSED.
    bool SetRSSState(AnimState::Action action);
    //! CLOSING or OPENING; normal pad only, while the RSS stands at MATE (CLOSED).
    bool SetRSSOWPState(AnimState::Action action);
    //! CLOSING or OPENING; normal pad only.
    bool SetFSSOWPState(AnimState::Action action);
    //! CLOSING or OPENING; 1985 pad only.
    bool SetRBUSState(AnimState::Action action);

    //! The module instance, kept by InitModule: the dialog opens from its resources.
    static void SetModuleInstance(HINSTANCE h) { moduleInstance_ = h; }
    static INT_PTR PadDialogProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);

    bool Is1985() const { return pad1985_; }
    const AnimState& RSS() const { return rssState_; }
    const AnimState& RSSOWP() const { return rssOWPState_; }
    const AnimState& FSSOWP() const { return fssOWPState_; }
    const AnimState& RBUS() const { return rbusState_; }
    const AnimState& OAA() const { return accessArmState; }
    const AnimState& VentArm() const { return ventArmState; }
    const AnimState& VentHood() const { return ventHoodState; }
    const AnimState& GH2Ventline() const { return gh2VentlineState; }
    const AnimState& IAA() const { return iaaState; }
    UINT FSSOWPStrutAnim() const { return fssOWPStrutAnim_; }
    UINT VentArmAnim() const { return ventArmAnim; }
    const std::string& ShuttleName() const { return shuttleName_; }
    bool HasOrbiter() const { return orbiter_.Present(); }
    THRUSTER_HANDLE GOXVent(int i) const { return goxVents_[i]; }
    PROPELLANT_HANDLE GOXResource() const { return goxResource_; }
    int SoundID() const { return soundID_; }

  private:
    void DefineAnimations();
    void CreateGOXVents();
    void UpdateFSSOWPStrut();
    void OnDialogShown(HWND hDlg) override;
    bool OnDialogCommand(int id) override;

    bool pad1985_ = false;
    MESHHANDLE fssMesh_ = nullptr, rssMesh_ = nullptr, hardstandMesh_ = nullptr, waterTowerMesh_ = nullptr;
    UINT fssMeshIndex_ = 0, rssMeshIndex_ = 0, hardstandMeshIndex_ = 0, waterTowerMeshIndex_ = 0;

    AnimState rssState_, rssOWPState_, fssOWPState_, rbusState_;
    UINT rssAnim_ = 0, rssOWPAnim_ = 0, fssOWPAnim_ = 0, fssOWPStrutAnim_ = 0, rbusAnim_ = 0;

    //! GOX vent points in pad coordinates: vent 1 at [0], vent 2 at [1], aimed from [0] towards
    //! [2]. The vent arm's animation moves them, so they must not move in memory.
    VECTOR3 goxPoints_[3];
    PROPELLANT_HANDLE goxResource_ = nullptr;
    THRUSTER_HANDLE goxVents_[2] = {nullptr, nullptr};
    //! The points the vents were last placed from; only the pad places its vents, so while the arm
    //! stands they stay where they were put.
    VECTOR3 goxPlacedFrom_[3];
    bool goxPlaced_ = false;
    PARTICLESTREAMSPEC goxStream_{};

    int soundID_ = -1;
    std::string shuttleName_;
    launchsite::VesselLink<IOrvexOrbiter> orbiter_;

    static HINSTANCE moduleInstance_;
};
