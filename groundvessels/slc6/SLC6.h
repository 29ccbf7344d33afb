// Space Launch Complex 6 (vessel class "Orvex_SLC6"): a launch mount that holds the stack on its own
// "XHDP" point, an access tower with the tower arms of the launch-tower base, and four movable
// structures: the payload changeout room (PCR), the shuttle assembly building (SAB) with its door
// and the mobile service tower (MST). The site is launch tower and launch platform at once: the
// launch control center drives its arms (IOrvexLaunchTower), the orbiter's sequencer its GPC start,
// sparks and T-0 (IOrvexMLP). It vents GOX from the tank while the hood is lowered, runs its own
// sound-suppression water and plumes from the GPC start, carries ten floodlights and offers control
// dialog 101 and keys.
//
// Host lifecycle as this class takes it:
//   constructor: the five mesh templates
//   clbkSetClassCaps: meshes, touchdown points, "XHDP", animations, streams, GOX vents, rates, lights
//   clbkLoadStateEx: mechanism states (animations set at once); other lines to the host
//   clbkPostCreation: GOX vents placed on the tower, their resource set to 0.01 kg
//   clbkPreStep: the base's mechanisms, then in the first step only the stack on "XHDP" (the host
//                may delete it later: each use asks the host again, and one gone is logged once),
//                the stream timer, the T-0 umbilical, the structures, GOX venting, sparks
//   destructor: the base closes the control dialog if it is open.
//
// Two T-0s: the tower's (from the launch control center) only detaches the GH2 vent line, as on
// LC-39A; the platform's (from the orbiter's sequencer, when it ignites the boosters) also releases
// the hold-down posts and swings the T-0 umbilical clear. A countdown the sequencer stopped thus
// leaves the stack on the mount, whatever the launch control center's clock says.
//
// Stream timer (OnGPCStart at T-31 s sets it to 31 s): water group A below 16 s, plume group B
// below 6.6 s, plume group C below 0 s, all off below -5 s.
//
// Positions: every structure is CLOSED at 0; the T-0 umbilical is connected at 1 and swings clear
// towards 0. The MST moves only while the IAA is CLOSED and the GH2 vent line is OPEN (detached).
#pragma once

#include <BaseOrvexPad.h>
#include <interop/IOrvexMLP.h>
#include <orvex/cockpit.h>
#include <orvex/dialog.h>

#include <array>

#include "VesselLink.h"

class IOrvexOrbiter;

namespace slc6 {

//! The tower's T-0 under a name of its own (see the file comment).
class TowerSide : public BaseOrvexPad {
  public:
    using BaseOrvexPad::BaseOrvexPad;
    void OnT0() final { OnTowerT0(); }

  protected:
    virtual void OnTowerT0() = 0;
};

//! The platform's T-0 under a name of its own.
class PlatformSide : public IOrvexMLP {
  public:
    void OnT0() final { OnPlatformT0(); }

  protected:
    ~PlatformSide() = default;
    virtual void OnPlatformT0() = 0;
};

}  // namespace slc6

class SLC6 : public slc6::TowerSide, public slc6::PlatformSide {
  public:
    static constexpr int kDialogResource = 101;
    static constexpr double kTimerStart_s = 31.0;           //!< [s] stream timer at GPC start
    static constexpr double kWaterTimer_s = 16.0;           //!< [s] group A below this timer value
    static constexpr double kPlumeBTimer_s = 6.6;           //!< [s] group B below this
    static constexpr double kPlumeCTimer_s = 0.0;           //!< [s] group C below this
    static constexpr double kTimerEnd_s = -5.0;             //!< [s] all off, timer stopped, below this
    static constexpr double kSparkDuration_s = 10.0;        //!< [s] sparks time out after this
    static constexpr double kUmbilicalRate = 1.5;           //!< [1/s] T-0 umbilical
    static constexpr double kStructureRate = 1.0 / 2400.0;  //!< [1/s] PCR, SAB and MST: 2400 s end to end
    static constexpr double kSABDoorRate = 1.0 / 600.0;     //!< [1/s] SAB door: 600 s
    static constexpr double kGOXMinPercent = 60.0;          //!< tank load below which no GOX vents
    static constexpr double kGOXMass_kg = 0.01;             //!< [kg] the vents' resource, never refilled

    enum Mesh { MESH_MOUNT, MESH_TOWER, MESH_PCR, MESH_SAB, MESH_MST, MESH_COUNT };

    SLC6(OBJHANDLE hVessel, int flightmodel);
    ~SLC6() override;

    void clbkSetClassCaps(FILEHANDLE cfg) override;
    void clbkSaveState(FILEHANDLE scn) override;
    void clbkLoadStateEx(FILEHANDLE scn, void* status) override;
    void clbkPostCreation() override;
    void clbkPreStep(double simt, double simdt, double mjd) override;
    int clbkConsumeBufferedKey(DWORD key, bool down, char* kstate) override;

