// The orbiter's data buses, star-tracker door lines and AC network, wired once in the constructor, and
// its data-processing units.
#include <orvex/oapi.h>

#include <algorithm>

#include "Atlantis.h"
#include "DataBusWiring.h"
#include "OrbiterWiring.h"
#include "dps/GPC.h"
#include "dps/IDP.h"
#include "dps/MDM.h"
#include "dps/MMU.h"
#include "dps/ShuttleBus.h"
#include "gnc/IMU.h"
#include "mps/EIU.h"
#include "systems/ACPower.h"
#include "systems/MCA.h"
#include "systems/MechActuator.h"

namespace {

//! The director's subsystem of that name when it is a T, else null.
template <class T>
T* FindAs(const AtlantisSubsystemDirector& director, const std::string& name) {
    // A null from the lookup passes through dynamic_cast as null, so callers make one test for
    // both an absent subsystem and one of another type.
    return dynamic_cast<T*>(director.FindSubsystem(name));
}

}  // namespace

// Walks the bus table first, then the door lines, then the AC sources. Subsystems are looked up by
// name, and one that is not found just leaves its own connections unmade.
void Atlantis::WireDataBusesAndACNetwork() {
    for (const wiring::DataBus& row : wiring::kDataBuses) {
        dps::ShuttleBus* bus = busManager_->GetBus(row.name);
        // Shared by the cases below: joins to this row's bus the controller that the row selects
        // in each computer, passing over empty computer slots.
        auto connectControllers = [&] {
            for (dps::AP101S* gpc : gpcs_)
                if (gpc) bus->Connect(gpc->GetController(row.controller));
        };
        switch (row.terminals) {
            case wiring::BusTerminals::IDP_DK:
                // Here the row's terminal number picks which IDP joins, and it is passed on
                // unshifted. If there is no such IDP, the bus still gets its controllers.
                if (dps::IDP* idp = GetIDP(static_cast<unsigned short>(row.terminal)))
                    bus->Connect(&idp->GetDKTerminal());
                connectControllers();
                break;
            case wiring::BusTerminals::IDP_FC:
                connectControllers();
                // Here the number picks a terminal within every IDP instead. It counts from 1 in
                // the table and from 0 in the call, so 1 asks for terminal 0.
                for (dps::IDP* idp : idps_)
                    if (idp) bus->Connect(idp->GetFCTerminal(row.terminal - 1));
                break;
            case wiring::BusTerminals::EIU_MIA:
                connectControllers();
                for (mps::EIU* eiu : eius_)
                    if (eiu) bus->Connect(eiu->GetBusTerminal(row.terminal - 1));
                break;
            case wiring::BusTerminals::NONE:
                connectControllers();
                break;
        }
    }

    // The door lines come before the AC network because they do not depend on it, and the early
    // return below would otherwise skip them.
    discsignals::DiscreteBundle* starTracker = bundleManager_->CreateBundle(wiring::kFMC1StarTracker);
    if (auto* y = FindAs<MechActuator>(*director_, "-YStarTrackerDoorMotor")) {
        y->closedSwitch.Connect(starTracker, wiring::kYDoorClosed);
        y->openSwitch.Connect(starTracker, wiring::kYDoorOpen);
    }
    if (auto* z = FindAs<MechActuator>(*director_, "-ZStarTrackerDoorMotor")) {
        z->closedSwitch.Connect(starTracker, wiring::kZDoorClosed);
        z->openSwitch.Connect(starTracker, wiring::kZDoorOpen);
    }
    auto* acBuses = FindAs<eps::ACBusSystem>(*director_, "ACBusSystem");
    if (acBuses == nullptr) return;
    // Source and bus pair by number: n = 2 connects INVERTER2 to AC2.
    for (int n = 1; n <= 3; ++n)
        if (auto* inverter = FindAs<eps::Inverter>(*director_, "INVERTER" + std::to_string(n)))
            acBuses->GetBus("AC" + std::to_string(n))->ConnectToSource(inverter);
    eps::ACBus* ac1 = acBuses->GetBus("AC1");
    if (auto* fmc1 = FindAs<MCA>(*director_, "FMC1")) {
        fmc1->GetChannel(0)->controller.ConnectToSource(ac1);
        fmc1->GetChannel(1)->controller.ConnectToSource(ac1);
    }
    if (auto* fmc3 = FindAs<MCA>(*director_, "FMC3")) fmc3->GetChannel(0)->controller.ConnectToSource(ac1);
}

void Atlantis::LoadPROMImages() {
    // The path must be stored before the file set is built from it; that one set then serves every
    // table row.
    promPath_ = options_->GetROMPath();
    dps::PROMImageFiles files(promPath_);
    for (const wiring::PROMImageEntry& entry : wiring::kPROMImages)
        if (dps::MDM* mdm = GetMDM(entry.mdm)) mdm->LoadPROMImage(entry.image, files);
}

dps::GPC* Atlantis::GetGPC(unsigned short number) const {
    // Zero is rejected before the subtraction, which would wrap around in unsigned arithmetic.
    // Number 1 reads slot 0, and an empty slot gives null just as an out-of-range number does.
    return number >= 1 && number <= gpcs_.size() ? gpcs_[number - 1u] : nullptr;
}

dps::MDM* Atlantis::GetMDM(const std::string& name) const {
    // Empty slots are tested before their name is read. The match is exact, and the first one
    // wins.
    const auto at = std::find_if(mdms_.begin(), mdms_.end(), [&name](const dps::MDM* mdm) {
        return mdm && mdm->GetIdentifier() == name;
    });
    return at == mdms_.end() ? nullptr : *at;
}

dps::MMU* Atlantis::GetMMU(unsigned short number) const {
    return number >= 1 && number <= mmus_.size() ? mmus_[number - 1u] : nullptr;
}

gnc::IMU* Atlantis::GetIMU(unsigned short number) const {
    return number >= 1 && number <= imus_.size() ? imus_[number - 1u] : nullptr;
}
