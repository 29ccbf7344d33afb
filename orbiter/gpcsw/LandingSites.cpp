#include "gpcsw/LandingSites.h"

#include <cmath>

#include "gpcsw/LandingGuidance.h"

namespace dps {

namespace {

struct SiteRow {
    double end1Latitude, end1Longitude, end2Latitude, end2Longitude;  // [deg]
    double primaryHeading;                                            // [deg true]
    const char* primaryName;
    const char* secondaryName;
};

// Kennedy Space Center shuttle landing facility: runway 15 lands from the north-west threshold.
constexpr SiteRow kSites[] = {
    {28.632944, -80.706035, 28.597042, -80.682654, 150.2505, "KSC15", "KSC33"},
};

}  // namespace

std::vector<LandingSiteData> BuiltInLandingSites() {
    std::vector<LandingSiteData> sites;
    for (const SiteRow& r : kSites) {
        sites.push_back({r.end1Latitude * RAD, r.end1Longitude * RAD, r.end2Latitude * RAD,
                         r.end2Longitude * RAD, r.primaryHeading, r.primaryName, r.secondaryName});
    }
    return sites;
}

double LandingHeading(const LandingSiteData& site, bool secondary) {
    if (!secondary) return site.primaryHeading;
    const double heading = site.primaryHeading + 180.0;
    return heading >= 360.0 ? heading - 360.0 : heading;
}

RunwayFrame BuildRunwayFrame(const VECTOR3& thresholdLocal, const VECTOR3& farEndLocal, double heading_deg,
                             double side) {
    RunwayFrame f;
    f.heading = heading_deg;
    const double rT = length(thresholdLocal), rF = length(farEndLocal);
    if (!(rT > 0.0) || !(rF > 0.0)) return f;
    const VECTOR3 u = thresholdLocal / rT;
    // The chord between the ends dips below the local horizontal (by about 3e-4 rad on a 4.6 km
    // strip); taken as it is, the rows of M are not orthogonal and M^T, applied to the planet-sized
    // threshold vector, puts the HAC centre about 2.3 km off. The along axis is the chord's
    // horizontal part.
    VECTOR3 d = farEndLocal / rF - u;
    d = d - u * dotp(d, u);
    const double ld = length(d);
    // Ends that coincide (to well below a metre on Earth) give no runway direction.
    if (!(ld > 1e-9)) return f;
    const VECTOR3 a = d / ld;
    const VECTOR3 c = crossp(u, a);
    f.M = _M(a.x, a.y, a.z, c.x, c.y, c.z, -u.x, -u.y, -u.z);
    f.threshold = mul(f.M, thresholdLocal);
    const VECTOR3 hacRunway = f.threshold + _V(landing::X_HAC_m, side * landing::HAC_OFFSET_m, 0.0);
    f.hacCentre = tmul(f.M, hacRunway);
    f.valid = true;
    return f;
}

VECTOR3 RunwayRelativePosition(const RunwayFrame& frame, const VECTOR3& positionLocal) {
    return mul(frame.M, positionLocal) - frame.threshold;
}

}  // namespace dps
