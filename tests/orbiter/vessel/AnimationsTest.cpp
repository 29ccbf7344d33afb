// The orbiter's exterior animations: which exist with and without the KU-band antenna, what the log
// lists, how the door, KU-band and chute ranges play out on the modelled points, parents before
// children, the star-tracker doors driven by their actuators, and states kept before the animations
// exist.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "OrbiterFixture.h"
#include "cockpit/vessel_cockpit.h"
#include "systems/MechActuator.h"

// Takes the vessel back to before its first mesh build: no animation defined, no mesh.
struct AnimationTestAccess {
    static void Undefine(Atlantis& sts) {
        sts.anim_ = {};
        sts.animationsDefined_ = false;
        sts.ClearMeshes();
    }
    //! A position the vessel keeps, written as a frame step or a state load writes it (no setter).
    struct Kept {
        const char* name;
        double* value;
        UINT anim;
        bool degrees;  //!< a camera angle: the state is (angle + 170) / 340
    };
    static std::vector<Kept> KeptPositions(Atlantis& s) {
        const Atlantis::AnimationIds& a = s.anim_;
        std::vector<Kept> kept = {
            {"speedbrake", &s.speedbrakePosition_, a.speedbrake, false},
            {"door", &s.bayDoorPosition_, a.door, false},
            {"radiator", &s.radiatorPosition_, a.radiator, false},
            {"KU deploy", &s.kuAntennaPosition_, a.kuDeploy, false},
            {"KU alpha", &s.kuGimbal_[0], a.kuAlpha, false},
            {"KU beta", &s.kuGimbal_[1], a.kuBeta, false},
            {"gear", &s.gear_.pos, a.gear, false},
            {"chute deploy", &s.chute_.deploy, a.chuteDeploy, false},
            {"chute spin", &s.chute_.spin, a.chuteSpin, false},
            {"elevons", &s.elevonAnimation_, a.elevons, false},
        };
        for (std::size_t i = 0; i < a.latch.size(); ++i)
            kept.push_back({"latch", &s.bayDoorLatchPosition_[i], a.latch[i], false});
        for (std::size_t i = 0; i < 2; ++i) {
            kept.push_back({"ET umbilical door", &s.etUmbDoor_[i], a.etUmbDoor[i], false});
            kept.push_back({"air data probe", &s.airDataProbe_[i], a.airDataProbe[i], false});
        }
        for (std::size_t c = 0; c < a.cameraPan.size(); ++c) {
            kept.push_back({"camera pan", &s.plbdCamera_deg_[2 * c + 1], a.cameraPan[c], true});
            kept.push_back({"camera tilt", &s.plbdCamera_deg_[2 * c], a.cameraTilt[c], true});
        }
        return kept;
    }
};

namespace orbiter_test {
namespace {

using orvex::host::cockpit::AnimationSet;

//! Every id of the vessel's table, in declaration order.
std::vector<UINT> AllIds(const Atlantis::AnimationIds& a) {
    std::vector<UINT> ids = {a.door, a.radiator};
    ids.insert(ids.end(), a.latch.begin(), a.latch.end());
    for (UINT id : {a.gear, a.kuDeploy, a.kuAlpha, a.kuBeta, a.chuteDeploy, a.chuteSpin, a.elevons,
                    a.bodyFlap, a.leftAileron, a.rightAileron, a.rudder, a.speedbrake})
        ids.push_back(id);
    for (const auto* list : {&a.cameraPan, &a.cameraTilt}) ids.insert(ids.end(), list->begin(), list->end());
    ids.insert(ids.end(), a.etUmbDoor.begin(), a.etUmbDoor.end());
    ids.insert(ids.end(), a.ssmeYaw.begin(), a.ssmeYaw.end());
    ids.insert(ids.end(), a.ssmePitch.begin(), a.ssmePitch.end());
    ids.insert(ids.end(), a.airDataProbe.begin(), a.airDataProbe.end());
    ids.push_back(a.starTrackerZ);
    ids.push_back(a.starTrackerY);
    return ids;
}

//! Opens the protected stroke setter of an actuator, to stand a door at a position of the test's.
struct ActuatorAccess : MechActuator {
    static void Stand(MechActuator& m, double position) {
        auto setMotion = &ActuatorAccess::SetMotion;
        (m.*setMotion)(position, 0.0);
    }
};

class AnimationsTest : public OrbiterFixture {
  protected:
    Atlantis* LoadMission(const std::string& missionKeys) { return sts = LoadWithMission(missionKeys); }
    AnimationSet& Animations() { return host->vesselByName("Atlantis")->cockpit->animations; }
    //! The component of an animation whose transform moves that first mesh group.
    const OrvexAnimationComponent* Component(UINT anim, UINT firstGroup) {
        const AnimationSet::Animation* a = Animations().find(anim);
        if (a == nullptr) return nullptr;
        for (const OrvexAnimationComponent* c : a->components)
            if (c->transform->ngrp > 0 && c->transform->grp[0] == firstGroup) return c;
        return nullptr;
    }
    //! Where a modelled point of the component is now.
    VECTOR3 Moved(const OrvexAnimationComponent* c, const VECTOR3& p) {
        return Animations().transformPoint(c, p);
    }

