// The core oapi functions: log, debug line, files and configuration items, scenario
// reading and writing, time, and vessel lookup. Each acts on Host::current().
#include <orvex/oapi.h>
#include <orvex/scenario_numbers.h>
#include <orvex/vessel.h>
#include <orvex/vessel_roster.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <set>

#include "core/files.h"
#include "core/host.h"
#include "core/output_file.h"

using orvex::FormatScenarioNumber;
using orvex::host::Host;
using orvex::host::HostVessel;

namespace {

// Null while no host exists, so the callers below test it and fall back to a neutral result
// instead of failing.
Host* host() {
    return Host::current();
}

// Files handed out by oapiOpenFile; anything else (a class configuration, a scenario
// block) belongs to the host and is not closed by oapiCloseFile.
std::set<const OrvexFile*>& openedFiles() {
    // Membership marks ownership: oapiOpenFile inserts a handle and oapiCloseFile erases it before
    // freeing, so a handle found here was allocated by oapiOpenFile and is still open.
    static std::set<const OrvexFile*> files;
    return files;
}

// Zero point of oapiGetSysTime. The steady clock never runs backwards, even when the system's wall
// clock is set.
const auto g_start = std::chrono::steady_clock::now();

// ROOT leaves the switch and gets the empty prefix, so the name given by the module is then used
// as it is.
const char* rootPrefix(PathRoot root) {
    switch (root) {
        case CONFIG:
            return "Config/";
        case SCENARIOS:
            return "Scenarios/";
        case TEXTURES:
            return "Textures/";
        case TEXTURES2:
            return "Textures2/";
        case MESHES:
            return "Meshes/";
        case MODULES:
            return "Modules/";
        case ROOT:
            break;
    }
    return "";
}

// Shared lookup of the oapiReadItem functions. A null handle or key gives the same empty result as
// a missing item, so they need a single test for both.
std::optional<std::string> item(FILEHANDLE f, const char* key) {
    if (!f || !key) return std::nullopt;
    return orvex::host::configItem(f->lines, key);
}

// Cuts text that is too long and always terminates it when len is positive: "Tank12" with len 5
// copies 4 characters and gives "Tank". A null dst or a len of 0 or less writes nothing.
void copyOut(const std::string& s, char* dst, int len) {
    if (!dst || len <= 0) return;
    const std::size_t n = std::min<std::size_t>(s.size(), static_cast<std::size_t>(len - 1));
    std::memcpy(dst, s.data(), n);
    dst[n] = '\0';
}

// Takes the text only when the whole of it is one finite number, with blanks or tabs allowed after
// it: "1.5 " gives 1.5, while "1.5 m", "inf" and an empty text fail. On failure v keeps its value.
bool parseDouble(const std::string& s, double& v) {
    const char* b = s.c_str();
    char* end = nullptr;
    const double d = std::strtod(b, &end);
    if (end == b || !std::isfinite(d)) return false;
    while (*end == ' ' || *end == '\t') ++end;
    if (*end != '\0') return false;
    v = d;
    return true;
}

}  // namespace

// ---- log and debug line ----

void oapiWriteLog(const char* line) {
    // Without a host the line goes to standard error, so messages from before or after a host's
    // life are not lost.
    if (Host* h = host())
        h->log(line ? line : "");
    else
        std::cerr << (line ? line : "") << "\n";
}

void oapiWriteWarning(const char* line) {
    if (Host* h = host())
        h->warn(line ? line : "");
    else
        oapiWriteLog(line);
}

void oapiWriteLogV(const char* format, ...) {
    // vsnprintf cuts the message at 1023 characters and terminates it, so a long one loses its end
    // but never overruns the buffer.
    char buf[1024];
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(buf, sizeof buf, format, ap);
    va_end(ap);
    oapiWriteLog(buf);
}

char* oapiDebugString() {
    // Gives callers a writable buffer of the same size even without a host, because they write
    // into the returned pointer without testing it.
    static char fallback[Host::kDebugStringSize];
    Host* h = host();
    return h ? h->debugString() : fallback;
}

// ---- files and configuration items ----

