// The RCS jets, their groups, flames and plumes in both variants.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "AtlantisGeometry.h"
#include "PropulsionFixture.h"

namespace orbiter_test {
namespace {

const char* const kFlameTexture = "Orvex\\Exhaust_atrcs";
// The sum of the per-jet counts in expected[] further down: jets 0 to 11 have 45 flames, the
// placeholders 12 to 17 none, jets 18 to 27 have 38.
constexpr std::size_t kSimpleFlames = 83;

// Each test builds one RCS variant on a stripped vessel, then reads the thrusters back through the
// vessel and the flames back through the host's cockpit state, so both sides of the interface are
// compared.
class RCSTest : public PropulsionFixture {
  protected:
    // LoadWith strips what the scenario's configuration built, so the jets found afterwards come
    // from the one CreateRCSThrusters call here. The tanks are made first, because each jet is
    // checked against the tank that feeds it. ASSERT_NE needs a function returning void, and it
    // leaves only Build when it fails.
    void Build(bool realRCS, const VECTOR3& offset = {0, 0, 0}) {
        ASSERT_NE(LoadWith(realRCS), nullptr);
        VesselPropulsionTestAccess::CreatePropellant(*sts, false);
        sts->CreateRCSThrusters(offset);
    }
    //! Net force and torque of the group's members at full level, and the sum of their thrusts.
    void GroupMoment(Atlantis::RCSGroup g, VECTOR3& force, VECTOR3& torque, double& thrust_N) {
        force = torque = _V(0, 0, 0);
        thrust_N = 0.0;
        THGROUP_HANDLE group = sts->GetRCSGroup(g);
        // The members are fired one at a time and set back to zero, so each moment is that of a
        // single jet and the vessel is left with the group off. The vectors add up with their
        // signs while thrust_N adds magnitudes; the two agree only if all members push the same
        // way.
        for (DWORD i = 0; i < sts->GetGroupThrusterCount(group); ++i) {
            THRUSTER_HANDLE th = sts->GetGroupThruster(group, i);
            sts->SetThrusterLevel(th, 1.0);
            VECTOR3 f, t;
            sts->GetThrusterMoment(th, f, t);
            sts->SetThrusterLevel(th, 0.0);
            thrust_N += sts->GetThrusterMax(th);
            force += f;
            torque += t;
        }
    }
    std::map<THRUSTER_HANDLE, int> FlamesPerThruster() {
        std::map<THRUSTER_HANDLE, int> count;
        // Jets without a flame get no entry. A caller that looks one up with operator[] inserts a
        // zero, which is what the placeholder jets are expected to have.
        for (const auto* e : FlamesWith(kFlameTexture)) ++count[e->spec.th];
        return count;
    }
};

TEST_F(RCSTest, SimpleJetsAreCreatedInTheirOrderWithTheirFeed) {
    Build(false);
    // Jet numbers in the order of their creation, not sorted: order[4] is 18, so jet 18 must have
    // the host index first + 4. Each number from 0 to 27 occurs once.
    const int order[] = {0,  1,  2, 3, 18, 21, 20, 19, 4,  5,  6,  7,  22, 25,
                         24, 23, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 26, 27};
    // Indices are compared relative to jet 0, so thrusters created earlier on the vessel do not
    // matter. ThrusterIndex gives -1 for an unknown handle, which the assertion below stops.
    const int first = ThrusterIndex(sts->GetRCSJet(0));
    ASSERT_GE(first, 0);
    for (int n = 0; n < Atlantis::RCS_JET_COUNT; ++n)
        EXPECT_EQ(ThrusterIndex(sts->GetRCSJet(order[n])), first + n) << order[n];
    for (int j = 0; j < Atlantis::RCS_JET_COUNT; ++j) {
        SCOPED_TRACE(j);
        THRUSTER_HANDLE th = sts->GetRCSJet(j);
        // Six numbers are occupied by thrusters without thrust. They keep their place in the
        // numbering and in the creation order, but can never push the orbiter.
        const bool placeholder = j >= 12 && j <= 17;
        EXPECT_DOUBLE_EQ(sts->GetThrusterMax0(th), placeholder ? 0.0 : 7740.0);
        EXPECT_NEAR(sts->GetThrusterIsp0(th), 3098.9014, 1e-9);
        // Three quarters of the value above: 3098.9014 * 0.75 = 2324.17605.
        EXPECT_NEAR(sts->GetThrusterIsp(th, 101400.0), 2324.17605, 1e-9);
        // The nose jets and the wing jets with an upward thrust draw on the RCS tank, the aft ones on OMS.
        const bool oms =
            placeholder || (j < 12 ? j % 2 == 1 : j == 19 || j == 21 || j == 23 || j == 25 || j == 26);
        // Among jets 0 to 11 the odd ones draw on OMS, so jet 3 does and jet 2 does not. From 18
        // on the split follows no parity: 18, 20, 22, 24 and 27 use RCS tank 0, the others OMS.
        EXPECT_EQ(sts->GetThrusterResource(th),
                  oms ? sts->GetOMSPropellantResource() : sts->GetRCSPropellantResource(0));
    }
    // One past the last jet and one before the first: a number outside 0 to 27 gives a null
    // handle.
    EXPECT_EQ(sts->GetRCSJet(28), nullptr);
    EXPECT_EQ(sts->GetRCSJet(-1), nullptr);
}

TEST_F(RCSTest, EachGroupTurnsOrPushesTheOrbiterItsWay) {
    Build(false);
    // The z axis points to the nose, y up and x to starboard. A torque is written as lever arm
    // crossed with push: pitching up is an upward push at the nose, (0,0,1) x (0,1,0) = (-1,0,0),
    // and banking left is an upward push on the starboard side.
    const VECTOR3 nose{0, 0, 1}, up{0, 1, 0}, starboard{1, 0, 0};
    struct Case {
        Atlantis::RCSGroup group;
        VECTOR3 torque;  // direction of the torque the group must give, or zero
        VECTOR3 force;   // direction of the net force, or zero
    } const cases[] = {
        {Atlantis::RCS_PITCH_UP, crossp(nose, up), {}},
        {Atlantis::RCS_PITCH_DOWN, crossp(nose, -up), {}},
        {Atlantis::RCS_YAW_LEFT, crossp(nose, -starboard), {}},
        {Atlantis::RCS_YAW_RIGHT, crossp(nose, starboard), {}},
        {Atlantis::RCS_BANK_LEFT, crossp(starboard, up), {}},
        {Atlantis::RCS_BANK_RIGHT, crossp(starboard, -up), {}},
        {Atlantis::RCS_FORWARD, {}, nose},
        {Atlantis::RCS_BACK, {}, -nose},
        {Atlantis::RCS_UP, {}, up},
        {Atlantis::RCS_DOWN, {}, -up},
        {Atlantis::RCS_RIGHT, {}, starboard},
        {Atlantis::RCS_LEFT, {}, -starboard},
    };
    // Being a set, it counts a jet once however many groups it is met in. The final size is
    // therefore the number of distinct jets in use, 28 less the 6 placeholders.
    std::set<THRUSTER_HANDLE> used;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.group);
        THGROUP_HANDLE g = sts->GetRCSGroup(c.group);
        ASSERT_NE(g, nullptr);
        for (DWORD i = 0; i < sts->GetGroupThrusterCount(g); ++i) used.insert(sts->GetGroupThruster(g, i));
        VECTOR3 force, torque;
        double thrust_N = 0.0;
        GroupMoment(c.group, force, torque, thrust_N);
        // A zero torque in the table marks a translation group. Rotation groups must be pure
        // couples with no net force, translation groups a pure push with no torque, so that one
        // input does not disturb the other motion.
        if (length(c.torque) > 0) {
            // The dot product of two unit vectors; above 0.999 they lie within about 2.6 degrees
            // of each other.
            EXPECT_GT(dotp(unit(torque), c.torque), 0.999);
            EXPECT_LT(length(force), 1e-6);
        } else {
            EXPECT_GT(dotp(unit(force), c.force), 0.999);
            // Equality with the summed thrusts excludes jets working against each other or at an
            // angle: two jets of 7740 N must give 15480 N, not less.
            EXPECT_NEAR(length(force), thrust_N, 1e-6);
            EXPECT_LT(length(torque), 1e-6);
        }
    }
    EXPECT_EQ(used.size(), 22u);  // every jet but the six placeholders, each in one group
    EXPECT_EQ(sts->GetGroupThrusterCount(THGROUP_ATT_PITCHUP), 0u);  // the host's own inputs do not fire them
}

