// An orbiter loaded in a headless host, with the propellant tanks and the call sequence a stack
// configuration makes, so meshes, engines and jets can be built and inspected on their own.
#pragma once

#include <orvex/oapi.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Atlantis.h"
#include "cockpit/vessel_cockpit.h"
#include "vessel/OrbiterFixture.h"

// Stands in for the stack configurations, which own the propellant resources and the booster thrusters.
struct VesselPropulsionTestAccess {
    static void CreatePropellant(Atlantis& sts, bool withTank) {
        if (!sts.omsPropellant_) sts.omsPropellant_ = sts.CreatePropellantResource(14538.0);
        for (auto& tank : sts.omsEnablePropellant_)
            if (!tank) tank = sts.CreatePropellantResource(21.0);
        for (auto& tank : sts.rcsPropellant_)
            if (!tank) tank = sts.CreatePropellantResource(1082.72498719);
        if (!sts.dummyPropellant_) sts.dummyPropellant_ = sts.CreatePropellantResource(0.01);
        if (withTank && !sts.etPropellant_) sts.etPropellant_ = sts.CreatePropellantResource(728715.23);
    }
    //! Takes back what the scenario's stack configuration built (meshes, thrusters, flames, airfoils,
    //! drag elements), so a test builds the parts on a bare vessel. The tanks stay: the APUs hold theirs.
    static void Strip(Atlantis& sts) {
        sts.ClearMeshes();
        sts.ClearThrusterDefinitions();
        sts.ClearExhaustRefs();
        sts.ClearAirfoilDefinitions();
        sts.ClearVariableDragElements();
        sts.ssmeThrusters_ = {};
        sts.ssmeExhaust_.fill(Atlantis::NO_EXHAUST);
        sts.srbThrusters_ = {};
        sts.srbGroup_ = nullptr;
        sts.srbExhaust_.fill(Atlantis::NO_EXHAUST);
        sts.srbStreams_ = {};
        sts.srbSmallStreams_ = {};
        sts.omsThrusters_ = {};
        sts.omsExhaust_.fill(Atlantis::NO_EXHAUST);
        sts.etVents_ = {};
        sts.controlInputThrusters_ = {};
        sts.rcsJets_ = {};
        sts.rcsGroups_ = {};
        sts.jetBanks_ = {};
        sts.rcsExhausts_.clear();
        sts.rcsPlumes_.clear();
        sts.reentryStream_ = nullptr;
        sts.stackAirfoil_ = nullptr;
        sts.mainEnginesCreated_ = sts.omsCreated_ = sts.controlInputsCreated_ = sts.rcsCreated_ = false;
    }
    static void DropTank(Atlantis& sts) {
        sts.DelPropellantResource(sts.etPropellant_);
        sts.etPropellant_ = nullptr;
    }
    static PROPELLANT_HANDLE Tank(const Atlantis& sts) { return sts.etPropellant_; }
    static PROPELLANT_HANDLE OMSEnable(const Atlantis& sts, int e) {
        return sts.omsEnablePropellant_[static_cast<std::size_t>(e)];
    }
    static void SetStackStatus(Atlantis& sts, int status) { sts.stackStatus_ = status; }
    //! Two booster thrusters at the booster thrust points, as the pad configuration makes them.
    static void CreateBoosters(Atlantis& sts) {
        const VECTOR3 points[2] = {_V(-6.27, -7.7, 2.8 - 21.8), _V(6.27, -7.7, 2.8 - 21.8)};
        for (int b = 0; b < 2; ++b)
            sts.srbThrusters_[static_cast<std::size_t>(b)] =
                sts.CreateThruster(points[b], _V(0, 0, 1), 14679131.3, nullptr, 2638.89, 2368.79);
    }
    //! The vessel loses track of a main engine (the host keeps the thruster).
    static void ForgetSSME(Atlantis& sts, int engine) {
        sts.ssmeThrusters_[static_cast<std::size_t>(engine - 1)] = nullptr;
    }
    static void RearmMissingThrusterLog(Atlantis& sts) { sts.missingThrusterLogged_ = false; }
    static void ArmEngineFailure(Atlantis& sts, int engine) { sts.engineFailure_ = {engine, 10.0, true}; }
    static bool EngineFailureArmed(const Atlantis& sts) { return sts.engineFailure_.armed; }
};

namespace orbiter_test {

class PropulsionFixture : public OrbiterFixture {
  protected:
    //! A class configuration with or without the individually modelled RCS, then the orbiter.
    Atlantis* LoadWith(bool realRCS, const std::string& vesselLines = "") {
        WriteRunFile("Config/Vessels/OrvexVessel.cfg",
                     std::string("ClassName = OrvexVessel\nModule = OrvexVessel\n") +
                         "UseRealRCS = " + (realRCS ? "TRUE" : "FALSE") + "\n");
        sts = Load(vesselLines);
        if (sts) {
            VesselPropulsionTestAccess::Strip(*sts);
            Cockpit().streams.clear();
        }
        return sts;
    }

    //! What a configuration does with the parts built here: tanks, main engines and vents while the
    //! tank is attached, OMS engines, RCS, control inputs and the visual, all at the zero offset.
    void Configure(bool withTank) {
        VesselPropulsionTestAccess::CreatePropellant(*sts, withTank);
        const VECTOR3 zero{0, 0, 0};
        if (withTank)
            sts->CreateMainEngines(zero);
        else
            sts->CreateETVents(zero);
        sts->CreateOMSEngines();
        sts->UpdateOMSEngine(0);
        sts->UpdateOMSEngine(1);
        sts->CreateRCSThrusters(zero);
        sts->CreateControlInputThrusters();
        sts->AddOrbiterVisual(zero);
    }

    orvex::host::cockpit::VesselCockpit& Cockpit() { return *host->vesselByName("Atlantis")->cockpit; }

    //! A texture name as the host keeps it: '/' for either separator.
    static std::string TextureName(std::string name) {
        std::replace(name.begin(), name.end(), '\\', '/');
        return name;
    }
    //! The flames drawn with a texture of that name.
    std::vector<const orvex::host::cockpit::Exhaust*> FlamesWith(const std::string& texture) {
        std::vector<const orvex::host::cockpit::Exhaust*> flames;
        for (const auto& e : Cockpit().exhausts)
            if (e.spec.tex && TextureName(texture) == TextureName(oapiTextureName(e.spec.tex)))
                flames.push_back(&e);
        return flames;
    }

    //! Host thruster index of a handle; -1 when the vessel has no such thruster.
    int ThrusterIndex(THRUSTER_HANDLE th) const {
        for (DWORD i = 0; i < sts->GetThrusterCount(); ++i)
            if (sts->GetThrusterHandleByIndex(i) == th) return static_cast<int>(i);
        return -1;
    }

    Atlantis* sts = nullptr;
};

}  // namespace orbiter_test
