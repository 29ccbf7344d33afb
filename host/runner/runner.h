// The orvex runner: options, the run loop with progress, trace and snapshots, and the summary.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace orvex::runner {

//! Exit codes of `orvex`.
enum ExitCode : int {
    kOk = 0,
    kRunFailed = 1,      //!< the run started but a script, save or output failed
    kBadUsage = 2,       //!< unknown option, missing or malformed value
    kScenarioFailed = 3  //!< the scenario is missing or has errors (unknown class, broken line ...)
};

struct Snapshot {
    double simt = 0;
    std::string what;  //!< "vc:<area>", "mfd:<index>", "hud"
    std::string file;
    bool done = false;
};

struct RunOptions {
    std::string scenario;
    std::optional<double> forSeconds;
    //! The longest the run may take: it ends when its script ends or here, whichever comes first.
    std::optional<double> limitSeconds;
    double dt = 0.02;
    std::string saveFile = "saved.scn";
    std::string outDir = "run";
    std::string scriptFile;
    std::string traceFile;
    double traceEvery = 1.0;
    std::vector<Snapshot> snapshots;
    std::string playbackFile;
    std::string dataRoot;
    std::string moduleDir;
    double warp = 1.0;
    bool quiet = false;
    bool echoLog = false;
    //! Writes each vessel's wiring audit (VMSG_WIRING_REPORT) to out once the scenario is loaded.
    bool auditWiring = false;
    //! Called once the run's outputs are written, before its host is taken down; may be null.
    void (*beforeTeardown)() = nullptr;
};

//! Parses the arguments after the program name; nullopt (message in error) on bad usage.
//! helpRequested is set for --help / -h / help.
std::optional<RunOptions> parseArguments(const std::vector<std::string>& args, std::string& error,
                                         bool& helpRequested);
const char* usageText();

//! On a fatal signal (a crash, an abort, a floating-point trap), the host log's waiting lines are
//! written before the signal takes its course (the handler that was there before, then the default).
void InstallCrashLogFlush();

//! Runs a parsed command; prints the summary to out and messages/progress to err.
int run(const RunOptions& options, std::ostream& out, std::ostream& err, bool progressOnTerminal);

}  // namespace orvex::runner
