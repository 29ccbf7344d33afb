// Class configuration keys, the sound kit and the vessel's own ports after post-creation.
#include <gtest/gtest.h>

#include <string>

#include "OrbiterFixture.h"
#include "mission/Mission.h"

namespace orbiter_test {
namespace {

// Each test prepares the class file or a host setting, then loads one orbiter and reads back what
// creation left in its options, its sound calls and its command lines. The class file and the
// settings must be in place before Load(), because the checks look at the orbiter as it stands
// right after loading, with no frame stepped.
class ClassCapsTest : public OrbiterFixture {
  protected:
    //! Replaces the class configuration for this test's run directory.
    void WriteClassConfig(const std::string& keys) {
        // The keys follow two fixed lines in the same string, so each key has to bring its own
        // newline.
        WriteRunFile("Config/Vessels/OrvexVessel.cfg",
                     "ClassName = OrvexVessel\nModule = OrvexVessel\n" + keys);
    }
    float Line(Atlantis* sts, const char* bundle, int line) {
        return sts->GetBundleManager()->CreateBundle(bundle, 16)->GetVoltage(line);
    }
};

TEST_F(ClassCapsTest, ClassKeysSetTheOptionsAndAbsentKeysGiveFalse) {
    struct Case {
        const char* keys;
        bool realRCS;
        bool mcaDebug;
        const char* romPath;
    } const cases[] = {
        {"", false, false, "Config\\Orvex\\ROM"},
        {"UseRealRCS = TRUE\n", true, false, "Config\\Orvex\\ROM"},
        {"UseRealRCS = FALSE\nEnableMCADebug = TRUE\n", false, true, "Config\\Orvex\\ROM"},
        {"UseRealRCS = maybe\n", false, false, "Config\\Orvex\\ROM"},
        {"UseRealRCS = TRUE\nROMPath = Config\\Orvex\\ROM2\n", true, false, "Config\\Orvex\\ROM2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        // This must come before WriteClassConfig: it also replaces the run directory, so a file
        // written earlier would stay behind in the old one.
        Restart();  // one host per class configuration
        WriteClassConfig(c.keys);
        Atlantis* sts = Load();
        ASSERT_NE(sts, nullptr);
        EXPECT_EQ(sts->UsesRealRCS(), c.realRCS);
        EXPECT_EQ(sts->IsMCADebugEnabled(), c.mcaDebug);
        EXPECT_EQ(sts->GetOptions().GetROMPath(), c.romPath);
    }
}

TEST_F(ClassCapsTest, AnOverlongROMPathIsCut) {
    // The 600 characters must exceed MAX_ROM_PATH, or nothing would be cut.
    WriteClassConfig("ROMPath = " + std::string(600, 'r') + "\n");
    Atlantis* sts = Load();
    ASSERT_NE(sts, nullptr);
    EXPECT_EQ(sts->GetOptions().GetROMPath(), std::string(OrvexOptions::MAX_ROM_PATH, 'r'));
}

TEST_F(ClassCapsTest, WithoutTheSoundKitNoWaveIsLoaded) {
    host->settings.soundEnabled = false;
    Atlantis* sts = Load();
    ASSERT_NE(sts, nullptr);
    EXPECT_EQ(sts->GetSoundID(), -1);
    for (const std::string& call : host->calls()) EXPECT_EQ(call.find(" load "), std::string::npos) << call;
}

TEST_F(ClassCapsTest, WithTheSoundKitTheWavesLoadInSlotOrder) {
    host->settings.soundEnabled = true;
    Atlantis* sts = Load();
    ASSERT_NE(sts, nullptr);
    ASSERT_NE(sts->GetSoundID(), -1);
    std::vector<std::string> waves;
    for (const std::string& call : host->calls()) {
        if (call.find(" load id=") != std::string::npos) waves.push_back(call);
    }
    // An assertion, because the loop below indexes the six entries of files by wave.
    ASSERT_EQ(waves.size(), 6u);
    // The order is that of the calls, not of rising slot numbers: 1, 6, 7, then 3, 4, 5.
    const char* files[] = {"slot=1 RCS_Jet_Fire.wav 1",  "slot=6 SSME_ignition.wav 3",
                           "slot=7 SSME_sustain.wav 3",  "slot=3 APU_start_up.wav 6",
                           "slot=4 APU_continues.wav 6", "slot=5 APU_shut_down.wav 6"};
    for (std::size_t i = 0; i < waves.size(); ++i)
        EXPECT_NE(waves[i].find(files[i]), std::string::npos) << waves[i];
}

TEST_F(ClassCapsTest, PostCreationLeavesTheCommandLinesAtZeroAndTheSpeedbrakeInAuto) {
    Atlantis* sts = Load();
    ASSERT_NE(sts, nullptr);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(Line(sts, "THRUSTER_CMD", i), 0.0f) << i;
        EXPECT_EQ(Line(sts, "HC_INPUT", i), 0.0f) << i;
    }
    // Any voltage above the threshold counts as set, so no exact level is expected.
    EXPECT_GT(Line(sts, "SPDBKTHROT_CONTROLS", 0), discsignals::kSetThreshold);
}

}  // namespace
}  // namespace orbiter_test
