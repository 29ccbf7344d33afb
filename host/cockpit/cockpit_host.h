// Cockpit, visual, drawing, sound and dialog services of the headless host.
//
// The core creates one CockpitHost per host and calls it at these points:
//   attachVessel   when a vessel record is created (before its constructor runs)
//   detachVessel   just before a vessel record is destroyed
//   afterPostStep  once per frame after every vessel's clbkPostStep (redraws, animation callbacks)
#pragma once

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

private:
    Host& host_;
};

}  // namespace orvex::host::cockpit
