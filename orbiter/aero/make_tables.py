#!/usr/bin/env python3
"""Writes the orbiter's aerodynamic coefficient tables into data/Config/.

The coefficients come from a small engineering model of a delta-winged glider: linear lift with a
soft stall and a parabolic drag polar below Mach 1.5, modified Newtonian flow above Mach 5, blended
between; above 15 deg angle of attack the hypersonic values move to the classic published fit of the
orbiter's hypersonic lift and drag (CL = -0.20704 + 0.029244 alpha, CD = 0.07854 - 0.0061592 alpha
+ 0.000621408 alpha^2, alpha in degrees, reference area 249.9 m^2); stable pitching moment about a trim angle that moves from 8 deg (subsonic) to 40 deg
(hypersonic); control effectiveness that falls with Mach. The tables are coarse on purpose: they
only have to give the flight software plausible lift, drag and moments.

Longitudinal tables hold body-axis normal and axial coefficients (the loader turns them into lift
and drag); the lateral tables hold their values as used.
Run: python3 orbiter/aero/make_tables.py  (from the repository root)
"""
import math
import os

MACH = [0.3, 0.6, 0.9, 1.1, 1.5, 2.5, 5.0, 10.0, 25.0]
ALPHA = [-10, 0, 5, 10, 15, 20, 30, 40, 50]
SPEEDBRAKE = [0, 25, 50, 75, 100]
ELEVON = [-35, -20, -10, 0, 10, 20]
BODYFLAP = [-11.7, 0, 11.7, 22.5]
MEAN_ELEVON = [-20, 0, 20]
H_MACH = [0.3, 0.9, 1.5, 5.0, 25.0]
H_SPEEDBRAKE = [0, 50, 100]
H_ALPHA = [0, 10, 20, 40]
H_BETA = [0, 2, 5, 10]


def hypersonic_weight(mach):
    """0 at and below Mach 1.5, 1 at and above Mach 5, smooth in log(Mach) between."""
    if mach <= 1.5:
        return 0.0
    if mach >= 5.0:
        return 1.0
    u = math.log(mach / 1.5) / math.log(5.0 / 1.5)
    return u * u * (3 - 2 * u)


def blend(mach, low, high):
    w = hypersonic_weight(mach)
    return (1 - w) * low + w * high


def zero_lift_drag(mach):
    if mach < 0.9:
        return 0.06
    if mach <= 1.1:
        return 0.06 + 0.08 * (mach - 0.9) / 0.2
    return max(0.10, 0.14 - 0.1 * (mach - 1.1))


def subsonic_induced_drag(mach, alpha):
    """Induced-drag factor of the subsonic polar: 0.25 at and below 5 deg angle of attack (the angles
    of the ascent), falling to 0.2053 at 10 deg and above, where it gives the orbiter's published
    subsonic L/D of about 4.5 (CL 0.515, CD 0.1144); only below Mach 1.5, fading out from Mach 1.1."""
    fade = min(1.0, max(0.0, (1.5 - mach) / 0.4))
    w = min(1.0, max(0.0, (alpha - 5.0) / 5.0)) * fade
    return 0.25 - (0.25 - 0.2053) * w


def basic(mach, alpha, sb):
    a = math.radians(alpha)
    cl_sub = 0.055 + 0.046 * min(alpha, 18) - 0.012 * max(0, alpha - 18)
    cd_sub = zero_lift_drag(mach) + subsonic_induced_drag(mach, alpha) * cl_sub ** 2
    cl_hyp = 1.8 * math.sin(a) ** 2 * math.cos(a) * math.copysign(1, alpha)
    cd_hyp = 0.04 + 1.8 * abs(math.sin(a)) ** 3
    # At entry angles of attack the published hypersonic fit of the orbiter (alpha in degrees,
    # reference area 249.9 m^2; L/D about 1.17 at 40 deg), blended in from 15 to 25 deg so that the
    # low angles of the ascent keep the Newtonian values.
    w_fit = min(1.0, max(0.0, (alpha - 15.0) / 10.0))
    cl_hyp = (1 - w_fit) * cl_hyp + w_fit * (-0.20704 + 0.029244 * alpha)
    cd_hyp = (1 - w_fit) * cd_hyp + w_fit * (0.07854 - 0.0061592 * alpha + 0.000621408 * alpha * alpha)
    cl = blend(mach, cl_sub, cl_hyp) - 0.0001 * sb
    cd = blend(mach, cd_sub, cd_hyp) + blend(mach, 0.0008, 0.0002) * sb
    trim = blend(mach, 8.0, 40.0)
    cm = -0.0012 * (alpha - trim) + 0.00005 * sb
    return cl, cd, cm


