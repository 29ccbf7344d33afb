/*
 * Turns a snapshot of the approach into text, lines and ellipses on an MDU. After the text, the
 * runway position sets one scale in metres per pixel, and a projection centred on the orbiter and
 * turned with its track places the touchdown point, the final and the HAC. The predicted positions
 * use the same scale but come from integrating the present velocity and acceleration step by step.
 * Nothing is kept between calls.
 */
#include "gpcsw/HorizSitPage.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "gpcsw/LandingGuidance.h"
#include "gpcsw/LandingHUD.h"
#include "panels/MDU.h"

namespace dps::landing {

namespace {

void Print(vc::MDU& mdu, int column, int row, const std::string& text) {
    if (!text.empty()) mdu.PrintToBuffer(text.c_str(), static_cast<int>(text.size()), column, row, 0);
}

std::int32_t Px(int v) {
    return static_cast<std::int32_t>(v);
}

}  // namespace

// Fits the larger of two distances, to the touchdown point and to the far edge of a cone set on
// the centreline, into 128 pixels: 64 km gives 500 m/px. The clamp keeps the result from 156.25 to
// 3906.25 m/px, so divisions by it never meet zero.
double HorizSitScale(const VECTOR3& p, double hacRadius_m) {
    const double d1 = std::hypot(FLARE_AIM_POINT_m - p.x, p.y);
    const double d2 = std::hypot(X_HAC_m - p.x, p.y) + hacRadius_m;
    return std::clamp(Finite(std::max(d1, d2), SCALE_MAX_m), SCALE_MIN_m, SCALE_MAX_m) * 0.0078125;
}

void PaintHorizSitBody(const HorizSitState& s, vc::MDU& mdu) {
    Print(mdu, 0, 6, "PRI");
    Print(mdu, 4, 6, s.primaryName);
    Print(mdu, 13, 6, "3");
    Print(mdu, 0, 7, "SEC");
    Print(mdu, 4, 7, s.secondaryName);
    Print(mdu, 13, 7, "4");
    Print(mdu, 14, s.secondary ? 7 : 6, "*");
    Print(mdu, 0, 12, "G&N");
    Print(mdu, 6, 12, s.approachMode == 0 ? "OVHD 6" : "STRT 6");
    if (s.showSide) {
        Print(mdu, 4, 12, s.sideR ? "R" : "L");
        Print(mdu, 0, 13, s.sideR ? "HSI R" : "HSI L");
    }

    const VECTOR3& v = s.horizonAirspeed;
    const VECTOR3& p = s.runwayPosition;
    const double track = std::atan2(v.x, v.z) * DEG;
    // Flying along the landing heading makes theta 180; project() then puts a point 10 km ahead,
    // at 500 m/px, 20 pixels above the orbiter.
    double theta = s.landingHeading + 180.0 - track;
    theta = std::fmod(theta, 360.0);
    if (theta < 0.0) theta += 360.0;
    const double st = std::sin(theta * RAD), ct = std::cos(theta * RAD);
    const double k = HorizSitScale(p, s.hacRadius_m);
    struct Pixel {
        int x, y;
    };
    auto project = [&](double px, double py) {
        const double a = px - p.x, b = py - p.y;
        return Pixel{ORBITER_X - Rnd((a * st + b * ct) / k), ORBITER_Y + Rnd((a * ct - b * st) / k)};
    };
    auto ellipse = [&](const Pixel& c, int r, std::uint8_t attribute) {
        mdu.ellipses.push_back({Px(c.x - r), Px(c.y - r), Px(c.x + r), Px(c.y + r), attribute});
    };

    const Pixel touchdown = project(FLARE_AIM_POINT_m, 0.0);
    ellipse(touchdown, 4, 0);
    const Pixel exit = project(X_HAC_m, 0.0);
    mdu.lines.push_back({Px(exit.x), Px(exit.y), Px(touchdown.x), Px(touchdown.y), 0});
    ellipse(project(X_HAC_m, (s.sideR ? 1.0 : -1.0) * HAC_OFFSET_m), Rnd(s.hacRadius_m / k), 0);

    // Predicted positions: the along-path and across-path parts of the present acceleration held while
    // the path turns. Display axes: 0 down the page (against the track), 1 to the left.
    const double vh = std::hypot(v.x, v.z);
    if (vh >= PREDICTION_MIN_SPEED_m_s) {
        const VECTOR3& acc = s.horizonAcceleration;
        const double cT = std::cos(track * RAD), sT = std::sin(track * RAD);
        const double A0 = -(acc.z * cT + acc.x * sT), A1 = -(acc.x * cT - acc.z * sT);
        double q0 = 0, q1 = 0, u0 = -vh, u1 = 0, a0 = A0, a1 = A1;
        // Steps of 0.1 s counted as integers, so the 20, 40 and 60 s marks fall on whole steps.
        for (int step = 1; step <= 600; ++step) {
            // Uses the velocity from before this step, so it must precede the updates of u0 and
            // u1; 0.005 is half of 0.1 squared.
            q0 += 0.1 * u0 + 0.005 * a0;
            q1 += 0.1 * u1 + 0.005 * a1;
            const double speed = std::hypot(u0, u1);
            if (!(speed >= PREDICTION_MIN_SPEED_m_s)) break;  // the path stopped: no direction to hold
            const double e0 = u0 / speed, e1 = u1 / speed;
            // Turns the held parts with the path: at the start e0 is -1 and e1 is 0, which gives
            // back A0 and A1.
            a0 = e1 * A1 - e0 * A0;
            a1 = -e0 * A1 - e1 * A0;
            u0 += 0.1 * a0;
            u1 += 0.1 * a1;
            if (step % 200 == 0) ellipse({ORBITER_X - Rnd(q1 / k), ORBITER_Y + Rnd(q0 / k)}, 4, 1);
        }
    }

    static constexpr vc::MDU::LineRecord SYMBOL[] = {{128, 158, 129, 164, 1}, {128, 158, 127, 164, 1},
                                                     {129, 164, 133, 168, 1}, {127, 164, 123, 168, 1},
                                                     {123, 168, 133, 168, 1}, {128, 168, 128, 170, 1}};
    // SYMBOL holds fixed pixels with its tip at (128, 158), so moving ORBITER_X or ORBITER_Y means
    // changing it too.
    for (const vc::MDU::LineRecord& line : SYMBOL) mdu.lines.push_back(line);
}

}  // namespace dps::landing
