/*
 * Passes each host callback on to a subsystem director and a panel group, and provides helpers
 * that write and read the scenario text around one vessel. A setup function stored before loading
 * fills both from the constructor. Loading then routes scenario lines, and defines the cockpit and
 * its animations once the last line is read. Realizing follows at post-creation, then the
 * per-frame steps, with the director called before the panels each time.
 */
#include "FrameworkTestVessel.h"

#include <sstream>

#include "discsignals/BoundedText.h"
#include "subsystems/ScenarioBlocks.h"

namespace {

// One function shared by all vessels of the class. It stays set from one test to the next until
// SetSetup replaces it, so a test clears it when it ends.
FrameworkTestVessel::Setup& CurrentSetup() {
    static FrameworkTestVessel::Setup setup;
    return setup;
}

VESSEL* CreateVessel(OBJHANDLE hVessel, int flightModel) {
    return new FrameworkTestVessel(hVessel, flightModel);
}
void DestroyVessel(VESSEL* vessel) {
    delete vessel;
}

}  // namespace

FrameworkTestVessel::FrameworkTestVessel(OBJHANDLE hVessel, int flightModel)
    : VESSEL3(hVessel, flightModel),
      bundles_(std::make_unique<discsignals::DiscreteBundleManager>()),
      panels_(std::make_unique<vc::PanelGroup<FrameworkTestVessel>>()),
      director_(std::make_unique<Director>(this)) {
    vcMesh_ = AddMesh("FwTestVC");
    SetMeshVisibilityMode(vcMesh_, MESHVIS_VC);
    // Runs last, when the managers and the cockpit mesh exist for it to use. Calling an empty
    // std::function would throw, hence the check.
    if (CurrentSetup()) CurrentSetup()(*this);
}

// Subsystems and panels point into the bundle manager, so they go first.
FrameworkTestVessel::~FrameworkTestVessel() {
    director_.reset();
    panels_.reset();
    bundles_.reset();
}

void FrameworkTestVessel::SetSetup(Setup setup) {
    CurrentSetup() = std::move(setup);
}

void FrameworkTestVessel::clbkSetClassCaps(FILEHANDLE cfg) {
    director_->SetClassCaps(cfg);
}

void FrameworkTestVessel::clbkLoadStateEx(FILEHANDLE scn, void* status) {
    char* line = nullptr;
    while (oapiReadScenario_nextline(scn, line)) {
        if (fw::StartsWithNoCase(line, "@PANEL")) {
            // The name starts after "@PANEL" and one blank: "@PANEL A6" gives "A6". A bare
            // "@PANEL" has 6 characters, so the size check keeps line + 7 from pointing past its
            // end.
            const std::string name = std::string(line).size() > 7 ? std::string(line + 7) : std::string();
            if (panels_->HasPanel(name)) {
                panels_->ParsePanelBlock(name, scn);
            } else {
                // Without this, the lines of an unknown panel's block would come back through the
                // loop and be offered to the director and the host.
                fw::SkipBlock(scn, "@ENDPANEL");
            }
            continue;
        }
        if (director_->ParseScenarioLine(scn, line)) continue;
        linesForHost_.emplace_back(line);
        ParseScenarioLineEx(line, status);
    }
    // The cockpit is defined when the vessel's configuration is applied, at the end of its state.
    panels_->DefineVC();
    // Must follow DefineVC, where a panel's callback sets the reference points and directions of
    // its components.
    panels_->DefineVCAnimations(vcMesh_);
}

void FrameworkTestVessel::clbkSaveState(FILEHANDLE scn) {
    SaveDefaultState(scn);
    director_->SaveState(scn);
    panels_->OnSaveState(scn);
}

void FrameworkTestVessel::clbkPostCreation() {
    director_->RealizeAll();
    panels_->Realize();
}

void FrameworkTestVessel::clbkPreStep(double simT, double simDT, double mjd) {
    director_->PreStep(simT, simDT, mjd);
    panels_->OnPreStep(simT, simDT, mjd);
}

