// The orbiter's keyboard commands and the replay of its recorded events.
//
// A key goes through one of two tables, one row a key: releases end the keyboard translation
// commands, the arm end-effector lines and the camera keys; presses fly the stack (gear, speedbrake,
// separation, main thrust-group level, translations) and drive the arm and the payload-bay cameras.
// Shift with any key is left to the host. A row's condition gates its action only; the host is told
// the key was taken as the row says, whatever the condition.
//
// Recorded events ("JET", "STATUS", "GEAR", "SPEEDBRAKE", "CARGODOOR", "KUBAND") come back through
// the playback table; any other type goes to the subsystem director.
#include <discsignals/BoundedText.h>
#include <orvex/keys.h>
#include <orvex/oapi.h>
#include <strings.h>

#include "Atlantis.h"
#include "panels/PayloadBayOperations.h"
#include "systems/RMSSystem.h"

namespace {

//! ANY (rows only): whatever modifier is held.
enum class Modifier { NONE, CTRL, ALT, OTHER, ANY };

//! What the host is told: taken, not taken, or taken only when the row's condition holds.
enum class Answer { TAKEN, NOT_TAKEN, TAKEN_IF_CONDITION };

//! One key of a table: its condition (null: always) gates the action, which gets the row's two
//! arguments.
struct KeyRow {
    DWORD key;
    Modifier modifier;
    bool (*condition)(const Atlantis&);
    void (*action)(Atlantis&, int, int);
    int arg0, arg1;
    Answer answer;
};

Modifier HeldModifier(const char* kstate) {
    const bool ctrl = KEYMOD_CONTROL(kstate);
    const bool alt = KEYMOD_ALT(kstate);
    if (ctrl && alt) return Modifier::OTHER;
    if (ctrl) return Modifier::CTRL;
    if (alt) return Modifier::ALT;
    return Modifier::NONE;
}

template <std::size_t N>
int Consume(const KeyRow (&rows)[N], DWORD key, Modifier modifier, Atlantis& vessel) {
    for (const KeyRow& row : rows) {
        if (row.key != key || (row.modifier != Modifier::ANY && row.modifier != modifier)) continue;
        const bool condition = row.condition == nullptr || row.condition(vessel);
        if (condition) row.action(vessel, row.arg0, row.arg1);
        switch (row.answer) {
            case Answer::TAKEN:
                return 1;
            case Answer::NOT_TAKEN:
                return 0;
            case Answer::TAKEN_IF_CONDITION:
                return condition ? 1 : 0;
        }
    }
    return 0;
}

bool IsEvent(const char* text, const char* name) {
    return text != nullptr && strcasecmp(text, name) == 0;
}

//! The action a payload-bay event word records; an unknown word opens, as "OPEN" does.
AnimState::Action BayActionOf(const char* word) {
    static constexpr struct {
        const char* word;
        AnimState::Action action;
    } kWords[] = {{"STOPPED", AnimState::STOPPED}, {"ISCLOSED", AnimState::CLOSED},
                  {"ISOPEN", AnimState::OPEN},     {"CLOSE", AnimState::CLOSING}};
    for (const auto& w : kWords)
        if (IsEvent(word, w.word)) return w.action;
    return AnimState::OPENING;
}

constexpr double kSpeedbrakeOpen = 1.0;
constexpr double kThrottleStep = 0.05;     //!< main thrust-group level per comma or period
constexpr int kMajorModeEntryFirst = 304;  //!< the crew throttles the main group from the entry modes on

// Arguments of the rows.
constexpr int X = 0, Y = 1, Z = 2;                                    // keyboard translation axes
constexpr int CAM_LEFT = 0, CAM_RIGHT = 1, CAM_UP = 2, CAM_DOWN = 3;  // camera key flags
constexpr int OFF = 0, ON = 1;

}  // namespace

