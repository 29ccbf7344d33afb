// The headless host: one per run. It owns the vessels, the modules, the clock, the log,
// the files, the keyboard and the Lua interpreter, and drives every vessel through its
// callbacks in this order:
//
//   scenario load, per vessel in file order:
//     record created -> World::attachVessel, CockpitHost::attachVessel
//     -> InitModule (first vessel of the module) -> ovcInit (constructor) -> clbkSetClassCaps(cfg)
//     -> clbkLoadStateEx(block, status) -> World::applyDefaultState(status)
//   then World::afterScenarioLoaded, then every clbkPostCreation (creation order).
//   A vessel created during the run gets clbkSetStateEx(status) in place of the block and
//   its clbkPostCreation at once.
//
//   per frame (simT and simDT are the same for every call of the frame):
//     due playback events -> focus clbkConsumeDirectKey -> every clbkPreStep
//     -> World::integrate -> every clbkPostStep -> CockpitHost::afterPostStep
//     -> vessels deleted during the frame: ovcExit, detach, record destroyed.
//
//   shutdown: every vessel, newest first (ovcExit, detach), then ExitModule of every initialised
//   module no other live host still uses, newest first (see core/module_loader.h).
#pragma once

#include <orvex/keys.h>
#include <orvex/records.h>
#include <orvex/types.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "core/files.h"
#include "core/host_vessel.h"
#include "core/module_loader.h"

struct lua_State;
typedef int (*lua_CFunction)(lua_State* L);

namespace orvex::host {

namespace physics {
class World;
}
namespace cockpit {
class CockpitHost;
}
class LuaHost;

struct HostOptions {
    std::filesystem::path runDir = "run";  //!< writable root; created when missing
    std::filesystem::path dataRoot;        //!< read-only root; empty = the repository's data/
    std::filesystem::path moduleDir;       //!< where <module>.so lives; empty = the build's modules/
    double frameLength_s = 0.02;           //!< frame length at time acceleration 1
    std::string logFile = "orvex.log";     //!< in the run directory; empty = memory only
    bool echoLog = false;                  //!< also print every log line to stderr
    //! Shows a warning to the user as it is written (the runner prints it on stderr); may be empty.
    std::function<void(const std::string&)> onWarning;
    std::uint32_t seed = 1;  //!< oapiRand's generator
};

//! Settings of the run, from the scenario's environment block or set by a test.
struct HostSettings {
    bool nonsphericalGravity = true;
    bool soundEnabled = false;
};

//! One event written with VESSEL::RecordEvent or read for playback.
struct PlaybackEvent {
    double simt = 0;
    std::string vessel;
    std::string type;
    std::string event;
};

class Host {
  public:
    static constexpr std::int64_t kTicksPerSecond = 1'000'000'000;  //!< clock resolution: 1 ns

    explicit Host(HostOptions options = {});
    ~Host();
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    //! The host the oapi functions act on: the most recently created one still alive.
    static Host* current();
    //! Changes (never 0) whenever a vessel of any host is made or deleted and whenever current()
    //! changes (orvex/vessel_roster.h).
    static unsigned long long rosterStamp();

    static std::filesystem::path defaultDataRoot();
    static std::filesystem::path defaultModuleDir();

    physics::World& world() { return *world_; }
    cockpit::CockpitHost& cockpit() { return *cockpit_; }
    //! The cockpit from its construction to its destruction, null outside them (the cockpit sets it),
    //! so oapi calls made while either runs find what they found before.
    cockpit::CockpitHost* liveCockpit() const { return liveCockpit_; }
    void setLiveCockpit(cockpit::CockpitHost* cockpit) { liveCockpit_ = cockpit; }
    LuaHost& lua() { return *lua_; }

    HostSettings settings;
    const HostOptions& options() const { return options_; }

    // ---- scenario ----
    //! Loads a scenario file (a real path, or root-relative through the run dir and data root).
    //! False when it cannot be read or has errors (each logged); vessels that could be made exist.
    bool loadScenarioFile(const std::string& path);
    bool loadScenarioText(const std::string& text, const std::string& sourceName = "<text>");
    //! The run as scenario text; save -> load -> save gives the same text. Empty (each cause logged)
    //! after the run failed, or when the text could not be loaded again: a vessel's state outside the
    //! default-state limits, or a vessel line holding a non-finite number ("nan", "inf").
    std::string saveScenarioText();
    //! Writes the scenario to a root-relative path in the run directory; false (nothing written) when
    //! the path is refused or the text is empty.
    bool saveScenarioFile(const std::string& rootRelativePath);
    //! Errors counted since the last load began (load errors make loadScenario* return false).
    int loadErrors() const { return loadErrors_; }
    //! Logs a scenario error and counts it against the current load.
    void scenarioError(const std::string& message);
    //! Scenario lines no vessel and no host parser took (logged once each).
    int unknownLines() const { return unknownLines_; }
    void noteUnknownLine(HostVessel& vessel, const char* line);
    const std::string& description() const { return description_; }

