#include "core/plain_vessel.h"

#include <orvex/oapi.h>

#include <cmath>
#include <cstdio>

#include "core/host_vessel.h"

namespace orvex::host {

namespace {

constexpr int kMaxAttachments = 16;

//! "P|C  x y z  dx dy dz  rx ry rz  ID": a point to a parent (P) or for a child (C), its position,
//! direction and rotation in vessel coordinates and its id. False for anything else.
bool ParseAttachment(const char* text, bool& toParent, VECTOR3& pos, VECTOR3& dir, VECTOR3& rot,
                     char (&id)[64]) {
    char kind = 0;
    if (std::sscanf(text, " %c %lf %lf %lf %lf %lf %lf %lf %lf %lf %63s", &kind, &pos.x, &pos.y, &pos.z,
                    &dir.x, &dir.y, &dir.z, &rot.x, &rot.y, &rot.z, id) != 11)
        return false;
    if (kind != 'P' && kind != 'C') return false;
    for (const VECTOR3* v : {&pos, &dir, &rot})
        if (!std::isfinite(v->x) || !std::isfinite(v->y) || !std::isfinite(v->z)) return false;
    // A point needs two independent axes to orient what hangs on it.
    if (length(dir) == 0.0 || length(crossp(dir, rot)) == 0.0) return false;
    toParent = kind == 'P';
    return true;
}

}  // namespace

void PlainVessel::clbkSetClassCaps(FILEHANDLE cfg) {
    HostVessel* hv = hostVessel();
    if (!hv || !cfg) return;
    double v = 0;
    if (oapiReadItem_float(cfg, "Mass", v) && v > 0) hv->plainMass_kg = v;
    if (oapiReadItem_float(cfg, "Size", v) && v > 0) hv->plainSize_m = v;
    VECTOR3 pmi;
    if (oapiReadItem_vec(cfg, "Inertia", pmi) && pmi.x > 0 && pmi.y > 0 && pmi.z > 0) hv->plainPMI_m2 = pmi;
    // Given here, not with the first state: a vessel made while the simulation runs gets its state
    // through clbkSetStateEx, which never reaches the host's scenario defaults.
    SetEmptyMass(hv->plainMass_kg);
    SetSize(hv->plainSize_m);
    SetPMI(hv->plainPMI_m2);

    // "Attachment1", "Attachment2", ... in order, up to the first key that is missing.
    for (int i = 1; i <= kMaxAttachments; ++i) {
        char key[24], text[256];
        std::snprintf(key, sizeof key, "Attachment%d", i);
        if (!oapiReadItem_string(cfg, key, text, static_cast<int>(sizeof text))) break;
        bool toParent = false;
        VECTOR3 pos{}, dir{}, rot{};
        char id[64] = {};
        if (!ParseAttachment(text, toParent, pos, dir, rot, id)) {
            oapiWriteLogV("Plain vessel: %s \"%s\" is not \"P|C x y z dx dy dz rx ry rz ID\": ignored", key,
                          text);
            continue;
        }
        CreateAttachment(toParent, pos, dir, rot, id);
    }
}

}  // namespace orvex::host
