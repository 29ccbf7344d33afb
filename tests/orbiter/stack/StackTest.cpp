// The launch-stack configurations and the separations between them.
#include <gtest/gtest.h>
#include <orvex/oapi.h>

#include <algorithm>
#include <string>
#include <vector>

#include "AtlantisGeometry.h"
#include "Atlantis_SRB.h"
#include "Atlantis_Tank.h"
#include "cockpit/vessel_cockpit.h"
#include "physics/vessel_physics.h"
#include "vessel/OrbiterFixture.h"

namespace orbiter_test {
namespace {

using orvex::host::physics::VesselPhysics;

// Tests drive an orbiter loaded by LoadStatus, hang other vessels on its points with Carry or
// AttachStandIn, call the configuration and separation methods directly, and then read back the
// vessel, the host's physics and cockpit records, the log and the recorded events. The direct
// calls let the outcome be checked at once, before a frame has moved anything.
class StackTest : public OrbiterFixture {
  protected:
    // The booster and tank modules, linked in: the classes of their configurations name them.
    void SetUp() override {
        // The base set-up comes first because the registrations below go through the inherited
        // host.
        OrbiterFixture::SetUp();
        orvex::host::ModuleExports srb;
        srb.ovcInit = [](OBJHANDLE h, int fm) -> VESSEL* { return new Atlantis_SRB(h, fm); };
        // The host hands the vessel back as a plain VESSEL pointer, so the cast restores the type
        // that ovcInit created before it is deleted.
        srb.ovcExit = [](VESSEL* v) { delete static_cast<Atlantis_SRB*>(v); };
        // A void pointer carries no type, so the cast to the concrete class has to happen before
        // the conversion. The result is null for a vessel of any other class.
        srb.instance = [](VESSEL* v) -> void* { return dynamic_cast<Atlantis_SRB*>(v); };
        // This is the module's name, not a vessel class: the tests create boosters of class
        // Orvex_LSRB, whose configuration leads to this module.
        host->registerLinkedModule("Orvex_SRB", srb);
        orvex::host::ModuleExports tank;
        tank.ovcInit = [](OBJHANDLE h, int fm) -> VESSEL* { return new Atlantis_Tank(h, fm); };
        tank.ovcExit = [](VESSEL* v) { delete static_cast<Atlantis_Tank*>(v); };
        tank.instance = [](VESSEL* v) -> void* { return dynamic_cast<Atlantis_Tank*>(v); };
        host->registerLinkedModule("Orvex_Tank", tank);
    }
    // The extra lines follow the CONFIGURATION line as they are, so they must bring their own
    // indentation and line ends: LoadStatus(1, "  MET 30\n") gives "  CONFIGURATION 1\n  MET
    // 30\n". The result can be null, which is why the tests assert on it before they use sts.
    Atlantis* LoadStatus(int status, const std::string& more = "") {
        sts = Load("  CONFIGURATION " + std::to_string(status) + "\n" + more);
        return sts;
    }
    // Gives the host's own record rather than a copy, so a later call shows what the code under
    // test has changed. The named vessel must exist, as the lookup is dereferenced unchecked.
    VesselPhysics& Physics(const std::string& name = "Atlantis") {
        return *host->vesselByName(name)->physics;
    }
    orvex::host::cockpit::VesselCockpit& Cockpit() { return *host->vesselByName("Atlantis")->cockpit; }
    //! The maximum masses of the vessel's tanks, in creation order.
    std::vector<double> TankSizes() {
        std::vector<double> sizes;
        for (DWORD i = 0; i < sts->GetPropellantCount(); ++i)
            sizes.push_back(sts->GetPropellantMaxMass(sts->GetPropellantHandleByIndex(i)));
        return sizes;
    }
    // Counts the exhausts that belong to one thruster. A configuration step that added its flame a
    // second time would show here as 2 instead of 1, which the total number of exhausts would not
    // pin to a thruster.
    int FlamesOf(THRUSTER_HANDLE th) {
        return static_cast<int>(std::count_if(Cockpit().exhausts.begin(), Cockpit().exhausts.end(),
                                              [th](const auto& e) { return e.spec.th == th; }));
    }
    int StreamsOf(THRUSTER_HANDLE th) {
        return static_cast<int>(std::count_if(Cockpit().streams.begin(), Cockpit().streams.end(),
                                              [th](const auto& s) { return s->thruster == th; }));
    }
    //! A host vessel of a class with no module: it stands in for the booster and tank vessels.
    void AddStandInClass(const std::string& className) {
        // The configuration has no Module line, so the vessel is neither an Atlantis_SRB nor an
        // Atlantis_Tank. The file has to be written before a vessel of the class is created.
        WriteRunFile("Config/Vessels/" + className + ".cfg", "ClassName = " + className + "\n");
    }
    //! A stand-in vessel hanging on one of the orbiter's own points.
    VESSEL* AttachStandIn(const std::string& name, const std::string& className, ATTACHMENTHANDLE own,
                          double mass_kg) {
        // The new vessel starts from the orbiter's own state, so it is made where the orbiter is
        // and moves with it.
        VESSELSTATUS2 vs;
        sts->GetStatusEx(&vs);
        OBJHANDLE h = oapiCreateVesselEx(name.c_str(), className.c_str(), &vs);
        // An EXPECT is used because the ASSERT macros return without a value and do not compile in
        // a function that returns one.
        EXPECT_NE(h, nullptr) << name;
        VESSEL* v = oapiGetVesselInterface(h);
        v->SetEmptyMass(mass_kg);
        // The crate has no module to define a point, so it gets one here. The first argument makes
        // it a point towards a parent, and being the first of its kind it can be fetched again as
        // GetAttachmentHandle(true, 0).
        ATTACHMENTHANDLE theirs = v->CreateAttachment(true, _V(0, 0, 0), _V(1, 0, 0), _V(0, 0, 1), "X");
        EXPECT_TRUE(sts->AttachChild(h, own, theirs));
        return v;
    }
    //! A vessel of a booster or tank class hanging by its own parent point on one of the orbiter's points.
    template <class T>
    T* Carry(const std::string& name, const std::string& className, ATTACHMENTHANDLE own) {
        // Unlike AttachStandIn, this needs a class whose linked module builds a T, because the
        // attachment uses the point that T itself offers through StackAttachment.
        VESSELSTATUS2 vs;
        sts->GetStatusEx(&vs);
        T* v = dynamic_cast<T*>(
            oapiGetVesselInterface(oapiCreateVesselEx(name.c_str(), className.c_str(), &vs)));
        // A vessel of another type ends here, before anything is attached, and the caller's
        // ASSERT_TRUE on the pointer reports it.
        if (!v) return nullptr;
        EXPECT_TRUE(sts->AttachChild(v->GetHandle(), own, v->StackAttachment()));
        return v;
    }
    //! Where a vessel is, in the orbiter's frame.
    VECTOR3 LocalPosition(const VESSEL& v) {
        VECTOR3 g, local;
        v.GetGlobalPos(g);
        sts->Global2Local(g, local);
        return local;
    }
    // Finds a match anywhere in the recording; neither the time of the event nor how often it
    // occurs is checked.
    bool Recorded(const char* type, const char* event) {
        for (const auto& e : host->recordedEvents())
            if (e.type == type && e.event == event) return true;
        return false;
    }

