// A fixture for components driven without a vessel: a test host for the log and debug line,
// and one 16-line bundle for their ports.
#pragma once

#include <gtest/gtest.h>
#include <orvex/cockpit.h>

#include <vector>

#include "discsignals/DiscreteBundle.h"
#include "testing/test_host.h"

constexpr int kDown = PANEL_MOUSE_LBDOWN;
constexpr int kUp = PANEL_MOUSE_LBUP;
constexpr int kHeld = PANEL_MOUSE_LBPRESSED;

class WithLines : public ::testing::Test {
  protected:
    void Set(unsigned short line, bool on) { bundle_->SetVoltage(line, on ? 5.0f : 0.0f); }
    bool Line(unsigned short line) const { return bundle_->GetVoltage(line) > discsignals::kSetThreshold; }
    std::vector<bool> Lines(unsigned short count) const {
        std::vector<bool> lines;
        for (unsigned short i = 0; i < count; ++i) lines.push_back(Line(i));
        return lines;
    }

    orvex::testing::TestHost host_;
    discsignals::DiscreteBundleManager bundles_;
    discsignals::DiscreteBundle* bundle_ = bundles_.CreateBundle("LINES", 16);
};
