// The runner program ends its runs as a run in a test process does: what the teardown writes
// (the host log's last lines, files closed by destructors) is there in full, byte for byte.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>

#include "core/files.h"
#include "runner/runner.h"

namespace fs = std::filesystem;

namespace {

const char* const kScenario = "Scenarios/Orvex/LaunchPad.scn";

//! The file's text with the run directory named <run>, so that two runs' files compare.
std::string TextOf(const fs::path& runDir, const char* file) {
    std::string text;
    if (!orvex::host::readText(runDir / file, text)) return "(missing)";
    const std::string dir = runDir.string();
    for (std::size_t at = text.find(dir); at != std::string::npos; at = text.find(dir, at))
        text.replace(at, dir.size(), "<run>");
    return text;
}

//! run() in a child: a module keeps process-wide state from one run to the next.
int RunInAChild(const fs::path& runDir) {
    std::cout.flush();
    const pid_t child = ::fork();
    if (child == 0) {
        orvex::runner::RunOptions o;
        o.scenario = kScenario;
        o.forSeconds = 0.1;
        o.outDir = runDir.string();
        o.quiet = true;
        std::ostringstream out, err;
        ::_exit(orvex::runner::run(o, out, err, false));
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

int RunTheProgram(const fs::path& runDir) {
    const std::string command = std::string("'") + ORVEX_RUNNER_PROGRAM + "' run " + kScenario +
                                " --for 0.1 --quiet --out '" + runDir.string() + "' > /dev/null";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

TEST(RunnerProgram, ItsTeardownWritesWhatARunInATestProcessWrites) {
    const fs::path base = fs::temp_directory_path() / ("orvex-program-" + std::to_string(::getpid()));
    // Names of one length, so that no line moves where the run directory is written.
    const fs::path inProcess = base / "a", program = base / "b";
    fs::remove_all(base);
    ASSERT_EQ(RunInAChild(inProcess), orvex::runner::kOk);
    ASSERT_EQ(RunTheProgram(program), orvex::runner::kOk);
    for (const char* file : {"orvex.log", "saved.scn", "OrvexAnimation.log"}) {
        const std::string expected = TextOf(inProcess, file);
        EXPECT_EQ(TextOf(program, file), expected) << file;
        EXPECT_NE(expected, "(missing)") << file;
    }
    // The teardown's own lines are in the log.
    EXPECT_NE(TextOf(program, "orvex.log").find("destructor called"), std::string::npos);
    fs::remove_all(base);
}
