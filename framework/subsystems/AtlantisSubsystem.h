// The orbiter's subsystem base and director. Written as templates on the vessel class so that the
// same code runs against a test vessel; the orbiter uses the Atlantis instances named below.
//
// The vessel class provides GetBundleManager() and GetBusManager(); the director asks it each time
// and stores neither.
#pragma once

#include <string>

#include "discsignals/DiscreteBundle.h"
#include "subsystems/Subsystem.h"

namespace dps {
class ShuttleBusManager;
}

template <class TVessel>
class AtlantisSubsystemDirectorT : public SubsystemDirector<TVessel> {
  public:
    explicit AtlantisSubsystemDirectorT(TVessel* vessel) : SubsystemDirector<TVessel>(vessel) {}
    ~AtlantisSubsystemDirectorT() override = default;

    virtual discsignals::DiscreteBundleManager* GetBundleManager() const {
        return this->GetVessel()->GetBundleManager();
    }
    virtual dps::ShuttleBusManager* GetBusManager() const { return this->GetVessel()->GetBusManager(); }
};

template <class TVessel>
class AtlantisSubsystemT : public Subsystem<TVessel> {
  public:
    AtlantisSubsystemT(AtlantisSubsystemDirectorT<TVessel>* director, const std::string& name)
        : Subsystem<TVessel>(director, name), atlantisDirector_(director) {
        oapiWriteLog("(AtlantisSubsystem::AtlantisSubsystem)");
        fw::WriteLog(300, "(AtlantisSubsystem) Create subsystem %s.", name.c_str());
    }
    ~AtlantisSubsystemT() override = default;

    discsignals::DiscreteBundleManager* GetBundleManager() const {
        return atlantisDirector_->GetBundleManager();
    }

  protected:
    AtlantisSubsystemDirectorT<TVessel>* atlantisDirector_;
};

class Atlantis;
using AtlantisSubsystemDirector = AtlantisSubsystemDirectorT<Atlantis>;
using AtlantisSubsystem = AtlantisSubsystemT<Atlantis>;
