// Vessel modules: shared libraries loaded once by name, or modules linked into a test
// and registered with their entry points.
//
// Order per module: InitModule before its first vessel; ovcInit/ovcExit per vessel;
// ExitModule at host shutdown, after its last vessel is gone.
//
// A module's own globals (its module-wide resources) exist once per process however many hosts
// use it, so InitModule and ExitModule are counted per load, not per host: InitModule runs for
// the first host that makes a vessel of the module, ExitModule when the last such host shuts
// down. Every host hands the module the same instance handle.
#pragma once

#include <orvex/types.h>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

class VESSEL;

//! What a module instance handle (HINSTANCE) points to.
struct OrvexModule {
    virtual ~OrvexModule() = default;
};

namespace orvex::host {

struct ModuleExports {
    void (*initModule)(HINSTANCE) = nullptr;  //!< optional
    void (*exitModule)(HINSTANCE) = nullptr;  //!< optional
    VESSEL* (*ovcInit)(OBJHANDLE, int) = nullptr;
    void (*ovcExit)(VESSEL*) = nullptr;
    //! optional: orvexInstance, the module's own class behind a vessel it made (see
    //! orvex/module_instance.h); without it other modules cannot reach that class
    void* (*instance)(VESSEL*) = nullptr;
};

//! A module name as a class configuration's Module item may give it: a plain file name without
//! a folder, a drive or a parent ("..") in it, so that only <module dir>/<name>.so can be opened.
bool isPlainModuleName(std::string_view name);

//! One module as the process has it loaded: the object behind its instance handle, shared by
//! every host that uses the module (see the top of this file).
class LoadedModule;

//! A host's use of a module.
class Module {
  public:
    //! A module linked into the process (tests); never unloaded. Hosts that register the same name
    //! with the same InitModule and ExitModule share one load.
    Module(std::string name, const ModuleExports& exports);
    ~Module();
    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;

    //! Loads <dir>/<name>.so; null (with the reason in error) when it or an export is missing, or
    //! at once, before any file is looked at, when name is no plain module name.
    static Module* load(const std::string& name, const std::filesystem::path& dir, std::string& error);

    const std::string& name() const { return name_; }
    const std::filesystem::path& path() const { return path_; }  //!< empty for a linked module
    const ModuleExports& exports() const { return exports_; }
    //! Looks up another exported symbol (cross-module calls); null when absent.
    void* symbol(const char* name) const;

    //! The module's instance handle, the same in every host.
    HINSTANCE instance() const;

    //! Takes this host's share of the module's initialisation: InitModule runs when no host had
    //! one. Once per host.
    void ensureInitialised();
    //! Gives the share back: ExitModule runs when it was the last. Only after ensureInitialised.
    void shutdown();
    bool initialised() const { return initialised_; }

    int liveVessels = 0;

  private:
    Module() = default;

    std::string name_;
    std::filesystem::path path_;
    ModuleExports exports_;
    std::shared_ptr<LoadedModule> load_;
    bool initialised_ = false;
};

//! The module name behind an instance handle; empty for null or a handle no module has.
std::string moduleNameOf(HINSTANCE module);

}  // namespace orvex::host
