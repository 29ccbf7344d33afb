// Host settings shared by the launch-site tests.
#pragma once

#include "testing/test_host.h"

namespace groundtest {

//! Frames of the given length; a NaN or a division by zero in a step fails where it starts.
inline orvex::testing::TestHostOptions TrappingOptions(double frame_s) {
    orvex::testing::TestHostOptions o;
    o.frameLength_s = frame_s;
    o.trapFloatingPoint = true;
    return o;
}

}  // namespace groundtest
