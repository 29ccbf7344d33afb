/*
 * Opens Cairo and fontconfig at run time and fills a table with the address of each listed
 * function. Callers get that table from one accessor, or null if a library or function could not
 * be found.
 */
#include "cockpit/cairo_library.h"

#include <dlfcn.h>

#include <iostream>
#include <string>
#include <type_traits>

#include "core/host.h"

namespace orvex::host::cockpit {

namespace {
// The libraries' run-time names (their ABI versions), as the system's loader knows them.
constexpr const char* kCairoName = "libcairo.so.2";
constexpr const char* kFontconfigName = "libfontconfig.so.1";

void reportFailure(const std::string& what) {
    const std::string line = "(Host) Cannot load the drawing library: " + what + "; nothing is drawn";
    if (Host* host = Host::current())
        host->log(line);
    else
        std::cerr << "orvex: " << line << "\n";
}

//! The library's own symbols only (RTLD_LOCAL): modules loaded later never search them.
bool load(CairoLibrary& lib) {
    void* cairo = dlopen(kCairoName, RTLD_LAZY | RTLD_LOCAL);
    // Tried only after Cairo has opened, so the dlerror text below belongs to the library that
    // failed.
    void* fontconfig = cairo ? dlopen(kFontconfigName, RTLD_LAZY | RTLD_LOCAL) : nullptr;
    if (cairo == nullptr || fontconfig == nullptr) {
        const char* why = dlerror();
        reportFailure(why ? why : "unknown error");
        return false;
    }
    // A missing function does not stop the search, so each one is reported.
    bool complete = true;
    auto find = [&](void* handle, const char* name, auto& pointer) {
        pointer = reinterpret_cast<std::remove_reference_t<decltype(pointer)>>(dlsym(handle, name));
        if (pointer == nullptr) {
            reportFailure(std::string(name) + " is missing");
            complete = false;
        }
    };
// One name serves as both symbol and member, so the two cannot drift apart.
#define ORVEX_CAIRO_FIND(name) find(cairo, #name, lib.name);
    ORVEX_CAIRO_FUNCTIONS(ORVEX_CAIRO_FIND)
#undef ORVEX_CAIRO_FIND
    find(fontconfig, "FcFini", lib.FcFini);
    return complete;
}
}  // namespace

const CairoLibrary* cairoLibrary() {
    static CairoLibrary lib;
    // Initialised once, so a failed load is neither retried nor reported again.
    static const bool loaded = load(lib);
    return loaded ? &lib : nullptr;
}

}  // namespace orvex::host::cockpit
