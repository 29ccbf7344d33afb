// The orbit autopilot flying the shipped orbit scenario (major mode 201) in a headless host: attitude
// hold, a crew-entered maneuver on the UNIV PTG page, a half-turn maneuver, LVLH hold, and the two pages
// as they appear on a display unit.
#include <gtest/gtest.h>
#include <math/VectorMath.h>
#include <orvex/oapi.h>

#include <cmath>
#include <string>

#include "dps/CrewEntryFixture.h"
#include "dps/IDP.h"
#include "dps/Keyboard.h"
#include "gpcsw/OrbitDAP.h"
#include "gpcsw/SimpleGPCSystem.h"
#include "panels/MDU.h"
#include "vessel/OrbiterFixture.h"

namespace orbiter_test {
namespace {

constexpr double kFrame = 0.02;  //!< [s] the test host's frame
constexpr const char* kScenario = "Scenarios/Orvex/Default.scn";
// DAP push buttons on "DAP_PBIS1".
constexpr unsigned short kPBIAuto = 2, kPBIInrtl = 3, kPBILvlh = 4;

class OrbitDAPFlightTest : public OrbiterFixture {
  protected:
    OrbitDAPFlightTest() { trapFloatingPoint = true; }

    //! The shipped orbit scenario, stepped once; the autopilot, or null.
    dps::OrbitDAP* LoadDefault() {
        if (!host->loadScenarioFile(kScenario)) return nullptr;
        sts = Orbiter();
        if (sts == nullptr) return nullptr;
        test->step();
        crt.SetPrimaryIDP(sts->GetIDP(1));
        sts->SetCRTSelection(Keyboard::LEFT, 0);
        return dynamic_cast<dps::OrbitDAP*>(sts->GetGPCSystem()->FindSoftware("OrbitDAP"));
    }
    //! A DAP push button pressed for one frame, as the panel does.
    void Press(unsigned short button) {
        sts->GetBundleManager()->CreateBundle(wiring::kDAPPBIs[0])->SetVoltage(button, 5.0f);
        test->step();
    }
    void Keys(const std::string& keys) {
        for (int code : KeyCodes(keys)) sts->GetIDP(1)->PutKey(0, code);
    }
    //! Every rotation and translation line of "THRUSTER_CMD" is a finite value within ±1.
    bool ThrusterLinesSound() {
        discsignals::DiscreteBundle* b = sts->GetBundleManager()->CreateBundle(wiring::kThrusterCmd);
        for (unsigned short i = 0; i < 6; ++i) {
            const float v = b->GetVoltage(i);
            if (!std::isfinite(v) || std::fabs(v) > 1.0f) return false;
        }
        return true;
    }
    static double MaxAbs(const VECTOR3& v) { return std::max({std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}); }

    //! Steps until the maneuver is held (or the time runs out); the MET then, and whether every step's
    //! jet commands were sound.
    double FlyManeuver(dps::OrbitDAP* dap, double maxSeconds, bool& sound) {
        sound = true;
        const int frames = static_cast<int>(maxSeconds / kFrame);
        for (int i = 0; i < frames; ++i) {
            test->step();
            if (!ThrusterLinesSound()) sound = false;
            if (dap->GetManeuverState() == dps::OrbitDAP::MNVR_HOLDING) break;
        }
        return sts->GetMET();
    }

