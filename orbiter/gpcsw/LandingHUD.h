// The head-up display of the landing autopilot, drawn from a snapshot of what it shows, so that the
// drawing is one function of its inputs (AerojetDAP gathers them from the vessel and its guidance).
//
// Pixel y grows downward; every coordinate handed to the sketchpad is rnd(z) = floor(z + 0.5) of the
// computed value, limited to the range a screen can use so that no value overflows an int.
#pragma once

#include <orvex/sketchpad.h>
#include <orvex/types.h>

namespace dps::landing {

//! What the HUD shows, angles in degrees.
struct HUDState {
    int gearState = 0;  //!< the vessel's gear state: 2 down, 4 lowering
    double keas = 0;    //!< [kn]
    double altitude_m = 0;
    double pitch = 0, bank = 0;    //!< host pitch and bank
    double aoa = 0, sideslip = 0;  //!< host angle of attack and sideslip
    int taemPhase = 0;
    double bankFadeTime_s = 0;
    double nzCommand = 0;          //!< [g] Nz command increment
    double averageNz = 0;          //!< [g]
    double bankCommand = 0;        //!< DAP bank command
    double flareGammaCommand = 0;  //!< flare flight-path command
    bool blink = true;
    double speedbrakePosition = 0, speedbrakeCommand = 0;  //!< 0..1
    bool runwayKnown = false;
    VECTOR3 runwayEnd1, runwayEnd2;  //!< [m] vessel frame
    VECTOR3 cameraOffset;            //!< [m] vessel frame
};

//! The largest rung angle drawn: with a degenerate scale every rung fits, and the ladder must end.
constexpr int LADDER_LIMIT_deg = 90;
//! A corner nearer than this in front of the eye (or behind it) is cut to it, so that nothing behind
//! the eye is drawn mirrored on the screen.
constexpr double RUNWAY_NEAR_PLANE_m = 1.0;

//! rnd(z) = floor(z + 0.5), limited to +-1e6 (0 for a value that is no number).
int Rnd(double z);

//! The whole display, in its drawing order. Creates and releases one font.
void DrawLandingHUD(const HUDState& s, const HUDPAINTSPEC& hps, oapi::Sketchpad& skp);
//! True when the rung was drawn (both ends on the HUD).
bool DrawPitchLadderRung(oapi::Sketchpad& skp, const HUDPAINTSPEC& hps, double rung, double pitch,
                         double bank);
void DrawFlareTriangles(oapi::Sketchpad& skp, const HUDPAINTSPEC& hps, double gammaC, double pitch,
                        double bank);
void DrawTriangle(oapi::Sketchpad& skp, const VECTOR3& p1, const VECTOR3& p2, const VECTOR3& p3);
//! The runway outline, 50 m either side of the line between its ends; edges cut at the near plane.
void DrawRunwayOutline(oapi::Sketchpad& skp, const HUDPAINTSPEC& hps, const VECTOR3& end1,
                       const VECTOR3& end2, const VECTOR3& cameraOffset, double pitch, double bank);

}  // namespace dps::landing
