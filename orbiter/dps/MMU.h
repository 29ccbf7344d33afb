// A mass memory unit: its tape is a block file in the run directory, 16384 blocks of 1024 bytes (block
// n at byte n x 1024, no header, no check value).
//
// OpenTapeFile opens the file for reading and writing, or creates it at its full size of zeros by
// extending it (sparse where the file system allows); an existing tape is left as it is, whatever its
// size. WriteBlock writes the block buffer to one block; only blocks 0..16383 are on the tape. Every
// failure goes to the log with the system's error text and leaves the unit as it was: a unit whose
// tape could not be opened answers false to every write. The tape content persists between runs; the
// unit saves nothing in the scenario.
//
// Bus side: one terminal, left unbound and on no bus; one discrete input, not connected.
#pragma once

#include <discsignals/DiscPorts.h>
#include <subsystems/AtlantisSubsystem.h>

#include <array>
#include <cstdint>
#include <string>

#include "dps/ShuttleBus.h"

namespace dps {

class MMU : public AtlantisSubsystem {
  public:
    static constexpr std::int32_t BLOCKS = 0x4000;
    static constexpr std::size_t BLOCK_BYTES = 1024;
    static constexpr std::uint64_t TAPE_BYTES = static_cast<std::uint64_t>(BLOCKS) * BLOCK_BYTES;

    MMU(AtlantisSubsystemDirector* director, const std::string& name);
    ~MMU() override;

    //! Opens or creates the tape file, a root-relative name in the run directory; false (logged) when
    //! it cannot. A unit that has a tape closes it first.
    bool OpenTapeFile(const std::string& fileName);
    //! Writes the block buffer to block 0..16383; false (logged) without a tape, for another block or
    //! when the write fails.
    bool WriteBlock(std::int32_t block);

    bool HasTape() const { return fd_ >= 0; }
    std::array<std::uint8_t, BLOCK_BYTES>& BlockBuffer() { return buffer_; }

  private:
    void CloseTape();

    int fd_ = -1;
    std::array<std::uint8_t, BLOCK_BYTES> buffer_{};
    BusTerminal terminal_;
    discsignals::DiscInPort input_;
};

}  // namespace dps
