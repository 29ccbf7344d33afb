#include "world.h"

namespace orvex::host::physics {

World::World(Host& host) : host_(host) {}
World::~World() = default;

void World::attachVessel(HostVessel&) {}
void World::detachVessel(HostVessel&) {}
void World::afterScenarioLoaded() {}
void World::integrate(double, double) {}
void World::writeDefaultState(HostVessel&, FILEHANDLE) {}
bool World::parseDefaultStateLine(HostVessel&, const char*, VESSELSTATUS2&) { return false; }
void World::applyDefaultState(HostVessel&, const VESSELSTATUS2&) {}

}  // namespace orvex::host::physics
