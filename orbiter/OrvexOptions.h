// The orbiter module's options from the vessel class configuration.
#pragma once

#include <orvex/types.h>

#include <string>

class OrvexOptions {
  public:
    //! Where the PROM loader looks for an image it cannot open by its bare name.
    static constexpr const char* DEFAULT_ROM_PATH = "Config\\Orvex\\ROM";
    //! Longest "ROMPath" value kept; longer text is cut.
    static constexpr std::size_t MAX_ROM_PATH = 399;

    explicit OrvexOptions(const std::string& romPath = DEFAULT_ROM_PATH) : romPath_(romPath) {}
    virtual ~OrvexOptions() = default;

    //! Reads "ROMPath"; when absent the ROM directory stays as it is.
    void Parse(FILEHANDLE cfg);
    const std::string& GetROMPath() const { return romPath_; }
    //! The path of a ROM image in a ROM directory: the directory's `\` read as `/`, joined with `/`
    //! (an empty directory gives the bare name).
    static std::string ROMFilePath(const std::string& directory, const std::string& file);

  private:
    std::string romPath_;
};
