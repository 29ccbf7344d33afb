// The display jobs through the runner, as a user runs them: the shipped scenarios and their scripts,
// with the orbiter module loaded from the module directory, write PNGs of the forward display units'
// screens. The test reads each screen's text back from its PNG, glyph by glyph from the module's
// glyph sheet, so what it checks is what the picture shows.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "MDUFixture.h"
#include "cockpit/canvas.h"
#include "cockpit/gdi_objects.h"
#include "panels/MDU.h"
#include "runner/runner.h"

namespace orbiter_test {
namespace {

namespace fs = std::filesystem;
using orvex::host::cockpit::Canvas;

class DisplayJobTest : public MDUFixture {
  protected:
    void TearDown() override {
        if (!out.empty()) fs::remove_all(out);
        MDUFixture::TearDown();
    }
    //! Runs the scenario with the script through the runner into a fresh run directory.
    void RunJob(const std::string& scenario, const std::string& script, double limit_s) {
        out = fs::temp_directory_path() / ("orvex-displays-" + std::to_string(::getpid()));
        fs::remove_all(out);
        orvex::runner::RunOptions o;
        o.scenario = scenario;
        o.scriptFile = script;
        o.limitSeconds = limit_s;
        o.outDir = out.string();
        o.quiet = true;
        std::ostringstream summary, errors;
        ASSERT_EQ(orvex::runner::run(o, summary, errors, false), orvex::runner::kOk) << errors.str();
    }
    //! The page a PNG of a screen shows: per text cell the glyph whose pixels it holds, a blank for a
    //! black cell and '?' for anything else (a line across it).
    std::vector<std::string> ReadScreen(const std::string& file) {
        std::vector<std::string> rows;
        std::shared_ptr<Canvas> png = Canvas::fromPngFile((out / file).string());
        EXPECT_NE(png, nullptr) << file;
        if (png == nullptr) return rows;
        HDC sheet = GetModuleResources().mduFontDC;
        auto cellIs = [&](int x, int y, int k) {
            for (int j = 0; j < MDU_GLYPH_HEIGHT; ++j)
                for (int i = 0; i < MDU_GLYPH_WIDTH; ++i) {
                    const COLORREF shown = orvex::host::cockpit::pixelToColour(png->pixel(x + i, y + j));
                    const COLORREF want = k == ' ' ? RGB(0, 0, 0)
                                                   : GetPixel(sheet, MDU_GLYPH_WIDTH * (k % 16) + i,
                                                              MDU_GLYPH_HEIGHT * (k / 16) + j);
                    if (shown != want) return false;
                }
            return true;
        };
        for (int r = 0; r < vc::MDU::ROWS; ++r) {
            std::string row;
            for (int c = 0; c < vc::MDU::COLUMNS; ++c) {
                char ch = '?';
                for (int k = ' '; k < 128; ++k)
                    if (cellIs(MDU_GLYPH_WIDTH * c, MDU_GLYPH_HEIGHT * r, k)) {
                        ch = static_cast<char>(k);
                        break;
                    }
                row += ch;
            }
            rows.push_back(row);
        }
        return rows;
    }
    static bool Shows(const std::vector<std::string>& page, const std::string& text) {
        for (const std::string& row : page)
            if (row.find(text) != std::string::npos) return true;
        return false;
    }
    static std::string Dump(const std::vector<std::string>& page) {
        std::string all;
        for (const std::string& row : page) all += row + "\n";
        return all;
    }

