/*
 * Runs a simulation host inside a throwaway directory and gives tests short calls to drive and
 * inspect it. Construction makes the directory first and then a host pointed at it; tests put
 * files there, load scenario text, advance frames and read back the log, the saved scenario or
 * vessel interfaces. Nearly every call forwards to that one host, so its state carries over from
 * call to call. Vessels are looked up by name on each call, and an unknown name gives false or
 * null.
 */
#include "testing/test_host.h"

#include <cfenv>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "cockpit/cockpit_host.h"
#include "core/lua_host.h"

namespace orvex::testing {

namespace fs = std::filesystem;

namespace {

fs::path makeTempDir() {
    std::string pattern = (fs::temp_directory_path() / "orvex-test-XXXXXX").string();
    // mkdtemp overwrites the X's in place, so it needs a writable, null-terminated copy of the
    // pattern.
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data())) throw std::runtime_error("cannot create a temporary run directory");
    return fs::path(buf.data());
}

}  // namespace

std::string scenarioWith(const std::vector<std::pair<std::string, std::string>>& vessels,
                         const std::string& extraEnvironment, double mjd) {
    std::ostringstream s;
    char mjdText[64];
    // Ten decimals of a day resolve about 9 microseconds; default stream formatting keeps six
    // significant digits and would cut 51544.25 to 51544.2.
    std::snprintf(mjdText, sizeof mjdText, "%.10f", mjd);
    s << "BEGIN_ENVIRONMENT\n  MJD " << mjdText << "\n" << extraEnvironment << "END_ENVIRONMENT\n";
    if (!vessels.empty()) s << "BEGIN_FOCUS\n  VESSEL " << vessels.front().first << "\nEND_FOCUS\n";
    s << "BEGIN_VESSELS\n";
    for (const auto& [name, cls] : vessels) s << name << ":" << cls << "\nEND\n";
    s << "END_VESSELS\n";
    return s.str();
}

TestHost::TestHost() : TestHost(TestHostOptions{}) {}

TestHost::TestHost(const TestHostOptions& options)
    : runDir_(makeTempDir()), trapFloatingPoint_(options.trapFloatingPoint) {
    host::HostOptions o;
    o.runDir = runDir_;
    o.dataRoot = options.dataRoot;
    o.frameLength_s = options.frameLength_s;
    o.echoLog = options.echoLog;
    host_ = std::make_unique<host::Host>(o);
}

TestHost::~TestHost() {
    // The host goes first, so it is no longer running on the directory when that is deleted.
    host_.reset();
    if (!std::getenv("ORVEX_KEEP_RUNDIR")) {
        // With an error code, a failed removal is ignored instead of throwing out of the
        // destructor.
        std::error_code ec;
        fs::remove_all(runDir_, ec);
    }
}

void TestHost::writeFile(const std::string& rel, const std::string& text) {
    const fs::path p = runDir_ / rel;
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary | std::ios::trunc) << text;
}

std::string TestHost::readFile(const std::string& rel) const {
    std::ifstream in(runDir_ / rel, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void TestHost::addClass(const std::string& className, const std::string& configText) {
    writeFile("Config/Vessels/" + className + ".cfg", configText);
}

bool TestHost::load(const std::string& scenarioText) {
    return host_->loadScenarioText(scenarioText, "<test>");
}

namespace {
// Enables the floating-point traps for its lifetime when asked to.
class FloatingPointTraps {
  public:
    explicit FloatingPointTraps(bool on) : on_(on) {
        if (on_) feenableexcept(FE_DIVBYZERO | FE_INVALID | FE_OVERFLOW);
    }
    // Runs on an exception too, so trapping does not outlast the stepping call that enabled it.
    ~FloatingPointTraps() {
        if (on_) fedisableexcept(FE_DIVBYZERO | FE_INVALID | FE_OVERFLOW);
    }

  private:
    bool on_;
};
}  // namespace

void TestHost::step(int frames) {
    FloatingPointTraps traps(trapFloatingPoint_);
    for (int i = 0; i < frames; ++i) host_->step();
}

void TestHost::runFor(double seconds) {
    FloatingPointTraps traps(trapFloatingPoint_);
    host_->runFor(seconds);
}

std::string TestHost::save() {
    return host_->saveScenarioText();
}

int TestHost::pressKey(DWORD key, const std::vector<DWORD>& modifiers) {
    return host_->pressKey(key, modifiers);
}

bool TestHost::click(const std::string& vessel, int area, int event, double u, double v) {
    host::HostVessel* hv = host_->vesselByName(vessel);
    return hv && host_->cockpit().mouseEvent(*hv, area, event, u, v);
}

bool TestHost::runScript(const std::string& lua, double maxSimT) {
    host::LuaHost& l = host_->lua();
    // A script that fails to load is never run. Success leaves the previous error text in place,
    // so scriptError() describes the latest failure, not necessarily the latest script.
    if (!l.loadScript(lua, false) || !l.run(maxSimT)) {
        scriptError_ = l.lastError();
        return false;
    }
    return true;
}

VESSEL* TestHost::vessel(const std::string& name) const {
    host::HostVessel* hv = host_->vesselByName(name);
    return hv ? hv->iface : nullptr;
}

bool TestHost::logContains(std::string_view text) const {
    return logCount(text) > 0;
}

// Counts matching lines, not occurrences: a line holding the text twice adds one.
int TestHost::logCount(std::string_view text) const {
    int n = 0;
    for (const auto& l : log())
        if (l.find(text) != std::string::npos) ++n;
    return n;
}

std::vector<std::string> TestHost::logSince(std::size_t mark) const {
    const auto& l = log();
    // With five lines, mark 3 returns the last two; mark 5 or more returns none.
    return mark < l.size() ? std::vector<std::string>(l.begin() + static_cast<long>(mark), l.end())
                           : std::vector<std::string>{};
}

}  // namespace orvex::testing
