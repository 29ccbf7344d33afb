/*
 * Turns mouse clicks on one cockpit area into switch positions, and those into commands for the
 * payload-bay door, its latch groups, the radiators and the KU-band antenna. A click changes
 * switches_ and may call a setter, which checks the interlocks and hands an accepted action to
 * Accept. OnPostStep advances the mechanisms that are opening or closing and sends their end of
 * travel through Complete, which uses the same setters, except for latch groups, and reruns the
 * door sequencer after a door or latch completion. Talkbacks and saved scenario lines are derived
 * from states_.
 */
#include "panels/PayloadBayOperations.h"

#include <orvex/cockpit.h>
#include <orvex/oapi.h>
#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "Atlantis.h"
#include "ModuleResources.h"

namespace {

// An entry is found by its Switch number, so the table order must follow that enum. uLeft and
// uRight are compared with p.x of the click; row selects the vertical limits in kRows.
struct SwitchBox {
    bool threePosition;
    UINT meshGroup;
    double uLeft, uRight;
    int row;  //!< 0..2
};

// p.y grows downwards: a click above vSplit, meaning a smaller p.y, is an upward one. The rows do
// not touch, so a click between them hits no switch.
struct Row {
    double vTop, vBottom, vSplit;
    VECTOR3 reference;  //!< rotation point of the row's switches, cockpit mesh
};

// clang-format off
constexpr SwitchBox kSwitches[PayloadBayOperations::SWITCH_COUNT] = {
    {false, 734, 0.1387, 0.2617, 0},  // door enable 1
    {false, 735, 0.291,  0.418,  0},  // door enable 2
    {false, 736, 0.4395, 0.5625, 0},  // mechanism power 1
    {false, 737, 0.5996, 0.7188, 0},  // mechanism power 2 (right limit exclusive)
    {true,  738, 0.125,  0.2539, 1},  // door
    {true,  739, 0.2832, 0.4082, 1},  // radiator latch 1
    {true,  740, 0.4414, 0.5645, 1},  // radiator latch 2
    {true,  741, 0.5996, 0.7227, 1},  // radiator 1
    {true,  742, 0.7559, 0.8789, 1},  // radiator 2
    {false, 743, 0.1328, 0.2559, 2},  // KU antenna direct stow
    {true,  744, 0.2871, 0.4082, 2},  // KU antenna
};
const Row kRows[3] = {
    {0.1113, 0.2461, 0.1787, {1.271, 2.259, 12.501}},
    {0.459,  0.6016, 0.5303, {1.18,  2.199, 12.504}},
    {0.7891, 0.9219, 0.8555, {1.093, 2.142, 12.503}},
};
// clang-format on

// Event words by the action that was set.
constexpr const char* kEventWords[] = {"STOPPED", "ISCLOSED", "ISOPEN", "CLOSE", "OPEN"};

// Talkback images by action (STOPPED, CLOSED, OPEN, CLOSING, OPENING) for each slot's kind.
struct TalkbackRow {
    // Two slots may name the same mechanism; both radiator slots, for instance, read one shared
    // state and so change together.
    PayloadBayOperations::Mechanism shows;
    int closed, open;
};
constexpr TalkbackRow kTalkbacks[PayloadBayOperations::TALKBACKS] = {
    {PayloadBayOperations::BAY_DOOR, 3, 4},        {PayloadBayOperations::RADIATOR_LATCH, 2, 10},
    {PayloadBayOperations::RADIATOR_LATCH, 2, 10}, {PayloadBayOperations::RADIATOR, 1, 9},
    {PayloadBayOperations::RADIATOR, 1, 9},        {PayloadBayOperations::KU_ANTENNA_MECH, 1, 9},
};
constexpr int kTalkbackWidth = 32, kTalkbackHeight = 18;
constexpr DWORD kTalkbackTexture = 14;

// Switch area corners relative to the orbiter offset.
const VECTOR3 kAreaTopLeft{1.32, 2.29, 12.56}, kAreaTopRight{1.32, 2.29, 12.26};
const VECTOR3 kAreaBottomLeft{1.06, 2.12, 12.56}, kAreaBottomRight{1.06, 2.12, 12.26};

// Full travel between animation states 0 and 1; a three-position switch at CENTRE stands halfway,
// at 45 degrees.
constexpr double kSwitchAngle_rad = 90.0 * RAD;

// Tells a mechanism under way from one at rest (STOPPED, CLOSED or OPEN). The setters use it to
// ignore needless stops, and OnPostStep to choose what to advance.
bool Moving(const AnimState& s) {
    return s.action == AnimState::CLOSING || s.action == AnimState::OPENING;
}

}  // namespace