void FrameworkTestVessel::clbkPostStep(double simT, double simDT, double mjd) {
    director_->PostStep(simT, simDT, mjd);
    panels_->OnPostStep(simT, simDT, mjd);
}

bool FrameworkTestVessel::clbkLoadVC(int id) {
    if (id != 0) return false;
    panels_->RegisterVC();
    return true;
}

bool FrameworkTestVessel::clbkVCMouseEvent(int id, int event, VECTOR3& p) {
    return panels_->OnVCMouseEvent(id, event, p);
}

bool FrameworkTestVessel::clbkVCRedrawEvent(int id, int event, SURFHANDLE surf) {
    return panels_->OnVCRedrawEvent(id, event, surf);
}

void TestPanel::RegisterVC() {
    BasicPanel::RegisterVC();
    for (int id : mouseAreas) {
        oapiVCRegisterArea(id, PANEL_REDRAW_NEVER,
                           PANEL_MOUSE_LBDOWN | PANEL_MOUSE_LBUP | PANEL_MOUSE_LBPRESSED);
        // Corners run top left, top right, bottom left, bottom right, so v grows downwards: the
        // point (0.25, 0.75, 1) is u 0.25, v 0.25.
        oapiVCSetAreaClickmode_Quadrilateral(id, _V(0, 1, 1), _V(1, 1, 1), _V(0, 0, 1), _V(1, 0, 1));
    }
    for (const RedrawArea& area : redrawAreas) {
        int w = 0, h = 0;
        // The area covers its whole surface: a 32 x 18 texture gives the rectangle 0, 0, 32, 18.
        oapiGetSurfaceSize(area.surface, &w, &h);
        oapiVCRegisterArea(area.id, RECT{0, 0, w, h}, area.redrawMode, PANEL_MOUSE_IGNORE, PANEL_MAP_CURRENT,
                           area.surface);
    }
}

void TestPanel::DefineVC() {
    // This runs at the end of loading and RegisterVC reads the same ids later, so mouseAreas must
    // be filled by the setup.
    for (int id : mouseAreas) AddMouseEventArea(id);
    if (defineVC) defineVC(*this);
}

void TestPanel::Realize() {
    if (connect) connect(*this);
    BasicPanel::Realize();
}

namespace fwtest {

void Prepare(orvex::testing::TestHost& t) {
    orvex::host::ModuleExports exports;
    exports.ovcInit = CreateVessel;
    exports.ovcExit = DestroyVessel;
    t.host().registerLinkedModule(kModule, exports);
    t.addClass(kVesselClass, std::string("Module = ") + kModule + "\n");
}

std::string Scenario(const std::vector<std::string>& lines) {
    std::ostringstream s;
    s << "BEGIN_ENVIRONMENT\n  MJD 51544.5\nEND_ENVIRONMENT\n"
      << "BEGIN_FOCUS\n  VESSEL V1\nEND_FOCUS\n"
      << "BEGIN_VESSELS\nV1:" << kVesselClass << "\n";
    for (const std::string& line : lines) s << "  " << line << "\n";
    s << "END\nEND_VESSELS\n";
    return s.str();
}

FrameworkTestVessel* Vessel(orvex::testing::TestHost& t) {
    return t.vesselAs<FrameworkTestVessel>("V1");
}

std::vector<std::string> VesselLines(const std::string& scenario) {
    std::vector<std::string> lines;
    std::istringstream in(scenario);
    std::string line;
    bool inside = false;
    while (std::getline(in, line)) {
        if (!inside) {
            // Matches only at the start of a line; the header itself is not returned.
            inside = line.rfind(std::string("V1:") + kVesselClass, 0) == 0;
            continue;
        }
        // Compared before trimming, so an indented "END" counts as content.
        if (line == "END") break;
        // Drops the indent but keeps trailing blanks; a blank line becomes an empty string.
        const auto first = line.find_first_not_of(" \t");
        lines.push_back(first == std::string::npos ? std::string() : line.substr(first));
    }
    return lines;
}

}  // namespace fwtest
