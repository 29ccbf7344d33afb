/*
 * Moves two doors and three latches, each held as a number from 0 to 1, on command lines and
 * reports their ends on switch lines. The pre-step reads only current_ and writes only next_, so
 * the order in which doors and latches are stepped does not affect the interlocks. The propagate
 * step commits, and the post-step sets animations and switches from the committed values. Scenario
 * positions go into both copies.
 */
#include "systems/ETUmbDoorSystem.h"

#include <discsignals/BoundedText.h>
#include <orvex/oapi.h>
#include <orvex/scenario_lines.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Atlantis.h"

ETUmbDoorSystem::ETUmbDoorSystem(AtlantisSubsystemDirector* director)
    : AtlantisSubsystem(director, "ETUmbDoors") {
    // The arrays start at zero, which means doors closed and door latches latched; only the
    // centerline latch has to be set to its stowed end.
    current_[CENTERLINE_LATCH] = next_[CENTERLINE_LATCH] = 1.0;
}

ETUmbDoorSystem::~ETUmbDoorSystem() = default;

void ETUmbDoorSystem::Realize() {
    for (unsigned short i = 0; i < LINE_COUNT; ++i)
        discsignals::ConnectPorts(*GetBundleManager(), {{wiring::kETUmbDoors, i, commands_[i]},
                                                        {wiring::kETUmbDoorMicroswitches, i, switches_[i]}});
}

// The interlock holds a door only near the end it would leave. With the centerline latch at 0.5, a
// door at 0.97 ignores the close command, while one at 0.90 is already under way and goes on
// closing. Opening works the same way near 0 with the door's own latch. With neither command set,
// next_ keeps the last position and the door stops where it is.
void ETUmbDoorSystem::StepDoor(Position door, Line close, Line open, Position latch, double d) {
    const double x = current_[door];
    if (commands_[close].IsSet()) {
        if (std::fabs(x - 1.0) > DOOR_END_BAND || current_[CENTERLINE_LATCH] > LATCH_CLEAR)
            next_[door] = std::max(0.0, x - d);
    } else if (commands_[open].IsSet()) {
        if (std::fabs(x) > DOOR_END_BAND || current_[latch] > LATCH_CLEAR) next_[door] = std::min(1.0, x + d);
    }
}

// Latching is tested first and so wins over release. The door's position plays no part here.
void ETUmbDoorSystem::StepLatch(Position latch, Line latchCmd, Line release, double l) {
    if (commands_[latchCmd].IsSet())
        next_[latch] = std::max(0.0, current_[latch] - l);
    else if (commands_[release].IsSet())
        next_[latch] = std::min(1.0, current_[latch] + l);
}

void ETUmbDoorSystem::OnPreStep(double, double simDT, double) {
    const double d = simDT * DOOR_RATE, l = simDT * LATCH_RATE;
    StepDoor(LEFT_DOOR, LEFT_DOOR_CLOSE, LEFT_DOOR_OPEN, LEFT_LATCH, d);
    StepLatch(LEFT_LATCH, LEFT_DOOR_LATCH, LEFT_DOOR_RELEASE, l);
    StepDoor(RIGHT_DOOR, RIGHT_DOOR_CLOSE, RIGHT_DOOR_OPEN, RIGHT_LATCH, d);
    StepLatch(RIGHT_LATCH, RIGHT_DOOR_LATCH, RIGHT_DOOR_RELEASE, l);
    // No command line moves this latch the other way; a value below 1 comes from the scenario.
    if (commands_[CENTERLINE_LATCH_STOW].IsSet())
        next_[CENTERLINE_LATCH] = std::min(1.0, current_[CENTERLINE_LATCH] + l);
}

void ETUmbDoorSystem::OnPropagate(double, double, double) {
    current_ = next_;
}

