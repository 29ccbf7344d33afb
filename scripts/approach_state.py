#!/usr/bin/env python3
"""State lines (RPOS, RVEL, AROT) of an orbiter on its way to a runway, for a scenario.

The point is given in the runway frame of the landing autopilot: x along the landing direction from
the threshold (negative before it), y across (positive to the right of the landing direction), an
altitude above the host's spherical Earth, a track relative to the runway heading, an airspeed, a
flight-path angle and an angle of attack (wings level, no sideslip). The conversion follows the
host's frames (host/physics/earth.h): planet frame turned by the Greenwich angle of the scenario's
MJD and by the obliquity into the global frame, horizon axes east, up, north, air turning with the
planet, and AROT the Euler angles of the vessel-to-global matrix (Rx(a) Ry(b) Rz(c)).

Usage: approach_state.py MJD X_m Y_m ALT_m TRACK_deg AIRSPEED_m_s GAMMA_deg ALPHA_deg [SEC]
Python 3 standard library only.
"""
import math
import sys

RADIUS = 6.371e6
OBLIQUITY = 23.4458878 * math.pi / 180
SIDEREAL_DAY = 86400.0 / 1.00273790935
# The default site: runway 15 threshold (end 1) and runway 33 threshold (end 2), degrees.
END1 = (28.632944, -80.706035)
END2 = (28.597042, -80.682654)
PRIMARY_HEADING = 150.2505


def vec(x, y, z):
    return [x, y, z]


def add(a, b):
    return [a[i] + b[i] for i in range(3)]


def scale(a, f):
    return [a[i] * f for i in range(3)]


def dot(a, b):
    return sum(a[i] * b[i] for i in range(3))


def cross(a, b):
    return [a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]]


def norm(a):
    return math.sqrt(dot(a, a))


def unit(a):
    return scale(a, 1.0 / norm(a))


def mat_vec(m, v):
    return [dot(m[i], v) for i in range(3)]


def mat_mul(a, b):
    return [[sum(a[i][k] * b[k][j] for k in range(3)) for j in range(3)] for i in range(3)]


def equ_to_local(lng, lat, rad):
    cl = math.cos(lat)
    return vec(rad * cl * math.cos(lng), rad * math.sin(lat), rad * cl * math.sin(lng))


def local_to_equ(p):
    r = norm(p)
    return math.atan2(p[2], p[0]), math.asin(p[1] / r), r


def rotation_angle(mjd):
    d = mjd - 51544.5
    whole = math.floor(d)
    frac = d - whole
    deg = 280.46061837 + 360.0 * frac + 0.98564736629 * whole + 0.98564736629 * frac
    deg = math.fmod(deg, 360.0)
    if deg < 0:
        deg += 360.0
    return math.radians(deg)


def planet_matrix(angle):
    c, s = math.cos(angle), math.sin(angle)
    spin = [[c, 0, -s], [0, 1, 0], [s, 0, c]]
    co, so = math.cos(OBLIQUITY), math.sin(OBLIQUITY)
    obl = [[1, 0, 0], [0, co, -so], [0, so, co]]
    return mat_mul(obl, spin)


def horizon_axes(lng, lat):
    """Columns east, up, north of the horizon frame, in the planet frame."""
    cl, sl, cn, sn = math.cos(lat), math.sin(lat), math.cos(lng), math.sin(lng)
    up = [cl * cn, sl, cl * sn]
    north = [-sl * cn, cl, -sl * sn]
    east = cross(up, north)
    return [[east[i], up[i], north[i]] for i in range(3)]


def main(argv):
    if len(argv) < 9:
        print(__doc__)
        return 2
    mjd, x, y, alt, track, speed, gamma, alpha = (float(a) for a in argv[1:9])
    sec = len(argv) > 9 and argv[9].upper() == "SEC"
    thr, far = (END2, END1) if sec else (END1, END2)
    heading = PRIMARY_HEADING + (180.0 if sec else 0.0)
    heading -= 360.0 if heading >= 360.0 else 0.0
    t = equ_to_local(math.radians(thr[1]), math.radians(thr[0]), RADIUS)
    f = equ_to_local(math.radians(far[1]), math.radians(far[0]), RADIUS)
    u = unit(t)
    a = unit(add(unit(f), scale(u, -1)))
    c = cross(u, a)  # to the right of the landing direction in the host's left-handed frame
    p = unit(add(t, add(scale(a, x), scale(c, y))))
    local = scale(p, RADIUS + alt)
    lng, lat, _ = local_to_equ(local)
    H = horizon_axes(lng, lat)
    # Heading of the runway direction at the vessel's place (the runway frame's x axis, in horizon axes).
    ah = [dot([H[0][k], H[1][k], H[2][k]], a) for k in range(3)]
    runway_here = math.degrees(math.atan2(ah[0], ah[2]))
    hdg = math.radians(runway_here + track)
    g, th = math.radians(gamma), math.radians(gamma + alpha)
    v_h = [speed * math.cos(g) * math.sin(hdg), speed * math.sin(g), speed * math.cos(g) * math.cos(hdg)]
    # Vessel axes (x starboard, y up, z forward) in horizon axes: yaw by the heading, pitch by theta.
    zv = [math.cos(th) * math.sin(hdg), math.sin(th), math.cos(th) * math.cos(hdg)]
    yv = [-math.sin(th) * math.sin(hdg), math.cos(th), -math.sin(th) * math.cos(hdg)]
    xv = [math.cos(hdg), 0.0, -math.sin(hdg)]
    Rvh = [[xv[i], yv[i], zv[i]] for i in range(3)]
    P = planet_matrix(rotation_angle(mjd))
    R = mat_mul(P, mat_mul(H, Rvh))
    pos = mat_vec(P, local)
    w = mat_vec([[1, 0, 0], [0, math.cos(OBLIQUITY), -math.sin(OBLIQUITY)], [0, math.sin(OBLIQUITY), math.cos(OBLIQUITY)]],
                [0, -2 * math.pi / SIDEREAL_DAY, 0])
    vel = add(mat_vec(P, mat_vec(H, v_h)), cross(w, pos))
    arot = [math.atan2(-R[1][2], R[2][2]), math.asin(max(-1.0, min(1.0, R[0][2]))), math.atan2(-R[0][1], R[0][0])]
    print("  RPOS %.3f %.3f %.3f" % tuple(pos))
    print("  RVEL %.4f %.4f %.4f" % tuple(vel))
    print("  AROT %.6f %.6f %.6f" % tuple(math.degrees(v) for v in arot))
    print("; longitude %.6f latitude %.6f heading %.3f" % (math.degrees(lng), math.degrees(lat),
                                                          math.degrees(hdg) % 360.0), file=sys.stderr)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
