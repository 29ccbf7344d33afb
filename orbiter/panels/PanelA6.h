// Aft panel A6: the payload retention latch switches with their talkbacks, the payload selector that
// routes them to one of the three payload-bay latch groups, the aft DAP push-button indicators, the
// aft flight controller power lever and the aft sense switch.
//
// Lines: "Controllers" line 0 with SENSE at -Z, line 3 with the aft controller power ON; latch switch
// j (0..4) on "A6_LATCHSWITCHES" line j at LATCH, j + 5 at RELEASE; the selector on lines 10 ("1"),
// 11 ("2"), 12 ("3"), 13 ("MON1"), 14 ("MON3"); DAP indicators 1..16 on "DAP_PBIS1", 17..24 on
// "DAP_PBIS2" (shared with panel C3; indicators 8 and 9 can be neither pressed nor drawn here).
// Each pre-step copies the switches to the selected group's "LATCHg" command lines and that group's
// "LATCHg_STATE" lines to the talkbacks ("A6_LATCH_TKBKS" j latched, j + 5 released, j + 10 ready to
// latch); on MON1 and MON3 nothing changes. Groups not selected keep their last command lines.
// Saved state: switch and selector positions in the panel's "@PANEL" block.
#pragma once

#include <discsignals/DiscPorts.h>
#include <vc/AtlantisVC.h>

#include <array>

namespace vc {

class PanelA6 : public AtlantisPanel {
  public:
    static constexpr int AREA_ID = 500;
    static constexpr int PBIS = 24;
    static constexpr int LATCHES = 5;
    static constexpr int GROUPS = 3;
    static constexpr int AREA_FIRST_READY_TALKBACK = 525;
    static constexpr int AREA_FIRST_LATCH_TALKBACK = 530;
    //! Selector positions, in knob order.
    enum Selector : unsigned short { SEL_3 = 0, SEL_MON3, SEL_2, SEL_MON1, SEL_1, SELECTOR_POSITIONS };
    //! "A6_LATCHSWITCHES" lines of the selector at "1", "2", "3".
    static constexpr unsigned short SELECTOR_LINE_1 = 10;

    explicit PanelA6(Atlantis* vessel);
    ~PanelA6() override = default;

    void RegisterVC() override;
    void DefineVC() override;
    void Realize() override;
    void OnPreStep(double simT, double simDT, double mjd) override;

    //! The latch group the selector routes to, -1 on MON1 or MON3.
    int SelectedGroup() const;

  private:
    std::array<PushButtonIndicator*, PBIS> pbis_{};
    StdSwitch2* sense_ = nullptr;
    LockableLever2* aftPower_ = nullptr;
    std::array<StdSwitch3*, LATCHES> latchSwitches_{};
    RotaryDemuxSwitch* selector_ = nullptr;
    std::array<StandardTalkback*, LATCHES> latchTalkbacks_{}, readyTalkbacks_{};

    std::array<discsignals::DiscInPort, LATCHES> latchSwitchIn_, releaseSwitchIn_;
    std::array<discsignals::DiscInPort, GROUPS> selectorIn_;
    std::array<std::array<discsignals::DiscOutPort, LATCHES>, GROUPS> latchCmd_, releaseCmd_;
    std::array<std::array<discsignals::DiscInPort, LATCHES>, GROUPS> latchedIn_, releasedIn_, readyIn_;
    std::array<discsignals::DiscOutPort, LATCHES> latchedTb_, releasedTb_, readyTb_;

    //! One latch's line values as a group's pre-step uses them, read from the ports whenever the
    //! wiring changed: a step visits these few lines instead of some fifty port objects.
    struct LatchLines {
        const float* latchSwitch;
        const float* releaseSwitch;
        float* latchCmd;
        float* releaseCmd;
        const float* latched;
        const float* released;
        const float* ready;
        float* latchedTb;
        float* releasedTb;
        float* readyTb;
    };
    void ReadLines();

    std::array<const float*, GROUPS> selectorLines_{};
    std::array<std::array<LatchLines, LATCHES>, GROUPS> lines_{};
    unsigned long wiringSeen_ = ~0ul;  //!< DiscretePort::WiringChanges() when the lines were read
};

}  // namespace vc
