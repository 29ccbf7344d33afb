/*
 * Owns one file descriptor, fd_, as the unit's tape. OpenTapeFile lets go of the descriptor it
 * holds and stores the new one only after every step has succeeded, WriteBlock sends the buffer
 * that callers fill through BlockBuffer to its place in the file, and the destructor closes the
 * file.
 */
#include "dps/MMU.h"

#include <discsignals/BoundedText.h>
#include <fcntl.h>
#include <orvex/oapi.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace dps {

MMU::MMU(AtlantisSubsystemDirector* director, const std::string& name) : AtlantisSubsystem(director, name) {}

MMU::~MMU() {
    CloseTape();
}

// The reset to -1 makes a repeated call harmless and keeps later writes off a descriptor number
// the system may have reused.
void MMU::CloseTape() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

bool MMU::OpenTapeFile(const std::string& fileName) {
    CloseTape();
    char path[1024] = {};
    if (!oapiResolveWritePath(fileName.c_str(), path, sizeof path)) {
        fw::WriteLog(600, "(MMU::OpenTapeFile) %s: no place for tape file \"%s\" in the run directory",
                     GetIdentifier().c_str(), fileName.c_str());
        return false;
    }
    bool created = false;
    // O_EXCL tests and creates in one step, so created is true only for a file made here and an
    // existing tape is never resized.
    int fd = ::open(path, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0) {
        created = true;
    } else if (errno == EEXIST) {
        fd = ::open(path, O_RDWR | O_CLOEXEC);
    }
    if (fd < 0) {
        fw::WriteLog(600, "(MMU::OpenTapeFile) %s: \"%s\": %s", GetIdentifier().c_str(), fileName.c_str(),
                     std::strerror(errno));
        return false;
    }
    // A new tape is all zeros: extending the file gives them without writing 16 MiB.
    if (created && ::ftruncate(fd, static_cast<off_t>(TAPE_BYTES)) != 0) {
        // Logged before the cleanup calls, which may change errno. The file is then removed, or
        // the next call would accept it as an existing tape.
        fw::WriteLog(600, "(MMU::OpenTapeFile) %s: \"%s\": %s", GetIdentifier().c_str(), fileName.c_str(),
                     std::strerror(errno));
        ::close(fd);
        ::unlink(path);
        return false;
    }
    fd_ = fd;
    return true;
}

bool MMU::WriteBlock(std::int32_t block) {
    if (fd_ < 0) return false;
    if (block < 0 || block >= BLOCKS) {
        fw::WriteLog(300, "(MMU::WriteBlock) %s: block %d is not on the tape (0..%d)",
                     GetIdentifier().c_str(), block, BLOCKS - 1);
        return false;
    }
    // Block 3 starts at byte 3072; the last, 16383, ends exactly at 16 MiB.
    const auto offset = static_cast<off_t>(block) * static_cast<off_t>(BLOCK_BYTES);
    std::size_t written = 0;
    // pwrite may take only part: after 600 bytes the next pass writes the other 424 at offset +
    // 600.
    while (written < BLOCK_BYTES) {
        const ssize_t n = ::pwrite(fd_, buffer_.data() + written, BLOCK_BYTES - written,
                                   offset + static_cast<off_t>(written));
        if (n < 0 && errno == EINTR) continue;
        // Zero counts as failure too, or the loop would never end.
        if (n <= 0) {
            fw::WriteLog(600, "(MMU::WriteBlock) %s: block %d: %s", GetIdentifier().c_str(), block,
                         n < 0 ? std::strerror(errno) : "nothing written");
            return false;
        }
        written += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace dps
