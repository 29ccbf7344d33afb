// What the launch control center, the pads' control dialogs and the keyboard call on a launch
// tower (classes "Orvex_Pad..." and "Orvex_SLC6..."). The order of the operations is part of the
// interface between modules and must not change.
//
// Mechanism ends: OAA, vent arm and IAA are retracted at 0 and extended at 1; the GH2 vent line
// is attached at 0 and detached at 1; the vent hood is raised at 0 and lowered onto the tank at 1.
#pragma once

class IOrvexLaunchTower {
  public:
    virtual void OnT0() = 0;
    virtual void ExtendOAA() = 0;
    virtual void RetractOAA() = 0;
    virtual void HaltOAA() = 0;
    virtual void ExtendVentArm() = 0;
    virtual void RetractVentArm() = 0;
    virtual void HaltVentArm() = 0;
    virtual void AttachGH2Ventline() = 0;
    virtual void DetachGH2Ventline() = 0;
    virtual void RaiseVentHood() = 0;
    virtual void LowerVentHood() = 0;
    virtual void HaltVentHood() = 0;
    //! Vent arm out, then hood down.
    virtual void DeployGVA() = 0;
    //! Vent arm back, then hood up.
    virtual void RetractGVA() = 0;
    virtual void HaltGVA() = 0;
    virtual void DeployIAA() = 0;
    virtual void HaltIAA() = 0;
    virtual void RetractIAA() = 0;

  protected:
    // Towers are vessels the host owns; nobody deletes one through this interface.
    ~IOrvexLaunchTower() = default;
};
