#include "core/module_loader.h"

#include <dlfcn.h>
#include <orvex/module_instance.h>

#include <algorithm>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "core/host.h"

namespace orvex::host {

bool isPlainModuleName(std::string_view name) {
    if (name.empty() || name == "." || name.find("..") != std::string_view::npos) return false;
    // '/' and '\\' name folders, ':' a drive ("C:x"); control characters have no business in a name.
    return std::none_of(name.begin(), name.end(), [](char c) {
        return c == '/' || c == '\\' || c == ':' || static_cast<unsigned char>(c) < 0x20 || c == 0x7f;
    });
}

// One per library (by its dlopen handle) or per linked module (by its name and entry points)
// while any host uses it.
class LoadedModule final : public OrvexModule, public std::enable_shared_from_this<LoadedModule> {
  public:
    ~LoadedModule() override {
        auto& all = loads();
        all.erase(std::remove(all.begin(), all.end(), this), all.end());
        if (dl_) dlclose(dl_);
    }
    LoadedModule(const LoadedModule&) = delete;
    LoadedModule& operator=(const LoadedModule&) = delete;

    //! The load of the library dlopen gave dl for: the known one (dl's extra reference dropped)
    //! or a new one that takes dl over.
    static std::shared_ptr<LoadedModule> ofLibrary(const std::string& name, void* dl, const ModuleExports& ex) {
        for (LoadedModule* l : loads())
            if (l->dl_ == dl) {
                dlclose(dl);
                return l->shared_from_this();
            }
        return make(name, dl, ex);
    }
    static std::shared_ptr<LoadedModule> ofLinked(const std::string& name, const ModuleExports& ex) {
        for (LoadedModule* l : loads())
            if (!l->dl_ && l->name_ == name && l->initModule_ == ex.initModule &&
                l->exitModule_ == ex.exitModule)
                return l->shared_from_this();
        return make(name, nullptr, ex);
    }

    const std::string& name() const { return name_; }
    void* dl() const { return dl_; }

    void acquire() {
        if (users_++ == 0 && initModule_) initModule_(this);
    }
    void release() {
        if (--users_ == 0 && exitModule_) exitModule_(this);
    }

  private:
    LoadedModule(std::string name, void* dl, const ModuleExports& ex)
        : name_(std::move(name)), dl_(dl), initModule_(ex.initModule), exitModule_(ex.exitModule) {}
    static std::vector<LoadedModule*>& loads() {
        static std::vector<LoadedModule*> all;
        return all;
    }
    static std::shared_ptr<LoadedModule> make(const std::string& name, void* dl, const ModuleExports& ex) {
        std::shared_ptr<LoadedModule> load(new LoadedModule(name, dl, ex));
        loads().push_back(load.get());
        return load;
    }

    std::string name_;
    void* dl_ = nullptr;
    void (*initModule_)(HINSTANCE) = nullptr;
    void (*exitModule_)(HINSTANCE) = nullptr;
    int users_ = 0;  //!< hosts holding a share of the initialisation
};

Module::Module(std::string name, const ModuleExports& exports)
    : name_(std::move(name)), exports_(exports), load_(LoadedModule::ofLinked(name_, exports_)) {}

Module::~Module() = default;

Module* Module::load(const std::string& name, const std::filesystem::path& dir, std::string& error) {
    // Opening a library runs its constructors, so a name that could leave the module directory is
    // refused before anything is looked up.
    if (!isPlainModuleName(name)) {
        error =
            "module name \"" + name + "\" is refused: a module is named without a folder, a drive or \"..\"";
        return nullptr;
    }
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
    ex.instance = reinterpret_cast<void* (*)(VESSEL*)>(dlsym(dl, "orvexInstance"));
    if (!ex.ovcInit || !ex.ovcExit) {
        error = "module " + file.string() + " lacks the export " + (ex.ovcInit ? "ovcExit" : "ovcInit");
        dlclose(dl);
        return nullptr;
    }
    auto* m = new Module();
    m->name_ = name;
    m->path_ = file;
    m->exports_ = ex;
    m->load_ = LoadedModule::ofLibrary(name, dl, ex);
    return m;
}

void* Module::symbol(const char* sym) const {
    if (!load_->dl()) return dlsym(RTLD_DEFAULT, sym);
    return dlsym(load_->dl(), sym);
}

HINSTANCE Module::instance() const {
    return load_.get();
}

void Module::ensureInitialised() {
    if (initialised_) return;
    initialised_ = true;
    load_->acquire();
}

void Module::shutdown() {
    if (!initialised_) return;
    initialised_ = false;
    load_->release();
}

std::string moduleNameOf(HINSTANCE module) {
    const auto* load = dynamic_cast<const LoadedModule*>(module);
    return load ? load->name() : std::string();
}

}  // namespace orvex::host

void* orvexGetModuleInstance(VESSEL* vessel, const char* module) {
    using orvex::host::Host;
    using orvex::host::HostVessel;
    Host* host = Host::current();
    if (!vessel || !module || !host) return nullptr;
    // The pointer is matched against the host's own records before anything of it is read, so a
    // stale or made-up pointer is never followed.
    const auto& vessels = host->vessels();
    const auto it = std::find_if(vessels.begin(), vessels.end(),
                                 [vessel](const HostVessel* v) { return v->iface == vessel; });
    if (it == vessels.end()) {
        // A caller that keeps a pointer past its vessel asks with it every frame: each stale pointer
        // is logged once, and only so many of them, so the log and the list stay small.
        constexpr std::size_t kStaleLogged = 32;
        auto& stale = host->staleInstanceAsks;
        if (stale.size() >= kStaleLogged || std::find(stale.begin(), stale.end(), vessel) != stale.end())
            return nullptr;
        stale.push_back(vessel);
        host->log(std::string(
                      "(Host) orvexGetModuleInstance: no live vessel behind the interface asked of module ") +
                  module);
        if (stale.size() == kStaleLogged)
            host->log("(Host) orvexGetModuleInstance: " + std::to_string(kStaleLogged) +
                      " interfaces without a live vessel asked; further ones are not logged");
        return nullptr;
    }
    HostVessel& hv = **it;
    std::string why;
    if (!hv.module) {
        why = "its class configuration names no module";
    } else if (hv.module->name() != module) {
        why = "it is served by module " + hv.module->name();
    } else if (!hv.module->exports().instance) {
        why = "the module exports no orvexInstance";
    } else if (void* object = hv.module->exports().instance(vessel)) {
        return object;
    } else {
        why = "the module does not take it as its own";
    }
    // Once per vessel and module: callers may ask again every frame.
    if (std::find(hv.instanceRefusals.begin(), hv.instanceRefusals.end(), module) ==
        hv.instanceRefusals.end()) {
        hv.instanceRefusals.emplace_back(module);
        host->log("(Host) orvexGetModuleInstance: vessel \"" + hv.name + "\" of class \"" + hv.className +
                  "\" is no object of module " + module + " (" + why + "); it is taken as absent");
    }
    return nullptr;
}
