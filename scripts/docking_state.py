#!/usr/bin/env python3
"""State lines (RPOS, RVEL) of an orbiter and a docking target for the docking scenario.

The orbiter flies a circular equatorial orbit ORBIT_km above the host's spherical Earth (no J2: the
scenario turns non-spherical gravity off), its axes along the host's global axes and not turning. The
target is placed so that, after T_s seconds of free flight, its docking port (1.2 m below its centre)
meets the orbiter's docking ring at its initial position (the stowed docking point 2.3729 m above and
10.1529 m ahead of the orbiter's origin, raised 0.325 m by the ring), closing at CLOSE_m_s along the
orbiter's +y axis. Both are integrated with RK4 (0.05 s steps): the orbiter forward from its start,
the target backward from the contact state, so the tidal drift of the pair over the approach is
accounted for.

Usage: docking_state.py ORBIT_km T_s CLOSE_m_s
Python 3 standard library only.
"""
import math
import sys

MU = 3.986004418e14  # [m^3/s^2] the host's Earth
RADIUS = 6.371e6  # [m]
RING_TRAVEL = 0.45  # [m] docking-point travel over the ring's stroke
RING_INITIAL = 0.7361111  # ring position where a first extension stops
DOCK_POINT = (0.0, 2.3729, 10.1529)  # [m] stowed docking point, orbiter frame
PORT_BELOW_CENTRE = 1.2  # [m] the target's port under its centre


def accel(r):
    d = math.sqrt(sum(c * c for c in r))
    return [-MU * c / d**3 for c in r]


def rk4(r, v, t, dt=0.05):
    n = int(round(abs(t) / dt))
    h = math.copysign(dt, t)
    for _ in range(n):
        a1 = accel(r)
        r2 = [r[i] + 0.5 * h * v[i] for i in range(3)]
        v2 = [v[i] + 0.5 * h * a1[i] for i in range(3)]
        a2 = accel(r2)
        r3 = [r[i] + 0.5 * h * v2[i] for i in range(3)]
        v3 = [v[i] + 0.5 * h * a2[i] for i in range(3)]
        a3 = accel(r3)
        r4 = [r[i] + h * v3[i] for i in range(3)]
        v4 = [v[i] + h * a3[i] for i in range(3)]
        a4 = accel(r4)
        r = [r[i] + h / 6 * (v[i] + 2 * v2[i] + 2 * v3[i] + v4[i]) for i in range(3)]
        v = [v[i] + h / 6 * (a1[i] + 2 * a2[i] + 2 * a3[i] + a4[i]) for i in range(3)]
    return r, v


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    orbit_km, t, close = (float(a) for a in sys.argv[1:])
    r0 = [RADIUS + orbit_km * 1e3, 0.0, 0.0]
    v0 = [0.0, 0.0, math.sqrt(MU / r0[0])]
    rt, vt = rk4(r0, v0, t)
    lift = RING_TRAVEL * (RING_INITIAL - 0.05) / 0.95
    centre = (DOCK_POINT[0], DOCK_POINT[1] + lift + PORT_BELOW_CENTRE, DOCK_POINT[2])
    target_r = [rt[i] + centre[i] for i in range(3)]
    target_v = [vt[0], vt[1] - close, vt[2]]
    q0, w0 = rk4(target_r, target_v, -t)
    for name, r, v in (("Atlantis", r0, v0), ("Target", q0, w0)):
        print(name)
        print("  RPOS %.4f %.4f %.4f" % tuple(r))
        print("  RVEL %.6f %.6f %.6f" % tuple(v))


if __name__ == "__main__":
    main()
