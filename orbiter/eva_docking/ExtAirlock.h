// The external airlock family in the payload bay. The orbiter creates only the docking-system member
// (ODS); the plain airlock has no moving parts.
#pragma once

#include <orvex/types.h>
#include <subsystems/AtlantisSubsystem.h>

#include <string>

namespace eva_docking {

class BasicExternalAirlock : public AtlantisSubsystem {
  public:
    BasicExternalAirlock(AtlantisSubsystemDirector* director, const std::string& name)
        : AtlantisSubsystem(director, name) {}
    ~BasicExternalAirlock() override = default;

    //! Builds the airlock's animations on its meshes; the orbiter's mesh set-up calls it once the
    //! meshes exist, with the offset at which the orbiter mesh sits.
    virtual void DefineAnimations(UINT extAirlockMesh, UINT dockingSystemMesh, const VECTOR3& orbiterOffset) = 0;
};

class ExtAirlock : public BasicExternalAirlock {
  public:
    using BasicExternalAirlock::BasicExternalAirlock;
    ~ExtAirlock() override = default;

    void DefineAnimations(UINT, UINT, const VECTOR3&) override {}
};

}  // namespace eva_docking