PayloadBayOperations::PayloadBayOperations(Atlantis* vessel) : vessel_(vessel) {
    // The value 1 means DOWN on a two-position switch and CENTRE on a three-position one, so the
    // panel starts with enables and power off and no motion commanded.
    switches_.fill(1);
    for (AnimState& s : states_) s.Set(AnimState::CLOSED, 0.0);
    talkbackCache_.fill(-1);
}

// A group outside 0..3 gives 0.0, the closed position. The lookup relies on the four latch groups
// being consecutive in Mechanism.
double PayloadBayOperations::GetLatchGroupPosition(int group) const {
    return group >= 0 && group < LATCH_GROUPS ? states_[LATCH_GROUP_0 + group].pos : 0.0;
}

// Only for three-position switches: on a two-position switch the value 1 is DOWN, yet it would
// come out here as STOPPED.
AnimState::Action PayloadBayOperations::CommandOf(int position) {
    switch (position) {
        case UP:
            return AnimState::OPENING;
        case DOWN_3POS:
            return AnimState::CLOSING;
        default:
            return AnimState::STOPPED;
    }
}

// Does no checking, so callers must have applied the interlocks first. The position is left alone,
// so a reversed mechanism carries on from where it stands. The action indexes kEventWords, whose
// order must match the AnimState actions.
void PayloadBayOperations::Accept(Mechanism m, AnimState::Action action, const char* eventType) {
    states_[m].action = action;
    if (vessel_) vessel_->RecordEvent(eventType, kEventWords[action]);
    UpdateVC();
}

void PayloadBayOperations::SetBayDoorAction(AnimState::Action a) {
    // The completions OPEN and CLOSED need the enables as well; only a stop passes without them.
    if (a != AnimState::STOPPED && !BothUp(DOOR_ENABLE_1, DOOR_ENABLE_2)) return;
    // Without this test a stop would overwrite OPEN or CLOSED with STOPPED, and the interlocks and
    // the sequencer would no longer see the door at its end.
    if (a == AnimState::STOPPED && !Moving(states_[BAY_DOOR])) return;
    Accept(BAY_DOOR, a, "CARGODOOR");
}

void PayloadBayOperations::SetRadiatorAction(AnimState::Action a) {
    // This comes before all other tests, so it applies to stops and completions too.
    if (states_[BAY_DOOR].action != AnimState::OPEN) return;
    if (a != AnimState::STOPPED && !BothUp(MECH_POWER_1, MECH_POWER_2)) return;
    // The latch matters only when leaving CLOSED: a radiator stopped at 0.4 may go on deploying
    // whatever the latch state, while a closed one needs the latch OPEN.
    if (a == AnimState::OPENING &&
        (!EitherIs(RADIATOR_1, RADIATOR_2, UP) || (states_[RADIATOR].action == AnimState::CLOSED &&
                                                   states_[RADIATOR_LATCH].action != AnimState::OPEN)))
        return;
    if (a == AnimState::CLOSING && !EitherIs(RADIATOR_1, RADIATOR_2, DOWN_3POS)) return;
    if (a == AnimState::STOPPED && !Moving(states_[RADIATOR])) return;
    Accept(RADIATOR, a, "RADIATOR");
}

// Unlike the radiators, the latches do not depend on the door. The switch tests cover only OPENING
// and CLOSING; a completion needs just the mechanism power.
void PayloadBayOperations::SetRadiatorLatchAction(AnimState::Action a) {
    if (a != AnimState::STOPPED && !BothUp(MECH_POWER_1, MECH_POWER_2)) return;
    if (a == AnimState::OPENING && !EitherIs(RADIATOR_LATCH_1, RADIATOR_LATCH_2, UP)) return;
    if (a == AnimState::CLOSING && !EitherIs(RADIATOR_LATCH_1, RADIATOR_LATCH_2, DOWN_3POS)) return;
    if (a == AnimState::STOPPED && !Moving(states_[RADIATOR_LATCH])) return;
    Accept(RADIATOR_LATCH, a, "RADLATCH");
}

