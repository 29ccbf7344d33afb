// Attachments: a child rides rigidly on its parent's point and leaves with the point's velocity.
#include <functional>

#include "physics_fixture.h"

namespace orvex::physics_test {
namespace {

class AttachmentTest : public PhysicsTest {
  protected:
    void SetUp() override {
        const double r0 = earth::kRadius + 300e3;
        const VECTOR3 vel{0, 0, std::sqrt(earth::kMu / r0)};
        ASSERT_TRUE(t.load(vessels({{"P", "Craft", freeState(_V(r0, 0, 0), vel)},
                                    {"C", "Craft", freeState(_V(r0, 0, 100), vel)},
                                    {"D", "Craft", freeState(_V(r0, 0, 200), vel)}})));
    }
    VECTOR3 globalPoint(Craft& c, ATTACHMENTHANDLE a, VECTOR3* dir = nullptr) {
        VECTOR3 pos, d, rot, g;
        c.GetAttachmentParams(a, pos, d, rot);
        c.Local2Global(pos, g);
        if (dir) c.GlobalRot(d, *dir);
        return g;
    }
};

TEST_F(AttachmentTest, ChildSitsOnTheParentPointAndFollowsItsMotion) {
    Craft &p = craft("P"), &c = craft("C");
    ASSERT_TRUE(p.AttachChild(c.GetHandle(), p.childPoint, c.parentPoint));
    EXPECT_EQ(p.GetAttachmentStatus(p.childPoint), c.GetHandle());
    EXPECT_EQ(c.GetAttachmentStatus(c.parentPoint), p.GetHandle());
    p.SetAngularVel(_V(0.02, 0.01, 0.05));
    for (int i = 0; i < 500; ++i) {
        t.step();
        if (i % 100) continue;
        VECTOR3 dp, dc;
        const VECTOR3 gp = globalPoint(p, p.childPoint, &dp);
        const VECTOR3 gc = globalPoint(c, c.parentPoint, &dc);
        ASSERT_LT(dist(gp, gc), 1e-6);
        ASSERT_NEAR(dotp(dp, dc), -1.0, 1e-12);  // directions opposed
    }
    // Moving the parent's point moves the child with it.
    p.SetAttachmentParams(p.childPoint, _V(0, 1, 6), _V(0, 0, 1), _V(0, 1, 0));
    EXPECT_LT(dist(globalPoint(p, p.childPoint), globalPoint(c, c.parentPoint)), 1e-6);
    // The child's mass is not the parent's.
    EXPECT_DOUBLE_EQ(p.GetMass(), 1500);
}

// Only the points that hold a child move one; a point given back or deleted moves its child no more.
TEST_F(AttachmentTest, ChildrenFollowTheirPointsOnlyWhileThePointsHoldThem) {
    Craft &p = craft("P"), &c = craft("C"), &d = craft("D");
    // A second point for a child before the first, and a spare one, so the list order is not the
    // order the points take their children in.
    ATTACHMENTHANDLE side = p.CreateAttachment(false, _V(0, 3, 0), _V(0, 1, 0), _V(0, 0, 1), "XS");
    p.CreateAttachment(false, _V(3, 0, 0), _V(1, 0, 0), _V(0, 1, 0), "XT");
    auto follows = [&](Craft& child, ATTACHMENTHANDLE point) {
        return dist(globalPoint(p, point), globalPoint(child, child.parentPoint)) < 1e-6;
    };
    auto turnsAlone = [&](Craft& child) {  // its rate is its own, not the parent's
        VECTOR3 w;
        child.GetAngularVel(w);
        return length(w) < 1e-12;
    };
    ASSERT_TRUE(p.AttachChild(d.GetHandle(), side, d.parentPoint));
    ASSERT_TRUE(p.AttachChild(c.GetHandle(), p.childPoint, c.parentPoint));
    p.SetAngularVel(_V(0.02, 0.01, 0.05));
    t.step(20);
    EXPECT_TRUE(follows(c, p.childPoint));
    EXPECT_TRUE(follows(d, side));

    ASSERT_TRUE(p.DetachChild(p.childPoint));
    c.SetAngularVel(_V(0, 0, 0));
    t.step(20);
    EXPECT_TRUE(turnsAlone(c));
    EXPECT_FALSE(follows(c, p.childPoint));
    EXPECT_TRUE(follows(d, side));

    ASSERT_TRUE(p.DelAttachment(side));
    d.SetAngularVel(_V(0, 0, 0));
    t.step(20);
    EXPECT_TRUE(turnsAlone(d));

    ASSERT_TRUE(p.AttachChild(c.GetHandle(), p.childPoint, c.parentPoint));
    t.step(20);
    EXPECT_TRUE(follows(c, p.childPoint));
    EXPECT_FALSE(turnsAlone(c));
    EXPECT_TRUE(turnsAlone(d));
}

// The child's place on its parent is worked out from both points: it follows every change of
// either point, each vessel's centre of mass and the point the child hangs on.
TEST_F(AttachmentTest, AChildSitsOnItsParentsPointAfterEitherPointChanges) {
    struct Case {
        const char* what;
        std::function<void(Craft& parent, Craft& child)> change;
    };
    const Case cases[] = {
        {"parent's point",
         [](Craft& p, Craft&) {
             p.SetAttachmentParams(p.childPoint, _V(0, 1, 6), _V(0, 0, 1), _V(0, 1, 0));
         }},
        {"child's point",
         [](Craft&, Craft& c) {
             c.SetAttachmentParams(c.parentPoint, _V(0, 0.5, -2), _V(0, 0, -1), _V(1, 0, 0));
         }},
        {"parent's centre", [](Craft& p, Craft&) { p.ShiftCentreOfMass(_V(0.3, 0, 0.2)); }},
        {"child's centre", [](Craft&, Craft& c) { c.ShiftCentreOfMass(_V(0, 0.4, 0)); }},
        {"another point of the child",
         [](Craft& p, Craft& c) {
             ATTACHMENTHANDLE side = c.CreateAttachment(true, _V(1, 0, 0), _V(1, 0, 0), _V(0, 1, 0), "XS");
             ASSERT_TRUE(p.DetachChild(p.childPoint));
             ASSERT_TRUE(p.AttachChild(c.GetHandle(), p.childPoint, side));
             c.parentPoint = side;
         }},
    };
    Craft &p = craft("P"), &c = craft("C");
    ASSERT_TRUE(p.AttachChild(c.GetHandle(), p.childPoint, c.parentPoint));
    p.SetAngularVel(_V(0.02, 0.01, 0.05));
    for (const Case& k : cases) {  // one after the other, each on what the ones before left
        SCOPED_TRACE(k.what);
        t.step(5);
        k.change(p, c);
        t.step(5);
        VECTOR3 dp, dc;
        EXPECT_LT(dist(globalPoint(p, p.childPoint, &dp), globalPoint(c, c.parentPoint, &dc)), 1e-6);
        EXPECT_NEAR(dotp(dp, dc), -1.0, 1e-12);
    }
}

TEST_F(AttachmentTest, AttachRefusesTakenPointsLoopsAndBadHandles) {
    Craft &p = craft("P"), &c = craft("C"), &d = craft("D");
    ASSERT_TRUE(p.AttachChild(c.GetHandle(), p.childPoint, c.parentPoint));
    EXPECT_FALSE(p.AttachChild(d.GetHandle(), p.childPoint, d.parentPoint));  // point taken
    EXPECT_FALSE(d.AttachChild(c.GetHandle(), d.childPoint, c.parentPoint));  // child already held
    EXPECT_FALSE(c.AttachChild(p.GetHandle(), c.childPoint, p.parentPoint) &&
                 d.AttachChild(c.GetHandle(), d.childPoint, c.parentPoint));
    EXPECT_FALSE(d.AttachChild(p.GetHandle(), p.childPoint, p.parentPoint));  // point of another vessel
    EXPECT_FALSE(d.AttachChild(nullptr, d.childPoint, c.parentPoint));
    EXPECT_FALSE(d.DetachChild(d.childPoint));  // nothing on it
    EXPECT_FALSE(d.DetachChild(nullptr));
}

TEST_F(AttachmentTest, ChainThatWouldCloseALoopIsRefused) {
    Craft &p = craft("P"), &c = craft("C");
    ASSERT_TRUE(p.AttachChild(c.GetHandle(), p.childPoint, c.parentPoint));
    EXPECT_FALSE(c.AttachChild(p.GetHandle(), c.childPoint, p.parentPoint));
}

TEST_F(AttachmentTest, DetachedChildKeepsThePointVelocityPlusTheSeparationVelocity) {
    Craft &p = craft("P"), &c = craft("C");
    ASSERT_TRUE(p.AttachChild(c.GetHandle(), p.childPoint, c.parentPoint));
    t.step(50);
    VECTOR3 vp, dirP;
    p.GetGlobalVel(vp);
    globalPoint(p, p.childPoint, &dirP);
    ASSERT_TRUE(p.DetachChild(p.childPoint, 2.0));
    EXPECT_EQ(p.GetAttachmentStatus(p.childPoint), nullptr);
    VECTOR3 vc;
    c.GetGlobalVel(vc);
    EXPECT_LT(length(vc - (vp + dirP * 2.0)), 1e-9);
    t.runFor(10.0);
    VECTOR3 gp, gc;
    p.GetGlobalPos(gp);
    c.GetGlobalPos(gc);
    EXPECT_NEAR(dist(gp, gc), 6.0 + 20.0, 0.2);  // 6 m apart at release, 2 m/s for 10 s
}

TEST_F(AttachmentTest, LinkIsSavedAndRestoredBeforeTheFirstStep) {
    Craft &p = craft("P"), &c = craft("C");
    ASSERT_TRUE(p.AttachChild(c.GetHandle(), p.childPoint, c.parentPoint));
    t.step(3);
    const std::string first = t.save();
    EXPECT_NE(first.find("ATTACHED 0:0,P"), std::string::npos) << first;
    orvex::testing::TestHost t2;
    t2.addClass("Craft", "Module = OrvexPhysicsTestCraft\n");
    t2.host().registerLinkedModule("OrvexPhysicsTestCraft", craftModule());
    ASSERT_TRUE(t2.load(first));
    Craft* p2 = t2.vesselAs<Craft>("P");
    Craft* c2 = t2.vesselAs<Craft>("C");
    ASSERT_TRUE(p2 && c2);
    EXPECT_EQ(p2->GetAttachmentStatus(p2->childPoint), c2->GetHandle());
    VECTOR3 a, b;
    c.GetGlobalPos(a);
    c2->GetGlobalPos(b);
    EXPECT_LT(dist(a, b), 1e-6);
    EXPECT_EQ(t2.save(), first);
}

}  // namespace
}  // namespace orvex::physics_test