    //! The vents stand on the access tower; they do not follow the vent arm.
    void UpdateGOXVents() override;

    // Structure commands of the dialog and keys.
    virtual void ExtendPCR();
    virtual void HaltPCR();
    virtual void RetractPCR();
    virtual void ExtendSAB();
    virtual void HaltSAB();
    virtual void RetractSAB();
    virtual void OpenSABDoor();
    virtual void HaltSABDoor();
    virtual void CloseSABDoor();
    //! Refused unless the IAA is CLOSED and the GH2 vent line OPEN.
    virtual void ExtendMST();
    virtual void HaltMST();
    virtual void RetractMST();

    // IOrvexMLP (OnT0 through PlatformSide)
    //! Starts the stream timer at 31 s; a second start begins the whole sequence again.
    void OnGPCStart() override;
    void ActivateSparks() override;
    void ActivateSSS() override;

    //! The module instance, kept by InitModule: the dialog opens from its resources.
    static void SetModuleInstance(HINSTANCE h) { moduleInstance_ = h; }
    static INT_PTR SLC6DialogProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);

    const AnimState& OAA() const { return accessArmState; }
    const AnimState& VentArm() const { return ventArmState; }
    const AnimState& VentHood() const { return ventHoodState; }
    const AnimState& GH2Ventline() const { return gh2VentlineState; }
    const AnimState& IAA() const { return iaaState; }
    const AnimState& PCR() const { return pcrState_; }
    const AnimState& SAB() const { return sabState_; }
    const AnimState& SABDoor() const { return sabDoorState_; }
    const AnimState& MST() const { return mstState_; }
    const AnimState& T0Umbilical() const { return t0UmbState_; }
    UINT T0UmbilicalAnim() const { return t0UmbAnim_; }
    UINT MSTAnim() const { return mstAnim_; }
    double SparkLevel() const { return sparkLevel_; }
    double StreamLevelA() const { return levelA_; }
    double StreamLevelB() const { return levelB_; }
    double StreamLevelC() const { return levelC_; }
    bool TimerRunning() const { return timerRunning_; }
    double Timer() const { return timer_s_; }
    bool HasStack() const { return stack_.Present(); }
    ATTACHMENTHANDLE HoldDownAttachment() const { return ahHDP_; }
    THRUSTER_HANDLE GOXVent(int i) const { return goxVents_[i]; }
    PROPELLANT_HANDLE GOXResource() const { return goxResource_; }

    //! One button of the control dialog and the operation it calls.
    struct DialogCommand {
        int id;
        void (SLC6::*operation)();
    };
    static const std::array<DialogCommand, 26>& DialogCommands();

  protected:
    bool OnDialogCommand(int id) override;
    //! Detaches the GH2 vent line.
    void OnTowerT0() override;
    //! Detaches the GH2 vent line, releases the hold-down posts and swings the T-0 umbilical clear.
    void OnPlatformT0() override;

  private:
    void DefineAnimations();
    void CreateStreams();
    void CreateGOXVents();
    void FindStack();

    std::array<MESHHANDLE, MESH_COUNT> meshes_{};
    std::array<UINT, MESH_COUNT> meshIndex_{};
    ATTACHMENTHANDLE ahHDP_ = nullptr;  //!< child point "XHDP": the stack

    AnimState pcrState_, sabState_, mstState_, sabDoorState_, t0UmbState_;
    UINT pcrAnim_ = 0, sabAnim_ = 0, mstAnim_ = 0, sabDoorAnim_ = 0, t0UmbAnim_ = 0;

    // Stream levels: the host reads them every frame through the pointers the streams were given.
    double sparkLevel_ = 0.0;
    double sparkStart_s_ = 0.0;  //!< [s] simulation time the sparks came on
    double levelA_ = 0.0;        //!< sound-suppression water, group A
    double levelB_ = 0.0;        //!< plume group B
    double levelC_ = 0.0;        //!< plume group C
    bool stackLookupPending_ = true;
    bool timerRunning_ = false;
    double timer_s_ = kTimerStart_s;  //!< [s] counts down while running

    PROPELLANT_HANDLE goxResource_ = nullptr;
    THRUSTER_HANDLE goxVents_[2] = {nullptr, nullptr};

    PARTICLESTREAMSPEC sparkSpec_{};
    PARTICLESTREAMSPEC waterSpec_{};
    PARTICLESTREAMSPEC plumeSpec_{};
    PARTICLESTREAMSPEC goxSpec_{};

    launchsite::VesselLink<IOrvexOrbiter> stack_;

    static HINSTANCE moduleInstance_;
};