// The position of the KU_ANTENNA switch is not tested, so direct stow can close the antenna while
// that switch is centred.
void PayloadBayOperations::SetKuAntennaAction(AnimState::Action a) {
    if (states_[BAY_DOOR].action != AnimState::OPEN) return;
    if (a == AnimState::STOPPED) {
        if (!Moving(states_[KU_ANTENNA_MECH])) return;
    } else if (!BothUp(MECH_POWER_1, MECH_POWER_2)) {
        return;
    }
    Accept(KU_ANTENNA_MECH, a, "KUBAND");
}

// Only the action is replayed; OnPostStep still does the moving, and the completion it produces
// must pass the interlocks like any other.
void PayloadBayOperations::ReplayAction(Mechanism m, AnimState::Action action) {
    if (m == BAY_DOOR)
        Accept(BAY_DOOR, action, "CARGODOOR");
    else if (m == KU_ANTENNA_MECH)
        Accept(KU_ANTENNA_MECH, action, "KUBAND");
}

// Keeps no stage of its own: each call works out the next stage from the states, so it can run
// again after every door or latch completion. With all closed and the switch UP, groups 1 and 2
// open in 20 s, then 0 and 3 in 20 s, then the door in about 136 s. The latches do not need the
// door enables.
void PayloadBayOperations::SequenceBayDoor() {
    auto group = [this](int g) -> AnimState& { return states_[LATCH_GROUP_0 + g]; };
    // Returns true until all listed groups have reached the end action, which holds back the next
    // stage. Repeating it on a group already moving that way changes nothing.
    auto startAll = [&](std::initializer_list<int> groups, AnimState::Action end, AnimState::Action move) {
        bool any = false;
        for (int g : groups)
            if (group(g).action != end) {
                group(g).action = move;
                any = true;
            }
        return any;
    };
    switch (switches_[DOOR]) {
        case UP:
            if (startAll({1, 2}, AnimState::OPEN, AnimState::OPENING)) return;
            if (startAll({0, 3}, AnimState::OPEN, AnimState::OPENING)) return;
            if (states_[BAY_DOOR].action != AnimState::OPEN) SetBayDoorAction(AnimState::OPENING);
            return;
        case DOWN_3POS:
            // Returns even when the setter refuses the command, so no latch starts closing before
            // the door is CLOSED.
            if (states_[BAY_DOOR].action != AnimState::CLOSED) {
                SetBayDoorAction(AnimState::CLOSING);
                return;
            }
            if (startAll({0, 3}, AnimState::CLOSED, AnimState::CLOSING)) return;
            // The result is not needed, as this is the last closing stage.
            startAll({1, 2}, AnimState::CLOSED, AnimState::CLOSING);
            return;
        default:
            // Only the first moving mechanism stops; the others run on.
            if (Moving(states_[BAY_DOOR])) {
                SetBayDoorAction(AnimState::STOPPED);
                return;
            }
            for (int g : {0, 3, 1, 2})
                if (Moving(group(g))) {
                    group(g).action = AnimState::STOPPED;
                    return;
                }
            return;
    }
}

