// The interface shared by subsystems and cockpit components: realize, step, scenario and names.
//
// Step arguments: simulation time simT [s], step length simDT [s], modified Julian date mjd.
#pragma once

#include <orvex/types.h>

#include <string>

class ISubsystem {
  public:
    virtual ~ISubsystem() = default;

    //! Called once every part of the vessel exists: find or create bundles and connect ports here.
    virtual void Realize() = 0;
    virtual void OnPreStep(double simT, double simDT, double mjd) = 0;
    virtual void OnPostStep(double simT, double simDT, double mjd) = 0;
    virtual void OnPropagate(double simT, double simDT, double mjd) = 0;
    //! A scenario line offered to this part; true when it took the line.
    virtual bool OnParseLine(const char* line) = 0;
    //! Writes the part's scenario lines (the body of its block).
    virtual void OnSaveState(FILEHANDLE scn) const = 0;
    //! The name with its owner, for log lines and block headers.
    virtual const std::string& GetQualifiedIdentifier() const = 0;
    //! The part's own name, unique among its siblings.
    virtual const std::string& GetIdentifier() const = 0;
};
