/*
 * Steers a two-stage ascent from major mode 102 to the hand-over into 104, turning sensed state
 * into body rates, engine gimbal angles and throttle commands. A mode change sets the targets, and
 * each pre-step then senses the vessel and runs the step of the current stage. First stage flies a
 * pitch table against air speed; second stage solves closed-loop steering at intervals and reuses
 * the result between updates. The throttle step follows the orbit state it depends on, since
 * acceleration and velocity drive the 3 g limit and cut-off. Once the engines read as off, second
 * stage becomes the tank separation sequence.
 */
#include "gpcsw/AscentGuidance.h"

#include <discsignals/BoundedText.h>
#include <discsignals/DiscreteBundle.h>
#include <math/Interpolation.h>
#include <orvex/oapi.h>
#include <orvex/vessel.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Atlantis.h"
#include "gpcsw/SSME_SOP.h"
#include "gpcsw/SimpleGPCSystem.h"
#include "mission/Mission.h"

namespace dps {

namespace {

constexpr unsigned int kFirstStage = 102;
constexpr unsigned int kSecondStage = 103;
constexpr unsigned int kOrbitInsertion = 104;
constexpr double kMaxRatedThrottle_pct = 109.0;

// First-stage pitch profile: air speed [ft/s] and target pitch [deg], in increasing speed.
constexpr double kProfileSpeed_ft_s[] = {0,    127,  341,  414,  493,  571,  678,  747,  846,  932,
                                         1068, 1149, 1304, 1382, 1463, 1550, 1693, 1797, 2027, 2154,
                                         2286, 2353, 2421, 2746, 3019, 3157, 3350, 3573, 3950, 5000};
constexpr double kProfilePitch_deg[] = {90.0, 70.5, 70.1, 70.0, 69.7, 69.4, 68.6, 67.8, 66.2, 64.4,
                                        62.1, 61.1, 59.0, 58.2, 57.8, 57.1, 54.7, 52.9, 48.7, 46.4,
                                        43.0, 42.0, 41.6, 38.6, 36.3, 35.3, 33.9, 32.4, 29.8, 22.6};
// Speeds and pitches are paired by index, so a row added to one table must be added to the other.
static_assert(std::size(kProfileSpeed_ft_s) == std::size(kProfilePitch_deg));

// The table is converted to m/s once, on the first call, because the sensors give air speed in
// metric units; 127 ft/s becomes about 38.7 m/s.
const std::vector<double>& ProfileSpeeds() {
    static const std::vector<double> speeds = [] {
        std::vector<double> v;
        for (double s : kProfileSpeed_ft_s) v.push_back(s / AscentGuidance::FEET_PER_METRE);
        return v;
    }();
    return speeds;
}
const std::vector<double>& ProfilePitches() {
    static const std::vector<double> pitches(std::begin(kProfilePitch_deg), std::end(kProfilePitch_deg));
    return pitches;
}

// First stage.
constexpr double kVerticalPitchGain = 0.48;  //!< [deg/s per deg]
constexpr double kVerticalPitchLimit_deg_s = 10.0;
constexpr double kVerticalRoll_deg_s = 8.0;
// Vertical roll runs at a fixed rate rather than in proportion to the error, so this band is what
// stops it from switching back and forth around the target heading.
constexpr double kHeadingDeadband_rad = 1.0 * RAD;
constexpr double kPitchLimit_deg_s = 2.5;
constexpr double kYawGain = 0.25;
constexpr double kYawLimit_deg_s = 8.0;
constexpr double kYawSteeringPitch_deg = 60.0;  //!< first stage: yaw steering only above this pitch
constexpr double kRollGain = 0.5;
constexpr double kRollLimit_deg_s = 12.0;

// Second stage.
constexpr double kPitchBaseGain = 0.5;
constexpr double kSecondYawGain = 0.5;
constexpr double kSecondYawLimit_deg_s = 2.5;
constexpr double kHeadsDownRollGain = 2.5;
constexpr double kHeadsDownRollLimit_deg_s = 5.0;
constexpr double kHeadsUpRoll_deg_s = 5.0;  //!< while the bank is beyond kHeadsUpWide_deg
constexpr double kHeadsUpWide_deg = 20.0;
constexpr double kHeadsUpRollGain = 0.5;
constexpr double kHeadsUpRollLimit_deg_s = 2.0;
constexpr double kHeadsUpSteer_deg = 2.5;  //!< beyond this bank pitch and yaw follow the roll

// Main-engine gimbal mixing limits [deg].
constexpr double kSSMEPitchYawLimit_deg = 8.0;
constexpr double kSSMERoll1Gain = 0.75, kSSMERoll1Limit_deg = 8.0;
// The two roll paths have separate limits, applied before they are added to pitch and yaw in
// SSMEGimbals.
constexpr double kSSMERoll2Gain = 2.5, kSSMERoll2Limit_deg = 7.0;

// Booster gimbal controllers: proportional, derivative, integral gains.
struct Gains {
    double kp, kd, ki;
};
// The integral gains are zero, so a lasting rate error builds up no gimbal offset.
constexpr Gains kSRBPitchGains{-0.5, -0.05, 0.0};
constexpr Gains kSRBYawGains{-0.5, -0.05, 0.0};
//! Opposite roll gains: a roll error becomes differential booster pitch.
constexpr Gains kSRBRollGains[2] = {{0.75, 0.05, 0.0}, {-0.75, -0.05, 0.0}};

PIDController Make(const Gains& g) {
    PIDController pid(0.0, 0.0, 0.0);
    pid.SetGains(g.kp, g.kd, g.ki);
    return pid;
}

//! A bank [deg] as the offset from heads-down (bank +-180).
double HeadsDownError(double bank_deg) {
    // Heads-down is zero from both sides: a bank of 170 gives -10 and -170 gives 10, so the roll
    // law takes the short way to 180. A bank of exactly 0 falls in the second case and gives 180.
    return bank_deg > 0.0 ? bank_deg - 180.0 : bank_deg + 180.0;
}

bool Finite(std::initializer_list<double> values) {
    return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

}  // namespace

AscentGuidance::AscentGuidance(SimpleGPCSystem* system)
    : SimpleGPCSoftware(system, "AscentGuidance"),
      srbPitch_{Make(kSRBPitchGains), Make(kSRBPitchGains)},
      srbYaw_{Make(kSRBYawGains), Make(kSRBYawGains)},
      srbRoll_{Make(kSRBRollGains[0]), Make(kSRBRollGains[1])} {}

AscentGuidance::~AscentGuidance() = default;

void AscentGuidance::Realize() {
    // Stays null when no such software is found or it has another type; the request methods then
    // do nothing and ChamberPressure reads 0.
    sop_ = dynamic_cast<SSME_SOP*>(FindSoftware("SSME_SOP"));
    Atlantis* sts = STS();
    if (sts == nullptr) return;
    // The ports have to be connected before the auto-throttle line is set below, or the set would
    // have no line to act on.
    discsignals::ConnectPorts(*sts->GetBundleManager(), Ports());
    autoThrottleOut_.SetLine();
}

bool AscentGuidance::OnMajorModeChange(unsigned int newMajorMode) {
    if (STS() == nullptr) return false;
    // Stored for modes this class does not fly too, so that OnPreStep stops stepping once the
    // system leaves second stage.
    majorMode_ = newMajorMode;
    firstStepInMode_ = true;
    if (newMajorMode == kFirstStage) {
        const Sensors s = Sense();
        InitialiseTargets(s);
        // Entered at lift-off none is passed; a scenario saved in first stage has flown those it is past,
        // and its engines run at (or toward) the level the last of them set.
        if (targetsSet_ && s.airspeed_m_s >= MAX_THROTTLE_POINT_m_s) {
            maxThrottlePassed_ = true;
            // Flags already set stay set. Marking the points as passed keeps StepThrottle from
            // commanding them again one after another after a load.
            throttleDownPassed_ = throttleDownPassed_ || s.airspeed_m_s >= targets_.throttleDown_m_s;
            throttleUpPassed_ = throttleUpPassed_ || s.airspeed_m_s >= targets_.throttleUp_m_s;
            // Between the throttle-down and throttle-up speeds the engines belong in the bucket;
            // before the first or after the second they run at the mission maximum.
            throttle_pct_ =
                throttleDownPassed_ && !throttleUpPassed_ ? BUCKET_THROTTLE_pct : targets_.maxThrottle_pct;
        }
        return true;
    }
    if (newMajorMode == kSecondStage) {
        const Sensors s = Sense();
        // Starts the settling period during which Steering() holds the commanded rates at zero.
        mm103Start_s_ = s.met_s;
        // A scenario saved in second stage brings no targets and no throttle state along.
        if (!targetsSet_) {
            InitialiseTargets(s);
            // The level cannot be taken here because the host's thrusters may not carry the loaded
            // values yet; StepThrottle takes it on a later step.
            adoptEngineLevel_ = true;
        }
        return true;
    }
    return false;
}

void AscentGuidance::OnPreStep(double, double simDT, double) {
    if (majorMode_ != kFirstStage && majorMode_ != kSecondStage) return;
    Sensors s;
    // Just the attitude group is read here; second stage adds further groups to the same structure
    // when it needs them.
    Sense(s, READ_ATTITUDE);
    if (majorMode_ == kFirstStage)
        StepFirstStage(s, simDT);
    else
        StepSecondStage(s, simDT);
    // Cleared after the step, so the whole first step after a mode entry still sees it set and
    // distrusts the thrust level.
    firstStepInMode_ = false;
}

// ---- vessel and engine program ----

void AscentGuidance::Sense(Sensors& s, unsigned readings) const {
    // Reads the groups named by the bit mask and leaves the other fields as they were, so repeated
    // calls can fill one structure in stages. Without a vessel nothing is changed.
    Atlantis* sts = STS();
    if (sts == nullptr) return;
    if (readings & READ_ATTITUDE) {
        s.met_s = sts->GetMET();
        s.airspeed_m_s = sts->GetAirspeed();
        s.pitch_deg = sts->GetPitch() * DEG;
        // The steering laws count bank positive with the port wing down; the host counts it the other way.
        s.bank_deg = -sts->GetBank() * DEG;
        // Pointing up, the nose has no heading: the starboard axis tells where the vessel faces.
        if (s.pitch_deg >= X_AXIS_HEADING_PITCH_deg) {
            VECTOR3 x;
            sts->HorizonRot(_V(1.0, 0.0, 0.0), x);
            // The horizon frame has x east and z north, so atan2(x, z) is the compass direction of
            // the starboard axis. Flying heads-down, that wing is to the left of the track, hence
            // the added quarter turn: starboard pointing north gives a heading of 90 degrees,
            // east.
            s.heading_rad = std::atan2(x.x, x.z) + PI05;
            if (s.heading_rad >= PI2) s.heading_rad -= PI2;
        } else {
            s.heading_rad = sts->GetYaw();
        }
        VECTOR3 w;
        sts->GetAngularVel(w);
        s.angularVel_deg_s = w * DEG;
        s.thrustLevel_pct = sts->GetSSMEThrustLevel(0);
    }
    // The guidance group needs the velocity as well, because the horizon velocity further down is
    // derived from it; this block must stay ahead of that one.
    if (readings & (READ_ORBIT | READ_GUIDANCE)) {
        if (OBJHANDLE body = sts->GetSurfaceRef()) {
            sts->GetRelativePos(body, s.position_m);
            sts->GetRelativeVel(body, s.velocity_m_s);
        }
    }
    if (readings & READ_ORBIT) s.ssmeThrust_N = sts->CalcNetSSMEThrust();
    if (readings & (READ_ORBIT | READ_SEPARATION)) s.mass_kg = sts->GetMass();
    if (readings & READ_GUIDANCE) {
        MATRIX3 R;
        sts->GetRotationMatrix(R);
        // The transposed rotation takes the velocity from the global frame into the vessel frame,
        // and HorizonRot then takes it into the local horizon frame.
        sts->HorizonRot(tmul(R, s.velocity_m_s), s.horizonVelocity_m_s);
        double longitude = 0.0, radius = 0.0;
        sts->GetEquPos(longitude, s.latitude_rad, radius);
        s.ssmeIsp_m_s = sts->GetSSMEISP();
    }
    if (readings & (READ_GUIDANCE | READ_HEADS_UP))
        sts->CalcSSMEThrustAngles(s.thrustPitch_deg, s.thrustYaw_deg);
    if (readings & READ_HEADS_UP) sts->GetHorizonAirspeedVector(s.horizonAirspeed_m_s);
    if (readings & READ_SEPARATION) {
        VECTOR3 thrust;
        sts->GetThrustVector(thrust);
        s.thrustY_N = thrust.y;
        s.hasTank = sts->HasTank();
    }
}

const mission::Mission* AscentGuidance::GetMission() const {
    const Atlantis* sts = STS();
    return sts ? sts->GetMission() : nullptr;
}

void AscentGuidance::RequestThrottle(double level_pct) {
    if (sop_) sop_->SetThrottleCommand(level_pct);
}

void AscentGuidance::RequestMECO() {
    if (sop_) sop_->SetMECOCommand();
}

void AscentGuidance::RequestShutdown(int engine) {
    if (!sop_) return;
    // Enable and shutdown go out together, enable first, so a pushbutton press needs no separate
    // enabling action.
    sop_->SetShutdownEnableCommand(engine);
    sop_->SetShutdownCommand(engine);
}

bool AscentGuidance::MECOCommanded() const {
    return sop_ && sop_->GetMECOCommandFlag();
}

double AscentGuidance::ChamberPressure(int engine) const {
    return sop_ ? sop_->GetPercentChamberPress(engine) : 0.0;
}

// ---- targets ----

void AscentGuidance::InitialiseTargets(const Sensors& s) {
    // Cleared first, so each early return leaves guidance and the velocity cut-off without targets
    // instead of with stale ones.
    targetsSet_ = false;
    steeringA_ = 0.0;
    Atlantis* sts = STS();
    OBJHANDLE body = sts ? sts->GetSurfaceRef() : nullptr;
    if (body == nullptr) {
        oapiWriteLog("(AscentGuidance) No surface reference body: no ascent targets.");
        return;
    }
    // Must be set before ReadTargets, whose orbit computation uses it.
    mu_ = oapiGetMass(body) * GGRAV;
    const double radius = oapiGetSize(body);
    // Results are collected in locals and copied to the members after a mission is accepted,
    // because ReadTargets fills its outputs before it may refuse them. The fallback call
    // overwrites what a refused mission left here.
    Targets targets;
    TargetOrbit orbit;
    double heading = 0.0;
    const mission::Mission* own = GetMission();
    if (own == nullptr || !ReadTargets(*own, s.latitude_rad, radius, targets, heading, orbit)) {
        const mission::Mission* fallback = mission::ModuleMissionCache().GetDefault();
        if (!ReadTargets(*fallback, s.latitude_rad, radius, targets, heading, orbit)) {
            oapiWriteLog(
                "(AscentGuidance) The default mission gives no target orbit either: no ascent targets.");
            return;
        }
        oapiWriteLog("(AscentGuidance) Flying the default mission's ascent targets.");
    }
    targets_ = targets;
    orbit_ = orbit;
    targetHeading_rad_ = heading;
    targetsSet_ = true;
}

bool AscentGuidance::ReadTargets(const mission::Mission& m, double latitude_rad, double bodyRadius_m,
                                 Targets& t, double& heading, TargetOrbit& orbit) const {
    t.inclination_deg = m.GetTargetInc() * DEG;
    t.mecoFPA_deg = m.GetMECOFPA() * DEG;
    t.mecoAltitude_m = m.GetMECOAlt();
    t.mecoVelocity_m_s = m.GetMECOVel();
    t.maxThrottle_pct = m.GetMaxSSMEThrust();
    t.rollToHeadsUp = m.PerformRollToHeadsUp();
    t.throttleDown_m_s = m.GetThrottleDown() / FEET_PER_METRE;
    t.throttleUp_m_s = m.GetThrottleUp() / FEET_PER_METRE;
    // Without OMS assist both times are 0, which makes the open interval tested in StepThrottle
    // empty.
    t.omsAssistStart_s = m.UseOMSAssist() ? m.GetOMSAssistStart() : 0.0;
    t.omsAssistEnd_s = m.UseOMSAssist() ? m.GetOMSAssistEnd() : 0.0;
    const std::string& name = m.GetMissionName();
    auto refuse = [&name](const char* why) {
        fw::WriteLog(400, "(AscentGuidance) Mission \"%s\": %s; its ascent targets are refused.",
                     name.c_str(), why);
        return false;
    };
    // Checked ahead of the range test, because a NaN compares false with both limits and would
    // pass it.
    if (!Finite({t.inclination_deg, t.mecoFPA_deg, t.mecoAltitude_m, t.mecoVelocity_m_s, t.maxThrottle_pct,
                 t.throttleDown_m_s, t.throttleUp_m_s, t.omsAssistStart_s, t.omsAssistEnd_s}))
        return refuse("a target value is not a finite number");
    if (t.maxThrottle_pct < MIN_THROTTLE_pct || t.maxThrottle_pct > kMaxRatedThrottle_pct)
        return refuse("the maximum main-engine thrust is outside 67 to 109 %");
    const std::optional<TargetOrbit> o =
        ComputeTargetOrbit(mu_, bodyRadius_m, t.mecoAltitude_m, t.mecoVelocity_m_s, t.mecoFPA_deg);
    if (!o) return refuse("the MECO altitude, velocity and flight-path angle give no bound orbit");
    orbit = *o;
    // Passes the inclination by reference: for a site that cannot reach it, the stored target is
    // replaced as well, and the later guidance updates then steer for the replacement.
    heading = LaunchAzimuth(t.inclination_deg, latitude_rad, t.mecoFPA_deg, t.mecoVelocity_m_s);
    return true;
}

// ---- the laws ----

double AscentGuidance::ProfilePitch(double airspeed_m_s) {
    return TableInterpolate(ProfileSpeeds(), ProfilePitches(), airspeed_m_s);
}

double AscentGuidance::ProfileStartSpeed() {
    // Entry 1 of the table, 127 ft/s, ends the vertical climb; below it FirstStageRates commands
    // no rotation.
    return ProfileSpeeds()[1];
}

AscentGuidance::Rates AscentGuidance::TurnPitchYaw(Rates r, double angle_rad) {
    const double c = std::cos(angle_rad), s = std::sin(angle_rad);
    // Held in a local because the yaw line below still needs the unturned pitch rate. Roll passes
    // through unchanged. For an angle of -90 degrees the new pitch is the old yaw, and the new yaw
    // is minus the old pitch.
    const double pitch = r.pitch * c - r.yaw * s;
    r.yaw = r.yaw * c + r.pitch * s;
    r.pitch = pitch;
    return r;
}

AscentGuidance::Rates AscentGuidance::FirstStageRates(double airspeed_m_s, double pitch_deg, double bank_deg,
                                                      double heading_rad, double targetHeading_rad) {
    Rates r;
    // Zero rates are a command, not an absence of control: RateErrors turns them into damping of
    // whatever rotation the vessel has.
    if (airspeed_m_s < ProfileStartSpeed()) return r;
    const double targetPitch = ProfilePitch(airspeed_m_s);
    const double headingError = heading_rad - targetHeading_rad;
    if (pitch_deg >= VERTICAL_PITCH_deg) {
        // The difference is taken as present minus target, the reverse of the law further down,
        // because the vessel pitches over toward heads-down and no turn by the bank flips the sign
        // here. At 90 degrees with a target of 70.5 this gives 19.5 * 0.48 = 9.36 deg/s.
        r.pitch = std::clamp((pitch_deg - targetPitch) * kVerticalPitchGain, -kVerticalPitchLimit_deg_s,
                             kVerticalPitchLimit_deg_s);
        if (headingError > kHeadingDeadband_rad)
            r.roll = kVerticalRoll_deg_s;
        else if (headingError < -kHeadingDeadband_rad)
            r.roll = -kVerticalRoll_deg_s;
        // Splits the pitch-over between the body axes while the roll is still in progress, so that
        // the nose falls toward the target heading. With a heading error of 90 degrees, a pitch
        // rate of 9.36 becomes a yaw rate of -9.36 and no pitch.
        return TurnPitchYaw(r, targetHeading_rad - heading_rad);
    }
    r.pitch =
        std::clamp((targetPitch - pitch_deg) * kVerticalPitchGain, -kPitchLimit_deg_s, kPitchLimit_deg_s);
    // Once the nose is at or below 60 degrees the heading is no longer corrected in first stage;
    // the profile crosses that pitch between 1149 and 1304 ft/s.
    if (pitch_deg > kYawSteeringPitch_deg)
        r.yaw = std::clamp(headingError * DEG * kYawGain, -kYawLimit_deg_s, kYawLimit_deg_s);
    r.roll = HeadsDownError(bank_deg) * kRollGain;
    // Pitch and yaw so far are meant for an upright vessel; the turn expresses them in body axes.
    // At a bank of 180 both change sign: 5 degrees too high gives -2.4 deg/s before the turn and
    // 2.4 after it.
    r = TurnPitchYaw(r, -bank_deg * RAD);
    r.roll = std::clamp(r.roll, -kRollLimit_deg_s, kRollLimit_deg_s);
    return r;
}

double AscentGuidance::LaunchAzimuth(double& inclination_deg, double latitude_rad, double mecoFPA_deg,
                                     double mecoVelocity_m_s) {
    const double cI = std::cos(inclination_deg * RAD);
    const double cL = std::cos(latitude_rad);
    // No orbit of a lower inclination passes over the site: the lowest one, due east.
    if (std::abs(cL) < std::abs(cI) || cL == 0.0) {
        // Changes the caller's inclination to the site latitude. At 28.5 degrees latitude a target
        // of 20 fails the test, as cos 20 = 0.94 exceeds cos 28.5 = 0.88, so the target becomes
        // 28.5 with a heading of 90 degrees.
        inclination_deg = latitude_rad * DEG;
        return PI05;
    }
    // Azimuth of the orbit over the site, before the ground's own motion is taken into account.
    // For 51.6 degrees from latitude 28.5, 0.621 / 0.879 gives about 45 degrees.
    const double beta = std::asin(std::clamp(cI / cL, -1.0, 1.0));
    const double vH = std::cos(mecoFPA_deg * RAD) * mecoVelocity_m_s;
    // The eastward speed the site already has is subtracted from the east component, which turns
    // the heading north of the inertial azimuth.
    double heading = std::atan2(std::sin(beta) * vH - cL * EQUATOR_SPEED_m_s, std::cos(beta) * vH);
    // The arcsine yields the northerly solution; steep inclinations are mirrored about the
    // east-west line to launch toward the south.
    if (inclination_deg > SOUTHERLY_LAUNCH_INC_deg) heading = PI - heading;
    return heading;
}

std::optional<AscentGuidance::TargetOrbit> AscentGuidance::ComputeTargetOrbit(double mu, double bodyRadius_m,
                                                                              double mecoAltitude_m,
                                                                              double mecoVelocity_m_s,
                                                                              double mecoFPA_deg) {
    if (!Finite({mu, bodyRadius_m, mecoAltitude_m, mecoVelocity_m_s, mecoFPA_deg})) return std::nullopt;
    const double rT = bodyRadius_m + mecoAltitude_m;
    if (!(mu > 0.0) || !(rT > 0.0) || !(mecoVelocity_m_s > 0.0)) return std::nullopt;
    // q is twice the ratio of potential to kinetic energy: 1 at escape speed, where no apsis is finite.
    const double q = 2.0 * mu / (rT * mecoVelocity_m_s * mecoVelocity_m_s);
    // Written as a negation so that a NaN is refused too. It also keeps 1 - q from being zero in
    // the divisions below.
    if (!(q > 1.0)) return std::nullopt;
    const double cg = std::cos(mecoFPA_deg * RAD);
    // For q > 1 the radicand is a sum of squares; max() only absorbs rounding.
    const double s = std::sqrt(std::max(0.0, 4.0 * cg * cg * (1.0 - q) + q * q));
    // The two roots are the apsis radii as multiples of the cut-off radius. For level flight with
    // q = 1.9, s is 0.1 and the roots are 1.11 and 1, so cut-off is at periapsis; with q = 2 both
    // are 1, a circular orbit.
    const double k1 = (-s - q) / (2.0 * (1.0 - q));
    const double k2 = (s - q) / (2.0 * (1.0 - q));
    TargetOrbit o;
    o.radius_m = rT;
    o.apoapsis_m = std::max(k1, k2) * rT;
    o.periapsis_m = std::min(k1, k2) * rT;
    // A vertical flight-path angle puts the periapsis at the centre: a fall, no orbit.
    if (!(o.periapsis_m > 0.0)) return std::nullopt;
    o.eccentricity = 2.0 * o.apoapsis_m / (o.apoapsis_m + o.periapsis_m) - 1.0;
    if (!(o.eccentricity < 1.0) || !Finite({o.apoapsis_m, o.eccentricity})) return std::nullopt;
    return o;
}

double AscentGuidance::TimeToGo(const OrbitState& s, const TargetOrbit& target, double mu) {
    const double e = target.eccentricity;
    // Angular momentum of the target orbit: periapsis / (1 - e) is the semi-major axis, and a (1 -
    // e^2) mu is its square.
    const double hT = std::sqrt(target.periapsis_m / (1.0 - e) * (1.0 - e * e) * mu);
    // The missing angular momentum divided by the mean of present and target radius gives the
    // horizontal velocity still to be gained.
    const double dv = (hT - s.h) / ((s.r + target.radius_m) / 2.0);
    // The rocket equation solved for time, with tau the time to burn the whole mass at the present
    // flow. With dv = 3000 m/s, ve = 4500 m/s and tau = 300 s this gives about 146 s before the
    // cap is applied.
    double tgo = std::min((1.0 - std::exp(-dv / s.ve)) * s.tau, TGO_MAX_s);
    // Catches an overshoot, where dv is negative, and a NaN, as well as a time reaching burn-out.
    if (!(tgo < s.tau) || !(tgo > 0.0)) tgo = s.tau - TGO_FALLBACK_s;
    // Only a burn shorter than 10 s from burn-out could get here; the integrals need 0 < Tgo < tau.
    if (!(tgo > 0.0)) tgo = s.tau / 2.0;
    return tgo;
}

std::optional<std::pair<double, double>> AscentGuidance::SteeringCoefficients(const OrbitState& s, double T,
                                                                              const TargetOrbit& target,
                                                                              double mecoVelocity_m_s,
                                                                              double mecoFPA_deg, double mu) {
    const double ve = s.ve, tau = s.tau;
    if (!(T > 0.0) || !(T < tau) || !(s.a0 > 0.0) || !(s.r > 0.0)) return std::nullopt;
    // Thrust integrals over the burn, with acceleration growing as mass falls: b0 is velocity
    // gained, c0 distance gained, and b1 and c1 are the same with thrust weighted by time. With ve
    // = 4500, tau = 300 and T = 150, b0 is about 3119 m/s and c0 about 207 km. The logarithm needs
    // T below tau, which the test above ensures.
    const double b0 = -ve * std::log(1.0 - T / tau);
    const double b1 = b0 * tau - ve * T;
    const double c0 = b0 * T - b1;
    const double c1 = c0 * tau - ve * T * T / 2.0;
    const double denominator = b0 * c1 - c0 * b1;
    if (!(std::abs(denominator) > 0.0)) return std::nullopt;
    // Sine of pitch is modelled as a constant plus a term growing with time, and two conditions
    // fix both: radial velocity and radius at cut-off. This is the constant part by Cramer's rule,
    // the one needed for steering at the present moment.
    const double A = ((mecoVelocity_m_s * std::sin(mecoFPA_deg * RAD) - s.vr) * c1 -
                      (target.radius_m - s.vr * T - s.r) * b1) /
                     denominator;
    // Share of the thrust that must hold the vessel up: gravity less centrifugal acceleration,
    // over thrust acceleration. It falls to zero as horizontal speed nears circular speed.
    const double C = (mu / (s.r * s.r) - s.r * s.omega * s.omega) / s.a0;
    if (!Finite({A, C})) return std::nullopt;
    return std::make_pair(A, C);
}

std::array<std::pair<double, double>, AscentGuidance::ENGINES> AscentGuidance::SSMEGimbals(const Rates& e) {
    const double cP = std::clamp(e.pitch, -kSSMEPitchYawLimit_deg, kSSMEPitchYawLimit_deg);
    const double cY = std::clamp(e.yaw, -kSSMEPitchYawLimit_deg, kSSMEPitchYawLimit_deg);
    const double cR1 = std::clamp(kSSMERoll1Gain * e.roll, -kSSMERoll1Limit_deg, kSSMERoll1Limit_deg);
    const double cR2 = std::clamp(kSSMERoll2Gain * e.roll, -kSSMERoll2Limit_deg, kSSMERoll2Limit_deg);
    // Entries are for engines 1 to 3. Engine 1 answers roll with yaw, engines 2 and 3 with
    // opposite pitch: a roll error of 2 alone gives -1.5 yaw on the first and 5 and -5 pitch on
    // the others. Since limits apply per term, a sum can exceed them, up to 15 degrees in pitch.
    return {{{-cP, -cY - cR1}, {cR2 - cP, -cY}, {-cP - cR2, -cY}}};
}

// ---- steps ----

AscentGuidance::Rates AscentGuidance::RateErrors(const Sensors& s) const {
    // Body axes x, y and z carry pitch, yaw and roll rate in that order.
    return {rates_.pitch - s.angularVel_deg_s.x, rates_.yaw - s.angularVel_deg_s.y,
            rates_.roll - s.angularVel_deg_s.z};
}

void AscentGuidance::SteerBoosters(const Rates& error, double simDT) {
    Atlantis* sts = STS();
    for (std::size_t i = 0; i < 2; ++i) {
        const double pitch = srbPitch_[i].Step(error.pitch, simDT);
        const double yaw = srbYaw_[i].Step(error.yaw, simDT);
        // The two controllers have opposite gains, so a roll error of 2 contributes 1.5 to one
        // booster's pitch and -1.5 to the other's through the proportional part.
        const double roll = srbRoll_[i].Step(error.roll, simDT);
        if (sts) sts->SetSRBGimbalAngles(static_cast<int>(i), pitch + roll, yaw);
    }
}

void AscentGuidance::SteerMainEngines(const Rates& error) {
    Atlantis* sts = STS();
    if (sts == nullptr) return;
    const auto gimbals = SSMEGimbals(error);
    for (int n = 1; n <= ENGINES; ++n) {
        const auto& [pitch, yaw] = gimbals[static_cast<std::size_t>(n - 1)];
        sts->SetSSMEGimbalAngles(static_cast<unsigned short>(n), pitch, yaw);
    }
}

void AscentGuidance::StepFirstStage(const Sensors& s, double simDT) {
    StepThrottle(s);
    rates_ = FirstStageRates(s.airspeed_m_s, s.pitch_deg, s.bank_deg, s.heading_rad, targetHeading_rad_);
    const Rates error = RateErrors(s);
    SteerBoosters(error, simDT);
    SteerMainEngines(error);
}

void AscentGuidance::StepSecondStage(Sensors& s, double simDT) {
    // The engines-off flag is set at the end of StepThrottle, so separation begins on the
    // following step, and from then on neither guidance nor throttle logic runs.
    if (enginesOff_) {
        Sense(s, READ_SEPARATION);
        StepSeparation(s, simDT);
        return;
    }
    // Without targets no update is made; the rest of the step still runs on the values already
    // held.
    const bool guide = targetsSet_ && s.met_s >= lastGuidanceMET_s_ + GUIDANCE_INTERVAL_s;
    Sense(s, READ_ORBIT | (guide ? READ_GUIDANCE : 0u));
    // Between updates the exhaust velocity is not read and the orbit state holds none; only the
    // update uses it.
    state_ = ComputeOrbitState(s);
    if (guide) {
        UpdateGuidance(s);
        lastGuidanceMET_s_ = s.met_s;
    }
    // Comes after the update, because Steering() depends on the time-to-go just computed.
    // SecondStageRates applies the same test, so the thrust angles and airspeed vector it uses in
    // that case have been read.
    if (HeadsUpSteering(s)) Sense(s, READ_HEADS_UP);
    rates_ = SecondStageRates(s);
    // After the cut-off command the nozzles are left where they are.
    if (!MECOCommanded()) SteerMainEngines(RateErrors(s));
    StepThrottle(s);
}

AscentGuidance::OrbitState AscentGuidance::ComputeOrbitState(const Sensors& s) const {
    OrbitState o;
    o.r = length(s.position_m);
    o.v = length(s.velocity_m_s);
    const VECTOR3 hv = crossp(s.position_m, s.velocity_m_s);
    o.h = length(hv);
    if (o.r > 0.0) {
        const VECTOR3 ur = s.position_m / o.r;
        o.vr = dotp(ur, s.velocity_m_s);
        if (o.h > 0.0) {
            // Unit vector of horizontal motion within the orbit plane. With purely radial motion h
            // is zero and has no direction, so the horizontal speed keeps its initial value.
            const VECTOR3 utheta = crossp(hv / o.h, ur);
            o.vtheta = dotp(utheta, s.velocity_m_s);
        }
        o.omega = o.vtheta / o.r;
    }
    o.a0 = s.mass_kg > 0.0 ? s.ssmeThrust_N / s.mass_kg : 0.0;
    o.ve = s.ssmeIsp_m_s;
    // Time to burn the entire mass at the present flow: 4500 m/s over 15 m/s^2 is 300 s. It is
    // usable just on guidance steps, when the Isp has been read.
    o.tau = o.a0 > 0.0 ? o.ve / o.a0 : 0.0;
    return o;
}

void AscentGuidance::UpdateGuidance(const Sensors& s) {
    // Target heading: toward the horizontal velocity still to be gained for the target inclination.
    const Targets& t = targets_;
    const double cL = std::cos(s.latitude_rad);
    const double ratio = cL != 0.0 ? std::cos(t.inclination_deg * RAD) / cL : 1.0;
    const double beta = std::asin(std::clamp(ratio, -1.0, 1.0));
    const double vH = std::cos(t.mecoFPA_deg * RAD) * t.mecoVelocity_m_s;
    const VECTOR3& vh = s.horizonVelocity_m_s;
    // Works on magnitudes first and then mirrors the angle into the quadrant the vessel is moving
    // in. With 5515 m/s wanted on both axes and 2515 east and 3515 north already flown, the
    // remainders 3000 and 2000 give a heading of about 56 degrees.
    double heading = std::atan2(std::abs(std::sin(beta) * vH) - std::abs(vh.x),
                                std::abs(std::cos(beta) * vH) - std::abs(vh.z));
    if (vh.z < 0.0) heading = PI - heading;
    if (vh.x < 0.0) heading = PI2 - heading;
    targetHeading_rad_ = heading;

    const OrbitState& o = state_;
    if (!(o.a0 >= MIN_ACCELERATION_m_s2) || !(o.ve > 0.0)) {
        // Nothing to steer with: the engines are stopping, or the vessel reports no mass or Isp. The
        // first is the end of every ascent and needs no line.
        if (!noThrustLogged_ && !MECOCommanded())
            fw::WriteLog(256, "(AscentGuidance) No main-engine thrust to guide with (%g m/s^2, Isp %g m/s).",
                         o.a0, o.ve);
        noThrustLogged_ = true;
        return;
    }
    tgo_s_ = TimeToGo(o, orbit_, mu_);
    // The present attitude is the default, so when no solution exists or the sine is beyond 1, the
    // pitch target is simply what the vessel has now.
    targetPitch_deg_ = s.pitch_deg;
    if (const auto ac = SteeringCoefficients(o, tgo_s_, orbit_, t.mecoVelocity_m_s, t.mecoFPA_deg, mu_)) {
        steeringA_ = ac->first;
        steeringC_ = ac->second;
        // Sine of the wanted thrust pitch at this instant: the constant steering part plus the
        // gravity share.
        const double sinPitch = steeringA_ + steeringC_;
        if (std::abs(sinPitch) <= 1.0) targetPitch_deg_ = 90.0 - std::acos(sinPitch) * DEG;
    }
    // Aims the thrust line rather than the nose; the cosine flips the thrust offset when
    // heads-down. With target 20, bank 180, thrust pitch 12 and pitch 30, the rate is (20 + 12 -
    // 30) * 0.5 = 1 deg/s. It is held until the next update.
    pitchRateBase_deg_s_ =
        (targetPitch_deg_ - std::cos(s.bank_deg * RAD) * s.thrustPitch_deg - s.pitch_deg) * kPitchBaseGain;
}

bool AscentGuidance::Steering(const Sensors& s) const {
    // Rotation is withheld while the vessel settles after staging, and again close to cut-off,
    // where the small time-to-go makes the solution jumpy.
    return !(s.met_s < mm103Start_s_ + SECOND_STAGE_SETTLE_s || tgo_s_ <= TGO_NO_STEERING_s);
}

bool AscentGuidance::HeadsUpSteering(const Sensors& s) const {
    return Steering(s) && targets_.rollToHeadsUp && !(state_.v < HEADS_UP_SPEED_m_s) &&
           std::abs(s.bank_deg) > kHeadsUpSteer_deg;
}

AscentGuidance::Rates AscentGuidance::SecondStageRates(const Sensors& s) const {
    Rates r;
    if (!Steering(s)) return r;
    r.pitch = pitchRateBase_deg_s_;
    r.yaw = std::clamp((s.heading_rad - targetHeading_rad_) * DEG * kSecondYawGain, -kSecondYawLimit_deg_s,
                       kSecondYawLimit_deg_s);
    const double bank = s.bank_deg;
    if (!targets_.rollToHeadsUp || state_.v < HEADS_UP_SPEED_m_s) {
        r.roll = std::clamp(HeadsDownError(bank) * kHeadsDownRollGain, -kHeadsDownRollLimit_deg_s,
                            kHeadsDownRollLimit_deg_s);
    } else {
        // A negative roll rate raises the bank here, so from heads-down the roll runs from 180
        // through -180 up to -20 at 5 deg/s. There the proportional law takes over, starting at
        // its 2 deg/s limit.
        r.roll = std::abs(bank) > kHeadsUpWide_deg
                     ? -kHeadsUpRoll_deg_s
                     : std::clamp(kHeadsUpRollGain * bank, -kHeadsUpRollLimit_deg_s, kHeadsUpRollLimit_deg_s);
        if (HeadsUpSteering(s)) {
            const double c = std::cos(bank * RAD), sn = std::sin(bank * RAD);
            // The base rate held since the last update belongs to an older bank, so during the
            // roll the pitch rate is formed anew from the present bank and thrust angle.
            r.pitch = targetPitch_deg_ - c * s.thrustPitch_deg - s.pitch_deg;
            const double airHeading_deg = std::atan2(s.horizonAirspeed_m_s.x, s.horizonAirspeed_m_s.z) * DEG;
            r.yaw = (s.heading_rad * DEG - airHeading_deg) - sn * s.thrustPitch_deg;
        }
    }
    return TurnPitchYaw(r, -bank * RAD);
}

void AscentGuidance::StepThrottle(const Sensors& s) {
    const Targets& t = targets_;
    // Full controller travel spans minimum throttle to mission maximum: a voltage of 0 gives the
    // minimum and 1 the maximum.
    const double cmd =
        thrustController_.GetVoltage() * (t.maxThrottle_pct - MIN_THROTTLE_pct) + MIN_THROTTLE_pct;
    // Formatting is repeated just when the value changes. Comparing bits instead of numbers also
    // lets a NaN count as unchanged.
    if (debugLine_[0] == '\0' || std::bit_cast<std::uint64_t>(cmd) != debugLineCmdBits_) {
        std::snprintf(debugLine_.data(), debugLine_.size(), "SBTCCommand: %f", cmd);
        debugLineCmdBits_ = std::bit_cast<std::uint64_t>(cmd);
    }
    // Another part may have written the host's line since.
    if (char* line = oapiDebugString(); std::strcmp(line, debugLine_.data()) != 0)
        std::strcpy(line, debugLine_.data());
    // The first reading has nothing before it to tell a movement by.
    if (!controllerRead_) previousControllerCmd_pct_ = cmd;
    controllerRead_ = true;
    // The first step after a mode entry may come before the host's thrusters carry the loaded levels.
    const bool levelsValid = !firstStepInMode_;
    const double level = s.thrustLevel_pct;
    if (adoptEngineLevel_ && levelsValid && level > ENGINES_OFF_pct) {
        // Loaded in second stage: at the acceleration limit the engines run within a step of the level
        // the limiter had reached; below it, at the level of the last throttle point.
        threeGLimiting_ = state_.a0 > LIMIT_RELEASE_m_s2;
        // While limiting, the measured level is the right start for further reductions; starting
        // from the maximum would command the engines back up.
        throttle_pct_ = threeGLimiting_ ? level : t.maxThrottle_pct;
        adoptEngineLevel_ = false;
    }
    if (!autoThrottleIn_.IsSet()) {
        // In manual the controller is passed on at every step and throttle points are not marked.
        // Back in automatic, the points already flown past are worked off in order, one per step.
        RequestThrottle(cmd);
    } else {
        // Both conditions are needed: a controller merely resting at the engine level does not
        // take control, nor does one moved elsewhere.
        if (std::abs(level - cmd) <= TAKEOVER_BAND_pct &&
            std::abs(cmd - previousControllerCmd_pct_) > TAKEOVER_MOVE_pct) {
            // The crew moved the controller to the level the engines run at: it is theirs now.
            autoThrottleOut_.ResetLine();
            manualThrottle_.SetLine();
        } else {
            manualThrottle_.ResetLine();
        }
        if (majorMode_ == kFirstStage) {
            // Each throttle point once, at most one per step.
            if (!maxThrottlePassed_ && s.airspeed_m_s >= MAX_THROTTLE_POINT_m_s) {
                maxThrottlePassed_ = true;
                throttle_pct_ = t.maxThrottle_pct;
                RequestThrottle(throttle_pct_);
            } else if (!throttleDownPassed_ && s.airspeed_m_s >= t.throttleDown_m_s) {
                throttleDownPassed_ = true;
                throttle_pct_ = BUCKET_THROTTLE_pct;
                RequestThrottle(throttle_pct_);
            } else if (!throttleUpPassed_ && s.airspeed_m_s >= t.throttleUp_m_s) {
                throttleUpPassed_ = true;
                throttle_pct_ = t.maxThrottle_pct;
                RequestThrottle(throttle_pct_);
            }
        } else if (majorMode_ == kSecondStage) {
            const bool omsAssist = t.omsAssistStart_s < s.met_s && s.met_s < t.omsAssistEnd_s && !enginesOff_;
            for (discsignals::DiscOutPort* fire : {&lomsFire_, &romsFire_}) {
                if (omsAssist)
                    fire->SetLine();
                else
                    fire->ResetLine();
            }
            const double a0 = state_.a0;
            // Latched, so reductions continue down to the lower release level instead of stopping
            // just under 3 g, which falling mass would soon exceed again.
            if (a0 > THREE_G_m_s2) threeGLimiting_ = true;
            if (threeGLimiting_ && a0 > LIMIT_RELEASE_m_s2 && throttle_pct_ > MIN_THROTTLE_pct &&
                ChamberPressure(1) - throttle_pct_ < LIMIT_PC_MARGIN_pct) {
                // The floor matters for fractional levels: 67.5 goes to 67, not 66.5.
                throttle_pct_ = std::max(MIN_THROTTLE_pct, throttle_pct_ - 1.0);
                RequestThrottle(throttle_pct_);
            }
            // Engines that have already stopped (a scenario saved after MECO) get no second MECO.
            if (targetsSet_ && levelsValid && state_.v >= t.mecoVelocity_m_s && !MECOCommanded() &&
                level > ENGINES_OFF_pct) {
                RequestMECO();
                // Read in flight logs as the moment of main-engine cut-off.
                oapiWriteLog("MECO");
            }
        }
    }
    previousControllerCmd_pct_ = cmd;
    for (int n = 0; n < ENGINES; ++n) {
        const auto i = static_cast<std::size_t>(n);
        // The latch sends the shutdown request once, however long the button is held. Ports count
        // from 0, engines from 1.
        if (shutdownPB_[i].IsSet() && !shutdownLatch_[i]) {
            shutdownLatch_[i] = true;
            RequestShutdown(n + 1);
        }
    }
    // Applies in manual as well as automatic, and records the time from which the separation delay
    // is counted.
    if (levelsValid && !enginesOff_ && std::abs(level) <= ENGINES_OFF_pct) {
        enginesOff_ = true;
        enginesOffTime_s_ = s.met_s;
    }
}

void AscentGuidance::StepSeparation(const Sensors& s, double simDT) {
    // The flag keeps the tank from being released again if the vessel still reports it on
    // following steps. The manoeuvre waits for a step in which the tank is read as gone.
    if (s.hasTank && !tankSeparated_ && s.met_s >= enginesOffTime_s_ + TANK_SEPARATION_DELAY_s) {
        if (Atlantis* sts = STS()) sts->SeparateTank();
        tankSeparated_ = true;
    }
    if (s.hasTank) return;
    // Reached either by thrusting the distance down or through the timeout below, which sets the
    // remainder to 0; the mode change then happens on the next step.
    if (separationDV_m_s_ <= SEPARATION_DONE_m_s) {
        translationZ_.ResetLine();
        tankSeparated_ = false;
        GetSystem()->SetMajorMode(kOrbitInsertion);
        return;
    }
    translationZ_.SetVoltage(-1.0f);
    // Integrates measured acceleration rather than assuming the jets' thrust: 10000 N on 100000 kg
    // over 0.04 s removes 0.004 m/s.
    if (s.mass_kg > 0.0) separationDV_m_s_ -= simDT * (s.thrustY_N / s.mass_kg);
    // A vessel whose jets take no translation command would hold the manoeuvre, and second stage, forever.
    noTranslation_s_ = s.thrustY_N > 0.0 ? 0.0 : noTranslation_s_ + simDT;
    if (noTranslation_s_ >= SEPARATION_NO_THRUST_s) {
        fw::WriteLog(256,
                     "(AscentGuidance) No -Z translation thrust for %g s: the separation manoeuvre ends with "
                     "%g m/s still to go.",
                     SEPARATION_NO_THRUST_s, separationDV_m_s_);
        separationDV_m_s_ = 0.0;
    }
}

}  // namespace dps
