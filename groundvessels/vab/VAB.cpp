/*
 * Sets up a static building whose door bays are made in the constructor and animated in
 * clbkSetClassCaps, once the exterior mesh they act on has been added. The step callbacks do
 * nothing, scenario lines go to the host's parser, and a script message hands its Lua state to
 * InstallVABLuaClass.
 */
#include "VAB.h"

namespace {

// Exterior-mesh groups of the door panels, per bay in panel order (top to bottom).
constexpr std::array<std::array<UINT, VABDoorBay::kPanels>, VAB::kDoorBays> kPanelGroups{{
    {{10, 11, 12, 13, 14, 15, 16}},
    {{17, 18, 19, 20, 21, 22, 23}},
    {{24, 25, 26, 27, 28, 29, 30}},
    {{31, 32, 33, 34, 35, 36, 37}},
}};

constexpr double kSize_m = 50.0;
constexpr double kEmptyMass_kg = 16500000.0;

}  // namespace

// The bays keep a reference to this vessel and create no animation yet.
VAB::VAB(OBJHANDLE hVessel, int flightmodel)
    : VESSEL3(hVessel, flightmodel),
      bays_{{VABDoorBay(*this, kPanelGroups[0]), VABDoorBay(*this, kPanelGroups[1]),
             VABDoorBay(*this, kPanelGroups[2]), VABDoorBay(*this, kPanelGroups[3])}} {}

VAB::~VAB() = default;

void VAB::clbkSetClassCaps(FILEHANDLE) {
    SetSize(kSize_m);
    SetEmptyMass(kEmptyMass_kg);
    // Equal y values put the vessel origin 79.85 m above the contact plane.
    SetTouchdownPoints(_V(0, -79.85, 50), _V(-50, -79.85, -50), _V(50, -79.85, -50));
    exteriorMesh_ = static_cast<int>(AddMesh(kExteriorMesh));
    interiorMesh_ = static_cast<int>(AddMesh(kInteriorMesh));
    // Must follow AddMesh, whose index the panel transforms are built with.
    for (VABDoorBay& bay : bays_) bay.DefineAnimations(static_cast<UINT>(exteriorMesh_));
}

void VAB::clbkSaveState(FILEHANDLE scn) {
    SaveDefaultState(scn);
}

void VAB::clbkLoadStateEx(FILEHANDLE scn, void* status) {
    char* line = nullptr;
    while (oapiReadScenario_nextline(scn, line)) ParseScenarioLineEx(line, status);
}

void VAB::clbkPreStep(double, double, double) {}

void VAB::clbkPostStep(double, double, double) {}

int VAB::clbkGeneric(int msgid, int, void* context) {
    if (msgid == kLuaInstanceMessage && context) InstallVABLuaClass(static_cast<lua_State*>(context));
    return 0;
}

bool VAB::OpenDoor(int, int) {
    return false;
}
