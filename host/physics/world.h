// Flight environment and vessel dynamics of the headless host.
//
// The core creates one World per host and calls it at these points:
//   attachVessel   when a vessel record is created (before its constructor runs)
//   detachVessel   just before a vessel record is destroyed
//   integrate      once per frame, between every vessel's clbkPreStep and clbkPostStep
//   writeDefaultState / parseDefaultStateLine / applyDefaultState  for the host's own scenario keys
#pragma once

#include <memory>

#include <orvex/types.h>

namespace orvex::host {
class Host;
class HostVessel;
}  // namespace orvex::host

namespace orvex::host::physics {

class VesselPhysics;

class World {
public:
    explicit World(Host& host);
    ~World();

    void attachVessel(HostVessel& vessel);
    void detachVessel(HostVessel& vessel);
    void integrate(double simt, double dt);

    //! Writes the host's default state lines of a vessel (status, position, attitude, propellant ...).
    void writeDefaultState(HostVessel& vessel, FILEHANDLE scn);
    //! Takes one default-state line into the vessel's pending state; false when the key is unknown.
    bool parseDefaultStateLine(HostVessel& vessel, const char* line);
    //! Applies the pending state collected by parseDefaultStateLine (end of the vessel's block).
    void applyDefaultState(HostVessel& vessel);

private:
    Host& host_;
};

}  // namespace orvex::host::physics
