#include "core/module_loader.h"

#include <dlfcn.h>

#include <system_error>

namespace orvex::host {

Module::Module(std::string name, const ModuleExports& exports) : name_(std::move(name)), exports_(exports) {}

Module::~Module() {
    if (dl_) dlclose(dl_);
}

Module* Module::load(const std::string& name, const std::filesystem::path& dir, std::string& error) {
    const std::filesystem::path file = dir / (name + ".so");
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) {
        error = "module file " + file.string() + " not found";
        return nullptr;
    }
    void* dl = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!dl) {
        const char* why = dlerror();
        error = "cannot load module " + file.string() + ": " + (why ? why : "unknown error");
        return nullptr;
    }
    ModuleExports ex;
    ex.initModule = reinterpret_cast<void (*)(HINSTANCE)>(dlsym(dl, "InitModule"));
    ex.exitModule = reinterpret_cast<void (*)(HINSTANCE)>(dlsym(dl, "ExitModule"));
    ex.ovcInit = reinterpret_cast<VESSEL* (*)(OBJHANDLE, int)>(dlsym(dl, "ovcInit"));
    ex.ovcExit = reinterpret_cast<void (*)(VESSEL*)>(dlsym(dl, "ovcExit"));
    if (!ex.ovcInit || !ex.ovcExit) {
        error = "module " + file.string() + " lacks the export " + (ex.ovcInit ? "ovcExit" : "ovcInit");
        dlclose(dl);
        return nullptr;
    }
    auto* m = new Module();
    m->name_ = name;
    m->path_ = file;
    m->dl_ = dl;
    m->exports_ = ex;
    return m;
}

void* Module::symbol(const char* sym) const {
    if (!dl_) return dlsym(RTLD_DEFAULT, sym);
    return dlsym(dl_, sym);
}

void Module::ensureInitialised() {
    if (initialised_) return;
    initialised_ = true;
    if (exports_.initModule) exports_.initModule(this);
}

void Module::shutdown() {
    if (!initialised_) return;
    initialised_ = false;
    if (exports_.exitModule) exports_.exitModule(this);
}

}  // namespace orvex::host
