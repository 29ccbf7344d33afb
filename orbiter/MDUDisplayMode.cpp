/*
 * Registers a display mode with the host and paints an MFD in it by searching the vessel's units
 * for the one bound to that MFD.
 */
#include "MDUDisplayMode.h"

#include <orvex/cockpit.h>
#include <orvex/oapi.h>

#include "Atlantis.h"
#include "panels/MDU.h"

namespace mdu_display_mode {

namespace {

void Paint(HDC dc, int, int, int mfd, OBJHANDLE vessel, void*) {
    auto* sts = dynamic_cast<Atlantis*>(vessel ? oapiGetVesselInterface(vessel) : nullptr);
    // A vessel of another class fails the cast, so nothing is drawn.
    if (sts == nullptr || mfd < 0) return;
    for (unsigned short id = 0; id < Atlantis::MDU_COUNT; ++id) {
        vc::MDU* unit = sts->GetMDU(id);
        if (unit && unit->GetMFD() == mfd) {
            unit->Paint(dc);
            return;
        }
    }
}

}  // namespace

int Register() {
    MFDMODESPEC spec;
    spec.name = NAME;
    spec.paint = Paint;
    return oapiRegisterMFDMode(spec);
}

}  // namespace mdu_display_mode