bool PayloadBayOperations::OnVCMouseEvent(int id, int, const VECTOR3& p) {
    if (id != AREA_SWITCHES) return false;
    int hit = -1;
    for (int s = 0; s < SWITCH_COUNT && hit < 0; ++s) {
        const SwitchBox& box = kSwitches[s];
        const Row& row = kRows[box.row];
        const bool inU = p.x >= box.uLeft && (s == MECH_POWER_2 ? p.x < box.uRight : p.x <= box.uRight);
        if (inU && p.y >= row.vTop && p.y <= row.vBottom) hit = s;
    }
    if (hit < 0) return false;
    const bool upClick = p.y < kRows[kSwitches[hit].row].vSplit;
    int& position = switches_[hit];
    // A two-position switch goes to the half clicked. A three-position one leaves CENTRE towards
    // that half, but any click on it when UP or DOWN returns it to CENTRE, so UP to DOWN takes two
    // clicks and commands a stop between.
    if (!kSwitches[hit].threePosition)
        position = upClick ? UP : DOWN_2POS;
    else if (position == CENTRE)
        position = upClick ? UP : DOWN_3POS;
    else
        position = CENTRE;

    switch (hit) {
        case DOOR_ENABLE_1:
        case DOOR_ENABLE_2:
            // Raising an enable starts nothing by itself; the door waits for the next run of the
            // sequencer.
            if (position == DOWN_2POS) SetBayDoorAction(AnimState::STOPPED);
            break;
        case MECH_POWER_1:
        case MECH_POWER_2:
            if (position == DOWN_2POS) {
                SetRadiatorAction(AnimState::STOPPED);
                SetRadiatorLatchAction(AnimState::STOPPED);
            } else if (BothUp(MECH_POWER_1, MECH_POWER_2)) {
                if (switches_[KU_ANTENNA] == UP)
                    SetKuAntennaAction(AnimState::OPENING);
                else if (switches_[KU_ANTENNA] == DOWN_3POS)
                    SetKuAntennaAction(AnimState::CLOSING);
            }
            break;
        case DOOR:
            SequenceBayDoor();
            break;
        case RADIATOR_LATCH_1:
        case RADIATOR_LATCH_2:
            // The command comes from the switch just clicked, so centring one stops the latches
            // even while its partner is still UP.
            SetRadiatorLatchAction(CommandOf(position));
            break;
        case RADIATOR_1:
        case RADIATOR_2:
            SetRadiatorAction(CommandOf(position));
            break;
        case KU_DIRECT_STOW:
            if (position == UP) SetKuAntennaAction(AnimState::CLOSING);
            break;
        case KU_ANTENNA:
            SetKuAntennaAction(CommandOf(position));
            break;
        default:
            break;
    }
    // Needed even though Accept refreshes too: a refused command never reaches Accept, but the
    // switch itself has moved.
    UpdateVC();
    return false;
}

// Reaching the end and completing take two steps: from 0.99 with d = 0.02 the position is clamped
// to 1.0 and false is returned; the next call finds 1.0 and reports OPEN. completion is written
// only when the result is true.
bool PayloadBayOperations::Step(Mechanism m, double d, AnimState::Action& completion) {
    AnimState& s = states_[m];
    if (s.action == AnimState::CLOSING) {
        if (s.pos <= 0.0) {
            completion = AnimState::CLOSED;
            return true;
        }
        s.pos = std::max(s.pos - d, 0.0);
    } else if (s.action == AnimState::OPENING) {
        if (s.pos >= 1.0) {
            completion = AnimState::OPEN;
            return true;
        }
        s.pos = std::min(s.pos + d, 1.0);
    }
    return false;
}

void PayloadBayOperations::Complete(Mechanism m, AnimState::Action completion) {
    switch (m) {
        case BAY_DOOR:
            SetBayDoorAction(completion);
            // Lets a closed door go straight on to latch groups 0 and 3 while the switch is still
            // DOWN.
            SequenceBayDoor();
            break;
        case RADIATOR:
            SetRadiatorAction(completion);
            break;
        case RADIATOR_LATCH:
            SetRadiatorLatchAction(completion);
            break;
        case KU_ANTENNA_MECH:
            SetKuAntennaAction(completion);
            break;
        default:  // a latch group
            // Latch groups have no interlock and record no event, so the action is set directly.
            states_[m].action = completion;
            SequenceBayDoor();
            break;
    }
}

void PayloadBayOperations::ReportPosition(Mechanism m) {
    if (!vessel_) return;
    const double pos = states_[m].pos;
    switch (m) {
        case BAY_DOOR:
            vessel_->SetBayDoorPosition(pos);
            break;
        case RADIATOR:
            vessel_->SetRadiatorPosition(pos);
            break;
        case RADIATOR_LATCH:  // no animation shows it
            break;
        case KU_ANTENNA_MECH:
            vessel_->SetKuAntennaPosition(pos);
            break;
        default:
            vessel_->SetBayDoorLatchPosition(m - LATCH_GROUP_0, pos);
            break;
    }
}

