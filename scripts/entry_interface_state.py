#!/usr/bin/env python3
"""State lines (RPOS, RVEL, AROT) of an orbiter at entry interface after a deorbit burn, for a scenario.

The deorbit: a retrograde burn of DV_m_s at apoapsis of a circular orbit ORBIT_km above the host's
spherical Earth gives an ellipse; vis-viva and the conserved angular momentum of that ellipse give the
inertial speed and flight-path angle where it crosses EI_km. The entry-interface point lies RANGE_km
(along the great circle) up-range of the runway 15 threshold of the default landing site, on the great
circle that reaches the threshold on the ground-track azimuth AZIMUTH_deg; the inertial velocity
points along that great circle toward the site. The nose is ALPHA_deg above the velocity relative to
the air turning with the planet, wings level.

Frames and the attitude convention are those of scripts/approach_state.py (the host's frames).

Usage: entry_interface_state.py MJD RANGE_km AZIMUTH_deg ORBIT_km DV_m_s EI_km ALPHA_deg
Python 3 standard library only.
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import approach_state as hs  # noqa: E402  (the host frames, one place)

MU = 3.986004418e14  # [m^3/s^2] the host's Earth


def deorbit_entry(orbit_alt, dv, ei_alt):
    """Inertial speed [m/s] and flight-path angle [rad] at the entry-interface radius."""
    r1 = hs.RADIUS + orbit_alt
    v1 = math.sqrt(MU / r1) - dv
    a = 1.0 / (2.0 / r1 - v1 * v1 / MU)
    h = r1 * v1
    r = hs.RADIUS + ei_alt
    v = math.sqrt(MU * (2.0 / r - 1.0 / a))
    cos_g = min(1.0, h / (r * v))
    return v, -math.acos(cos_g)


def destination(lat, lng, bearing, delta):
    """The point delta [rad] along the great circle from (lat, lng) on the initial bearing [rad]."""
    lat2 = math.asin(math.sin(lat) * math.cos(delta) + math.cos(lat) * math.sin(delta) * math.cos(bearing))
    lng2 = lng + math.atan2(math.sin(bearing) * math.sin(delta) * math.cos(lat),
                            math.cos(delta) - math.sin(lat) * math.sin(lat2))
    return lat2, lng2


def bearing_to(lat1, lng1, lat2, lng2):
    d = lng2 - lng1
    return math.atan2(math.sin(d) * math.cos(lat2),
                      math.cos(lat1) * math.sin(lat2) - math.sin(lat1) * math.cos(lat2) * math.cos(d))


def main(argv):
    if len(argv) < 8:
        print(__doc__)
        return 2
    mjd, range_km, azimuth, orbit_km, dv, ei_km, alpha = (float(a) for a in argv[1:8])
    t_lat, t_lng = math.radians(hs.END1[0]), math.radians(hs.END1[1])
    lat, lng = destination(t_lat, t_lng, math.radians(azimuth + 180.0), range_km * 1000.0 / hs.RADIUS)
    hdg = bearing_to(lat, lng, t_lat, t_lng)
    speed, gamma = deorbit_entry(orbit_km * 1000.0, dv, ei_km * 1000.0)
    r = hs.RADIUS + ei_km * 1000.0
    local = hs.equ_to_local(lng, lat, r)
    H = hs.horizon_axes(lng, lat)
    v_h = [speed * math.cos(gamma) * math.sin(hdg), speed * math.sin(gamma), speed * math.cos(gamma) * math.cos(hdg)]
    # Air turning with the planet: eastward at omega r cos(lat).
    omega = 2 * math.pi / hs.SIDEREAL_DAY
    air = [v_h[0] - omega * r * math.cos(lat), v_h[1], v_h[2]]
    air_speed = hs.norm(air)
    air_hdg = math.atan2(air[0], air[2])
    air_gamma = math.asin(air[1] / air_speed)
    th = air_gamma + math.radians(alpha)
    zv = [math.cos(th) * math.sin(air_hdg), math.sin(th), math.cos(th) * math.cos(air_hdg)]
    yv = [-math.sin(th) * math.sin(air_hdg), math.cos(th), -math.sin(th) * math.cos(air_hdg)]
    xv = [math.cos(air_hdg), 0.0, -math.sin(air_hdg)]
    Rvh = [[xv[i], yv[i], zv[i]] for i in range(3)]
    P = hs.planet_matrix(hs.rotation_angle(mjd))
    R = hs.mat_mul(P, hs.mat_mul(H, Rvh))
    pos = hs.mat_vec(P, local)
    vel = hs.mat_vec(P, hs.mat_vec(H, v_h))
    arot = [math.atan2(-R[1][2], R[2][2]), math.asin(max(-1.0, min(1.0, R[0][2]))), math.atan2(-R[0][1], R[0][0])]
    print("  RPOS %.3f %.3f %.3f" % tuple(pos))
    print("  RVEL %.4f %.4f %.4f" % tuple(vel))
    print("  AROT %.6f %.6f %.6f" % tuple(math.degrees(v) for v in arot))
    print("; longitude %.4f latitude %.4f inertial %.1f m/s gamma %.3f deg, air %.1f m/s gamma %.3f deg heading %.2f"
          % (math.degrees(lng), math.degrees(lat), speed, math.degrees(gamma), air_speed, math.degrees(air_gamma),
             math.degrees(air_hdg) % 360.0), file=sys.stderr)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
