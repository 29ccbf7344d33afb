// The docking-system control panel of the aft flight deck (A7A3 and A8A3): 21 lights of the
// docking-system control unit, 9 push buttons that command it, and 30 power and circuit switches, on
// a mesh of its own shown only in the virtual cockpit.
//
// Lights are lit by their control-unit line or by the lamp test ("PANELA7" line 0). Push buttons drive
// "PANELA8A3_TO_DSCU_A" 0-7 while held; the "APDS PWR" switches drive lines 9-11 in ON. The other
// switches cannot be operated from the cockpit: they keep and save their positions. The panel knows the
// docking system only through those lines.
#pragma once

#include <vc/AtlantisVC.h>

#include <array>

namespace vc {

class PanelA7A8ODS : public AtlantisPanel {
  public:
    static constexpr int AREA_MOUSE = 11010;
    static constexpr int AREA_LIGHTS = 11001;
    static constexpr int LIGHTS = 21;
    static constexpr int BUTTONS = 9;

    explicit PanelA7A8ODS(Atlantis* vessel);
    ~PanelA7A8ODS() override = default;

    void DefineVCAnimations(UINT vcMeshIndex) override;
    void RegisterVC() override;
    void DefineVC() override;
    UINT GetVCMeshIndex() const override { return meshIndex_; }
    void AddMeshes(const VECTOR3& offset) override;
    void SetMeshVisibility(bool visible) override;
    void Realize() override;

    StandardLight* GetLight(int index) const { return lights_[static_cast<std::size_t>(index)]; }
    //! 0 "LAMP TEST", 1 "POWER ON" .. 8 "FIXER OFF".
    PushButton* GetButton(int index) const { return buttons_[static_cast<std::size_t>(index)]; }

  private:
    MESHHANDLE meshTemplate_ = nullptr;
    UINT meshIndex_ = static_cast<UINT>(-1);
    std::array<StandardLight*, LIGHTS> lights_{};     //!< owned by the panel's component list
    std::array<BasicSwitch*, 30> switches_{};         //!< owned by the panel's component list
    std::array<PushButton*, BUTTONS> buttons_{};      //!< owned by the panel's component list
};

}  // namespace vc