int Atlantis::clbkConsumeBufferedKey(DWORD key, bool down, char* kstate) {
    if (kstate == nullptr || KEYMOD_SHIFT(kstate)) return 0;
    using A = Atlantis;
    using Row = KeyRow;
    constexpr Modifier NONE = Modifier::NONE, CTRL = Modifier::CTRL, ALT = Modifier::ALT, ANY = Modifier::ANY;
    constexpr Answer TAKEN = Answer::TAKEN;
    constexpr Answer IF_AT_CAMERA = Answer::TAKEN_IF_CONDITION;  // elsewhere an Alt release is the host's

    // Captureless lambdas: the rows reach the vessel's state as its own members do.
    auto atCamera = [](const A& a) {
        return a.vcPosition_ >= VC_FIRST_CAMERA && a.vcPosition_ <= VC_LAST_CAMERA;
    };
    auto notInPlayback = [](const A& a) { return !a.Playback(); };
    auto mayThrottle = [](const A& a) {
        return !a.Playback() && a.HasHydraulicPressure() && a.GetGPCMajorMode() >= kMajorModeEntryFirst;
    };
    auto armExists = [](const A& a) { return a.rms_ != nullptr; };
    auto translate = [](A& a, int axis, int value) {
        a.keyTranslation_[static_cast<std::size_t>(axis)] = value;
    };
    auto cameraKey = [](A& a, int direction, int held) {
        a.cameraKeys_[static_cast<std::size_t>(a.vcPosition_ - VC_FIRST_CAMERA)]
                     [static_cast<std::size_t>(direction)] = held == ON;
    };
    auto endEffector = [](A& a, int line0, int line1) {
        a.ports_.rmsEE[0].SetLine(line0 == ON);
        a.ports_.rmsEE[1].SetLine(line1 == ON);
    };
    auto toggleRMSMode = [](A& a, int, int) { a.ports_.rmsModeOut.SetLine(!a.ports_.rmsModeIn.IsSet()); };
    auto toggleArmControl = [](A& a, int, int) {
        a.armControl_ = !a.armControl_;
        a.ShowVCPositionName(a.armControl_ ? "Controlling RMS" : "Controlling RCS");
    };
    auto toggleCoordinates = [](A& a, int, int) {
        for (PanelGroupIndex g : PANEL_GROUP_COORDINATE_ORDER)
            a.panelGroups_[g].ToggleCoordinateDisplayMode();
        fw::WriteDebugLine("COORDINATE DISPLAY MODE");
    };
    auto throttle = [](A& a, int sign, int) { a.IncThrusterGroupLevel(THGROUP_MAIN, sign * kThrottleStep); };
    // The engine push-button lines go to ascent guidance; the host keeps the key for itself too.
    auto engineButtons = [](A& a, int, int) {
        for (auto& line : a.ports_.ssmePB) line.SetLine();
    };
    auto zeroJets = [](A& a, int, int) { a.ZeroRCSJetBanks(); };
    auto armGear = [](A& a, int, int) { a.ArmGear(); };
    auto lowerGear = [](A& a, int, int) { a.LowerGear(); };
    auto toggleSpeedbrake = [](A& a, int, int) { a.ToggleSpeedbrake(); };
    auto requestSeparation = [](A& a, int, int) { a.RequestSeparation(); };
    // Without the arm these keys are still taken; they do nothing.
    auto jointAngleDisplay = [](A& a, int, int) { a.rms_->ToggleJointAngleDisplay(); };
    auto grapple = [](A& a, int, int) { a.ToggleRMSGrapple(); };

    // clang-format off
    // The trigger keys end their command whatever is held when they come up: a Ctrl still down
    // would otherwise leave the end-effector command set for good.
    static const Row releases[] = {
        {OAPI_KEY_BACK,   ANY,  nullptr,  endEffector, OFF, OFF,      TAKEN},
        {OAPI_KEY_RETURN, ANY,  nullptr,  endEffector, OFF, OFF,      TAKEN},
        {OAPI_KEY_UP,     NONE, nullptr,  translate,   Z, 0,          TAKEN},
        {OAPI_KEY_DOWN,   NONE, nullptr,  translate,   Z, 0,          TAKEN},
        {OAPI_KEY_LEFT,   NONE, nullptr,  translate,   Y, 0,          TAKEN},
        {OAPI_KEY_RIGHT,  NONE, nullptr,  translate,   Y, 0,          TAKEN},
        {OAPI_KEY_INSERT, NONE, nullptr,  translate,   X, 0,          TAKEN},
        {OAPI_KEY_DELETE, NONE, nullptr,  translate,   X, 0,          TAKEN},
        {OAPI_KEY_UP,     ALT,  atCamera, cameraKey,   CAM_UP, OFF,    IF_AT_CAMERA},
        {OAPI_KEY_LEFT,   ALT,  atCamera, cameraKey,   CAM_LEFT, OFF,  IF_AT_CAMERA},
        {OAPI_KEY_RIGHT,  ALT,  atCamera, cameraKey,   CAM_RIGHT, OFF, IF_AT_CAMERA},
        {OAPI_KEY_DOWN,   ALT,  atCamera, cameraKey,   CAM_DOWN, OFF,  IF_AT_CAMERA},
    };
    static const Row presses[] = {
        {OAPI_KEY_1,        CTRL, armExists,     jointAngleDisplay, 0, 0,          TAKEN},
        {OAPI_KEY_2,        CTRL, nullptr,       zeroJets,          0, 0,          TAKEN},
        {OAPI_KEY_3,        CTRL, nullptr,       toggleCoordinates, 0, 0,          TAKEN},
        {OAPI_KEY_BACK,     CTRL, nullptr,       endEffector,       OFF, ON,       TAKEN},
        {OAPI_KEY_RETURN,   CTRL, nullptr,       endEffector,       ON, OFF,       TAKEN},
        {OAPI_KEY_O,        CTRL, nullptr,       toggleRMSMode,     0, 0,          TAKEN},
        {OAPI_KEY_A,        CTRL, nullptr,       toggleArmControl,  0, 0,          TAKEN},
        {OAPI_KEY_G,        CTRL, nullptr,       armGear,           0, 0,          TAKEN},
        {OAPI_KEY_B,        CTRL, notInPlayback, toggleSpeedbrake,  0, 0,          TAKEN},
        {OAPI_KEY_UP,       ALT,  atCamera,      cameraKey,         CAM_UP, ON,    TAKEN},
        {OAPI_KEY_LEFT,     ALT,  atCamera,      cameraKey,         CAM_LEFT, ON,  TAKEN},
        {OAPI_KEY_RIGHT,    ALT,  atCamera,      cameraKey,         CAM_RIGHT, ON, TAKEN},
        {OAPI_KEY_DOWN,     ALT,  atCamera,      cameraKey,         CAM_DOWN, ON,  TAKEN},
        {OAPI_KEY_8,        NONE, armExists,     grapple,           0, 0,          TAKEN},
        {OAPI_KEY_G,        NONE, nullptr,       lowerGear,         0, 0,          TAKEN},
        {OAPI_KEY_J,        NONE, notInPlayback, requestSeparation, 0, 0,          TAKEN},
        {OAPI_KEY_COMMA,    NONE, mayThrottle,   throttle,          -1, 0,         TAKEN},
        {OAPI_KEY_PERIOD,   NONE, mayThrottle,   throttle,          1, 0,          TAKEN},
        {OAPI_KEY_MULTIPLY, NONE, nullptr,       engineButtons,     0, 0,          Answer::NOT_TAKEN},
        {OAPI_KEY_UP,       NONE, nullptr,       translate,         Z, 1,          TAKEN},
        {OAPI_KEY_DOWN,     NONE, nullptr,       translate,         Z, -1,         TAKEN},
        {OAPI_KEY_LEFT,     NONE, nullptr,       translate,         Y, -1,         TAKEN},
        {OAPI_KEY_RIGHT,    NONE, nullptr,       translate,         Y, 1,          TAKEN},
        {OAPI_KEY_INSERT,   NONE, nullptr,       translate,         X, -1,         TAKEN},
        {OAPI_KEY_DELETE,   NONE, nullptr,       translate,         X, 1,          TAKEN},
    };
    // clang-format on

    const Modifier modifier = HeldModifier(kstate);
    return down ? Consume(presses, key, modifier, *this) : Consume(releases, key, modifier, *this);
}

