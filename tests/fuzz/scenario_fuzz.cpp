// Scenario text through the host with the real modules: load, a few frames, save.
#include "fuzz_host.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text = orvex::fuzz::Text(data, size);
    orvex::fuzz::Run(text, text);
    return 0;
}