    // ---- run health ----
    //! Fails the run: logs the line (which names the vessel and what went wrong) and keeps the first
    //! line as the reason. The runner and scripts stop after the frame and the run exits with a failure.
    void failRun(const std::string& logLine);
    bool runFailed() const { return !runFailure_.empty(); }
    const std::string& runFailure() const { return runFailure_; }

    // ---- vessels ----
    const std::vector<HostVessel*>& vessels() const { return vessels_; }
    HostVessel* vesselByName(const std::string& name) const;  //!< case-insensitive
    HostVessel* vesselByIndex(std::size_t index) const;
    HostVessel* vesselByHandle(OBJHANDLE h) const;  //!< null when h is no live vessel
    bool isLiveVessel(const void* h) const;
    //! Creates a vessel during the run from a state record (clbkSetStateEx, then clbkPostCreation).
    HostVessel* createVessel(const std::string& name, const std::string& className,
                             const VESSELSTATUS2& status);
    //! Deletes a vessel: at once between frames, at the end of the frame when called from a callback.
    bool deleteVessel(HostVessel& vessel);
    HostVessel* focus() const { return focus_; }
    //! Moves the focus (clbkFocusChanged on both); returns the previous focus.
    HostVessel* setFocus(HostVessel* vessel);

    //! Registers a module linked into the process under a name, so classes naming it use it.
    void registerLinkedModule(const std::string& name, const ModuleExports& exports);
    Module* findModule(const std::string& name) const;
    //! Interfaces orvexGetModuleInstance was asked about that no live vessel is behind, each
    //! logged once (module_loader.cpp bounds the list).
    std::vector<const void*> staleInstanceAsks;

    // ---- objects other than vessels (bodies, bases); not owned ----
    void registerObject(OrvexObject* object);
    void unregisterObject(OrvexObject* object);
    OrvexObject* objectByName(const std::string& name) const;
    bool isLiveObject(const void* h) const;

    // ---- time ----
    void step();                  //!< one frame
    void runFor(double seconds);  //!< frames until simT has advanced by at least seconds
    std::int64_t ticks() const { return ticks_; }
    std::uint64_t frames() const { return frames_; }
    double simT() const { return ticksToSeconds(ticks_); }
    //! The time the vessels' states refer to: the previous clock reading from the clock's advance to
    //! the frame's integration (the pre-step sees the states the last frame left), simT otherwise.
    double stateT() const { return ticksToSeconds(statesBehind_ ? prevTicks_ : ticks_); }
    //! Length of the last frame (simT minus the previous simT); the nominal length before the first.
    double simDT() const;
    double mjd() const { return startMJD_ + simT() / 86400.0; }
    double startMJD() const { return startMJD_; }
    void setStartMJD(double mjd) { startMJD_ = mjd; }
    double timeAcceleration() const { return warp_; }
    void setTimeAcceleration(double warp);
    void setFrameLength(double seconds);
    double frameLength() const { return ticksToSeconds(frameTicks_); }
    bool inFrame() const { return inFrame_; }
    static double ticksToSeconds(std::int64_t t) { return static_cast<double>(t) / kTicksPerSecond; }
    double rand01() {
        ++randomDraws_;
        return std::uniform_real_distribution<double>(0.0, 1.0)(rng_);
    }
    //! oapiRand's generator as a scenario keeps it: its seed and the numbers drawn from it since.
    std::uint32_t randomSeed() const { return randomSeed_; }
    std::uint64_t randomDraws() const { return randomDraws_; }
    //! Seeds the generator and draws that many numbers, so it goes on where a saved run stopped.
    void setRandomState(std::uint32_t seed, std::uint64_t draws);

    // ---- log ----
    //! Keeps the line and writes it to the host log file: at once outside a load, a frame or a save;
    //! within one, at its end or with the lines gathered before it (one write for many lines).
    //! Taken by value: a line built for the call (most are) is kept without a copy.
    void log(std::string line);
    //! Writes the log lines still waiting to the file.
    void flushLog();
    //! Writes every live host's waiting log lines, with nothing but write(): safe in a fatal-signal
    //! handler, so a crash still leaves the log up to its last line.
    static void flushLogsOnCrash() noexcept;
    const std::vector<std::string>& logLines() const { return logLines_; }
    //! A log line the user should see at once: it is logged, kept, and shown through onWarning.
    void warn(const std::string& line);
    const std::vector<std::string>& warnings() const { return warnings_; }
    char* debugString() { return debug_; }
    static constexpr int kDebugStringSize = 512;
    //! Calls recorded by host parts that have no other visible effect (sound, ...), for tests.
    void recordCall(const std::string& call) { calls_.push_back(call); }
    const std::vector<std::string>& calls() const { return calls_; }

    // ---- files ----
    const std::filesystem::path& runDir() const { return options_.runDir; }
    const std::filesystem::path& dataRoot() const { return options_.dataRoot; }
    //! Real path for reading a module path (run dir first, then data root); nullopt (logged) when
    //! refused, nullopt (not logged) when absent.
    std::optional<std::filesystem::path> resolveRead(const std::string& path, bool logMissing = false);
    //! Real path for writing a module path (run dir only, directories created); nullopt when refused.
    std::optional<std::filesystem::path> resolveWrite(const std::string& path);

