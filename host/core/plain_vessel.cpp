#include "core/plain_vessel.h"

#include <orvex/oapi.h>

#include "core/host_vessel.h"

namespace orvex::host {

void PlainVessel::clbkSetClassCaps(FILEHANDLE cfg) {
    HostVessel* hv = hostVessel();
    if (!hv || !cfg) return;
    double v = 0;
    if (oapiReadItem_float(cfg, "Mass", v) && v > 0) hv->plainMass_kg = v;
    if (oapiReadItem_float(cfg, "Size", v) && v > 0) hv->plainSize_m = v;
    VECTOR3 pmi;
    if (oapiReadItem_vec(cfg, "Inertia", pmi) && pmi.x > 0 && pmi.y > 0 && pmi.z > 0) hv->plainPMI_m2 = pmi;
}

}  // namespace orvex::host