FILEHANDLE oapiOpenFile(const char* fname, FileAccessMode mode, PathRoot root) {
    // Reading loads the whole file here, and writing only resolves the target and collects text in
    // memory, which oapiCloseFile puts on disk. A returned handle must therefore be closed, or its
    // text is never written and the record is never freed.
    Host* h = host();
    if (!h || !fname) return nullptr;
    const std::string path = std::string(rootPrefix(root)) + fname;
    auto* f = new OrvexFile();
    f->name = path;
    if (mode == FILE_IN || mode == FILE_IN_ZEROONFAIL) {
        // Both read modes return null when the file cannot be resolved or read; they differ only
        // in the flag passed to resolveRead.
        auto real = h->resolveRead(path, mode == FILE_IN);
        if (!real || !orvex::host::readLines(*real, f->lines)) {
            delete f;
            return nullptr;
        }
        f->use = OrvexFile::Use::Config;
    } else {
        auto real = h->resolveWrite(path);
        if (!real) {
            delete f;
            return nullptr;
        }
        f->use = OrvexFile::Use::Write;
        f->writePath = *real;
        f->append = mode == FILE_APP;
    }
    // Registered only after every failing path has returned, so the set holds no pointer to a
    // record already deleted.
    openedFiles().insert(f);
    return f;
}

void oapiCloseFile(FILEHANDLE f, FileAccessMode) {
    if (!f) return;
    // erase returns 0 for a handle that oapiOpenFile did not make. Such a record stays untouched
    // because the host still owns it.
    if (!openedFiles().erase(f)) {
        oapiWriteLogV("(oapiCloseFile) \"%s\" is the host's file; not closed", f->name.c_str());
        return;
    }
    // Files opened for reading skip this and are only freed. The access mode argument is ignored,
    // since the record keeps how it was opened.
    if (f->use == OrvexFile::Use::Write && !f->writePath.empty()) {
        bool written = false;
        if (f->append) {
            std::ofstream out(f->writePath, std::ios::out | std::ios::binary | std::ios::app);
            out << f->out.view();
            written = static_cast<bool>(out);
        } else if (orvex::host::iequals(f->writePath.extension().native(), ".log")) {
            // A module's log is written as the host's own: a crash may cut it short, never a save.
            written = orvex::host::writeNewFile(f->writePath, f->out.view());
        } else {
            // Any other file is replaced in one step, so a failed write leaves the old contents
            // under the name.
            written = orvex::host::replaceFile(f->writePath, f->out.view());
        }
        if (!written) oapiWriteLogV("(oapiCloseFile) Cannot write \"%s\"", f->name.c_str());
    }
    // The record goes even when the write failed; the log line is then the only sign, as the
    // function returns nothing.
    delete f;
}

// A path that does not fit is refused, not cut, because a shortened path could name another file.
// The terminator counts: a path of 10 characters needs pathlen 11. When resolving fails or the
// path is too long, the buffer holds an empty string.
bool oapiResolvePath(const char* fname, char* path, int pathlen) {
    Host* h = host();
    if (!h || !fname || !path || pathlen <= 0) return false;
    auto real = h->resolveRead(fname);
    if (!real || real->string().size() + 1 > static_cast<std::size_t>(pathlen)) {
        path[0] = '\0';
        return false;
    }
    copyOut(real->string(), path, pathlen);
    return true;
}

// Same contract as oapiResolvePath, but through resolveWrite, which oapiOpenFile also uses for its
// output files.
bool oapiResolveWritePath(const char* fname, char* path, int pathlen) {
    Host* h = host();
    if (!h || !fname || !path || pathlen <= 0) return false;
    auto real = h->resolveWrite(fname);
    if (!real || real->string().size() + 1 > static_cast<std::size_t>(pathlen)) {
        path[0] = '\0';
        return false;
    }
    copyOut(real->string(), path, pathlen);
    return true;
}

// Assumes a buffer of at least 256 characters; callers with a smaller one need the overload that
// takes a length.
bool oapiReadItem_string(FILEHANDLE f, const char* key, char* value) {
    return oapiReadItem_string(f, key, value, 256);
}

bool oapiReadItem_string(FILEHANDLE f, const char* key, char* value, int len) {
    auto v = item(f, key);
    if (!v || !value) return false;
    copyOut(*v, value, len);
    return true;
}

// Like the other typed readers, it leaves value alone on failure, so a caller can set a default
// first and ignore the result.
bool oapiReadItem_float(FILEHANDLE f, const char* key, double& value) {
    auto v = item(f, key);
    double d = 0;
    if (!v || !parseDouble(*v, d)) return false;
    value = d;
    return true;
}

