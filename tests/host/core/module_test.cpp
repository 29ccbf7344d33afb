// Module names from class configurations, and the host's door into another module's own class.
#include <gtest/gtest.h>
#include <orvex/module_instance.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "test_support.h"

namespace fs = std::filesystem;
using orvex::host::Host;
using orvex::host::ModuleExports;
using orvex::testing::addTestVesselClass;
using orvex::testing::scenarioWith;
using orvex::testing::TestHost;

namespace {

//! True when a file of that path is mapped into the process (a library dlopen opened stays so).
bool mapped(const fs::path& file) {
    std::ifstream maps("/proc/self/maps");
    const std::string text((std::istreambuf_iterator<char>(maps)), std::istreambuf_iterator<char>());
    return text.find(file.string()) != std::string::npos;
}

}  // namespace

TEST(ModuleNames, OnlyAPlainFileNameIsAModuleName) {
    struct Case {
        const char* name;
        bool plain;
    };
    const Case cases[] = {
        {"OrvexVessel", true}, {"Orvex_SRB", true}, {"Orvex-Pad.v2", true}, {"", false},
        {".", false},          {"..", false},       {"../x", false},        {"a/../b", false},
        {"x..", false},        {"/abs/x", false},   {"a/b", false},         {"a\\b", false},
        {"\\\\srv\\x", false}, {"C:x", false},      {"C:\\x", false},       {"tab\tname", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(orvex::host::isPlainModuleName(c.name), c.plain) << '"' << c.name << '"';
}

// A class configuration that names a library outside the module directory must not get it opened:
// opening a library runs its constructors before any export is checked. Here a real module lies at
// the place each name points to.
TEST(ModuleNames, AModuleItemWithAFolderADriveOrAParentIsRefusedBeforeAnyLibraryIsOpened) {
    TestHost t;
    const fs::path escape = t.runDir() / "escape";
    fs::create_directories(escape);
    const fs::path copy = escape / "OrvexTestModule.so";
    fs::copy_file(t.host().options().moduleDir / "OrvexTestModule.so", copy);
    const std::string outside = (escape / "OrvexTestModule").string();
    const std::string upward =
        (fs::relative(escape, fs::weakly_canonical(t.host().options().moduleDir)) / "OrvexTestModule")
            .string();
    ASSERT_EQ(upward.rfind("..", 0), 0u) << upward;

    for (const std::string& name : {outside, upward, std::string("escape/OrvexTestModule"),
                                    std::string("C:OrvexTestModule"), std::string("..\\OrvexTestModule")}) {
        SCOPED_TRACE(name);
        const std::size_t mark = t.log().size();
        t.addClass("Escape", "Module = " + name + "\n");
        EXPECT_FALSE(t.load("BEGIN_VESSELS\nE:Escape\nEND\nEND_VESSELS\n"));
        EXPECT_EQ(t.host().vesselByName("E"), nullptr);
        EXPECT_EQ(t.host().findModule(name), nullptr);
        const auto lines = t.logSince(mark);
        ASSERT_EQ(lines.size(), 1u) << (lines.empty() ? "" : lines.back());
        EXPECT_EQ(lines[0], "(Host) Cannot create vessel \"E\" of class \"Escape\": module name \"" + name +
                                "\" is refused: a module is named without a folder, a drive or \"..\"");
    }
    EXPECT_FALSE(mapped(copy));
    EXPECT_FALSE(t.logContains("Loaded module"));
}

namespace instance {

class Probe : public VESSEL2 {
  public:
    using VESSEL2::VESSEL2;
    int answer = 42;
};

class Stranger : public VESSEL2 {
  public:
    using VESSEL2::VESSEL2;
    char bytes[4] = {};
};

void* probeInstance(VESSEL* v) {
    return dynamic_cast<Probe*>(v);
}
void* refuseAll(VESSEL*) {
    return nullptr;
}

ModuleExports exports(VESSEL* (*create)(OBJHANDLE, int), void* (*instanceOf)(VESSEL*)) {
    ModuleExports m;
    m.ovcInit = create;
    m.ovcExit = [](VESSEL* v) { delete v; };
    m.instance = instanceOf;
    return m;
}

VESSEL* newProbe(OBJHANDLE h, int fm) {
    return new Probe(h, fm);
}
VESSEL* newStranger(OBJHANDLE h, int fm) {
    return new Stranger(h, fm);
}

}  // namespace instance

// A vessel whose class name is a module's own is taken as that module's object only when that
// module made it and takes it as its own: one of another module, of none, of a module without
// the export or one that refuses it is absent, logged once per vessel and module.
TEST(ModuleInstance, AClassNameServedByAnotherModuleOrByNoneIsNoInstance) {
    TestHost t;
    t.host().registerLinkedModule("ProbeModule",
                                  instance::exports(instance::newProbe, instance::probeInstance));
    t.host().registerLinkedModule("OtherModule", instance::exports(instance::newStranger, nullptr));
    t.host().registerLinkedModule("SilentModule", instance::exports(instance::newProbe, nullptr));
    t.host().registerLinkedModule("RefusingModule",
                                  instance::exports(instance::newProbe, instance::refuseAll));
    t.addClass("Probe", "Module = ProbeModule\n");
    t.addClass("Other", "Module = OtherModule\n");
    t.addClass("Plain", "Mass = 10\n");
    t.addClass("Silent", "Module = SilentModule\n");
    t.addClass("Refusing", "Module = RefusingModule\n");
    ASSERT_TRUE(t.load(
        scenarioWith({{"P", "Probe"}, {"O", "Other"}, {"N", "Plain"}, {"S", "Silent"}, {"R", "Refusing"}})));

    auto* p = orvex::ModuleInstance<instance::Probe>(t.vessel("P"), "ProbeModule");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->answer, 42);

    struct Case {
        const char* vessel;
        const char* module;
        const char* why;
    };
    const Case refused[] = {
        {"O", "ProbeModule", "it is served by module OtherModule"},
        {"N", "ProbeModule", "its class configuration names no module"},
        {"S", "SilentModule", "the module exports no orvexInstance"},
        {"R", "RefusingModule", "the module does not take it as its own"},
        {"P", "OtherModule", "it is served by module ProbeModule"},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.vessel);
        const std::size_t mark = t.log().size();
        for (int asked = 0; asked < 3; ++asked)
            EXPECT_EQ(orvexGetModuleInstance(t.vessel(c.vessel), c.module), nullptr);
        const auto lines = t.logSince(mark);
        ASSERT_EQ(lines.size(), 1u);
        const VESSEL* v = t.vessel(c.vessel);
        EXPECT_EQ(lines[0], std::string("(Host) orvexGetModuleInstance: vessel \"") + c.vessel +
                                "\" of class \"" + v->GetClassName() + "\" is no object of module " +
                                c.module + " (" + c.why + "); it is taken as absent");
    }
    // Once per vessel and module: a vessel asked of another module is logged again.
    const std::size_t mark = t.log().size();
    EXPECT_EQ(orvexGetModuleInstance(t.vessel("O"), "SilentModule"), nullptr);
    EXPECT_EQ(t.logSince(mark).size(), 1u);

    EXPECT_EQ(orvexGetModuleInstance(nullptr, "ProbeModule"), nullptr);
    EXPECT_EQ(orvexGetModuleInstance(t.vessel("P"), nullptr), nullptr);
    t.step();
}

