#include "OrvexOptions.h"

#include <orvex/oapi.h>

#include <array>

void OrvexOptions::Parse(FILEHANDLE cfg) {
    std::array<char, MAX_ROM_PATH + 1> text{};
    if (oapiReadItem_string(cfg, "ROMPath", text.data(), static_cast<int>(text.size()))) {
        romPath_.assign(text.data());
    }
}