TEST_F(RCSTest, FlamesSitAtTheJetsAndPointAgainstTheThrust) {
    // Three different components, so an axis swapped, dropped or given the wrong sign shows up in
    // the positions below.
    const VECTOR3 ofs{0.25, -0.5, 1.0};
    Build(false, ofs);
    const auto flames = FlamesWith(kFlameTexture);
    ASSERT_EQ(flames.size(), kSimpleFlames);
    for (const auto* e : flames) {
        VECTOR3 thrust;
        sts->GetThrusterDir(e->spec.th, thrust);
        ASSERT_TRUE(e->hasPos && e->hasDir);
        // One jet carries up to six flames, which need not be parallel to its thrust. For unit
        // vectors this limit asks only for an angle of more than about 96 degrees, so that no
        // flame points along the push.
        EXPECT_LT(dotp(e->dir, thrust), -0.1);
        EXPECT_DOUBLE_EQ(e->spec.lsize, 12.0);
        EXPECT_DOUBLE_EQ(e->spec.wsize, 0.8);
    }
    // Indexed by jet number, not by creation order.
    const int expected[Atlantis::RCS_JET_COUNT] = {4, 4, 3, 6, 2, 4, 2, 4, 5, 3, 5, 3, 0, 0,
                                                   0, 0, 0, 0, 4, 6, 3, 6, 2, 4, 2, 4, 4, 3};
    auto perJet = FlamesPerThruster();
    for (int j = 0; j < Atlantis::RCS_JET_COUNT; ++j) EXPECT_EQ(perJet[sts->GetRCSJet(j)], expected[j]) << j;

    // Jets and flames move with the offset; the placeholders stay at the vessel origin.
    VECTOR3 p;
    sts->GetThrusterRef(sts->GetRCSJet(0), p);
    // With the offset this is (0.25, -0.5, 16.5). The thruster acts on the centre line, while its
    // first flame below is drawn off to the side, at (1.85, -0.7, 19.25).
    EXPECT_EQ(p, _V(0, 0, 15.5) + ofs);
    sts->GetThrusterRef(sts->GetRCSJet(12), p);
    EXPECT_EQ(p, _V(0, 0, 0));
    const auto* nose = flames.front();  // the first flame of jet 0
    EXPECT_EQ(nose->spec.th, sts->GetRCSJet(0));
    EXPECT_EQ(nose->pos, _V(1.6, -0.2, 18.25) + ofs);

    // One plume stream per flame, at the flame.
    ASSERT_EQ(sts->GetRCSPlumes().size(), kSimpleFlames);
    // The first plume is compared with the first flame, so both lists have to begin with the same
    // flame of jet 0.
    const OrvexParticleStream* plume = sts->GetRCSPlumes().front();
    ASSERT_TRUE(plume->pos.has_value());
    EXPECT_EQ(*plume->pos, nose->pos);
    EXPECT_EQ(plume->thruster, sts->GetRCSJet(0));
    EXPECT_DOUBLE_EQ(plume->spec.srcsize, 0.05);
    EXPECT_DOUBLE_EQ(plume->spec.srcrate, 480.0);
    EXPECT_DOUBLE_EQ(plume->spec.v0, 100.0);
    EXPECT_DOUBLE_EQ(plume->spec.lifetime, 0.075);
    EXPECT_DOUBLE_EQ(plume->spec.growthrate, 40.0);
    EXPECT_DOUBLE_EQ(plume->spec.atmslowdown, 0.1);
    EXPECT_EQ(plume->spec.levelmap, PARTICLESTREAMSPEC::LVL_FLAT);
    EXPECT_DOUBLE_EQ(plume->spec.lmin, 0.5);
    EXPECT_EQ(plume->spec.atmsmap, PARTICLESTREAMSPEC::ATM_FLAT);
    EXPECT_EQ(TextureName(oapiTextureName(plume->spec.tex)), "Orvex/ps-rcs2");
}