bool oapiReadItem_int(FILEHANDLE f, const char* key, int& value) {
    auto v = item(f, key);
    if (!v) return false;
    const char* b = v->c_str();
    char* end = nullptr;
    const long n = std::strtol(b, &end, 10);
    // The whole text must be a decimal integer in the 32-bit range: "12.5" stops at the point and
    // fails, and an empty text fails because nothing was read.
    if (end == b || *end != '\0' || n < INT32_MIN || n > INT32_MAX) return false;
    value = static_cast<int>(n);
    return true;
}

bool oapiReadItem_bool(FILEHANDLE f, const char* key, bool& value) {
    auto v = item(f, key);
    if (!v) return false;
    auto b = orvex::host::parseBool(*v);
    if (!b) return false;
    value = *b;
    return true;
}

bool oapiReadItem_vec(FILEHANDLE f, const char* key, VECTOR3& value) {
    auto v = item(f, key);
    if (!v) return false;
    VECTOR3 r;
    char tail = 0;
    // The fourth conversion catches text after the vector: "1 2 3" converts 3 items and passes, "1
    // 2 3 4" converts 4 and fails. The blank before %c skips trailing white space.
    if (std::sscanf(v->c_str(), "%lf %lf %lf %c", &r.x, &r.y, &r.z, &tail) != 3) return false;
    if (!std::isfinite(r.x) || !std::isfinite(r.y) || !std::isfinite(r.z)) return false;
    value = r;
    return true;
}

// The oapiWriteItem functions append "key = value" lines to the record's text in memory, and a
// null value is written as an empty one.
void oapiWriteItem_string(FILEHANDLE f, const char* key, const char* value) {
    if (f && key) f->out << key << " = " << (value ? value : "") << "\n";
}
void oapiWriteItem_float(FILEHANDLE f, const char* key, double value) {
    if (f && key) f->out << key << " = " << FormatScenarioNumber(value) << "\n";
}
void oapiWriteItem_int(FILEHANDLE f, const char* key, int value) {
    if (f && key) f->out << key << " = " << value << "\n";
}
void oapiWriteItem_bool(FILEHANDLE f, const char* key, bool value) {
    if (f && key) f->out << key << " = " << (value ? "TRUE" : "FALSE") << "\n";
}
void oapiWriteItem_vec(FILEHANDLE f, const char* key, const VECTOR3& value) {
    if (f && key) f->out << key << " = " << orvex::FormatScenarioNumbers({value.x, value.y, value.z}) << "\n";
}

// ---- scenario reading and writing ----

bool oapiReadScenario_nextline(FILEHANDLE scn, char*& line) {
    // Only a scenario block opened for reading has lines to give. At its end the result is false
    // and line keeps its last value.
    if (!scn || scn->use != OrvexFile::Use::ScenarioRead || scn->next >= scn->lines.size()) return false;
    // Each line keeps its own buffer for the whole block, so a line a vessel holds stays valid
    // while it reads further lines (a subsystem block inside its loader, for one).
    line = scn->lines[scn->next++].data();
    return true;
}

void oapiWriteLine(FILEHANDLE scn, const char* line) {
    if (scn) scn->out << (line ? line : "") << "\n";
}

// The oapiWriteScenario functions indent by two blanks and put no "=" between item and value: item
// "FUEL" with 3 gives "  FUEL 3". oapiWriteLine adds no indentation.
void oapiWriteScenario_string(FILEHANDLE scn, const char* item, const char* string) {
    if (scn && item) scn->out << "  " << item << " " << (string ? string : "") << "\n";
}

void oapiWriteScenario_int(FILEHANDLE scn, const char* item, int i) {
    if (scn && item) scn->out << "  " << item << " " << i << "\n";
}

void oapiWriteScenario_float(FILEHANDLE scn, const char* item, double d) {
    if (scn && item) scn->out << "  " << item << " " << FormatScenarioNumber(d) << "\n";
}

void oapiWriteScenario_vec(FILEHANDLE scn, const char* item, const VECTOR3& vec) {
    if (scn && item)
        scn->out << "  " << item << " " << orvex::FormatScenarioNumbers({vec.x, vec.y, vec.z}) << "\n";
}

// ---- time ----

double oapiGetSimTime() {
    return host() ? host()->simT() : 0.0;
}
double oapiGetSimStep() {
    return host() ? host()->simDT() : 0.0;
}
double oapiGetSimMJD() {
    return host() ? host()->mjd() : 0.0;
}
double oapiGetSysTime() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - g_start).count();
}
double oapiGetTimeAcceleration() {
    return host() ? host()->timeAcceleration() : 1.0;
}
void oapiSetTimeAcceleration(double warp) {
    if (host()) host()->setTimeAcceleration(warp);
}
double oapiRand() {
    return host() ? host()->rand01() : 0.5;
}