    Atlantis* sts = nullptr;
};

void ExpectNear(const VECTOR3& a, const VECTOR3& b, double tol = 1e-6) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

TEST_F(AnimationsTest, TheKuBandAntennaDecidesWhichAnimationsExistAndWhatTheLogLists) {
    struct Case {
        const char* mission;
        std::size_t defined, logged;
    } const cases[] = {{"", 38, 34}, {"UseKUBand = FALSE\n", 35, 31}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mission);
        Restart();
        ASSERT_NE(LoadMission(c.mission), nullptr);
        const std::vector<UINT> ids = AllIds(sts->GetAnimationIds());
        std::set<UINT> defined;
        for (UINT id : ids)
            if (id != Atlantis::NO_ANIMATION) {
                EXPECT_TRUE(Animations().exists(id)) << id;
                defined.insert(id);
            }
        EXPECT_EQ(defined.size(), c.defined);  // and no id is given twice

        // The log: its title, then one "name<TAB>id ( 0xID)" line per named animation (not the latches).
        std::istringstream log(test->readFile("OrvexAnimation.log"));
        std::string line;
        ASSERT_TRUE(std::getline(log, line));
        EXPECT_EQ(line, "ANIMATION LOG");
        std::size_t named = 0;
        while (std::getline(log, line)) {
            ++named;
            if (line.rfind("anim_gear\t", 0) == 0) {
                char expected[64];
                std::snprintf(expected, sizeof expected, "anim_gear\t%u ( 0x%X)", sts->GetAnimationIds().gear,
                              sts->GetAnimationIds().gear);
                EXPECT_EQ(line, expected);
            }
        }
        EXPECT_EQ(named, c.logged);
        for (UINT latch : sts->GetAnimationIds().latch)
            EXPECT_EQ(test->readFile("OrvexAnimation.log").find("\t" + std::to_string(latch) + " "),
                      std::string::npos);
    }
    // Without the antenna a KU-band position moves nothing.
    std::vector<double> before;
    for (UINT id : AllIds(sts->GetAnimationIds()))
        if (id != Atlantis::NO_ANIMATION) before.push_back(Animations().get(id));
    sts->SetKuAntennaPosition(0.7);
    sts->SetKuGimbalAngles(0.2, 0.3);
    std::vector<double> after;
    for (UINT id : AllIds(sts->GetAnimationIds()))
        if (id != Atlantis::NO_ANIMATION) after.push_back(Animations().get(id));
    EXPECT_EQ(before, after);
}

TEST_F(AnimationsTest, AtHalfTheDoorStateTheStarboardDoorIsOpenAndThePortDoorStillClosed) {
    ASSERT_NE(LoadMission(""), nullptr);
    const UINT door = sts->GetAnimationIds().door;
    const OrvexAnimationComponent* starboard = Component(door, 70);
    const OrvexAnimationComponent* port = Component(door, 9);
    ASSERT_NE(starboard, nullptr);
    ASSERT_NE(port, nullptr);
    // A point 1 m above each door's hinge line.
    const VECTOR3 onStarboard{2.8, 2.39, 0.0}, onPort{-2.8, 2.39, 0.0};
    sts->SetBayDoorPosition(0.5);
    const double a = -175.5 * RAD;  // about +z through the hinge
    ExpectNear(Moved(starboard, onStarboard), _V(2.8 - std::sin(a), 1.39 + std::cos(a), 0.0));
    ExpectNear(Moved(port, onPort), onPort);
    sts->SetBayDoorPosition(1.0);
    ExpectNear(Moved(port, onPort), _V(-2.8 - std::sin(175.5 * RAD), 1.39 + std::cos(175.5 * RAD), 0.0));

    // The radiators and latches ride on their doors.
    const OrvexAnimationComponent* radiator = Component(sts->GetAnimationIds().radiator, 58);
    const OrvexAnimationComponent* latch = Component(sts->GetAnimationIds().latch[2], 68);
    ASSERT_NE(radiator, nullptr);
    ASSERT_NE(latch, nullptr);
    EXPECT_EQ(radiator->parent, starboard);
    EXPECT_EQ(latch->parent, starboard);
    sts->SetBayDoorPosition(0.0);
    sts->SetRadiatorPosition(0.0);
    ExpectNear(Moved(radiator, onStarboard), onStarboard);
    sts->SetBayDoorPosition(0.4632);
    ExpectNear(Moved(radiator, onStarboard), Moved(starboard, onStarboard));
}

TEST_F(AnimationsTest, TheKuBandAntennaDeploysByHalfStateAndTurnsNothingBeforeBeta) {
    ASSERT_NE(LoadMission(""), nullptr);
    const Atlantis::AnimationIds& ids = sts->GetAnimationIds();
    const OrvexAnimationComponent* dish = Component(ids.kuDeploy, 6);
    const OrvexAnimationComponent* beta = Component(ids.kuBeta, 4);
    ASSERT_NE(dish, nullptr);
    ASSERT_NE(beta, nullptr);
    const VECTOR3 p{3.0, 2.5, 11.0};
    auto at = [&](const OrvexAnimationComponent* c, double state) {
        sts->SetKuAntennaPosition(state);
        return Moved(c, p);
    };
    const VECTOR3 deployed = at(dish, 0.5);
    EXPECT_GT(dist(deployed, p), 0.1);
    ExpectNear(at(dish, 1.0), deployed);
    // Between the end of the deploy and the start of beta nothing of the antenna moves.
    const VECTOR3 betaAtDeploy = at(beta, 0.5);
    ExpectNear(at(beta, 0.55), betaAtDeploy);
    ExpectNear(at(beta, 0.61), betaAtDeploy);
    EXPECT_GT(dist(at(beta, 0.7), betaAtDeploy), 1e-3);
}

TEST_F(AnimationsTest, TheChuteSpinShrinksWithItsParentToOnePercent) {
    ASSERT_NE(LoadMission(""), nullptr);
    const Atlantis::AnimationIds& ids = sts->GetAnimationIds();
    const AnimationSet::Animation* spin = Animations().find(ids.chuteSpin);
    ASSERT_NE(spin, nullptr);
    ASSERT_EQ(spin->components.size(), 2u);
    const VECTOR3 p{0.4, -0.3, -20.0};
    for (double spinState : {0.0, 0.3, 0.8}) {
        sts->SetAnimation(ids.chuteDeploy, 0.9);
        sts->SetAnimation(ids.chuteSpin, spinState);
        for (const OrvexAnimationComponent* c : spin->components) {
            SCOPED_TRACE(spinState);
            ASSERT_NE(c->parent, nullptr);
            EXPECT_EQ(c->parent->animation, ids.chuteDeploy);
            EXPECT_NEAR(length(Moved(c, p)), 0.01 * length(p), 1e-9);
        }
    }
}

TEST_F(AnimationsTest, EveryParentComponentIsAddedBeforeItsChildren) {
    ASSERT_NE(LoadMission(""), nullptr);
    int children = 0;
    for (UINT id : AllIds(sts->GetAnimationIds())) {
        const AnimationSet::Animation* a = Animations().find(id);
        ASSERT_NE(a, nullptr) << id;
        for (const OrvexAnimationComponent* c : a->components)
            if (c->parent) {
                ++children;
                EXPECT_LT(c->parent->order, c->order) << "animation " << id;
            }
    }
    // Radiators 2, latches 4, door linkages 6, KU band 2, chute spin 2, camera tilts 4, engine bells 3.
    EXPECT_EQ(children, 23);
}

TEST_F(AnimationsTest, TheStarTrackerDoorActuatorsDriveTheirOwnDoors) {
    ASSERT_NE(LoadMission(""), nullptr);
    auto* z =
        dynamic_cast<MechActuator*>(sts->GetSubsystemDirector()->FindSubsystem("-ZStarTrackerDoorMotor"));
    auto* y =
        dynamic_cast<MechActuator*>(sts->GetSubsystemDirector()->FindSubsystem("-YStarTrackerDoorMotor"));
    ASSERT_NE(z, nullptr);
    ASSERT_NE(y, nullptr);
    ActuatorAccess::Stand(*z, 0.3);
    ActuatorAccess::Stand(*y, 0.7);
    test->step();
    EXPECT_GT(std::abs(z->GetPosition() - y->GetPosition()), 0.2);
    EXPECT_DOUBLE_EQ(Animations().get(sts->GetAnimationIds().starTrackerZ), z->GetPosition());
    EXPECT_DOUBLE_EQ(Animations().get(sts->GetAnimationIds().starTrackerY), y->GetPosition());
}

TEST_F(AnimationsTest, StatesSetBeforeTheAnimationsExistAreKeptAndShownWhenTheyAppear) {
    ASSERT_NE(LoadMission(""), nullptr);
    // The vessel as before its first mesh build: every id undefined, and the setters only keep.
    AnimationTestAccess::Undefine(*sts);
    for (UINT id : AllIds(sts->GetAnimationIds())) EXPECT_EQ(id, Atlantis::NO_ANIMATION);
    std::vector<double> hostStates;
    for (UINT id = 0; id < Animations().count(); ++id) hostStates.push_back(Animations().get(id));
    sts->SetAirDataProbeAnimation(0, 0.25);
    sts->SetETUmbDoorPosition(0.75, 1);
    sts->SetBayDoorPosition(0.6);
    sts->SetBayDoorLatchPosition(3, 0.4);
    sts->SetKuAntennaPosition(0.3);
    sts->ApplyAnimationStates();
    for (UINT id = 0; id < hostStates.size(); ++id) EXPECT_EQ(Animations().get(id), hostStates[id]) << id;

    sts->AddOrbiterVisual(_V(0, 0, 0));
    const Atlantis::AnimationIds& ids = sts->GetAnimationIds();
    EXPECT_DOUBLE_EQ(Animations().get(ids.airDataProbe[0]), 0.25);
    EXPECT_DOUBLE_EQ(Animations().get(ids.etUmbDoor[1]), 0.75);
    EXPECT_DOUBLE_EQ(Animations().get(ids.door), 0.6);
    EXPECT_DOUBLE_EQ(Animations().get(ids.latch[3]), 0.4);
    EXPECT_DOUBLE_EQ(Animations().get(ids.kuBeta), 0.3);
    // A later configuration defines nothing again.
    const std::size_t defined = Animations().count();
    sts->AddOrbiterVisual(_V(0, 0, 1));
    sts->DefineAnimations();
    EXPECT_EQ(Animations().count(), defined);
}

// The vessel gives the host only a state the host does not hold already; a skip on any other state
// would leave an animation standing where it no longer is.
TEST_F(AnimationsTest, EveryStateThatDiffersFromTheHostsReachesTheHost) {
    ASSERT_NE(LoadMission(""), nullptr);
    sts->ApplyAnimationStates();
    // The door opens from 0, the air data probes and star-tracker doors from 1.
    const Atlantis::AnimationIds& ids = sts->GetAnimationIds();
    for (UINT id : {ids.door, ids.airDataProbe[0], ids.starTrackerZ, ids.kuAlpha}) {
        SCOPED_TRACE(id);
        ASSERT_NE(id, Atlantis::NO_ANIMATION);
        const double initial = Animations().get(id);
        for (double state : {0.0, 1.0, 0.25, 0.25, initial, 0.5, -0.0, 0.0, initial}) {
            sts->SetAnimationState(id, state);
            EXPECT_EQ(Animations().get(id), state) << state;
        }
    }
}

TEST_F(AnimationsTest, TheVisualLightsTheCockpitPanelMaterials) {
    ASSERT_NE(LoadMission(""), nullptr);
    // A cockpit mesh with twenty materials, none of them glowing, before the first frame makes the visual.
    sts->GetVCMeshTemplate()->materials.assign(20, MATERIAL{});
    test->step();
    const auto& visual = host->vesselByName("Atlantis")->cockpit->visual;
    ASSERT_NE(visual, nullptr);
    const auto& materials = visual->meshes.at(sts->GetMeshIndices().vc)->materials;
    ASSERT_EQ(materials.size(), 20u);
    for (std::size_t i = 0; i < materials.size(); ++i) {
        SCOPED_TRACE(i);
        const float lit = i >= 10 && i <= 19 ? 1.0f : 0.0f;
        EXPECT_EQ(materials[i].emissive.r, lit);
        EXPECT_EQ(materials[i].emissive.g, lit);
        EXPECT_EQ(materials[i].emissive.b, lit);
    }
}

// The frame's apply skips the host while nothing changed; a host state moved by another caller must
// still be put back in the next frame, for every animation the vessel keeps a position for.
TEST_F(AnimationsTest, AHostStateMovedByAnotherCallerIsPutBackInTheNextFrame) {
    ASSERT_NE(LoadMission(""), nullptr);
    test->step();  // the visual: from now on every frame applies the kept states
    test->step();
    for (const AnimationTestAccess::Kept& k : AnimationTestAccess::KeptPositions(*sts)) {
        SCOPED_TRACE(k.name);
        ASSERT_NE(k.anim, Atlantis::NO_ANIMATION);
        sts->clbkAnimate(0.0);
        const double kept = Animations().get(k.anim);
        ASSERT_TRUE(sts->SetAnimation(k.anim, kept == 0.375 ? 0.625 : 0.375));
        // The apply alone: a frame step would move some positions (the air data probes) itself.
        sts->clbkAnimate(0.0);
        EXPECT_EQ(Animations().get(k.anim), kept);
    }
}

// A position written without its setter (the frame steps, the state load) reaches the host in the
// frame's apply, and so does one whose host animation another caller moved in the same frame.
TEST_F(AnimationsTest, AKeptPositionWrittenWithoutItsSetterReachesTheHostInThatFrame) {
    ASSERT_NE(LoadMission(""), nullptr);
    test->step();
    for (bool hostMovedToo : {false, true}) {
        for (const AnimationTestAccess::Kept& k : AnimationTestAccess::KeptPositions(*sts)) {
            SCOPED_TRACE(::testing::Message() << k.name << (hostMovedToo ? ", host moved too" : ""));
            sts->clbkAnimate(0.0);
            const double position = Animations().get(k.anim) == 0.25 ? 0.75 : 0.25;
            *k.value = k.degrees ? position * 340.0 - 170.0 : position;
            if (hostMovedToo) sts->SetAnimation(k.anim, 0.5);
            sts->clbkAnimate(0.0);
            EXPECT_EQ(Animations().get(k.anim), position);
        }
    }
}

}  // namespace
}  // namespace orbiter_test
