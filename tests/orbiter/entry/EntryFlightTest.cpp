// The shipped entry: from entry interface in major mode 304 the entry autopilot holds the scheduled
// angle of attack, flies the drag profile by bank with roll reversals toward the heading alignment
// cone, and hands over to TAEM below Mach 2.5. The real orbiter, its aerodynamic tables and the host.
// One flight, about 25 simulated minutes, shared by the tests of this file.
#include <gtest/gtest.h>
#include <orvex/oapi.h>

#include <cmath>
#include <optional>
#include <vector>

#include "Atlantis.h"
#include "aero/AeroTables.h"
#include "gpcsw/AerojetDAP.h"
#include "gpcsw/SimpleGPCSystem.h"
#include "vessel/OrbiterFixture.h"

namespace entry_test {
namespace {

constexpr const char* kScenario = "Scenarios/Orvex/EntryInterface.scn";
constexpr double kLongestEntry_s = 2400.0;

//! What the entry did, sampled every frame.
struct Entry {
    std::vector<int> phases;  //!< entry phases in the order they were first seen
    int bankSignChanges = 0;
    double maxBankCommand = 0;      //!< [deg] |bank reference|
    double maxBankAbove20 = 0;      //!< [deg] |bank| flown, while above Mach 20 and past phase 0
    double maxAlphaError = 0;       //!< [deg] |alpha - alpha ref| from Mach 20 down to 5, past phase 0
    double maxAlphaErrorLow = 0;    //!< [deg] |alpha - alpha ref| from Mach 5 down to the TAEM interface
    double maxAlphaErrorEarly = 0;  //!< [deg] |alpha - alpha ref| in the first 600 s (after 30 s)
    double maxBankErrorEarly = 0;   //!< [deg] |bank - bank reference| from 360 s to 600 s
    bool nonFinite = false;
    bool jetLineNotWhole = false;  //!< a rotation line that is not -1, 0 or +1
    bool jetMinusOneSeen = false;
    bool requested305 = false;
    double machAtRequest = 0;
    double rangeAtRequest_m = 0;
    double altitudeAtRequest_m = 0;
    double azimuthErrorAtRequest = 0;  //!< [deg]
    double maxLoadFactor = 0;          //!< [g] aerodynamic force over the weight
    bool entered305 = false;
};

class EntryFlightTest : public orbiter_test::OrbiterFixture {
  protected:
    EntryFlightTest() { trapFloatingPoint = true; }

    //! The entry, flown by the first test that asks for it on that test's host.
    const Entry& Flown() {
        static std::optional<Entry> flown;
        if (!flown) flown = Fly();
        return *flown;
    }

