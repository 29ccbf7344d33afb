// Root-relative paths, the run-directory/data-root layering and the host's file records.
//
// Module paths are relative to the host's root and may use '\' or '/'. A path that is
// absolute or climbs out with ".." is refused. Reads look in the run directory first and
// then in the read-only data root; writes go to the run directory only. Where a name's
// case does not match the disk, each path segment is matched ignoring case.
#pragma once

#include <orvex/oapi.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

//! A file the host opened for a module: class configuration, scenario block, or a plain file.
struct OrvexFile {
    enum class Use { Config, ScenarioRead, Write };

    Use use = Use::Config;
    std::string name;                 //!< root-relative name (for log lines)
    std::vector<std::string> lines;   //!< contents when reading, one entry per line, no line end
    std::size_t next = 0;             //!< scenario reader: index of the next line to hand out
    std::ostringstream out;           //!< text written so far
    std::filesystem::path writePath;  //!< where `out` goes on close; empty keeps it in memory
    bool append = false;
};

namespace orvex::host {

//! Turns a module path into clean root-relative form ("Config/Orvex/ROM"); nullopt when refused.
std::optional<std::string> normaliseRootPath(std::string_view path, std::string* why = nullptr);

//! Directory listings kept between lookups by name. A listing serves again while its directory is
//! the same one with the same modification time, and that time lies before the listing was read:
//! a change in the same clock tick as the reading could leave the time as it was, so such a
//! listing is read afresh each time until the directory's time is older.
class DirectoryListings {
  public:
    //! The entry of dir named seg, or else the first whose name equals seg ignoring case; nullopt
    //! when there is none or dir cannot be read.
    std::optional<std::string> match(const std::filesystem::path& dir, std::string_view seg);

  private:
    struct Listing {
        std::uint64_t device = 0, inode = 0;
        std::int64_t mtime_s = 0, mtime_ns = 0;
        bool trusted = false;            //!< the directory's time lay before the reading
        std::vector<std::string> names;  //!< in the directory's own order
    };
    std::map<std::string, Listing, std::less<>> listings_;
};

//! Finds base/rel on disk, matching each segment's case when the exact name is absent; directory
//! listings come from `listings` when given.
std::optional<std::filesystem::path> findIgnoringCase(const std::filesystem::path& base,
                                                      const std::string& rel,
                                                      DirectoryListings* listings = nullptr);

//! Reads a whole regular file as it stands; false when it cannot be read.
bool readText(const std::filesystem::path& file, std::string& text);

//! Reads a text file into lines (CR/LF removed); false when it cannot be read.
bool readLines(const std::filesystem::path& file, std::vector<std::string>& lines);

//! Splits text into lines (CR/LF removed).
std::vector<std::string> splitLines(std::string_view text);
//! The lines of splitLines as views into text, which must outlive them.
std::vector<std::string_view> splitLineViews(std::string_view text);

//! "Key = value" lookup in configuration lines: case-insensitive key, ';' starts a comment.
std::optional<std::string> configItem(const std::vector<std::string>& lines, std::string_view key);

//! Parses "TRUE"/"FALSE" (any case) and 1/0.
std::optional<bool> parseBool(std::string_view text);

//! Leading and trailing blanks removed.
std::string_view trim(std::string_view s);
std::string_view trimLeft(std::string_view s);

bool iequals(std::string_view a, std::string_view b);
//! True when s begins with prefix, ignoring case.
bool istartsWith(std::string_view s, std::string_view prefix);

}  // namespace orvex::host
