/*
 * Runs one scenario through a headless host and turns a bad save into an abort, which libFuzzer
 * records as a crash with its input. LLVMFuzzerInitialize pins the modules first; Run then loads,
 * steps and saves, and in strict mode passes the save text to the line and word helpers before
 * reloading it in a second host. Those helpers work on views into strings that Run holds, so
 * nothing is copied until a report is built.
 */
#include "fuzz_host.h"

#include <dlfcn.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "core/host.h"

namespace orvex::fuzz {

namespace {

// Read once per process, so a later change of the environment has no effect.
bool Strict() {
    static const bool strict = std::getenv("ORVEX_FUZZ_STRICT") != nullptr;
    return strict;
}

[[noreturn]] void Finding(const char* what, const std::string& detail) {
    std::fprintf(stderr, "==orvex-fuzz== %s\n%s\n", what, detail.c_str());
    std::abort();
}

//! How many words that a printf of a non-finite double gives stand alone in the line.
int NonFiniteWords(std::string_view line) {
    int n = 0;
    std::size_t i = 0;
    while (i < line.size()) {
        if (!std::isalpha(static_cast<unsigned char>(line[i]))) {
            ++i;
            continue;
        }
        // A word starts at a letter but runs on through digits, so "inf2" is one word and not
        // counted, while "-nan" and "x_inf" each count once.
        std::size_t j = i;
        while (j < line.size() && std::isalnum(static_cast<unsigned char>(line[j]))) ++j;
        std::string word(line.substr(i, j - i));
        std::transform(word.begin(), word.end(), word.begin(),
                       [](unsigned char c) { return std::tolower(c); });
        if (word == "nan" || word == "inf" || word == "infinity") ++n;
        i = j;
    }
    return n;
}

// The views point into the caller's text, which must outlive them. "a\n\nb\n" gives "a", "" and
// "b": a final newline adds no empty line.
std::vector<std::string_view> Lines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = std::min(text.find('\n'), text.size());
        lines.push_back(text.substr(0, end));
        text.remove_prefix(std::min(end + 1, text.size()));
    }
    return lines;
}

//! The save's lines that hold such words, when the save has more of them than the input.
std::string NonFiniteLines(const std::string& saved, const std::string& input) {
    int inInput = 0;
    for (std::string_view line : Lines(input)) inInput += NonFiniteWords(line);
    int inSave = 0;
    std::string found;
    for (std::string_view line : Lines(saved))
        if (const int n = NonFiniteWords(line)) {
            inSave += n;
            found.append(line).append("\n");
        }
    // Only the totals are compared: with two such words in the input and three in the save, every
    // line holding one is returned, carried over or new.
    return inSave > inInput ? found : std::string();
}

//! The first line in which two texts differ, with its number.
std::string FirstDifference(const std::string& a, const std::string& b) {
    const auto la = Lines(a), lb = Lines(b);
    std::size_t i = 0;
    while (i < la.size() && i < lb.size() && la[i] == lb[i]) ++i;
    auto at = [i](const std::vector<std::string_view>& l) {
        return i < l.size() ? "\"" + std::string(l[i]) + "\"" : std::string("(the end)");
    };
    return "line " + std::to_string(i + 1) + ": " + at(la) + " became " + at(lb);
}

//! Loads every module of the host's module directory and never unloads it.
void PinModules() {
    const std::filesystem::path dir = host::Host::defaultModuleDir();
    std::vector<std::filesystem::path> modules;
    // With an error code, a missing directory gives an empty loop instead of an exception.
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec))
        if (entry.path().extension() == ".so") modules.push_back(entry.path());
    // Directory order is unspecified; sorting keeps the load order the same between runs.
    std::sort(modules.begin(), modules.end());
    for (const auto& m : modules)
        if (!dlopen(m.c_str(), RTLD_NOW | RTLD_LOCAL))
            std::fprintf(stderr, "orvex-fuzz: cannot pin %s: %s\n", m.c_str(), dlerror());
    if (modules.empty()) std::fprintf(stderr, "orvex-fuzz: no modules in %s\n", dir.c_str());
}

}  // namespace

std::string NameFor(std::string_view prefix, std::string_view text) {
    std::uint64_t h = 1469598103934665603ull;
    for (unsigned char c : text) h = (h ^ c) * 1099511628211ull;
    // Sixteen zero-padded hex digits and the terminating NUL.
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
    return std::string(prefix) + hex;
}

void Run(const std::string& scenario, const std::string& input, const Prepare& prepare,
         const Inspect& inspect) {
    orvex::testing::TestHostOptions options;
    options.echoLog = std::getenv("ORVEX_FUZZ_ECHO_LOG") != nullptr;
    options.trapFloatingPoint = std::getenv("ORVEX_FUZZ_TRAP_FP") != nullptr;
    // Declared outside the block because the text must survive the first host, which is destroyed
    // at the closing brace.
    std::string saved;
    {
        orvex::testing::TestHost host(options);
        if (prepare) prepare(host);
        host.load(scenario);
        if (inspect) inspect(host);
        host.step(kFrames);
        saved = host.save();
    }
    if (!Strict()) return;

    // A name of the input may well be "inf"; only words the save adds are numbers.
    if (const std::string lines = NonFiniteLines(saved, input); !lines.empty())
        Finding("non-finite number in the save", lines);
    if (saved.empty()) return;  // the host refused to save a run that failed
    orvex::testing::TestHost again(options);
    // The second host has a fresh run directory, so the input's files must be written again before
    // the load.
    if (prepare) prepare(again);
    if (!again.load(saved)) {
        std::string why;
        // rfind from position 0 matches only at the start of the line.
        for (const std::string& line : again.log())
            if (line.rfind("(Host)", 0) == 0) why += line + "\n";
        Finding("the save does not load again", why);
    }
    // No frames are stepped before this save, so simulated time cannot account for a difference.
    const std::string resaved = again.save();
    if (resaved != saved) Finding("save -> load -> save changed the text", FirstDifference(saved, resaved));
}

}  // namespace orvex::fuzz

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    orvex::fuzz::PinModules();
    return 0;
}
