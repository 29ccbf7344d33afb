// The payload-bay job through the runner, as a user runs it: the shipped payload-bay scenario with its
// script opens the doors (latch pairs, then the doors), deploys the radiators and releases the payload
// from the first latch group with panel A6; from panel A8 it rolls the arm out, drives it joint by
// joint over the payload's grapple fixture, captures the payload, lifts it out of the bay and lets it
// go; then it captures it again, lowers it onto the latches and latches it. The same job saved with
// the payload let go above the bay and loaded again ends where the unbroken job ends.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "../../data/ShippedScenarios.h"
#include "../LitPixels.h"
#include "../vessel/OrbiterFixture.h"
#include "AtlantisGeometry.h"
#include "ModuleResources.h"
#include "OrvexVessel.h"
#include "cockpit/canvas.h"
#include "cockpit/vessel_cockpit.h"
#include "panels/SevenSegmentDigits.h"
#include "runner/runner.h"

namespace bay_test {
namespace {

namespace fs = std::filesystem;

using orvex::host::cockpit::Canvas;
using orvex::testing::ReadWholeFile;

//! The lines of a saved scenario that hold the payload bay's state: the door panel's keys, the latch
//! groups' lines, the host's attachment lines and the arm's mechanisms (not its joint positions,
//! which ArmPositions reads).
std::string BayLines(const std::string& scenario) {
    static const char* const kKeys[] = {"CARGODOOR",    "RADIATOR",      "RADLATCH", "KUBAND",
                                        "BAYDOORLATCH", "LATCH",         "ATTACHED", "@SUBSYSTEM LATCH",
                                        "GRAPPLE",      "RIGIDIZE",      "EXTEND",   "RMS_ROLLOUT",
                                        "RMS_LATCHES",  "SHOULDER_BRACE"};
    std::istringstream lines(scenario);
    std::string line, out;
    while (std::getline(lines, line)) {
        const std::size_t first = line.find_first_not_of(' ');
        if (first == std::string::npos) continue;
        for (const char* key : kKeys)
            if (line.compare(first, std::string(key).size(), key) == 0) {
                out += line.substr(first) + "\n";
                break;
            }
    }
    return out;
}

//! The arm's six joint positions (animation positions 0..1) from the "ARM_STATUS" line of a saved
//! scenario; empty when there is none.
std::vector<double> ArmPositions(const std::string& scenario) {
    const std::size_t at = scenario.find("ARM_STATUS ");
    if (at == std::string::npos) return {};
    std::vector<double> p(6);
    if (std::sscanf(scenario.c_str() + at + 11, "%lf %lf %lf %lf %lf %lf", &p[0], &p[1], &p[2], &p[3], &p[4],
                    &p[5]) != 6)
        return {};
    return p;
}

//! The simulation times of the job's "PayloadBay: <what> at <t> s" log lines, in order.
std::vector<std::string> JobSteps(const std::string& log) {
    std::istringstream lines(log);
    std::string line;
    std::vector<std::string> steps;
    while (std::getline(lines, line))
        if (line.rfind("PayloadBay: ", 0) == 0) steps.push_back(line.substr(12, line.find(" at ") - 12));
    return steps;
}

//! What one of panel A8's display windows shows, read back from its picture: the value its sign cell,
//! four digit cells and decimal point spell; NaN when a cell is no digit.
struct WindowReading {
    double value = NAN;
    std::string text;  //!< as shown, e.g. "-88.05"
};

class PayloadBayJobTest : public orbiter_test::OrbiterFixture {
  protected:
    static constexpr int kCell = 22;  //!< [pixels] side of a display window's cells

    // The module with its start and end, which make and free its drawing resources (the digit sheet).
    void SetUp() override {
        OrbiterTestHost::SetUp();
        host = &Host();
        host->registerLinkedModule("OrvexVessel",
                                   orvex::host::ModuleExports{InitModule, ExitModule, ovcInit, ovcExit});
    }

    fs::path Out(const std::string& tag) const {
        return fs::temp_directory_path() / ("orvex-bay-job-" + tag + "-" + std::to_string(::getpid()));
    }
    void Run(const std::string& scenario, const std::string& script, const fs::path& out) {
        fs::remove_all(out);
        orvex::runner::RunOptions o;
        o.scenario = scenario;
        o.scriptFile = script;
        o.limitSeconds = 1500.0;
        o.outDir = out.string();
        o.quiet = true;
        std::ostringstream summary, err;
        ASSERT_EQ(orvex::runner::run(o, summary, err, false), orvex::runner::kOk)
            << err.str() << summary.str();
    }