namespace orvex::physics_test {
namespace {

TEST_F(PhysicsTest, ChildRidesOnALandedParentThatIsPlacedAnewEveryFrame) {
    ASSERT_TRUE(t.load(vessels({{"P", "Craft", "  STATUS Landed Earth\n  POS -80.6 28.6\n  HEADING 0\n"},
                                {"C", "Craft", "  STATUS Landed Earth\n  POS -80.5 28.6\n  HEADING 0\n"}})));
    Craft &p = craft("P"), &c = craft("C");
    ASSERT_TRUE(p.AttachChild(c.GetHandle(), p.childPoint, c.parentPoint));
    EXPECT_TRUE(c.GetFlightStatus() & FLIGHTSTATUS_LANDED);
    for (int i = 0; i < 200; ++i) {
        VESSELSTATUS2 st;
        p.GetStatusEx(&st);
        st.surf_lng += 2e-7;  // about 1.2 m per frame to the east
        st.surf_hdg = 90 * RAD;
        p.DefSetStateEx(&st);
        t.step();
        VECTOR3 a, b, pos, dir, rot;
        p.GetAttachmentParams(p.childPoint, pos, dir, rot);
        p.Local2Global(pos, a);
        c.GetAttachmentParams(c.parentPoint, pos, dir, rot);
        c.Local2Global(pos, b);
        ASSERT_LT(dist(a, b), 1e-6) << "frame " << i;
    }
    // The child faces where the parent faces: east.
    EXPECT_NEAR(c.GetYaw(), 90 * RAD, 1e-5);  // 6 m east of the parent: meridians converge
}

}  // namespace
}  // namespace orvex::physics_test

