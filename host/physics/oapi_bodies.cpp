// Celestial bodies and planet queries of the oapi layer.
#include <orvex/oapi.h>
#include <orvex/vessel.h>
#include <strings.h>

#include <cmath>

#include "core/host.h"
#include "core/host_vessel.h"
#include "physics/earth.h"
#include "physics/vessel_physics.h"
#include "physics/world.h"

using orvex::host::Host;
using orvex::host::HostVessel;
using orvex::host::physics::CelestialBody;
using orvex::host::physics::World;
namespace earth = orvex::host::physics::earth;

namespace {

// Null while no host is current, so callers check the result before using it.
World* world() {
    Host* h = Host::current();
    return h ? &h->world() : nullptr;
}

CelestialBody* bodyOf(OBJHANDLE h) {
    World* w = world();
    return w ? w->body(h) : nullptr;
}

// A true result implies that world() is not null, which lets callers use the world afterwards
// without a check of their own. The cast to OrvexObject gives the address in the form in which
// handles are compared.
bool isEarth(OBJHANDLE h) {
    World* w = world();
    return w && h == static_cast<OrvexObject*>(&w->earth());
}

// A vessel without physics counts as unknown here, so the queries built on this fall back to their
// defaults for it.
VESSEL* vesselOf(OBJHANDLE h) {
    HostVessel* hv = HostVessel::fromHandle(h);
    return hv && hv->physics ? hv->iface : nullptr;
}

}  // namespace

DWORD oapiGetGbodyCount() {
    World* w = world();
    return w ? static_cast<DWORD>(w->bodies().size()) : 0;
}

OBJHANDLE oapiGetGbodyByIndex(int index) {
    World* w = world();
    // The negative test comes before the cast, which would turn -1 into a huge unsigned index.
    if (!w || index < 0 || static_cast<std::size_t>(index) >= w->bodies().size()) return nullptr;
    return w->bodies()[index];
}

OBJHANDLE oapiGetGbodyByName(const char* name) {
    World* w = world();
    if (!w || !name) return nullptr;
    // The comparison ignores case, and the first match in list order wins.
    for (CelestialBody* b : w->bodies())
        if (strcasecmp(b->name.c_str(), name) == 0) return b;
    return nullptr;
}

// Bodies are tried first. A vessel is recognised by its handle alone, so it has a type even
// without physics, when oapiGetMass and oapiGetSize return 0 for it.
int oapiGetObjectType(OBJHANDLE hObj) {
    if (CelestialBody* b = bodyOf(hObj)) return b->type;
    if (HostVessel::fromHandle(hObj)) return OBJTP_VESSEL;
    return OBJTP_INVALID;
}

double oapiGetMass(OBJHANDLE hObj) {
    if (CelestialBody* b = bodyOf(hObj)) return b->mass;
    if (VESSEL* v = vesselOf(hObj)) return v->GetMass();
    return 0.0;
}

double oapiGetSize(OBJHANDLE hObj) {
    if (CelestialBody* b = bodyOf(hObj)) return b->radius;
    if (VESSEL* v = vesselOf(hObj)) return v->GetSize();
    return 0.0;
}

// The output is zeroed first. Earth, an unknown handle and a missing world all keep that zero,
// which is Earth's true place as the origin of the global frame.
void oapiGetGlobalPos(OBJHANDLE hObj, VECTOR3* pos) {
    if (!pos) return;
    World* w = world();
    *pos = {};
    if (!w) return;
    if (bodyOf(hObj) == &w->sun())
        *pos = w->sunPosition();
    else if (VESSEL* v = vesselOf(hObj))
        v->GetGlobalPos(*pos);
}

// Only vessels have a velocity here: Earth is the origin, and the Sun is reported at rest too.
void oapiGetGlobalVel(OBJHANDLE hObj, VECTOR3* vel) {
    if (!vel) return;
    *vel = {};
    if (VESSEL* v = vesselOf(hObj)) v->GetGlobalVel(*vel);
}

