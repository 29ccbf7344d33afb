/*
 * Turns the command line into RunOptions and carries out one run of a scenario, ending in an exit
 * code. The parser touches no host: it gives back options, or an error text, or a request for
 * help. The run loads the scenario, then advances time through the Lua script, through its own
 * frame loop, or through both in turn; each frame ends in the same step, which feeds the trace,
 * the snapshots and the progress bar. Saving, the summary and the choice of the exit code follow.
 * The summary goes to one stream, warnings, progress and failures to the other. The crash handlers
 * stand apart, with state that belongs to the whole process.
 */
#include "runner/runner.h"

#include <orvex/physics.h>
#include <orvex/vessel.h>
#include <signal.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iomanip>
#include <iostream>
#include <iterator>
#include <limits>
#include <sstream>

#include "cockpit/cockpit_host.h"
#include "core/host.h"
#include "core/lua_host.h"
#include "core/output_file.h"
#include "runner/trace.h"
#include "runner/vessel_text.h"

namespace orvex::runner {

namespace fs = std::filesystem;

// The numbers in this text are plain words, tied to nothing: the 60 s default, for one, is a
// literal in run(), so a change there has to be made here as well.
const char* usageText() {
    return "Usage: orvex run SCENARIO [options]\n"
           "\n"
           "Runs a scenario in the headless host. SCENARIO is a file path or a path under the\n"
           "data root (for example Scenarios/Orvex/Default.scn).\n"
           "\n"
           "Options:\n"
           "  --for SECONDS        simulated time to run (default 60; with --script: until it ends)\n"
           "  --limit SECONDS      longest run: it ends when the script ends or here, whichever is first\n"
           "  --dt SECONDS         frame length (default 0.02)\n"
           "  --warp FACTOR        initial time acceleration (default 1)\n"
           "  --out DIR            run directory: host log, saved scenario, files written (default run)\n"
           "  --save FILE          saved scenario; a relative path is in the run directory (default "
           "saved.scn)\n"
           "  --script FILE.lua    Lua script that waits, presses keys, clicks and reads vessels; a file\n"
           "                       path or a path under the data root (Scripts/Orvex/Launch.lua)\n"
           "  --trace FILE.csv     CSV of the focus vessel's state; a relative path is in the run directory\n"
           "  --trace-every S      trace interval (default 1 s)\n"
           "  --snapshot T:WHAT:FILE  PNG of a cockpit surface at time T (WHAT: vc:<area>, mfd:<n>, hud)\n"
           "  --playback FILE      replay recorded events\n"
           "  --data DIR           data root (default: the repository's data/)\n"
           "  --modules DIR        module directory (default: the build's modules/)\n"
           "  --echo-log           print host log lines as they are written\n"
           "  --audit-wiring       print each vessel's wiring audit once the scenario is loaded\n"
           "  --quiet              no progress bar\n"
           "  -h, --help           this text\n"
           "\n"
           "Exit codes: 0 success, 1 run failed (script, save, snapshot or other output), 2 bad usage,\n"
           "3 scenario cannot load.\n";
}

namespace {

// [s] longest run: well inside the host clock's range (int64 nanoseconds, 292 years).
constexpr double kMaxRunLength_s = 1e9;

// The whole text has to be one finite number: "12s" fails because strtod stops at the s, ""
// because nothing is read, "inf" and "1e999" because the result is not finite. On failure value
// keeps what it held.
bool parseNumber(const std::string& text, double& value) {
    const char* b = text.c_str();
    char* end = nullptr;
    const double v = std::strtod(b, &end);
    if (end == b || *end != '\0' || !std::isfinite(v)) return false;
    value = v;
    return true;
}

// Runner outputs are the user's own files: absolute paths are taken as they are, relative
// ones go into the run directory.
fs::path outputPath(const std::string& outDir, const std::string& file) {
    const fs::path p(file);
    return p.is_absolute() ? p : fs::path(outDir) / p;
}

// A script is the user's own file, or one shipped under the data root, as a scenario is.
std::string scriptPath(const std::string& file, const fs::path& dataRoot) {
    // With an error code, exists() does not throw; a path that cannot be examined counts as
    // absent.
    std::error_code ec;
    const fs::path p(file);
    // A relative path that exists from the working directory wins over one of the same name under
    // the data root.
    if (p.is_absolute() || fs::exists(p, ec)) return file;
    const fs::path shipped = dataRoot / p;
    // Found in neither place, the name goes on as the user typed it, so the load fails on that
    // name and not on a path made up here.
    return fs::exists(shipped, ec) ? shipped.string() : file;
}

// A one-line bar that is redrawn in place. drawn_ tells whether the cursor still stands on the
// bar's line, which anything else that prints to the same stream has to end first with
// breakLine().
class Progress {
  public:
    Progress(std::ostream& err, bool enabled) : err_(err), enabled_(enabled) {}
    //! bound: the total only bounds a run that a script may end sooner.
    void setTotal(double total, bool bound) {
        total_ = total;
        bound_ = bound;
    }
    void update(double simt) {
        if (!enabled_) return;
        const auto now = std::chrono::steady_clock::now();
        // At most ten redraws a second of wall time, however fast the frames go by.
        if (now - last_ < std::chrono::milliseconds(100)) return;
        last_ = now;
        draw(simt);
    }
    void finish(double simt) {
        if (!enabled_) return;
        // Drawn past the 100 ms limit, as the last update may have been skipped and the bar would
        // stop short of the end.
        draw(simt);
        breakLine();
    }
    //! Ends the bar's line, so a message printed now stands on its own; the next update redraws.
    void breakLine() {
        // With no bar on the line this prints nothing, so several warnings in a row leave no blank
        // lines between them.
        if (!drawn_) return;
        err_ << "\n";
        drawn_ = false;
    }

