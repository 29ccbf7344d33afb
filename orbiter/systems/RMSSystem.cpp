// The arm's kinematics and joint drive. The end effector, brace, cameras and light are in
// RMSEndEffector.cpp.
#include "systems/RMSSystem.h"

#include <discsignals/BoundedText.h>
#include <math/VectorMath.h>
#include <orvex/oapi.h>
#include <orvex/scenario_numbers.h>

#include <algorithm>
#include <cmath>

#include "Atlantis.h"
#include "AtlantisGeometry.h"
#include "OrbiterWiring.h"

namespace {

constexpr std::size_t kTextLength = 255;
constexpr const char* kMeshName = "Orvex/RMS";
constexpr const char* kAttachmentID = "G";

const double kAxisSin = std::sin(RMS_AXIS_ANGLE_deg * RAD);
const double kAxisCos = std::cos(RMS_AXIS_ANGLE_deg * RAD);
const VECTOR3 kPitchAxis{kAxisCos, kAxisSin, 0.0};
const VECTOR3 kYawAxis{-kAxisSin, kAxisCos, 0.0};
const VECTOR3 kRollAxis{0.0, 0.0, 1.0};

struct JointSpec {
    double min_deg, max_deg;          //!< animation range
    double sweep_deg;                 //!< rotation of the animation from position 0 to 1
    double softMin_deg, softMax_deg;  //!< what the inverse kinematics may command
    double coarse_dps, vernier_dps;   //!< joint-drive rates
    double initialPos;                //!< the stowed pose the mesh is modelled in
    const VECTOR3* axis;
    const VECTOR3* ref;
};

// The soft range of the shoulder pitch starts at 0.6 and that of the elbow ends at -0.4, so
// neither contains the stowed 0. MoveEE therefore refuses poses that close to stowed, and the
// joint drive, which is held to the wider animation range, has to lift the arm out first. The
// negative sweep of the shoulder yaw turns it against its axis for a positive angle.
const std::array<JointSpec, RMSSystem::JOINT_COUNT> kJoints{{
    {-180.0, 180.0, -360.0, -177.4, 177.4, 1.27, 0.42, 0.5, &kYawAxis, &RMS_SY_JOINT},
    {-2.0, 145.0, 147.0, 0.6, 142.4, 1.27, 0.42, 0.0136, &kPitchAxis, &RMS_SP_JOINT},
    {-161.0, 2.4, 163.4, -157.6, -0.4, 1.78, 0.59, 0.985312, &kPitchAxis, &RMS_EP_JOINT},
    {-121.4, 121.4, 242.8, -116.4, 116.4, 2.64, 0.88, 0.5, &kPitchAxis, &RMS_WP_JOINT},
    {-121.3, 121.3, 242.6, -116.6, 116.6, 2.64, 0.88, 0.5, &kYawAxis, &RMS_WY_JOINT},
    {-447.0, 447.0, 894.0, -442.0, 442.0, 2.64, 0.88, 0.5, &kRollAxis, &RMS_EE_POS},
}};

double AngleOf(int joint, double position) {
    const JointSpec& j = kJoints[static_cast<std::size_t>(joint)];
    return j.min_deg + position * (j.max_deg - j.min_deg);
}

double PositionOf(int joint, double angle) {
    const JointSpec& j = kJoints[static_cast<std::size_t>(joint)];
    return (angle - j.min_deg) / (j.max_deg - j.min_deg);
}

bool ValidJoint(int joint) {
    return joint >= 0 && joint < RMSSystem::JOINT_COUNT;
}

bool Finite(const VECTOR3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

//! acos of a cosine that rounding may have pushed just past +-1.
double SafeAcos(double c) {
    return std::acos(std::clamp(c, -1.0, 1.0));
}

// Groups of the "Orvex/RMS" mesh that each motion carries (its children carry theirs).
UINT kRolloutGroups[] = {0, 1, 2};
UINT kShoulderYawGroups[] = {3};
UINT kShoulderPitchGroups[] = {4};
UINT kElbowGroups[] = {5};
UINT kWristPitchGroups[] = {6};
UINT kWristYawGroups[] = {7};
UINT kWristRollGroups[] = {8, 9};
UINT kElbowCamPanGroups[] = {10};
UINT kElbowCamTiltGroups[] = {11};

struct GroupList {
    UINT* groups;
    UINT count;
};
const std::array<GroupList, RMSSystem::JOINT_COUNT> kJointGroups{{{kShoulderYawGroups, 1},
                                                                  {kShoulderPitchGroups, 1},
                                                                  {kElbowGroups, 1},
                                                                  {kWristPitchGroups, 1},
                                                                  {kWristYawGroups, 1},
                                                                  {kWristRollGroups, 2}}};

//! Hand-controller deflections below this many volts are ignored.
constexpr double kHCDeadband_V = 0.05;
constexpr double kHCFull_V = 5.0;
//! [m/s] translation at full deflection, coarse and vernier.
constexpr double kTranslationRate = 0.6096, kTranslationRateVernier = 0.10668;
//! Below this the wrist's pointing direction lies along the shoulder-yaw plane's normal, where
//! the pitch plane of the wrist is undetermined.
constexpr double kSingularWrist = 0.001;
constexpr double kMinLength = 1e-9;

//! The joint's turn [rad] from the modelled pose at that angle, as the host turns it (the animation
//! sweep as the host stores it).
double TurnOf(int joint, double angle) {
    // Shoulder yaw at 90 degrees has position 0.75, so the turn is -360 * (0.75 - 0.5) = -90
    // degrees. The float rounding matches that in DefineAnimations; without it the computed chain
    // would differ slightly from the animated arm.
    const JointSpec& j = kJoints[static_cast<std::size_t>(joint)];
    const double sweep = static_cast<double>(static_cast<float>(j.sweep_deg * RAD));
    return sweep * (PositionOf(joint, angle) - j.initialPos);
}

VECTOR3 TurnAbout(const VECTOR3& p, const VECTOR3& ref, const VECTOR3& axis, double angle) {
    return ref + RotateVector(unit(axis), angle, p - ref);
}

//! Solves the n x n system a x = b in place (partial pivoting); false when it is singular.
template <std::size_t N>
bool Solve(std::array<std::array<double, N>, N>& a, std::array<double, N>& b) {
    for (std::size_t c = 0; c < N; ++c) {
        std::size_t pivot = c;
        for (std::size_t r = c + 1; r < N; ++r)
            if (std::fabs(a[r][c]) > std::fabs(a[pivot][c])) pivot = r;
        // Written as a negated comparison so that a NaN pivot fails too. Refine then keeps its
        // best angles so far.
        if (!(std::fabs(a[pivot][c]) > 1e-14)) return false;
        std::swap(a[c], a[pivot]);
        std::swap(b[c], b[pivot]);
        for (std::size_t r = c + 1; r < N; ++r) {
            const double f = a[r][c] / a[c][c];
            for (std::size_t k = c; k < N; ++k) a[r][k] -= f * a[c][k];
            b[r] -= f * b[c];
        }
    }
    // Back substitution from the last row up. The unsigned counter is tested before it is lowered,
    // so row 0 is still done. The solution ends up in b.
    for (std::size_t c = N; c-- > 0;) {
        for (std::size_t k = c + 1; k < N; ++k) b[c] -= a[c][k] * b[k];
        b[c] /= a[c][c];
    }
    return true;
}

}  // namespace

// ---- construction and geometry ----

RMSSystem::RMSSystem(AtlantisSubsystemDirector* director)
    : MPMSystem(director, wiring::kRMS.name, kMeshName, RMS_MESH_OFFSET, kAttachmentID) {
    for (int i = 0; i < JOINT_COUNT; ++i) {
        jointPos_[static_cast<std::size_t>(i)] = kJoints[static_cast<std::size_t>(i)].initialPos;
        jointAngle_[static_cast<std::size_t>(i)] = AngleOf(i, jointPos_[static_cast<std::size_t>(i)]);
    }
    const VECTOR3 tip = RMS_EE_POS;
    eePoints_[EE_TIP] = tip;
    // Directions are kept as points one unit from the tip, not as vectors, because the animation
    // turns points. Their differences from the tip give the current directions.
    eePoints_[EE_DIR] = tip + _V(0.0, 0.0, -1.0);
    eePoints_[EE_ROT] = tip + _V(-kAxisSin, kAxisCos, 0.0);
    eePoints_[EE_COUNTER_ROT] = tip + _V(kAxisSin, -kAxisCos, 0.0);
    eePoints_[EE_CAM] = RMS_EE_CAM_POS;
    eePoints_[EE_LIGHT] = RMS_EE_LIGHT_POS;
    camPoints_[CAM_POS] = RMS_ELBOW_CAM_POS;
    camPoints_[CAM_DIR] = RMS_ELBOW_CAM_POS + _V(0.0, 0.0, -1.0);
    ForwardKinematics(targetP_, targetDir_, targetR_);
    anim_joint_.fill(static_cast<UINT>(-1));
    grapple_.Set(AnimState::OPEN, 1.0);
    rigidize_.Set(AnimState::OPEN, 1.0);
    extend_.Set(AnimState::OPEN, 1.0);
    beaconPos_ = RMS_EE_LIGHT_POS;
}

RMSSystem::~RMSSystem() = default;

// Meant for directions, as it subtracts no origin. The stowed pointing direction (0, 0, -1)
// becomes (1, 0, 0), and kYawAxis becomes (0, 0, -1), which is up in a frame whose z points down.
VECTOR3 RMSSystem::ToArmFrame(const VECTOR3& v) {
    // Turn the arm's axes (19.48 degrees about z) onto the mesh axes, then x along the stowed arm
    // (aft), y to port and z down.
    const double xr = v.x * kAxisCos + v.y * kAxisSin;
    const double yr = -v.x * kAxisSin + v.y * kAxisCos;
    return _V(-v.z, -xr, -yr);
}

VECTOR3 RMSSystem::PointToArmFrame(const VECTOR3& p) {
    return ToArmFrame(p - RMS_SP_JOINT);
}

// Reads the pose back from the points the animation has turned, instead of computing it from the
// joint angles. R comes from the counter-rotation point, so in the modelled pose Dir is (1, 0, 0)
// and R is (0, 0, 1). MoveEE and Refine use the same convention.
void RMSSystem::ForwardKinematics(VECTOR3& P, VECTOR3& Dir, VECTOR3& R) const {
    P = PointToArmFrame(eePoints_[EE_TIP]);
    Dir = ToArmFrame(eePoints_[EE_DIR] - eePoints_[EE_TIP]);
    R = ToArmFrame(eePoints_[EE_COUNTER_ROT] - eePoints_[EE_TIP]);
}

// ---- joints ----

double RMSSystem::GetJointAngle(int joint) const {
    return ValidJoint(joint) ? jointAngle_[static_cast<std::size_t>(joint)] : 0.0;
}

double RMSSystem::GetJointPos(int joint) const {
    return ValidJoint(joint) ? jointPos_[static_cast<std::size_t>(joint)] : 0.0;
}

bool RMSSystem::SetJointPos(int joint, double position) {
    // The range test is negated so that a NaN is refused too. A position out of range is rejected,
    // not clamped.
    if (!ValidJoint(joint) || !(position >= 0.0 && position <= 1.0)) return false;
    const auto j = static_cast<std::size_t>(joint);
    jointPos_[j] = position;
    jointAngle_[j] = AngleOf(joint, position);
    // Before DefineAnimations there is no animation to set, so a pose set earlier is just stored
    // and DefineAnimations applies it later.
    if (animationsDefined_) GetVessel()->SetAnimation(anim_joint_[j], position);
    armData_[j].SetVoltage(static_cast<float>(jointAngle_[j] * 5.0 / 9999.0));
    armMoved_ = true;
    return true;
}

bool RMSSystem::SetJointAngle(int joint, double degrees) {
    if (!ValidJoint(joint)) return false;
    const double position = PositionOf(joint, degrees);
    // This tests the animation range, not the soft range, so the joint drive may go past the soft
    // limits. The angle is stored as given, not recomputed from the position.
    if (!(position >= 0.0 && position <= 1.0)) return false;
    const auto j = static_cast<std::size_t>(joint);
    jointPos_[j] = position;
    jointAngle_[j] = degrees;
    if (animationsDefined_) GetVessel()->SetAnimation(anim_joint_[j], position);
    armData_[j].SetVoltage(static_cast<float>(degrees * 5.0 / 9999.0));
    armMoved_ = true;
    return true;
}

int RMSSystem::GetSelectedJoint() const {
    for (int i = 0; i < JOINT_COUNT; ++i)
        if (jointSelect_[static_cast<std::size_t>(i)].IsSet()) return i;
    return -1;
}

bool RMSSystem::IsArmStowed() const {
    return std::all_of(jointAngle_.begin(), jointAngle_.end(),
                       [](double a) { return std::fabs(a) <= STOWED_TOLERANCE_deg; });
}

bool RMSSystem::ArmCanMove() const {
    if (!rmsSelect_.IsSet()) return false;
    // The brace and mrl_ hold a stowed arm. Once a joint is further from 0 than the tolerance,
    // neither is tested any more.
    if (IsArmStowed() && (shoulderBrace_ > BRACED_ABOVE || !mrl_.Open())) return false;
    if (GetPayload() && (payloadAttachedElsewhere_ || !IsPayloadFree())) return false;
    return true;
}

void RMSSystem::OnMRLLatched() {
    if (!IsArmStowed()) return;
    // Takes out the small remainder the stowed tolerance allowed, so a latched arm rests at
    // exactly 0.
    for (int i = 0; i < JOINT_COUNT; ++i) SetJointAngle(i, 0.0);
}

// ---- drive and hand control ----

void RMSSystem::DriveJoints(double simDT) {
    const double sense = drivePlus_.IsSet() ? 1.0 : driveMinus_.IsSet() ? -1.0 : 0.0;
    if (sense == 0.0) return;
    const int j = GetSelectedJoint();
    if (j >= 0) {
        const JointSpec& spec = kJoints[static_cast<std::size_t>(j)];
        const double rate = vernier_.IsSet() ? spec.vernier_dps : spec.coarse_dps;
        // SetJointAngle refuses a step past the animation range, so a joint may stop up to one
        // step short of its end. At the coarse rate the elbow moves 1.78 * 0.1 = 0.178 degrees in
        // 0.1 s.
        SetJointAngle(j, GetJointAngle(j) + sense * rate * simDT);
    }
    // Hand control works from the stored target, which the joint drive does not change. The flag
    // makes OnPostStep read the target anew; otherwise the next hand command would start from the
    // old pose.
    retarget_ = true;
}

// Turns the deflections into a small step of the target pose. Starting from the target rather than
// from the measured point keeps solver remainders from adding up.
void RMSSystem::HandControl(double simDT) {
    VECTOR3 r{}, t{};
    bool rotate = false, translate = false;
    for (int i = 0; i < 3; ++i) {
        const double v = rotHC_[static_cast<std::size_t>(i)].GetVoltage();
        if (std::fabs(v) > kHCDeadband_V) {
            r[i] += v / kHCFull_V * simDT * (vernier_.IsSet() ? RMS_EE_ROT_RATE_B : RMS_EE_ROT_RATE_A);
            rotate = true;
        }
    }
    VECTOR3 dir = targetDir_, rot = targetR_;
    if (rotate) ApplyRotationCommand(r, dir, rot);
    const double rate = vernier_.IsSet() ? kTranslationRateVernier : kTranslationRate;
    for (int i = 0; i < 3; ++i) {
        const double v = transHC_[static_cast<std::size_t>(i)].GetVoltage();
        if (std::fabs(v) > kHCDeadband_V) {
            // Deflection scales linearly: 2.5 V for 0.1 s at the coarse rate gives 0.5 * 0.1 *
            // 0.6096 = 0.0305 m.
            t[i] += v / kHCFull_V * simDT * rate;
            translate = true;
        }
    }
    if (translate) {
        VECTOR3 p = targetP_;
        ApplyTranslationCommand(t, p);
        // Both commands go into one call, so a refusal drops the rotation together with the
        // translation.
        MoveEE(p, dir, rot, simDT);
    } else if (rotate) {
        MoveEE(targetP_, dir, rot, simDT);
    }
}

void RMSSystem::ApplyTranslationCommand(const VECTOR3& t, VECTOR3& P) const {
    if (ModeLine(MODE_END_EE))
        P = targetP_ + t.x * targetDir_ + t.y * crossp(targetR_, targetDir_) + t.z * targetR_;
    else if (ModeLine(MODE_ORB_UNL))
        P = targetP_ + _V(t.x, t.y * kAxisCos + t.z * kAxisSin, t.z * kAxisCos - t.y * kAxisSin);
    else
        P = targetP_;
}

void RMSSystem::ApplyRotationCommand(const VECTOR3& r, VECTOR3& Dir, VECTOR3& R) const {
    if (ModeLine(MODE_END_EE)) {
        const VECTOR3 side = crossp(targetR_, targetDir_);
        // The columns are the effector's axes. Multiplying the turns on the right applies them
        // about those moving axes: r.x about y, then r.y about z, then r.z about x. The new Dir
        // and R are read back from columns 1 and 3.
        const MATRIX3 frame = _M(targetDir_.x, side.x, targetR_.x, targetDir_.y, side.y, targetR_.y,
                                 targetDir_.z, side.z, targetR_.z);
        const MATRIX3 m = MatrixMultiply(
            MatrixMultiply(MatrixMultiply(frame, GetRotationMatrixY(r.x)), GetRotationMatrixZ(r.y)),
            GetRotationMatrixX(r.z));
        Dir = _V(m.m11, m.m21, m.m31);
        R = _V(m.m13, m.m23, m.m33);
    } else if (ModeLine(MODE_ORB_UNL)) {
        // Into the orbiter's axes about x, turn there, and back.
        auto turn = [](const VECTOR3& v, double b) {
            return _V(v.x, v.y * std::cos(b) + v.z * std::sin(b), v.z * std::cos(b) - v.y * std::sin(b));
        };
        const double b = RMS_AXIS_ANGLE_deg * RAD;
        const VECTOR3 angles{r.z, r.x, r.y};
        Dir = turn(RotateVectorByEulerAngles(turn(targetDir_, -b), angles), b);
        R = turn(RotateVectorByEulerAngles(turn(targetR_, -b), angles), b);
    } else {
        Dir = targetDir_;
        R = targetR_;
    }
}

// Solves the joints in closed form, refines them and checks the six against the angle and speed
// limits before it moves the first one, so a pose is taken as a whole or not at all. P is in the
// arm frame, measured from the shoulder-pitch joint; the result tells whether the pose was taken.
bool RMSSystem::MoveEE(const VECTOR3& P, const VECTOR3& Dir, const VECTOR3& R, double simDT) {
    // Every refusal leaves the joints and the target as they were; no input reaches acos, atan2 or a
    // division unchecked, so no joint angle can become NaN.
    if (!(simDT > 0.0) || !Finite(P) || !Finite(Dir) || !Finite(R)) return false;
    const double dirLength = length(Dir), rotLength = length(R);
    if (!(dirLength > kMinLength) || !(rotLength > kMinLength)) return false;
    const VECTOR3 dir = Dir / dirLength, rot = R / rotLength;

    const VECTOR3 w = P - RMS_WY_EE_LENGTH * dir;            // wrist-yaw joint
    if (!(std::hypot(w.x, w.y) > kMinLength)) return false;  // wrist on the shoulder-yaw axis
    const double yaw = std::atan2(w.y, w.x);
    std::array<double, JOINT_COUNT> th{};
    // atan2 counts the other way from the joint: a wrist at x = y > 0 has a yaw of 45 and a joint
    // angle of -45 degrees.
    th[SHOULDER_YAW] = -yaw * DEG;
    const VECTOR3 n{std::sin(yaw), -std::cos(yaw), 0.0};
    // The wrist yaw is the lean of the pointing direction out of the arm's plane, whose normal is
    // n: a dot product of 0 gives 90 - 90 = 0, one of 0.5 gives 60 - 90 = -30 degrees.
    th[WRIST_YAW] = SafeAcos(dotp(n, dir)) * DEG - 90.0;

    const VECTOR3 k = crossp(n, dir);
    const double kLength = length(k);
    // kLength is the sine of the angle between n and dir, so the bound refuses directions within
    // about 0.06 degrees of the normal.
    if (!(kLength > kSingularWrist)) return false;  // singular wrist
    const VECTOR3 kh = k / kLength;
    double phi = SafeAcos(kh.z) * DEG;
    // acos has lost the sign. z points down in this frame, so a direction with positive z is a
    // pitch down and gets the minus.
    if (dir.z > 0.0) phi = -phi;

    th[WRIST_ROLL] = -SafeAcos(dotp(kh, rot)) * DEG;
    const VECTOR3 m = crossp(kh, rot);
    const double mLength = length(m);
    // The roll was first taken as negative; when kh x rot points along dir it is positive. At a
    // roll of 0 or 180 degrees the cross product vanishes, and the length test keeps it from being
    // a divisor.
    if (mLength > kMinLength && std::fabs(1.0 - dotp(m / mLength, dir)) <= 0.05)
        th[WRIST_ROLL] = -th[WRIST_ROLL];

    const VECTOR3 q = w - RMS_WP_WY_LENGTH * crossp(kh, n);  // wrist-pitch joint
    const double r = length(q);
    const double h = std::hypot(q.x, q.y);
    if (!(r > kMinLength)) return false;
    const double U = RMS_UPPER_ARM_LENGTH, L = RMS_LOWER_ARM_LENGTH;
    // Law of cosines for the triangle of shoulder, elbow and wrist. A straight arm, r = U + L,
    // gives cE = -1, an inner angle of 180 degrees and so an elbow of 0 before the two offsets.
    // Values beyond +-1 mean a wrist farther than U + L or nearer than |U - L|.
    const double cE = (r * r - U * U - L * L) / (-2.0 * U * L);
    if (!(std::fabs(cE) <= 1.0)) return false;  // out of reach
    th[ELBOW_PITCH] = std::acos(cE) * DEG - 180.0 - RMS_EP_ANGLE_OFFSET - RMS_SP_ANGLE_OFFSET;
    const double cS = (L * L - U * U - r * r) / (-2.0 * U * r);
    if (!(std::fabs(cS) <= 1.0)) return false;
    // The angle between the upper arm and the line to the wrist, plus the rise of that line; z
    // points down, hence the minus before atan2.
    th[SHOULDER_PITCH] = (std::acos(cS) - std::atan2(q.z, h)) * DEG + RMS_SP_ANGLE_OFFSET;
    // The three pitches add up to phi: with phi 0, a shoulder of 30 and an elbow of -50, the wrist
    // takes 0 - 30 + 50 = 20 degrees.
    th[WRIST_PITCH] = phi - th[SHOULDER_PITCH] - th[ELBOW_PITCH];

    // The closed form takes every joint on ideal axes through the shoulder point; the joints' pivots
    // lie up to 8 mm off them, so the pose is refined on the arm's own chain.
    Refine(th, P, dir, rot);
    for (int i = 0; i < JOINT_COUNT; ++i) {
        const JointSpec& spec = kJoints[static_cast<std::size_t>(i)];
        const double angle = th[static_cast<std::size_t>(i)];
        if (!std::isfinite(angle)) return false;
        if (angle < spec.softMin_deg || angle > spec.softMax_deg) {
            fw::WriteDebugLine("Error: joint %d reached angle limit %f", i, angle);
            return false;
        }
        // Measured against the current joint angle: 1 degree in 0.1 s is 10 deg/s. Near a singular
        // pose a small step of the tip can ask for a large joint turn, which this check stops.
        const double rate = std::fabs(angle - GetJointAngle(i)) / simDT;
        if (rate > JOINT_SPEED_LIMIT_dps) {
            fw::WriteDebugLine("Error: joint %d reached speed limit %f", i, rate);
            return false;
        }
    }
    // The soft ranges lie inside the animation ranges, so SetJointAngle does not refuse here and
    // the arm is not left half moved.
    for (int i = 0; i < JOINT_COUNT; ++i) SetJointAngle(i, th[static_cast<std::size_t>(i)]);
    targetP_ = P;
    targetDir_ = dir;
    targetR_ = rot;
    return true;
}

void RMSSystem::ChainPoints(const std::array<double, JOINT_COUNT>& th, VECTOR3& tip, VECTOR3& dirPoint,
                            VECTOR3& counterPoint) const {
    tip = RMS_EE_POS;
    dirPoint = RMS_EE_POS + _V(0.0, 0.0, -1.0);
    counterPoint = RMS_EE_POS + _V(kAxisSin, -kAxisCos, 0.0);
    // From the wrist roll inwards: turning the outer joints first lets each pivot and axis be used
    // where the mesh is modelled. In the other order an inner turn would already have moved the
    // outer pivots.
    for (int i = JOINT_COUNT; i-- > 0;) {
        const JointSpec& spec = kJoints[static_cast<std::size_t>(i)];
        const double angle = TurnOf(i, th[static_cast<std::size_t>(i)]);
        tip = TurnAbout(tip, *spec.ref, *spec.axis, angle);
        dirPoint = TurnAbout(dirPoint, *spec.ref, *spec.axis, angle);
        counterPoint = TurnAbout(counterPoint, *spec.ref, *spec.axis, angle);
    }
    // The rollout carries the whole arm, so it comes last. The mesh is modelled at rollout
    // position 1, where this turn is 0.
    const double rollout =
        static_cast<double>(static_cast<float>(RMS_ROLLOUT_SWEEP_deg * RAD)) * (rollout_.pos - 1.0);
    tip = TurnAbout(tip, RMS_ROLLOUT_PIVOT, kRollAxis, rollout);
    dirPoint = TurnAbout(dirPoint, RMS_ROLLOUT_PIVOT, kRollAxis, rollout);
    counterPoint = TurnAbout(counterPoint, RMS_ROLLOUT_PIVOT, kRollAxis, rollout);
}

// Improves th in place, starting from the closed form. A step is kept when it lowers the error, so
// the result is no worse than the start. It reports no failure; the limit checks in MoveEE judge
// the outcome.
void RMSSystem::Refine(std::array<double, JOINT_COUNT>& th, const VECTOR3& P, const VECTOR3& Dir,
                       const VECTOR3& R) const {
    using Residual = std::array<double, 9>;
    auto residual = [&](const std::array<double, JOINT_COUNT>& a) {
        VECTOR3 tip, dirPoint, counterPoint;
        ChainPoints(a, tip, dirPoint, counterPoint);
        const VECTOR3 e[3] = {PointToArmFrame(tip) - P, ToArmFrame(dirPoint - tip) - Dir,
                              ToArmFrame(counterPoint - tip) - R};
        Residual r{};
        for (std::size_t i = 0; i < 3; ++i)
            for (std::size_t k = 0; k < 3; ++k) r[3 * i + k] = e[i][static_cast<int>(k)];
        return r;
    };
    auto norm = [](const Residual& r) {
        double s = 0.0;
        for (double x : r) s += x * x;
        return std::sqrt(s);
    };
    std::array<double, JOINT_COUNT> best = th;
    Residual r = residual(best);
    double bestNorm = norm(r);
    constexpr double kStep_deg = 1e-6;
    for (int iteration = 0; iteration < 8 && bestNorm > 1e-12; ++iteration) {
        // Gauss-Newton on the nine residuals with a numerical Jacobian.
        std::array<Residual, JOINT_COUNT> jac{};
        for (std::size_t j = 0; j < JOINT_COUNT; ++j) {
            std::array<double, JOINT_COUNT> a = best;
            a[j] += kStep_deg;
            const Residual rj = residual(a);
            // Forward difference per degree. The joint is the first index, so jac[j] is one column
            // of the Jacobian.
            for (std::size_t k = 0; k < 9; ++k) jac[j][k] = (rj[k] - r[k]) / kStep_deg;
        }
        // The normal equations: n is J^T J and g is -J^T r. Solve replaces g by the step in
        // degrees.
        std::array<std::array<double, JOINT_COUNT>, JOINT_COUNT> n{};
        std::array<double, JOINT_COUNT> g{};
        for (std::size_t a = 0; a < JOINT_COUNT; ++a) {
            for (std::size_t b = 0; b < JOINT_COUNT; ++b)
                for (std::size_t k = 0; k < 9; ++k) n[a][b] += jac[a][k] * jac[b][k];
            for (std::size_t k = 0; k < 9; ++k) g[a] -= jac[a][k] * r[k];
        }
        if (!Solve(n, g)) break;
        std::array<double, JOINT_COUNT> next = best;
        for (std::size_t j = 0; j < JOINT_COUNT; ++j) next[j] += g[j];
        const Residual rn = residual(next);
        const double nextNorm = norm(rn);
        // A step that does not help ends the search with the best angles kept; the negation covers
        // a NaN error as well.
        if (!(nextNorm < bestNorm)) break;
        best = next;
        r = rn;
        bestNorm = nextNorm;
    }
    th = best;
}

// ---- animations ----

void RMSSystem::DefineAnimations() {
    if (animationsDefined_) return;
    Atlantis* sts = GetVessel();
    const UINT mesh = meshIndex_;
    auto rotate = [mesh](UINT* groups, UINT count, const VECTOR3& ref, const VECTOR3& axis,
                         double sweep_deg) {
        return new MGROUP_ROTATE(mesh, groups, count, ref, axis, static_cast<float>(sweep_deg * RAD));
    };
    anim_rollout_ = sts->CreateAnimation(1.0);
    ANIMATIONCOMPONENT_HANDLE parent = sts->AddManagedAnimationComponent(
        anim_rollout_, 0.0, 1.0,
        rotate(kRolloutGroups, 3, RMS_ROLLOUT_PIVOT, _V(0, 0, 1), RMS_ROLLOUT_SWEEP_deg));
    ANIMATIONCOMPONENT_HANDLE elbow = nullptr;
    for (int i = 0; i < JOINT_COUNT; ++i) {
        const auto j = static_cast<std::size_t>(i);
        const JointSpec& spec = kJoints[j];
        // Created at the pose the mesh and the points are modelled in; the loaded pose follows.
        anim_joint_[j] = sts->CreateAnimation(spec.initialPos);
        // A joint's component becomes the parent of the next one, so a shoulder turn carries the
        // parts further out. The order of kJoints is thus the order of the chain.
        parent = sts->AddManagedAnimationComponent(
            anim_joint_[j], 0.0, 1.0,
            rotate(kJointGroups[j].groups, kJointGroups[j].count, *spec.ref, *spec.axis, spec.sweep_deg),
            parent);
        if (i == ELBOW_PITCH) elbow = parent;
    }
    // The component below has a sweep of 0 and turns nothing itself; as a child of the wrist roll
    // it takes eePoints_ through the turns of the whole chain. ForwardKinematics, the light and
    // the end-effector camera depend on that.
    const ANIMATIONCOMPONENT_HANDLE wristRoll = parent;
    // The end-effector points ride on the wrist roll.
    sts->AddManagedAnimationComponent(anim_joint_[WRIST_ROLL], 0.0, 1.0,
                                      new MGROUP_ROTATE(LOCALVERTEXLIST, MAKEGROUPARRAY(eePoints_.data()),
                                                        EE_POINTS, RMS_EE_POS, _V(0, 0, 1), 0.0f),
                                      wristRoll);

    anim_camPan_ = sts->CreateAnimation(0.5);
    const ANIMATIONCOMPONENT_HANDLE pan =
        sts->AddManagedAnimationComponent(anim_camPan_, 0.0, 1.0,
                                          rotate(kElbowCamPanGroups, 1, RMS_ELBOW_CAM_PAN_REF,
                                                 RMS_ELBOW_CAM_PAN_AXIS, 2.0 * ELBOW_CAM_LIMIT_deg),
                                          elbow);
    anim_camTilt_ = sts->CreateAnimation(0.5);
    const ANIMATIONCOMPONENT_HANDLE tilt =
        sts->AddManagedAnimationComponent(anim_camTilt_, 0.0, 1.0,
                                          rotate(kElbowCamTiltGroups, 1, RMS_ELBOW_CAM_TILT_REF,
                                                 RMS_ELBOW_CAM_TILT_AXIS, 2.0 * ELBOW_CAM_LIMIT_deg),
                                          pan);
    sts->AddManagedAnimationComponent(
        anim_camTilt_, 0.0, 1.0,
        new MGROUP_ROTATE(LOCALVERTEXLIST, MAKEGROUPARRAY(camPoints_.data()), CAM_POINTS,
                          RMS_ELBOW_CAM_TILT_REF, RMS_ELBOW_CAM_TILT_AXIS, 0.0f),
        tilt);
    // Set before the calls below, because SetJointPos drives the animation only with this flag on.
    animationsDefined_ = true;

    sts->SetAnimation(anim_rollout_, rollout_.pos);
    for (int i = 0; i < JOINT_COUNT; ++i) SetJointPos(i, jointPos_[static_cast<std::size_t>(i)]);
    // The range of -170..170 degrees maps to 0..1: a pan of 0 gives 0.5, the position the
    // animation was created at, and 85 gives 255 / 340 = 0.75.
    sts->SetAnimation(anim_camPan_, (camPan_ + ELBOW_CAM_LIMIT_deg) / (2.0 * ELBOW_CAM_LIMIT_deg));
    sts->SetAnimation(anim_camTilt_, (camTilt_ + ELBOW_CAM_LIMIT_deg) / (2.0 * ELBOW_CAM_LIMIT_deg));
    camChanged_ = false;
    // The first post-step derives the point, the ready lines and the read-outs from the pose.
    armMoved_ = true;
    retarget_ = true;
}

// ---- realize and steps ----

void RMSSystem::Realize() {
    MPMSystem::Realize();
    auto& bm = *GetBundleManager();
    discsignals::ConnectPorts(bm,
                              {{wiring::kRMS, 4, braceRelease_},
                               {wiring::kRMS, 5, braceReleased_},
                               {wiring::kRMS, 6, rmsSelect_},
                               {wiring::kRMSSingleJoint, wiring::kRMSSingleJointFirstLine, drivePlus_},
                               {wiring::kRMSSingleJoint, wiring::kRMSSingleJointFirstLine + 1, driveMinus_},
                               {wiring::kRMSMode, wiring::kRMSModeLine, vernier_}});
    for (unsigned short i = 0; i < JOINT_COUNT; ++i)
        discsignals::ConnectPorts(bm, {{wiring::kRMSSingleJoint, i, jointSelect_[i]}});
    for (unsigned short i = 0; i < 3; ++i)
        discsignals::ConnectPorts(bm,
                                  {{wiring::kRMSHCInput, i, rotHC_[i]},
                                   {wiring::kRMSHCInput, static_cast<unsigned short>(3 + i), transHC_[i]}});
    for (unsigned short i = 0; i < MODE_LINES; ++i)
        discsignals::ConnectPorts(bm, {{wiring::kRMSMode, i, modes_[i]}});
    // Channels 0 to 5 carry the joint angles, 6 to 8 the tip position and 9 to 11 its attitude;
    // SetJointPos, SetJointAngle and UpdateArmData write by these numbers.
    for (unsigned short i = 0; i < armData_.size(); ++i)
        discsignals::ConnectPorts(bm, {{wiring::kRMSData, i, armData_[i]}});
    const discsignals::BundleSpec ee = wiring::kRMSEE;
    discsignals::ConnectPorts(bm, {{ee, 0, eeCapture_},
                                   {ee, 1, eeRelease_},
                                   {ee, 2, eeAuto_},
                                   {ee, 3, eeManual_},
                                   {ee, 4, eeRigidize_},
                                   {ee, 5, eeDerigidize_},
                                   {ee, 6, eeCaptured_},
                                   {ee, 7, eeExtended_},
                                   {ee, 8, eeClosed_},
                                   {ee, 9, eeOpen_},
                                   {ee, 10, eeRigidized_},
                                   {ee, 11, eeDerigidized_}});
    // Pan has minus before plus, tilt has plus before minus. The order is that of the wiring, so
    // the pairs must not be evened out.
    const discsignals::BundleSpec cam = wiring::kPLBDCameras[4];
    discsignals::ConnectPorts(bm, {{cam, 0, camPanMinus_},
                                   {cam, 1, camPanPlus_},
                                   {cam, 2, camTiltPlus_},
                                   {cam, 3, camTiltMinus_},
                                   {cam, 4, camLowRate_},
                                   {wiring::kPLBDLights, wiring::kPLBDLightsWithBulkhead, eeLightOn_}});
    DefineAnimations();
    // Comes after the ports are connected, since it ends with SetEELines, which drives them.
    RealizeEndEffector();
}

void RMSSystem::OnPreStep(double simT, double simDT, double mjd) {
    MPMSystem::OnPreStep(simT, simDT, mjd);
    SwitchLight();
    if (!(simDT > 0.0) || !rmsSelect_.IsSet()) return;
    // ArmCanMove gates the joints alone. The brace step below has to run while the arm is held,
    // since its release is part of what lets a stowed arm go.
    if (ArmCanMove()) {
        if (ModeLine(MODE_DIRECT) || ModeLine(MODE_SINGLE))
            DriveJoints(simDT);
        else
            HandControl(simDT);
    }
    EndEffectorStep(simDT);
    BraceStep(simDT);
    ElbowCameraStep(simDT);
}

void RMSSystem::UpdateArmData() {
    const VECTOR3& tip = eePoints_[EE_TIP];
    constexpr double kInches = 12.0 / 0.3048;
    const VECTOR3& s = RMS_SP_JOINT;
    // Mesh z, x and -y become the x, y and z sent out, in inches from the shoulder-pitch joint and
    // shifted by fixed offsets. With the tip on that joint x is -688.9, which goes out as -0.344
    // V.
    const double x = (tip.z - s.z) * kInches - 688.9;
    const double y = (tip.x - s.x) * kInches - 108.0;
    const double z = -(tip.y - s.y) * kInches - 445.0;
    armData_[6].SetVoltage(static_cast<float>(x / 2000.0));
    armData_[7].SetVoltage(static_cast<float>(y / 2000.0));
    armData_[8].SetVoltage(static_cast<float>(z / 2000.0));
    const VECTOR3 u = tip - eePoints_[EE_DIR];
    const VECTOR3 v = eePoints_[EE_ROT] - tip;
    const VECTOR3 w = crossp(v, u);
    VECTOR3 e = GetEulerAnglesXYZ(_M(w.x, w.y, w.z, v.x, v.y, v.z, u.x, u.y, u.z));
    e.x = -e.x;
    for (int i = 0; i < 3; ++i) {
        // Angles go out as 0..360 degrees: -90 becomes 270 and 0.135 V.
        if (e[i] < 0.0) e[i] += 2.0 * PI;
        armData_[static_cast<std::size_t>(9 + i)].SetVoltage(static_cast<float>(e[i] * DEG / 2000.0));
    }
}

void RMSSystem::OnPostStep(double, double, double) {
    if (jointAngleDisplay_)
        fw::WriteDebugLine("SY:%f SP:%f EP:%f WP:%f WY:%f WR:%f", jointAngle_[0], jointAngle_[1],
                           jointAngle_[2], jointAngle_[3], jointAngle_[4], jointAngle_[5]);
    // The pedestals carry the arm: a rollout moves the end effector as a joint does.
    const bool rolled = rolloutMoved_;
    rolloutMoved_ = false;
    if (armMoved_ || rolled) MoveLight();
    if (armMoved_ || rolled) {
        if (GetOwnAttachment())
            GetVessel()->VESSEL::SetAttachmentParams(
                GetOwnAttachment(), eePoints_[EE_TIP] + GetVessel()->GetOrbiterCoGOffset() + meshOffset_,
                eePoints_[EE_DIR] - eePoints_[EE_TIP], eePoints_[EE_ROT] - eePoints_[EE_TIP]);
        auto stowed = [this](int j) {
            return std::fabs(jointAngle_[static_cast<std::size_t>(j)]) <= STOWED_TOLERANCE_deg;
        };
        // The ready lines build on each other: mid needs the shoulder stowed as well, and aft
        // needs the six joints. A bent shoulder thus clears the three lines even when the wrist is
        // straight.
        const bool fwd = stowed(SHOULDER_YAW) && stowed(SHOULDER_PITCH);
        const bool mid = fwd && stowed(ELBOW_PITCH);
        const bool aft = mid && stowed(WRIST_PITCH) && stowed(WRIST_YAW) && stowed(WRIST_ROLL);
        mrlReady_[0].SetLine(fwd);
        mrlReady_[1].SetLine(mid);
        mrlReady_[2].SetLine(aft);
        UpdateCameraView();
        UpdateArmData();
    }
    if (armMoved_) {
        // The target is read here and not in the joint drive, because by now the points belong to
        // the new pose.
        if (retarget_) {
            ForwardKinematics(targetP_, targetDir_, targetR_);
            if (!firstPostStep_) retarget_ = false;
        }
        // On the first post-step both flags stay set, so the work is done once more in the second.
        if (!firstPostStep_) armMoved_ = false;
    } else if (camChanged_) {
        // While the arm moves this branch waits; camChanged_ stays set, so the camera motion is
        // shown later and not lost.
        GetVessel()->SetAnimation(anim_camPan_,
                                  (camPan_ + ELBOW_CAM_LIMIT_deg) / (2.0 * ELBOW_CAM_LIMIT_deg));
        GetVessel()->SetAnimation(anim_camTilt_,
                                  (camTilt_ + ELBOW_CAM_LIMIT_deg) / (2.0 * ELBOW_CAM_LIMIT_deg));
        if (cameraMode_ == 2) UpdateElbowCamera();
        camChanged_ = false;
    }
    const bool internal = oapiCameraInternal();
    // The camera updates do nothing in an external view, so the return to the internal one has to
    // catch up.
    if (internal && !wasInternalCamera_) UpdateCameraView();
    wasInternalCamera_ = internal;
    firstPostStep_ = false;
}

void RMSSystem::ToggleJointAngleDisplay() {
    jointAngleDisplay_ = !jointAngleDisplay_;
    // Clears the last text, since OnPostStep no longer overwrites it.
    if (!jointAngleDisplay_) fw::WriteDebugLine("%s", "");
}

// ---- scenario ----

bool RMSSystem::OnParseLine(const char* line) {
    if (!line) return false;
    if (fw::StartsWithNoCase(line, "ARM_STATUS")) {
        std::array<double, JOINT_COUNT> pos{};
        // 10 is the length of "ARM_STATUS". Reading into a local array first keeps a bad line from
        // changing some of the joints.
        if (!orvex::ReadScenarioNumbers(line + 10, pos.data(), JOINT_COUNT, {0.0, 1.0})) {
            fw::WriteLog(kTextLength, "(%s) Bad line \"%s\": six joint positions 0..1 wanted; arm pose kept.",
                         GetIdentifier().c_str(), line);
            return true;
        }
        // The scenario counts the elbow from the other end: the stowed 0.985312 is written as
        // 0.014688. OnSaveState applies the same reversal, so the two must change together.
        pos[ELBOW_PITCH] = 1.0 - pos[ELBOW_PITCH];
        for (int i = 0; i < JOINT_COUNT; ++i) SetJointPos(i, pos[static_cast<std::size_t>(i)]);
        armMoved_ = true;
        retarget_ = true;
        return true;
    }
    if (ParseEndEffectorLine(line)) return true;
    return MPMSystem::OnParseLine(line);
}

void RMSSystem::OnSaveState(FILEHANDLE scn) const {
    std::array<double, JOINT_COUNT> pos = jointPos_;
    pos[ELBOW_PITCH] = 1.0 - pos[ELBOW_PITCH];
    oapiWriteScenario_string(
        scn, "ARM_STATUS",
        orvex::FormatScenarioNumbers({pos[0], pos[1], pos[2], pos[3], pos[4], pos[5]}).c_str());
    SaveEndEffector(scn);
    MPMSystem::OnSaveState(scn);
}
