#include "world.h"

namespace orvex::host::physics {

World::World(Host& host) : host_(host) {}
World::~World() = default;

void World::attachVessel(HostVessel&) {}
void World::detachVessel(HostVessel&) {}
void World::integrate(double, double) {}
void World::writeDefaultState(HostVessel&, FILEHANDLE) {}
bool World::parseDefaultStateLine(HostVessel&, const char*) { return false; }
void World::applyDefaultState(HostVessel&) {}

}  // namespace orvex::host::physics
