#!/usr/bin/env python3
"""Joint angles of the port manipulator arm for the payload-bay job (Scripts/Orvex/PayloadBayArm.lua).

The arm is a chain of six rotations about axes through the joint points of the stowed arm (orbiter
mesh coordinates, metres): shoulder yaw, shoulder pitch, elbow, wrist pitch, wrist yaw, wrist roll.
A point of the end effector is carried through the chain from the innermost joint outwards, each
rotation right-handed about its axis through its point, as the host's animation chain carries it.
Joint angles are the ones panel A8 shows; the shoulder-yaw animation turns the other way round.

For a payload latched on a latch group at bay position Z (its grapple fixture FIXTURE_ABOVE_LATCH
above the latch point, pointing up, its rotation vector towards the tail), the script solves by damped
least squares for the pose that puts the end effector's tip on the fixture, pointing straight down,
its rotation vector along the fixture's (so that a grapple does not turn the payload), and for the
lift-out pose, the same hand LIFT metres higher. It prints both, the lowest tip height along the
single-joint path from the stowed arm to the grapple pose and from there to the lift-out pose (joints
in the orders the job drives them), and what panel A8's POSITION read-out shows (inches).

Usage: arm_poses.py [Z_m [LIFT_m]]     (defaults 0 and 4.5)
Python 3 standard library only.
"""
import math
import sys

A = math.radians(19.48)  # tilt of the arm's joint axes about the bay axis
AP = (math.cos(A), math.sin(A), 0.0)  # pitch joints
AY = (-math.sin(A), math.cos(A), 0.0)  # yaw joints
SHOULDER_YAW_REF = (-2.747, 1.771, 9.47)
SHOULDER = (-2.866, 2.131, 9.47)
ELBOW = (-2.809, 1.97, 3.01)
WRIST_PITCH = (-2.867, 2.132, -4.02)
WRIST_YAW = (-2.867, 2.132, -4.58)
TIP = (-2.8657, 2.1299, -5.9)
# (axis, point, sign of the animation against the angle, angle of the stowed pose)
JOINTS = [
    (AY, SHOULDER_YAW_REF, -1.0, 0.0),
    (AP, SHOULDER, 1.0, -2.0 + 0.0136 * 147.0),
    (AP, ELBOW, 1.0, -161.0 + 0.985312 * 163.4),
    (AP, WRIST_PITCH, 1.0, 0.0),
    (AY, WRIST_YAW, 1.0, 0.0),
    ((0.0, 0.0, 1.0), TIP, 1.0, 0.0),
]
NAMES = ["SY", "SP", "EP", "WP", "WY", "WR"]
SOFT = [(-177.4, 177.4), (0.6, 142.4), (-157.6, -0.4), (-116.4, 116.4), (-116.6, 116.6), (-442, 442)]
RATE = [1.27, 1.27, 1.78, 2.64, 2.64, 2.64]  # [deg/s] coarse single-joint drive

LATCH_Y = -1.8  # latch point height of the latch groups
FIXTURE_ABOVE_LATCH = 3.0  # payload: latch point 1.5 m under its centre, grapple fixture 1.5 m above


def add(a, b):
    return tuple(x + y for x, y in zip(a, b))


def sub(a, b):
    return tuple(x - y for x, y in zip(a, b))


def scale(a, s):
    return tuple(x * s for x in a)


def dot(a, b):
    return sum(x * y for x, y in zip(a, b))


def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def rotate(p, axis, ref, deg):
    k = scale(axis, 1.0 / math.sqrt(dot(axis, axis)))
    v = sub(p, ref)
    c, s = math.cos(math.radians(deg)), math.sin(math.radians(deg))
    return add(ref, add(add(scale(v, c), scale(cross(k, v), s)), scale(k, dot(k, v) * (1.0 - c))))


def carry(p, angles):
    for j in reversed(range(6)):
        axis, ref, sign, stowed = JOINTS[j]
        p = rotate(p, axis, ref, sign * (angles[j] - stowed))
    return p


def hand(angles):
    """Tip, pointing direction and rotation vector of the end effector."""
    tip = carry(TIP, angles)
    direction = sub(carry(add(TIP, (0.0, 0.0, -1.0)), angles), tip)
    rotation = sub(carry(add(TIP, (-math.sin(A), math.cos(A), 0.0)), angles), tip)
    return tip, direction, rotation


def residual(angles, tip, direction, rotation):
    t, d, r = hand(angles)
    return list(sub(t, tip)) + [3.0 * x for x in sub(d, direction)] + [3.0 * x for x in sub(r, rotation)]


def solve_linear(m, b):
    n = len(b)
    m = [row[:] + [b[i]] for i, row in enumerate(m)]
    for c in range(n):
        p = max(range(c, n), key=lambda i: abs(m[i][c]))
        m[c], m[p] = m[p], m[c]
        for i in range(n):
            if i != c:
                f = m[i][c] / m[c][c]
                m[i] = [x - f * y for x, y in zip(m[i], m[c])]
    return [m[i][n] / m[i][i] for i in range(n)]


