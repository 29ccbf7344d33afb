// The launch-tower base of the pad vessels (LC-39A and SLC-6): the tower operations as changes of
// the mechanisms' actions, their motion in the pre-step with the vent arm / vent hood interlock,
// floodlights and beacons switched by night, and the mesh transforms the pads create.
//
// Host lifecycle as this class takes it:
//   the concrete pad's clbkSetClassCaps creates the animations (DefineRotation, DefineScale,
//   DefineTranslation), sets the five rates and calls CreateBeacons and CreateLights; the lights
//   stay off until the first pre-step tests day or night (then every 300 s);
//   clbkPreStep: host default, lights, then OAA, vent hood or vent arm, GH2 vent line, IAA;
//   destructor: closes the control dialog if it is open; every kept transform.
//
// Interlock: the vent hood moves only while the vent arm stands extended or is not moving; the vent
// arm moves only while the hood stands raised. At most one of the two moves in a step.
#pragma once

#include <interop/IOrvexLaunchTower.h>
#include <orvex/dialog.h>
#include <orvex/host.h>

#include <memory>
#include <vector>

class BaseOrvexPad : public VESSEL3, public IOrvexLaunchTower {
  public:
    static constexpr double kLightCheckInterval_s = 300.0;  //!< [s] between two day/night tests
    static constexpr double kFirstLightCheck_s = -20.0;     //!< [s] so the first step always tests
    static constexpr double kNightSunAngle_deg = 80.0;      //!< night: sun farther than this from local +y
    static constexpr double kEndTolerance = 0.001;          //!< a mechanism this near an end stands there

    BaseOrvexPad(OBJHANDLE hVessel, int flightmodel);
    ~BaseOrvexPad() override;

    void clbkPreStep(double simt, double simdt, double mjd) override;
    int clbkConsumeBufferedKey(DWORD key, bool down, char* kstate) override;

    //! Re-aims the pad's GOX vents after the vent arm or the vent hood moved.
    virtual void UpdateGOXVents() = 0;

    // IOrvexLaunchTower (OnT0 belongs to the concrete pad)
    void ExtendOAA() override;
    void RetractOAA() override;
    void HaltOAA() override;
    void ExtendVentArm() override;
    void RetractVentArm() override;
    void HaltVentArm() override;
    void AttachGH2Ventline() override;
    void DetachGH2Ventline() override;
    void RaiseVentHood() override;
    void LowerVentHood() override;
    void HaltVentHood() override;
    void DeployGVA() override;
    void RetractGVA() override;
    void HaltGVA() override;
    void DeployIAA() override;
    void HaltIAA() override;
    void RetractIAA() override;

    bool LightsOn() const { return lightsOn_; }
    //! The pad's control dialog while it is open, else null.
    HWND Dialog() const { return dialog_; }
    //! True when the sun stands more than 80 degrees from the pad's local +y axis.
    bool IsNight() const;

  protected:
    void SetOAARate(double rate) { oaaRate_ = rate; }
    void SetVentHoodRate(double rate) { ventHoodRate_ = rate; }
    void SetVentArmRate(double rate) { ventArmRate_ = rate; }
    void SetGH2VentlineRate(double rate) { gh2VentlineRate_ = rate; }
    void SetIAARate(double rate) { iaaRate_ = rate; }

    //! A floodlight per position: a spotlight and a glow thruster on one light resource.
    void CreateLights(const VECTOR3* positions, const VECTOR3* directions, unsigned int count);
    //! A blinking star beacon per position; the pad keeps the positions, so the caller's table may go.
    void CreateBeacons(const VECTOR3* positions, unsigned int count);
    //! Floodlights, glow thrusters and beacons on or off together.
    void ActivateLights(bool on);

    //! Transforms kept by the pad until it is destroyed; groups must outlive the animation.
    MGROUP_ROTATE* DefineRotation(UINT mesh, UINT* groups, UINT groupCount, const VECTOR3& reference,
                                  const VECTOR3& axis, float angle_rad);
    MGROUP_SCALE* DefineScale(UINT mesh, UINT* groups, UINT groupCount, const VECTOR3& reference,
                              const VECTOR3& scale);
    MGROUP_TRANSLATE* DefineTranslation(UINT mesh, UINT* groups, UINT groupCount, const VECTOR3& shift);
    //! A moving mechanism advanced by rate x simdt, its animation set to the new position.
    void MoveMechanism(AnimState& state, UINT anim, double rate, double simdt);

    //! Opens the pad's control dialog (that resource of the module, a caption close button, this pad
    //! as context): "Orvex Pad: Dialog opened" in the log; when it does not open and the module is
    //! known, "Error: %d" with the system error code on the debug line.
    void OpenControlDialog(HINSTANCE module, int resource, DLGPROC proc);
    //! What every pad's dialog procedure does with a message: WM_SHOWWINDOW goes to OnDialogShown,
    //! IDCANCEL closes the dialog, another command goes to OnDialogCommand; the rest, and a command
    //! the pad does not take, go to the host.
    static INT_PTR ControlDialogMessage(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);
    //! The dialog has come on screen (a pad hides or renames controls here).
    virtual void OnDialogShown(HWND) {}
    //! A button of the dialog was pressed; true when the pad took its id.
    virtual bool OnDialogCommand(int) { return false; }

    // ---- mechanisms: action and position 0..1, set up by the concrete pad ----
    AnimState accessArmState;  //!< OAA
    AnimState ventHoodState;
    AnimState ventArmState;
    AnimState gh2VentlineState;
    AnimState iaaState;
    UINT accessArmAnim = 0;
    UINT ventHoodAnim = 0;
    UINT ventArmAnim = 0;
    UINT gh2VentlineAnim = 0;
    UINT iaaAnim = 0;

  private:
    //! A beacon record with the position and colour it points to; never moved once handed to the host.
    struct Beacon {
        BEACONLIGHTSPEC spec;
        VECTOR3 pos;
        VECTOR3 col;
    };

    HWND dialog_ = nullptr;
    bool lightsOn_ = false;
    double nextLightCheck_s_ = kFirstLightCheck_s;
    PROPELLANT_HANDLE lightResource_ = nullptr;
    std::vector<std::unique_ptr<Beacon>> beacons_;
    std::vector<THRUSTER_HANDLE> glowThrusters_;
    std::vector<LightEmitter*> spotlights_;
    std::vector<std::unique_ptr<MGROUP_TRANSFORM>> transforms_;

    double oaaRate_ = 0.0;  //!< [1/s] animation fraction per second
    double ventHoodRate_ = 0.0;
    double ventArmRate_ = 0.0;
    double gh2VentlineRate_ = 0.0;
    double iaaRate_ = 0.0;
};