TEST_F(RCSTest, ALaterConfigurationRebuildsTheFlamesAndCreatesNoSecondSet) {
    Build(false);
    // The control inputs are built before the counts are taken; otherwise their thrusters would
    // appear as an increase after the second round.
    sts->CreateControlInputThrusters();
    const DWORD thrusters = sts->GetThrusterCount();
    const DWORD groups = sts->GetUserThrusterGroupCount();
    std::array<THGROUP_HANDLE, Atlantis::RCS_GROUP_COUNT> before{};
    for (int g = 0; g < Atlantis::RCS_GROUP_COUNT; ++g)
        before[g] = sts->GetRCSGroup(static_cast<Atlantis::RCSGroup>(g));
    // A copy, since the second configuration replaces the vessel's own list. The old ids are
    // needed afterwards to show that the host has dropped those flames and has not given their ids
    // to the new ones.
    const std::vector<UINT> oldFlames = sts->GetRCSExhausts();

    sts->CreateRCSThrusters(_V(0, 0, 0));
    sts->CreateControlInputThrusters();
    EXPECT_EQ(sts->GetThrusterCount(), thrusters);
    EXPECT_EQ(sts->GetUserThrusterGroupCount(), groups);
    for (int g = 0; g < Atlantis::RCS_GROUP_COUNT; ++g)
        EXPECT_EQ(sts->GetRCSGroup(static_cast<Atlantis::RCSGroup>(g)), before[g]) << g;
    EXPECT_EQ(FlamesWith(kFlameTexture).size(), kSimpleFlames);
    EXPECT_EQ(sts->GetRCSExhausts().size(), kSimpleFlames);
    EXPECT_EQ(sts->GetRCSPlumes().size(), kSimpleFlames);
    for (UINT id : oldFlames) EXPECT_EQ(Cockpit().exhaust(id), nullptr) << id;
    EXPECT_EQ(sts->GetGroupThrusterCount(THGROUP_ATT_PITCHUP), 1u);  // still the control input
}