// In mid-stroke both lines are reset: 0.5 gives neither indication, while 0.995 sets the open one.
void ETUmbDoorSystem::DriveEndSwitches(Position p, Line closedLine, Line openLine) {
    const double x = current_[p];
    const bool closed = std::fabs(x) <= END_SWITCH_BAND;
    const bool open = !closed && std::fabs(x - 1.0) <= END_SWITCH_BAND;
    if (closed)
        switches_[closedLine].SetLine();
    else
        switches_[closedLine].ResetLine();
    if (open)
        switches_[openLine].SetLine();
    else
        switches_[openLine].ResetLine();
}

void ETUmbDoorSystem::OnPostStep(double, double, double) {
    GetVessel()->SetETUmbDoorPosition(current_[LEFT_DOOR], 0);
    GetVessel()->SetETUmbDoorPosition(current_[RIGHT_DOOR], 1);
    DriveEndSwitches(LEFT_DOOR, LEFT_DOOR_CLOSE, LEFT_DOOR_OPEN);
    DriveEndSwitches(LEFT_LATCH, LEFT_DOOR_LATCH, LEFT_DOOR_RELEASE);
    DriveEndSwitches(RIGHT_DOOR, RIGHT_DOOR_CLOSE, RIGHT_DOOR_OPEN);
    DriveEndSwitches(RIGHT_LATCH, RIGHT_DOOR_LATCH, RIGHT_DOOR_RELEASE);
    if (std::fabs(current_[CENTERLINE_LATCH] - 1.0) <= END_SWITCH_BAND)
        switches_[CENTERLINE_LATCH_STOW].SetLine();
    else
        switches_[CENTERLINE_LATCH_STOW].ResetLine();
}

void ETUmbDoorSystem::OnSaveState(FILEHANDLE scn) const {
    char value[96];
    std::snprintf(value, sizeof value, "%f %f", current_[LEFT_DOOR], current_[RIGHT_DOOR]);
    oapiWriteScenario_string(scn, "ET_DOORS", value);
    std::snprintf(value, sizeof value, "%f %f %f", current_[CENTERLINE_LATCH], current_[LEFT_LATCH],
                  current_[RIGHT_LATCH]);
    oapiWriteScenario_string(scn, "ET_DOOR_LATCHES", value);
}

void ETUmbDoorSystem::ReadPositions(const char* value, const Position* positions, int count) {
    const char* s = value;
    for (int i = 0; i < count; ++i) {
        char* end = nullptr;
        // strtod skips leading blanks and leaves end at s when no number follows. For the doors,
        // "0.5" therefore sets the left one and keeps the right one.
        const double x = std::strtod(s, &end);
        if (end == s) return;
        s = end;
        // A position outside the stroke (or not a number) would leave its end switches dead.
        if (!std::isfinite(x)) {
            fw::WriteLog(256, "(ETUmbDoors) A position that is not a number is ignored.");
            // The bad entry still uses up its place, so "nan 1" keeps the first position and sets
            // the second to 1.
            continue;
        }
        const double clamped = std::clamp(x, 0.0, 1.0);
        if (clamped != x) fw::WriteLog(256, "(ETUmbDoors) Position %f is held to the stroke 0..1.", x);
        current_[positions[i]] = next_[positions[i]] = clamped;
    }
}

bool ETUmbDoorSystem::OnParseKeyValue(const char* key, const char* value) {
    if (key == nullptr) return false;
    // These orders must match the order in which OnSaveState prints the values.
    static constexpr Position kDoors[] = {LEFT_DOOR, RIGHT_DOOR};
    static constexpr Position kLatches[] = {CENTERLINE_LATCH, LEFT_LATCH, RIGHT_LATCH};
    if (orvex::ScenarioKeyValue(key, "ET_DOORS")) {
        // A key without a value still counts as handled and leaves the positions alone.
        if (value != nullptr) ReadPositions(value, kDoors, 2);
        return true;
    }
    if (orvex::ScenarioKeyValue(key, "ET_DOOR_LATCHES")) {
        if (value != nullptr) ReadPositions(value, kLatches, 3);
        return true;
    }
    return false;
}
