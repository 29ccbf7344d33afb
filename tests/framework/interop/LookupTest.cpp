// The published-interface lookups in a headless host, with stand-ins for the other modules'
// vessels linked in under those modules' names: which class names reach which interface, the host's
// module check for the classes one module serves, and the cross-cast landing on the right object.
#include <gtest/gtest.h>
#include <interop/Lookup.h>
#include <orvex/host.h>

#include <string>
#include <vector>

#include "core/host.h"
#include "core/module_loader.h"
#include "testing/test_host.h"

namespace {

using orvex::testing::TestHost;

//! A launch site that is platform and tower at once (the SLC-6 way), with the platform interface
//! ahead of the vessel in the object, so a lookup that took the vessel's address for the
//! interface's would call into the wrong place.
class Site : public IOrvexMLP, public VESSEL2, public IOrvexLaunchTower {
  public:
    Site(OBJHANDLE h, int f) : VESSEL2(h, f) {}
    void OnGPCStart() override { calls.push_back("OnGPCStart"); }
    void OnT0() override { calls.push_back("OnT0"); }
    void ActivateSparks() override { calls.push_back("ActivateSparks"); }
    void ActivateSSS() override { calls.push_back("ActivateSSS"); }
    void ExtendOAA() override { calls.push_back("ExtendOAA"); }
    void RetractOAA() override {}
    void HaltOAA() override {}
    void ExtendVentArm() override {}
    void RetractVentArm() override {}
    void HaltVentArm() override {}
    void AttachGH2Ventline() override {}
    void DetachGH2Ventline() override {}
    void RaiseVentHood() override {}
    void LowerVentHood() override {}
    void HaltVentHood() override {}
    void DeployGVA() override {}
    void RetractGVA() override {}
    void HaltGVA() override {}
    void DeployIAA() override {}
    void HaltIAA() override {}
    void RetractIAA() override {}
    std::vector<std::string> calls;
};

//! One object that implements the orbiter's, a booster's and the tank's interfaces, so that the
//! class name and the serving module alone decide what a lookup finds.
class Stand : public VESSEL2, public IOrvexOrbiter, public IOrvexSRB, public IOrvexTank {
  public:
    Stand(OBJHANDLE h, int f) : VESSEL2(h, f) {}
    short GetETPropellantPercent() const override { return 42; }
    bool SetLaunchMJD(double) override { return true; }
    void StartRSLS() override {}
    bool HasHydraulicPressure() const override { return true; }
    void SendPSN4() override {}
    void SetPostSeparationParams(double ignitionTime, double level, double fraction) override {
        handedOver = {ignitionTime, level, fraction};
    }
    void UseBurntTexture() override { scorched = true; }
    std::vector<double> handedOver;
    bool scorched = false;
};

//! A vessel that implements no published interface.
class Plain : public VESSEL2 {
  public:
    Plain(OBJHANDLE h, int f) : VESSEL2(h, f) {}
};

template <class T>
orvex::host::ModuleExports Exports() {
    orvex::host::ModuleExports m;
    m.ovcInit = [](OBJHANDLE h, int f) -> VESSEL* { return new T(h, f); };
    m.ovcExit = [](VESSEL* v) { delete v; };
    m.instance = [](VESSEL* v) -> void* { return dynamic_cast<T*>(v); };
    return m;
}

std::string Block(const std::string& name, const std::string& cls) {
    return name + ":" + cls + "\n  STATUS Landed Earth\n  POS -80.6 28.6\n  HEADING 0\nEND\n";
}

//! A host with the stand-ins' modules: the site and the plain vessel under names of their own, the
//! stand for the orbiter, booster and tank under the names of the modules that serve those classes
//! and under one that serves none of them.
void RegisterStandIns(TestHost& t) {
    t.host().registerLinkedModule("SiteModule", Exports<Site>());
    t.host().registerLinkedModule("PlainModule", Exports<Plain>());
    for (const char* module : {"OrvexVessel", "Orvex_SRB", "Orvex_Tank", "OtherModule"})
        t.host().registerLinkedModule(module, Exports<Stand>());
}

//! Loads one vessel "V" of class cls whose configuration names module; the vessel, or null.
VESSEL* LoadOne(TestHost& t, const std::string& cls, const std::string& module) {
    t.addClass(cls, "Module = " + module + "\n");
    EXPECT_TRUE(t.load("BEGIN_VESSELS\n" + Block("V", cls) + "END_VESSELS\n")) << t.log().back();
    return t.vessel("V");
}

TEST(LookupTest, PlatformAndTowerClassNamesReachTheirInterfacesInAnyCase) {
    struct Case {
        const char* cls;
        bool platform;
        bool tower;
    };
    const Case cases[] = {
        {"Orvex_MLP", true, false}, {"ORVEX_mlp", true, false},     {"Orvex_MLP2", false, false},
        {"Orvex_SLC6", true, true}, {"orvex_slc6", true, true},     {"Orvex_SLC6_1985", false, true},
        {"Orvex_Pad", false, true}, {"Orvex_Pad1985", false, true}, {"orvex_pad", false, true},
        {"Orvex_Pa", false, false}, {"MLP", false, false},          {"Orvex_LCC", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cls);
        TestHost t;
        RegisterStandIns(t);
        VESSEL* v = LoadOne(t, c.cls, "SiteModule");
        Site* site = t.vesselAs<Site>("V");
        ASSERT_TRUE(v && site);
        IOrvexMLP* platform = interop::AsLaunchPlatform(v);
        IOrvexLaunchTower* tower = interop::AsLaunchTower(v);
        EXPECT_EQ(platform != nullptr, c.platform);
        EXPECT_EQ(tower != nullptr, c.tower);
        if (platform) {
            EXPECT_EQ(platform, static_cast<IOrvexMLP*>(site));
        }
        if (tower) {
            EXPECT_EQ(tower, static_cast<IOrvexLaunchTower*>(site));
        }
    }
}

TEST(LookupTest, CallsThroughAFoundInterfaceReachTheVesselThatImplementsIt) {
    TestHost t;
    RegisterStandIns(t);
    VESSEL* v = LoadOne(t, "Orvex_SLC6", "SiteModule");
    Site* site = t.vesselAs<Site>("V");
    ASSERT_TRUE(v && site);
    interop::AsLaunchPlatform(v)->OnGPCStart();
    interop::AsLaunchTower(v)->ExtendOAA();
    interop::AsLaunchPlatform(v)->OnT0();
    EXPECT_EQ(site->calls, (std::vector<std::string>{"OnGPCStart", "ExtendOAA", "OnT0"}));
}

TEST(LookupTest, APlatformOrTowerClassOnAVesselWithoutTheInterfaceIsNoneAndNothingIsLogged) {
    for (const char* cls : {"Orvex_MLP", "Orvex_Pad"}) {
        SCOPED_TRACE(cls);
        TestHost t;
        RegisterStandIns(t);
        VESSEL* v = LoadOne(t, cls, "PlainModule");
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(interop::AsLaunchPlatform(v), nullptr);
        EXPECT_EQ(interop::AsLaunchTower(v), nullptr);
        EXPECT_EQ(t.logCount("orvexGetModuleInstance"), 0);
    }
}

// The orbiter's, the boosters' and the tank's classes count only on a vessel of the module that
// serves them: the same object under another module, or a class of the wrong kind, is none.
TEST(LookupTest, OrbiterBoosterAndTankAreFoundOnlyByTheirClassOnAVesselOfTheirModule) {
    struct Case {
        const char* cls;
        const char* module;
        bool orbiter;
        bool orbiterByPrefix;
        bool booster;
        bool tank;
    };
    const Case cases[] = {
        {"OrvexVessel", "OrvexVessel", true, true, false, false},
        {"orvexvessel", "OrvexVessel", true, true, false, false},
        {"OrvexVessel_STS1", "OrvexVessel", false, true, false, false},
        {"OrvexVessel", "OtherModule", false, false, false, false},
        {"Orvex_LSRB", "Orvex_SRB", false, false, true, false},
        {"Orvex_RSRB_FWC", "Orvex_SRB", false, false, true, false},
        {"Orvex_LSRB", "Orvex_Tank", false, false, false, false},
        {"Orvex_LSRB_X", "Orvex_SRB", false, false, false, false},
        {"Orvex_Tank", "Orvex_Tank", false, false, false, true},
        {"Orvex_Tank", "Orvex_SRB", false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.cls) + " of " + c.module);
        TestHost t;
        RegisterStandIns(t);
        VESSEL* v = LoadOne(t, c.cls, c.module);
        Stand* stand = t.vesselAs<Stand>("V");
        ASSERT_TRUE(v && stand);
        EXPECT_EQ(interop::AsOrbiter(v, false), c.orbiter ? static_cast<IOrvexOrbiter*>(stand) : nullptr);
        EXPECT_EQ(interop::AsOrbiter(v, true),
                  c.orbiterByPrefix ? static_cast<IOrvexOrbiter*>(stand) : nullptr);
        EXPECT_EQ(interop::AsBooster(v), c.booster ? static_cast<IOrvexSRB*>(stand) : nullptr);
        EXPECT_EQ(interop::AsTank(v), c.tank ? static_cast<IOrvexTank*>(stand) : nullptr);
        EXPECT_EQ(interop::HandOverBooster(v, 10.0, 0.5, 0.25), c.booster);
        const std::vector<double> handedOver =
            c.booster ? std::vector<double>{10.0, 0.5, 0.25} : std::vector<double>{};
        EXPECT_EQ(stand->handedOver, handedOver);
        EXPECT_EQ(interop::ScorchTank(v), c.tank);
        EXPECT_EQ(stand->scorched, c.tank);
    }
}