void PayloadBayOperations::OnPostStep(double, double simDT) {
    // Latch groups first, so a group the sequencer starts from a lower group's completion moves in
    // the same step.
    static constexpr Mechanism kOrder[] = {LATCH_GROUP_0, LATCH_GROUP_1, LATCH_GROUP_2,  LATCH_GROUP_3,
                                           BAY_DOOR,      RADIATOR,      RADIATOR_LATCH, KU_ANTENNA_MECH};
    for (Mechanism m : kOrder) {
        if (!Moving(states_[m])) continue;
        double rate = LATCH_GROUP_RATE;
        if (m == BAY_DOOR) rate = BAY_DOOR_RATE;
        // With one switch UP and the other at CENTRE the rate is halved, so the 43 s stroke takes
        // 86 s; moving the second switch to match restores the full rate in mid-stroke.
        if (m == RADIATOR)
            rate = RADIATOR_RATE * (switches_[RADIATOR_1] != switches_[RADIATOR_2] ? 0.5 : 1.0);
        if (m == RADIATOR_LATCH)
            rate = RADIATOR_LATCH_RATE *
                   (switches_[RADIATOR_LATCH_1] != switches_[RADIATOR_LATCH_2] ? 0.5 : 1.0);
        if (m == KU_ANTENNA_MECH) rate = KU_ANTENNA_RATE;
        // Just a starting value; Step replaces it whenever it returns true.
        AnimState::Action completion = AnimState::STOPPED;
        if (Step(m, simDT * rate, completion)) Complete(m, completion);
        ReportPosition(m);
    }
}

void PayloadBayOperations::OnSaveState(FILEHANDLE scn) const {
    struct Key {
        const char* key;
        Mechanism m;
    };
    static constexpr Key kKeys[] = {{"CARGODOOR", BAY_DOOR},          {"RADIATOR", RADIATOR},
                                    {"RADLATCH", RADIATOR_LATCH},     {"KUBAND", KU_ANTENNA_MECH},
                                    {"BAYDOORLATCH0", LATCH_GROUP_0}, {"BAYDOORLATCH1", LATCH_GROUP_1},
                                    {"BAYDOORLATCH2", LATCH_GROUP_2}, {"BAYDOORLATCH3", LATCH_GROUP_3}};
    // A missing key means CLOSED, which is also what the constructor sets, so a panel loaded
    // without these lines starts out right.
    for (const Key& k : kKeys)
        if (states_[k.m].action != AnimState::CLOSED) WriteScenario_state(scn, k.key, states_[k.m]);
}

// True means the line belonged to this panel, even if its state was unreadable; false leaves it
// for others to interpret.
bool PayloadBayOperations::OnParseLine(const char* line) {
    if (line == nullptr) return false;
    struct Key {
        const char* key;
        Mechanism m;
    };
    static constexpr Key kKeys[] = {{"CARGODOOR", BAY_DOOR},
                                    {"RADIATOR", RADIATOR},
                                    {"RADLATCH", RADIATOR_LATCH},
                                    {"KUBAND", KU_ANTENNA_MECH}};
    for (const Key& k : kKeys) {
        const std::size_t n = std::strlen(k.key);
        // Compares only the start of the line, ignoring case. No key here is the beginning of
        // another, so their order does not matter.
        if (strncasecmp(line, k.key, n) != 0) continue;
        if (!sscan_state(line + n, states_[k.m]))
            oapiWriteLogV("(PayloadBayOperations::OnParseLine) \"%s\": no state; %s kept", line, k.key);
        return true;
    }
    constexpr const char* kLatchKey = "BAYDOORLATCH";
    constexpr std::size_t kLatchKeyLength = 12;
    if (strncasecmp(line, kLatchKey, kLatchKeyLength) != 0) return false;
    // One digit names the group; the state follows it. Another group changes nothing.
    const char digit = line[kLatchKeyLength];
    // A line that ends right after the key gives the terminating zero here, which is rejected as
    // well, so nothing beyond the string is read.
    if (digit < '0' || digit >= '0' + LATCH_GROUPS) {
        oapiWriteLogV("(PayloadBayOperations::OnParseLine) \"%s\": no latch group 0..3; ignored", line);
        return true;
    }
    AnimState& s = states_[LATCH_GROUP_0 + (digit - '0')];
    if (!sscan_state(line + kLatchKeyLength + 1, s))
        oapiWriteLogV("(PayloadBayOperations::OnParseLine) \"%s\": no state; latch group kept", line);
    return true;
}

// ---- virtual cockpit ----