// ---- objects and vessels ----

OBJHANDLE oapiGetVesselByName(const char* name) {
    if (!host() || !name) return nullptr;
    HostVessel* v = host()->vesselByName(name);
    return v ? v->handle() : nullptr;
}

OBJHANDLE oapiGetVesselByIndex(int index) {
    // Negative values must go before the cast, which would turn -1 into a huge index.
    if (!host() || index < 0) return nullptr;
    HostVessel* v = host()->vesselByIndex(static_cast<std::size_t>(index));
    return v ? v->handle() : nullptr;
}

DWORD oapiGetVesselCount() {
    return host() ? static_cast<DWORD>(host()->vessels().size()) : 0;
}

bool oapiIsVessel(OBJHANDLE hVessel) {
    return host() && host()->isLiveVessel(hVessel);
}

VESSEL* oapiGetVesselInterface(OBJHANDLE hVessel) {
    HostVessel* v = host() ? host()->vesselByHandle(hVessel) : nullptr;
    return v ? v->iface : nullptr;
}

// Asks the Host class, not the current host, so it works without one.
unsigned long long orvexVesselRosterStamp() {
    return Host::rosterStamp();
}

OBJHANDLE oapiGetFocusObject() {
    HostVessel* v = host() ? host()->focus() : nullptr;
    return v ? v->handle() : nullptr;
}

VESSEL* oapiGetFocusInterface() {
    HostVessel* v = host() ? host()->focus() : nullptr;
    return v ? v->iface : nullptr;
}

// Returns the handle that had the focus before. Null can mean that the change was refused or that
// nothing had the focus.
OBJHANDLE oapiSetFocusObject(OBJHANDLE hVessel) {
    if (!host()) return nullptr;
    HostVessel* v = host()->vesselByHandle(hVessel);
    if (!v || !v->focusable()) return nullptr;
    HostVessel* old = host()->setFocus(v);
    return old ? old->handle() : nullptr;
}

OBJHANDLE oapiGetObjectByName(const char* name) {
    if (!host() || !name) return nullptr;
    return host()->objectByName(name);
}

void oapiGetObjectName(OBJHANDLE hObj, char* name, int n) {
    if (!name || n <= 0) return;
    name[0] = '\0';
    // The handle is checked against the host's live objects before hObj is read; for a stale one
    // the name stays empty.
    if (host() && host()->isLiveObject(hObj)) copyOut(hObj->name, name, n);
}

// Copies the older record field by field into a VESSELSTATUS2, whose further fields keep their
// defaults, so both create functions share one path.
OBJHANDLE oapiCreateVessel(const char* name, const char* classname, const VESSELSTATUS& status) {
    VESSELSTATUS2 st;
    st.rbody = status.rbody;
    st.base = status.base;
    st.port = status.port;
    st.status = status.status;
    st.rpos = status.rpos;
    st.rvel = status.rvel;
    st.vrot = status.vrot;
    st.arot = status.arot;
    return oapiCreateVesselEx(name, classname, &st);
}

OBJHANDLE oapiCreateVesselEx(const char* name, const char* classname, const void* status) {
    if (!host() || !name || !classname) return nullptr;
    VESSELSTATUS2 fallback;
    const auto* st = static_cast<const VESSELSTATUS2*>(status);
    if (!st) st = &fallback;
    // The record arrives as an untyped pointer, so its version is the only sign of its layout.
    // Callers must set it to 2; a null status uses a default record.
    if (st->version != 2) {
        oapiWriteLogV("(oapiCreateVesselEx) Vessel \"%s\": state record version %u is not 2", name,
                      static_cast<unsigned>(st->version));
        return nullptr;
    }
    HostVessel* v = host()->createVessel(name, classname, *st);
    return v ? v->handle() : nullptr;
}

bool oapiDeleteVessel(OBJHANDLE hVessel, OBJHANDLE hAlternativeCameraTarget) {
    if (!host()) return false;
    HostVessel* v = host()->vesselByHandle(hVessel);
    if (!v) return false;
    // The focus moves before the deletion, while both vessels still exist. An alternative that is
    // no live vessel, or is the one being deleted, is passed over.
    if (host()->focus() == v) {
        if (HostVessel* alt = host()->vesselByHandle(hAlternativeCameraTarget); alt && alt != v)
            host()->setFocus(alt);
    }
    return host()->deleteVessel(*v);
}