namespace orvex::physics_test {
namespace {

TEST_F(PhysicsTest, StackHeldOnALandedPlatformFliesAwayOnceReleased) {
    ASSERT_TRUE(t.load(vessels({{"Pad", "Craft", "  STATUS Landed Earth\n  POS -80.6 28.6\n  HEADING 0\n"},
                                {"Stack", "Craft",
                                 "  STATUS Landed Earth\n  POS -80.6 28.6\n  HEADING 0\n"
                                 "  ATTACHED 0:0,Pad\n"}})));
    Craft &pad = craft("Pad"), &stack = craft("Stack");
    ASSERT_EQ(pad.GetAttachmentStatus(pad.childPoint), stack.GetHandle());  // linked before the first step
    // Engines at twice the weight while held: burning, reporting thrust, not moving.
    THRUSTER_HANDLE eng = stack.CreateThruster(_V(0, 0, 0), _V(0, 1, 0), 1500 * 9.81 * 2, stack.tank, 3000);
    stack.SetThrusterLevel(eng, 1);
    auto onPad = [&] {  // the stack's position in the platform's frame
        VECTOR3 g, l;
        stack.GetGlobalPos(g);
        pad.Global2Local(g, l);
        return l;
    };
    const VECTOR3 before = onPad();
    t.runFor(1.0);
    EXPECT_LT(dist(before, onPad()), 1e-6);
    EXPECT_LT(stack.GetPropellantMass(stack.tank), 500 - 9.0);
    VECTOR3 F;
    EXPECT_TRUE(stack.GetThrustVector(F));
    // Release: detach, then free flight with the platform's reference body and velocity.
    ASSERT_TRUE(pad.DetachChild(pad.childPoint, 0.00001));
    VESSELSTATUS2 ps, ss;
    pad.GetStatusEx(&ps);
    stack.GetStatusEx(&ss);
    ss.status = 0;
    ss.rbody = ps.rbody;
    ss.rvel = ps.rvel;
    stack.DefSetStateEx(&ss);
    const double alt0 = stack.GetAltitude();
    t.runFor(2.0);
    EXPECT_FALSE(stack.GetFlightStatus() & FLIGHTSTATUS_LANDED);
    EXPECT_GT(stack.GetAltitude() - alt0, 10.0);
    EXPECT_LT(stack.GetGroundspeed(), 30.0);  // it rises; it is not flung off by the planet's rotation
    EXPECT_TRUE(pad.GetFlightStatus() & FLIGHTSTATUS_LANDED);
}

}  // namespace
}  // namespace orvex::physics_test
