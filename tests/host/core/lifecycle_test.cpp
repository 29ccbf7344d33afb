/*
 * Follows modules and vessels from loading to shutdown by comparing the host log, the oapi lookups
 * and the call counts of modules linked into the test itself. A scenario names classes, a class
 * configuration names a module, and the module's init, create, destroy and exit calls must come in
 * a fixed order. The oapi functions take no host and act on the newest one alive, so tests with
 * several hosts depend on the order in which these are made and closed. One step advances 0.02 s,
 * from which the frame counts and times follow.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/module_loader.h"
#include "test_support.h"
#include "test_vessel.h"

namespace fs = std::filesystem;
using orvex::host::Host;
using orvex::host::HostOptions;
using orvex::host::HostVessel;
using orvex::host::ModuleExports;
using orvex::testing::addTestVesselClass;
using orvex::testing::callbackLines;
using orvex::testing::scenarioWith;
using orvex::testing::TestHost;

TEST(Lifecycle, ScenarioVesselsAreBuiltInOrderAndPostCreatedOnceAllExist) {
    TestHost t;
    addTestVesselClass(t);
    ASSERT_TRUE(t.load(scenarioWith({{"A", "TestVessel"}, {"B", "TestVessel"}})));
    t.step();
    // A passes through construction, class caps and state loading before B is begun, yet both see
    // vessels=2 in clbkPostCreation, so a vessel may look up its neighbours there. In the frame,
    // every clbkPreStep comes before the first clbkPostStep. Frame lines show up because this
    // class is added without LogFrames = FALSE.
    const std::vector<std::string> expected = {
        "OrvexTestModule: InitModule",
        "OrvexTestModule: ovcInit A",
        "TV A: constructor fmodel=1",
        "TV A: clbkSetClassCaps string=absent int=absent float=absent bool=absent vec=absent",
        "TV A: clbkLoadStateEx",
        "TV A: end of block",
        "OrvexTestModule: ovcInit B",
        "TV B: constructor fmodel=1",
        "TV B: clbkSetClassCaps string=absent int=absent float=absent bool=absent vec=absent",
        "TV B: clbkLoadStateEx",
        "TV B: end of block",
        "TV A: clbkPostCreation vessels=2",
        "TV B: clbkPostCreation vessels=2",
        "TV A: clbkFocusChanged gained new=A old=-",
        "TV A: clbkPreStep simt=0.020000",
        "TV B: clbkPreStep simt=0.020000",
        "TV A: clbkPostStep simt=0.020000",
        "TV B: clbkPostStep simt=0.020000",
    };
    EXPECT_EQ(callbackLines(t), expected);
    // Lines of the host itself are not among those callbackLines returns, so the single load for
    // two vessels is counted apart.
    EXPECT_EQ(t.logCount("(Host) Loaded module OrvexTestModule"), 1);
}

TEST(Lifecycle, ModuleIsUnloadedAfterItsLastVesselAtShutdown) {
    // A bare Host with its own directory is used because the log must be read after the host is
    // gone. The process id in the name keeps test processes running at the same time apart.
    const fs::path dir = fs::temp_directory_path() / ("orvex-lifecycle-" + std::to_string(::getpid()));
    fs::create_directories(dir / "Config" / "Vessels");
    std::ofstream(dir / "Config" / "Vessels" / "TestVessel.cfg")
        << "Module = OrvexTestModule\nLogFrames = FALSE\n";
    {
        HostOptions o;
        o.runDir = dir;
        Host host(o);
        ASSERT_TRUE(host.loadScenarioText(scenarioWith({{"A", "TestVessel"}, {"B", "TestVessel"}})));
        host.step();
    }
    // The block above has closed the host, so the file now also holds the lines of its shutdown.
    std::ifstream in(dir / "orvex.log");
    std::vector<std::string> tail;
    bool afterFrames = false;
    for (std::string l; std::getline(in, l);) {
        if (l.find("FocusChanged") != std::string::npos)
            afterFrames = true;
        else if (afterFrames)
            tail.push_back(l);
    }
    // Vessels go in the reverse of their creation order, and ExitModule waits until the last
    // destructor has run, since the destructors are code inside that module.
    const std::vector<std::string> expected = {"OrvexTestModule: ovcExit B", "TV B: destructor",
                                               "OrvexTestModule: ovcExit A", "TV A: destructor",
                                               "OrvexTestModule: ExitModule same-handle=1"};
    EXPECT_EQ(tail, expected);
    fs::remove_all(dir);
}

TEST(Lifecycle, ClassConfigurationItemsReachSetClassCaps) {
    TestHost t;
    addTestVesselClass(
        t, "TestString = hello\nTestInt = -3\nTestFloat = 2.5\nTestBool = TRUE\nTestVec = 1 2 3\n");
    ASSERT_TRUE(t.load(scenarioWith({{"A", "TestVessel"}})));
    EXPECT_TRUE(
        t.logContains("TV A: clbkSetClassCaps string=hello int=-3 float=2.500000 bool=true "
                      "vec=1.000000,2.000000,3.000000"));
}

TEST(Lifecycle, VesselsCreatedAndDeletedDuringTheRun) {
    TestHost t;
    addTestVesselClass(t, "LogFrames = FALSE\n");
    const std::string scn =
        "BEGIN_VESSELS\n"
        "A:TestVessel\n  SPAWN_AT 0.1 C\n  KILL_AT 0.3 C\nEND\n"
        "B:TestVessel\n  DELETE_AT 0.2\nEND\n"
        "END_VESSELS\n";
    ASSERT_TRUE(t.load(scn));
    OBJHANDLE hB = oapiGetVesselByName("B");
    ASSERT_TRUE(oapiIsVessel(hB));
    EXPECT_EQ(oapiGetVesselCount(), 2u);

    const auto mark = t.log().size();
    // Five frames reach 0.1, the time at which A spawns C.
    t.runFor(0.1);
    EXPECT_EQ(oapiGetVesselCount(), 3u);
    EXPECT_EQ(oapiGetVesselByIndex(2), oapiGetVesselByName("C"));
    // C is built completely, clbkPostCreation included, before the creating call returns to A,
    // whose own line comes last. A vessel made from a status record gets clbkSetStateEx, where one
    // read from a scenario gets clbkLoadStateEx.
    const std::vector<std::string> spawn = {
        "OrvexTestModule: ovcInit C",
        "TV C: constructor fmodel=1",
        "TV C: clbkSetClassCaps string=absent int=absent float=absent bool=absent vec=absent",
        "TV C: clbkSetStateEx",
        "TV C: clbkPostCreation vessels=3",
        "TV A: spawned C ok"};
    EXPECT_EQ(callbackLines(t, mark), spawn);

    const auto mark2 = t.log().size();
    t.runFor(0.1);
    // The old handle can still be asked about after its vessel is gone; it simply no longer counts
    // as a vessel.
    EXPECT_FALSE(oapiIsVessel(hB));
    EXPECT_EQ(oapiGetVesselByName("B"), nullptr);
    EXPECT_EQ(oapiGetVesselCount(), 2u);
    // Deletion from inside a frame is deferred: B's own code goes on after oapiDeleteVessel, and
    // only later do ovcExit and the destructor run. Destroying B at once would pull the object
    // away from under its running method.
    const std::vector<std::string> selfDelete = {"TV B: deleting itself",
                                                 "TV B: still running after oapiDeleteVessel",
                                                 "OrvexTestModule: ovcExit B", "TV B: destructor"};
    EXPECT_EQ(callbackLines(t, mark2), selfDelete);

    // Six frames lead from 0.2 to 0.32, just past C's KILL_AT of 0.3.
    t.runFor(0.12);
    EXPECT_EQ(oapiGetVesselByName("C"), nullptr);
    EXPECT_EQ(oapiGetVesselCount(), 1u);
    EXPECT_TRUE(t.logContains("TV C: destructor"));
}

// What another module remembers of a vessel holds while the roster stamp stays: it changes with
// every vessel made or deleted (also one deleted from inside a frame, once it is gone) and with
// every host made or closed, and never in a frame that changes no vessel.
TEST(Lifecycle, RosterStampChangesWithEveryVesselMadeOrDeletedAndWithTheCurrentHost) {
    TestHost t;
    addTestVesselClass(t, "LogFrames = FALSE\n");
    const std::string scn =
        "BEGIN_VESSELS\n"
        "A:TestVessel\n  SPAWN_AT 0.1 C\n  KILL_AT 0.3 C\nEND\n"
        "B:TestVessel\nEND\n"
        "END_VESSELS\n";
    ASSERT_TRUE(t.load(scn));
    const unsigned long long loaded = orvexVesselRosterStamp();
    EXPECT_NE(loaded, 0u);
    // Three frames end at 0.06, before the spawn at 0.1, so the stamp has no reason to move.
    t.runFor(0.06);
    EXPECT_EQ(orvexVesselRosterStamp(), loaded);
    t.runFor(0.06);  // C made
    const unsigned long long spawned = orvexVesselRosterStamp();
    EXPECT_NE(spawned, loaded);
    // Between frames a deletion takes effect at once, so the stamp is already new without another
    // step.
    ASSERT_TRUE(oapiDeleteVessel(oapiGetVesselByName("B")));
    const unsigned long long deleted = orvexVesselRosterStamp();
    EXPECT_NE(deleted, spawned);
    t.runFor(0.1);
    EXPECT_EQ(orvexVesselRosterStamp(), deleted);
    t.runFor(0.1);  // C killed inside A's step, gone at the end of the frame
    EXPECT_EQ(oapiGetVesselByName("C"), nullptr);
    const unsigned long long killed = orvexVesselRosterStamp();
    EXPECT_NE(killed, deleted);
    {
        TestHost other;
        EXPECT_NE(orvexVesselRosterStamp(), killed);
    }
    // Closing the inner host does not bring the outer host's earlier stamp back. Data cached under
    // the old value is therefore dropped even though the outer roster is the same as before.
    EXPECT_NE(orvexVesselRosterStamp(), killed);
}

TEST(Lifecycle, DeletingTheFocusVesselMovesTheFocus) {
    TestHost t;
    addTestVesselClass(t, "LogFrames = FALSE\n");
    ASSERT_TRUE(t.load(scenarioWith({{"A", "TestVessel"}, {"B", "TestVessel"}})));
    ASSERT_EQ(oapiGetFocusObject(), oapiGetVesselByName("A"));
    EXPECT_TRUE(oapiDeleteVessel(oapiGetVesselByName("A")));
    // No step is needed: the focus has moved to B by the time the delete call returns, and B's
    // callback can still name A as the old focus.
    EXPECT_EQ(oapiGetFocusObject(), oapiGetVesselByName("B"));
    EXPECT_TRUE(t.logContains("TV B: clbkFocusChanged gained new=B old=A"));
    EXPECT_FALSE(oapiDeleteVessel(nullptr));
}

TEST(Lifecycle, LookupByNameIndexAndHandle) {
    TestHost t;
    addTestVesselClass(t, "LogFrames = FALSE\n");
    ASSERT_TRUE(t.load(scenarioWith({{"Pad", "TestVessel"}, {"Stack", "TestVessel"}})));
    // Name lookup ignores case, while GetName below returns the spelling of the scenario.
    OBJHANDLE h = oapiGetVesselByName("stack");
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(oapiGetVesselByIndex(1), h);
    EXPECT_EQ(oapiGetVesselByIndex(2), nullptr);
    EXPECT_EQ(oapiGetVesselByIndex(-1), nullptr);
    EXPECT_EQ(oapiGetObjectByName("Stack"), h);
    VESSEL* v = oapiGetVesselInterface(h);
    ASSERT_NE(v, nullptr);
    EXPECT_STREQ(v->GetName(), "Stack");
    EXPECT_STREQ(v->GetClassNameA(), "TestVessel");
    EXPECT_EQ(v->GetHandle(), h);
    // Four bytes hold three characters and the terminator, so "Stack" is cut to "Sta" rather than
    // written past the end.
    char name[4];
    oapiGetObjectName(h, name, sizeof name);
    EXPECT_STREQ(name, "Sta");
    // The buffer's address is a pointer the host never gave out as a handle. The lookup answers
    // null for it instead of treating the memory as a vessel.
    EXPECT_EQ(oapiGetVesselInterface(reinterpret_cast<OBJHANDLE>(name)), nullptr);
}

TEST(Lifecycle, AnotherModuleReachesAVesselThroughItsInterfaceAfterCheckingTheClass) {
    TestHost t;
    addTestVesselClass(t, "LogFrames = FALSE\n");
    ASSERT_TRUE(t.load("BEGIN_VESSELS\nA:TestVessel\n  COUNTER 40\nEND\nEND_VESSELS\n"));
    t.step(2);
    VESSEL* v = oapiGetVesselInterface(oapiGetVesselByName("A"));
    // The static_cast below is unchecked, so the class name has to be compared first; on a vessel
    // of another class the cast would give undefined behaviour.
    ASSERT_STREQ(v->GetClassName(), "TestVessel");
    auto* tv = static_cast<TestVesselInterface*>(v);
    // The scenario starts the counter at 40 and each of the two frames adds one.
    EXPECT_EQ(tv->Counter(), 42);
    EXPECT_EQ(tv->TimeFaults(), 0);
}

TEST(Lifecycle, ClassesThatCannotBeBuiltAreLoggedAndTheRestOfTheScenarioLoads) {
    TestHost t;
    addTestVesselClass(t, "LogFrames = FALSE\n");
    t.addClass("NoModule", "Module = OrvexNoSuchModule\n");
    t.addClass("Broken", "Module = OrvexBrokenModule\n");
    // One scenario holds a class without configuration, a missing module file, a module lacking an
    // export and a name used twice. Load reports false, but every entry is still tried.
    EXPECT_FALSE(t.load(scenarioWith({{"Good", "TestVessel"},
                                      {"X", "NoSuchClass"},
                                      {"Y", "NoModule"},
                                      {"Z", "Broken"},
                                      {"Good", "TestVessel"}})));
    EXPECT_TRUE(
        t.logContains("(Host) Cannot create vessel \"X\" of class \"NoSuchClass\": unknown vessel class (no "
                      "Config/Vessels/NoSuchClass.cfg)"));
    EXPECT_TRUE(t.logContains("Cannot create vessel \"Y\" of class \"NoModule\": module file"));
    EXPECT_TRUE(t.logContains("OrvexNoSuchModule.so not found"));
    EXPECT_TRUE(t.logContains("Cannot create vessel \"Z\" of class \"Broken\": module"));
    EXPECT_TRUE(t.logContains("lacks the export ovcExit"));
    EXPECT_TRUE(t.logContains("Cannot create vessel \"Good\" of class \"TestVessel\": the name is taken"));
    // Only the first "Good" exists; the second is refused without disturbing it. X, Y, Z and the
    // duplicate make the four load errors.
    EXPECT_EQ(oapiGetVesselCount(), 1u);
    EXPECT_EQ(t.host().loadErrors(), 4);
    t.step(3);
}

namespace linked {

// Counted across the whole process and compared with absolute values, so only one test may use
// these init and exit functions. The shared module below borrows create and destroy but brings its
// own init and exit.
int g_inits = 0;
int g_exits = 0;

class Probe : public VESSEL2 {
  public:
    using VESSEL2::VESSEL2;
    void clbkPostCreation() override { oapiWriteLog("Probe: post-creation"); }
};

void init(HINSTANCE) {
    ++g_inits;
}
void exit(HINSTANCE) {
    ++g_exits;
}
// Looks the name up through the handle, which works only because the host already knows the name
// before the vessel object exists. Returning null for "Refused" plays a module that declines to
// build a vessel; otherwise the caller owns the object until it hands it to destroy.
VESSEL* create(OBJHANDLE h, int fm) {
    char name[32];
    oapiGetObjectName(h, name, sizeof name);
    if (std::string(name) == "Refused") return nullptr;
    return new Probe(h, fm);
}
void destroy(VESSEL* v) {
    delete v;
}

}  // namespace linked

TEST(Lifecycle, ModulesLinkedIntoTheProcessAreUsedByName) {
    {
        TestHost t;
        t.host().registerLinkedModule(
            "LinkedProbe", ModuleExports{linked::init, linked::exit, linked::create, linked::destroy});
        t.addClass("Probe", "Module = LinkedProbe\n");
        // The refusal in the middle makes load report false, but P2 after it is still built, which
        // gives two post-creation lines.
        EXPECT_FALSE(t.load(scenarioWith({{"P1", "Probe"}, {"Refused", "Probe"}, {"P2", "Probe"}})));
        EXPECT_TRUE(
            t.logContains("Cannot create vessel \"Refused\" of class \"Probe\": ovcInit returned no vessel"));
        EXPECT_EQ(t.logCount("Probe: post-creation"), 2);
        EXPECT_EQ(linked::g_inits, 1);
        EXPECT_EQ(linked::g_exits, 0);
    }
    // Checked outside the block because the module is released only when its host closes.
    EXPECT_EQ(linked::g_exits, 1);
}

namespace shared {

std::vector<std::string> g_calls;  // "init"/"exit" with the host current at the call
HINSTANCE g_initHandle = nullptr;
HINSTANCE g_exitHandle = nullptr;

// Identifies the current host by the last part of its run directory, or "-" when there is none, so
// that g_calls shows on whose behalf a module call was made.
std::string currentHost() {
    return Host::current() ? Host::current()->runDir().filename().string() : "-";
}
void init(HINSTANCE h) {
    g_initHandle = h;
    g_calls.push_back("init " + currentHost());
}
void exit(HINSTANCE h) {
    g_exitHandle = h;
    g_calls.push_back("exit " + currentHost());
}

}  // namespace shared

// A module's own globals exist once per process: with two hosts alive, each with vessels of the
// module, InitModule runs once for the first and ExitModule once after the last, whichever goes
// first, and both hosts hand the module the same instance handle.
TEST(Lifecycle, TwoLiveHostsInitialiseAModuleOnceAndExitItAfterTheLastOne) {
    shared::g_calls.clear();
    const ModuleExports exports{shared::init, shared::exit, linked::create, linked::destroy};
    // A host acts while it is the newest one alive: each loads its scenario before the next is made.
    auto load = [&](TestHost& t) {
        // Each host needs its own registration, although the module behind it is initialised only
        // once in the process.
        t.host().registerLinkedModule("SharedProbe", exports);
        t.addClass("Probe", "Module = SharedProbe\n");
        addTestVesselClass(t, "LogFrames = FALSE\n");
        return t.load(scenarioWith({{"P", "Probe"}, {"T", "TestVessel"}}));
    };
    // Held by pointer so that the older host can be closed while the newer lives on; locals would
    // be destroyed in the opposite order.
    auto first = std::make_unique<TestHost>();
    ASSERT_TRUE(load(*first));
    auto second = std::make_unique<TestHost>();
    ASSERT_TRUE(load(*second));
    // The names are copied now because both hosts are gone when the last calls are compared.
    const std::string firstDir = first->runDir().filename().string();
    const std::string secondDir = second->runDir().filename().string();
    EXPECT_EQ(shared::g_calls, std::vector<std::string>{"init " + firstDir});
    EXPECT_EQ(first->host().findModule("SharedProbe")->instance(), shared::g_initHandle);
    EXPECT_EQ(second->host().findModule("SharedProbe")->instance(), shared::g_initHandle);
    EXPECT_EQ(orvex::host::moduleNameOf(shared::g_initHandle), "SharedProbe");
    // The library the class configurations load: InitModule in the first host's log only.
    EXPECT_EQ(first->logCount("OrvexTestModule: InitModule"), 1);
    EXPECT_EQ(second->logCount("OrvexTestModule: InitModule"), 0);
    EXPECT_EQ(first->host().findModule("OrvexTestModule")->instance(),
              second->host().findModule("OrvexTestModule")->instance());

    first.reset();  // the host that initialised the modules goes first
    EXPECT_EQ(shared::g_calls, std::vector<std::string>{"init " + firstDir});
    // The second host's vessels go on running after the host that initialised their module has
    // closed.
    second->step(3);
    EXPECT_FALSE(second->logContains("ExitModule"));
    second->host().deleteVessel(*second->host().vesselByName("T"));
    second->step();
    EXPECT_FALSE(second->logContains("ExitModule"));  // the host keeps its share to its end
    second.reset();
    // The exit entry names the second host, so ExitModule runs while the closing host is still the
    // current one and can still be reached from the module.
    EXPECT_EQ(shared::g_calls, (std::vector<std::string>{"init " + firstDir, "exit " + secondDir}));
    EXPECT_EQ(shared::g_exitHandle, shared::g_initHandle);

    // A host after them all initialises the module anew.
    TestHost later;
    later.host().registerLinkedModule("SharedProbe", exports);
    later.addClass("Probe", "Module = SharedProbe\n");
    ASSERT_TRUE(later.load(scenarioWith({{"P", "Probe"}})));
    // One init and exit from the first two hosts plus the new init make three; the last host is
    // still alive, so its exit is not yet there.
    EXPECT_EQ(shared::g_calls.size(), 3u);
    EXPECT_EQ(shared::g_calls.back(), "init " + later.runDir().filename().string());
}

TEST(Lifecycle, PlainHostVesselIsBuiltFromItsConfiguration) {
    TestHost t;
    // Without a Module line the host builds the vessel itself from these values, and its module
    // pointer stays null.
    t.addClass("Crate", "Mass = 2500\nSize = 3.5\nInertia = 1.5 2 2.5\n");
    ASSERT_TRUE(t.load(scenarioWith({{"Crate1", "Crate"}})));
    HostVessel* hv = t.host().vesselByName("Crate1");
    ASSERT_NE(hv, nullptr);
    EXPECT_EQ(hv->module, nullptr);
    EXPECT_EQ(hv->plainMass_kg, 2500);
    EXPECT_EQ(hv->plainSize_m, 3.5);
    EXPECT_EQ(hv->plainPMI_m2, _V(1.5, 2, 2.5));
    t.step(5);
    EXPECT_NE(t.save().find("Crate1:Crate\n"), std::string::npos);
}

TEST(Lifecycle, TheNewestLiveHostIsTheCurrentOne) {
    TestHost outer;
    outer.addClass("Crate", "Mass = 10\n");
    ASSERT_TRUE(outer.load(scenarioWith({{"Outer", "Crate"}})));
    {
        TestHost inner;
        EXPECT_EQ(Host::current(), &inner.host());
        // The outer host holds a vessel, but oapi calls see only the inner one until it closes.
        EXPECT_EQ(oapiGetVesselCount(), 0u);
    }
    EXPECT_EQ(Host::current(), &outer.host());
    EXPECT_NE(oapiGetVesselByName("Outer"), nullptr);
}

TEST(Lifecycle, CreatingVesselsBetweenFramesChecksNameClassAndRecord) {
    TestHost t;
    addTestVesselClass(t, "LogFrames = FALSE\n");
    ASSERT_TRUE(t.load(scenarioWith({{"A", "TestVessel"}})));
    VESSELSTATUS v1;
    v1.status = 1;
    OBJHANDLE h = oapiCreateVessel("B", "TestVessel", v1);
    ASSERT_NE(h, nullptr);
    EXPECT_TRUE(t.logContains("TV B: clbkSetStateEx"));
    EXPECT_TRUE(t.logContains("TV B: clbkPostCreation vessels=2"));
    // Names are unique without regard to case, so "b" collides with the existing "B".
    EXPECT_EQ(oapiCreateVessel("b", "TestVessel", v1), nullptr);
    EXPECT_TRUE(t.logContains("Cannot create vessel \"b\" of class \"TestVessel\": the name is taken"));
    EXPECT_EQ(oapiCreateVessel("C", "NoSuchClass", v1), nullptr);
    VESSELSTATUS2 wrongVersion;
    // The version field tells the host which record layout the pointer leads to, so a mismatch is
    // refused before any vessel is made.
    wrongVersion.version = 1;
    EXPECT_EQ(oapiCreateVesselEx("D", "TestVessel", &wrongVersion), nullptr);
    EXPECT_TRUE(t.logContains("Vessel \"D\": state record version 1 is not 2"));
    EXPECT_EQ(oapiGetVesselCount(), 2u);
    t.step();
    EXPECT_NE(t.save().find("B:TestVessel\n"), std::string::npos);
}

TEST(Lifecycle, VesselDeletedInsideAFrameIsNotSaved) {
    TestHost t;
    addTestVesselClass(t, "LogFrames = FALSE\n");
    ASSERT_TRUE(
        t.load("BEGIN_VESSELS\nA:TestVessel\n  DELETE_AT 0.02\nEND\nB:TestVessel\nEND\nEND_VESSELS\n"));
    // One frame reaches 0.02, A's DELETE_AT, so the save follows directly on the frame in which A
    // deleted itself.
    t.step();
    const std::string s = t.save();
    EXPECT_EQ(s.find("A:TestVessel"), std::string::npos);
    EXPECT_NE(s.find("B:TestVessel"), std::string::npos);
    EXPECT_NE(s.find("  VESSEL B\n"), std::string::npos);
}