    //! Where the payload's centre lies in the orbiter's frame in a saved scenario, loaded again here.
    VECTOR3 PayloadInOrbiterFrame(const std::string& scenario) {
        Restart();
        host->loadScenarioText(scenario);
        test->step(1);  // the host joins attached vessels again in the first frame
        Atlantis* sts = Orbiter();
        const OBJHANDLE payload = oapiGetVesselByName(const_cast<char*>("Payload"));
        VECTOR3 global{0, 0, 0}, local{NAN, NAN, NAN};
        if (sts == nullptr || payload == nullptr) {
            ADD_FAILURE() << "no orbiter or no payload in the saved scenario";
            return local;
        }
        oapiGetGlobalPos(payload, &global);
        sts->Global2Local(global, local);
        return local - sts->GetOrbiterCoGOffset();
    }

    //! The window as drawn: each digit cell matched against the digit sheet's cells drawn at the
    //! window's cell size, the point found where a digit's lower right corner differs from its sheet
    //! image. Needs a loaded orbiter (the module's digit sheet).
    WindowReading ReadWindow(const fs::path& png) {
        WindowReading r;
        const auto picture = Canvas::fromPngFile(png.string());
        const SURFHANDLE sheet = GetModuleResources().digits7SegSurface;
        if (!picture || sheet == nullptr || picture->width() < 5 * kCell || picture->height() < kCell) {
            ADD_FAILURE() << png << (sheet == nullptr ? ": no digit sheet" : ": no window picture");
            return r;
        }
        std::vector<SURFHANDLE> digits;
        for (int d = 0; d <= 9; ++d) {
            digits.push_back(oapiCreateSurface(kCell, kCell));
            const digits7seg::Cell c = digits7seg::CellOf(d);
            RECT source{c.x, c.y, c.x + digits7seg::kCell, c.y + digits7seg::kCell},
                target{0, 0, kCell, kCell};
            oapiBlt(digits.back(), sheet, &target, &source);
        }
        r = Spelled(*picture, digits);
        for (SURFHANDLE d : digits) oapiDestroySurface(d);
        return r;
    }

