// A host for tests. Each TestHost has its own temporary run directory (removed at the end
// unless ORVEX_KEEP_RUNDIR is set) and reads the repository's data root beneath it, so a
// test can add class configurations or files of its own without touching the repository.
//
//   orvex::testing::TestHost t;
//   t.writeFile("Config/Vessels/Box.cfg", "Mass = 500\n");
//   ASSERT_TRUE(t.load(orvex::testing::scenarioWith({{"B1", "Box"}})));
//   t.step(10);
//   EXPECT_TRUE(t.logContains("..."));
#pragma once

#include <orvex/host.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/host.h"

namespace orvex::testing {

struct TestHostOptions {
    double frameLength_s = 0.02;
    std::filesystem::path dataRoot;  //!< empty = the repository's data/
    bool echoLog = false;            //!< print every log line (handy while debugging a test)
    //! Division by zero, invalid operations and overflow raise SIGFPE while frames are stepped,
    //! so a NaN path fails where it starts.
    bool trapFloatingPoint = false;
};

//! Scenario text with the given vessels (name, class; empty blocks), the focus on the first, and
//! extra environment lines (each "  KEY value\n").
std::string scenarioWith(const std::vector<std::pair<std::string, std::string>>& vessels,
                         const std::string& extraEnvironment = "", double mjd = 51544.5);

class TestHost {
  public:
    TestHost();
    explicit TestHost(const TestHostOptions& options);
    ~TestHost();
    TestHost(const TestHost&) = delete;
    TestHost& operator=(const TestHost&) = delete;

    host::Host& host() { return *host_; }
    const std::filesystem::path& runDir() const { return runDir_; }

    //! Writes a file into the run directory (directories created); root-relative name.
    void writeFile(const std::string& rel, const std::string& text);
    //! Reads a file of the run directory; empty when absent.
    std::string readFile(const std::string& rel) const;
    //! A class configuration Config/Vessels/<name>.cfg with the given text.
    void addClass(const std::string& className, const std::string& configText);

    bool load(const std::string& scenarioText);
    void step(int frames = 1);
    void runFor(double seconds);
    //! Saves the run and returns the scenario text.
    std::string save();

    int pressKey(DWORD key, const std::vector<DWORD>& modifiers = {});
    int keyDown(DWORD key) { return host_->keyEvent(key, true); }
    int keyUp(DWORD key) { return host_->keyEvent(key, false); }
    //! A mouse event on a VC area of the named vessel (u, v in 0..1).
    bool click(const std::string& vessel, int area, int event, double u, double v);
    //! Runs a Lua script to its end (or until simT reaches maxSimT); false on a script error.
    bool runScript(const std::string& lua, double maxSimT = 1e9);
    const std::string& scriptError() const { return scriptError_; }

    VESSEL* vessel(const std::string& name) const;
    template <class T>
    T* vesselAs(const std::string& name) const {
        return dynamic_cast<T*>(vessel(name));
    }

    const std::vector<std::string>& log() const { return host_->logLines(); }
    bool logContains(std::string_view text) const;
    int logCount(std::string_view text) const;
    //! Log lines from a mark (the log size at some earlier point) on.
    std::vector<std::string> logSince(std::size_t mark) const;
    const std::vector<std::string>& calls() const { return host_->calls(); }

  private:
    std::filesystem::path runDir_;
    std::unique_ptr<host::Host> host_;
    std::string scriptError_;
    bool trapFloatingPoint_ = false;
};

}  // namespace orvex::testing