    fs::path out;
};

TEST_F(DisplayJobTest, OrbitPagesOfTheAutopilotAndTheOMSBurnsOnTheForwardScreens) {
    ASSERT_NO_FATAL_FAILURE(
        RunJob("Scenarios/Orvex/PostInsertion.scn", "Scripts/Orvex/OrbitPages.lua", 60.0));
    struct Case {
        const char* file;
        std::vector<std::string> text;
    } const cases[] = {
        {"oms1-mnvr.png", {"OMS 1 MNVR EXEC", "1041/"}},
        {"oms2-mnvr.png", {"OMS 2 MNVR EXEC", "1051/"}},
        {"univ-ptg.png", {"UNIV PTG", "2011/"}},
        {"dap-config.png", {"DAP CONFIG", "2011/020/"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::vector<std::string> page = ReadScreen(c.file);
        for (const std::string& text : c.text) EXPECT_TRUE(Shows(page, text)) << text << "\n" << Dump(page);
    }
}

TEST_F(DisplayJobTest, LaunchScreensAndStatusLightsFromLiftOffToMajorMode104) {
    ASSERT_NO_FATAL_FAILURE(
        RunJob("Scenarios/Orvex/LaunchPad.scn", "Scripts/Orvex/LaunchDisplays.lua", 1500.0));
    // The flight software paints no page of its own in major modes 101 to 103: at lift-off and at
    // cut-off the screens hold an empty page (the scratch-pad row empty too); in 104 CRT1 and MFD2
    // (display processor 1) and MFD1 (processor 2) show the OMS 1 MNVR EXEC page.
    for (const char* moment : {"liftoff", "meco"})
        for (const char* screen : {"crt1", "mfd1", "mfd2"}) {
            const std::string file = std::string(moment) + "-" + screen + ".png";
            SCOPED_TRACE(file);
            const std::vector<std::string> page = ReadScreen(file);
            ASSERT_EQ(page.size(), static_cast<std::size_t>(vc::MDU::ROWS));
            for (const std::string& row : page)
                EXPECT_EQ(row, std::string(vc::MDU::COLUMNS, ' ')) << Dump(page);
        }
    for (const char* screen : {"crt1", "mfd1", "mfd2"}) {
        const std::string file = std::string("mm104-") + screen + ".png";
        SCOPED_TRACE(file);
        const std::vector<std::string> page = ReadScreen(file);
        EXPECT_TRUE(Shows(page, "1041/")) << Dump(page);
        EXPECT_TRUE(Shows(page, "OMS 1 MNVR EXEC")) << Dump(page);
        EXPECT_TRUE(Shows(page, "BURN ATT")) << Dump(page);
    }

    // The red status lights: off at lift-off; at cut-off, with the tank still on, each engine is
    // shutting down and its red light shows its lit image from the "SSME_LIGHTS" sheet.
    const SURFHANDLE sheet = GetModuleResources().ssmeLightsSurface;
    ASSERT_NE(sheet, nullptr);
    auto showsLit = [&](const std::string& file, int litX) {
        std::shared_ptr<Canvas> png = Canvas::fromPngFile((out / file).string());
        EXPECT_NE(png, nullptr) << file;
        if (png == nullptr) return false;
        HDC source = oapiGetDC(sheet);
        bool same = true;
        for (int y = 0; y < 30 && same; ++y)
            for (int x = 0; x < 65 && same; ++x)
                same = orvex::host::cockpit::pixelToColour(png->pixel(x, y)) == GetPixel(source, litX + x, y);
        oapiReleaseDC(sheet, source);
        return same;
    };
    struct Light {
        const char* name;
        int litX;  //!< [px] of the lit image on the sheet
    } const reds[] = {{"red1", 0}, {"red2", 130}, {"red3", 260}};
    for (const Light& l : reds) {
        SCOPED_TRACE(l.name);
        EXPECT_FALSE(showsLit(std::string("liftoff-") + l.name + ".png", l.litX));
        EXPECT_TRUE(showsLit(std::string("meco-") + l.name + ".png", l.litX));
    }
    // The yellow lights stay dark: no lockup, data loss or rejected command in a nominal flight (the
    // controllers' time stamps once came a tick early and every engine's data was taken as lost).
    const Light yellows[] = {{"yellow1", 65}, {"yellow2", 195}, {"yellow3", 325}};
    for (const Light& l : yellows) {
        SCOPED_TRACE(l.name);
        EXPECT_FALSE(showsLit(std::string("liftoff-") + l.name + ".png", l.litX));
        EXPECT_FALSE(showsLit(std::string("meco-") + l.name + ".png", l.litX));
    }
}

}  // namespace
}  // namespace orbiter_test