def elevon(mach, alpha, delta):
    dcl = blend(mach, 0.0075, 0.003) * delta
    dcd = 0.00012 * abs(delta)
    # Arm of the elevon's lift behind the moment reference, in chords. Subsonic, a deflected trailing
    # edge changes the pressure over the whole wing, so its lift acts near mid-wing (0.4). In
    # hypersonic flow the pressure rises on the deflected surface alone, so the lift acts on the
    # elevons themselves, about 9.7 m aft (hinge 8.5 m aft of the reference, plus half the elevon
    # chord): 0.8 chord. With the shorter arm the elevons could not damp the pitch-rate loop at the
    # 40 psf hand-over from the pitch jets.
    dcm = -blend(mach, 0.4, 0.8) * dcl
    return dcl, dcd, dcm


def bodyflap(mach, alpha, delta):
    dcl = blend(mach, 0.0025, 0.0015) * delta
    dcd = 0.00008 * abs(delta)
    dcm = -blend(mach, 0.0015, 0.001) * delta
    return dcl, dcd, dcm


def aileron(mach, alpha, mean):
    fade = 1.0 - 0.1 * abs(mean) / 20.0
    return 0.0, blend(mach, -0.0001, 0.0001), blend(mach, 0.0016, 0.0006) * fade


def horizontal(mach, alpha, beta, sb):
    cy = blend(mach, -0.014, -0.012) * beta
    cn = (blend(mach, 0.0010, 0.0004 - 0.00002 * alpha) + 0.000002 * sb) * beta
    cl = blend(mach, -0.0020, -0.0015) * beta
    return cy, cn, cl


def to_body(alpha, lift, drag):
    """Normal and axial coefficients that the loader turns back into lift and drag at alpha."""
    a = math.radians(alpha)
    return lift * math.cos(a) + drag * math.sin(a), -lift * math.sin(a) + drag * math.cos(a)


def fmt(values):
    return ",".join("%.6g" % (0.0 if abs(v) < 5e-12 else v) for v in values)


def three_d(axis, rows, columns, model, body_axes):
    lines = [fmt(columns)]
    for a in axis:
        for x in rows:
            outs = [model(a, x, c) for c in columns]
            first, second, third = ([o[k] for o in outs] for k in range(3))
            if body_axes:
                pairs = [to_body(x, l, d) for l, d in zip(first, second)]
                first, second = [p[0] for p in pairs], [p[1] for p in pairs]
            lines += [fmt([a, x]), fmt(first), fmt(second), fmt(third)]
    return lines


def main():
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "data", "Config")
    tables = {
        "Orvex_Aero.csv": three_d(MACH, ALPHA, SPEEDBRAKE, basic, True),
        "Orvex_Elevon.csv": three_d(MACH, ALPHA, ELEVON, elevon, True),
        "Orvex_BodyFlap.csv": three_d(MACH, ALPHA, BODYFLAP, bodyflap, True),
        "Orvex_Aileron.csv": three_d(MACH, ALPHA, MEAN_ELEVON, aileron, False),
    }
    horizontal_lines = [fmt(H_MACH),
                        "Orvex lateral aerodynamics: side force, yawing moment, rolling moment coefficients",
                        "Mach %g (block headers: speedbrake %%, angle of attack deg; columns: sideslip deg)"
                        % H_MACH[0]]
    for i, mach in enumerate(H_MACH):
        if i > 0:
            horizontal_lines += ["", "Mach %g" % mach]
        horizontal_lines += three_d(H_SPEEDBRAKE, H_ALPHA, H_BETA,
                                    lambda sb, alpha, beta, m=mach: horizontal(m, alpha, beta, sb), False)
    tables["Orvex_HorizontalAero.csv"] = horizontal_lines
    for name, lines in tables.items():
        with open(os.path.join(root, name), "w") as f:
            f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
