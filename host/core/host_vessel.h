// The host's own record of one vessel. Every OBJHANDLE of a vessel points to one of these.
#pragma once

#include <orvex/types.h>

#include <memory>
#include <string>
#include <vector>

#include "core/object.h"

class VESSEL;
class VESSEL2;
class VESSEL3;

namespace orvex::host {

class Host;
class Module;

namespace physics {
class VesselPhysics;
}
namespace cockpit {
class VesselCockpit;
}

class HostVessel : public OrvexObject {
  public:
    HostVessel(Host& owner, std::string vesselName, std::string vesselClass);
    ~HostVessel() override;

    //! The record behind a handle; null when the handle names no live vessel of the current host.
    static HostVessel* fromHandle(OBJHANDLE h);
    OBJHANDLE handle() { return this; }

    Host& host;
    VESSEL* iface = nullptr;                 //!< what ovcInit returned, or the host's own plain vessel
    VESSEL2* clbk = nullptr;                 //!< iface as VESSEL2 (null for a bare VESSEL)
    VESSEL3* clbk3 = nullptr;                //!< iface as VESSEL3
    std::string className;                   //!< as the scenario or the creating call wrote it
    Module* module = nullptr;                //!< null for a plain host vessel
    std::unique_ptr<OrvexFile> classConfig;  //!< Config/Vessels/<class>.cfg (empty when absent)
    int flightModel = 1;

    physics::VesselPhysics* physics = nullptr;  //!< created and deleted by physics::World
    cockpit::VesselCockpit* cockpit = nullptr;  //!< created and deleted by cockpit::CockpitHost

    bool postCreated = false;    //!< clbkPostCreation has run
    bool deletePending = false;  //!< oapiDeleteVessel was called; destroyed at the end of the frame
    bool focusEnabled = true;    //!< SetEnableFocus(false): no focus move ever lands on the vessel
    //! Modules whose object this vessel was asked for in vain (orvexGetModuleInstance logs each once)
    std::vector<std::string> instanceRefusals;

    //! The focus may move to this vessel.
    bool focusable() const { return focusEnabled && !deletePending; }

    // Class values of a plain host vessel (no module), read from its configuration.
    double plainMass_kg = 1000.0;
    double plainSize_m = 1.0;
    VECTOR3 plainPMI_m2{1.0, 1.0, 1.0};  //!< principal moments of inertia per unit mass
};

}  // namespace orvex::host
