// A run that dies of a fatal signal mid-frame still leaves the host log up to its last line.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cfenv>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/host.h"
#include "runner/runner.h"
#include "testing/test_host.h"

namespace fs = std::filesystem;

namespace {
// Volatile forces the division to happen at run time. A constant 0/0 could be folded by the
// compiler and then never trap.
volatile double g_zero = 0.0;

enum class Death { Abort, FloatingPointTrap };

template <Death kDeath>
struct DyingVessel : VESSEL2 {
    using VESSEL2::VESSEL2;
    // The line is logged and the process dies in the same callback, so no destructor or normal
    // exit gets to write the log out.
    void clbkPreStep(double, double, double) override {
        oapiWriteLog("(Dying) last words");
        if constexpr (kDeath == Death::Abort) {
            std::abort();
        } else {
            // Floating-point exceptions are masked by default, and 0/0 would then quietly give a
            // NaN. Unmasking FE_INVALID first turns the division into SIGFPE.
            feenableexcept(FE_INVALID);
            g_zero = g_zero / g_zero;
        }
    }
};

template <Death kDeath>
void dieInAFrame(const fs::path& dir) {
    orvex::runner::InstallCrashLogFlush();
    orvex::host::HostOptions o;
    o.runDir = dir;
    orvex::host::Host host(o);
    host.registerLinkedModule(
        "Dying",
        {nullptr, nullptr, [](OBJHANDLE h, int fm) -> VESSEL* { return new DyingVessel<kDeath>(h, fm); },
         [](VESSEL* v) { delete v; }});
    // EXPECT_DEATH accepts any nonzero exit, so a failed load passes it too. The search for the
    // logged line is what then fails the test.
    if (!host.loadScenarioText(orvex::testing::scenarioWith({{"D", "DyingVessel"}}))) std::_Exit(3);
    host.step();
}

std::string logOf(const fs::path& dir) {
    // A missing log gives an empty string, so the search reports a plain failure.
    std::ifstream in(dir / "orvex.log");
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}
}  // namespace

TEST(CrashLogDeathTest, AFatalSignalMidFrameStillWritesTheLinesLoggedInThatFrame) {
    const fs::path dir = fs::temp_directory_path() / ("orvex-crash-log-" + std::to_string(::getpid()));
    fs::create_directories(dir / "Config" / "Vessels");
    std::ofstream(dir / "Config" / "Vessels" / "DyingVessel.cfg") << "Module = Dying\n";
    const struct {
        const char* what;
        void (*die)(const fs::path&);
    } deaths[] = {{"abort", dieInAFrame<Death::Abort>},
                  {"floating-point trap", dieInAFrame<Death::FloatingPointTrap>}};
    for (const auto& death : deaths) {
        // Without this, the second death could pass on the line left by the first.
        fs::remove(dir / "orvex.log");
        // The death happens in a child process, so the parent lives on to read the log.
        EXPECT_DEATH(death.die(dir), "") << death.what;
        EXPECT_NE(logOf(dir).find("(Dying) last words\n"), std::string::npos) << death.what;
    }
    fs::remove_all(dir);
}
