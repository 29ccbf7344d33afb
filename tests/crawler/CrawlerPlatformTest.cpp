// Picking up the mobile launch platform and setting it down on a pad's free "XMLP" point.
#include <orvex/keys.h>

#include <cmath>

#include "CrawlerFixture.h"

namespace crawler_test {
namespace {

class CrawlerPlatformTest : public CrawlerFixture {
  protected:
    StandInVessel* StandInVesselNamed(const std::string& name) const {
        return dynamic_cast<StandInVessel*>(HV(name)->iface);
    }
    //! Global position of the crawler's "XMLP" point plus an offset in the crawler's frame.
    VECTOR3 CrawlerPoint(const VECTOR3& offsetLocal) const {
        VECTOR3 g;
        CT()->Local2Global(_V(0, 6, 0) + offsetLocal, g);
        return g;
    }
    //! Moves a stand-in's point so that it lies at a global position.
    void MovePointTo(const std::string& name, const VECTOR3& global) {
        StandInVessel* v = StandInVesselNamed(name);
        VECTOR3 local, pos, dir, rot;
        v->Global2Local(global, local);
        v->GetAttachmentParams(v->point, pos, dir, rot);
        v->SetAttachmentParams(v->point, local, dir, rot);
    }
    OBJHANDLE Holder(const std::string& name) const {
        StandInVessel* v = StandInVesselNamed(name);
        return v->GetAttachmentStatus(v->point);
    }
};

TEST_F(CrawlerPlatformTest, PickUpNeedsThePlatformPointCloseAndLevel) {
    struct Case {
        const char* what;
        VECTOR3 offset;  //!< platform point from the crawler's point, crawler frame
        double speed;
        bool taken;
    };
    const Case cases[] = {
        {"4.88 m away, 0.4 m mismatch", _V(4.88, 0.4, 0), 0, true},
        {"4.8 m away, 0.6 m mismatch", _V(4.8, 0.6, 0), 0, false},
        {"5.1 m away", _V(0, 0, 5.1), 0, false},
        {"right under the point but moving", _V(0, 0, 0), 0.3, false},
    };
    for (const Case& c : cases) {
        Start();
        char lines[64];
        std::snprintf(lines, sizeof lines, "  VELOCITY %f\n", c.speed);
        Crawler* ct = Load(Scenario(lines, 0, 0, 0, StandIn("MLP", "Orvex_MLP", 30, 0)));
        Step();
        MovePointTo("MLP", CrawlerPoint(c.offset));
        EXPECT_EQ(KeyPress(OAPI_KEY_J), 1);
        EXPECT_EQ(ct->IsMLPAttached(), c.taken) << c.what;
        EXPECT_EQ(Holder("MLP") == HV("CT")->handle(), c.taken) << c.what;
        EXPECT_EQ(ct->GetCarriedMLP(), c.taken ? HV("MLP")->handle() : nullptr) << c.what;
        if (c.speed == 0) {
            EXPECT_TRUE(test->logContains("Valid attach string")) << c.what;
        }
    }
}

TEST_F(CrawlerPlatformTest, OnlyTheExactPlatformClassIsPickedUp) {
    test->addClass("Orvex_MLP_Spare", "Module = CrawlerTestMLP\n");
    Crawler* ct = Load(Scenario("", 0, 0, 0, StandIn("MLP", "Orvex_MLP_Spare", 30, 0)));
    Step();
    MovePointTo("MLP", CrawlerPoint({}));
    KeyPress(OAPI_KEY_J);
    EXPECT_FALSE(ct->IsMLPAttached());
    EXPECT_FALSE(test->logContains("Found MLP"));
}

TEST_F(CrawlerPlatformTest, StandaloneCrawlerNeitherCarriesNorHandlesAPlatform) {
    Crawler* ct = Load(Scenario("  STANDALONE 1\n", 0, 0, 0,
                                StandIn("MLP", "Orvex_MLP", 0, 0, 0, 0, 0, "  ATTACHED 0:0,CT\n")));
    Step();
    EXPECT_EQ(Holder("MLP"), HV("CT")->handle());
    EXPECT_FALSE(ct->IsMLPAttached());
    EXPECT_EQ(ct->GetCarriedMLP(), nullptr);
    KeyPress(OAPI_KEY_J);
    EXPECT_EQ(Holder("MLP"), HV("CT")->handle());
    EXPECT_DOUBLE_EQ(ct->GetMaxSpeed(), 0.89408);
}

TEST_F(CrawlerPlatformTest, ALoadedLinkIsRebuiltAtTheFirstStep) {
    Crawler* ct =
        Load(Scenario("", 0, 0, 0, StandIn("MLP", "Orvex_MLP", 0, 0, 0, 0, 0, "  ATTACHED 0:0,CT\n")));
    EXPECT_EQ(ct->GetCarriedMLP(), nullptr);
    Step();
    EXPECT_EQ(ct->GetCarriedMLP(), HV("MLP")->handle());
    EXPECT_EQ(ct->GetMLPAttachment(), StandInVesselNamed("MLP")->point);
    EXPECT_DOUBLE_EQ(ct->GetMaxSpeed(), 0.357632);
}

TEST_F(CrawlerPlatformTest, PickUpFromAPadThenSetDownOnIt) {
    const std::string others = StandIn("PAD", "Orvex_Pad", 3, 2) +
                               StandIn("MLP", "Orvex_MLP", 3, 2, 0, 0, 0, "  ATTACHED 0:0,PAD\n");
    Crawler* ct = Load(Scenario("  JACK_HEIGHT 0.4\n", 0, 0, 0, others));
    Step();
    // The pad holds the platform right at the crawler's point.
    MovePointTo("PAD", CrawlerPoint({}));
    Step();
    ASSERT_EQ(Holder("MLP"), HV("PAD")->handle());
    KeyPress(OAPI_KEY_J);
    ASSERT_TRUE(ct->IsMLPAttached());
    EXPECT_EQ(Holder("PAD"), nullptr);  // the pad let it go first
    EXPECT_TRUE(test->logContains("Attaching MLP"));

    // Set-down: the pad's point must lie within 5 m on the ground grid and at the carried height.
    StandInVessel* pad = StandInVesselNamed("PAD");
    struct Case {
        const char* what;
        double heightError;
        bool handedOver;
    };
    for (const Case& c : {Case{"0.3 m too high", 0.3, false}, Case{"0.2 m too high", 0.2, true}}) {
        // The point 1.5 m east and 1 m south of the pad origin, which lies 3 m east and 2 m north.
        VECTOR3 t0, t1, t2;
        pad->GetTouchdownPoints(t0, t1, t2);
        // The crawler stands on the pad's ramp: its point is carried at 6 m + jack height + ramp height A.
        const double carriedHeight = 6 + ct->GetJackHeight() + ct->GetRampHeight(0);
        const VECTOR3 p{-1.5, carriedHeight + t0.y + c.heightError, -1.0};
        VECTOR3 pos, dir, rot;
        pad->GetAttachmentParams(pad->point, pos, dir, rot);
        pad->SetAttachmentParams(pad->point, p, dir, rot);
        KeyPress(OAPI_KEY_J);
        EXPECT_EQ(Holder("MLP") == HV("PAD")->handle(), c.handedOver) << c.what;
        EXPECT_EQ(ct->IsMLPAttached(), !c.handedOver) << c.what;
    }
    EXPECT_EQ(ct->GetCarriedMLP(), nullptr);
    EXPECT_FALSE(test->logContains("ERROR"));
}

TEST_F(CrawlerPlatformTest, SetDownFindsThePointOfATurnedPadWhereItReallyIs) {
    for (double padHeading : {0.0, 90.0, 200.0}) {
        Start();
        const std::string others = StandIn("PAD", "Orvex_Pad", 2, -3, 0, 0, padHeading) +
                                   StandIn("MLP", "Orvex_MLP", 0, 0, 0, 0, 0, "  ATTACHED 0:0,CT\n");
        Crawler* ct = Load(Scenario("", 0, 0, 0, others));
        Step();
        ASSERT_TRUE(ct->IsMLPAttached());
        // The pad's point straight above (or below) the crawler's origin, at the carried height.
        StandInVessel* pad = StandInVesselNamed("PAD");
        VECTOR3 crawlerOrigin, p, pos, dir, rot, t0, t1, t2;
        ct->Local2Global(_V(0, 0, 0), crawlerOrigin);
        pad->Global2Local(crawlerOrigin, p);
        pad->GetTouchdownPoints(t0, t1, t2);
        p.y = 6 + ct->GetJackHeight() + ct->GetRampHeight(0) + t0.y;
        pad->GetAttachmentParams(pad->point, pos, dir, rot);
        pad->SetAttachmentParams(pad->point, p, dir, rot);
        KeyPress(OAPI_KEY_J);
        EXPECT_EQ(Holder("MLP"), HV("PAD")->handle()) << padHeading;
    }
}

TEST_F(CrawlerPlatformTest, SetDownNeedsAStandingCrawlerAndAFreePoint) {
    const std::string others =
        StandIn("PAD", "Orvex_Pad", 0, 0) + StandIn("MLP", "Orvex_MLP", 0, 0, 0, 0, 0, "  ATTACHED 0:0,CT\n");
    Crawler* ct = Load(Scenario("  VELOCITY 0.2\n", 0, 0, 0, others));
    StandInVessel* pad = StandInVesselNamed("PAD");
    VECTOR3 t0, t1, t2, pos, dir, rot;
    pad->GetTouchdownPoints(t0, t1, t2);
    pad->GetAttachmentParams(pad->point, pos, dir, rot);
    Step();
    pad->SetAttachmentParams(pad->point, _V(0, 6 + ct->GetJackHeight() + ct->GetRampHeight(0) + t0.y, 0), dir,
                             rot);
    KeyPress(OAPI_KEY_J);  // moving: nothing happens
    EXPECT_TRUE(ct->IsMLPAttached());
    RunFor(100);  // rolled to a stop
    ASSERT_EQ(ct->GetSpeed(), 0.0);
    // The crawler moved about 8 m north and jacked up meanwhile: the point is now out of reach.
    KeyPress(OAPI_KEY_J);
    EXPECT_TRUE(ct->IsMLPAttached());
}

}  // namespace
}  // namespace crawler_test
