// Scenario files: reading the blocks, building the vessels, and writing the run back.
// The format is described in docs/scenario-format.md.
#include <orvex/scenario_numbers.h>
#include <orvex/vessel.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <utility>

#include "core/files.h"
#include "core/host.h"
#include "core/output_file.h"
#include "physics/world.h"

namespace orvex::host {

namespace fs = std::filesystem;

namespace {
//! Most numbers a scenario's RANDOM line may have drawn: a load replays them, some 1e8 a second.
constexpr std::uint64_t kMaxRandomDraws = 1'000'000'000;

const char* boolText(bool b) {
    return b ? "TRUE" : "FALSE";
}

//! The first line of a vessel's saved text with a non-finite number after its key, or empty.
std::string nonFiniteLine(const std::string& text) {
    // The lines are views into text, and the offending one is copied out, so the result does not
    // depend on how long text lives.
    for (const std::string_view line : splitLineViews(text)) {
        std::string_view rest = trimLeft(line);
        // The first token of a line counts as its key and is not checked, so a key that happens to
        // read like a number word cannot block a save.
        bool key = true;
        while (!rest.empty()) {
            // ':' parts too: "PRPLEVEL 0:nan". Compared by hand: find_first_of looks each character
            // up in the set with a call of its own, and a save has tens of thousands.
            std::size_t stop = 0;
            while (stop < rest.size() && rest[stop] != ' ' && rest[stop] != '\t' && rest[stop] != ':') ++stop;
            // "PRPLEVEL 0:nan" gives the tokens "PRPLEVEL" (the key), "0" and "nan", and the last
            // one makes the line count as bad. Two separators in a row only give an empty token.
            const std::string_view token = rest.substr(0, stop);
            if (!key && IsNonFiniteNumberText(token)) return std::string(trim(line));
            key = false;
            if (stop == rest.size()) break;
            rest = rest.substr(stop + 1);
        }
    }
    return {};
}
}  // namespace

// Counts the error as well as logging it: loadScenarioText compares loadErrors_ before and after
// its work to decide its result. Problems that should not fail a load go to log() directly.
void Host::scenarioError(const std::string& message) {
    ++loadErrors_;
    log(message);
}

// Kept in its own counter, apart from loadErrors_, so an unknown line in a vessel block does not
// by itself make the load return false. A null line is logged as empty text.
void Host::noteUnknownLine(HostVessel& vessel, const char* line) {
    ++unknownLines_;
    log("(Host) Vessel \"" + vessel.name + "\": unknown scenario line \"" + std::string(line ? line : "") +
        "\"");
}

// A path that names a regular file as it stands wins; only otherwise does resolveRead look for it.
// The error_code overload turns a file system error into "not a file" instead of an exception.
bool Host::readUserFile(const std::string& path, std::vector<std::string>& lines) {
    std::error_code ec;
    if (fs::is_regular_file(path, ec)) return readLines(path, lines);
    auto p = resolveRead(path);
    return p && readLines(*p, lines);
}

bool Host::loadScenarioFile(const std::string& path) {
    const LogBatch batch(*this);
    // The count restarts here and not in loadScenarioText, which may also be called on its own and
    // then adds to the running count.
    loadErrors_ = 0;
    std::vector<std::string> lines;
    const bool ok = readUserFile(path, lines);
    if (!ok) {
        scenarioError("(Host) Cannot read scenario \"" + path + "\"");
        return false;
    }
    // Adds up every line plus its newline first, so the text is built in one allocation: "ab" and
    // "c" reserve 5 bytes.
    std::size_t size = 0;
    for (const auto& l : lines) size += l.size() + 1;
    std::string text;
    text.reserve(size);
    for (const auto& l : lines) {
        text += l;
        text += '\n';
    }
    return loadScenarioText(text, path);
}

// Works in two passes: the whole text is parsed into blocks and settings, then the vessels are
// built. A bad line is logged and parsing goes on, so a load that returns false may still have
// created vessels and changed settings.
bool Host::loadScenarioText(const std::string& text, const std::string& sourceName) {
    const LogBatch batch(*this);
    const int errorsBefore = loadErrors_;
    const std::vector<std::string_view> lines = splitLineViews(text);
    std::vector<VesselBlock> blocks;
    std::string focusName;
    std::string desc;
    // Held back until the vessels have started, because their callbacks may draw random numbers
    // themselves.
    std::optional<std::pair<std::uint32_t, std::uint64_t>> randomState;
    enum class Section { None, Desc, Environment, Focus, Vessels, Vessel } section = Section::None;
    VesselBlock current;
    int sectionLine = 0;
    auto error = [&](int lineNo, const std::string& what) {
        scenarioError("(Host) Scenario " + sourceName + " line " + std::to_string(lineNo) + ": " + what);
    };

    for (std::size_t i = 0; i < lines.size(); ++i) {
        const int lineNo = static_cast<int>(i) + 1;
        const std::string_view raw = lines[i];
        const std::string_view line = trim(raw);
        // Tested before the skipping of blank and ';' lines below, so a description keeps both,
        // with its indentation.
        if (section == Section::Desc) {
            if (line == "END_DESC") {
                section = Section::None;
            } else {
                desc += std::string(raw) + "\n";
            }
            continue;
        }
        // Also ahead of the ';' test: inside a vessel block such a line is handed to the vessel
        // like any other. Only "END" closes the block, so a section keyword here is vessel text
        // too.
        if (section == Section::Vessel) {
            if (line == "END") {
                blocks.push_back(std::move(current));
                current = VesselBlock{};
                section = Section::Vessels;
            } else if (!line.empty()) {
                // Only the indentation and the line end are removed. Trailing blanks stay, since
                // they may belong to a text value.
                std::string stripped(trimLeft(raw));
                while (!stripped.empty() && (stripped.back() == '\r' || stripped.back() == '\n'))
                    stripped.pop_back();
                current.lines.push_back(std::move(stripped));
            }
            continue;
        }
        if (line.empty() || line[0] == ';') continue;
        switch (section) {
            case Section::None:
                // Remembers where the block opens, for the error about a block that is never
                // closed.
                sectionLine = lineNo;
                if (line == "BEGIN_DESC")
                    section = Section::Desc;
                else if (line == "BEGIN_ENVIRONMENT")
                    section = Section::Environment;
                else if (line == "BEGIN_FOCUS")
                    section = Section::Focus;
                else if (line == "BEGIN_VESSELS")
                    section = Section::Vessels;
                else
                    error(lineNo, "unexpected line \"" + std::string(line) + "\"");
                break;
            case Section::Environment: {
                if (line == "END_ENVIRONMENT") {
                    section = Section::None;
                    break;
                }
                // Without a blank, sp is npos: the key is then the whole line and the value is
                // empty, which the checks below reject.
                const std::size_t sp = line.find_first_of(" \t");
                const std::string_view key = line.substr(0, sp);
                const std::string value(sp == std::string_view::npos ? std::string_view{}
                                                                     : trim(line.substr(sp)));
                // The date in the file is taken as the date at the current simT(), so the start
                // date lies earlier by the time already run: MJD 51544.5 read at simT() 43200
                // gives startMJD_ 51544.0.
                if (key == "MJD") {
                    char* end = nullptr;
                    const double v = std::strtod(value.c_str(), &end);
                    // The number must use up the whole value, so "51544.5x" fails. An empty value
                    // needs its own test because strtod then stops at the terminator, just as
                    // after a good number. The last test rejects "nan" and "inf".
                    if (value.empty() || *end != '\0' || !std::isfinite(v))
                        error(lineNo, "MJD needs a number");
                    else
                        startMJD_ = v - simT() / 86400.0;
                } else if (key == "RANDOM") {
                    // "<seed> <draws>": whole numbers, the count bounded so that replaying it stays quick.
                    std::istringstream in(value);
                    std::uint64_t seed = 0, draws = 0;
                    std::string rest;
                    // Reading into an unsigned type accepts "-1" and wraps it round, hence the
                    // search for '-'. The extra read into rest succeeds only if something follows
                    // the two numbers, so "7 120 x" is rejected.
                    if (!(in >> seed >> draws) || (in >> rest) || value.find('-') != std::string::npos ||
                        seed > 0xFFFFFFFFull || draws > kMaxRandomDraws)
                        error(lineNo, "RANDOM needs a seed 0.." + std::to_string(0xFFFFFFFFull) +
                                          " and a count of draws 0.." + std::to_string(kMaxRandomDraws));
                    else
                        randomState = std::make_pair(static_cast<std::uint32_t>(seed), draws);
                } else if (key == "NONSPHERICAL_GRAVITY" || key == "SOUND") {
                    // A value that does not parse leaves the setting as it was.
                    auto b = parseBool(value);
                    if (!b)
                        error(lineNo, std::string(key) + " needs TRUE or FALSE");
                    else if (key == "SOUND")
                        settings.soundEnabled = *b;
                    else
                        settings.nonsphericalGravity = *b;
                } else {
                    error(lineNo, "unknown environment key \"" + std::string(key) + "\"");
                }
                break;
            }
            case Section::Focus:
                if (line == "END_FOCUS") {
                    section = Section::None;
                } else if (istartsWith(line, "VESSEL ")) {
                    // The 7 is the length of "VESSEL ". A later line replaces an earlier one, and
                    // whether the vessel exists is checked only after all of them are built.
                    focusName = std::string(trim(line.substr(7)));
                } else {
                    error(lineNo, "unexpected focus line \"" + std::string(line) + "\"");
                }
                break;
            case Section::Vessels: {
                if (line == "END_VESSELS") {
                    section = Section::None;
                    break;
                }
                // The first colon separates the two: "A:B:C" is name "A" and class "B:C". Without
                // a colon the class stays empty and the header is refused.
                const std::size_t colon = line.find(':');
                const std::string name(colon == std::string_view::npos ? line : trim(line.substr(0, colon)));
                const std::string cls(colon == std::string_view::npos ? std::string_view{}
                                                                      : trim(line.substr(colon + 1)));
                if (colon == std::string_view::npos || name.empty() || cls.empty() ||
                    name.find_first_of(" \t") != std::string::npos) {
                    error(lineNo, "expected a vessel header NAME:CLASS, found \"" + std::string(line) + "\"");
                    // Skip the broken block so its lines are not read as headers.
                    while (i + 1 < lines.size() && trim(lines[i + 1]) != "END" &&
                           trim(lines[i + 1]) != "END_VESSELS")
                        ++i;
                    // The END of the broken block is used up here. END_VESSELS is left for the
                    // next turn of the outer loop, which has to see it to close the section.
                    if (i + 1 < lines.size() && trim(lines[i + 1]) == "END") ++i;
                    break;
                }
                current = VesselBlock{name, cls, {}, lineNo};
                section = Section::Vessel;
                sectionLine = lineNo;
                break;
            }
            // Both were handled before the switch and cannot get here.
            case Section::Desc:
            case Section::Vessel:
                break;
        }
    }
    if (section != Section::None) {
        error(sectionLine, "block not closed at the end of the file");
        // A vessel whose END is missing is still built from the lines read so far, although the
        // load reports an error.
        if (section == Section::Vessel) blocks.push_back(std::move(current));
    }
    // A scenario without a description leaves the previous one in place.
    if (!desc.empty()) description_ = desc;

    for (const VesselBlock& b : blocks) makeVessel(b.name, b.className, &b, nullptr);
    world_->afterScenarioLoaded();
    // Iterates over a copy, because a callback that adds a vessel would change vessels_ under the
    // loop.
    const std::vector<HostVessel*> list = vessels_;
    for (HostVessel* v : list) {
        if (v->postCreated || v->deletePending) continue;
        // Set before the call, so a load started from within the callback does not start the same
        // vessel a second time.
        v->postCreated = true;
        if (!v->clbk) continue;
        CallbackScope scope(callbackDepth_);
        v->clbk->clbkPostCreation();
    }
    // After the vessels' own start, so the next frame draws what the saved run's next frame drew.
    if (randomState) setRandomState(randomState->first, randomState->second);
    HostVessel* wanted = focusName.empty() ? nullptr : vesselByName(focusName);
    if (!focusName.empty() && !wanted) log("(Host) Focus vessel \"" + focusName + "\" does not exist");
    if (wanted && !wanted->focusEnabled) {
        log("(Host) Focus vessel \"" + focusName + "\" does not take the focus");
        wanted = nullptr;
    }
    // The fallback applies only when no vessel holds the focus yet. Otherwise a missing or
    // unwilling focus vessel leaves the present focus alone, and in neither case does the load
    // count as failed.
    if (!wanted && !focus_) {
        for (HostVessel* v : vessels_)
            if (v->focusable()) {
                wanted = v;
                break;
            }
    }
    if (wanted) setFocus(wanted);
    // Inside a frame or a callback, code further up the stack may still be using a vessel, so the
    // deletions are left for later.
    if (!inFrame_ && callbackDepth_ == 0) processDeletions();
    // Compares with the count at entry, so errors from earlier texts do not fail this one.
    return loadErrors_ == errorsBefore;
}

// An empty string means the save was refused. A successful save is never empty, since the
// environment block is always written.
std::string Host::saveScenarioText() {
    const LogBatch batch(*this);
    if (runFailed()) {
        // Whatever the vessels hold after that is not a state to resume from.
        log("(Host) Save refused: the run has failed");
        return {};
    }
    std::ostringstream s;
    // Each description line was stored with its newline, so END_DESC starts on a line of its own.
    if (!description_.empty()) s << "BEGIN_DESC\n" << description_ << "END_DESC\n\n";
    char mjdText[64];
    // Ten decimals of a day resolve about 9 microseconds.
    std::snprintf(mjdText, sizeof mjdText, "%.10f", mjd());
    s << "BEGIN_ENVIRONMENT\n"
      << "  MJD " << mjdText << "\n"
      << "  NONSPHERICAL_GRAVITY " << boolText(settings.nonsphericalGravity) << "\n"
      << "  SOUND " << boolText(settings.soundEnabled) << "\n";
    if (randomDraws_ > 0) s << "  RANDOM " << randomSeed_ << " " << randomDraws_ << "\n";
    s << "END_ENVIRONMENT\n\n";
    if (focus_ && !focus_->deletePending) s << "BEGIN_FOCUS\n  VESSEL " << focus_->name << "\nEND_FOCUS\n\n";
    s << "BEGIN_VESSELS\n";
    const std::vector<HostVessel*> list = vessels_;
    // A flag rather than an early return, so that one attempt logs the faults of all vessels.
    bool loadable = true;
    for (HostVessel* v : list) {
        if (v->deletePending || !v->iface) continue;
        OrvexFile scn;
        scn.use = OrvexFile::Use::Write;
        scn.name = v->name;
        {
            CallbackScope scope(callbackDepth_);
            if (v->clbk)
                v->clbk->clbkSaveState(&scn);
            else
                v->iface->SaveDefaultState(&scn);
        }
        // A scenario the host would refuse to load is not written at all.
        const std::string body = scn.out.str();
        // Checked after the save callback has run, so a state that the callback itself spoils is
        // caught too.
        if (const std::string fault = world_->stateFault(*v); !fault.empty()) {
            log("(Host) Save refused: vessel \"" + v->name + "\": " + fault);
            loadable = false;
        }
        if (const std::string bad = nonFiniteLine(body); !bad.empty()) {
            log("(Host) Save refused: vessel \"" + v->name + "\" wrote a non-finite number: \"" + bad + "\"");
            loadable = false;
        }
        s << v->name << ":" << v->className << "\n" << body << "END\n";
    }
    s << "END_VESSELS\n";
    return loadable ? s.str() : std::string();
}

bool Host::saveScenarioFile(const std::string& rootRelativePath) {
    auto path = resolveWrite(rootRelativePath);
    if (!path) return false;
    const std::string text = saveScenarioText();
    // Returns before replaceFile, so a refused save leaves an existing file as it was.
    if (text.empty()) return false;
    if (!replaceFile(*path, text)) {
        log("(Host) Cannot write scenario \"" + rootRelativePath + "\"");
        return false;
    }
    return true;
}

}  // namespace orvex::host
