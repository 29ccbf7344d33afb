/*
 * Checks where a mission's values come from, how loaded missions are shared, and which mission
 * names are refused. The tests write small .cfg files into the run folder, load them through the
 * Mission constructor, a local MissionCache or the module's exported functions, and compare the
 * result with a table of getters and defaults. Because the whole table is compared, a key that
 * disturbs an unrelated value fails as surely as one that is ignored. The host's log and warnings
 * show what the values cannot: whether a load was attempted, repeated or refused.
 */
#include <cmath>
#include <functional>

#include "OrbiterTestHost.h"
#include "OrvexVessel.h"
#include "mission/Mission.h"

namespace orbiter_test {
namespace {

using mission::Mission;
using mission::MissionCache;

class MissionTest : public OrbiterTestHost {
  protected:
    // The name goes in without folder or extension, exactly as it is later given to Mission or the
    // cache. Write the file before the first Get of that name, because the cache keeps the result
    // of a load even when it failed.
    void WriteMission(const std::string& name, const std::string& text) {
        WriteRunFile("Missions/Orvex/" + name + ".cfg", text);
    }
};

// Every getter with its default, so one check shows which values a file changed.
struct Getter {
    // Key for the maps given to ExpectDefaultsExcept. A key there that matches no name is never
    // looked up, so the getter it was meant for is still held to its default.
    const char* name;
    // Returns double so that flags and quantities share one table; true compares as 1 and false as
    // 0.
    std::function<double(const Mission&)> get;
    // In the getter's unit, not the file's: angles are radians here but degrees in a .cfg.
    double defaultValue;
};

const std::vector<Getter>& Getters() {
    // Payload positions are sampled rather than listed in full. Index 15 is the last slot a file
    // can set, while 16 and -1 lie outside the range and must read 0.
    static const std::vector<Getter> getters = {
        {"GetLaunchTime", [](const Mission& m) { return m.GetLaunchTime(); }, -1.0},
        {"GetTargetInc", [](const Mission& m) { return m.GetTargetInc(); }, 28.5 * PI / 180.0},
        {"GetMECOAlt", [](const Mission& m) { return m.GetMECOAlt(); }, 105000.0},
        {"GetMECOVel", [](const Mission& m) { return m.GetMECOVel(); }, 7869.635088},
        {"GetMECOFPA", [](const Mission& m) { return m.GetMECOFPA(); }, 0.747083 * PI / 180.0},
        {"GetMaxSSMEThrust", [](const Mission& m) { return m.GetMaxSSMEThrust(); }, 104.5},
        {"GetODSZPos", [](const Mission& m) { return m.GetODSZPos(); }, 10.2},
        {"GetThrottleDown", [](const Mission& m) { return m.GetThrottleDown(); }, 792.0},
        {"GetThrottleUp", [](const Mission& m) { return m.GetThrottleUp(); }, 1304.0},
        {"GetPayloadZPos(0)", [](const Mission& m) { return m.GetPayloadZPos(0); }, 8.0},
        {"GetPayloadZPos(5)", [](const Mission& m) { return m.GetPayloadZPos(5); }, -6.0},
        {"GetPayloadZPos(13)", [](const Mission& m) { return m.GetPayloadZPos(13); }, -8.0},
        {"GetPayloadZPos(15)", [](const Mission& m) { return m.GetPayloadZPos(15); }, 0.0},
        {"GetPayloadZPos(16)", [](const Mission& m) { return m.GetPayloadZPos(16); }, 0.0},
        {"GetPayloadZPos(-1)", [](const Mission& m) { return m.GetPayloadZPos(-1); }, 0.0},
        {"WingPaintingEnabled", [](const Mission& m) { return m.WingPaintingEnabled(); }, 0},
        {"UseRMS", [](const Mission& m) { return m.UseRMS(); }, 0},
        {"UseSTBDMPM", [](const Mission& m) { return m.UseSTBDMPM(); }, 0},
        {"UseODS", [](const Mission& m) { return m.UseODS(); }, 0},
        {"HasExtAL", [](const Mission& m) { return m.HasExtAL(); }, 0},
        {"UseKUBand", [](const Mission& m) { return m.UseKUBand(); }, 1},
        {"HasBulkheadFloodlights", [](const Mission& m) { return m.HasBulkheadFloodlights(); }, 0},
        {"UseOMSAssist", [](const Mission& m) { return m.UseOMSAssist(); }, 0},
        {"PerformRollToHeadsUp", [](const Mission& m) { return m.PerformRollToHeadsUp(); }, 0},
    };
    return getters;
}

//! Checks every getter against its default except those named in changed.
void ExpectDefaultsExcept(const Mission& m, const std::map<std::string, double>& changed) {
    for (const Getter& g : Getters()) {
        const auto it = changed.find(g.name);
        // The tolerance is absolute. It absorbs last-bit rounding in the converted angles, but
        // near 110000 neighbouring doubles are about 1.5e-11 apart, so altitudes must match
        // exactly.
        EXPECT_NEAR(g.get(m), it == changed.end() ? g.defaultValue : it->second, 1e-12) << g.name;
    }
}

TEST_F(MissionTest, DefaultMissionHasEveryDefaultAndReadsNoFile) {
    MissionCache cache;
    const Mission* m = cache.GetDefault();
    ExpectDefaultsExcept(*m, {});
    EXPECT_EQ(m->GetMissionFileName(), "");
    EXPECT_EQ(m->GetMissionName(), "");
    EXPECT_EQ(m->GetOrbiter(), "");
    EXPECT_EQ(m->GetOrbiterTextureName(), "");
    EXPECT_FALSE(LoggedContaining("(Mission) Loading mission"));
    EXPECT_TRUE(std::isinf(m->ReservedInfinity()));
    EXPECT_DOUBLE_EQ(m->ReservedRightAngle(), PI / 2.0);
    EXPECT_TRUE(m->ReservedTrue());
}

TEST_F(MissionTest, ShippedDefaultMissionFileStatesTheDefaults) {
    // Not written by this test: the file comes with the run folder. If a default changes in the
    // code or in the file alone, the comparison below fails.
    Mission m("Default");
    EXPECT_TRUE(Logged("(Mission) Loading mission Default from file Missions\\Orvex\\Default.cfg"));
    EXPECT_FALSE(LoggedContaining("ERROR"));
    // Shows that the file was really read, since the built-in default mission has an empty name.
    EXPECT_EQ(m.GetMissionName(), "Default");
    EXPECT_EQ(m.GetOrbiterTextureName(), "");
    ExpectDefaultsExcept(m, {});
}

TEST_F(MissionTest, FileChangesOnlyTheKeysItHolds) {
    struct Case {
        const char* file;
        std::map<std::string, double> changed;
    };
    // Some keys reach further than their own getter: UseODS also switches on the external airlock,
    // and a roll start velocity shows up as the PerformRollToHeadsUp flag. PayloadZPos16 is past
    // the last slot and changes nothing.
    const Case cases[] = {
        {"TargetInc = 51.6\n", {{"GetTargetInc", 51.6 * PI / 180.0}}},
        {"RollToHeadsUpStartVelocity = 12000\n", {{"PerformRollToHeadsUp", 1}}},
        {"OMSAssistEnd = 102\n", {}},  // an end without a start is no OMS assist
        {"UseODS = TRUE\n", {{"UseODS", 1}, {"HasExtAL", 1}}},
        {"UseExtAL = TRUE\nUseKUBand = FALSE\n", {{"HasExtAL", 1}, {"UseKUBand", 0}}},
        {"PayloadZPos15 = 3.5\nPayloadZPos16 = 9\n", {{"GetPayloadZPos(15)", 3.5}}},
        {"MECOFPA = 0.5\nLTime = 57300.25\n",
         {{"GetMECOFPA", 0.5 * PI / 180.0}, {"GetLaunchTime", 57300.25}}},
    };
    int n = 0;
    for (const Case& c : cases) {
        // Gives Case0 to Case6, so no case overwrites another's file.
        const std::string name = "Case" + std::to_string(n++);
        WriteMission(name, c.file);
        Mission m(name);
        SCOPED_TRACE(c.file);
        ExpectDefaultsExcept(m, c.changed);
        EXPECT_EQ(m.GetMissionFileName(), name);
    }
}

TEST_F(MissionTest, ReadsEveryKeyOfAFullMission) {
    // UseKUBand and UseExtAL are left out on purpose of the comparison below: the first stays at
    // its default of 1, and HasExtAL becomes 1 through UseODS alone.
    WriteMission("STS-101",
                 "; a complete mission\n"
                 "Name = STS-101\nOrbiter = Atlantis\nEnableWingPainting = TRUE\nOrbiterTexture = OV104\n"
                 "LTime = 51690.4375\nFirstReturnOpport = 300\nTargetInc = 51.6\nMECOAlt = 110000\n"
                 "MECOVel = 7850\nMECOFPA = 0.6\nOMSAssistStart = 10\nOMSAssistEnd = 102\n"
                 "MaxSSMEThrust = 104\nThrottleDown = 700\nThrottleUp = 1400\nUseRMS = TRUE\n"
                 "UseSTBDMPM = TRUE\nUseODS = TRUE\nHasBulkheadFloodlights = TRUE\nPayloadZPos0 = 1.5\n"
                 "ODSZPos = 9.5\n");
    MissionCache cache;
    Mission* m = cache.Get("STS-101");
    EXPECT_EQ(m->GetMissionName(), "STS-101");
    EXPECT_EQ(m->GetOrbiter(), "Atlantis");
    // The file holds the bare name OV104; the getter adds the folder and the .dds extension.
    EXPECT_EQ(m->GetOrbiterTextureName(), "Orvex\\OV104.dds");
    EXPECT_TRUE(Logged("Orvex\\OV104.dds"));
    EXPECT_TRUE(Logged("(Mission) Loading mission STS-101 from file Missions\\Orvex\\STS-101.cfg"));
    ExpectDefaultsExcept(*m, {{"GetLaunchTime", 51690.4375},
                              {"GetTargetInc", 51.6 * PI / 180.0},
                              {"GetMECOAlt", 110000},
                              {"GetMECOVel", 7850},
                              {"GetMECOFPA", 0.6 * PI / 180.0},
                              {"UseOMSAssist", 1},
                              {"GetMaxSSMEThrust", 104},
                              {"GetThrottleDown", 700},
                              {"GetThrottleUp", 1400},
                              {"UseRMS", 1},
                              {"UseSTBDMPM", 1},
                              {"UseODS", 1},
                              {"HasExtAL", 1},
                              {"HasBulkheadFloodlights", 1},
                              {"WingPaintingEnabled", 1},
                              {"GetPayloadZPos(0)", 1.5},
                              {"GetODSZPos", 9.5}});
    // The table sees only the UseOMSAssist flag, so the two times are checked here.
    EXPECT_DOUBLE_EQ(m->GetOMSAssistStart(), 10);
    EXPECT_DOUBLE_EQ(m->GetOMSAssistEnd(), 102);
    EXPECT_FALSE(m->SaveMission());
}

TEST_F(MissionTest, CacheSharesOneObjectPerNameAndKeepsAFailedLoad) {
    WriteMission("ISS", "TargetInc = 51.6\n");
    MissionCache cache;
    Mission* first = cache.Get("ISS");
    EXPECT_TRUE(Logged("(Mission File Management) Load mission file into shared memory."));
    // Must come before the second Get, whose log line would make this check fail.
    EXPECT_FALSE(Logged("(Mission File Management) Found loaded mission file."));
    EXPECT_EQ(cache.Get("ISS"), first);
    EXPECT_TRUE(Logged("(Mission File Management) Found loaded mission file."));
    EXPECT_NE(cache.Get("iss"), first);  // names are case-sensitive

    // A missing file gives a usable mission with defaults, cached without another attempt.
    Mission* missing = cache.Get("NoSuchMission");
    EXPECT_TRUE(Logged("(Mission) ERROR: Can't open file."));
    EXPECT_TRUE(Logged("(Mission) failed creating mission from loaded file."));
    ExpectDefaultsExcept(*missing, {});
    EXPECT_EQ(missing->GetMissionFileName(), "NoSuchMission");
    // Compared as a count before and after, not with 1, because the "iss" lookup above may have
    // logged the same line where file names are case-sensitive.
    const auto attempts = std::count(Log().begin(), Log().end(), "(Mission) ERROR: Can't open file.");
    EXPECT_EQ(cache.Get("NoSuchMission"), missing);
    EXPECT_EQ(std::count(Log().begin(), Log().end(), "(Mission) ERROR: Can't open file."), attempts);
}

TEST_F(MissionTest, MissionNameWithAPathStaysInsideMissions) {
    // A file the refused names would reach if they were taken as paths.
    WriteRunFile("Missions/Secret.cfg", "TargetInc = 99\n");
    // From Missions/Orvex, "sub/Deep" would lead here, "../Secret" to Missions/Secret.cfg and
    // "../../Secret" to the run folder. Each file sets 99 degrees, so following one would turn the
    // inclination from about 0.497 into 1.728 rad.
    WriteRunFile("Missions/Orvex/sub/Deep.cfg", "TargetInc = 99\n");
    WriteRunFile("Secret.cfg", "TargetInc = 99\n");
    MissionCache cache;
    Mission* defaults = cache.GetDefault();
    for (const std::string name : {"../Secret", "..\\Secret", "sub/Deep", "sub\\Deep", "/Secret", "\\Secret",
                                   "C:Secret", "C:\\Secret", "..", "../../Secret"}) {
        SCOPED_TRACE(name);
        // The cache answers with the default mission object itself, not with a new object holding
        // default values.
        EXPECT_EQ(cache.Get(name), defaults);
        EXPECT_TRUE(LoggedContaining("Refused mission name \"" + name + "\""));
        Mission direct(name);  // the class refuses on its own, too
        ExpectDefaultsExcept(direct, {});
    }
    // Checked after the loop, so it covers both the cache and the direct constructor for every
    // name.
    EXPECT_FALSE(LoggedContaining("(Mission) Loading mission"));
}

TEST_F(MissionTest, RefusedMissionNameIsAWarningTheUserSees) {
    WriteMission("Good", "MECOAlt = 110000\n");
    MissionCache cache;
    cache.Get("../Secret");
    Mission direct("sub/Deep");
    cache.Get("Good");
    // Comparing the whole list fixes wording, order and number: one warning per refusal, and none
    // from loading "Good".
    const std::vector<std::string> expected = {
        "(Mission File Management) ERROR: Refused mission name \"../Secret\"; using the default mission.",
        "(Mission) ERROR: Refused mission name \"sub/Deep\": not a file name inside Missions\\Orvex\\."};
    EXPECT_EQ(Host().warnings(), expected);
}

TEST_F(MissionTest, ModuleExportsShareTheProcessCache) {
    // The exports take no cache argument, so this name must not be loaded earlier in the process;
    // an object already cached under it would be returned without these values.
    WriteMission("ExportCheck", "MECOAlt = 111000\n");
    mission::Mission* m = orvexGetMission("ExportCheck");
    EXPECT_DOUBLE_EQ(m->GetMECOAlt(), 111000);
    EXPECT_EQ(orvexGetMission("ExportCheck"), m);
    // An empty name means the default mission, and both exports return the same object for it.
    EXPECT_EQ(orvexGetDefaultMission(), orvexGetMission(""));
    EXPECT_EQ(orvexGetDefaultMission()->GetMissionFileName(), "");
}

}  // namespace
}  // namespace orbiter_test
