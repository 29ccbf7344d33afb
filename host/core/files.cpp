/*
 * Turns paths given by modules into clean root-relative names, finds them on disk whatever their
 * letter case, and reads text files into lines and settings. A path passes through
 * normaliseRootPath before findIgnoringCase walks it one directory at a time, asking
 * DirectoryListings for the name as the disk spells it. The listings are the only state kept
 * between calls. readLines joins readText and splitLines, and configItem then searches the lines.
 */
#include "core/files.h"

#include <dirent.h>
#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <system_error>

namespace orvex::host {

namespace fs = std::filesystem;

std::string_view trimLeft(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    return s.substr(i);
}

std::string_view trim(std::string_view s) {
    s = trimLeft(s);
    std::size_t n = s.size();
    while (n > 0 && (s[n - 1] == ' ' || s[n - 1] == '\t' || s[n - 1] == '\r' || s[n - 1] == '\n')) --n;
    return s.substr(0, n);
}

bool iequals(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // std::tolower takes an int in unsigned char range, so a negative char, such as a UTF-8
        // byte, must be cast first.
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

bool istartsWith(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && iequals(s.substr(0, prefix.size()), prefix);
}

std::optional<std::string> normaliseRootPath(std::string_view path, std::string* why) {
    auto refuse = [&](const char* reason) -> std::optional<std::string> {
        if (why) *why = reason;
        return std::nullopt;
    };
    std::string p(trim(path));
    if (p.empty()) return refuse("empty path");
    // Done before the checks below, so that a leading backslash is refused as absolute just like a
    // leading slash.
    std::replace(p.begin(), p.end(), '\\', '/');
    if (p[0] == '/') return refuse("absolute path");
    if (p.size() >= 2 && p[1] == ':') return refuse("absolute path");
    std::string out;
    std::size_t start = 0;
    // Empty and single-dot segments drop out, so "Config//./A/" becomes "Config/A". Each turn
    // moves start past the separator, and the last one leaves it at p.size() + 1, which ends the
    // loop.
    while (start <= p.size()) {
        std::size_t end = p.find('/', start);
        if (end == std::string::npos) end = p.size();
        std::string_view seg(p.data() + start, end - start);
        // Refused wherever it stands: "a/../b" is turned down too, although it would stay inside
        // the root.
        if (seg == "..") return refuse("path leaves the root");
        if (!seg.empty() && seg != ".") {
            if (!out.empty()) out += '/';
            out += seg;
        }
        start = end + 1;
    }
    if (out.empty()) return refuse("empty path");
    return out;
}

namespace {
bool before(const struct timespec& a, const struct timespec& b) {
    return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}
}  // namespace

std::optional<std::string> DirectoryListings::match(const fs::path& dir, std::string_view seg) {
    struct stat now {};
    if (::stat(dir.c_str(), &now) != 0 || !S_ISDIR(now.st_mode)) return std::nullopt;
    auto it = listings_.find(dir.native());
    const bool current = it != listings_.end() && it->second.trusted &&
                         it->second.device == static_cast<std::uint64_t>(now.st_dev) &&
                         it->second.inode == static_cast<std::uint64_t>(now.st_ino) &&
                         it->second.mtime_s == now.st_mtim.tv_sec &&
                         it->second.mtime_ns == now.st_mtim.tv_nsec;
    if (!current) {
        // The tick the reading starts in: a later change to the directory stamps it no earlier.
        struct timespec reading {};
        clock_gettime(CLOCK_REALTIME_COARSE, &reading);
        DIR* d = opendir(dir.c_str());
        if (d == nullptr) return std::nullopt;
        struct stat read {};
        Listing listing;
        // Taken from the open directory, not copied from the earlier stat: another directory may
        // have been moved to this path in between, and the stored identity has to describe the one
        // being read. If this fails, trusted stays false and the listing serves this lookup only.
        if (fstat(dirfd(d), &read) == 0) {
            listing.device = static_cast<std::uint64_t>(read.st_dev);
            listing.inode = static_cast<std::uint64_t>(read.st_ino);
            listing.mtime_s = read.st_mtim.tv_sec;
            listing.mtime_ns = read.st_mtim.tv_nsec;
            listing.trusted = before(read.st_mtim, reading);
        }
        while (const dirent* entry = readdir(d)) {
            const std::string_view name = entry->d_name;
            if (name != "." && name != "..") listing.names.emplace_back(name);
        }
        closedir(d);
        it = listings_.insert_or_assign(dir.native(), std::move(listing)).first;
    }
    const std::string* found = nullptr;
    // An exact name wins even when a case-insensitive one comes earlier: with "ROM.cfg" listed
    // before "rom.cfg", seg "rom.cfg" gives the second, while "Rom.cfg" gives the first.
    for (const std::string& name : it->second.names) {
        if (name == seg) return name;
        if (found == nullptr && iequals(name, seg)) found = &name;
    }
    if (found) return *found;
    return std::nullopt;
}

std::optional<fs::path> findIgnoringCase(const fs::path& base, const std::string& rel,
                                         DirectoryListings* listings) {
    std::error_code ec;
    fs::path exact = base / rel;
    if (fs::exists(exact, ec)) return exact;
    // Without kept listings, each directory on the way is read for this lookup alone.
    DirectoryListings once;
    fs::path cur = base;
    std::size_t start = 0;
    while (start < rel.size()) {
        std::size_t end = rel.find('/', start);
        if (end == std::string::npos) end = rel.size();
        const std::string_view seg(rel.data() + start, end - start);
        // Every data file is first looked for in the run directory, where it is mostly absent.
        const std::optional<std::string> name = (listings ? *listings : once).match(cur, seg);
        // A plain file in the middle of the path ends here too, since match takes directories
        // only.
        if (!name) return std::nullopt;
        cur /= *name;
        start = end + 1;
    }
    return cur;
}

std::vector<std::string_view> splitLineViews(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    // A line end at the close of the text adds no empty line: "a\r\n\nb\n" gives "a", "" and "b".
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

std::vector<std::string> splitLines(std::string_view text) {
    const std::vector<std::string_view> views = splitLineViews(text);
    return std::vector<std::string>(views.begin(), views.end());
}

bool readText(const fs::path& file, std::string& text) {
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) return false;
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    // Straight into the text; whatever the file holds past the size taken is appended after it.
    const auto size = fs::file_size(file, ec);
    // A failed size query starts from an empty text and leaves the whole reading to the chunk
    // loop. If the file shrank after its size was taken, gcount cuts the unread tail off again.
    text.resize(ec ? 0 : static_cast<std::size_t>(size));
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(in.gcount()));
    char chunk[256];
    // The last chunk usually falls short and makes read fail, so gcount decides whether there is
    // still something to append.
    while (in.read(chunk, sizeof chunk) || in.gcount() > 0)
        text.append(chunk, static_cast<std::size_t>(in.gcount()));
    return true;
}

bool readLines(const fs::path& file, std::vector<std::string>& lines) {
    std::string text;
    if (!readText(file, text)) return false;
    lines = splitLines(text);
    return true;
}

// The first line with the key wins, and a key with nothing after the '=' gives an empty string,
// not nullopt. The comment is cut off before the '=' is looked for, so "Module = Foo ; x=1" gives
// "Foo".
std::optional<std::string> configItem(const std::vector<std::string>& lines, std::string_view key) {
    for (const std::string& raw : lines) {
        std::string_view line(raw);
        const std::size_t semi = line.find(';');
        if (semi != std::string_view::npos) line = line.substr(0, semi);
        const std::size_t eq = line.find('=');
        if (eq == std::string_view::npos) continue;
        if (iequals(trim(line.substr(0, eq)), key)) return std::string(trim(line.substr(eq + 1)));
    }
    return std::nullopt;
}

std::optional<bool> parseBool(std::string_view text) {
    text = trim(text);
    if (iequals(text, "TRUE") || text == "1") return true;
    if (iequals(text, "FALSE") || text == "0") return false;
    return std::nullopt;
}

}  // namespace orvex::host