  private:
    void draw(double simt) {
        constexpr int kWidth = 40;
        // At 45 s of 60 the fraction is 0.75: 30 of the 40 cells and 75%. An infinite total (a
        // script without a bound) keeps the bar empty and drops the percentage; a total of 0 would
        // otherwise divide by zero. The cap at 1 is for a last frame that ends past the total.
        const double frac = std::isfinite(total_) && total_ > 0 ? std::min(1.0, simt / total_) : 0.0;
        const int filled = static_cast<int>(frac * kWidth);
        err_ << "\r[" << std::string(filled, '#') << std::string(kWidth - filled, '.') << "] ";
        if (std::isfinite(total_)) err_ << std::setw(3) << static_cast<int>(frac * 100) << "% ";
        err_ << "t=" << std::fixed << std::setprecision(1) << simt << " s";
        if (std::isfinite(total_))
            err_ << (bound_ ? " of at most " : " of ") << std::setprecision(0) << total_ << " s";
        err_ << std::flush;
        // The stream is shared with the warnings and error messages, so its number format goes
        // back to the default.
        err_.unsetf(std::ios::floatfield);
        err_.precision(6);
        drawn_ = true;
    }
    std::ostream& err_;
    bool enabled_;
    bool drawn_ = false;
    double total_ = 0.0;
    bool bound_ = false;
    std::chrono::steady_clock::time_point last_{};
};

}  // namespace

// Gives options only when the whole line is understood. Otherwise the result is empty, with either
// helpRequested set or the first problem in error; the caller has to look at helpRequested first,
// since error stays untouched then.
std::optional<RunOptions> parseArguments(const std::vector<std::string>& args, std::string& error,
                                         bool& helpRequested) {
    helpRequested = false;
    // Looked for ahead of all other checks, so help is given even when the rest of the line is
    // wrong.
    for (const auto& a : args)
        if (a == "-h" || a == "--help" || a == "help") {
            helpRequested = true;
            return std::nullopt;
        }
    if (args.empty()) {
        error = "no command given";
        return std::nullopt;
    }
    if (args[0] != "run") {
        error = "unknown command \"" + args[0] + "\"";
        return std::nullopt;
    }
    RunOptions o;
    bool haveScenario = false;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the next argument as the option's value and moves i onto it, so the loop goes on
        // behind it. The reference a still names the option, which the error text relies on. A
        // value may begin with a dash, as it is not checked against the options.
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                error = a + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        // Negative numbers are refused in either case; positive also refuses 0. So "--for 0" is
        // valid and runs no frame of its own, while "--dt 0" is an error.
        auto number = [&](double& out, bool positive) {
            std::string text;
            if (!value(text)) return false;
            if (!parseNumber(text, out) || (positive && !(out > 0)) || out < 0) {
                error = a + " needs a " + (positive ? "positive " : "") + "number, not \"" + text + "\"";
                return false;
            }
            return true;
        };
        if (a == "--for" || a == "--limit") {
            double v = 0;
            if (!number(v, false)) return std::nullopt;
            if (v > kMaxRunLength_s) {
                error = a + " must be at most 1e9 s";
                return std::nullopt;
            }
            (a == "--for" ? o.forSeconds : o.limitSeconds) = v;
        } else if (a == "--dt") {
            if (!number(o.dt, true)) return std::nullopt;
            if (o.dt > 10.0) {
                error = "--dt must be at most 10 s";
                return std::nullopt;
            }
        } else if (a == "--warp") {
            if (!number(o.warp, true)) return std::nullopt;
        } else if (a == "--trace-every") {
            if (!number(o.traceEvery, true)) return std::nullopt;
        } else if (a == "--out") {
            if (!value(o.outDir)) return std::nullopt;
        } else if (a == "--save") {
            if (!value(o.saveFile)) return std::nullopt;
        } else if (a == "--script") {
            if (!value(o.scriptFile)) return std::nullopt;
        } else if (a == "--trace") {
            if (!value(o.traceFile)) return std::nullopt;
        } else if (a == "--playback") {
            if (!value(o.playbackFile)) return std::nullopt;
        } else if (a == "--data") {
            if (!value(o.dataRoot)) return std::nullopt;
        } else if (a == "--modules") {
            if (!value(o.moduleDir)) return std::nullopt;
        } else if (a == "--snapshot") {
            std::string arg;
            if (!value(arg)) return std::nullopt;
            // Cut at the first and the last colon, because WHAT may hold one itself:
            // "5:vc:panel:a.png" gives 5, "vc:panel" and "a.png". FILE therefore cannot contain a
            // colon.
            const std::size_t first = arg.find(':');
            const std::size_t last = arg.rfind(':');
            Snapshot s;
            if (first == std::string::npos || last == first || !parseNumber(arg.substr(0, first), s.simt) ||
                s.simt < 0) {
                error = "--snapshot needs T:WHAT:FILE, not \"" + arg + "\"";
                return std::nullopt;
            }
            s.what = arg.substr(first + 1, last - first - 1);
            s.file = arg.substr(last + 1);
            if (s.what.empty() || s.file.empty()) {
                error = "--snapshot needs T:WHAT:FILE, not \"" + arg + "\"";
                return std::nullopt;
            }
            o.snapshots.push_back(s);
        } else if (a == "--quiet") {
            o.quiet = true;
        } else if (a == "--echo-log") {
            o.echoLog = true;
        } else if (a == "--audit-wiring") {
            o.auditWiring = true;
        } else if (!a.empty() && a[0] == '-') {
            // Reached once no known option has matched, so a scenario whose name begins with a
            // dash has to be given with a path, such as "./-x.scn".
            error = "unknown option \"" + a + "\"";
            return std::nullopt;
        } else if (!haveScenario) {
            o.scenario = a;
            haveScenario = true;
        } else {
            error = "more than one scenario given (\"" + o.scenario + "\", \"" + a + "\")";
            return std::nullopt;
        }
    }
    if (!haveScenario) {
        error = "run needs a scenario";
        return std::nullopt;
    }
    return o;
}

