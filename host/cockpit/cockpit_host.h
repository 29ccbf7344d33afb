// Cockpit, visual, drawing, sound and dialog services of the headless host.
//
// The core creates one CockpitHost per host and calls it at these points:
//   attachVessel   when a vessel record is created, before its constructor runs: creates the
//                  vessel's VesselCockpit and stores it in HostVessel::cockpit (CockpitHost owns it)
//   detachVessel   just before a vessel record is destroyed: deletes HostVessel::cockpit
//   afterPostStep  once per frame after every vessel's clbkPostStep (redraws, animation callbacks)
#pragma once

#include <string>

namespace orvex::host {
class Host;
class HostVessel;
}  // namespace orvex::host

namespace orvex::host::cockpit {

class CockpitHost {
public:
    explicit CockpitHost(Host& host);
    ~CockpitHost();

    void attachVessel(HostVessel& vessel);
    void detachVessel(HostVessel& vessel);
    void afterPostStep(double simt);

    //! A mouse event on a vessel's VC area (u, v in 0..1); false when no such area.
    bool mouseEvent(HostVessel& vessel, int areaId, int event, double u, double v);
    //! Writes a PNG of what ("vc:<area id>", "mfd:<index>", "hud") of the focus vessel; false on failure.
    bool snapshot(const std::string& what, const std::string& pngFile);

private:
    Host& host_;
};

}  // namespace orvex::host::cockpit