void oapiGetRelativePos(OBJHANDLE hObj, OBJHANDLE hRef, VECTOR3* pos) {
    if (!pos) return;
    // Both calls write their output in every case, so a and b are defined even without a world. An
    // unknown reference acts as the origin, which makes the result a global position.
    VECTOR3 a, b;
    oapiGetGlobalPos(hObj, &a);
    oapiGetGlobalPos(hRef, &b);
    *pos = a - b;
}

void oapiGetRelativeVel(OBJHANDLE hObj, OBJHANDLE hRef, VECTOR3* vel) {
    if (!vel) return;
    VECTOR3 a, b;
    oapiGetGlobalVel(hObj, &a);
    oapiGetGlobalVel(hRef, &b);
    *vel = a - b;
}

// Only Earth and vessels have a rotation; the Sun and unknown handles get the identity.
void oapiGetRotationMatrix(OBJHANDLE hObj, MATRIX3* mat) {
    if (!mat) return;
    World* w = world();
    *mat = identity();
    if (isEarth(hObj))
        *mat = w->planetMatrix();
    else if (VESSEL* v = vesselOf(hObj))
        v->GetRotationMatrix(*mat);
}

DWORD oapiGetPlanetJCoeffCount(OBJHANDLE hPlanet) {
    return isEarth(hPlanet) ? 1 : 0;
}

// Index 0 is J2, the single coefficient that oapiGetPlanetJCoeffCount reports.
double oapiGetPlanetJCoeff(OBJHANDLE hPlanet, DWORD n) {
    return isEarth(hPlanet) && n == 0 ? earth::kJ2 : 0.0;
}

double oapiGetPlanetPeriod(OBJHANDLE hPlanet) {
    return isEarth(hPlanet) ? earth::kSiderealDay : 0.0;
}

double oapiGetPlanetObliquity(OBJHANDLE hPlanet) {
    return isEarth(hPlanet) ? earth::kObliquity : 0.0;
}

void oapiGetPlanetObliquityMatrix(OBJHANDLE hPlanet, MATRIX3* mat) {
    if (mat) *mat = isEarth(hPlanet) ? earth::obliquityMatrix() : identity();
}

double oapiGetPlanetCurrentRotation(OBJHANDLE hPlanet) {
    if (!isEarth(hPlanet)) return 0.0;
    // fmod brings the angle below one full turn and keeps its sign. The isEarth test above
    // guarantees that world() is not null.
    return std::fmod(world()->planetAngle(), PI2);
}

bool oapiPlanetHasAtmosphere(OBJHANDLE hPlanet) {
    return isEarth(hPlanet);
}

// The two unnamed arguments are ignored, so the air depends on altitude alone: a radius of
// 6,381,000 m less the mean radius of 6,371,000 m gives the atmosphere at 10,000 m. Bodies other
// than Earth get an empty result.
void oapiGetPlanetAtmParams(OBJHANDLE hPlanet, double rad, double, double, ATMPARAM* prm) {
    if (!prm) return;
    *prm = isEarth(hPlanet) ? earth::atmosphere(rad - earth::kRadius) : ATMPARAM{};
}

// The terrain is flat at earth::kRadius, so its elevation is zero everywhere.
double oapiGetSurfaceElevation(OBJHANDLE, double, double) {
    return 0.0;
}

void oapiEquToLocal(OBJHANDLE, double lng, double lat, double rad, VECTOR3* loc) {
    if (loc) *loc = earth::equToLocal(lng, lat, rad);
}

void oapiLocalToEqu(OBJHANDLE, const VECTOR3& loc, double* lng, double* lat, double* rad) {
    // Locals take the results, because the caller may pass null for the values it does not want.
    double a = 0, b = 0, c = 0;
    earth::localToEqu(loc, a, b, c);
    if (lng) *lng = a;
    if (lat) *lat = b;
    if (rad) *rad = c;
}

