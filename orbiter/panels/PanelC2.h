// Centre-console panel C2, CRT select and event timer: an old-style hand-wired panel (no components,
// no bundles, no "@PANEL" block) the vessel owns among its old-style panels.
//
// Controls, in the click order of area AREA_ID (u, v normalised across the area):
//   six top-row three-position switches that only move;
//   the left and right CRT select switches: the left keyboard drives display processor 1 (position 0)
//   or 3 (1), the right one 3 (0) or 2 (1), through Atlantis::SetCRTSelection;
//   the event timer mode (0 up, 1 down, 2 test, springs back to 1), start (0 start, 2 stop) and set
//   (0 loads the thumbwheel time, 2 resets) switches for event timer 0 of the timing unit; start and
//   set spring back to 1 after SPRING_TIME_s;
//   four thumbwheels (tens of minutes, minutes, tens of seconds, seconds) turning two digits per
//   second to their commanded quarter step; their digits show in areas AREA_FIRST_DIGIT..+3.
// Scenario key "CRT_SEL" "%d %d": the two CRT select positions (any value other than 0 reads as 1).
// Nothing else is saved; event timer 0 keeps its own state in the timing unit.
#pragma once

#include <orvex/cockpit.h>

#include <array>
#include <memory>
#include <vector>

#include "panels/OldStylePanels.h"

class Atlantis;

class PanelC2 : public OldStylePanel {
  public:
    static constexpr int AREA_ID = 280;
    static constexpr int AREA_FIRST_DIGIT = 281;
    static constexpr int WHEELS = 4;
    static constexpr double SPRING_TIME_s = 0.5;
    //! [1/s] wheel turn rate in wheel units (a digit is a quarter unit).
    static constexpr double WHEEL_RATE = 0.5;
    //! The switches, in the order of their table.
    enum Switch : int {
        TOP_ROW_1 = 0,
        TOP_ROW_6 = 5,
        CRT_SELECT_LEFT = 6,
        CRT_SELECT_RIGHT = 7,
        EVENT_TIMER_MODE = 8,
        EVENT_TIMER_START = 9,
        EVENT_TIMER_SET = 10,
        SWITCHES = 11
    };

    explicit PanelC2(Atlantis* vessel);
    ~PanelC2() override;

    void DefineVCAnimations(UINT vcMeshIndex) override;
    void RegisterVC() override;
    void UpdateVC() override;
    //! Area AREA_ID, button-down events only; always false.
    bool OnVCMouseEvent(int areaId, int event, const VECTOR3& p) override;
    //! Digit windows: true when a digit was drawn.
    bool OnVCRedrawEvent(int areaId, int event, SURFHANDLE surf) override;
    void OnPostStep(double simT, double simDT) override;
    bool OnParseLine(const char* line) override;
    void OnSaveState(FILEHANDLE scn) const override;

    int GetSwitchPosition(int sw) const { return switches_[static_cast<std::size_t>(sw)].position; }
    //! Wheel 0..3 (tens of minutes .. seconds): the digit its window shows.
    int GetWheelDigit(int wheel) const { return wheels_[static_cast<std::size_t>(wheel)].digit; }
    double GetWheelPosition(int wheel) const { return wheels_[static_cast<std::size_t>(wheel)].position; }

  private:
    struct SwitchState {
        int position = 1;
        UINT animation = 0;
    };
    struct Wheel {
        double command = 0.0;   //!< commanded position, quarter steps
        double position = 0.0;  //!< where the wheel stands
        int digit = 0;          //!< shown digit
        int sent = 9;           //!< digit last drawn; differs at start so the first step draws all
        UINT animation = 0;
        double wrap = 0.0;  //!< Q: one turn of the wheel
    };

    //! After a change of an event timer switch: its command to event timer 0.
    void CommandEventTimer(int sw) const;
    void SetCRTSelection(int sw) const;
    //! Moves a wheel for one step; true when it moved.
    bool StepWheel(Wheel& wheel, double step) const;

    Atlantis* sts_;
    std::array<SwitchState, SWITCHES> switches_{};
    std::array<Wheel, WHEELS> wheels_{};
    std::array<double, 3> springTimer_s_{};  //!< mode, start, set
    bool animationsDefined_ = false;
    std::vector<std::unique_ptr<MGROUP_ROTATE>> transforms_;
    std::array<UINT, WHEELS + SWITCHES> meshGroups_{};  //!< the animations' group lists
};
