// What the fuzz targets share: the real modules kept loaded for the whole process, a headless
// host per input, a bounded number of frames, and the checks every saved scenario must pass.
//
// A host dlcloses its modules when it goes; libFuzzer would then read the coverage counters of
// an unmapped library, and the next dlopen would register them a second time. A target that runs
// scenarios (it links Run) gets this file's LLVMFuzzerInitialize, which pins every module of the
// module directory before the first input, so a host's dlopen and dlclose only count references.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "testing/test_host.h"

namespace orvex::fuzz {

//! Frames stepped per input: the first frame's hooks and a few steps of every part, so that each
//! input stays cheap whatever time acceleration its scenario asks for.
inline constexpr int kFrames = 4;

//! The input as text (bytes as they stand; NUL bytes are kept).
inline std::string Text(const std::uint8_t* data, std::size_t size) {
    return std::string(reinterpret_cast<const char*>(data), size);
}

//! A name made of the input's FNV-1a hash, so that one text always gives one name.
std::string NameFor(std::string_view prefix, std::string_view text);

//! Writes what an input needs into a fresh host's run directory before the load (a class
//! configuration, a mission file).
using Prepare = std::function<void(orvex::testing::TestHost&)>;
//! Looks at the loaded host before its frames.
using Inspect = std::function<void(orvex::testing::TestHost&)>;

//! One input: a fresh host in its own temporary run directory over the repository's data root
//! loads the scenario text, steps kFrames and saves. A load that fails part-way keeps the vessels
//! it made, and a run may go on with them, so the frames and the save follow either way.
//!
//! With ORVEX_FUZZ_STRICT set, a save that holds more "nan"/"inf" words than the input did, that
//! does not load again, or whose reload saves other text, aborts (a finding). The reload uses a
//! second host only after the first is gone: two live hosts would share each module's
//! module-wide state. ORVEX_FUZZ_ECHO_LOG prints the hosts' logs; ORVEX_FUZZ_TRAP_FP makes the
//! frames trap invalid operations, division by zero and overflow, so a NaN path stops where it starts.
void Run(const std::string& scenario, const std::string& input, const Prepare& prepare = {},
         const Inspect& inspect = {});

}  // namespace orvex::fuzz