void PayloadBayOperations::DefineVCAnimations(UINT vcMesh) {
    // Runs once only; a second pass would create another set of animations for the same switches.
    if (!vessel_ || animationsDefined_) return;
    for (int s = 0; s < SWITCH_COUNT; ++s) {
        // Kept in a member because the rotation receives its address, so the number must outlive
        // this call.
        meshGroups_[s] = kSwitches[s].meshGroup;
        animations_[s] = vessel_->CreateAnimation(0.5);
        auto* rotate = new MGROUP_ROTATE(vcMesh, &meshGroups_[s], 1, kRows[kSwitches[s].row].reference,
                                         _V(0.0, 0.0, 1.0), static_cast<float>(kSwitchAngle_rad));
        vessel_->AddManagedAnimationComponent(animations_[s], 0.0, 1.0, rotate);
    }
    animationsDefined_ = true;
}

void PayloadBayOperations::RegisterVC() {
    if (!vessel_) return;
    vessel_->RegisterVCClickArea(AREA_SWITCHES, PANEL_MOUSE_LBDOWN, kAreaTopLeft, kAreaTopRight,
                                 kAreaBottomLeft, kAreaBottomRight);
    SURFHANDLE texture = oapiGetTextureHandle(vessel_->GetVCMeshTemplate(), kTalkbackTexture);
    for (int id = AREA_FIRST_TALKBACK; id <= AREA_LAST_TALKBACK; ++id) {
        const int n = id - AREA_FIRST_TALKBACK;
        // Talkbacks sit side by side in the texture: area 103 gives n = 2 and covers x from 64 to
        // 96.
        const RECT r{kTalkbackWidth * n, 0, kTalkbackWidth * (n + 1), kTalkbackHeight};
        oapiVCRegisterArea(id, r, PANEL_REDRAW_USER, PANEL_MOUSE_IGNORE, PANEL_MAP_NONE, texture);
    }
    // The value -1 matches no image, so each talkback is drawn afresh after registration.
    talkbackCache_.fill(-1);
}

void PayloadBayOperations::UpdateVC() {
    if (!vessel_) return;
    // Before DefineVCAnimations has run, animations_ holds no valid ids. Positions 0, 1, 2 of a
    // three-position switch become states 0, 0.5, 1; two-position values are used as they are.
    if (animationsDefined_)
        for (int s = 0; s < SWITCH_COUNT; ++s)
            vessel_->SetAnimation(animations_[s], kSwitches[s].threePosition
                                                      ? 0.5 * switches_[s]
                                                      : static_cast<double>(switches_[s]));
    for (int id = AREA_FIRST_TALKBACK; id <= AREA_LAST_TALKBACK; ++id) oapiVCTriggerRedrawArea(-1, id);
}

// Image 0 stands for a mechanism that is moving or stopped short of its end, and for a slot out of
// range. With the door CLOSED, slot 0 gives image 3.
int PayloadBayOperations::TalkbackImage(int slot) const {
    if (slot < 0 || slot >= TALKBACKS) return 0;
    const TalkbackRow& row = kTalkbacks[slot];
    switch (states_[row.shows].action) {
        case AnimState::CLOSED:
            return row.closed;
        case AnimState::OPEN:
            return row.open;
        default:
            return 0;
    }
}

bool PayloadBayOperations::OnVCRedrawEvent(int id, int, SURFHANDLE surf) {
    if (id < AREA_FIRST_TALKBACK || id > AREA_LAST_TALKBACK) return false;
    const int slot = id - AREA_FIRST_TALKBACK;
    return DrawTalkback(surf, slot, TalkbackImage(slot));
}

// slot must be within 0..5, which OnVCRedrawEvent ensures by its area test. An unchanged image is
// not copied again, so UpdateVC can request redraws freely.
bool PayloadBayOperations::DrawTalkback(SURFHANDLE surf, int slot, int image) {
    if (talkbackCache_[slot] == image) return false;
    talkbackCache_[slot] = image;
    // The source surface holds eight images per row: image 4 is at (128, 0), image 10 at (64, 18).
    const int x = image < 8 ? kTalkbackWidth * image : kTalkbackWidth * (image - 8);
    const int y = image < 8 ? 0 : kTalkbackHeight;
    oapiBlt(surf, GetModuleResources().talkbackSurface, 0, 0, x, y, kTalkbackWidth, kTalkbackHeight);
    return true;
}
