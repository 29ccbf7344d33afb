/*
 * Reads the ROM directory option and builds image paths from it: directory "Config\Orvex\ROM" with
 * file "a.bin" gives "Config/Orvex/ROM/a.bin", and a closing slash is not doubled.
 */
#include "OrvexOptions.h"

#include <orvex/oapi.h>

#include <algorithm>
#include <array>

void OrvexOptions::Parse(FILEHANDLE cfg) {
    std::array<char, MAX_ROM_PATH + 1> text{};
    if (oapiReadItem_string(cfg, "ROMPath", text.data(), static_cast<int>(text.size()))) {
        romPath_.assign(text.data());
    }
}

std::string OrvexOptions::ROMFilePath(const std::string& directory, const std::string& file) {
    std::string path = directory;
    std::replace(path.begin(), path.end(), '\\', '/');
    if (path.empty()) return file;
    if (path.back() != '/') path += '/';
    return path + file;
}
