// A vessel of a class with no module: built from its class configuration alone ("Mass", "Size",
// "Inertia" and its attachment points "Attachment1", "Attachment2", ...), with the host's default
// state. Used by host tests and as passive payloads and docking targets.
#pragma once

#include <orvex/vessel.h>

namespace orvex::host {

class PlainVessel : public VESSEL3 {
  public:
    explicit PlainVessel(OBJHANDLE hVessel) : VESSEL3(hVessel, 1) {}
    void clbkSetClassCaps(FILEHANDLE cfg) override;
};

}  // namespace orvex::host
