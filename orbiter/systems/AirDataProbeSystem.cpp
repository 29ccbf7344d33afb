/*
 * Steps two identical actuators whose position runs from 0 (stowed) to 1 (deployed). The pre-step
 * works out next_ from current_ and the input lines, the propagate step copies next_ over
 * current_, and the post-step hands the committed positions to the vessel's animations. The
 * scenario reader writes both copies, so the first pre-step after loading starts from the loaded
 * values. Commands are stored with the state and tested from the current copy, so a line takes
 * effect with a short delay.
 */
#include "systems/AirDataProbeSystem.h"

#include <discsignals/BoundedText.h>
#include <orvex/oapi.h>
#include <orvex/scenario_lines.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "Atlantis.h"
#include "OrbiterWiring.h"

namespace {

static_assert(wiring::kAirDataProbes[0].lines == AirDataProbeSystem::LINES &&
              wiring::kAirDataProbes[1].lines == AirDataProbeSystem::LINES);
// Indexed by Probe, and used for saving as well as parsing, so the order must stay LEFT, RIGHT.
constexpr const char* kKeys[AirDataProbeSystem::PROBES] = {"LEFT_AIRDATAPROBE", "RIGHT_AIRDATAPROBE"};

}  // namespace

AirDataProbeSystem::AirDataProbeSystem(AtlantisSubsystemDirector* director)
    : AtlantisSubsystem(director, "ADPS") {}

AirDataProbeSystem::~AirDataProbeSystem() = default;

void AirDataProbeSystem::Realize() {
    for (int p = 0; p < PROBES; ++p) {
        for (unsigned short l = 0; l < LINES; ++l)
            discsignals::ConnectPorts(
                *GetBundleManager(),
                {{wiring::kAirDataProbes[static_cast<std::size_t>(p)], l, inputs_[p].lines[l]}});
    }
}

// k is the share of the stroke covered in this step: 0.1 s gives about 0.0067. From rest, a deploy
// line seen in step n sets the command, step n+1 turns it into DEPLOYING, and step n+2 makes the
// first movement.
void AirDataProbeSystem::StepProbe(Probe p, double k) {
    const ProbeState& cur = current_[p];
    ProbeState& nxt = next_[p];
    // A probe that is moving towards the end it already stands at (as a scenario may give it) arrives
    // there at once; otherwise it would never leave that state and ignore every later command.
    if (cur.state == DEPLOYING) {
        nxt.position = std::min(1.0, cur.position + k);
        // The exact comparison is sound because std::min returns the literal 1.0 once the sum
        // reaches or passes it.
        if (nxt.position == 1.0) nxt.state = DEPLOYED;
    } else if (cur.state == STOWING) {
        nxt.position = std::max(0.0, cur.position - k);
        if (nxt.position == 0.0) nxt.state = STOWED;
    }
    // A command reaches the mechanism only at an end of its stroke.
    if (cur.command == CMD_DEPLOY && cur.state == STOWED)
        nxt.state = DEPLOYING;
    else if (cur.command == CMD_STOW && cur.state == DEPLOYED)
        nxt.state = STOWING;

    // Deploy is tested first, so it wins over a stow line that is set at the same time.
    const auto& in = inputs_[p].lines;
    if (in[LINE_DEPLOY_HEAT].IsSet() || in[LINE_DEPLOY].IsSet())
        nxt.command = CMD_DEPLOY;
    else if (in[LINE_STOW_ENABLE].IsSet())
        nxt.command = CMD_STOW;
}

void AirDataProbeSystem::OnPreStep(double, double simDT, double) {
    const double k = simDT * RATE;
    StepProbe(LEFT, k);
    StepProbe(RIGHT, k);
}

void AirDataProbeSystem::OnPropagate(double, double, double) {
    // A copy, not a swap: fields StepProbe does not write must carry over into the next step.
    current_ = next_;
}

void AirDataProbeSystem::OnPostStep(double, double, double) {
    GetVessel()->SetAirDataProbeAnimation(LEFT, current_[LEFT].position);
    GetVessel()->SetAirDataProbeAnimation(RIGHT, current_[RIGHT].position);
}

void AirDataProbeSystem::OnSaveState(FILEHANDLE scn) const {
    char value[96];
    for (int p = 0; p < PROBES; ++p) {
        const ProbeState& s = current_[p];
        std::snprintf(value, sizeof value, "%d %d %f", s.command, s.state, s.position);
        oapiWriteScenario_string(scn, kKeys[p], value);
    }
}

void AirDataProbeSystem::ReadProbe(Probe p, const char* text) {
    int command = 0, state = 0;
    double position = 0.0;
    // n counts the leading fields that were read: "1 3" sets command and state and keeps the
    // position, while empty text gives a negative n and changes nothing.
    const int n = std::sscanf(text, "%d%d%lf", &command, &state, &position);
    ProbeState s = current_[p];
    // A command or state outside its set would leave the probe unable to move ever again.
    if (n >= 1) {
        if (command == CMD_DEPLOY || command == CMD_STOW)
            s.command = command;
        else
            fw::WriteLog(256, "(ADPS) %s: command %d is not 0 or 1 and is ignored.", kKeys[p], command);
    }
    if (n >= 2) {
        if (state >= DEPLOYED && state <= STOWED)
            s.state = state;
        else
            fw::WriteLog(256, "(ADPS) %s: state %d is not 0 to 3 and is ignored.", kKeys[p], state);
    }
    if (n >= 3) {
        // This test must come before the clamp, which would pass a NaN through unchanged.
        if (!std::isfinite(position)) {
            fw::WriteLog(256, "(ADPS) %s: a position that is not a number is ignored.", kKeys[p]);
        } else {
            const double clamped = std::clamp(position, 0.0, 1.0);
            if (clamped != position)
                fw::WriteLog(256, "(ADPS) %s: position %f is held to 0..1.", kKeys[p], position);
            s.position = clamped;
        }
    }
    current_[p] = next_[p] = s;
}

bool AirDataProbeSystem::OnParseLine(const char* line) {
    if (line == nullptr) return false;
    for (int p = 0; p < PROBES; ++p) {
        const char* value = orvex::ScenarioKeyValue(line, kKeys[p]);
        if (!value) continue;
        ReadProbe(static_cast<Probe>(p), value);
        return true;
    }
    return false;
}
