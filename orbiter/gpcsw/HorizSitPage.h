// The body of the HORIZ SIT page (SPEC 50) of the landing autopilot, drawn from a snapshot of what it
// shows: the runway selection, the approach mode and HAC side, and a track-up plan view with the
// touchdown point, the final back to the HAC exit, the HAC, the positions predicted 20, 40 and 60 s
// ahead and the orbiter symbol. The page's header row is the software's own.
//
// Page pixels 256 x 256; the orbiter stands at (128, 158) with its track up the page.
#pragma once

#include <orvex/types.h>

#include <string>

namespace vc {
class MDU;
}

namespace dps::landing {

struct HorizSitState {
    std::string primaryName, secondaryName;
    bool secondary = false;       //!< SEC: the secondary runway selected
    int approachMode = 0;         //!< 0 overhead, 1 straight-in
    bool sideR = false;           //!< HAC side
    bool showSide = false;        //!< the side texts (major mode 304 or higher)
    double landingHeading = 0;    //!< [deg]
    VECTOR3 horizonAirspeed;      //!< [m/s] host horizon frame
    VECTOR3 horizonAcceleration;  //!< [m/s^2] total force over mass, host horizon frame
    VECTOR3 runwayPosition;       //!< [m] vessel in the runway frame
    double hacRadius_m = 0;
};

constexpr int ORBITER_X = 128, ORBITER_Y = 158;
constexpr double SCALE_MIN_m = 20000, SCALE_MAX_m = 500000;  //!< per 128 px
//! Below this horizontal airspeed the predicted path has no direction and is not drawn.
constexpr double PREDICTION_MIN_SPEED_m_s = 0.1;

//! [m/px] the plan view's scale for a vessel at runway position p.
double HorizSitScale(const VECTOR3& p, double hacRadius_m);
//! Writes the page's text fields, lines and ellipses.
void PaintHorizSitBody(const HorizSitState& s, vc::MDU& mdu);

}  // namespace dps::landing