    //! The sign cell is lit only for a negative value; a digit cell is the sheet digit it equals outside
    //! its lower right corner, where the point of the digit after it may be drawn.
    static WindowReading Spelled(const Canvas& picture, const std::vector<SURFHANDLE>& digits) {
        WindowReading r;
        const auto inCorner = [](int x, int y) { return x >= kCell - 3 && y >= kCell - 3; };
        bool negative = false;
        for (int y = 0; y < kCell; ++y)
            for (int x = 0; x < kCell; ++x) negative = negative || picture.pixel(x, y) != 0;
        r.text = negative ? "-" : "";
        for (int i = 0; i < 4; ++i) {
            int found = -1;
            bool point = false;
            for (int d = 0; d <= 9 && found < 0; ++d) {
                const Canvas& sheetDigit = digits[static_cast<std::size_t>(d)]->pixels();
                bool body = true, corner = true;
                for (int y = 0; y < kCell; ++y)
                    for (int x = 0; x < kCell; ++x) {
                        const bool equal = picture.pixel(kCell * (i + 1) + x, y) == sheetDigit.pixel(x, y);
                        if (inCorner(x, y))
                            corner = corner && equal;
                        else
                            body = body && equal;
                    }
                if (body) found = d, point = !corner;
            }
            if (found < 0) return r;
            r.text += std::to_string(found) + (point ? "." : "");
        }
        r.value = std::stod(r.text);
        return r;
    }
};

TEST_F(PayloadBayJobTest, TheJobTakesThePayloadOutWithTheArmAndBerthsItAgainAlsoAcrossASaveAndLoad) {
    const fs::path whole = Out("whole"), parts = Out("parts");
    ASSERT_NO_FATAL_FAILURE(Run("Scenarios/Orvex/PayloadBay.scn", "Scripts/Orvex/PayloadBay.lua", whole));
    const std::string log = ReadWholeFile(whole / "orvex.log");
    const std::vector<std::string> secondHalf = {"payload captured again", "payload on the latches",
                                                 "payload latched", "arm let go"};
    std::vector<std::string> steps = {"doors open",
                                      "radiators deployed",
                                      "payload released",
                                      "port MPM deployed",
                                      "MRLs released",
                                      "shoulder brace released",
                                      "arm over the grapple fixture",
                                      "payload captured",
                                      "payload lifted out of the bay",
                                      "payload let go"};
    steps.insert(steps.end(), secondHalf.begin(), secondHalf.end());
    EXPECT_EQ(JobSteps(log), steps);

    // After the release from the latches the bay is open, the radiators out, and the payload free.
    const std::string open = ReadWholeFile(whole / "PayloadBayOpen.scn");
    ASSERT_FALSE(open.empty());
    const std::string openBay = BayLines(open);
    for (const char* line : {"CARGODOOR 2 1\n", "RADIATOR 2 1\n", "RADLATCH 2 1\n", "BAYDOORLATCH0 2 1\n"})
        EXPECT_NE(openBay.find(line), std::string::npos) << line << openBay;
    EXPECT_EQ(openBay.find("ATTACHED"), std::string::npos) << openBay;
    const std::string events = ReadWholeFile(whole / "events.txt");
    EXPECT_NE(events.find("CARGODOOR\tOPEN"), std::string::npos) << events;
    EXPECT_NE(events.find("CARGODOOR\tISOPEN"), std::string::npos) << events;
    EXPECT_NE(events.find("RADIATOR\tISOPEN"), std::string::npos) << events;

    // Let go above the bay: nothing holds the payload, and its latch point (1.5 m under its centre)
    // lies above the sill the arm stands on, over the bay's centre line.
    const std::string released = ReadWholeFile(whole / "PayloadBayReleased.scn");
    ASSERT_FALSE(released.empty());
    EXPECT_EQ(BayLines(released).find("ATTACHED"), std::string::npos) << BayLines(released);
    const VECTOR3 above = PayloadInOrbiterFrame(released);
    EXPECT_GT(above.y - 1.5, RMS_SP_JOINT.y) << above.x << " " << above.y << " " << above.z;
    EXPECT_LT(std::fabs(above.x), 1.0) << above.x;

    // Berthed: the first latch group holds the payload again, on its own point, in its place.
    const std::string berthedScn = ReadWholeFile(whole / "PayloadBayBerthed.scn");
    const std::string berthed = BayLines(berthedScn);
    EXPECT_NE(berthed.find("LATCH0_ATTACHED_PAYLOAD Payload 0\n"), std::string::npos) << berthed;
    EXPECT_NE(berthed.find("ATTACHED 0:5,Atlantis\n"), std::string::npos) << berthed;
    const VECTOR3 place = PayloadInOrbiterFrame(berthedScn);
    // Mission PayloadBay puts the first latch group at z = 0; its point lies 1.5 m under the centre.
    EXPECT_NEAR(place.x, 0.0, 1e-3);
    EXPECT_NEAR(place.y, -1.8 + 1.5, 1e-3);
    EXPECT_NEAR(place.z, 0.0, 1e-3);
    for (int j = 1; j <= 5; ++j)
        EXPECT_GT(orbiter_test::LitPixels(whole / ("a6-latch" + std::to_string(j) + ".png")), 0) << j;

    // Panel A8's read-outs at the end, the arm back at its grapple pose (scripts/arm_poses.py): the
    // elbow's angle in the left window, within half a drive step (0.018 deg) and the window's cut after
    // two decimals; the end effector's position over the fixture, in the arm's inches.
    const WindowReading elbow = ReadWindow(whole / "a8-joint-angle-left.png");
    EXPECT_NEAR(elbow.value, -88.0559, 0.03) << elbow.text;
    for (const char* side : {"middle", "right"})
        EXPECT_EQ(ReadWindow(whole / ("a8-joint-angle-" + std::string(side) + ".png")).text, "0.000") << side;
    struct Shown {
        const char* window;
        double inches;
    };
    for (const Shown& s : {Shown{"left", -1061.7}, Shown{"middle", 4.83}, Shown{"right", -408.3}}) {
        const WindowReading w = ReadWindow(whole / ("a8-position-" + std::string(s.window) + ".png"));
        EXPECT_NEAR(w.value, s.inches, 2.0) << s.window << " shows " << w.text;
    }

    // The second half on the save of the first ends in the same bay, the arm where it was.
    ASSERT_NO_FATAL_FAILURE(
        Run((whole / "PayloadBayReleased.scn").string(), "Scripts/Orvex/PayloadBayBerth.lua", parts));
    const std::string partsScn = ReadWholeFile(parts / "PayloadBayBerthed.scn");
    EXPECT_EQ(BayLines(partsScn), berthed);
    EXPECT_EQ(JobSteps(ReadWholeFile(parts / "orvex.log")), secondHalf);
    // Joint positions within 1e-4 of each other: under 0.09 degrees on any joint.
    const std::vector<double> arm = ArmPositions(berthedScn), partsArm = ArmPositions(partsScn);
    ASSERT_EQ(arm.size(), 6u);
    ASSERT_EQ(partsArm.size(), 6u);
    for (std::size_t j = 0; j < 6; ++j) EXPECT_NEAR(partsArm[j], arm[j], 1e-4) << "joint " << j;
    const VECTOR3 partsPlace = PayloadInOrbiterFrame(partsScn);
    EXPECT_NEAR(length(partsPlace - place), 0.0, 1e-3);
    fs::remove_all(whole);
    fs::remove_all(parts);
}

}  // namespace
}  // namespace bay_test
