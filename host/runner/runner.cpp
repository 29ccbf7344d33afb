#include "runner/runner.h"

#include <orvex/physics.h>
#include <orvex/vessel.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <limits>
#include <sstream>

#include "cockpit/cockpit_host.h"
#include "core/host.h"
#include "core/lua_host.h"
#include "runner/trace.h"

namespace orvex::runner {

namespace fs = std::filesystem;

const char* usageText() {
    return "Usage: orvex run SCENARIO [options]\n"
           "\n"
           "Runs a scenario in the headless host. SCENARIO is a file path or a path under the\n"
           "data root (for example Scenarios/Orvex/Default.scn).\n"
           "\n"
           "Options:\n"
           "  --for SECONDS        simulated time to run (default 60; with --script: until it ends)\n"
           "  --dt SECONDS         frame length (default 0.02)\n"
           "  --warp FACTOR        initial time acceleration (default 1)\n"
           "  --out DIR            run directory: host log, saved scenario, files written (default run)\n"
           "  --save FILE          saved scenario; a relative path is in the run directory (default "
           "saved.scn)\n"
           "  --script FILE.lua    Lua script that waits, presses keys, clicks and reads vessels\n"
           "  --trace FILE.csv     CSV of the focus vessel's state; a relative path is in the run directory\n"
           "  --trace-every S      trace interval (default 1 s)\n"
           "  --snapshot T:WHAT:FILE  PNG of a cockpit surface at time T (WHAT: vc:<area>, mfd:<n>, hud)\n"
           "  --playback FILE      replay recorded events\n"
           "  --data DIR           data root (default: the repository's data/)\n"
           "  --modules DIR        module directory (default: the build's modules/)\n"
           "  --echo-log           print host log lines as they are written\n"
           "  --quiet              no progress bar\n"
           "  -h, --help           this text\n"
           "\n"
           "Exit codes: 0 success, 1 run failed (script, save), 2 bad usage, 3 scenario cannot load.\n";
}

namespace {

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

class Progress {
  public:
    Progress(std::ostream& err, bool enabled, double total) : err_(err), enabled_(enabled), total_(total) {}
    void update(double simt) {
        if (!enabled_) return;
        const auto now = std::chrono::steady_clock::now();
        if (now - last_ < std::chrono::milliseconds(100)) return;
        last_ = now;
        draw(simt);
    }
    void finish(double simt) {
        if (!enabled_) return;
        draw(simt);
        err_ << "\n";
    }

