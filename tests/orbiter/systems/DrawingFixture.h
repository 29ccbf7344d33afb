// SystemsFixture with the module's drawing resources (the light, talkback and digit sheets), for tests
// that read what the panels draw on their cockpit areas.
#pragma once

#include "OrvexVessel.h"
#include "SystemsFixture.h"
#include "core/host.h"

namespace systems_test {

class DrawingFixture : public SystemsFixture {
  protected:
    void SetUp() override {
        // The module is registered with its start and end, which make and free the drawing resources.
        OrbiterTestHost::SetUp();
        host = &Host();
        host->registerLinkedModule("OrvexVessel",
                                   orvex::host::ModuleExports{InitModule, ExitModule, ovcInit, ovcExit});
    }
};

}  // namespace systems_test
