#include <orvex/oapi.h>
#include <orvex/records.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "core/files.h"

bool AnimState::Move(double da) {
    if (action == CLOSING) {
        pos -= da;
        if (pos <= 0.0) {
            pos = 0.0;
            action = CLOSED;
        }
        return true;
    }
    if (action == OPENING) {
        pos += da;
        if (pos >= 1.0) {
            pos = 1.0;
            action = OPEN;
        }
        return true;
    }
    return false;
}

void WriteScenario_state(FILEHANDLE scn, const char* key, const AnimState& s) {
    const std::string value =
        std::to_string(static_cast<int>(s.action)) + " " + orvex::host::formatNumber(s.pos);
    oapiWriteScenario_string(scn, key, value.c_str());
}

bool sscan_state(const char* str, AnimState& s) {
    if (!str) return false;
    int action = 0;
    double pos = 0.0;
    if (std::sscanf(str, "%d %lf", &action, &pos) != 2) return false;
    if (action < AnimState::STOPPED || action > AnimState::OPENING || !std::isfinite(pos) || pos < 0.0 ||
        pos > 1.0)
        return false;
    s.action = static_cast<AnimState::Action>(action);
    s.pos = pos;
    return true;
}
