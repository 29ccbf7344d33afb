// One gimbal angle with its cosine and sine, worked out once to turn several directions by it.
#pragma once

#include <orvex/types.h>

#include <cmath>

struct GimbalTurn {
    explicit GimbalTurn(double angle_deg = 0.0)
        : angle_deg(angle_deg), cos(std::cos(angle_deg * RAD)), sin(std::sin(angle_deg * RAD)) {}
    double angle_deg, cos, sin;
};