namespace {
// previousAction is filled and read by the index in this list, so both keep the same order and
// length.
constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
struct sigaction previousAction[std::size(kFatalSignals)];

// Writes out the logs, then puts back the action that was there before, so the process still ends
// (or is handled) as it would have without this handler. A code of 0 or less marks a signal sent
// by a process, as abort() does; no faulting instruction would repeat it. The raised signal stays
// blocked until this handler returns and is then delivered to the restored action.
void flushLogOnFatalSignal(int sig, siginfo_t* info, void*) {
    host::Host::flushLogsOnCrash();
    for (std::size_t i = 0; i < std::size(kFatalSignals); ++i)
        if (kFatalSignals[i] == sig) sigaction(sig, &previousAction[i], nullptr);
    // A fault happens again on return, now with the handler before; a sent signal is sent again.
    if (info == nullptr || info->si_code <= 0) raise(sig);
}
}  // namespace

// To be called once per process: a second call would store this handler as its own predecessor,
// and a fault would then come back to it without end.
void InstallCrashLogFlush() {
    struct sigaction action {};
    action.sa_sigaction = flushLogOnFatalSignal;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    for (std::size_t i = 0; i < std::size(kFatalSignals); ++i)
        sigaction(kFatalSignals[i], &action, &previousAction[i]);
}

