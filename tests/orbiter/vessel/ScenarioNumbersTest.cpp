// Numbers in the orbiter's scenario keys, its own and its subsystems': a value that is not a finite
// number within the quantity's range is refused with the key's log line and the value before it is
// kept, so it never reaches a save; the save reads back to the same text.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "OrbiterFixture.h"

namespace orbiter_test {
namespace {

class ScenarioNumbersTest : public OrbiterFixture {
  protected:
    //! The vessel lines with every "%s" replaced by the value.
    static std::string WithValue(const std::string& lines, const std::string& value) {
        std::string text = lines;
        for (std::size_t at = text.find("%s"); at != std::string::npos;
             at = text.find("%s", at + value.size()))
            text.replace(at, 2, value);
        return text;
    }
};

struct KeyCase {
    //! Vessel block lines: the key with a good value, then the same key with "%s" for the bad one.
    const char* lines;
    const char* saved;   //!< the line the save holds: the good value kept
    const char* logged;  //!< part of the log line the bad value writes ("%s" for the value)
    std::vector<const char*> bad;
};

// Values that are no finite number, and the out-of-range values of each quantity.
const std::vector<const char*> kNonFinite = {"nan", "inf", "-inf", "1e999"};

const KeyCase kKeyCases[] = {
    {"  SPEEDBRAKE 1 0.25 0.75\n  SPEEDBRAKE 1 %s 0.75\n",
     "  SPEEDBRAKE 1 0.2500 0.7500",
     "Bad value in scenario line \"SPEEDBRAKE 1 %s 0.75\"",
     {"1e308", "1.5", "-0.5"}},
    {"  PLBD_CAM 1 2 3 4 5 6 7 8\n  PLBD_CAM 1 2 3 %s 5 6 7 8\n",
     "  PLBD_CAM 1.0000 2.0000 3.0000 4.0000 5.0000 6.0000 7.0000 8.0000",
     "Bad value in scenario line \"PLBD_CAM 1 2 3 %s",
     {"1e308", "170.5", "-180"}},
    {"  PAYLOAD_MASS 1234.5\n  PAYLOAD_MASS %s\n",
     "  PAYLOAD_MASS 1234.5",
     "Bad value in scenario line \"PAYLOAD_MASS %s\"",
     {"1e308", "-1"}},
    {"  CARGO_STATIC_MESH Orvex/Cargo\n  CARGO_STATIC_OFS 0 1.5 -2\n  CARGO_STATIC_OFS 0 %s -2\n",
     "  CARGO_STATIC_OFS 0 1.5 -2",
     "Bad value in scenario line \"CARGO_STATIC_OFS 0 %s",
     {"1e308", "150"}},
    {"  OPS 201\n  OPS %s\n",
     "  OPS 201",
     "Bad value in scenario line \"OPS %s\"",
     {"1e308", "-1", "1000", "4294967497"}},
    {"  PAYLOAD CACTIVE2 5.5 1.25 3\n  PAYLOAD CACTIVE2 %s 1.25 3\n",
     "   PAYLOAD CACTIVE2 5.500000 1.250000 3",
     "Bad value in scenario line \"PAYLOAD CACTIVE2 %s",
     {"1e308", "120"}},
    {"  PAYLOAD CACTIVE2 5.5 1.25 3\n  PAYLOAD CACTIVE2 5.5 %s 3\n",
     "   PAYLOAD CACTIVE2 5.500000 1.250000 3",
     "Bad value in scenario line \"PAYLOAD CACTIVE2 5.5 %s",
     {"1e308", "-1e39"}},
    {"  PAYLOAD CACTIVE2 5.5 1.25 3\n  PAYLOAD CACTIVE2 5.5 1.25 %s\n",
     "   PAYLOAD CACTIVE2 5.500000 1.250000 3",
     "Bad value in scenario line \"PAYLOAD CACTIVE2 5.5 1.25 %s",
     {"40000", "-32769", "1e308"}},
    // Main engine 1: its valves, the last seen positions, the time into a start, the controller.
    {"@SUBSYSTEM MPS_C\n  SSME_Valves 0.5 0 0 0 0 0 0 0\n  SSME_Valves %s 0 0 0 0 0 0 0\n@ENDSUBSYSTEM\n",
     "  SSME_Valves 0.5 0 0 0 0 0 0 0",
     "bad value in scenario line \"SSME_Valves %s",
     {"1e308", "1.5", "-1"}},
    {"@SUBSYSTEM MPS_C\n  SSME_BLOCK_II_pos 0.25 0.5\n  SSME_BLOCK_II_pos 0.25 %s\n@ENDSUBSYSTEM\n",
     "  SSME_BLOCK_II_pos 0.25 0.5",
     "bad value in scenario line \"SSME_BLOCK_II_pos 0.25 %s\"",
     {"1e308", "2"}},
    {"@SUBSYSTEM MPS_C\n  SSME_model 2\n  SSME_PhaseTime 1.5\n  SSME_PhaseTime %s\n@ENDSUBSYSTEM\n",
     "  SSME_PhaseTime 1.5",
     "bad value in scenario line \"SSME_PhaseTime %s\"",
     {"1e308", "7", "-2"}},
    {"@SUBSYSTEM MPS_C\n  OE_chA SH 0.5 0.5 0.5 0.5 0.5\n  OE_chA SH 0.5 %s 0.5 0.5 0.5\n@ENDSUBSYSTEM\n",
     "  OE_chA SH 0.500000 0.500000 0.500000 0.500000 0.500000",
     "Bad value in scenario line \"OE_chA SH 0.5 %s",
     {"1e308", "1.5", "-0.5"}},
    {"@SUBSYSTEM MPS_C\n  OE_chB StorageRegister 4\n  OE_chB StorageRegister %s\n@ENDSUBSYSTEM\n",
     "  OE_chB StorageRegister 4",
     "Bad value in scenario line \"OE_chB StorageRegister %s\"",
     {"65536", "-1", "99999999999", "1e308"}},
    {"@SUBSYSTEM MPS_C\n  DCU_chA SW 0\n  DCU_chA SW %s\n@ENDSUBSYSTEM\n",
     "  DCU_chA SW 0",
     "Bad value in scenario line \"DCU_chA SW %s\"",
     {"4294967312", "-1"}},
    // An auxiliary power unit's pressures and speed.
    {"@SUBSYSTEM APU1\n  APU1_FuelPress 1450\n  APU1_FuelPress %s\n@ENDSUBSYSTEM\n",
     "  APU1_FuelPress 1450",
     "\"APU1_FuelPress %s\"",
     {"1e308", "-5", "5001"}},
    {"@SUBSYSTEM APU1\n  APU1_HydPress 2900\n  APU1_HydPress %s\n@ENDSUBSYSTEM\n",
     "  APU1_HydPress 2900",
     "\"APU1_HydPress %s\"",
     {"1e308", "-5", "5001"}},
    {"@SUBSYSTEM APU1\n  APU1_Speed 103\n  APU1_Speed %s\n@ENDSUBSYSTEM\n",
     "  APU1_Speed 103",
     "\"APU1_Speed %s\"",
     {"1e308", "-1", "151"}},
    // The launch position of the state-vector software, saved before the first frame.
    {"  OPS 201\n@SUBSYSTEM SimpleGPCSystem\n  @BEGINSOFTWARE StateVectorSoftware\n  T0_POS 1 2 3\n"
     "  T0_POS 1 %s 3\n  @ENDSOFTWARE\n@ENDSUBSYSTEM\n",
     "  T0_POS 1 2 3",
     "Bad T0_POS \"1 %s 3\"",
     {"1e308", "2e8"}},
};

TEST_F(ScenarioNumbersTest, VesselKeysTakeNaNInfAndOutOfRangeValuesSilentlyAndSaveThemAgain) {
    for (const KeyCase& c : kKeyCases) {
        std::vector<const char*> values = kNonFinite;
        values.insert(values.end(), c.bad.begin(), c.bad.end());
        for (const char* value : values) {
            const std::string lines = WithValue(c.lines, value);
            Restart();
            ASSERT_NE(Load(lines), nullptr) << lines;
            EXPECT_TRUE(LoggedContaining(WithValue(c.logged, value))) << lines;
            const std::string first = host->saveScenarioText();
            EXPECT_NE(first.find(std::string("\n") + c.saved + "\n"), std::string::npos) << lines << first;

            Restart();
            ASSERT_TRUE(host->loadScenarioText(first));
            EXPECT_EQ(host->saveScenarioText(), first) << lines;
        }
    }
}

// Keys read but never saved: the bad value leaves the state as it was and writes the key's line.
TEST_F(ScenarioNumbersTest, ReadOnlyKeysRefuseNonFiniteAndOutOfRangeValues) {
    struct Case {
        const char* line;
        const char* logged;
    } const cases[] = {
        {"  MET %s\n", "Bad value in scenario line \"MET %s\""},
        {"  ENGINE FAIL 1 %s\n", "Bad value in scenario line \"ENGINE FAIL 1 %s\""},
        {"  ENGINE FAIL %s 10\n", "Bad value in scenario line \"ENGINE FAIL %s 10\""},
    };
    for (const Case& c : cases) {
        for (const char* value : {"nan", "inf", "1e308", "-1", "4e7", "3"}) {
            // An engine index of 3 or a MET of 3 s: only the engine index is out of range.
            if (std::string(value) == "3" && std::string(c.line).find("ENGINE FAIL %s") == std::string::npos)
                continue;
            Restart();
            Atlantis* sts = Load("  CONFIGURATION 1\n  MET 42\n" + WithValue(c.line, value));
            ASSERT_NE(sts, nullptr);
            EXPECT_TRUE(LoggedContaining(WithValue(c.logged, value))) << c.line << value;
            EXPECT_EQ(sts->GetMET(), 42.0) << c.line << value;
        }
    }
}

}  // namespace
}  // namespace orbiter_test