TEST_F(RCSTest, IndividualForwardJetsGetOneFlameEachAndNoGroups) {
    const VECTOR3 ofs{0, 0.5, 0};
    Build(true, ofs);
    // The simple variant's lookups stay empty in this one: jets are reached by bank and slot,
    // through GetJetBankThruster.
    for (int g = 0; g < Atlantis::RCS_GROUP_COUNT; ++g)
        EXPECT_EQ(sts->GetRCSGroup(static_cast<Atlantis::RCSGroup>(g)), nullptr) << g;
    for (int j = 0; j < Atlantis::RCS_JET_COUNT; ++j) EXPECT_EQ(sts->GetRCSJet(j), nullptr) << j;

    int created = 0;
    // Starting at -1 also makes a jet the host does not know fail, as ThrusterIndex returns -1 for
    // it.
    int previous = -1;
    for (const ForwardRCSJet& jet : FORWARD_RCS_JETS) {
        SCOPED_TRACE(testing::Message() << jet.bank << "." << jet.slot);
        THRUSTER_HANDLE th = sts->GetJetBankThruster(jet.bank, jet.slot);
        ASSERT_NE(th, nullptr);
        EXPECT_GT(ThrusterIndex(th), previous);  // created in the table's order
        previous = ThrusterIndex(th);
        ++created;
        VECTOR3 p, d;
        sts->GetThrusterRef(th, p);
        sts->GetThrusterDir(th, d);
        EXPECT_EQ(p, jet.pos + ofs);
        // The table's direction need not have unit length, but the thruster's does, so the table's
        // value is normalised before the comparison.
        EXPECT_NEAR(length(d - unit(jet.dir)), 0.0, 1e-12);
        EXPECT_DOUBLE_EQ(sts->GetThrusterMax0(th), 7740.0);
        EXPECT_EQ(sts->GetThrusterResource(th), sts->GetRCSPropellantResource(0));
    }
    EXPECT_EQ(created, 14);
    EXPECT_EQ(sts->GetJetBankThruster(4, 3), nullptr);  // bank 4 has two slots
    EXPECT_EQ(sts->GetJetBankThruster(5, 1), nullptr);  // bank 5 stays empty
    EXPECT_EQ(sts->GetJetBankThruster(0, 1), nullptr);

    const auto flames = FlamesWith(kFlameTexture);
    ASSERT_EQ(flames.size(), 14u);
    for (const auto* e : flames) {
        VECTOR3 p, d;
        sts->GetThrusterRef(e->spec.th, p);
        sts->GetThrusterDir(e->spec.th, d);
        // Here a flame lies exactly at its thruster and exactly opposite to its thrust, unlike the
        // simple variant, where one jet stands for several nozzles.
        EXPECT_EQ(e->pos, p);
        EXPECT_NEAR(length(e->dir + d), 0.0, 1e-12);
    }

    // The host's pitch-up input holds the four down-firing jets until the control inputs take it over.
    ASSERT_EQ(sts->GetGroupThrusterCount(THGROUP_ATT_PITCHUP), 4u);
    for (DWORD i = 0; i < 4; ++i) {
        VECTOR3 d;
        sts->GetThrusterDir(sts->GetGroupThruster(THGROUP_ATT_PITCHUP, i), d);
        // Exhaust going down pushes the nose up, hence a thrust direction with a large positive y,
        // within about 37 degrees of vertical.
        EXPECT_GT(d.y, 0.8);
    }
}

