// Cairo comes into the process with the first drawing: a load and frames that draw nothing run
// without it, and the first text drawn brings it in and draws.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <orvex/gdi.h>

#include <cstdlib>

#include "testing/test_host.h"

namespace {
bool cairoLoaded() {
    void* handle = dlopen("libcairo.so.2", RTLD_LAZY | RTLD_NOLOAD);
    if (handle) dlclose(handle);
    return handle != nullptr;
}

enum Outcome { kAsExpected = 0, kLoadedByTheLoad = 10, kNotLoaded, kLoadFailed, kNothingDrawn };

//! Runs in a process of its own, started afresh (no earlier test has drawn in it).
[[noreturn]] void loadThenDraw() {
    {
        orvex::testing::TestHost t;
        if (!t.host().loadScenarioFile("Scenarios/Orvex/LaunchPad.scn")) std::_Exit(kLoadFailed);
        if (cairoLoaded()) std::_Exit(kLoadedByTheLoad);
    }
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bmp = CreateCompatibleBitmap(dc, 40, 20);
    SelectObject(dc, bmp);
    SetTextColor(dc, RGB(255, 255, 255));
    TextOut(dc, 2, 2, "88", 2);
    if (!cairoLoaded()) std::_Exit(kNotLoaded);
    bool lit = false;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x) lit = lit || GetPixel(dc, x, y) != RGB(0, 0, 0);
    std::_Exit(lit ? kAsExpected : kNothingDrawn);
}
}  // namespace

TEST(CairoLoadDeathTest, TheLaunchScenarioLoadsWithoutCairoAndTheFirstTextBringsItIn) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(loadThenDraw(), ::testing::ExitedWithCode(kAsExpected), "");
}
