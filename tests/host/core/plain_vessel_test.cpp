// Plain vessels (a class configuration without a module): their attachment points from the
// configuration, and the lines the host refuses.
#include <gtest/gtest.h>
#include <orvex/oapi.h>

#include <string>

#include "test_support.h"

using orvex::testing::scenarioWith;
using orvex::testing::TestHost;

namespace {

TEST(PlainVessel, AttachmentKeysMakeThePointsInOrderAndBadOnesAreLoggedAndSkipped) {
    TestHost t;
    t.addClass("Cargo",
               "Mass = 500\nSize = 2\n"
               "Attachment1 = P 0 -1 0  0 -1 0  0 0 1  XS\n"
               "Attachment2 = C 0 1 0  0 1 0  0 0 1  G\n"
               "Attachment3 = P 0 0 0  0 0 0  0 0 1  ZERO\n"  // no direction
               "Attachment4 = P 0 0 0  0 1 0  0 2 0  SAME\n"  // rotation along the direction
               "Attachment5 = X 0 0 0  0 1 0  0 0 1  KIND\n"
               "Attachment6 = P 0 0 nan  0 1 0  0 0 1  NAN\n"
               "Attachment7 = P 0 0 1  0 1 0  0 0 1  LAST\n"
               "Attachment9 = P 0 0 2  0 1 0  0 0 1  AFTERGAP\n");
    ASSERT_TRUE(t.load(scenarioWith({{"Box", "Cargo"}})));
    VESSEL* box = t.vessel("Box");
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(box->AttachmentCount(true), 2u);
    EXPECT_STREQ(box->GetAttachmentId(box->GetAttachmentHandle(true, 0)), "XS");
    EXPECT_STREQ(box->GetAttachmentId(box->GetAttachmentHandle(true, 1)), "LAST");
    ASSERT_EQ(box->AttachmentCount(false), 1u);
    VECTOR3 pos, dir, rot;
    ASSERT_TRUE(box->GetAttachmentParams(box->GetAttachmentHandle(false, 0), pos, dir, rot));
    EXPECT_DOUBLE_EQ(pos.y, 1.0);
    EXPECT_DOUBLE_EQ(dir.y, 1.0);
    for (const char* bad : {"Attachment3", "Attachment4", "Attachment5", "Attachment6"})
        EXPECT_EQ(t.logCount(std::string("Plain vessel: ") + bad + " "), 1) << bad;
}

}  // namespace

namespace {

// A plain vessel made while the simulation runs has its class's mass, size and inertia, as one the
// scenario made does; it had the host's defaults (1000 kg) before.
TEST(PlainVessel, AVesselMadeWhileRunningHasItsClassMassSizeAndInertia) {
    TestHost t;
    t.addClass("Cargo", "Mass = 500\nSize = 2.5\nInertia = 1.5 1.5 1.2\n");
    ASSERT_TRUE(t.load(scenarioWith({{"Box", "Cargo"}})));
    VESSEL* box = t.vessel("Box");
    ASSERT_NE(box, nullptr);
    VESSELSTATUS2 st;
    box->GetStatusEx(&st);
    OBJHANDLE made = oapiCreateVesselEx("Made", "Cargo", &st);
    ASSERT_NE(made, nullptr);
    VESSEL* v = oapiGetVesselInterface(made);
    for (VESSEL* each : {box, v}) {
        EXPECT_DOUBLE_EQ(each->GetEmptyMass(), 500.0) << each->GetName();
        EXPECT_DOUBLE_EQ(each->GetSize(), 2.5) << each->GetName();
        VECTOR3 pmi;
        each->GetPMI(pmi);
        EXPECT_DOUBLE_EQ(pmi.z, 1.2) << each->GetName();
    }
}

}  // namespace
