// Vessel modules: shared libraries loaded once by name, or modules linked into a test
// and registered with their entry points.
//
// Order per module: InitModule before its first vessel; ovcInit/ovcExit per vessel;
// ExitModule at host shutdown, after its last vessel is gone.
#pragma once

#include <orvex/types.h>

#include <filesystem>
#include <string>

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
};

class Module : public OrvexModule {
  public:
    //! A module linked into the process (tests); never unloaded.
    Module(std::string name, const ModuleExports& exports);
    ~Module() override;

    //! Loads <dir>/<name>.so; null (with the reason in error) when it or an export is missing.
    static Module* load(const std::string& name, const std::filesystem::path& dir, std::string& error);

    const std::string& name() const { return name_; }
    const std::filesystem::path& path() const { return path_; }  //!< empty for a linked module
    const ModuleExports& exports() const { return exports_; }
    //! Looks up another exported symbol (cross-module calls); null when absent.
    void* symbol(const char* name) const;

    //! Calls InitModule the first time only.
    void ensureInitialised();
    //! Calls ExitModule when InitModule ran.
    void shutdown();
    bool initialised() const { return initialised_; }

    int liveVessels = 0;

  private:
    Module() = default;

    std::string name_;
    std::filesystem::path path_;
    void* dl_ = nullptr;
    ModuleExports exports_;
    bool initialised_ = false;
};

}  // namespace orvex::host
