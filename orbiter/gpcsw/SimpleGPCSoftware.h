// Base of every GPC flight-software object: a name, the container that owns it, and neutral defaults
// for the operations the container calls.
//
// Container calls, in a frame: OnPreStep (after a pending mode switch), OnPropagate, OnPostStep, only
// while the software is active. OnMajorModeChange is called on every software object at each mode
// switch, active or not; its result decides whether the software is active in the new mode.
// Display numbers: the SPEC or DISP number of the display processor, NO_DISPLAY when none is selected
// (the major mode's own base display).
#pragma once

#include <orvex/types.h>

#include <cstdint>
#include <string>

class Atlantis;
struct HUDPAINTSPEC;
namespace oapi {
class Sketchpad;
}
namespace vc {
class MDU;
}

namespace dps {

class SimpleGPCSystem;

class SimpleGPCSoftware {
  public:
    static constexpr std::uint16_t NO_DISPLAY = 0xFFFF;
    //! Characters of a CRT header row; the title is cut to TITLE_LENGTH.
    static constexpr std::size_t HEADER_LENGTH = 50;
    static constexpr std::size_t TITLE_LENGTH = 16;

    SimpleGPCSoftware(SimpleGPCSystem* system, const std::string& name);
    virtual ~SimpleGPCSoftware();

    SimpleGPCSoftware(const SimpleGPCSoftware&) = delete;
    SimpleGPCSoftware& operator=(const SimpleGPCSoftware&) = delete;

    //! Once, after every subsystem exists: look up other software and bundles here.
    virtual void Realize();
    virtual void OnPreStep(double simT, double simDT, double mjd);
    virtual void OnPostStep(double simT, double simDT, double mjd);
    virtual void OnPropagate(double simT, double simDT, double mjd);
    //! True: active in that major mode. The software may initialise itself here.
    virtual bool OnMajorModeChange(unsigned int newMajorMode);
    //! One line of the software's scenario block; value is null when the line holds only the key.
    virtual bool OnParseKeyValue(const char* keyword, const char* value);
    virtual void OnSaveState(FILEHANDLE scn) const;
    //! True while the software holds scenario state that a mode where it is inactive must keep: its
    //! block is then saved in that mode too.
    virtual bool KeepsStateWhileInactive() const { return false; }
    virtual bool ItemInput(std::uint16_t spec, int item, const char* value);
    virtual bool ExecPressed(std::uint16_t spec);
    virtual bool OnPaint(std::uint16_t spec, vc::MDU* pMDU);
    virtual bool OnDrawHUD(const HUDPAINTSPEC* hps, oapi::Sketchpad* skp);

    const std::string& GetIdentifier() const { return name_; }
    SimpleGPCSystem* GetSystem() const { return system_; }
    //! The vessel, through the container (null for a container without a vessel).
    Atlantis* STS() const;
    //! Another software object of the same container, or null (logged).
    SimpleGPCSoftware* FindSoftware(const std::string& name) const;

    //! Prints the common CRT header row at column 0, row 0 of the display unit.
    void PrintCommonHeader(const char* title, vc::MDU* pMDU) const;
    //! The header row: major mode, SPEC and DISP (blank when NO_DISPLAY), title, MET day/h:min:s.
    static std::string FormatCommonHeader(unsigned int majorMode, std::uint16_t spec, std::uint16_t disp,
                                          const char* title, int day, int hour, int minute, int second);

  private:
    SimpleGPCSystem* system_;
    std::string name_;
};

}  // namespace dps