    // ---- keyboard ----
    //! A key press or release: updates the key state and offers it to the focus vessel.
    int keyEvent(DWORD key, bool down);
    //! Presses and releases a key with modifiers held; returns what the press returned.
    int pressKey(DWORD key, const std::vector<DWORD>& modifiers = {});
    char* keyState() { return keystate_; }

    // ---- recorded events and playback ----
    void recordEvent(HostVessel& vessel, const char* type, const char* event);
    const std::vector<PlaybackEvent>& recordedEvents() const { return recorded_; }
    //! Reads an event file ("<simt> <vessel> <type> <event>" per line) and replays it.
    bool startPlayback(const std::string& path);
    bool inPlayback() const { return playbackActive_; }
    //! Writes the recorded events to a root-relative file in the run directory.
    bool writeRecordedEvents(const std::string& rootRelativePath);

    // ---- scripting ----
    //! A global function for scripts (replaces one of the same name).
    void registerScriptFunction(const std::string& name, lua_CFunction fn);
    //! A method of every vessel's script object, in the host's vessel class "VESSEL.vtable".
    void registerVesselMethod(const std::string& name, lua_CFunction fn);

  private:
    static void noteRosterChange();
    //! One NAME:CLASS ... END block of a scenario file.
    struct VesselBlock {
        std::string name;
        std::string className;
        std::vector<std::string> lines;  //!< leading blanks removed, blank lines dropped
        int lineNo = 0;
    };
    HostVessel* makeVessel(const std::string& name, const std::string& className, const VesselBlock* block,
                           const VESSELSTATUS2* status);
    void destroyVessel(HostVessel* vessel);
    void processDeletions();
    //! The destructor's work: vessels, modules and host parts go, in that order.
    void shutDown();
    bool loadClassConfig(HostVessel& vessel);
    Module* moduleFor(const std::string& moduleName, std::string& error);
    void deliverPlayback(double simt);
    //! Reads a file named by the user: a real path, else a root-relative one (run dir, data root).
    bool readUserFile(const std::string& path, std::vector<std::string>& lines);

    HostOptions options_;
    std::unique_ptr<physics::World> world_;
    std::unique_ptr<cockpit::CockpitHost> cockpit_;
    cockpit::CockpitHost* liveCockpit_ = nullptr;
    std::unique_ptr<LuaHost> lua_;

    std::vector<HostVessel*> vessels_;       //!< creation order; owned
    std::vector<HostVessel*> frameVessels_;  //!< the vessels a frame steps (kept: a frame allocates nothing)
    std::vector<OrvexObject*> objects_;
    HostVessel* focus_ = nullptr;
    std::vector<std::unique_ptr<Module>> modules_;
    std::vector<Module*> moduleInitOrder_;

    std::int64_t ticks_ = 0;
    std::int64_t prevTicks_ = 0;
    std::int64_t frameTicks_ = 20'000'000;
    std::uint64_t frames_ = 0;
    double startMJD_ = 51544.5;
    double warp_ = 1.0;
    bool inFrame_ = false;
    bool statesBehind_ = false;
    bool shuttingDown_ = false;
    int callbackDepth_ = 0;
    std::mt19937_64 rng_;
    std::uint32_t randomSeed_ = 1;
    std::uint64_t randomDraws_ = 0;

    //! Listings of the run directory's and the data root's folders, for lookups by name.
    DirectoryListings listings_;
    std::vector<std::string> logLines_;
    std::vector<std::string> warnings_;
    //! A load, a frame or a save, during which log lines wait in logPending_ (nested ones count once).
    class LogBatch {
      public:
        explicit LogBatch(Host& host) : host_(host) { ++host_.logBatchDepth_; }
        ~LogBatch() {
            if (--host_.logBatchDepth_ == 0) host_.flushLog();
        }
        LogBatch(const LogBatch&) = delete;
        LogBatch& operator=(const LogBatch&) = delete;

      private:
        Host& host_;
    };
    //! Lines gathered before one write, so that a long load still reaches the file as it goes.
    static constexpr int kLogLinesPerWrite = 256;
    static constexpr std::size_t kLogLinesReserved = 2048;
    int logFd_ = -1;  //!< the log file, or -1 (memory only)
    std::string logPending_;
    int logPendingLines_ = 0;
    int logBatchDepth_ = 0;
    char debug_[kDebugStringSize] = {};
    std::vector<std::string> calls_;

    int loadErrors_ = 0;
    int unknownLines_ = 0;
    std::string runFailure_;
    std::string description_;

    char keystate_[256] = {};

    std::vector<PlaybackEvent> recorded_;
    std::vector<PlaybackEvent> playback_;
    std::size_t playbackNext_ = 0;
    bool playbackActive_ = false;

    friend class HostVessel;
};

//! Counts a callback into module code, so deletions from inside it wait for the frame's end.
class CallbackScope {
  public:
    explicit CallbackScope(int& depth) : depth_(depth) { ++depth_; }
    ~CallbackScope() { --depth_; }

  private:
    int& depth_;
};

}  // namespace orvex::host
