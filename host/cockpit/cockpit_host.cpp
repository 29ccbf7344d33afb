#include "cockpit_host.h"

namespace orvex::host::cockpit {

CockpitHost::CockpitHost(Host& host) : host_(host) {}
CockpitHost::~CockpitHost() = default;

void CockpitHost::attachVessel(HostVessel&) {}
void CockpitHost::detachVessel(HostVessel&) {}
void CockpitHost::afterPostStep(double) {}

}  // namespace orvex::host::cockpit
