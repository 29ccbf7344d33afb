// Upper aft panel A7U: the payload-bay camera and floodlight panel. Five camera select indicators
// (bay cameras A to D and the arm's elbow camera, at most one lit), the PAN, TILT and CAMERA_RATE
// switches that steer the selected camera, and the bay light switches.
//
// Lines: PAN on "A7U_PanTilt" 0 (position 0) and 1 (position 2), TILT on 2 (position 2) and 3
// (position 0), CAMERA_RATE at LOW on 4; both spring back to the centre, CAMERA_RATE from RESET.
// Camera select indicators on "A7U_CameraSelect" 0..4. Each pre-step copies "A7U_PanTilt" 0..4 to lines
// 0..4 of the selected camera's bundle ("PLBD_CAM_A".."PLBD_CAM_D", "RMS_ELBOW_CAM"), pan and tilt each
// to one direction at a time; the other cameras keep what was last written to them, and with no camera
// selected nothing is written. Light switches on "PLBD_LIGHTS": 0..5 floodlights (FWD STBD, FWD PORT,
// MID STBD, MID PORT, AFT STBD, AFT PORT), 6 forward bulkhead, 7 docking DIM, 8 docking BRIGHT,
// 9 the arm's port spotlight.
// Saved state: the light switch positions in the panel's "@PANEL" block; the camera selection is not
// saved, the spring-loaded switches start at their centre.
#pragma once

#include <discsignals/DiscPorts.h>
#include <vc/AtlantisVC.h>

#include <array>

namespace vc {

class PanelA7U : public AtlantisPanel {
  public:
    static constexpr int AREA_ID = 640;
    static constexpr int AREA_FIRST_CAMERA_LIGHT = 641;  //!< 641..645: CAM_A .. CAM_RMS
    static constexpr int CAMERAS = 5;
    //! Camera indices, those of the select indicators and of wiring::kPLBDCameras.
    enum Camera : unsigned short { CAM_A = 0, CAM_B, CAM_C, CAM_D, CAM_RMS };
    //! Lines of "A7U_PanTilt" and of every camera bundle.
    enum CameraLine : unsigned short {
        PAN_MINUS = 0,
        PAN_PLUS,
        TILT_PLUS,
        TILT_MINUS,
        LOW_RATE,
        CAMERA_LINES
    };

    explicit PanelA7U(Atlantis* vessel);
    ~PanelA7U() override = default;

    void RegisterVC() override;
    void DefineVC() override;
    void Realize() override;
    void OnPreStep(double simT, double simDT, double mjd) override;

    //! The camera whose bundle the switches drive now, -1 with none selected.
    int SelectedCamera() const;

  private:
    StdSwitch3* pan_ = nullptr;
    StdSwitch3* tilt_ = nullptr;
    StdSwitch3* rate_ = nullptr;
    std::array<PushButtonIndicator*, CAMERAS> cameraButtons_{};
    std::array<StandardSwitch*, 9> lightSwitches_{};  //!< in creation order, the docking switch eighth

    PushButtonIndicatorGroup cameraGroup_;
    std::array<discsignals::DiscInPort, CAMERAS> cameraSelectIn_;
    std::array<discsignals::DiscInPort, CAMERA_LINES> panTiltIn_;
    std::array<std::array<discsignals::DiscOutPort, CAMERA_LINES>, CAMERAS> cameraOut_;
};

}  // namespace vc
