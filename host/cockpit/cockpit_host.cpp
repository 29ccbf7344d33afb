#include "cockpit_host.h"

namespace orvex::host::cockpit {

CockpitHost::CockpitHost(Host& host) : host_(host) {}
CockpitHost::~CockpitHost() = default;

void CockpitHost::attachVessel(HostVessel&) {}
void CockpitHost::detachVessel(HostVessel&) {}
void CockpitHost::afterPostStep(double) {}
bool CockpitHost::mouseEvent(HostVessel&, int, int, double, double) { return false; }
bool CockpitHost::snapshot(const std::string&, const std::string&) { return false; }

}  // namespace orvex::host::cockpit
