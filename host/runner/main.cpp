#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "runner/keep_heap.h"
#include "runner/runner.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    bool help = false;
    auto options = orvex::runner::parseArguments(args, error, help);
    if (help) {
        std::cout << orvex::runner::usageText();
        return orvex::runner::kOk;
    }
    if (!options) {
        std::cerr << "orvex: " << error << "\n\n" << orvex::runner::usageText();
        return orvex::runner::kBadUsage;
    }
    orvex::runner::InstallCrashLogFlush();
    // The process ends with the run: its memory goes back to the system all at once.
    options->beforeTeardown = orvex::runner::KeepHeapToExit;
    return orvex::runner::run(*options, std::cout, std::cerr, isatty(STDERR_FILENO) != 0);
}