// The pointer asked about is matched against the host's records before it is read, so one kept
// past its vessel's end is refused rather than followed.
TEST(ModuleInstance, AnInterfaceKeptPastItsVesselIsNoInstance) {
    TestHost t;
    t.host().registerLinkedModule("ProbeModule",
                                  instance::exports(instance::newProbe, instance::probeInstance));
    t.addClass("Probe", "Module = ProbeModule\n");
    ASSERT_TRUE(t.load(scenarioWith({{"P", "Probe"}, {"Q", "Probe"}})));
    VESSEL* kept = t.vessel("P");
    ASSERT_NE(orvexGetModuleInstance(kept, "ProbeModule"), nullptr);
    t.host().deleteVessel(*t.host().vesselByName("P"));
    EXPECT_EQ(orvexGetModuleInstance(kept, "ProbeModule"), nullptr);
    EXPECT_TRUE(t.logContains(
        "(Host) orvexGetModuleInstance: no live vessel behind the interface asked of module ProbeModule"));
}

// A caller that keeps an interface past its vessel asks with it every frame: each such pointer is
// logged once, not once per call, and the host keeps only so many of them.
TEST(ModuleInstance, AStalePointerAskedEveryFrameIsLoggedOncePerPointerAndBounded) {
    TestHost t;
    t.host().registerLinkedModule("ProbeModule",
                                  instance::exports(instance::newProbe, instance::probeInstance));
    t.addClass("Probe", "Module = ProbeModule\n");
    std::vector<std::pair<std::string, std::string>> list;
    for (int i = 0; i < 40; ++i) list.emplace_back("P" + std::to_string(i), "Probe");
    list.emplace_back("Keep", "Probe");
    ASSERT_TRUE(t.load(scenarioWith(list)));
    std::vector<VESSEL*> kept;
    for (int i = 0; i < 40; ++i) {
        kept.push_back(t.vessel("P" + std::to_string(i)));
        t.host().deleteVessel(*t.host().vesselByName("P" + std::to_string(i)));
    }
    const std::size_t mark = t.log().size();
    for (int frame = 0; frame < 3; ++frame) {
        EXPECT_EQ(orvexGetModuleInstance(kept[0], "ProbeModule"), nullptr);
        EXPECT_EQ(orvexGetModuleInstance(kept[0], "OtherModule"), nullptr);
        t.step();
    }
    EXPECT_EQ(t.logSince(mark),
              std::vector<std::string>{
                  "(Host) orvexGetModuleInstance: no live vessel behind the interface asked of module ProbeModule"});
    for (VESSEL* v : kept)
        for (int asked = 0; asked < 2; ++asked) EXPECT_EQ(orvexGetModuleInstance(v, "ProbeModule"), nullptr);
    EXPECT_EQ(t.logCount("no live vessel behind the interface"), 32);
    EXPECT_EQ(t.logCount("32 interfaces without a live vessel asked; further ones are not logged"), 1);
    EXPECT_EQ(t.host().staleInstanceAsks.size(), 32u);
    // A live vessel is still answered.
    EXPECT_NE(orvexGetModuleInstance(t.vessel("Keep"), "ProbeModule"), nullptr);
}

// The real test module, loaded from the module directory, serves a class of another module's name.
TEST(ModuleInstance, ALoadedModuleWithoutTheExportServesNoOtherModulesClass) {
    TestHost t;
    addTestVesselClass(t, "LogFrames = FALSE\n");
    ASSERT_TRUE(t.load(scenarioWith({{"A", "TestVessel"}})));
    ASSERT_NE(t.host().findModule("OrvexTestModule"), nullptr);
    EXPECT_TRUE(mapped(t.host().findModule("OrvexTestModule")->path()));
    EXPECT_EQ(t.host().findModule("OrvexTestModule")->exports().instance, nullptr);
    EXPECT_EQ(orvexGetModuleInstance(t.vessel("A"), "OrvexTestModule"), nullptr);
    EXPECT_EQ(orvexGetModuleInstance(t.vessel("A"), "OrvexVessel"), nullptr);
    EXPECT_EQ(t.logCount("is no object of module"), 2);
}
