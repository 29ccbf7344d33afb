#include "core/output_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <string>

namespace orvex::host {

namespace {
constexpr int kNewFileFlags = O_WRONLY | O_CREAT | O_CLOEXEC;
}  // namespace

void clearForNewFile(const std::filesystem::path& file) {
    ::unlink(file.c_str());
}

bool writeAll(int fd, std::string_view text) noexcept {
    while (!text.empty()) {
        const ssize_t n = ::write(fd, text.data(), text.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        text.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

bool replaceFile(const std::filesystem::path& file, std::string_view text) {
    // The name is this process's and this call's own, so that two writers never share one.
    static std::atomic<unsigned> serial{0};
    std::string temporary;
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 16; ++attempt) {
        temporary = file.native() + ".new-" + std::to_string(::getpid()) + "-" + std::to_string(serial++);
        fd = ::open(temporary.c_str(), kNewFileFlags | O_EXCL, 0666);
        if (fd < 0 && errno != EEXIST) return false;
    }
    if (fd < 0) return false;
    const bool written = writeAll(fd, text);
    if (::close(fd) != 0 || !written) {
        ::unlink(temporary.c_str());
        return false;
    }
    // The rename replaces the old file in one step, so the name never stands empty or missing.
    if (std::rename(temporary.c_str(), file.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

bool writeNewFile(const std::filesystem::path& file, std::string_view text) {
    const int fd = openNewFile(file);
    if (fd < 0) return false;
    const bool written = writeAll(fd, text);
    return ::close(fd) == 0 && written;
}

int openNewFile(const std::filesystem::path& file) {
    clearForNewFile(file);
    // O_TRUNC still, for a file another writer made between the two calls.
    return ::open(file.c_str(), kNewFileFlags | O_TRUNC, 0666);
}

}  // namespace orvex::host
