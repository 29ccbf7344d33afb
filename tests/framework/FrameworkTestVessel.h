// A vessel class for the framework tests. It wires the framework into the host the way a module's
// vessel does: a bundle manager, a subsystem director and one panel group, with the scenario
// routing of "@SUBSYSTEM" and "@PANEL" blocks, the post-creation realize, the per-frame steps and
// the VC callbacks. A test fills the director and the group through FrameworkTestVessel::Setup,
// which runs in the constructor of every vessel of the class.
#pragma once

#include <orvex/host.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "discsignals/DiscreteBundle.h"
#include "subsystems/AtlantisSubsystem.h"
#include "testing/test_host.h"
#include "vc/BasicPanel.h"
#include "vc/PanelGroup.h"

class FrameworkTestVessel : public VESSEL3 {
  public:
    using Director = AtlantisSubsystemDirectorT<FrameworkTestVessel>;
    using Setup = std::function<void(FrameworkTestVessel&)>;

    FrameworkTestVessel(OBJHANDLE hVessel, int flightModel);
    ~FrameworkTestVessel() override;

    //! Runs in the constructor of every vessel of the class made afterwards; empty clears it.
    static void SetSetup(Setup setup);

    discsignals::DiscreteBundleManager* GetBundleManager() const { return bundles_.get(); }
    dps::ShuttleBusManager* GetBusManager() const { return nullptr; }
    Director& director() { return *director_; }
    vc::PanelGroup<FrameworkTestVessel>& panels() { return *panels_; }
    UINT vcMesh() const { return vcMesh_; }
    //! Scenario lines neither the director nor the panels took, in order.
    const std::vector<std::string>& linesForHost() const { return linesForHost_; }

    void clbkSetClassCaps(FILEHANDLE cfg) override;
    void clbkLoadStateEx(FILEHANDLE scn, void* status) override;
    void clbkSaveState(FILEHANDLE scn) override;
    void clbkPostCreation() override;
    void clbkPreStep(double simT, double simDT, double mjd) override;
    void clbkPostStep(double simT, double simDT, double mjd) override;
    bool clbkLoadVC(int id) override;
    bool clbkVCMouseEvent(int id, int event, VECTOR3& p) override;
    bool clbkVCRedrawEvent(int id, int event, SURFHANDLE surf) override;

  private:
    std::unique_ptr<discsignals::DiscreteBundleManager> bundles_;
    std::unique_ptr<vc::PanelGroup<FrameworkTestVessel>> panels_;
    std::unique_ptr<Director> director_;
    UINT vcMesh_ = 0;
    std::vector<std::string> linesForHost_;
};

using TestSubsystem = AtlantisSubsystemT<FrameworkTestVessel>;
using TestComponent = vc::BasicVCComponent<FrameworkTestVessel>;

//! A panel whose areas and set-up a test gives: every mouse area takes left-button down, up and
//! held events; every redraw area is a rectangle of its own surface, redrawn when the cockpit is
//! loaded and on request.
class TestPanel : public vc::BasicPanel<FrameworkTestVessel> {
  public:
    TestPanel(FrameworkTestVessel* vessel, const std::string& name) : BasicPanel(vessel, name) {}

    void RegisterVC() override;
    void DefineVC() override;
    void Realize() override;

    std::vector<int> mouseAreas;
    struct RedrawArea {
        int id;
        SURFHANDLE surface;
        int redrawMode = PANEL_REDRAW_USER | PANEL_REDRAW_INIT;
    };
    std::vector<RedrawArea> redrawAreas;
    //! Rectangles, references and redraw areas of the components.
    std::function<void(TestPanel&)> defineVC;
    //! Port connections, before the components' own Realize.
    std::function<void(TestPanel&)> connect;
};

namespace fwtest {

constexpr const char* kVesselClass = "FwTestVessel";
constexpr const char* kModule = "FwTestModule";

//! Registers the test vessel's module with the host and writes the class configuration.
void Prepare(orvex::testing::TestHost& t);
//! A scenario with one test vessel "V1" whose block holds the given lines.
std::string Scenario(const std::vector<std::string>& lines);
//! The vessel "V1" of a loaded scenario.
FrameworkTestVessel* Vessel(orvex::testing::TestHost& t);
//! The lines of vessel V1's block in saved scenario text.
std::vector<std::string> VesselLines(const std::string& scenario);

}  // namespace fwtest
