// Landing sites of the entry and landing autopilot and the runway-fixed frame its guidance works in.
//
// A site is one runway strip with two landing directions: the primary runway lands from end 1 toward
// end 2, the secondary from end 2 toward end 1. The runway frame has x along the landing direction
// from the threshold (negative before it), y across (positive toward the side-R heading-alignment
// cone), z down (along minus local up at the threshold). Planet-local positions are those of the host's
// equatorial-to-local conversion of the landing body.
#pragma once

#include <orvex/types.h>

#include <string>
#include <vector>

namespace dps {

struct LandingSiteData {
    double end1Latitude = 0, end1Longitude = 0;  //!< [rad] threshold of the primary runway
    double end2Latitude = 0, end2Longitude = 0;  //!< [rad] threshold of the secondary runway
    double primaryHeading = 0;                   //!< [deg true] landing direction of the primary runway
    std::string primaryName, secondaryName;
};

//! The built-in site table, degrees of the source converted to radians.
std::vector<LandingSiteData> BuiltInLandingSites();

//! Landing heading [deg, 0..360) of the primary runway, or of the secondary one (primary + 180).
double LandingHeading(const LandingSiteData& site, bool secondary);

struct RunwayFrame {
    MATRIX3 M = _M(1, 0, 0, 0, 1, 0, 0, 0, 1);  //!< rows: along a, cross c = u x a, -u (planet-local)
    VECTOR3 threshold = _V(0, 0, 0);            //!< [m] threshold in the runway frame (M applied)
    double heading = 0;                         //!< [deg] landing heading
    VECTOR3 hacCentre = _V(0, 0, 0);            //!< [m] planet-local HAC centre
    double hacLatitude = 0, hacLongitude = 0;   //!< [rad] filled by the caller's conversion
    bool valid = false;                         //!< false for coincident or degenerate runway ends
};

//! The frame of a runway from its planet-local threshold and far end; side +1 for R, -1 for L.
//! Coincident ends give an invalid frame (identity axes), never a division by zero.
RunwayFrame BuildRunwayFrame(const VECTOR3& thresholdLocal, const VECTOR3& farEndLocal, double heading_deg,
                             double side);
//! [m] a planet-local position in the runway frame, relative to the threshold.
VECTOR3 RunwayRelativePosition(const RunwayFrame& frame, const VECTOR3& positionLocal);

}  // namespace dps
