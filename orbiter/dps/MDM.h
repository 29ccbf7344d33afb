// A multiplexer/demultiplexer: a bus device with two terminals ("MIA1", "MIA2") that carries out bus
// commands against its 16 input/output module slots and runs command sequences from its PROM image.
//
// PROM image: 512 16-bit words, the bytes of a 1024-byte file in order, little-endian words. Words
// 0..15 describe the module slots (bits 8..11 = 4: a sequence step keeps its channel), the rest hold
// sequence words: bit 0 unused, bits 1..2 operation (0 write, 1 read, 2 none, 3 module command), bits
// 3..7 channel, bits 8..11 module slot, bits 12..15 word count. Words 0..15 start as 0xFFFF, the others
// and the status word as 0. LoadPROMImage looks for the file by its bare name, then in the ROM directory
// (`\` read as `/`); a missing image is logged and reads as zeros, a short one fills only the start.
//
// Commands (mode = w2 & 0x1F, n = w0 & 0x1F, address w1): 1 PROM words to the commanding terminal (never
// past word 511); 2 a PROM sequence of n steps; 8 and 9 write or read n + 1 words on one channel of a
// module; 10 the status word, then cleared; 11 reset; 12 the low 16 bits of w0 back; 14 the status word
// from the first data word. Data words are read only as far as the command carries them.
//
// Scenario lines (in its block): "STATUS <word>" while the status word is not 0.
#pragma once

#include <subsystems/AtlantisSubsystem.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "dps/ShuttleBus.h"

namespace dps {

//! An input/output module in an MDM slot.
class IOModule {
  public:
    virtual ~IOModule() = default;
    virtual void Reset() = 0;
    virtual void Reserved() {}
    virtual void WriteChannel(int channel, std::uint16_t word) = 0;
    virtual void ReadChannel(int channel, std::uint16_t& word) = 0;
    virtual void Command() = 0;
};

//! The PROM image files of one ROM directory, each found image read once however many MDMs name it.
class PROMImageFiles {
  public:
    struct Image {
        std::string fileName;  //!< the bare name
        std::string path;      //!< the name in the ROM directory
        bool found = false;
        std::string bytes;  //!< at most PROM_BYTES, when found
    };
    explicit PROMImageFiles(const std::string& directory) : directory_(directory) {}
    //! The image by its bare name, else in the directory; read at the first call for the name that
    //! finds it (a missing image is looked for at every call).
    const Image& Read(const std::string& fileName);

  private:
    std::string directory_;
    std::vector<Image> images_;
};

class MDM : public AtlantisSubsystem, public IConnectedToBus {
  public:
    static constexpr std::size_t PROM_WORDS = 512;
    static constexpr std::size_t PROM_BYTES = 2 * PROM_WORDS;
    static constexpr int MODULE_SLOTS = 16;
    static constexpr int CHANNELS = 32;

    MDM(AtlantisSubsystemDirector* director, const std::string& name, std::int16_t mia1BusID,
        std::int16_t mia2BusID);
    ~MDM() override;

    //! Reads the image named; see the header. False (logged) when the image is missing.
    bool LoadPROMImage(const std::string& fileName);
    //! The same with the image taken from files, which the MDMs of one load share.
    bool LoadPROMImage(const std::string& fileName, PROMImageFiles& files);

    std::optional<BusReply> BusCommand(BusTerminal* terminal, const BusCommandRecord& command) override;

    bool OnParseKeyValue(const char* key, const char* value) override;
    void OnSaveState(FILEHANDLE scn) const override;

    //! Puts a module into slot 0..15 (null empties it); the MDM does not own it.
    void InstallModule(int slot, IOModule* module);
    std::uint16_t GetPROMWord(std::size_t index) const { return index < PROM_WORDS ? prom_[index] : 0; }
    std::uint16_t GetStatusWord() const { return status_; }
    BusTerminal& GetTerminal(int index) { return index == 1 ? mia2_ : mia1_; }

  private:
    void RunSequence(std::uint32_t address, std::uint32_t steps, const BusCommandRecord& command);
    //! True when module m's descriptor keeps the channel for all words of a step.
    bool KeepsChannel(int module) const;

    std::uint16_t status_ = 0;
    std::array<std::uint16_t, PROM_WORDS> prom_{};
    std::array<IOModule*, MODULE_SLOTS> modules_{};
    BusTerminal mia1_;
    BusTerminal mia2_;
};

}  // namespace dps