def solve(guess, tip, direction, rotation):
    q = list(guess)
    for _ in range(200):
        f = residual(q, tip, direction, rotation)
        if math.sqrt(dot(f, f)) < 1e-10:
            break
        jac = []
        for j in range(6):
            dq = list(q)
            dq[j] += 1e-6
            jac.append([(a - b) / 1e-6 for a, b in zip(residual(dq, tip, direction, rotation), f)])
        jtj = [[dot(jac[i], jac[k]) + (1e-6 if i == k else 0.0) for k in range(6)] for i in range(6)]
        step = solve_linear(jtj, [-dot(jac[i], f) for i in range(6)])
        q = [a + b for a, b in zip(q, step)]
    f = residual(q, tip, direction, rotation)
    return q, math.sqrt(dot(f, f))


def position_inches(tip):
    """End-effector position as panel A8's POSITION read-out shows it (X, Y, Z)."""
    k = 12.0 / 0.3048
    return ((tip[2] - SHOULDER[2]) * k - 688.9, (tip[0] - SHOULDER[0]) * k - 108.0, -(tip[1] - SHOULDER[1]) * k - 445.0)


def show(title, q):
    tip, d, r = hand(q)
    print(title)
    print("  angles  " + "  ".join("%s %9.4f" % (n, a) for n, a in zip(NAMES, q)))
    print("  tip     %8.4f %8.4f %8.4f   dir %6.3f %6.3f %6.3f   rot %6.3f %6.3f %6.3f" % (tip + d + r))
    print("  A8 POSITION  %9.4f %9.4f %9.4f" % position_inches(tip))
    for n, a, (lo, hi) in zip(NAMES, q, SOFT):
        if not lo <= a <= hi:
            print("  WARNING: %s outside its soft limits" % n)


# Joint orders of the job: from the stowed arm over the fixture (the shoulder raises the arm off the
# sill first, the wrist rolls before it pitches down onto the fixture), and from the fixture up (the
# hand stays within 0.7 m of the line above the fixture). Lowering drives the lift order backwards.
APPROACH = [1, 0, 2, 5, 4, 3]
LIFT_ORDER = [4, 1, 0, 3, 2, 5]


def path(start, end, order):
    """Lowest tip height and widest sideways offset of the tip while the joints move one by one."""
    q = list(start)
    lowest, widest = 1e9, 0.0
    for j in order:
        s = q[j]
        for i in range(101):
            q[j] = s + (end[j] - s) * i / 100.0
            tip = hand(q)[0]
            lowest, widest = min(lowest, tip[1]), max(widest, abs(tip[0]))
    seconds = sum(abs(end[j] - start[j]) / RATE[j] for j in order)
    return lowest, widest, seconds


def reach(guess, tip, direction, rotation):
    q, err = solve(guess, tip, direction, rotation)
    q[5] = (q[5] + 180.0) % 360.0 - 180.0
    inside = all(lo <= a <= hi for a, (lo, hi) in zip(q, SOFT))
    return q if err < 1e-6 and inside else None


def main():
    z = float(sys.argv[1]) if len(sys.argv) > 1 else 0.0
    lift = float(sys.argv[2]) if len(sys.argv) > 2 else 4.5
    fixture = (0.0, LATCH_Y + FIXTURE_ABOVE_LATCH, z)
    down, aft = (0.0, -1.0, 0.0), (0.0, 0.0, -1.0)
    poses = [reach(g, fixture, down, aft) for g in ([20, 40, -80, -40, 0, 0], [10, 30, -60, -60, 0, 90])]
    poses = [q for q in poses if q is not None]
    if not poses:
        sys.exit("no pose within the soft limits reaches the fixture at z = %g m" % z)
    grapple = min(poses, key=lambda q: sum(map(abs, q)))
    show("grapple (fixture at %.3f %.3f %.3f)" % fixture, grapple)
    lowest, widest, seconds = path([0.0] * 6, grapple, APPROACH)
    print("  from the stowed arm, joints %s: lowest tip y %.3f, %.0f s of drive" %
          (" ".join(NAMES[j] for j in APPROACH), lowest, seconds))
    lifted = reach(grapple, add(fixture, (0.0, lift, 0.0)), down, aft)
    if lifted is None:
        sys.exit("the lift-out pose is out of reach")
    show("lifted %.2f m (latch point of the payload at y = %.3f)" % (lift, LATCH_Y + lift), lifted)
    lowest, widest, seconds = path(grapple, lifted, LIFT_ORDER)
    print("  from the grapple pose, joints %s: lowest tip y %.3f, tip at most %.3f m off the bay's"
          " centre line, %.0f s of drive" % (" ".join(NAMES[j] for j in LIFT_ORDER), lowest, widest, seconds))


if __name__ == "__main__":
    main()
