// Writes the nine MDM PROM images into a directory, at build time: orvex_prom_images <directory>.
//
// An image is 512 little-endian 16-bit words (1024 bytes):
//   words 0..15   module descriptors, one per slot: 0xFFFF for an empty slot, else the module type in
//                 bits 8..11 (1 discrete input, 2 discrete output, 3 analog output, 4 analog input; an
//                 analog input is multiplexed on one channel, so a sequence step on it keeps its
//                 channel)
//   words 16..    the scan sequence, one step per module, slot order: an input module is read (operation
//                 1), an output module written (operation 0), 15 words from channel 0; bit 0 unused,
//                 bits 1..2 operation, bits 3..7 channel, bits 8..11 slot, bits 12..15 word count
//   the rest      0.
// Which modules each MDM type carries is this table's choice; no part of the vessel reads the images
// beyond loading them.
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <system_error>
#include <vector>

namespace {

enum ModuleType : std::uint16_t { DISCRETE_IN = 1, DISCRETE_OUT = 2, ANALOG_OUT = 3, ANALOG_IN = 4 };

struct Module {
    int slot;
    ModuleType type;
};

struct Image {
    const char* file;
    std::initializer_list<Module> modules;
};

const Image kImages[] = {
    {"FF.rom", {{0, DISCRETE_IN}, {1, DISCRETE_OUT}, {2, ANALOG_IN}, {4, ANALOG_OUT}, {8, DISCRETE_IN}}},
    {"FA.rom", {{0, DISCRETE_IN}, {1, DISCRETE_OUT}, {3, ANALOG_IN}, {5, ANALOG_OUT}, {9, DISCRETE_OUT}}},
    {"OF.rom", {{0, DISCRETE_IN}, {2, ANALOG_IN}, {6, DISCRETE_OUT}}},
    {"PL.rom", {{0, DISCRETE_IN}, {1, DISCRETE_OUT}, {7, ANALOG_IN}}},
    {"LL.rom", {{0, DISCRETE_IN}, {1, DISCRETE_IN}, {2, DISCRETE_OUT}, {10, ANALOG_IN}}},
    {"LR.rom", {{0, DISCRETE_IN}, {1, DISCRETE_IN}, {2, DISCRETE_OUT}, {11, ANALOG_IN}}},
    {"LF1.rom", {{0, DISCRETE_IN}, {3, DISCRETE_OUT}, {12, ANALOG_IN}}},
    {"LM1.rom", {{0, DISCRETE_IN}, {4, DISCRETE_OUT}, {13, ANALOG_IN}}},
    {"LA1.rom", {{0, DISCRETE_IN}, {5, DISCRETE_OUT}, {14, ANALOG_IN}, {15, ANALOG_OUT}}},
};

constexpr std::size_t kWords = 512;
constexpr std::size_t kSlots = 16;
constexpr std::uint16_t kStepWords = 15;

std::array<std::uint16_t, kWords> Build(const Image& image) {
    std::array<std::uint16_t, kWords> words{};
    for (std::size_t i = 0; i < kSlots; ++i) words[i] = 0xFFFF;
    std::size_t at = kSlots;
    for (const Module& m : image.modules) {
        words[static_cast<std::size_t>(m.slot)] = static_cast<std::uint16_t>(m.type << 8);
        const std::uint16_t operation = m.type == DISCRETE_IN || m.type == ANALOG_IN ? 1 : 0;
        words[at++] =
            static_cast<std::uint16_t>((kStepWords << 12) | (m.slot << 8) | (0 << 3) | (operation << 1));
    }
    return words;
}

bool Write(const std::filesystem::path& file, const std::array<std::uint16_t, kWords>& words) {
    std::vector<char> bytes;
    for (std::uint16_t w : words) {
        bytes.push_back(static_cast<char>(w & 0xFF));
        bytes.push_back(static_cast<char>(w >> 8));
    }
    // Written beside and renamed, so a build running at the same time never reads half an image.
    const std::filesystem::path temporary = file.string() + ".tmp" + std::to_string(::getpid());
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out) return false;
    }
    std::error_code ec;
    std::filesystem::rename(temporary, file, ec);
    if (ec) std::filesystem::remove(temporary, ec);
    return !ec;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <directory>\n", argv[0]);
        return 2;
    }
    const std::filesystem::path directory = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(directory, ec);
    for (const Image& image : kImages) {
        if (!Write(directory / image.file, Build(image))) {
            std::fprintf(stderr, "%s: cannot write %s\n", argv[0], (directory / image.file).c_str());
            return 1;
        }
    }
    return 0;
}
