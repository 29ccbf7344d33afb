// The aft flight-deck panel that operates the payload-bay doors with their four door latch groups,
// the radiators with their radiator latches, and the KU-band antenna.
//
// A hand-wired panel outside the panel groups: no bundles, no cockpit components. The vessel owns it
// and calls it from its own callbacks: DefineVCAnimations when the cockpit mesh is built, RegisterVC
// and UpdateVC on every cockpit load, OnVCMouseEvent for area AREA_SWITCHES, OnVCRedrawEvent for the
// talkback areas, OnPostStep every frame, OnSaveState / OnParseLine with the vessel's keys, and the
// door and antenna setters from the playback of recorded events.
//
// Interlocks: the door moves only with both door enable switches up; radiators, radiator latches and
// the antenna need both mechanism power switches up; radiators and antenna need the door OPEN; a
// closed radiator deploys only with its latch OPEN. A refused command changes nothing. The door
// switch runs the latch/door sequence (latch groups 1 and 2, then 0 and 3, then the door; closing in
// reverse). End-of-travel completions pass through the same setters, so a refused one keeps the
// mechanism moving at its end and is tried again each step.
//
// Scenario keys (written only when that mechanism is not CLOSED): "CARGODOOR", "RADIATOR",
// "RADLATCH", "KUBAND", "BAYDOORLATCH0".."BAYDOORLATCH3". Switch positions are not saved.
// Playback events: "CARGODOOR", "RADIATOR", "RADLATCH", "KUBAND" with the action's word.
#pragma once

#include <orvex/records.h>
#include <orvex/types.h>

#include <array>

#include "panels/OldStylePanels.h"

class Atlantis;

class PayloadBayOperations : public OldStylePanel {
  public:
    //! The switches, in click-table order.
    enum Switch : int {
        DOOR_ENABLE_1 = 0,
        DOOR_ENABLE_2,
        MECH_POWER_1,
        MECH_POWER_2,
        DOOR,
        RADIATOR_LATCH_1,
        RADIATOR_LATCH_2,
        RADIATOR_1,
        RADIATOR_2,
        KU_DIRECT_STOW,
        KU_ANTENNA,
        SWITCH_COUNT
    };
    //! Switch positions: two-position switches UP / DOWN (= 1), three-position UP / CENTRE / DOWN.
    enum Position : int { UP = 0, CENTRE = 1, DOWN_2POS = 1, DOWN_3POS = 2 };
    //! The mechanisms.
    enum Mechanism : int {
        BAY_DOOR = 0,
        LATCH_GROUP_0,
        LATCH_GROUP_1,
        LATCH_GROUP_2,
        LATCH_GROUP_3,
        RADIATOR,
        RADIATOR_LATCH,
        KU_ANTENNA_MECH,
        MECHANISMS
    };
    static constexpr int LATCH_GROUPS = 4;
    static constexpr int TALKBACKS = 6;
    static constexpr int AREA_SWITCHES = 100;
    static constexpr int AREA_FIRST_TALKBACK = 101;
    static constexpr int AREA_LAST_TALKBACK = 106;
    //! The vessel routes redraws of these areas here.
    static constexpr int AREA_LAST_REDRAW = 120;

    // [1/s] stroke rates.
    static constexpr double LATCH_GROUP_RATE = 0.05;             //!< 20 s
    static constexpr double BAY_DOOR_RATE = 0.007353;            //!< about 136 s
    static constexpr double RADIATOR_RATE = 0.023255814;         //!< 43 s, halved with the switches apart
    static constexpr double RADIATOR_LATCH_RATE = 0.0384615385;  //!< 26 s, halved with the switches apart
    static constexpr double KU_ANTENNA_RATE = 0.0275;            //!< about 36.4 s

    explicit PayloadBayOperations(Atlantis* vessel);
    ~PayloadBayOperations() override = default;

    PayloadBayOperations(const PayloadBayOperations&) = delete;
    PayloadBayOperations& operator=(const PayloadBayOperations&) = delete;

    void DefineVCAnimations(UINT vcMesh) override;
    void RegisterVC() override;
    void UpdateVC() override;
    //! Area AREA_SWITCHES only; never takes the event.
    bool OnVCMouseEvent(int id, int event, const VECTOR3& p) override;
    //! True when a talkback was drawn.
    bool OnVCRedrawEvent(int id, int event, SURFHANDLE surf) override;
    void OnPostStep(double simT, double simDT) override;
    void OnSaveState(FILEHANDLE scn) const override;
    bool OnParseLine(const char* line) override;

    void SetBayDoorAction(AnimState::Action action);
    void SetKuAntennaAction(AnimState::Action action);
    void SetRadiatorAction(AnimState::Action action);
    void SetRadiatorLatchAction(AnimState::Action action);
    //! A recorded door or antenna event played back: the action is set and recorded again, past the
    //! switch interlocks (which held when it was recorded); another mechanism is ignored.
    void ReplayAction(Mechanism m, AnimState::Action action);

    const AnimState& GetState(Mechanism m) const { return states_[m]; }
    int GetSwitch(Switch s) const { return switches_[s]; }
    double GetBayDoorPosition() const { return states_[BAY_DOOR].pos; }
    double GetLatchGroupPosition(int group) const;
    double GetRadiatorPosition() const { return states_[RADIATOR].pos; }
    double GetKuAntennaPosition() const { return states_[KU_ANTENNA_MECH].pos; }

    //! The talkback image of area AREA_FIRST_TALKBACK + slot in the current state.
    int TalkbackImage(int slot) const;

  private:
    void SequenceBayDoor();
    //! Records the event of an accepted command and refreshes the cockpit.
    void Accept(Mechanism m, AnimState::Action action, const char* eventType);
    bool BothUp(Switch a, Switch b) const { return switches_[a] == UP && switches_[b] == UP; }
    bool EitherIs(Switch a, Switch b, int position) const {
        return switches_[a] == position || switches_[b] == position;
    }
    //! A three-position switch position as a command.
    static AnimState::Action CommandOf(int position);
    //! Moves one mechanism a step; true when it is at its end and due to complete.
    bool Step(Mechanism m, double d, AnimState::Action& completion);
    void Complete(Mechanism m, AnimState::Action completion);
    void ReportPosition(Mechanism m);
    bool DrawTalkback(SURFHANDLE surf, int slot, int image);

    Atlantis* vessel_;
    std::array<int, SWITCH_COUNT> switches_{};
    std::array<AnimState, MECHANISMS> states_{};
    std::array<UINT, SWITCH_COUNT> animations_{};
    std::array<UINT, SWITCH_COUNT> meshGroups_{};  //!< the animations point into it
    bool animationsDefined_ = false;
    std::array<int, TALKBACKS> talkbackCache_{};
};
