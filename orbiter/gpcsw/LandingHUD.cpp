/*
 * Turns one HUDState snapshot into sketchpad calls, with hps.Scale as the pixels per degree shared
 * by the ladder, flight-path marker, guidance diamond, flare triangles and runway. DrawLandingHUD
 * runs the sequence and keeps nothing between calls. The diamond is placed relative to the marker,
 * so the marker position has to be worked out first. Bank tilts the ladder and the flare triangles
 * about the screen centre, while the runway gets pitch and bank through its vertical vector.
 */
#include "gpcsw/LandingHUD.h"

#include <orvex/cockpit.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "gpcsw/LandingGuidance.h"

namespace dps::landing {

namespace {

// Well beyond any screen, well inside an int.
constexpr double MAX_PIXEL = 1e6;
// cos(bank) is held this far from 0 in the guidance diamond's load-factor term (sign kept): at a
// 90 deg bank the term has no value.
constexpr double MIN_COS_BANK = 0.01;

void Text(oapi::Sketchpad& skp, int x, int y, const char* text) {
    skp.Text(x, y, text, static_cast<int>(std::strlen(text)));
}

void Line(oapi::Sketchpad& skp, double x0, double y0, double x1, double y1) {
    skp.Line(Rnd(x0), Rnd(y0), Rnd(x1), Rnd(y1));
}

void Line(oapi::Sketchpad& skp, const VECTOR3& a, const VECTOR3& b) {
    Line(skp, a.x, a.y, b.x, b.y);
}

bool OnHUD(const VECTOR3& p, const HUDPAINTSPEC& hps) {
    return p.x >= 0 && p.x <= hps.W && p.y >= 0 && p.y <= hps.H;
}

// Works outward from the multiple of 5 at or next to the pitch on the side of zero, and each
// direction stops at the first rung that does not fit. Pitch 12.7 gives base 10, then 15, 20
// upward and 5, 0, -5 downward; pitch -12.7 gives base -10.
void DrawLadder(oapi::Sketchpad& skp, const HUDPAINTSPEC& hps, double pitch, double bank) {
    // The font angle is in tenths of a degree: a 30 deg bank gives -300, so the labels lean with
    // their rungs.
    oapi::Font* font =
        oapiCreateFont(12, false, "Fixed", oapi::FONT_NORMAL, static_cast<int>(Finite(-10.0 * bank, 0.0)));
    oapi::Font* previous = skp.SetFont(font);
    // Clamped before the cast, since converting a double outside the int range is undefined.
    const int truncated = static_cast<int>(std::clamp(Finite(pitch, 0.0), -90.0, 90.0));
    const int base = truncated / 5 * 5;
    for (int rung = base; rung <= LADDER_LIMIT_deg; rung += 5)
        if (!DrawPitchLadderRung(skp, hps, rung, pitch, bank)) break;
    for (int rung = base - 5; rung >= -LADDER_LIMIT_deg; rung -= 5)
        if (!DrawPitchLadderRung(skp, hps, rung, pitch, bank)) break;
    // The earlier font goes back first, so that the ladder font is no longer selected when it is
    // released.
    skp.SetFont(previous);
    oapiReleaseFont(font);
}

}  // namespace

int Rnd(double z) {
    // std::clamp would let a NaN through, and casting that to int is undefined.
    if (!std::isfinite(z)) return 0;
    return static_cast<int>(std::floor(std::clamp(z, -MAX_PIXEL, MAX_PIXEL) + 0.5));
}

bool DrawPitchLadderRung(oapi::Sketchpad& skp, const HUDPAINTSPEC& hps, double rung, double pitch,
                         double bank) {
    const double k = hps.Scale;
    const double c = std::cos(bank * RAD), s = std::sin(bank * RAD);
    // Distance of the rung from the centre in pixels, positive up. With 20 pixels per degree,
    // pitch 10 and no bank, rung 15 lies 100 pixels above the centre and runs from CX - 100 to CX
    // + 100.
    const double off = (rung - pitch) * k;
    const VECTOR3 d = _V(c, s, 0);
    const VECTOR3 p0 = _V(hps.CX - (5 * k * c - off * s), hps.CY - (5 * k * s + off * c), 0);
    const VECTOR3 p1 = p0 + d * (10 * k);
    // Both ends are tested before anything is drawn, so a rung is complete or absent.
    if (!OnHUD(p0, hps) || !OnHUD(p1, hps)) return false;
    if (rung < 0) {
        // Below the horizon each 2 deg arm is split by a 0.3 deg gap; the horizon and the rungs
        // above it have solid arms. The middle 6 deg stay open either way.
        Line(skp, p0, p0 + d * (0.85 * k));
        Line(skp, p0 + d * (1.15 * k), p0 + d * (2 * k));
        Line(skp, p1 - d * (2 * k), p1 - d * (1.15 * k));
        Line(skp, p1 - d * (0.85 * k), p1);
    } else {
        Line(skp, p0, p0 + d * (2 * k));
        Line(skp, p1 - d * (2 * k), p1);
    }
    if (rung != 0) {
        // Pixel y grows downward, so at zero bank the end ticks of positive rungs point down and
        // those of negative rungs up, both toward the horizon.
        const VECTOR3 t = RotateVectorAboutZ(_V(0, rung > 0 ? 1 : -1, 0), bank);
        Line(skp, p0, p0 + t * (0.5 * k));
        Line(skp, p1, p1 + t * (0.5 * k));
        char label[16];
        std::snprintf(label, sizeof label, "%d", static_cast<int>(rung));
        const double width = skp.GetTextWidth(label);
        const double height = skp.GetCharSize() & 0xFFFF;
        // Moved back along the rung by the text width and to the tick side by the text height, so
        // the label stays inside the right end.
        const VECTOR3 at = p1 - d * (width + 1) + t * (height + 1);
        skp.Text(Rnd(at.x), Rnd(at.y), label, static_cast<int>(std::strlen(label)));
    }
    return true;
}

void DrawTriangle(oapi::Sketchpad& skp, const VECTOR3& p1, const VECTOR3& p2, const VECTOR3& p3) {
    Line(skp, p1, p2);
    Line(skp, p1, p3);
    Line(skp, p3, p2);
}

void DrawFlareTriangles(oapi::Sketchpad& skp, const HUDPAINTSPEC& hps, double gammaC, double pitch,
                        double bank) {
    const double k = hps.Scale;
    const double c = std::cos(bank * RAD), s = std::sin(bank * RAD);
    const VECTOR3 a = _V(c, s, 0), n = _V(-s, c, 0);
    const double g = (gammaC - pitch) * k;
    // n points down the screen at zero bank, hence the minus: a command 2 deg above the pitch puts
    // the pair 2 deg above the centre.
    const VECTOR3 o = _V(hps.CX - n.x * g, hps.CY - n.y * g, 0);
    // The tips lie 1 deg either side of o and face each other; the bases stand at 1.7 deg.
    DrawTriangle(skp, o - a * k, o - a * (1.7 * k) - n * (0.35 * k), o - a * (1.7 * k) + n * (0.35 * k));
    DrawTriangle(skp, o + a * k, o + a * (1.7 * k) - n * (0.35 * k), o + a * (1.7 * k) + n * (0.35 * k));
}

void DrawRunwayOutline(oapi::Sketchpad& skp, const HUDPAINTSPEC& hps, const VECTOR3& end1,
                       const VECTOR3& end2, const VECTOR3& cameraOffset, double pitch, double bank) {
    const VECTOR3 along = end2 - end1;
    const double len = length(along);
    // Written as a negation so that a NaN length also leaves here, before the division.
    if (!(len > 0.0) || !std::isfinite(len)) return;
    const VECTOR3 d = along / len;
    const double cp = std::cos(pitch * RAD);
    // Local vertical in vessel axes (x right, y up, z forward): (0, 1, 0) in level flight, (0, 0,
    // 1) with the nose straight up. It has unit length, so w is 50 m long for a runway
    // perpendicular to it.
    const VECTOR3 up = _V(cp * std::sin(bank * RAD), cp * std::cos(bank * RAD), std::sin(pitch * RAD));
    const VECTOR3 w = crossp(d, up) * 50.0;
    // Corners relative to the eye point.
    const std::array<VECTOR3, 4> e = {end1 - w - cameraOffset, end2 - w - cameraOffset,
                                      end2 + w - cameraOffset, end1 + w - cameraOffset};
    const double k = hps.Scale;
    // Uses the angle off the nose, not a flat perspective, to match the ladder's scale: 10 m aside
    // at 100 m ahead is 5.71 deg, or 114 pixels at 20 per degree. Needs z above 0, which the
    // near-plane cut provides.
    auto project = [&](const VECTOR3& p) {
        return _V(hps.CX + Rnd(std::atan(p.x / p.z) * DEG * k), hps.CY + Rnd(std::atan(-p.y / p.z) * DEG * k),
                  0);
    };
    struct Segment {
        VECTOR3 a, b;
    };
    std::array<Segment, 4> segments;
    std::size_t count = 0;
    bool onScreen = false;
    for (std::size_t i = 0; i < 4; ++i) {
        VECTOR3 a = e[i], b = e[(i + 1) % 4];
        if (a.z < RUNWAY_NEAR_PLANE_m && b.z < RUNWAY_NEAR_PLANE_m) continue;
        // Cut the part behind the near plane, so that it is not drawn mirrored.
        if (a.z < RUNWAY_NEAR_PLANE_m) a = b + (a - b) * ((b.z - RUNWAY_NEAR_PLANE_m) / (b.z - a.z));
        // With a.z = 11 and b.z = -9 the factor is 10 / 20, so b moves to the midpoint, where z is
        // 1. The divisor cannot be 0, as the ends lie on different sides of the plane.
        if (b.z < RUNWAY_NEAR_PLANE_m) b = a + (b - a) * ((a.z - RUNWAY_NEAR_PLANE_m) / (a.z - b.z));
        const Segment s{project(a), project(b)};
        for (const VECTOR3& p : {s.a, s.b})
            if (p.x >= 0 && p.x < hps.W && p.y >= 0 && p.y < hps.H) onScreen = true;
        segments[count++] = s;
    }
    // Edges are held back until all four have been looked at: one projected end on the screen is
    // enough to draw every kept edge.
    if (!onScreen) return;
    for (std::size_t i = 0; i < count; ++i)
        skp.Line(static_cast<int>(segments[i].a.x), static_cast<int>(segments[i].a.y),
                 static_cast<int>(segments[i].b.x), static_cast<int>(segments[i].b.y));
}

void DrawLandingHUD(const HUDState& s, const HUDPAINTSPEC& hps, oapi::Sketchpad& skp) {
    const double k = hps.Scale;
    const int W = hps.W, H = hps.H, CX = hps.CX, CY = hps.CY;
    char text[64];

    if (s.gearState == 2)
        Text(skp, CX - 60, CY + 5, "GR-DN");
    else if (s.gearState == 4)
        Text(skp, CX - 60, CY + 5, "//GR//");
    std::snprintf(text, sizeof text, "KEAS:%.0f", Finite(s.keas, 0.0));
    Text(skp, W - 100, H / 2 - 25, text);
    // 1000 m reads "ALT:3264": 3280.833 less 17, rounded by the format.
    std::snprintf(text, sizeof text, "ALT:%.0f", Finite(s.altitude_m * 3.280833 - 17, 0.0));
    Text(skp, 10, H / 2 - 25, text);

    DrawLadder(skp, hps, s.pitch, s.bank);

    skp.Line(CX - 5, CY, CX + 5, CY);
    skp.Line(CX, CY - 5, CX, CY + 5);

    // Flight-path marker: fixed below the centre in TAEM, on the air-relative flight path after.
    const double yRest = H * 0.5 - 25;
    double x = CX, y = yRest;
    // This test and the gain below compare phases by number, so they depend on the order of the
    // phase constants.
    if (s.taemPhase >= PRFNL) {
        y = CY + s.aoa * k;
        x = CX - s.sideslip * k;
        // Divides the distance from the rest position: at 4 the marker has gone a quarter of the
        // way to the flight path, and at 1 it arrives without a jump.
        if (s.bankFadeTime_s > 1.0) {
            x = CX + (x - CX) / s.bankFadeTime_s;
            y = yRest + (y - yRest) / s.bankFadeTime_s;
        }
        skp.Ellipse(Rnd(x - 5), Rnd(y - 5), Rnd(x + 5), Rnd(y + 5));
    } else {
        skp.Rectangle(Rnd(x - 5), Rnd(y - 5), Rnd(x + 5), Rnd(y + 5));
    }
    Line(skp, x - 10, y, x - 5, y);
    Line(skp, x + 9, y, x + 4, y);
    Line(skp, x, y - 10, x, y - 5);

    if (s.taemPhase != FNLFL) {
        const double gain = s.taemPhase < FLARE ? 10.0 : 5.0;
        double cosBank = std::cos(s.bank * RAD);
        if (std::abs(cosBank) < MIN_COS_BANK) cosBank = std::copysign(MIN_COS_BANK, cosBank);
        // Offset from the marker by the load-factor error. At zero pitch and 60 deg bank the first
        // term is 2 g; with an average of 1.5 g and no increment, the diamond sits 0.5 * 10 = 5
        // deg above the marker, or half that from FLARE on.
        const double ydRaw = y - (std::cos(s.pitch * RAD) / cosBank + s.nzCommand - s.averageNz) * gain * k;
        // Centred when the two cancel, such as bank 30 with command -30.
        const double xdRaw = (s.bank + s.bankCommand) * k + CX;
        const double xd = std::clamp(Finite(xdRaw, CX), 0.0, static_cast<double>(W));
        const double yd = std::clamp(Finite(ydRaw, y), 0.0, static_cast<double>(H - 57));
        // An unequal comparison also holds for a NaN raw value, so a diamond placed by the
        // fallback blinks like one held at an edge.
        const bool limited = xd != xdRaw || yd != ydRaw;
        if (!limited || s.blink) {
            skp.MoveTo(Rnd(xd - 5), Rnd(yd));
            skp.LineTo(Rnd(xd), Rnd(yd + 5));
            skp.LineTo(Rnd(xd + 5), Rnd(yd));
            skp.LineTo(Rnd(xd), Rnd(yd - 5));
            skp.LineTo(Rnd(xd - 5), Rnd(yd));
        }
        if (s.taemPhase == OGS || s.taemPhase == FLARE)
            DrawFlareTriangles(skp, hps, s.flareGammaCommand, s.pitch, s.bank);
    }

    Text(skp, 30, H - 85, TAEMPhaseLabel(s.taemPhase));

    skp.MoveTo(CX, H - 85);
    skp.LineTo(CX + 50, H - 85);
    for (int i = 0; i <= 50; i += 10) skp.Line(CX + i, H - 80, CX + i, H - 90);
    // Full travel is 50 pixels, with a tick every 20 percent. A position of 0.65 gives 32, the
    // fraction being dropped; its pointer stands above the scale and the command's below.
    const int p = static_cast<int>(std::clamp(Finite(s.speedbrakePosition, 0.0), 0.0, 1.0) * 50);
    skp.MoveTo(CX + p, H - 85);
    skp.LineTo(CX + p - 5, H - 90);
    skp.LineTo(CX + p + 5, H - 90);
    skp.LineTo(CX + p, H - 85);
    const int c = static_cast<int>(std::clamp(Finite(s.speedbrakeCommand, 0.0), 0.0, 1.0) * 50);
    skp.MoveTo(CX + c, H - 85);
    skp.LineTo(CX + c - 5, H - 80);
    skp.LineTo(CX + c + 5, H - 80);
    skp.LineTo(CX + c, H - 85);

    // HUDState gives the runway vectors no initial value, so they are read only under this flag.
    if (s.runwayKnown)
        DrawRunwayOutline(skp, hps, s.runwayEnd1, s.runwayEnd2, s.cameraOffset, s.pitch, s.bank);
}

}  // namespace dps::landing