  private:
    Entry Fly() {
        Aerodynamics::LoadModuleTables();
        Entry e;
        if (!host->loadScenarioFile(kScenario)) return e;
        Atlantis* sts = Orbiter();
        if (sts == nullptr) return e;
        auto* dap = dynamic_cast<dps::AerojetDAP*>(sts->GetGPCSystem()->FindSoftware("AerojetDAP"));
        if (dap == nullptr) return e;
        discsignals::DiscreteBundle* thrusters = sts->GetBundleManager()->CreateBundle("THRUSTER_CMD", 16);
        double sign = dap->GetBankSign();
        const int frames = static_cast<int>(kLongestEntry_s / 0.02);
        for (int i = 0; i < frames; ++i) {
            test->step();
            const unsigned mode = sts->GetGPCSystem()->GetMajorMode();
            if (mode == 305) {
                e.entered305 = true;
                break;
            }
            const int phase = dap->GetEntryPhase();
            if (e.phases.empty() || e.phases.back() != phase) e.phases.push_back(phase);
            if (dap->GetBankSign() != sign && phase > 0) ++e.bankSignChanges;
            sign = dap->GetBankSign();
            const double mach = sts->GetMachNumber();
            e.maxBankCommand = std::max(e.maxBankCommand, std::fabs(dap->GetEntryBankReference()));
            if (mach > 20.0 && phase > 0)
                e.maxBankAbove20 = std::max(e.maxBankAbove20, std::fabs(dap->GetBank()));
            const double t = oapiGetSimTime();
            VECTOR3 lift = _V(0, 0, 0), drag = _V(0, 0, 0), weight = _V(0, 0, 0);
            sts->GetLiftVector(lift);
            sts->GetDragVector(drag);
            sts->GetWeightVector(weight);
            if (length(weight) > 0.0)
                e.maxLoadFactor = std::max(e.maxLoadFactor, length(lift + drag) / length(weight));
            const double alphaError = std::fabs(dap->GetAlpha() - dps::AerojetDAP::GetReferenceAlpha(mach));
            if (t > 30.0 && t < 600.0) e.maxAlphaErrorEarly = std::max(e.maxAlphaErrorEarly, alphaError);
            if (t > 360.0 && t < 600.0)
                e.maxBankErrorEarly =
                    std::max(e.maxBankErrorEarly, std::fabs(dap->GetBank() - dap->GetEntryBankReference()));
            if (mach <= 5.0 && phase > 0)
                e.maxAlphaErrorLow = std::max(e.maxAlphaErrorLow, alphaError);
            if (mach > 5.0 && mach < 20.0 && phase > 0) e.maxAlphaError = std::max(e.maxAlphaError, alphaError);
            for (double v : {dap->GetEntryBankReference(), dap->GetElevonCommand(), dap->GetAileronCommand(),
                             dap->GetRudderCommand(), dap->GetRateCommands()[0], dap->GetRateCommands()[1],
                             dap->GetRateCommands()[2], dap->GetDragReference(), dap->GetEntryRange()})
                if (!std::isfinite(v)) e.nonFinite = true;
            for (int line = 0; line < 3; ++line) {
                const float v = thrusters->GetVoltage(line);
                if (v != 0.0f && v != 1.0f && v != -1.0f) e.jetLineNotWhole = true;
                if (v == -1.0f) e.jetMinusOneSeen = true;
            }
            if (!e.requested305 && sts->GetGPCSystem()->GetPendingMajorMode() == 305) {
                e.requested305 = true;
                e.machAtRequest = mach;
                e.rangeAtRequest_m = dap->GetEntryRange();
                e.altitudeAtRequest_m = sts->GetAltitude();
                e.azimuthErrorAtRequest = dap->GetAzimuthError();
            }
        }
        return e;
    }
};

TEST_F(EntryFlightTest, FliesTheDragProfileAndHandsOverToTAEMBelowMach2_5) {
    const Entry& e = Flown();
    ASSERT_FALSE(e.phases.empty());
    // The phases only advance, through the profile.
    for (std::size_t i = 1; i < e.phases.size(); ++i) EXPECT_GT(e.phases[i], e.phases[i - 1]);
    EXPECT_EQ(e.phases.front(), 0);
    EXPECT_GE(e.phases.back(), 3);
    // While the jets fly pitch and the surfaces take over roll, the attitude follows guidance.
    EXPECT_LT(e.maxAlphaErrorEarly, 2.0);
    EXPECT_LT(e.maxBankErrorEarly, 10.0);
    EXPECT_LE(e.maxBankCommand, 80.0001);  // acos(0.173648)
    EXPECT_FALSE(e.nonFinite);
    EXPECT_FALSE(e.jetLineNotWhole);
    EXPECT_TRUE(e.jetMinusOneSeen);
    ASSERT_TRUE(e.requested305);
    EXPECT_LT(e.machAtRequest, 2.5);
    EXPECT_GT(e.machAtRequest, 2.0);
    EXPECT_TRUE(e.entered305);
}

// Once the pitch jets hand over to the elevons (40 psf) the elevons alone hold the angle of attack: with
// too little elevon pitching moment the rate loop's integral outran its damping and the orbiter went
// into a growing 8-s pitch oscillation and tumbled.
TEST_F(EntryFlightTest, HoldsTheAngleOfAttackAfterThePitchJetsHandOver) {
    const Entry& e = Flown();
    EXPECT_LT(e.maxAlphaError, 2.0);
    // Low supersonic the lift turns the flight path faster than the alpha loop's 0.5 deg/s: a loop on
    // the body pitch rate let alpha fall 5 deg below its schedule by the TAEM interface.
    EXPECT_LT(e.maxAlphaErrorLow, 2.0);
    EXPECT_GE(e.bankSignChanges, 2) << "roll reversals";
    EXPECT_LT(e.maxLoadFactor, 2.5);
}

// Entry guidance spends the energy over the range: the TAEM interface is reached near the site, not short
// of it or past it, at the altitude and heading TAEM can fly from.
TEST_F(EntryFlightTest, ArrivesAtTheTAEMInterfaceOnEnergy) {
    const Entry& e = Flown();
    ASSERT_TRUE(e.requested305);
    EXPECT_GT(e.rangeAtRequest_m, 50e3);
    EXPECT_LT(e.rangeAtRequest_m, 150e3);
    EXPECT_GT(e.altitudeAtRequest_m, 20e3);
    EXPECT_LT(e.altitudeAtRequest_m, 35e3);
    EXPECT_LT(std::fabs(e.azimuthErrorAtRequest), 20.0);
}

}  // namespace
}  // namespace entry_test