void oapiLocalToGlobal(OBJHANDLE hObj, const VECTOR3* loc, VECTOR3* glob) {
    if (!loc || !glob) return;
    World* w = world();
    // Earth sits at the origin, so turning the point is enough and no offset is added. Handles
    // that are neither Earth nor a vessel pass the point through unchanged.
    if (isEarth(hObj))
        *glob = mul(w->planetMatrix(), *loc);
    else if (VESSEL* v = vesselOf(hObj))
        v->Local2Global(*loc, *glob);
    else
        *glob = *loc;
}

void oapiGlobalToLocal(OBJHANDLE hObj, const VECTOR3* glob, VECTOR3* loc) {
    if (!loc || !glob) return;
    World* w = world();
    // The transpose of a rotation matrix is its inverse, so tmul undoes the mul in
    // oapiLocalToGlobal.
    if (isEarth(hObj))
        *loc = tmul(w->planetMatrix(), *glob);
    else if (VESSEL* v = vesselOf(hObj))
        v->Global2Local(*glob, *loc);
    else
        *loc = *glob;
}

void oapiEquToGlobal(OBJHANDLE hObj, double lng, double lat, double rad, VECTOR3* glob) {
    if (!glob) return;
    const VECTOR3 loc = earth::equToLocal(lng, lat, rad);
    oapiLocalToGlobal(hObj, &loc, glob);
}

// The reverse of oapiEquToGlobal, through the object's local frame.
void oapiGlobalToEqu(OBJHANDLE hObj, const VECTOR3& glob, double* lng, double* lat, double* rad) {
    VECTOR3 loc;
    oapiGlobalToLocal(hObj, &glob, &loc);
    oapiLocalToEqu(hObj, loc, lng, lat, rad);
}

bool oapiGetEquPos(OBJHANDLE hVessel, double* longitude, double* latitude, double* radius) {
    using orvex::host::physics::VesselPhysics;
    HostVessel* hv = HostVessel::fromHandle(hVessel);
    VESSEL* v = hv && hv->physics ? hv->iface : nullptr;
    if (!v) return false;
    double a = 0, b = 0, c = 0;
    const VesselPhysics* p = hv->physics;
    // This shortcut is taken only when the caller wants no radius, since c stays 0 in it.
    if (!radius && p->mode == VesselPhysics::Mode::Landed && !p->parent()) {
        // A landed vessel's place is its planet-fixed record (as GetEquPos has it); only the
        // radius would need its global position.
        a = p->lng;
        b = p->lat;
    } else {
        v->GetEquPos(a, b, c);
    }
    if (longitude) *longitude = a;
    if (latitude) *latitude = b;
    if (radius) *radius = c;
    return true;
}

bool oapiGetHeading(OBJHANDLE hVessel, double* heading) {
    VESSEL* v = vesselOf(hVessel);
    // The outputs are left untouched when a query in this family returns false.
    if (!v || !heading) return false;
    VESSELSTATUS2 st;
    v->GetStatusEx(&st);
    *heading = st.surf_hdg;
    return true;
}

bool oapiGetAltitude(OBJHANDLE hVessel, double* alt) {
    VESSEL* v = vesselOf(hVessel);
    if (!v || !alt) return false;
    *alt = v->GetAltitude();
    return true;
}

bool oapiGetAirspeed(OBJHANDLE hVessel, double* airspeed) {
    VESSEL* v = vesselOf(hVessel);
    if (!v || !airspeed) return false;
    *airspeed = v->GetAirspeed();
    return true;
}

bool oapiGetEmptyMass(OBJHANDLE hVessel, double* mass) {
    VESSEL* v = vesselOf(hVessel);
    if (!v || !mass) return false;
    *mass = v->GetEmptyMass();
    return true;
}

bool oapiGetPropellantMass(OBJHANDLE hVessel, double* mass) {
    VESSEL* v = vesselOf(hVessel);
    if (!v || !mass) return false;
    *mass = v->GetTotalPropellantMass();
    return true;
}