  private:
    void draw(double simt) {
        constexpr int kWidth = 40;
        const double frac = std::isfinite(total_) && total_ > 0 ? std::min(1.0, simt / total_) : 0.0;
        const int filled = static_cast<int>(frac * kWidth);
        err_ << "\r[" << std::string(filled, '#') << std::string(kWidth - filled, '.') << "] ";
        if (std::isfinite(total_)) err_ << std::setw(3) << static_cast<int>(frac * 100) << "% ";
        err_ << "t=" << std::fixed << std::setprecision(1) << simt << " s" << std::flush;
        err_.unsetf(std::ios::floatfield);
    }
    std::ostream& err_;
    bool enabled_;
    double total_;
    std::chrono::steady_clock::time_point last_{};
};

}  // namespace

std::optional<RunOptions> parseArguments(const std::vector<std::string>& args, std::string& error,
                                         bool& helpRequested) {
    helpRequested = false;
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
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                error = a + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        auto number = [&](double& out, bool positive) {
            std::string text;
            if (!value(text)) return false;
            if (!parseNumber(text, out) || (positive && !(out > 0)) || out < 0) {
                error = a + " needs a " + (positive ? "positive " : "") + "number, not \"" + text + "\"";
                return false;
            }
            return true;
        };
        if (a == "--for") {
            double v = 0;
            if (!number(v, false)) return std::nullopt;
            o.forSeconds = v;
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
        } else if (!a.empty() && a[0] == '-') {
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

int run(const RunOptions& o, std::ostream& out, std::ostream& err, bool progressOnTerminal) {
    host::HostOptions ho;
    ho.runDir = o.outDir;
    ho.dataRoot = o.dataRoot;
    ho.moduleDir = o.moduleDir;
    ho.frameLength_s = o.dt;
    ho.echoLog = o.echoLog;
    host::Host host(ho);
    host.setTimeAcceleration(o.warp);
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
    if (!o.playbackFile.empty() && !host.startPlayback(o.playbackFile)) {
        err << "orvex: cannot read the event file " << o.playbackFile << "\n";
        return kScenarioFailed;
    }

    TraceWriter trace;
    double nextTrace = 0.0;
    if (!o.traceFile.empty()) {
        if (!trace.open(outputPath(o.outDir, o.traceFile))) {
            err << "orvex: cannot write the trace " << o.traceFile << "\n";
            return kRunFailed;
        }
        trace.row(host);
        nextTrace = o.traceEvery;
    }

    std::vector<Snapshot> snapshots = o.snapshots;
    int snapshotsFailed = 0;
    auto takeDueSnapshots = [&]() {
        for (Snapshot& s : snapshots) {
            if (s.done || host.simT() + 1e-9 < s.simt) continue;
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
    const double endT =
        o.forSeconds ? *o.forSeconds : (withScript ? std::numeric_limits<double>::infinity() : 60.0);
    Progress progress(err, progressOnTerminal && !o.quiet, endT);
    auto afterFrame = [&]() {
        if (!o.traceFile.empty() && host.simT() + 1e-9 >= nextTrace) {
            trace.row(host);
            nextTrace += o.traceEvery;
        }
        takeDueSnapshots();
        progress.update(host.simT());
    };

    takeDueSnapshots();
    bool scriptOk = true;
    if (withScript) {
        host::LuaHost& lua = host.lua();
        scriptOk = lua.loadScript(o.scriptFile, true) && lua.run(endT, afterFrame);
    }
    if (std::isfinite(endT)) {
        const std::int64_t endTicks = std::llround(endT * host::Host::kTicksPerSecond);
        while (host.ticks() < endTicks) {
            host.step();
            afterFrame();
        }
    }
    progress.finish(host.simT());

    const fs::path savePath = outputPath(o.outDir, o.saveFile);
    bool saved = false;
    {
        std::error_code ec;
        if (savePath.has_parent_path()) fs::create_directories(savePath.parent_path(), ec);
        std::ofstream file(savePath, std::ios::out | std::ios::trunc | std::ios::binary);
        file << host.saveScenarioText();
        saved = static_cast<bool>(file);
    }
    if (!host.recordedEvents().empty()) host.writeRecordedEvents("events.txt");
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();

    out << "Orvex run of " << o.scenario << "\n";
    out << "  simulated  " << std::fixed << std::setprecision(2) << host.simT() << " s in " << host.frames()
        << " frames of " << std::setprecision(3) << o.dt << " s (wall " << std::setprecision(2) << wall
        << " s)\n";
    out.unsetf(std::ios::floatfield);
    out << "  vessels    " << host.vessels().size() << "\n";
    for (const auto* v : host.vessels()) {
        char line[256];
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
    constexpr std::size_t kShown = 20;
    for (std::size_t i = 0; i < lines.size() && i < kShown; ++i) out << "    " << lines[i] << "\n";
    if (lines.size() > kShown) out << "    ... " << lines.size() - kShown << " more\n";
    if (saved) out << "  saved      " << savePath.string() << "\n";
    if (!o.traceFile.empty())
        out << "  trace      " << outputPath(o.outDir, o.traceFile).string() << " (" << trace.rows()
            << " rows)\n";
    if (!snapshots.empty())
        out << "  snapshots  " << snapshots.size() - snapshotsFailed << " of " << snapshots.size()
            << " written\n";
    if (!host.recordedEvents().empty())
        out << "  events     " << host.recordedEvents().size() << " -> "
            << (fs::path(o.outDir) / "events.txt").string() << "\n";

    if (!scriptOk) {
        err << "orvex: script " << o.scriptFile << " failed: " << host.lua().lastError() << "\n";
        return kRunFailed;
    }
    if (!saved) {
        err << "orvex: cannot save the scenario to " << o.saveFile << "\n";
        return kRunFailed;
    }
    return kOk;
}

}  // namespace orvex::runner