TEST(LookupTest, AnOrbiterClassOfAnotherModuleIsLoggedOnceHoweverOftenItIsAsked) {
    TestHost t;
    RegisterStandIns(t);
    VESSEL* v = LoadOne(t, "OrvexVessel", "OtherModule");
    ASSERT_NE(v, nullptr);
    for (int again = 0; again < 3; ++again) EXPECT_EQ(interop::AsOrbiter(v, false), nullptr);
    EXPECT_EQ(
        t.logCount("(Host) orvexGetModuleInstance: vessel \"V\" of class \"OrvexVessel\" is no object of "
                   "module OrvexVessel (it is served by module OtherModule); it is taken as absent"),
        1);
}

TEST(LookupTest, NoVesselIsNoneOfThem) {
    EXPECT_EQ(interop::AsLaunchPlatform(nullptr), nullptr);
    EXPECT_EQ(interop::AsLaunchTower(nullptr), nullptr);
    EXPECT_EQ(interop::AsOrbiter(nullptr, true), nullptr);
    EXPECT_EQ(interop::AsBooster(nullptr), nullptr);
    EXPECT_EQ(interop::AsTank(nullptr), nullptr);
    EXPECT_FALSE(interop::HandOverBooster(nullptr, 0, 0, 0));
    EXPECT_FALSE(interop::ScorchTank(nullptr));
}

}  // namespace
