// The vehicle assembly building (module and vessel class "Orvex_VAB"): a static vessel with its
// exterior and interior meshes, four high-bay door sets of seven sliding panels each (one
// animation per panel), and a script class that gives the building's Lua object door methods
// on top of the host's vessel methods. The door operation and the door methods do not move the
// panels: they answer with fixed values, and every panel animation stays at state 0.
//
// Host lifecycle as this class takes it:
//   ovcInit: constructor with the four door bays
//   clbkSetClassCaps: size, mass, touchdown points, meshes, the 28 panel animations
//   clbkLoadStateEx / clbkSaveState: the host's lines only
//   clbkGeneric(2, 0, L): a script object of the building is made; it gets the "VAB.vtable" class.
#pragma once

#include <orvex/host.h>

#include <array>

#include "VABDoorBay.h"

class VAB : public VESSEL3 {
  public:
    static constexpr int kDoorBays = 4;
    static constexpr const char* kClassName = "Orvex_VAB";
    static constexpr const char* kExteriorMesh = "Orvex\\VAB_exterior_1980";
    static constexpr const char* kInteriorMesh = "Orvex\\VAB_interior_structure_low-res";

    VAB(OBJHANDLE hVessel, int flightmodel);
    ~VAB() override;

    void clbkSetClassCaps(FILEHANDLE cfg) override;
    void clbkSaveState(FILEHANDLE scn) override;
    void clbkLoadStateEx(FILEHANDLE scn, void* status) override;
    void clbkPreStep(double simt, double simdt, double mjd) override;
    void clbkPostStep(double simt, double simdt, double mjd) override;
    int clbkGeneric(int msgid, int prm, void* context) override;

    //! Opening a door of a bay is not built: always false, nothing changes.
    virtual bool OpenDoor(int doorBay, int door);

    const VABDoorBay& DoorBay(int bay) const { return bays_[bay]; }
    int ExteriorMesh() const { return exteriorMesh_; }
    int InteriorMesh() const { return interiorMesh_; }

  private:
    int exteriorMesh_ = -1;
    int interiorMesh_ = -1;
    std::array<VABDoorBay, kDoorBays> bays_;
};

//! Message of clbkGeneric: a script object of the vessel is being made (context: the Lua state
//! with the object on top of the stack).
constexpr int kLuaInstanceMessage = 2;

//! Gives the object on top of L's stack the building's script class, registering the class in
//! L's registry the first time. False (logged, the object keeps the host's class) when the class
//! cannot be registered.
bool InstallVABLuaClass(struct lua_State* L);
