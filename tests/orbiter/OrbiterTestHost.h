// The host fixture of the orbiter's in-process tests: a fresh test host per test.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "testing/test_host.h"

namespace orbiter_test {

class OrbiterTestHost : public ::testing::Test {
protected:
    void SetUp() override {
        orvex::testing::TestHostOptions options;
        options.trapFloatingPoint = trapFloatingPoint;
        test = std::make_unique<orvex::testing::TestHost>(options);
    }
    void TearDown() override { test.reset(); }

    orvex::host::Host& Host() { return test->host(); }
    //! Writes a file in the run directory (root-relative path with '/').
    void WriteRunFile(const std::string& path, const std::string& text) { test->writeFile(path, text); }
    const std::vector<std::string>& Log() const { return test->log(); }
    //! A log line exactly as given.
    bool Logged(const std::string& line) const {
        return std::find(Log().begin(), Log().end(), line) != Log().end();
    }
    bool LoggedContaining(const std::string& part) const { return test->logContains(part); }

    //! Set in a fixture's constructor: frames then trap division by zero, invalid operations and
    //! overflow, so a NaN path fails where it starts.
    bool trapFloatingPoint = false;
    std::unique_ptr<orvex::testing::TestHost> test;
};

}  // namespace orbiter_test
