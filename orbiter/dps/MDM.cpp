/*
 * Answers bus commands by reading and writing the I/O modules in its slots, under the control of a
 * PROM image. LoadPROMImage fills the PROM words and InstallModule the slots; BusCommand then
 * decodes each command and either acts on one module directly or lets RunSequence step through
 * PROM words. The first PROM words, one per slot, also describe the modules, and KeepsChannel
 * reads them during a sequence. The status word is shared by several commands and is the only
 * state saved to the scenario.
 */
#include "dps/MDM.h"

#include <discsignals/BoundedText.h>
#include <orvex/oapi.h>
#include <orvex/scenario_lines.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

#include "Atlantis.h"
#include "OrvexOptions.h"

namespace dps {

namespace {

// Compared with bits 8 to 11 of a slot's PROM word: 0x0400 gives 4, and sequence steps on that
// slot stay on one channel.
constexpr std::uint16_t kSequenceChannelKept = 4;

//! The bytes of the file that path names, at most PROM_BYTES; false when it cannot be opened.
bool ReadImageFile(const std::string& name, std::string& bytes) {
    char real[1024] = {};
    if (!oapiResolvePath(name.c_str(), real, sizeof real) || real[0] == '\0') return false;
    // Binary mode matters: on Windows, text mode would translate line ends and could stop early at
    // a control character.
    std::FILE* file = std::fopen(real, "rb");
    if (file == nullptr) return false;
    bytes.assign(MDM::PROM_BYTES, '\0');
    std::size_t n = 0, got = 0;
    // fread may deliver less than asked, so reading goes on until the buffer is full or nothing
    // more comes. A longer file is cut at PROM_BYTES.
    while (got < bytes.size() && (n = std::fread(bytes.data() + got, 1, bytes.size() - got, file)) > 0)
        got += n;
    std::fclose(file);
    // The shorter size is what lets LoadPROMImage notice an incomplete image.
    bytes.resize(got);
    return true;
}

}  // namespace

MDM::MDM(AtlantisSubsystemDirector* director, const std::string& name, std::int16_t mia1BusID,
         std::int16_t mia2BusID)
    : AtlantisSubsystem(director, name) {
    // Until an image is loaded these words give 15 in bits 8 to 11, so no slot keeps its channel.
    std::fill(prom_.begin(), prom_.begin() + MODULE_SLOTS, 0xFFFF);
    mia1_.Init(this, this, "MIA1", mia1BusID);
    mia2_.Init(this, this, "MIA2", mia2BusID);
}

MDM::~MDM() = default;

const PROMImageFiles::Image& PROMImageFiles::Read(const std::string& fileName) {
    // Only images found are kept: a missing one is looked for again, so each MDM naming it
    // logs the same lines as the first.
    const auto at = std::find_if(images_.begin(), images_.end(),
                                 [&fileName](const Image& image) { return image.fileName == fileName; });
    if (at != images_.end() && at->found) return *at;
    // A name that failed before reuses its entry, so repeated tries do not add duplicates.
    Image& image = at != images_.end() ? *at : images_.emplace_back();
    if (image.fileName.empty()) {
        image.fileName = fileName;
        image.path = OrvexOptions::ROMFilePath(directory_, fileName);
    }
    // The name is tried as given first, and under the ROM directory only when that fails.
    image.found = ReadImageFile(fileName, image.bytes) || ReadImageFile(image.path, image.bytes);
    return image;
}

bool MDM::LoadPROMImage(const std::string& fileName) {
    Atlantis* vessel = GetVessel();
    // This cache lasts for one call. To share file reads between several MDMs, pass one
    // PROMImageFiles to the other overload.
    PROMImageFiles files(vessel ? vessel->GetOptions().GetROMPath() : OrvexOptions::DEFAULT_ROM_PATH);
    return LoadPROMImage(fileName, files);
}

bool MDM::LoadPROMImage(const std::string& fileName, PROMImageFiles& files) {
    const PROMImageFiles::Image& image = files.Read(fileName);
    if (!image.found) {
        // A reader of the log looks for this line when an MDM has no image.
        fw::WriteLog(600, "(OrvexVessel)Can't load PROM image '%s' for '%s'", image.path.c_str(),
                     GetIdentifier().c_str());
        // Replaces any earlier image. A sequence step on a 0 word has a count of 0 and transfers
        // nothing.
        prom_.fill(0);
        return false;
    }
    const std::string& bytes = image.bytes;
    if (bytes.size() < PROM_BYTES)
        fw::WriteLog(
            600, "(MDM::LoadPROMImage) PROM image '%s' for '%s' holds %zu of %zu bytes; the rest reads as 0.",
            fileName.c_str(), GetIdentifier().c_str(), bytes.size(), PROM_BYTES);
    // Each word is its two bytes, low byte first; words past the end of the image read as 0.
    std::array<unsigned char, PROM_BYTES> padded{};
    std::memcpy(padded.data(), bytes.data(), std::min(bytes.size(), PROM_BYTES));
    for (std::size_t w = 0; w < PROM_WORDS; ++w) {
        const auto low = padded[2 * w];
        const auto high = padded[2 * w + 1];
        // The bytes 0x34, 0x12 become the word 0x1234.
        prom_[w] = static_cast<std::uint16_t>(low | (high << 8));
    }
    return true;
}

void MDM::InstallModule(int slot, IOModule* module) {
    // Slots out of range are ignored and null empties a slot. The pointer is not owned, so the
    // module must outlive its use here.
    if (slot >= 0 && slot < MODULE_SLOTS) modules_[static_cast<std::size_t>(slot)] = module;
}

bool MDM::KeepsChannel(int module) const {
    return ((prom_[static_cast<std::size_t>(module)] >> 8) & 0xF) == kSequenceChannelKept;
}

std::optional<BusReply> MDM::BusCommand(BusTerminal* terminal, const BusCommandRecord& command) {
    const std::uint32_t mode = command.mode & 0x1F;
    // Modes 1, 8 and 9 treat this as one less than the number of words, so 0 to 31 means 1 to 32;
    // mode 2 takes it as the number of steps.
    const std::uint32_t n = command.wordCount & 0x1F;
    const std::uint32_t address = command.address;
    const int channel = static_cast<int>(address & 0x1F);
    // Address 0x65, for example, selects slot 3 and channel 5.
    IOModule* module = modules_[(address >> 5) & 0xF];
    auto answer = [terminal](const std::uint16_t* words, std::size_t count) {
        if (terminal && count > 0) terminal->WriteData(static_cast<std::uint16_t>(count), words);
    };

    switch (mode) {
        case 1: {  // PROM words, never past the last one
            const std::uint32_t first = address & 0x1FF;
            const std::size_t count = std::min<std::size_t>(n + 1, PROM_WORDS - first);
            answer(prom_.data() + first, count);
            break;
        }
        case 2:
            RunSequence(address & 0x1FF, n, command);
            break;
        case 8:
            // All words go to the same channel in turn, and no more than the command carries.
            if (module)
                for (std::uint32_t i = 0; i <= n && i < command.dataCount; ++i)
                    module->WriteChannel(channel, command.DataWord(i));
            break;
        case 9:
            if (module) {
                std::array<std::uint16_t, 32> words{};
                for (std::uint32_t i = 0; i <= n; ++i) module->ReadChannel(channel, words[i]);
                answer(words.data(), n + 1);
            }
            break;
        case 10:
            // Reading the status also clears it, so the answer has to come first.
            answer(&status_, 1);
            status_ = 0;
            break;
        case 11:
            status_ = 0;
            for (IOModule* m : modules_)
                if (m) m->Reset();
            break;
        case 12: {
            // Returns the low 16 bits of the count field, not the 5 bits kept in n.
            const auto word = static_cast<std::uint16_t>(command.wordCount & 0xFFFF);
            answer(&word, 1);
            break;
        }
        case 14:
            if (command.dataCount > 0) status_ = command.DataWord(0);
            break;
        default:
            break;
    }
    return EchoReply(command);
}

void MDM::RunSequence(std::uint32_t address, std::uint32_t steps, const BusCommandRecord& command) {
    // Runs on across steps: after a step that writes three words, the next writing step starts
    // with data word 3.
    std::size_t dataIndex = 0;
    for (std::uint32_t step = 0; step < steps; ++step) {
        if (address >= PROM_WORDS) return;
        // Bits 12 to 15 hold the count, 8 to 11 the slot, 3 to 7 the channel and 1 to 2 the
        // operation. 0x3512 reads three words from slot 5, starting at channel 2.
        const std::uint16_t s = prom_[address];
        const int slot = (s >> 8) & 0xF;
        IOModule* module = modules_[static_cast<std::size_t>(slot)];
        // An empty slot uses the step up on the same word.
        if (module == nullptr) continue;
        int channel = (s >> 3) & 0x1F;
        const int count = (s >> 12) & 0xF;
        const bool keep = KeepsChannel(slot);
        // Channels wrap within the module's 32.
        auto nextChannel = [&channel, keep] {
            if (!keep) channel = (channel + 1) % CHANNELS;
        };
        switch ((s >> 1) & 0x3) {
            case 0:
                // The sequence writes only the data words the command carries.
                for (int i = 0; i < count && dataIndex < command.dataCount; ++i) {
                    module->WriteChannel(channel, command.DataWord(dataIndex++));
                    nextChannel();
                }
                break;
            case 1: {
                // The count has four bits, at most 15, so it fits.
                std::array<std::uint16_t, 16> words{};
                for (int i = 0; i < count; ++i) {
                    module->ReadChannel(channel, words[static_cast<std::size_t>(i)]);
                    nextChannel();
                }
                if (count > 0) mia1_.WriteData(static_cast<std::uint16_t>(count), words.data());
                break;
            }
            case 3:
                module->Command();
                break;
            default:
                break;
        }
        ++address;
    }
}

bool MDM::OnParseKeyValue(const char* key, const char* value) {
    // key[6] is read only after the six letters matched, so it lies within the string; "STATUS2"
    // is refused.
    if (key == nullptr || !fw::StartsWithNoCase(key, "STATUS") || key[6] != '\0') return false;
    int word = 0;
    if (!orvex::ReadScenarioInt(value, word, 0, 0xFFFF)) {
        orvex::LogBadScenarioValue("MDM::OnParseKeyValue", value ? value : "");
        return true;
    }
    status_ = static_cast<std::uint16_t>(word);
    return true;
}

void MDM::OnSaveState(FILEHANDLE scn) const {
    // A status of 0 writes no line, and loading such a scenario leaves status_ untouched.
    if (status_ != 0) oapiWriteScenario_int(scn, "STATUS", status_);
}

}  // namespace dps
