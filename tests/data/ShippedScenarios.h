// What the tests of the shipped scenarios share: their folder, their files, a file's text and a test
// name made from a file name.
#pragma once

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "core/host.h"

namespace orvex::testing {

inline std::filesystem::path ShippedScenarioDir() {
    return host::Host::defaultDataRoot() / "Scenarios" / "Orvex";
}

//! The file names of every shipped scenario.
inline std::set<std::string> ShippedScenarioFiles() {
    std::set<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(ShippedScenarioDir()))
        if (entry.path().extension() == ".scn") files.insert(entry.path().filename().string());
    return files;
}

//! The whole file as it is; empty when it cannot be read.
inline std::string ReadWholeFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

//! A test name from a scenario file name: its stem, with every character but letters and digits as '_'.
inline std::string ScenarioTestName(const std::string& file) {
    std::string name = std::filesystem::path(file).stem().string();
    std::replace_if(
        name.begin(), name.end(), [](char ch) { return !std::isalnum(static_cast<unsigned char>(ch)); }, '_');
    return name;
}

}  // namespace orvex::testing
