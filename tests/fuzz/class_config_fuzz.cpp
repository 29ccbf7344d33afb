// A vessel class configuration: one vessel of the class, landed at the pad, through the host and
// the module the configuration names.
#include <cctype>

#include "fuzz_host.h"

namespace {

//! The configuration's own "ClassName = X" when X is a plain name (the module may test it),
//! else a name of the fuzzer's; the file is written under that name in the run directory.
std::string ClassNameOf(const std::string& text) {
    const std::string key = "ClassName";
    for (std::size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + 1)) {
        if (at > 0 && text[at - 1] != '\n') continue;
        std::size_t i = at + key.size();
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
        if (i >= text.size() || text[i] != '=') continue;
        ++i;
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
        std::string name;
        while (i < text.size() && (std::isalnum(static_cast<unsigned char>(text[i])) || text[i] == '_'))
            name += text[i++];
        if (!name.empty() && name.size() <= 64) return name;
    }
    return "Fuzz_Class";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string config = orvex::fuzz::Text(data, size);
    const std::string className = ClassNameOf(config);
    const std::string scenario =
        "BEGIN_ENVIRONMENT\n  MJD 51544.5\nEND_ENVIRONMENT\n"
        "BEGIN_FOCUS\n  VESSEL Fuzz\nEND_FOCUS\n"
        "BEGIN_VESSELS\nFuzz:" +
        className +
        "\n  STATUS Landed Earth\n  POS -80.6040 28.6083\n  HEADING 0\nEND\n"
        "END_VESSELS\n";
    orvex::fuzz::Run(scenario, config,
                     [&](orvex::testing::TestHost& host) { host.addClass(className, config); });
    return 0;
}