// Problems met before the first frame return at once. From then on a failure is only noted
// (scriptOk, saved, snapshotsFailed, eventsWritten), so that the summary is still printed, and the
// checks at the end turn the notes into the exit code.
int run(const RunOptions& o, std::ostream& out, std::ostream& err, bool progressOnTerminal) {
    host::HostOptions ho;
    ho.runDir = o.outDir;
    ho.dataRoot = o.dataRoot;
    ho.moduleDir = o.moduleDir;
    ho.frameLength_s = o.dt;
    ho.echoLog = o.echoLog;
    // Warnings are shown as they come; the bar is made first, so it outlives the host's shutdown.
    Progress progress(err, progressOnTerminal && !o.quiet);
    ho.onWarning = [&err, &progress](const std::string& line) {
        progress.breakLine();
        err << "orvex: warning: " << line << "\n";
    };
    host::Host host(ho);
    // Called at every return: after the locals below are gone, before the host goes.
    const struct BeforeTeardown {
        void (*call)();
        ~BeforeTeardown() {
            if (call) call();
        }
    } beforeTeardown{o.beforeTeardown};
    host.setTimeAcceleration(o.warp);
    RegisterValueMethod(host);
    // The wall time, and the real-time factor made from it, include loading the scenario and
    // saving it.
    const auto wallStart = std::chrono::steady_clock::now();

    if (!host.loadScenarioFile(o.scenario)) {
        err << "orvex: scenario " << o.scenario << " cannot be loaded:\n";
        for (const auto& l : host.logLines()) err << "  " << l << "\n";
        err << "(host log: " << (fs::path(o.outDir) / ho.logFile).string() << ")\n";
        return kScenarioFailed;
    }
    if (host.unknownLines() > 0)
        err << "orvex: warning: " << host.unknownLines()
            << " scenario line(s) not understood (see the host log)\n";
    if (o.auditWiring) {
        for (auto* v : host.vessels())
            if (std::string audit = VesselWiringReport(*v); !audit.empty()) {
                out << "Wiring of " << v->name << " (" << v->className << ")\n";
                // Indents the audit line by line; substr takes the newline along. The walk counts
                // on the text ending in a newline, since the next line starts one past the one
                // found.
                for (std::size_t at = 0; at < audit.size();) {
                    const std::size_t end = audit.find('\n', at);
                    out << "  " << audit.substr(at, end - at + 1);
                    at = end + 1;
                }
            }
    }
    if (!o.playbackFile.empty() && !host.startPlayback(o.playbackFile)) {
        err << "orvex: cannot read the event file " << o.playbackFile << "\n";
        return kScenarioFailed;
    }

    TraceWriter trace;
    double nextTrace = 0.0;
    if (!o.traceFile.empty()) {
        if (!trace.open(outputPath(o.outDir, o.traceFile), host)) {
            err << "orvex: cannot write the trace " << o.traceFile << "\n";
            return kRunFailed;
        }
        // The state as loaded is the first row, before any frame; the next is due one interval
        // later.
        trace.row(host);
        nextTrace = o.traceEvery;
    }

    // A copy, because the options are const and each snapshot's done mark changes during the run.
    std::vector<Snapshot> snapshots = o.snapshots;
    int snapshotsFailed = 0;
    auto takeDueSnapshots = [&]() {
        for (Snapshot& s : snapshots) {
            // The small margin lets a snapshot for 3 s be taken at a clock reading of 2.9999999999
            // instead of a frame later.
            if (s.done || host.simT() + 1e-9 < s.simt) continue;
            // Marked before the attempt, so a snapshot that fails is counted and logged once and
            // not tried again each frame.
            s.done = true;
            const fs::path file = outputPath(o.outDir, s.file);
            std::error_code ec;
            if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
            if (!host.cockpit().snapshot(s.what, file.string())) {
                ++snapshotsFailed;
                host.log("(orvex) Snapshot " + s.what + " at " + std::to_string(s.simt) + " s failed");
            }
        }
    };

    const bool withScript = !o.scriptFile.empty();
    // The earlier of the two ends. Without options that is 60 s; with a script alone it is
    // infinite; a script with --limit 300 ends at 300 at the latest; --for 100 with --limit 50
    // ends at 50.
    const double endT =
        std::min(o.forSeconds ? *o.forSeconds : (withScript ? std::numeric_limits<double>::infinity() : 60.0),
                 o.limitSeconds.value_or(std::numeric_limits<double>::infinity()));
    progress.setTotal(endT, withScript && !o.forSeconds);
    auto afterFrame = [&]() {
        // The due time moves by whole intervals, not from the row just written, so rows do not
        // drift: with frames of 0.3 s and an interval of 1 s they fall at 1.2, 2.1 and 3.0 s. A
        // frame writes one row at most, even if it spans several intervals.
        if (!o.traceFile.empty() && host.simT() + 1e-9 >= nextTrace) {
            trace.row(host);
            nextTrace += o.traceEvery;
        }
        takeDueSnapshots();
        progress.update(host.simT());
    };

    // Snapshots asked for at time 0 show the loaded state, ahead of the first frame.
    takeDueSnapshots();
    bool scriptOk = true;
    if (withScript) {
        host::LuaHost& lua = host.lua();
        // A script that does not load is not run. The script's frames call afterFrame too, so
        // trace and snapshots go on while it waits.
        scriptOk =
            lua.loadScript(scriptPath(o.scriptFile, host.dataRoot()), true) && lua.run(endT, afterFrame);
    }
    // --for runs on after the script has ended; a limit alone ends with it.
    if (std::isfinite(endT) && (!withScript || o.forSeconds)) {
        // The end is compared in whole clock ticks, so rounding in the seconds cannot add or lose
        // a frame. After a script this loop covers just the time still left up to endT, also when
        // the script failed.
        const std::int64_t endTicks = std::llround(endT * host::Host::kTicksPerSecond);
        while (host.ticks() < endTicks && !host.runFailed()) {
            host.step();
            afterFrame();
        }
    }
    progress.finish(host.simT());

    const fs::path savePath = outputPath(o.outDir, o.saveFile);
    bool saved = false;
    // A save the host refuses (a failed run, a state it could not load again) is empty: nothing is written.
    if (const std::string text = host.saveScenarioText(); !text.empty()) {
        std::error_code ec;
        if (savePath.has_parent_path()) fs::create_directories(savePath.parent_path(), ec);
        saved = host::replaceFile(savePath, text);
    }
    // No recorded events means nothing to write, which counts as success.
    const bool eventsWritten = host.recordedEvents().empty() || host.writeRecordedEvents("events.txt");
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();

    out << "Orvex run of " << o.scenario << "\n";
    out << "  simulated  " << std::fixed << std::setprecision(2) << host.simT() << " s in " << host.frames()
        << " frames of " << std::setprecision(3) << o.dt << " s (wall " << std::setprecision(2) << wall
        << " s";
    // Skipped when no time has passed on either clock; 60 s simulated in 0.5 s of wall time prints
    // "120x real time".
    if (wall > 0.0 && host.simT() > 0.0)
        out << ", " << std::setprecision(0) << host.simT() / wall << "x real time";
    out << ")\n";
    out.unsetf(std::ios::floatfield);
    out.precision(6);
    out << "  vessels    " << host.vessels().size() << "\n";
    for (const auto* v : host.vessels()) {
        char line[256];
        // A vessel may have no interface object; its line then shows "flight" and zeros.
        const VESSEL* iv = v->iface;
        std::snprintf(line, sizeof line,
                      "    %-16s %-20s %s  altitude %.1f m  airspeed %.1f m/s  mass %.1f kg\n",
                      v->name.c_str(), v->className.c_str(),
                      iv && (iv->GetFlightStatus() & FLIGHTSTATUS_LANDED) ? "landed" : "flight",
                      iv ? iv->GetAltitude() : 0.0, iv ? iv->GetAirspeed() : 0.0, iv ? iv->GetMass() : 0.0);
        out << line;
    }
    if (host.focus()) out << "  focus      " << host.focus()->name << "\n";
    if (host.unknownLines() > 0) out << "  warnings   " << host.unknownLines() << " unknown scenario lines\n";
    if (host.debugString()[0]) out << "  debug      \"" << host.debugString() << "\"\n";
    const auto& lines = host.logLines();
    out << "  host log   " << lines.size() << " lines -> " << (fs::path(o.outDir) / ho.logFile).string()
        << "\n";
    // What the vessels report of the run; without a report (or when the run failed) the host log's
    // first lines say what happened instead.
    std::vector<std::pair<std::string, std::string>> reports;
    for (auto* v : host.vessels())
        if (std::string report = VesselReport(*v); !report.empty())
            reports.emplace_back(v->name, std::move(report));
    // Snapshots and events that could not be written are left out here: they change the exit code,
    // but do not bring up the log lines in place of a good report.
    const bool failed = host.runFailed() || !scriptOk || !saved;
    constexpr std::size_t kShown = 20;
    // Either the first 20 log lines or none. With 35 lines, 20 are printed, followed by "... 15
    // more".
    const std::size_t shown = reports.empty() || failed ? kShown : 0;
    for (std::size_t i = 0; i < lines.size() && i < shown; ++i) out << "    " << lines[i] << "\n";
    if (lines.size() > shown && shown > 0) out << "    ... " << lines.size() - shown << " more\n";
    if (saved) out << "  saved      " << savePath.string() << "\n";
    if (!o.traceFile.empty())
        out << "  trace      " << outputPath(o.outDir, o.traceFile).string() << " (" << trace.rows()
            << " rows)\n";
    if (!snapshots.empty())
        out << "  snapshots  " << snapshots.size() - snapshotsFailed << " of " << snapshots.size()
            << " written\n";
    if (!host.recordedEvents().empty() && eventsWritten)
        out << "  events     " << host.recordedEvents().size() << " -> "
            << (fs::path(o.outDir) / "events.txt").string() << "\n";
    // A script cut off by the end of the run is mentioned but is no failure.
    if (withScript && scriptOk && !host.lua().scriptFinished())
        out << "  script     still waiting when the run ended at " << std::fixed << std::setprecision(2)
            << endT << " s\n";
    out.unsetf(std::ios::floatfield);
    out.precision(6);
    // What the vessels say of the run comes last, where the reader's eye lands.
    for (const auto& [name, report] : reports) {
        out << "\n" << name << "\n";
        std::size_t from = 0;
        // Each piece up to a newline is printed with an indent, an empty one without, so blank
        // lines carry no trailing spaces. Text behind the last newline is not printed.
        for (std::size_t nl; (nl = report.find('\n', from)) != std::string::npos; from = nl + 1)
            out << (nl > from ? "  " + report.substr(from, nl - from) : std::string()) << "\n";
    }

    // The checks go from cause to consequence: a failed run also leaves no save, so its own reason
    // has to be reported before the missing file.
    if (host.runFailed()) {
        err << "orvex: the run stopped at " << host.simT() << " s: " << host.runFailure() << "\n";
        return kRunFailed;
    }
    if (!scriptOk) {
        err << "orvex: script " << o.scriptFile << " failed: " << host.lua().lastError() << "\n";
        return kRunFailed;
    }
    if (!saved) {
        err << "orvex: cannot save the scenario to " << o.saveFile << "\n";
        return kRunFailed;
    }
    // An output asked for and not written fails the run, though the run itself went to its end.
    if (const int failed = snapshotsFailed + host.lua().failedSnapshots(); failed > 0) {
        err << "orvex: " << failed << " snapshot(s) could not be written (see the host log)\n";
        return kRunFailed;
    }
    if (!eventsWritten) {
        err << "orvex: cannot write the recorded events to " << (fs::path(o.outDir) / "events.txt").string()
            << "\n";
        return kRunFailed;
    }
    return kOk;
}

}  // namespace orvex::runner
