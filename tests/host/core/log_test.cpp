// The host log file holds every line the host keeps, in order, whenever it is read: lines logged
// while a load, a frame or a save runs wait for its end and are written together.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "test_support.h"

using orvex::testing::addTestVesselClass;
using orvex::testing::scenarioWith;
using orvex::testing::TestHost;

namespace {
//! Logs from its save, which the test vessel does not.
struct SavingVessel : VESSEL2 {
    using VESSEL2::VESSEL2;
    void clbkSaveState(FILEHANDLE scn) override {
        oapiWriteLog("(Saving) state saved");
        VESSEL2::clbkSaveState(scn);
    }
};

std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& l : lines) text += l + "\n";
    return text;
}
}  // namespace

TEST(LogFile, HoldsEveryLineAtTheEndOfEachLoadFrameAndSave) {
    TestHost t;
    addTestVesselClass(t);  // the test vessel logs each callback
    t.host().registerLinkedModule(
        "Saving", {nullptr, nullptr, [](OBJHANDLE h, int fm) -> VESSEL* { return new SavingVessel(h, fm); },
                   [](VESSEL* v) { delete v; }});
    t.addClass("SavingVessel", "Module = Saving\n");
    const struct {
        const char* what;
        std::function<void()> act;
    } stages[] = {
        {"a load",
         [&] {
             ASSERT_TRUE(t.load(scenarioWith({{"A", "TestVessel"}, {"S", "SavingVessel"}})));
         }},
        {"a frame", [&] { t.step(); }},
        {"frames", [&] { t.step(3); }},
        {"a save", [&] { EXPECT_FALSE(t.save().empty()); }},
        {"a line between them", [&] { oapiWriteLog("(Test) between frames"); }},
        {"a second load",
         [&] {
             ASSERT_TRUE(t.load(scenarioWith({{"C", "TestVessel"}})));
         }},
        {"a frame after it", [&] { t.step(); }},
    };
    for (const auto& stage : stages) {
        const std::size_t before = t.log().size();
        stage.act();
        EXPECT_GT(t.log().size(), before) << stage.what << " logged nothing to look for";
        EXPECT_EQ(t.readFile("orvex.log"), joined(t.log())) << "after " << stage.what;
    }
}
