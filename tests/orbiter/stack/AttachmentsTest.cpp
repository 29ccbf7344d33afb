// The orbiter's attachment points, the attach and detach operations that keep the empty mass, and the
// lookups of the vessels on the stack points.
#include <gtest/gtest.h>
#include <orvex/oapi.h>

#include <string>
#include <vector>

#include "AtlantisGeometry.h"
#include "StackParts.h"
#include "StackStateFixture.h"
#include "mission/Mission.h"

namespace orbiter_test {
namespace {

class AttachmentsTest : public StackStateFixture {
  protected:
    std::vector<std::string> Ids(bool parent) const {
        std::vector<std::string> ids;
        for (DWORD i = 0; i < sts->AttachmentCount(parent); ++i)
            ids.emplace_back(sts->GetAttachmentId(sts->GetAttachmentHandle(parent, i)));
        return ids;
    }
    VECTOR3 Position(ATTACHMENTHANDLE a) const {
        VECTOR3 pos, dir, rot;
        sts->GetAttachmentParams(a, pos, dir, rot);
        return pos;
    }
};

TEST_F(AttachmentsTest, PlaceholdersKeepEveryPointAtItsNumberWithoutTheArmAndTheMPM) {
    // Scenarios name the points by number ("ATTACHED 0:20,Atlantis" hangs the tank), so the numbers
    // are the same whether the systems behind the first points exist or not.
    ASSERT_NE(sts = Load(), nullptr);
    ASSERT_FALSE(sts->ArmExists());
    ASSERT_FALSE(sts->StbdMPMExists());
    EXPECT_EQ(Ids(true), (std::vector<std::string>{"XHDP", "XTOW"}));
    // Points 5-7 belong to the payload-bay latch groups.
    std::vector<std::string> children = {"INVALID", "INVALID", "XS", "XS", "APAS", "XS", "XS", "XS"};
    children.insert(children.end(), 12, "XS");
    children.insert(children.end(), {"Orvex_ET", "Orvex_SRB", "Orvex_SRB"});
    EXPECT_EQ(Ids(false), children);
    EXPECT_EQ(sts->GetAttachmentIndex(sts->GetPlatformAttachment()), 0u);
    EXPECT_EQ(sts->GetAttachmentIndex(sts->GetODSAttachment()), 4u);
    EXPECT_EQ(sts->GetAttachmentIndex(sts->GetTankAttachment()), 20u);
    EXPECT_EQ(sts->GetAttachmentIndex(sts->GetSRBAttachment(0)), 21u);
    EXPECT_EQ(sts->GetAttachmentIndex(sts->GetSRBAttachment(1)), 22u);
    EXPECT_EQ(test->logCount("Attachment count: 23"), 1);
    // The boosters' points are on their sides of the tank.
    EXPECT_LT(Position(sts->GetSRBAttachment(0)).x, 0.0);
    EXPECT_GT(Position(sts->GetSRBAttachment(1)).x, 0.0);
}

TEST_F(AttachmentsTest, MakingThePointsAgainCreatesNothingTwiceAndMovesPayloadPointsToTheMission) {
    ASSERT_NE(LoadStatus(0, "  PAYLOAD CPASSIVE1 5.500000 0.000000 0\n"), nullptr);
    const ATTACHMENTHANDLE centreline1 = sts->GetAttachmentHandle(false, Atlantis::CA_CENTRELINE);
    // A new centreline point stands where the scenario's payload table puts it, not the mission.
    ASSERT_NE(sts->GetMission()->GetPayloadZPos(3), 5.5);
    EXPECT_DOUBLE_EQ(Position(centreline1).z, 5.5);

    const std::vector<std::string> before = Ids(false);
    sts->CreateAttachments(_V(0, 0, 0));
    sts->CreateStackAttachments(_V(0, 0, 0));
    sts->ConfigureTankStack();
    sts->ConfigureOrbiterAlone();
    EXPECT_EQ(Ids(false), before);
    EXPECT_EQ(Ids(true), (std::vector<std::string>{"XHDP", "XTOW"}));
    // Once made, the point follows the mission's payload position.
    EXPECT_EQ(sts->GetAttachmentHandle(false, Atlantis::CA_CENTRELINE), centreline1);
    EXPECT_DOUBLE_EQ(Position(centreline1).z, sts->GetMission()->GetPayloadZPos(3));
}

TEST_F(AttachmentsTest, AttachingAddsTheChildsMassAndDetachingAnEmptyPointChangesNothing) {
    ASSERT_NE(LoadStatus(3), nullptr);
    const double empty_kg = sts->GetEmptyMass();
    const ATTACHMENTHANDLE side = sts->GetAttachmentHandle(false, Atlantis::CA_SIDE);

    VESSELSTATUS2 vs;
    sts->GetStatusEx(&vs);
    VESSEL* crate = oapiGetVesselInterface(oapiCreateVesselEx("Crate", "Orvex_Crate", &vs));
    ASSERT_NE(crate, nullptr);
    ATTACHMENTHANDLE crateParent =
        crate->CreateAttachment(true, _V(0, 0, 0), _V(-1, 0, 0), _V(0, 0, 1), "XS");
    ASSERT_TRUE(sts->AttachChildAndUpdateMass(crate->GetHandle(), side, crateParent));
    EXPECT_DOUBLE_EQ(sts->GetEmptyMass(), empty_kg + crate->GetMass());
    // A taken point refuses a second child and the mass stays.
    VESSEL* other = oapiGetVesselInterface(oapiCreateVesselEx("Other", "Orvex_Crate", &vs));
    ATTACHMENTHANDLE otherParent =
        other->CreateAttachment(true, _V(0, 0, 0), _V(-1, 0, 0), _V(0, 0, 1), "XS");
    EXPECT_FALSE(sts->AttachChildAndUpdateMass(other->GetHandle(), side, otherParent));
    EXPECT_DOUBLE_EQ(sts->GetEmptyMass(), empty_kg + crate->GetMass());

    EXPECT_TRUE(sts->DetachChildAndUpdateMass(side, 0.1));
    EXPECT_DOUBLE_EQ(sts->GetEmptyMass(), empty_kg);
    // Nothing left on the point: the host's answer, and the empty mass unchanged.
    EXPECT_EQ(sts->DetachChildAndUpdateMass(side, 0.1), sts->DetachChild(side, 0.1));
    EXPECT_DOUBLE_EQ(sts->GetEmptyMass(), empty_kg);
    EXPECT_FALSE(sts->DetachChildAndUpdateMass(nullptr, 0.0));
    EXPECT_DOUBLE_EQ(sts->GetEmptyMass(), empty_kg);
}

TEST_F(AttachmentsTest, TheScenarioHangsTheStackOnItsPointsAndTheLookupsTakeOnlyTheirClasses) {
    ASSERT_TRUE(host->loadScenarioText(StackScenario("  CONFIGURATION 0\n", kFullStack)));
    sts = Orbiter();
    ASSERT_NE(sts, nullptr);
    EXPECT_EQ(sts->GetTankVessel(), test->vessel("ET"));
    EXPECT_EQ(sts->GetSRBVessel(0), test->vessel("LSRB"));
    EXPECT_EQ(sts->GetSRBVessel(1), test->vessel("RSRB"));
    EXPECT_EQ(sts->GetSRBVessel(5), test->vessel("RSRB"));  // any other booster number is booster 1
    EXPECT_FALSE(LoggedContaining("cannot restore the attachment"));

    // A vessel of another class on a stack point is not taken for the booster.
    ASSERT_TRUE(sts->DetachChildAndUpdateMass(sts->GetSRBAttachment(1), 0.0));
    ASSERT_NE(HangCrate(*sts, "Crate", sts->GetSRBAttachment(1)), nullptr);
    EXPECT_EQ(sts->GetSRBVessel(1), nullptr);
    ASSERT_TRUE(sts->DetachChildAndUpdateMass(sts->GetTankAttachment(), 0.0));
    EXPECT_EQ(sts->GetTankVessel(), nullptr);
}

}  // namespace
}  // namespace orbiter_test
