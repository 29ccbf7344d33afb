// Shared set-up of the host core tests: the test module's class in a test's run directory.
#pragma once

#include <string>
#include <vector>

#include "testing/test_host.h"

namespace orvex::testing {

inline void addTestVesselClass(TestHost& t, const std::string& extra = "") {
    t.addClass("TestVessel", "; the test module's vessel\nModule = OrvexTestModule\n" + extra);
}

//! Log lines of the test vessels ("TV ...") and of the test module, in order.
inline std::vector<std::string> callbackLines(const TestHost& t, std::size_t mark = 0) {
    std::vector<std::string> out;
    for (const auto& l : t.logSince(mark))
        if (l.rfind("TV ", 0) == 0 || l.rfind("OrvexTestModule:", 0) == 0) out.push_back(l);
    return out;
}

}  // namespace orvex::testing