TEST_F(RCSTest, IndividualJetsAreNotBuiltTwiceAndKeepTheControlInputsPitchGroup) {
    Build(true);
    sts->CreateControlInputThrusters();
    // Kept so that the second round can be checked by handle as well: a count of one alone would
    // not show that the group still holds the same thruster.
    THRUSTER_HANDLE pitchInput = sts->GetGroupThruster(THGROUP_ATT_PITCHUP, 0);
    ASSERT_EQ(sts->GetGroupThrusterCount(THGROUP_ATT_PITCHUP), 1u);
    const DWORD thrusters = sts->GetThrusterCount();

    // Building the jets assigned the host's pitch-up group the first time. A repeated call must
    // not do so again, or manual input would fire the jets directly.
    sts->CreateRCSThrusters(_V(0, 0, 0));  // the next configuration
    sts->CreateControlInputThrusters();
    EXPECT_EQ(sts->GetThrusterCount(), thrusters);
    EXPECT_EQ(FlamesWith(kFlameTexture).size(), 14u);
    ASSERT_EQ(sts->GetGroupThrusterCount(THGROUP_ATT_PITCHUP), 1u);
    EXPECT_EQ(sts->GetGroupThruster(THGROUP_ATT_PITCHUP, 0), pitchInput);
    // The crew's input must still reach the group after the rebuild, which takes a host step to
    // show.
    sts->SetManualControlLevel(THGROUP_ATT_PITCHUP, 0.5);
    test->step();
    EXPECT_NEAR(sts->GetThrusterGroupLevel(THGROUP_ATT_PITCHUP), 0.5, 1e-12);
}

TEST_F(RCSTest, IndividualJetsIgnoreTheFeedSwitchAndZeroOnRequest) {
    Build(true);
    const int list[] = {0, 1, 2, 3, 4, 5};
    sts->DisableThrusters(list, 6);
    sts->EnableThrusters(list, 6);
    for (const ForwardRCSJet& jet : FORWARD_RCS_JETS) {
        THRUSTER_HANDLE th = sts->GetJetBankThruster(jet.bank, jet.slot);
        EXPECT_EQ(sts->GetThrusterResource(th), sts->GetRCSPropellantResource(0));
        // A level other than zero, so that ZeroRCSJetBanks has something to undo on every jet.
        sts->SetThrusterLevel(th, 0.7);
    }
    sts->ZeroRCSJetBanks();
    for (const ForwardRCSJet& jet : FORWARD_RCS_JETS)
        EXPECT_EQ(sts->GetThrusterLevel(sts->GetJetBankThruster(jet.bank, jet.slot)), 0.0);
}

TEST_F(RCSTest, AFullConfigurationSequenceTwiceBuildsEverythingOnce) {
    // LoadWith instead of Build, because Configure makes the tanks and the RCS itself.
    ASSERT_NE(LoadWith(false), nullptr);
    Configure(true);
    const DWORD thrusters = sts->GetThrusterCount();
    const std::size_t meshes = Cockpit().meshes.size();
    // The tank goes before the second pass, as at a separation. Configure(false) then makes no new
    // one and builds the vents in place of the main engines, so the three main engine flames
    // expected at the end remain from the first pass.
    VesselPropulsionTestAccess::DropTank(*sts);
    Configure(false);
    EXPECT_EQ(sts->GetThrusterCount(), thrusters);
    EXPECT_EQ(Cockpit().meshes.size(), meshes);
    EXPECT_EQ(FlamesWith(kFlameTexture).size(), kSimpleFlames);
    EXPECT_EQ(FlamesWith("Orvex\\SSME_exhaust").size(), 3u);
}

}  // namespace
}  // namespace orbiter_test
