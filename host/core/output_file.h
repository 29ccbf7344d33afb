// Output files (the host log, saves, files modules write) are written as new files, never by
// truncating the old file and writing it again in place: truncating a file that has blocks costs
// about a millisecond on an ext4 disk with discard, and a crash between the truncation and the
// end of the writing would leave part of the new text where the old file was.
#pragma once

#include <filesystem>
#include <string_view>

namespace orvex::host {

//! Makes text the whole of file. The text goes into a new file beside it first, which then takes
//! the file's name in one step; false when that fails, and then the new file is gone and an old
//! file of that name as it was. A crash leaves the old text or the new one under the name, never
//! part of either.
bool replaceFile(const std::filesystem::path& file, std::string_view text);

//! Removes an old file of that name, so that a file written there next is a new one and what the
//! old one held never shows in it (a stream that writes a file as it goes opens it after this).
void clearForNewFile(const std::filesystem::path& file);

//! Opens file for writing as a new, empty file (clearForNewFile first). A descriptor
//! (close-on-exec), or -1 when it cannot be made.
int openNewFile(const std::filesystem::path& file);

//! Makes text the whole of file as a new file (openNewFile), for a log: the old file goes first and
//! a crash while writing may leave the new text cut short. Replacing a file in one step makes the
//! file system write the new file's blocks out at once (ext4 does, so that a power loss leaves the
//! old text or the new); a log is not worth that wait. False when the text is not all written.
bool writeNewFile(const std::filesystem::path& file, std::string_view text);

//! Writes all of text to fd, or as much as the file takes; false when some is lost. Safe in a
//! signal handler.
bool writeAll(int fd, std::string_view text) noexcept;

}  // namespace orvex::host