    Atlantis* sts = nullptr;
    vc::MDU crt{nullptr, "CRT1", Atlantis::MDUID_CRT1};
};

TEST_F(OrbitDAPFlightTest, InertialHoldKeepsADriftingOrbiterInsideTheDeadband) {
    dps::OrbitDAP* dap = LoadDefault();
    ASSERT_NE(dap, nullptr);
    EXPECT_EQ(dap->GetActiveRotMode(), dps::OrbitDAP::INRTL);
    // A pitch and roll drift below the rate deadband: the hold lets it run to the attitude deadband,
    // then brings the attitude back.
    sts->SetAngularVel(_V(0.15 * RAD, 0.0, -0.1 * RAD));
    double worst = 0.0;
    bool corrected = false;
    for (int i = 0; i < static_cast<int>(400.0 / kFrame); ++i) {
        test->step();
        ASSERT_TRUE(ThrusterLinesSound());
        worst = std::max(worst, MaxAbs(dap->GetErrorAngles()));
        if (std::fabs(dap->GetBodyRates().x) < 0.03 && i * kFrame > 100.0) corrected = true;
    }
    EXPECT_LE(worst, dap->GetAttitudeDeadband() + 0.5);
    EXPECT_GT(worst, 3.0);  // the drift did reach the deadband
    EXPECT_TRUE(corrected);
}

TEST_F(OrbitDAPFlightTest, HoldStaysStableAtTimeAccelerationTen) {
    dps::OrbitDAP* dap = LoadDefault();
    ASSERT_NE(dap, nullptr);
    sts->SetAngularVel(_V(0.15 * RAD, 0.05 * RAD, -0.1 * RAD));
    oapiSetTimeAcceleration(10.0);
    double worst = 0.0, simStart = oapiGetSimTime();
    for (int i = 0; i < static_cast<int>(60.0 / kFrame); ++i) {
        test->step();
        ASSERT_TRUE(ThrusterLinesSound());
        worst = std::max(worst, MaxAbs(dap->GetErrorAngles()));
    }
    EXPECT_GT(oapiGetSimTime() - simStart, 300.0);  // the frames did run ten times as long
    EXPECT_LE(worst, dap->GetAttitudeDeadband() + 0.5);
    EXPECT_LT(MaxAbs(dap->GetBodyRates()), 0.3);
    oapiSetTimeAcceleration(1.0);
}

TEST_F(OrbitDAPFlightTest, NinetyDegreeManeuverFromTheKeyboardFinishesNearItsPredictedTime) {
    dps::OrbitDAP* dap = LoadDefault();
    ASSERT_NE(dap, nullptr);
    // The crew: pitch 90 as the maneuver option, START MNVR, then AUTO.
    const VECTOR3 start = dap->GetCurrentAngles();
    const auto Wrap = [](double deg) { return static_cast<int>(std::lround(std::fmod(deg + 720.0, 360.0))) % 360; };
    Keys("ITEM 5+" + std::to_string(Wrap(start.z)) + "+" + std::to_string(Wrap(start.x + 90.0)) + "+" +
         std::to_string(Wrap(start.y)) + " EXEC");
    Keys("ITEM 18 EXEC");
    test->step();
    ASSERT_TRUE(dap->GetCurrentManeuver().present);
    EXPECT_EQ(dap->GetManeuverState(), dps::OrbitDAP::MNVR_HOLDING);  // INRTL: stored, not flown
    Press(kPBIAuto);
    ASSERT_EQ(dap->GetActiveRotMode(), dps::OrbitDAP::AUTO);
    ASSERT_EQ(dap->GetManeuverState(), dps::OrbitDAP::MNVR_MANEUVERING);
    const double predicted = dap->GetCompletionTime();
    const double started = sts->GetMET();
    EXPECT_NEAR(predicted - started, 90.0 / 0.2, 15.0);

    bool sound = false;
    const double finished = FlyManeuver(dap, 700.0, sound);
    EXPECT_TRUE(sound);
    ASSERT_EQ(dap->GetManeuverState(), dps::OrbitDAP::MNVR_HOLDING);
    // The jets hold each axis rate just inside its threshold below the target, so it comes a little late.
    EXPECT_NEAR(finished, predicted, 0.1 * (predicted - started));
    EXPECT_LT(MaxAbs(dap->GetErrorAngles()), 1.0);
    // Then it holds there.
    test->runFor(60.0);
    EXPECT_LT(MaxAbs(dap->GetErrorAngles()), dap->GetAttitudeDeadband());
}

TEST_F(OrbitDAPFlightTest, HalfTurnManeuverFinishesWithSoundJetCommands) {
    dps::OrbitDAP* dap = LoadDefault();
    ASSERT_NE(dap, nullptr);
    Press(kPBIAuto);
    // A half turn about the body's yaw axis: target = current attitude × Rz(π).
    const VECTOR3 a = dap->GetCurrentAngles();
    const MATRIX3 current = GetMatrixFromEulerAngles(_V(a.z * RAD, a.x * RAD, a.y * RAD));
    const VECTOR3 t = GetEulerAnglesYZX(mul(current, GetRotationMatrixZ(PI))) * kDegreesPerRadian;
    dap->ManeuverToInertialAttitude(t.x, t.y, t.z);
    ASSERT_EQ(dap->GetManeuverState(), dps::OrbitDAP::MNVR_MANEUVERING);
    const double predicted = dap->GetCompletionTime();
    EXPECT_NEAR(predicted - sts->GetMET(), 180.0 / 0.2, 5.0);

    bool sound = false;
    const double finished = FlyManeuver(dap, 1300.0, sound);
    EXPECT_TRUE(sound);
    ASSERT_EQ(dap->GetManeuverState(), dps::OrbitDAP::MNVR_HOLDING);
    EXPECT_NEAR(finished, predicted, 0.1 * 900.0);
    EXPECT_LT(MaxAbs(dap->GetErrorAngles()), 1.0);
}

TEST_F(OrbitDAPFlightTest, LVLHHoldTurnsAtTheOrbitalRate) {
    dps::OrbitDAP* dap = LoadDefault();
    ASSERT_NE(dap, nullptr);
    Press(kPBILvlh);
    ASSERT_EQ(dap->GetActiveRotMode(), dps::OrbitDAP::LVLH);
    const double period = 2.0 * PI * std::sqrt(std::pow(6778000.0, 3) / 3.986004418e14);
    double worst = 0.0;
    for (int i = 0; i < static_cast<int>(900.0 / kFrame); ++i) {
        test->step();
        ASSERT_TRUE(ThrusterLinesSound());
        worst = std::max(worst, MaxAbs(dap->GetErrorAngles()));
    }
    EXPECT_LE(worst, dap->GetAttitudeDeadband() + 0.5);
    // The orbiter turns with the local vertical: at the orbital rate, about the axis of the null rates.
    EXPECT_NEAR(length(dap->GetNullRates()), 360.0 / period, 0.002);
    VECTOR3 sum = _V(0, 0, 0);
    const int frames = static_cast<int>(60.0 / kFrame);
    for (int i = 0; i < frames; ++i) {
        test->step();
        sum += dap->GetBodyRates();
    }
    const VECTOR3 mean = sum / frames;
    EXPECT_NEAR(length(mean), 360.0 / period, 0.01);
    EXPECT_GT(dotp(unit(mean), unit(dap->GetNullRates())), 0.95);
    Press(kPBIInrtl);
    EXPECT_EQ(dap->GetActiveRotMode(), dps::OrbitDAP::INRTL);
}

}  // namespace
}  // namespace orbiter_test
