// Aft panel A8: the operator station of the manipulator arm and of both manipulator positioning
// mechanisms (MPM), on a mesh of its own ("Orvex/RMSVC") shown only in the virtual cockpit. The vessel
// makes it only when the mission flies the arm or the starboard MPM.
//
// Lines driven (three-position switches: output 1 at position 0, output 2 at position 2):
//   "RMS_MRL" 1 LAT, 0 REL (Port RMS Latches)     "STBD_MPM_MRL" 1 LAT, 0 REL (Stbd MPM Latches)
//   "RMS" 1 STOW, 0 DEPLOY (Port MPM Deploy)      "STBD_MPM" 1 STOW, 0 DEPLOY (Stbd MPM Deploy)
//   "RMS_EE" 3 MAN, 2 AUTO (EE Mode); 5 DERIGID, 4 RIGID (EE Man Contr, springs back)
//   "RMS" 4 at PORT (Shoulder Brace Release, springs back), 6 at PORT (RMS SELECT); STBD drives nothing
//   "RMS_SINGLE_JOINT" 9 "-", 8 "+" (Single/Direct Drive, springs back); 7 - m for Joint knob position m
//   "RMS_MODE" i for RMS Mode knob position i (0..11)     "A8_LED" i for Parameter knob position i
// Lines read: talkbacks on "RMS_MRL"/"STBD_MPM_MRL" 5-7 (ready to latch), 11 released, 12 latched;
//   "RMS"/"STBD_MPM" 2 deployed, 3 stowed; "RMS" 5 brace released; "RMS_EE" 6-11 end-effector states.
//   Read-outs: "RMS_DATA" 0-5 joint angles (deg x 5 / 9999), 6-8 end-effector position (in / 2000),
//   9-11 attitude (deg / 2000), chosen by the Parameter and Joint knobs.
// The three windows (areas 453-455) are redrawn only when their value moves by more than 0.001; each
// shows a sign cell and four digits of the magnitude, limited to what a 10-character "%.4f" holds.
// Saved state: switch, cover and knob positions in the panel's "@PANEL" block (spring-loaded switches
// are not saved).
#pragma once

#include <discsignals/DiscPorts.h>
#include <vc/AtlantisVC.h>

#include <array>

namespace vc {

class PanelA8 : public AtlantisPanel {
  public:
    static constexpr int AREA_ID = 430;
    static constexpr int AREA_FIRST_WINDOW = 453;  //!< left, middle, right: 453, 454, 455
    static constexpr int WINDOWS = 3;
    static constexpr int WINDOW_DIGITS = 4;
    //! [pixels] side of a read-out cell: the sign cell, then the four digits.
    static constexpr int CELL = 22;
    //! The largest magnitude a window shows: "%.4f" of it fills 9 of the 10 characters the read-out
    //! formats into.
    static constexpr double MAX_SHOWN = 9999.9999;
    //! A window moves only when its value changes by more than this.
    static constexpr double REDRAW_STEP = 0.001;
    //! What the windows show in test and for selections without a value.
    static constexpr double TEST_VALUE = 8888.0;
    //! Voltage of a "RMS_DATA" joint line per degree is 5 / 9999; other values are in units of 2000.
    static constexpr double JOINT_SCALE = 1999.8, DATA_SCALE = 2000.0;

    enum Parameter : unsigned short {
        STBD_TEMP = 0,
        PORT_TEMP,
        RATE,
        VEL,
        JOINT_ANGLE,
        ATTITUDE,
        POSITION,
        TEST,
        PARAMETERS
    };
    enum Joint : unsigned short {
        CRIT_TEMP = 0,
        EE_TEMP,
        WRIST_ROLL,
        WRIST_YAW,
        WRIST_PITCH,
        ELBOW,
        SHOULDER_PITCH,
        SHOULDER_YAW,
        JOINTS
    };
    static constexpr unsigned short MODES = 12;
    static constexpr unsigned short DATA_LINES = 12;

    //! What one window draws: the sign, the first four digits of "%.4f" of the limited magnitude, and
    //! the index of the '.' among its characters (-1 when it comes after the fourth digit).
    struct WindowText {
        bool negative = false;
        std::array<int, WINDOW_DIGITS> digits{};
        int point = -1;
    };
    //! A NaN shows as 0; magnitudes above MAX_SHOWN show as MAX_SHOWN.
    static WindowText FormatWindow(double value);

    explicit PanelA8(Atlantis* vessel);
    ~PanelA8() override = default;

    void DefineVCAnimations(UINT vcMeshIndex) override;
    void RegisterVC() override;
    void DefineVC() override;
    UINT GetVCMeshIndex() const override { return meshIndex_; }
    void AddMeshes(const VECTOR3& offset) override;
    void SetMeshVisibility(bool visible) override;
    void Realize() override;
    bool OnVCRedrawEvent(int areaId, int event, SURFHANDLE surf) override;
    void OnPreStep(double simT, double simDT, double mjd) override;

    //! The values the windows show (left, middle, right) since their last change.
    const std::array<double, WINDOWS>& ShownValues() const { return shown_; }

  private:
    //! The values the knobs and lines select now.
    std::array<double, WINDOWS> SelectedValues() const;
    bool DrawWindow(SURFHANDLE surf, double value) const;

    MESHHANDLE meshTemplate_ = nullptr;
    UINT meshIndex_ = static_cast<UINT>(-1);
    std::array<double, WINDOWS> shown_{};

    // Shortcuts into the component list (which owns them), in creation order.
    std::array<StandardSwitchCover*, 2> covers_{};  //!< port, starboard MPM deploy
    std::array<StdSwitch3*, 9> switches_{};
    std::array<StandardTalkback*, 4> talkbacks_{};
    std::array<Std2SegTalkback*, 13> segTalkbacks_{};
    RotaryDemuxSwitch* parameter_ = nullptr;
    RotaryDemuxSwitch* joint_ = nullptr;
    RotaryDemuxSwitch* mode_ = nullptr;

    std::array<discsignals::DiscInPort, DATA_LINES> dataIn_;  //!< "RMS_DATA" 0..11
    std::array<discsignals::DiscInPort, JOINTS> jointIn_;     //!< knob position m: "RMS_SINGLE_JOINT" 7 - m
    std::array<discsignals::DiscInPort, PARAMETERS> ledIn_;   //!< "A8_LED" 0..7
};

}  // namespace vc
