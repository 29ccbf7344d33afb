// Flight environment and vessel dynamics of the headless host.
//
// The core creates one World per host and calls it at these points:
//   attachVessel        when a vessel record is created, before its constructor runs: creates the
//                       vessel's VesselPhysics and stores it in HostVessel::physics (World owns it)
//   detachVessel        just before a vessel record is destroyed: deletes HostVessel::physics
//   afterScenarioLoaded once every scenario vessel exists and has read its state, before any
//                       clbkPostCreation (attachment links named in the scenario are made here)
//   integrate           once per frame, between every vessel's clbkPreStep and clbkPostStep
//   writeDefaultState / parseDefaultStateLine / applyDefaultState  the host's own scenario keys
#pragma once

#include <memory>

#include <orvex/records.h>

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
    void afterScenarioLoaded();
    void integrate(double simt, double dt);

    //! Writes the host's default state lines of a vessel (status, position, attitude, propellant ...).
    void writeDefaultState(HostVessel& vessel, FILEHANDLE scn);
    //! Takes one default-state line into status (and the vessel's pending links); false when unknown.
    bool parseDefaultStateLine(HostVessel& vessel, const char* line, VESSELSTATUS2& status);
    //! Applies the state collected by parseDefaultStateLine at the end of the vessel's block.
    void applyDefaultState(HostVessel& vessel, const VESSELSTATUS2& status);

private:
    Host& host_;
};

}  // namespace orvex::host::physics
