// Saving and loading an orbiter's scenario state.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "OrbiterFixture.h"
#include "gpcsw/SimpleGPCSystem.h"

namespace orbiter_test {
namespace {

// Feeds scenario text to an orbiter, saves the scenario again and compares the saved vessel block
// with what the loaded keys should leave behind. Input goes in through Load or the host's
// loadScenarioText, and comes back through saveScenarioText or SavedVesselBlock. A test that loads
// a second scenario calls Restart first, so nothing of the earlier orbiter can carry over into the
// result. Saved text is checked in two ways: Has wants a complete line, while HasKey only wants
// the key and leaves its value open. Messages logged during the load are checked beside the saved
// text where the input is malformed.
class ScenarioStateTest : public OrbiterFixture {
  protected:
    // Compares whole lines, leading blanks included, so "  RMS" with two blanks and "   PAYLOAD
    // ..." with three must be given exactly as saved. A line that merely contains the text does
    // not count.
    static bool Has(const std::string& block, const std::string& line) {
        std::istringstream in(block);
        for (std::string l; std::getline(in, l);) {
            if (l == line) return true;
        }
        return false;
    }
    // Skips the indentation and then compares the key together with the blank after it. That blank
    // keeps "PAYLOAD" from matching a PAYLOAD_MASS line. It also means a flag standing alone on
    // its line, such as RMS, is not found here; use Has for those.
    static bool HasKey(const std::string& block, const std::string& key) {
        std::istringstream in(block);
        for (std::string l; std::getline(in, l);) {
            const auto first = l.find_first_not_of(' ');
            if (first != std::string::npos && l.compare(first, key.size() + 1, key + " ") == 0) return true;
        }
        return false;
    }
};

// Several numbers are deliberately not in their saved form: "PLBD_CAM 1 2 ..." comes back as
// "1.0000 2.0000 ...", and "PAYLOAD CACTIVE2 5.5 1.25 3" as "5.500000 1.250000 3". A test must
// therefore compare with the saved form, not with this text.
const char* const kFullOrbiter =
    "  CONFIGURATION 3\n"
    "  ODS\n"
    "  SPEEDBRAKE 1 0.2500 0.7500\n"
    "  WING_NAME Endeavour OV-105\n"
    "  GEAR 2 1.0000\n"
    "  STBD_MPM\n"
    "  RMS\n"
    "  CARGO_STATIC_MESH Orvex/Cargo\n"
    "  CARGO_STATIC_OFS 0 1.5 -2\n"
    "  PAYLOAD_MASS 1234.5\n"
    "  OPS 201\n"
    "  PAYLOAD CACTIVE2 5.5 1.25 3\n"
    "  PAYLOAD STBD4 -7.125 0 9\n"
    "  PLBD_CAM 1 2 3 4 5 6 7 8\n";

TEST_F(ScenarioStateTest, SaveLoadSaveGivesTheSameText) {
    ASSERT_NE(Load(kFullOrbiter), nullptr);
    // The first save is the reference, not the input, because saving reformats numbers and adds
    // lines the input never had.
    const std::string first = host->saveScenarioText();

    Restart();
    ASSERT_TRUE(host->loadScenarioText(first));
    const std::string second = host->saveScenarioText();
    EXPECT_EQ(first, second);

    // Taken after the second load, so each line below has survived two loads and a save in
    // between.
    const std::string block = SavedVesselBlock();
    // CACTIVE1 is not in the input; its line shows that an attachment point nobody mentioned is
    // saved with its default place.
    for (const char* line :
         {"  CONFIGURATION 3", "  SPEEDBRAKE 1 0.2500 0.7500", "  WING_NAME Endeavour OV-105",
          "  STBD_MPM", "  RMS", "  CARGO_STATIC_MESH Orvex/Cargo", "  OPS 201",
          "   PAYLOAD CACTIVE1 8.000000 0.000000 0", "   PAYLOAD CACTIVE2 5.500000 1.250000 3",
          "   PAYLOAD STBD4 -7.125000 0.000000 9",
          "  PLBD_CAM 1.0000 2.0000 3.0000 4.0000 5.0000 6.0000 7.0000 8.0000", "@SUBSYSTEM MTU",
          "@SUBSYSTEM SimpleGPCSystem"}) {
        EXPECT_TRUE(Has(block, line)) << line << "\n" << block;
    }
    // Only the presence of these three is checked, which leaves the number format of their values
    // free.
    EXPECT_TRUE(HasKey(block, "GEAR"));
    EXPECT_TRUE(HasKey(block, "CARGO_STATIC_OFS"));
    EXPECT_TRUE(HasKey(block, "PAYLOAD_MASS"));
}

TEST_F(ScenarioStateTest, KeysInTheirSavedOrder) {
    ASSERT_NE(Load(kFullOrbiter), nullptr);
    const std::string block = SavedVesselBlock();
    std::vector<std::size_t> at;
    // The list itself is the expected order; a new saved key belongs here at the place where it is
    // written.
    for (const char* key :
         {"CONFIGURATION", "SPEEDBRAKE", "WING_NAME", "GEAR", "STBD_MPM", "RMS", "CARGO_STATIC_MESH",
          "CARGO_STATIC_OFS", "PAYLOAD_MASS", "OPS", "PAYLOAD CACTIVE1", "PAYLOAD STBD4", "PLBD_CAM",
          "@SUBSYSTEM MTU", "@SUBSYSTEM SimpleGPCSystem"}) {
        const std::string k = key;
        // Subsystem headers start at the beginning of a line, the other keys after a blank.
        // Searching with that leading character keeps a short key such as OPS from being found
        // inside a longer word.
        const auto pos = k[0] == '@' ? block.find("\n" + k) : block.find(" " + k);
        // A missing key has to stop the test here: npos is the largest position, so at the end of
        // the list it would still count as sorted.
        ASSERT_NE(pos, std::string::npos) << key;
        at.push_back(pos);
    }
    EXPECT_TRUE(std::is_sorted(at.begin(), at.end())) << block;
    // A scenario saved after a step keeps the mode that is current then.
    host->step();
    EXPECT_TRUE(Has(SavedVesselBlock(), "  OPS 201"));
}

TEST_F(ScenarioStateTest, KeyEffectsOnLoad) {
    // Each row is loaded alone into a fresh host. The rows show that a closed speedbrake is not
    // saved even with a position of 0.5, that GEAR state 0 at 0.3 comes back as state 1 at 0.3,
    // and that keys are read in lower case too. PAYLOAD names outside the numbering (CACTIVE4,
    // STBD5, CPASSIVE0) leave their nearest neighbours at their defaults, without the values 1 2
    // 3.
    struct Case {
        const char* line;
        std::vector<std::string> saved;     //!< lines the save holds
        std::vector<std::string> notSaved;  //!< lines it must not hold
    } const cases[] = {
        {"", {"  CONFIGURATION 3", "  WING_NAME Atlantis", "  OPS 101"}, {"  ODS", "  RMS"}},
        {"  SPEEDBRAKE 0 0.5 0.5\n", {}, {"  SPEEDBRAKE 0 0.5000 0.5000"}},
        {"  GEAR 0 0.3\n", {"  GEAR 1 0.3"}, {}},
        {"  PAYLOAD CACTIVE4 1 2 3\n  PAYLOAD STBD5 1 2 3\n  PAYLOAD CPASSIVE0 1 2 3\n",
         {"   PAYLOAD CACTIVE3 -8.000000 0.000000 0", "   PAYLOAD STBD4 0.000000 0.000000 0",
          "   PAYLOAD CPASSIVE1 4.000000 0.000000 0"},
         {}},
        {"  PAYLOAD PORT2 0.1 0.2 7\n", {"   PAYLOAD PORT2 0.100000 0.200000 7"}, {}},
        {"  configuration 2\n", {"  CONFIGURATION 2"}, {}},
        {"  OPS 104\n", {"  OPS 104"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        Restart();
        ASSERT_NE(Load(c.line), nullptr);
        const std::string block = SavedVesselBlock();
        for (const std::string& l : c.saved) EXPECT_TRUE(Has(block, l)) << l << "\n" << block;
        for (const std::string& l : c.notSaved) EXPECT_FALSE(Has(block, l)) << l;
    }
    // The arm named both by the mission and by an "RMS" line exists once and is saved once.
    Restart();
    // The mission file has to exist before Load, which reads it by the name in the MISSION line.
    WriteRunFile("Missions/Orvex/WithArm.cfg", "UseRMS = TRUE\n");
    Atlantis* sts = Load("  MISSION WithArm\n  RMS\n");
    ASSERT_NE(sts, nullptr);
    EXPECT_TRUE(sts->ArmExists());
    EXPECT_TRUE(Logged("(OrvexVessel) Loading mission WithArm"));
    const std::string block = SavedVesselBlock();
    // The first and the last match fall on the same position only if there is no second line.
    EXPECT_EQ(block.find("  RMS\n"), block.rfind("  RMS\n"));
    EXPECT_TRUE(Has(block, "  MISSION WithArm"));
}

TEST_F(ScenarioStateTest, MalformedOrbiterLoadsWithLogLinesAndSavesSanely) {
    // Longer than the name the orbiter keeps; the checks below expect exactly WING_NAME_LENGTH
    // letters of it.
    const std::string longName(300, 'w');
    // Every bad line sits in one block, so a line that fails must not stop the ones after it from
    // being read. CONFIGURATION and SPEEDBRAKE appear twice, once with a word and once with a
    // number out of range, as the two can fail at different points.
    Atlantis* sts = Load(
        "  CONFIGURATION seven\n"
        "  CONFIGURATION 7\n"
        "  MISSION ../../Secret\n"
        "  SPEEDBRAKE 9 0.5 0.5\n"
        "  SPEEDBRAKE open\n"
        "  MET nan\n"
        "  PLBD_CAM 1 2 3\n"
        "  PAYLOAD_MASS heavy\n"
        "  GEAR x y\n"
        "  OPS -5\n"
        "  CARGO_STATIC_MESH\n"
        "  PAYLOAD CACTIVE1 a b c\n"
        "  WING_NAME " +
        longName +
        "\n"
        "  NO_SUCH_KEY 1 2 3\n"
        "  @PANEL NoSuchPanel\n"
        "  \"Switch\" UP\n"
        "  @ENDPANEL\n"
        "  ODS\n"
        "  @SUBSYSTEM SimpleGPCSystem\n"
        "  @BEGINSOFTWARE NoSuchSoftware\n"
        "  KEY 1\n");  // the block is cut off here
    ASSERT_NE(sts, nullptr);
    EXPECT_TRUE(LoggedContaining("Bad value in scenario line \"CONFIGURATION seven\""));
    // 7 reads as a number, so it gets past the check that stops "seven" and is turned down later,
    // with a message of its own.
    EXPECT_TRUE(Logged("(OrvexVessel) CONFIGURATION 7 is no stack configuration; orbiter alone is applied."));
    EXPECT_TRUE(LoggedContaining("Bad value in scenario line \"SPEEDBRAKE 9 0.5 0.5\""));
    for (const char* bad : {"SPEEDBRAKE open", "MET nan", "PLBD_CAM 1 2 3", "PAYLOAD_MASS heavy", "GEAR x y",
                            "OPS -5", "CARGO_STATIC_MESH", "PAYLOAD CACTIVE1 a b c"}) {
        EXPECT_TRUE(LoggedContaining(std::string("Bad value in scenario line \"") + bad + "\"")) << bad;
    }
    EXPECT_TRUE(LoggedContaining("unknown scenario line \"NO_SUCH_KEY 1 2 3\""));
    EXPECT_TRUE(LoggedContaining("Refused mission name \"../../Secret\""));
    EXPECT_TRUE(Logged("(OrvexVessel) No panel \"NoSuchPanel\"; its block is skipped."));
    // The switch line belongs to the skipped panel block. Reporting it as unknown would mean the
    // reader had lost its place and was taking panel content for vessel keys.
    EXPECT_FALSE(LoggedContaining("unknown scenario line \"\"Switch\" UP\""));
    EXPECT_TRUE(Logged("ERROR: Could not find GPC software"));
    EXPECT_TRUE(Logged("NoSuchSoftware"));

    EXPECT_EQ(sts->GetStackStatus(), Atlantis::STACK_ORBITER);
    EXPECT_EQ(sts->GetSpeedbrakeState(), AnimState::CLOSED);
    EXPECT_EQ(sts->GetWingName(), std::string(Atlantis::WING_NAME_LENGTH, 'w'));
    // "nan" is a word that common number readers accept. A NaN that slipped through would fail
    // here, since it equals nothing, not even itself.
    EXPECT_EQ(sts->GetMET(), 0.0);

    const std::string block = SavedVesselBlock();
    EXPECT_TRUE(Has(block, "  CONFIGURATION 3"));
    // The configuration takes the docking-system flag from the mission, which has none.
    EXPECT_FALSE(Has(block, "  ODS"));
    EXPECT_TRUE(Has(block, "  WING_NAME " + std::string(Atlantis::WING_NAME_LENGTH, 'w')));
    EXPECT_TRUE(Has(block, "  GEAR 1 0"));
    EXPECT_TRUE(Has(block, "  OPS 101"));
    EXPECT_TRUE(Has(block, "  PLBD_CAM 0.0000 0.0000 0.0000 0.0000 0.0000 0.0000 0.0000 0.0000"));
    // Values that were refused leave the default, and for these keys the default is saved by
    // writing no line at all.
    EXPECT_FALSE(HasKey(block, "SPEEDBRAKE"));
    EXPECT_FALSE(HasKey(block, "PAYLOAD_MASS"));
    EXPECT_FALSE(HasKey(block, "CARGO_STATIC_MESH"));
    EXPECT_FALSE(HasKey(block, "NO_SUCH_KEY"));
    EXPECT_FALSE(HasKey(block, "MISSION"));  // the default mission is kept

    // What it saved loads again without a complaint of its own.
    const std::string saved = host->saveScenarioText();
    // The new host also starts with a new log; otherwise the complaints from the first load would
    // still be found two lines below.
    Restart();
    EXPECT_TRUE(host->loadScenarioText(saved));
    EXPECT_FALSE(LoggedContaining("Bad value in scenario line"));
    EXPECT_EQ(host->saveScenarioText(), saved);
}

}  // namespace
}  // namespace orbiter_test

namespace orbiter_test {
namespace {

// Here the orbiter is created from a position and a velocity while the simulation is up, so no
// scenario line ever sets its configuration or major mode. It must still end up with the same
// defaults as an empty block: orbiter alone and mode 101.
TEST_F(ScenarioStateTest, AnOrbiterMadeFromAStateRecordIsOrbiterAlone) {
    ASSERT_NE(Load(), nullptr);
    VESSELSTATUS2 status;
    status.rbody = nullptr;
    status.rpos = _V(6778000, 0, 0);
    // At right angles to the position, and close to circular speed around the Earth at a radius of
    // 6778 km.
    status.rvel = _V(0, 0, 7668.6);
    ASSERT_NE(host->createVessel("Discovery", "OrvexVessel", status), nullptr);
    Atlantis* sts = Orbiter("Discovery");
    ASSERT_NE(sts, nullptr);
    EXPECT_TRUE(Logged("(orvex)Set Orbiter configuration."));
    EXPECT_EQ(sts->GetStackStatus(), Atlantis::STACK_ORBITER);
    EXPECT_EQ(sts->GetGPCMajorMode(), 101);
}

}  // namespace
}  // namespace orbiter_test