    // Set by LoadStatus alone and not owned by the fixture. After a Restart it must not be used
    // until LoadStatus has run again.
    Atlantis* sts = nullptr;
};

// Walks the four stack statuses through one table, each in a restarted host so that nothing built
// for one status can satisfy the checks of the next.
TEST_F(StackTest, EachStatusBuildsItsShapeTanksThrustersAirfoilsAndDrag) {
    // These ten tanks belong to the orbiter in every status. The stack's tanks come ahead of them,
    // so the list has 12 entries in statuses 0 and 1, 11 in status 2 and 10 in status 3.
    const std::vector<double> orbiterTanks = {14538.0, 147.41752025,  147.41752025,  147.41752025,  21.0,
                                              21.0,    1082.72498719, 1082.72498719, 1082.72498719, 0.01};
    struct Case {
        int status;
        double size, cwz, pmiX, csX;
        std::vector<double> firstTanks;  //!< before the orbiter's own
        // The stack airfoil goes with the boosters: status 2 has main engines but no airfoil at
        // all, and status 3 has two airfoils of which neither is the stack's.
        bool boosters, mainEngines, stackAirfoil;
        DWORD airfoils;
        std::size_t dragElements;
    } const cases[] = {
        {0, 30.0, 0.2, 249.62, 668.94, {728715.23, 1003346.322}, true, true, true, 1, 4},
        {1, 30.0, 0.2, 249.62, 668.94, {728715.23, 1003346.322}, true, true, true, 1, 4},
        {2, 28.8, 0.2, 131.82, 303.91, {728715.23}, false, true, false, 0, 4},
        {3, 19.6, 0.13, 120.2, 304.62, {}, false, false, false, 2, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        Restart();
        ASSERT_NE(LoadStatus(c.status), nullptr);
        EXPECT_EQ(sts->GetStackStatus(), c.status);
        EXPECT_DOUBLE_EQ(sts->GetSize(), c.size);
        double cw[4];
        sts->GetCW(cw[0], cw[1], cw[2], cw[3]);
        EXPECT_DOUBLE_EQ(cw[0], c.cwz);
        VECTOR3 pmi, cs;
        sts->GetPMI(pmi);
        sts->GetCrossSections(cs);
        EXPECT_DOUBLE_EQ(pmi.x, c.pmiX);
        EXPECT_DOUBLE_EQ(cs.x, c.csX);
        EXPECT_DOUBLE_EQ(sts->GetTrimScale(), 0.05);
        // Nothing attached and no payload: the empty mass is the orbiter's own.
        EXPECT_DOUBLE_EQ(sts->GetEmptyMass(), Atlantis::EMPTY_MASS_BASE_kg);

        // The order matters as well as the sizes, since the tanks are compared index by index. For
        // status 2 the expected list is 728715.23 followed by the ten orbiter tanks.
        std::vector<double> tanks = c.firstTanks;
        tanks.insert(tanks.end(), orbiterTanks.begin(), orbiterTanks.end());
        const std::vector<double> sizes = TankSizes();
        // A fatal check, because the loop below indexes sizes by the length of tanks and would
        // read past its end if tanks were missing.
        ASSERT_EQ(sizes.size(), tanks.size());
        for (std::size_t i = 0; i < tanks.size(); ++i) EXPECT_NEAR(sizes[i], tanks[i], 1e-9) << i;
        for (DWORD i = 0; i < sts->GetPropellantCount(); ++i) {
            PROPELLANT_HANDLE ph = sts->GetPropellantHandleByIndex(i);
            EXPECT_DOUBLE_EQ(sts->GetPropellantMass(ph), sts->GetPropellantMaxMass(ph)) << "full " << i;
        }
        // The external tank feeds the default resource even while the booster propellant exists.
        // In status 3 there is no stack tank, so the question is not asked.
        if (!c.firstTanks.empty()) {
            EXPECT_EQ(sts->GetDefaultPropellantResource(), sts->GetETPropellantResource());
        }

        // Comparing the null test with the table's flag checks both directions: the part must
        // exist where the status has it and must be absent where it does not.
        EXPECT_EQ(sts->GetSRBThruster(0) != nullptr, c.boosters);
        EXPECT_EQ(sts->GetSRBPropellantResource() != nullptr, c.boosters);
        EXPECT_EQ(sts->GetSSMEThruster(1) != nullptr, c.mainEngines);
        for (int e = 0; e < 2; ++e) {
            ASSERT_NE(sts->GetOMSThruster(e), nullptr);
            // The thruster exists and has its flame, but no propellant resource is connected to it
            // after loading, so it cannot burn yet.
            EXPECT_EQ(sts->GetThrusterResource(sts->GetOMSThruster(e)), nullptr) << "OMS feed gated";
            EXPECT_EQ(FlamesOf(sts->GetOMSThruster(e)), 1);
        }
        if (c.boosters) {
            for (int b = 0; b < 2; ++b) {
                THRUSTER_HANDLE th = sts->GetSRBThruster(b);
                EXPECT_DOUBLE_EQ(sts->GetThrusterMax0(th), 14679131.3);
                EXPECT_DOUBLE_EQ(sts->GetThrusterIsp0(th), 2638.89);
                // Both boosters draw on a single shared resource, so one propellant mass stands
                // for the pair.
                EXPECT_EQ(sts->GetThrusterResource(th), sts->GetSRBPropellantResource());
                VECTOR3 p;
                sts->GetThrusterRef(th, p);
                EXPECT_NEAR(p.z, 2.8 - 21.8, 1e-9);
                EXPECT_EQ(FlamesOf(th), 1);
                EXPECT_EQ(StreamsOf(th), 5);  // exhaust, contrail and three small streams
            }
        }
        EXPECT_EQ(sts->GetAirfoilCount(), c.airfoils);
        EXPECT_EQ(sts->GetStackAirfoil() != nullptr, c.stackAirfoil);
        // Status 2 enters neither branch: it has no airfoils, and reading airfoils[0] there would
        // be out of range.
        if (c.status == 3) {
            for (const auto& af : Physics().airfoils) {
                // Compares addresses: the airfoil must point at the orbiter's own aerosurfaces
                // object, so that its callback works with the live state and not with a copy.
                EXPECT_EQ(af->context, &sts->GetAerosurfaces());
                EXPECT_EQ(af->area, af->align == LIFT_VERTICAL ? 249.9091776 : 50.0);
            }
            EXPECT_TRUE(sts->GetBundleManager()->ExistsBundle("C2_TO_IDP3"));
            EXPECT_DOUBLE_EQ(Physics().maxWheelbrake, 125000.0);
        } else if (c.stackAirfoil) {
            EXPECT_EQ(Physics().airfoils[0]->plain, Aerodynamics::StackAirfoilCallback);
        }
        EXPECT_EQ(Physics().dragElements.size(), c.dragElements);
    }
}

// The ignition time is kept on the simulation clock, so a MET of 30 s at loading puts ignition at
// -30, before the scenario began.
TEST_F(StackTest, BoosterFlightCountsItsIgnitionBackFromTheScenarioMET) {
    ASSERT_NE(LoadStatus(1, "  MET 30\n"), nullptr);
    EXPECT_DOUBLE_EQ(sts->GetSRBIgnitionTime(), -30.0);
    EXPECT_EQ(sts->GetStackStatus(), Atlantis::STACK_SRB);
}

TEST_F(StackTest, ApplyingAConfigurationAgainCreatesNothingTwice) {
    ASSERT_NE(LoadStatus(3), nullptr);
    // The counts are taken after loading has already applied the configuration once, so any growth
    // in the loop comes from applying it again.
    const DWORD thrusters = sts->GetThrusterCount();
    const DWORD tanks = sts->GetPropellantCount();
    const DWORD exhausts = sts->GetExhaustCount();
    const std::size_t streams = Cockpit().streams.size();
    const UINT meshes = sts->GetMeshCount();
    const double emptyMass = sts->GetEmptyMass();
    // Two rounds show that the parts stay single over repeated calls, not just over the first one.
    for (int i = 0; i < 2; ++i) {
        sts->ConfigureOrbiterAlone();
        EXPECT_EQ(sts->GetThrusterCount(), thrusters);
        EXPECT_EQ(sts->GetPropellantCount(), tanks);
        EXPECT_EQ(sts->GetExhaustCount(), exhausts);
        EXPECT_EQ(Cockpit().streams.size(), streams);
        EXPECT_EQ(sts->GetMeshCount(), meshes);
        EXPECT_EQ(sts->GetAirfoilCount(), 2u);
        EXPECT_EQ(Physics().dragElements.size(), 4u);
        EXPECT_DOUBLE_EQ(sts->GetEmptyMass(), emptyMass);
        EXPECT_EQ(FlamesOf(sts->GetOMSThruster(0)), 1);
    }
}

// Runs the whole sequence with nothing hanging on the points, and repeats separations that are
// already done to show that they change nothing.
TEST_F(StackTest, AFullAscentKeepsOneOfEachPartAndStatusOnlyRises) {
    ASSERT_NE(LoadStatus(0), nullptr);
    // The two stack tanks are taken off the 12 of status 0, leaving 10. The count must then be 11
    // once the boosters are gone and 10 once the tank is gone too.
    const DWORD orbiterTanks = sts->GetPropellantCount() - 2;
    sts->ConfigureTankStack();  // a second tank configuration on the way is harmless too
    sts->ConfigurePadStack();
    sts->SeparateSRBs(125.0);
    EXPECT_EQ(sts->GetStackStatus(), Atlantis::STACK_ET);
    sts->SeparateSRBs(130.0);  // the boosters are gone: nothing happens, the status stays
    EXPECT_EQ(sts->GetStackStatus(), Atlantis::STACK_ET);
    EXPECT_EQ(sts->GetPropellantCount(), orbiterTanks + 1);
    EXPECT_EQ(Physics().dragElements.size(), 4u);
    sts->SeparateTank();
    EXPECT_EQ(sts->GetStackStatus(), Atlantis::STACK_ORBITER);
    sts->SeparateTank();
    EXPECT_EQ(sts->GetStackStatus(), Atlantis::STACK_ORBITER);
    // A late booster separation on the lone orbiter must not bring the status back down to the
    // tank stack.
    sts->SeparateSRBs(140.0);
    EXPECT_EQ(sts->GetStackStatus(), Atlantis::STACK_ORBITER);
    EXPECT_EQ(sts->GetPropellantCount(), orbiterTanks);
    for (int e = 0; e < 2; ++e) EXPECT_EQ(FlamesOf(sts->GetOMSThruster(e)), 1);
    // Main engines, OMS, three vents, the RCS jets and the control inputs; no booster left.
    const DWORD rcsJets = sts->UsesRealRCS() ? 14u : Atlantis::RCS_JET_COUNT;
    // With the 14 jets of the real RCS the sum is 3 + 2 + 3 + 14 = 22 plus the control inputs. A
    // booster thruster left behind, or an engine created twice on the way, would make the count
    // too high.
    EXPECT_EQ(sts->GetThrusterCount(), 3u + 2u + 3u + rcsJets + Atlantis::CONTROL_INPUT_COUNT);
    // The vents stay as thrusters after the tank has gone, but they must no longer refer to its
    // deleted propellant resource.
    for (int v = 0; v < 3; ++v) EXPECT_EQ(sts->GetThrusterResource(sts->GetETVent(v)), nullptr);
}

// The stack-part lookups remember their last answer; each must follow the point when what hangs on it
// changes between two asks.
TEST_F(StackTest, StackPartLookupFollowsTheVesselOnThePoint) {
    ASSERT_NE(LoadStatus(1), nullptr);
    AddStandInClass("Crate");
    Atlantis_SRB* left = Carry<Atlantis_SRB>("LeftBooster", "Orvex_LSRB", sts->GetSRBAttachment(0));
    Atlantis_Tank* tank = Carry<Atlantis_Tank>("Tank", "Orvex_Tank", sts->GetTankAttachment());
    ASSERT_TRUE(left && tank);
    EXPECT_EQ(sts->GetSRBVessel(0), left);
    EXPECT_EQ(sts->GetTankVessel(), tank);

    // The booster leaves and a vessel of another class takes its point: no booster any more.
    ASSERT_TRUE(sts->DetachChild(sts->GetSRBAttachment(0), 0.0));
    EXPECT_EQ(sts->GetSRBVessel(0), nullptr);
    VESSEL* crate = AttachStandIn("NotABooster", "Crate", sts->GetSRBAttachment(0), 500.0);
    EXPECT_EQ(sts->GetSRBVessel(0), nullptr);
    // The booster comes back on the other point and then on its own.
    ASSERT_TRUE(sts->AttachChild(left->GetHandle(), sts->GetSRBAttachment(1), left->StackAttachment()));
    EXPECT_EQ(sts->GetSRBVessel(1), left);
    ASSERT_TRUE(sts->DetachChild(sts->GetSRBAttachment(1), 0.0));
    EXPECT_EQ(sts->GetSRBVessel(1), nullptr);
    // The crate still occupies point 0 and has to leave before the booster can return there.
    ASSERT_TRUE(sts->DetachChild(sts->GetSRBAttachment(0), 0.0));
    ASSERT_TRUE(sts->AttachChild(left->GetHandle(), sts->GetSRBAttachment(0), left->StackAttachment()));
    EXPECT_EQ(sts->GetSRBVessel(0), left);

    // A tank that is deleted leaves its point empty; the crate on the tank point is no tank.
    ASSERT_TRUE(oapiDeleteVessel(tank->GetHandle()));
    // The frame lets the host carry out the deletion before the tank point is asked again.
    host->step();
    EXPECT_EQ(sts->GetTankVessel(), nullptr);
    // The crate is free since it was taken off booster point 0, and it hangs here by the parent
    // point that AttachStandIn gave it.
    ASSERT_TRUE(sts->AttachChild(crate->GetHandle(), sts->GetTankAttachment(),
                                 crate->GetAttachmentHandle(true, 0)));
    EXPECT_EQ(sts->GetTankVessel(), nullptr);
}

// In status 1 the refused call must leave the boosters in place and also drop the pending request.
// The request is made first so that the later check proves it was cleared.
TEST_F(StackTest, TankSeparationNeedsTheBoostersGone) {
    ASSERT_NE(LoadStatus(1), nullptr);
    sts->RequestSeparation();
    sts->SeparateTank();
    EXPECT_EQ(sts->GetStackStatus(), Atlantis::STACK_SRB);
    EXPECT_NE(sts->GetSRBThruster(0), nullptr);
    EXPECT_FALSE(sts->SeparationRequested());
    EXPECT_TRUE(Logged("(Atlantis::SeparateTank) No tank separation in stack status 1."));
}

// Puts a real booster on one point and a crate on the other, so one separation covers both the
// hand-over of a burn and the case where there is no booster to take it.
TEST_F(StackTest, BoosterSeparationHandsTheBoostersOverAndBuildsTheTankStack) {
    ASSERT_NE(LoadStatus(1, "  MET 100\n"), nullptr);
    AddStandInClass("Crate");
    Atlantis_SRB* left = Carry<Atlantis_SRB>("LeftBooster", "Orvex_LSRB", sts->GetSRBAttachment(0));
    VESSEL* crate = AttachStandIn("NotABooster", "Crate", sts->GetSRBAttachment(1), 500.0);
    Atlantis_Tank* tank = Carry<Atlantis_Tank>("Tank", "Orvex_Tank", sts->GetTankAttachment());
    ASSERT_TRUE(left && crate && tank);
    // The empty mass includes what hangs on the points, so it is brought up to date before the
    // sums below are compared.
    sts->UpdateEmptyMass();
    const double leftMass = left->GetMass(), tankMass = tank->GetMass();
    EXPECT_DOUBLE_EQ(sts->GetAttachedMass(), leftMass + 500.0 + tankMass);
    EXPECT_DOUBLE_EQ(sts->GetEmptyMass(), 81100.0 + leftMass + 500.0 + tankMass);
    PROPELLANT_HANDLE srb = sts->GetSRBPropellantResource();
    // A quarter full means 0.25 * 1003346.322 = 250836.5805 kg left in the orbiter's booster
    // resource. The value is read before the separation because the resource is deleted by it.
    sts->SetPropellantMass(srb, 0.25 * sts->GetPropellantMaxMass(srb));
    const double residual = sts->GetPropellantMass(srb);
    const DWORD groups = sts->GetUserThrusterGroupCount();

    sts->SeparateSRBs(100.0);
    EXPECT_EQ(sts->GetStackStatus(), Atlantis::STACK_ET);
    EXPECT_EQ(sts->GetSRBVessel(0), nullptr);
    EXPECT_EQ(sts->GetSRBVessel(1), nullptr);
    EXPECT_EQ(sts->GetTankVessel(), tank);
    // Both boosters left the empty mass; the tank is still on, now scorched.
    EXPECT_DOUBLE_EQ(sts->GetEmptyMass(), 81100.0 + tankMass);
    EXPECT_TRUE(tank->Burnt());
    // The booster burns on from the state it was given.
    EXPECT_TRUE(left->Burning());
    EXPECT_TRUE(left->SeparationMotorsFiring());
    // What is handed over is the fill fraction, not the mass: a quarter of the shared resource
    // becomes a quarter of this booster's own standard load.
    EXPECT_NEAR(left->GetPropellantMass(left->MainPropellant()), 0.25 * Atlantis_SRB::kStandardPropellant_kg,
                1e-6);
    EXPECT_EQ(Physics("LeftBooster").parentLink, nullptr);
    EXPECT_TRUE(
        Logged("(Atlantis::HandOverSRB) Vessel \"NotABooster\" on booster point 1 is of class Crate, "
               "no booster; its burn is not handed over."));
    // The crate is released like a booster; being of the wrong class costs it only the hand-over
    // of the burn.
    EXPECT_EQ(Physics("NotABooster").parentLink, nullptr);
    EXPECT_TRUE(Logged("QL_Atlantis: Residual SRB propellant mass is " + std::to_string(residual) + " kg\n"));
    EXPECT_TRUE(Logged("Boosters separated"));
    EXPECT_TRUE(Recorded("JET", "SRB"));
    EXPECT_EQ(sts->GetSRBPropellantResource(), nullptr);
    EXPECT_EQ(sts->GetSRBThruster(0), nullptr);
    EXPECT_EQ(sts->GetUserThrusterGroupCount(), groups - 1);  // the booster group is gone
    // Streams are told apart by their source size here, as their thrusters no longer exist to be
    // matched by handle.
    for (const auto& st : Cockpit().streams) EXPECT_NE(st->spec.srcsize, 0.1) << "small booster stream left";
    EXPECT_EQ(sts->GetAirfoilCount(), 0u);
    EXPECT_EQ(sts->GetStackAirfoil(), nullptr);

    sts->RequestSeparation();
    sts->SeparateTank();
    EXPECT_EQ(sts->GetStackStatus(), Atlantis::STACK_ORBITER);
    EXPECT_EQ(sts->GetTankVessel(), nullptr);
    EXPECT_EQ(Physics("Tank").parentLink, nullptr);
    EXPECT_EQ(sts->GetETPropellantResource(), nullptr);
    // With all parts gone the empty mass is back to the orbiter's own 81100 kg, so no share of a
    // separated vessel is left in it.
    EXPECT_DOUBLE_EQ(sts->GetEmptyMass(), 81100.0);
    EXPECT_FALSE(sts->SeparationRequested());
    EXPECT_TRUE(Recorded("JET", "ET"));
    EXPECT_EQ(sts->GetAirfoilCount(), 2u);
}

TEST_F(StackTest, EmptyBoosterPointsAtSeparationMakeNoBoosterVessel) {
    // A stack that flew without booster vessels has no booster to hand over: none is made from nowhere,
    // each empty point is said once (at the set-up or at the separation) and the tank stack follows.
    ASSERT_NE(LoadStatus(1, "  MET 60\n"), nullptr);
    test->step();  // the set-up finds both points empty
    // Counted after the set-up frame, so that a vessel added by the separation alone would show as
    // a difference.
    const std::size_t vessels = host->vessels().size();
    sts->SeparateSRBs(125.0);
    EXPECT_EQ(sts->GetStackStatus(), Atlantis::STACK_ET);
    EXPECT_EQ(host->vessels().size(), vessels);
    EXPECT_EQ(host->vesselByName("Atlantis-LSRB"), nullptr);
    EXPECT_EQ(host->vesselByName("Atlantis-RSRB"), nullptr);
    // Exactly one message for each point: the set-up has already reported it, and the separation
    // must not repeat it.
    for (int b = 0; b < 2; ++b)
        EXPECT_EQ(test->logCount("(Atlantis) Nothing hangs on booster point " + std::to_string(b) +
                                 "; the stack goes on without it."),
                  1)
            << b;
    // This text is part of the message for a failed creation, so its absence shows that no booster
    // was tried for and missed.
    EXPECT_FALSE(Logged("could be created"));
    EXPECT_TRUE(Logged("Boosters separated"));
    EXPECT_EQ(sts->GetSRBThruster(0), nullptr);
}

TEST_F(StackTest, EmptyTankPointSpawnsItsTankOrLogsWhenTheClassIsMissing) {
    // Without a loadable tank class the separation goes on and says what is missing.
    WriteRunFile("Config/Vessels/Orvex_Tank.cfg", "ClassName = Orvex_Tank\nModule = NoSuchModule\n");
    ASSERT_NE(LoadStatus(2), nullptr);
    sts->RequestSeparation();
    sts->SeparateTank();
    EXPECT_EQ(sts->GetStackStatus(), Atlantis::STACK_ORBITER);
    EXPECT_TRUE(
        Logged("(Atlantis) No vessel \"Atlantis-ET\" of class Orvex_Tank could be created; it is left out."));

    // With the class there, the empty point gives a tank of its own where the tank was.
    Restart();
    ASSERT_NE(LoadStatus(1, "  MET 60\n"), nullptr);
    VESSELSTATUS2 vs;  // in flight, well above the ground
    sts->GetStatusEx(&vs);
    // Status 0 is free flight. The orbiter is put 100 km above the Earth's radius on the x axis
    // with 7800 m/s across it.
    vs.status = 0;
    vs.rpos = _V(oapiGetSize(oapiGetGbodyByName("Earth")) + 100000.0, 0, 0);
    vs.rvel = _V(0, 0, 7800);
    sts->DefSetStateEx(&vs);
    sts->SeparateSRBs(60.0);
    sts->SeparateTank();
    auto* tank = test->vesselAs<Atlantis_Tank>("Atlantis-ET");
    ASSERT_NE(tank, nullptr);
    // The tank did not exist as a vessel when the boosters separated, yet it must appear scorched
    // like one that had been carried through.
    EXPECT_TRUE(tank->Burnt());
    // The attachment position is shifted by the centre-of-gravity offset to match the orbiter's
    // present frame. No frame runs after the separation, so the tank has not drifted and 1 mm is
    // enough tolerance.
    EXPECT_NEAR(length(LocalPosition(*tank) - (ET_ATTACH_POS + sts->GetOrbiterCoGOffset())), 0.0, 1e-3);
    VECTOR3 relVel, relVelLocal;
    tank->GetRelativeVel(sts->GetHandle(), relVel);
    MATRIX3 R;
    sts->GetRotationMatrix(R);
    // GetRelativeVel answers in global axes. Multiplying by the transposed rotation matrix turns
    // the vector into the orbiter's axes, where the tank must leave at 1 m/s along -y.
    relVelLocal = tmul(R, relVel);
    EXPECT_NEAR(length(relVelLocal - _V(0, -1, 0)), 0.0, 1e-6);
}

// Enabling twice must give five surfaces, not ten, and disabling twice must be harmless.
TEST_F(StackTest, ControlSurfacesComeAndGoOnce) {
    ASSERT_NE(LoadStatus(3), nullptr);
    sts->EnableControlSurfaces();
    sts->EnableControlSurfaces();
    EXPECT_TRUE(sts->ControlSurfacesExist());
    ASSERT_EQ(Physics().ctrlSurfaces.size(), 5u);
    // The reference points into the host's list of surfaces, so it is used only before they are
    // removed below.
    const auto& rudder = *Physics().ctrlSurfaces[2];
    EXPECT_EQ(rudder.type, AIRCTRL_RUDDER);
    EXPECT_DOUBLE_EQ(rudder.area, 2.0);
    EXPECT_DOUBLE_EQ(rudder.dCl, 1.5);
    EXPECT_EQ(rudder.axis, AIRCTRL_AXIS_YPOS);
    EXPECT_DOUBLE_EQ(Physics().ctrlSurfaces[0]->delay, 5.0);
    EXPECT_EQ(Physics().ctrlSurfaces[4]->axis, AIRCTRL_AXIS_XNEG);
    sts->DisableControlSurfaces();
    sts->DisableControlSurfaces();
    EXPECT_FALSE(sts->ControlSurfacesExist());
    EXPECT_TRUE(Physics().ctrlSurfaces.empty());
}

// Compares one saved text with another rather than with the input, because saving writes more than
// the few lines the test supplies. Anything lost or altered by loading makes the second save
// differ from the first.
TEST_F(StackTest, EveryStatusLoadsAndSavesTheSameText) {
    for (int status = 0; status <= 3; ++status) {
        SCOPED_TRACE(status);
        Restart();
        ASSERT_NE(LoadStatus(status, status == 1 ? "  MET 42\n" : ""), nullptr);
        const std::string first = host->saveScenarioText();
        EXPECT_NE(first.find("  CONFIGURATION " + std::to_string(status) + "\n"), std::string::npos);
        Restart();
        ASSERT_TRUE(host->loadScenarioText(first));
        // This load bypasses LoadStatus, so sts still refers to the orbiter from before the
        // restart and the new one is fetched with Orbiter().
        EXPECT_EQ(Orbiter()->GetStackStatus(), status);
        EXPECT_EQ(host->saveScenarioText(), first);
    }
}

}  // namespace
}  // namespace orbiter_test