void Atlantis::ToggleSpeedbrake() {
    if (speedbrakeState_ == AnimState::CLOSED || speedbrakeState_ == AnimState::CLOSING) {
        speedbrakeCommand_ = kSpeedbrakeOpen;
        speedbrakeState_ = AnimState::OPENING;
        RecordEvent("SPEEDBRAKE", "OPEN");
    } else if (speedbrakeState_ == AnimState::OPEN || speedbrakeState_ == AnimState::OPENING) {
        speedbrakeCommand_ = 0.0;
        speedbrakeState_ = AnimState::CLOSING;
        RecordEvent("SPEEDBRAKE", "CLOSE");
    }
}

bool Atlantis::clbkPlaybackEvent(double simt, double event_t, const char* event_type, const char* event) {
    using A = Atlantis;
    using Replay = bool (*)(A&, double eventT, const char* event);
    Replay jet = [](A& a, double, const char* e) {
        if (!IsEvent(e, "SRB") && !IsEvent(e, "ET")) return false;
        a.RequestSeparation();  // the post-step separates what is next in the stack
        return true;
    };
    Replay ignition = [](A& a, double eventT, const char* e) {
        if (!IsEvent(e, "SSME_IGNITION")) return false;
        // Ignition only ever leaves the pad: a stack further up keeps its status.
        if (a.stackStatus_ != STACK_PAD) {
            fw::WriteLog(
                256, "(Atlantis::clbkPlaybackEvent) \"STATUS\" \"SSME_IGNITION\" in stack status %d ignored.",
                a.stackStatus_);
            return false;
        }
        a.stackStatus_ = STACK_SRB;
        a.srbIgnitionTime_s_ = eventT + SRB_IGNITION_DELAY_s;
        return true;
    };
    Replay gear = [](A& a, double, const char* e) {
        if (IsEvent(e, "UP"))
            a.RaiseGear();
        else
            a.LowerGear();
        return true;
    };
    Replay speedbrake = [](A& a, double, const char* e) {
        const bool close = IsEvent(e, "CLOSE");
        a.speedbrakeState_ = close ? AnimState::CLOSING : AnimState::OPENING;
        a.RecordEvent("SPEEDBRAKE", close ? "CLOSE" : "OPEN");
        return true;
    };
    // Door and antenna events replay the action each word recorded; the switch interlocks let it
    // through when it was recorded, and the switches themselves are neither saved nor recorded.
    Replay cargoDoor = [](A& a, double, const char* e) {
        a.payloadBayOps_->ReplayAction(PayloadBayOperations::BAY_DOOR, BayActionOf(e));
        return true;
    };
    Replay kuBand = [](A& a, double, const char* e) {
        a.payloadBayOps_->ReplayAction(PayloadBayOperations::KU_ANTENNA_MECH, BayActionOf(e));
        return true;
    };

    struct PlaybackRow {
        const char* type;
        Replay replay;
    };
    // clang-format off
    const PlaybackRow rows[] = {
        {"JET",        jet},
        {"STATUS",     ignition},
        {"CARGODOOR",  cargoDoor},
        {"GEAR",       gear},
        {"SPEEDBRAKE", speedbrake},
        {"KUBAND",     kuBand},
    };
    // clang-format on
    for (const PlaybackRow& row : rows)
        if (IsEvent(event_type, row.type)) return row.replay(*this, event_t, event);
    return director_->PlaybackEvent(simt, event_t, event_type, event);
}
