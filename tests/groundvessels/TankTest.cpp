// The separated external tank in-process: tank types, the scorched and named textures, venting
// after release, self-deletion, the saved state and the state export.
#include <Atlantis_Tank.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "GroundTestHost.h"
#include "StackCarrier.h"
#include "cockpit/cockpit_host.h"
#include "cockpit/vessel_cockpit.h"
#include "testing/test_host.h"

namespace groundtest {
namespace {

using orvex::testing::TestHost;

// Registers the tank module and the carrier class before a scenario is loaded, so that their class
// names can be resolved. Vessels are looked up by name at each call and no pointer is kept, which
// is why tank() can be asked again after the tank has deleted itself and then answers null.
struct TankHost {
    explicit TankHost(double frame_s = 0.02) : t(TrappingOptions(frame_s)) {
        t.host().registerLinkedModule("Orvex_Tank", LinkedModule(ovcInit, ovcExit));
        AddStackCarrier(t);
    }
    Atlantis_Tank* tank(const std::string& name = "ET") { return t.vesselAs<Atlantis_Tank>(name); }
    // Dereferences the lookup, so it needs a loaded scenario that has a vessel named Stack.
    StackCarrier& carrier() { return *t.vesselAs<StackCarrier>("Stack"); }
    //! The name of texture 1 of the tank mesh in the tank's visual; empty without one.
    std::string shownTexture(const std::string& name = "ET") {
        auto* vc = t.host().vesselByName(name)->cockpit;
        if (!vc->visual) return "";
        const auto& dm = vc->visual->meshes.at(static_cast<std::size_t>(tank(name)->MeshIndex()));
        auto it = dm->textures.find(1);
        // A mesh without an entry for texture 1 also gives the empty name, so an empty answer
        // alone does not tell a missing visual from a missing texture.
        return it == dm->textures.end() ? "" : oapiTextureName(it->second);
    }
    TestHost t;
};

// tankLines goes in unchanged before the tank's END, so each line needs its own indent and line
// break. The default state hangs the tank on the carrier; a FlightState text passed in its place
// makes it fly free from the start.
std::string TankScenario(const std::string& tankLines,
                         const std::string& tankState = "  ATTACHED 0:2,Stack\n") {
    return "BEGIN_ENVIRONMENT\n  MJD 51544.5\nEND_ENVIRONMENT\n"
           "BEGIN_FOCUS\n  VESSEL Stack\nEND_FOCUS\n"
           "BEGIN_VESSELS\n"
           "Stack:Orvex_TestCarrier\n" +
           FlightState(400e3) +
           "END\n"
           "ET:Orvex_Tank\n" +
           tankState + tankLines +
           "END\n"
           "END_VESSELS\n";
}

TEST(TankClassTest, TypeItemChoosesMeshAndEmptyMass) {
    struct Case {
        const char* type;  // null: no item
        const char* mesh;
        double mass;
        bool logs;
    };
    // The lwt-2 row shows that the type is matched without regard to case and that text after a
    // known name is tolerated.
    const Case cases[] = {
        {nullptr, "Orvex/SLWT", 26535, false}, {"SLWT", "Orvex/SLWT", 26535, false},
        {"lwt-2", "Orvex/LWT", 29937, false},  {"SWT", "Orvex/SWT", 35425, false},
        {"HWT", "Orvex/SLWT", 26535, true},  // no such type: the SLWT, logged
    };
    // A fresh host for each case keeps the log of one case out of the check of another.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type ? c.type : "(none)");
        TankHost h;
        h.t.addClass("T", std::string("Module = Orvex_Tank\n") +
                              (c.type ? std::string("Type = ") + c.type + "\n" : ""));
        ASSERT_TRUE(h.t.load(orvex::testing::scenarioWith({{"T", "T"}})));
        Atlantis_Tank& tank = *h.tank("T");
        EXPECT_EQ(tank.GetFlightModel(), 1);
        EXPECT_STREQ(oapiMeshName(tank.GetMeshTemplate(static_cast<UINT>(tank.MeshIndex()))), c.mesh);
        EXPECT_DOUBLE_EQ(tank.GetEmptyMass(), c.mass);
        EXPECT_EQ(h.t.logContains("unknown tank type"), c.logs);
        EXPECT_FALSE(tank.GetEnableFocus());
        EXPECT_STREQ(tank.GetAttachmentId(tank.StackAttachment()), "Orvex_ET");
        EXPECT_DOUBLE_EQ(tank.GetThrusterMax0(tank.VentThruster()), 600.0);
        EXPECT_DOUBLE_EQ(tank.GetPropellantMass(tank.VentPropellant()), 400.0);
    }
}

TEST(TankTextureTest, LoadedBurntTankShowsTheScorchedTextureOnceItsVisualExists) {
    TankHost h;
    ASSERT_TRUE(h.t.load(TankScenario("  BURNT_TEX\n")));
    EXPECT_TRUE(h.tank()->Burnt());
    // Loading sets the flag at once, but there is no visual to paint until the first step.
    EXPECT_EQ(h.shownTexture(), "");
    h.t.step();
    EXPECT_NE(h.tank()->Visual(), nullptr);
    EXPECT_EQ(h.shownTexture(), "Orvex/ETburntex.dds");
    // Applying the texture late, as part of creating the visual, does not count as a failed
    // attempt.
    EXPECT_FALSE(h.t.logContains(Atlantis_Tank::kTextureError));
}

// Both textures go to the same slot, so the one applied last is what shows. If the order were
// reversed, the scorched texture would hide the named one.
TEST(TankTextureTest, NamedTextureIsAppliedAfterTheScorchedOneAndStays) {
    TankHost h;
    ASSERT_TRUE(h.t.load(TankScenario("  BURNT_TEX\n  ET_TEX_NAME Orvex/ET_custom.dds\n")));
    h.t.step();
    EXPECT_EQ(h.shownTexture(), "Orvex/ET_custom.dds");
    // Fifty more frames of 0.02 s would reveal a scorched texture that is applied again during
    // flight.
    h.t.runFor(1.0);
    EXPECT_EQ(h.shownTexture(), "Orvex/ET_custom.dds");
    // A visual made again applies both again, in the same order.
    auto& cockpit = *orvex::host::cockpit::CockpitHost::current();
    cockpit.destroyVisual(*h.t.host().vesselByName("ET"));
    // The tank has to drop its pointer together with the visual, or a later texture change would
    // reach into a destroyed object.
    EXPECT_EQ(h.tank()->Visual(), nullptr);
    h.t.step();
    EXPECT_EQ(h.shownTexture(), "Orvex/ET_custom.dds");
}

TEST(TankTextureTest, ScorchingWithoutAVisualLogsAndFollowsWhenTheVisualIsCreated) {
    TankHost h;
    ASSERT_TRUE(h.t.load(TankScenario("")));
    ASSERT_EQ(h.tank()->Visual(), nullptr);
    // The orbiter's booster separation, through the tank's own operation.
    auto* tank = static_cast<Atlantis_Tank*>(h.carrier().On(h.carrier().tank));
    // The cast above is unchecked; this comparison proves that the carrier's attachment really
    // holds the tank under test.
    ASSERT_EQ(tank, h.tank());
    tank->UseBurntTexture();
    // The call cannot paint anything yet and logs one error, but it still records the burnt state,
    // which the next visual picks up.
    EXPECT_EQ(h.t.logCount(Atlantis_Tank::kTextureError), 1);
    EXPECT_TRUE(tank->Burnt());
    h.t.step();
    EXPECT_EQ(h.shownTexture(), "Orvex/ETburntex.dds");
    EXPECT_EQ(h.t.logCount(Atlantis_Tank::kTextureError), 1);
    // With a visual the call works at once.
    tank->UpdateTexture("Orvex/ET_other.dds");
    EXPECT_EQ(h.shownTexture(), "Orvex/ET_other.dds");
    EXPECT_EQ(h.t.logCount(Atlantis_Tank::kTextureError), 1);
}

TEST(TankVentTest, AttachedTankNeverVentsAndAFreeOneVentsInPulsesFrom120sAfterRelease) {
    // An uneven frame length, so that the pulse values (the fractional part of 10 x simt) spread.
    TankHost h(0.017);
    // A quarter of the 400 kg capacity gives the 100 kg checked below and makes the refill at
    // release visible.
    ASSERT_TRUE(h.t.load(TankScenario("  PRPLEVEL 0:0.25\n")));
    Atlantis_Tank& tank = *h.tank();
    h.t.runFor(5.0);
    // A negative start time means that no venting has been scheduled.
    EXPECT_LT(tank.VentStartTime(), 0.0);
    EXPECT_DOUBLE_EQ(tank.GetThrusterLevel(tank.VentThruster()), 0.0);
    EXPECT_DOUBLE_EQ(tank.GetPropellantMass(tank.VentPropellant()), 100.0);

    // Tank separation in the carrier's post-step; the tank finds itself free in the same frame.
    StackCarrier& c = h.carrier();
    // Stays negative unless the detachment succeeds: a failed assertion inside the callback leaves
    // only the callback, so the check after the step is what ends the test.
    double release = -1;
    c.onPostStep = [&](double simt) {
        ASSERT_TRUE(c.DetachChild(c.tank, 0.0));
        release = simt;
        c.onPostStep = nullptr;
    };
    h.t.step();
    ASSERT_GT(release, 0.0);
    EXPECT_DOUBLE_EQ(tank.VentStartTime(), release + 120.0);
    EXPECT_DOUBLE_EQ(tank.GetPropellantMass(tank.VentPropellant()), 400.0);  // refilled at release

    // The level is read before each step, so it is checked up to and including the last frame that
    // is not past the start time.
    while (h.t.host().simT() <= release + 120.0) {
        ASSERT_DOUBLE_EQ(tank.GetThrusterLevel(tank.VentThruster()), 0.0) << h.t.host().simT();
        h.t.step();
    }
    EXPECT_DOUBLE_EQ(tank.GetPropellantMass(tank.VentPropellant()), 400.0);
    int silent = 0, loud = 0, changes = 0;
    double lastPulse = tank.PulseValue();
    // 6000 frames of 0.017 s cover 102 s of venting.
    for (int i = 0; i < 6000; ++i) {
        const double level = tank.GetThrusterLevel(tank.VentThruster());
        const double pulse = tank.PulseValue();
        // A pulse above 0.75 is itself the thruster level, and a lower one closes the vent: 0.8
        // gives level 0.8, while 0.75 gives 0.
        if (pulse > 0.75) {
            ASSERT_DOUBLE_EQ(level, pulse);
            ++loud;
        } else {
            ASSERT_DOUBLE_EQ(level, 0.0) << "pulse " << pulse;
            ++silent;
        }
        if (pulse != lastPulse) ++changes;
        lastPulse = pulse;
        h.t.step();
    }
    // These counts keep the loop from passing on one branch alone, as it would with a pulse value
    // that never moved.
    EXPECT_GT(loud, 0);
    EXPECT_GT(silent, 0);
    EXPECT_GT(changes, 20);
    EXPECT_LT(tank.GetPropellantMass(tank.VentPropellant()), 400.0);
    EXPECT_NE(h.tank(), nullptr);  // still in orbit
}

TEST(TankVentTest, TankBelowAltitude0DeletesItself) {
    TankHost h;
    ASSERT_TRUE(h.t.load(TankScenario("", FlightState(30.0, 200.0))));
    double lowest = 1e9;
    // The time limit ends the loop if the tank is never deleted.
    while (h.tank() != nullptr && h.t.host().simT() < 10.0) {
        lowest = std::min(lowest, h.tank()->GetAltitude());
        h.t.step();
    }
    EXPECT_EQ(h.tank(), nullptr);
    // The altitude is sampled after each frame the tank survives, so a negative value here would
    // mean that it outlived a frame below 0.
    EXPECT_GE(lowest, 0.0);
    EXPECT_NE(h.t.vessel("Stack"), nullptr);
}

TEST(TankStateTest, KeysRoundTripAndBadValuesAreRefused) {
    // 310 characters in all, more than a 256-byte line buffer could hold, so a shortened name
    // would show up.
    const std::string longName = "Orvex/" + std::string(300, 'x') + ".dds";
    std::string saved;
    {
        TankHost h;
        // The key is given in lower case here and expected in upper case in the saved text.
        ASSERT_TRUE(
            h.t.load(TankScenario("  burnt_tex\n  EMPTY_MASS 30500.5\n  ET_TEX_NAME " + longName + "\n")));
        Atlantis_Tank& tank = *h.tank();
        EXPECT_TRUE(tank.Burnt());
        EXPECT_DOUBLE_EQ(tank.SavedEmptyMass(), 30500.5);
        EXPECT_DOUBLE_EQ(tank.GetEmptyMass(), 30500.5);
        EXPECT_EQ(tank.TextureName(), longName);
        EXPECT_EQ(h.t.host().unknownLines(), 0);
        h.t.step();
        EXPECT_EQ(h.shownTexture(), longName);
        saved = h.t.save();
        EXPECT_NE(saved.find("\n  BURNT_TEX\n"), std::string::npos) << saved;
        EXPECT_NE(saved.find("  EMPTY_MASS 30500.5\n"), std::string::npos);
        EXPECT_NE(saved.find("  ET_TEX_NAME " + longName + "\n"), std::string::npos);
    }
    {
        TankHost again;
        ASSERT_TRUE(again.t.load(saved));
        // Saving what was just loaded must reproduce the text exactly, so no key may be lost,
        // doubled or reformatted.
        EXPECT_EQ(again.t.save(), saved);
    }
    // A mass that is not positive is refused, and nothing of it is saved.
    TankHost h;
    ASSERT_TRUE(h.t.load(TankScenario("  EMPTY_MASS -5\n  EMPTY_MASS lots\n")));
    // One message for each refused line; the mass stays at the default type's 26535.
    EXPECT_EQ(h.t.logCount("bad EMPTY_MASS line"), 2);
    EXPECT_DOUBLE_EQ(h.tank()->GetEmptyMass(), 26535.0);
    const std::string plain = h.t.save();
    // The three keys are written only when they were set, so a tank with defaults saves none of
    // them.
    EXPECT_EQ(plain.find("EMPTY_MASS"), std::string::npos);
    EXPECT_EQ(plain.find("BURNT_TEX"), std::string::npos);
    EXPECT_EQ(plain.find("ET_TEX_NAME"), std::string::npos);
}

TEST(TankStateTest, StateExportAppliesAStateRecord) {
    TankHost h;
    ASSERT_TRUE(h.t.load(TankScenario("", FlightState(400e3))));
    VESSELSTATUS st;
    // Fills the whole record first, so that the fields not changed below keep the tank's present
    // values.
    h.tank()->GetStatus(st);
    // Measured from the Earth's centre: a radius of 6371 km plus 500 km gives the altitude
    // expected below.
    st.rpos = _V(0, 6.371e6 + 500e3, 0);
    st.rvel = _V(7600, 0, 0);
    ovcSetState(h.tank(), &st);
    VECTOR3 pos;
    h.tank()->GetGlobalPos(pos);
    EXPECT_NEAR(pos.y, 6.371e6 + 500e3, 1.0);
    EXPECT_NEAR(h.tank()->GetAltitude(), 500e3, 1.0);
    ovcSetState(h.tank(), nullptr);  // nothing to apply
    ovcSetState(nullptr, &st);
    h.tank()->GetGlobalPos(pos);
    // Neither call with a null argument may have moved the tank.
    EXPECT_NEAR(pos.y, 6.371e6 + 500e3, 1.0);
}

TEST(TankStateTest, VesselKeysTakeNaNInfAndOutOfRangeValuesSilentlyAndSaveThemAgain) {
    // All five values are refused with a logged message. Since 0.5 and 2e5 are refused too, being
    // positive and finite is not enough: the mass must also lie in a range between them.
    for (const char* value : {"nan", "inf", "1e308", "2e5", "0.5"}) {
        TankHost h;
        ASSERT_TRUE(
            h.t.load(TankScenario(std::string("  EMPTY_MASS 30500.5\n  EMPTY_MASS ") + value + "\n")));
        EXPECT_TRUE(h.t.logContains(std::string("bad EMPTY_MASS line \"EMPTY_MASS ") + value + "\""))
            << value;
        EXPECT_DOUBLE_EQ(h.tank()->GetEmptyMass(), 30500.5) << value;
        const std::string saved = h.t.save();
        EXPECT_NE(saved.find("  EMPTY_MASS 30500.5\n"), std::string::npos) << value << saved;
    }
}

}  // namespace
}  // namespace groundtest
