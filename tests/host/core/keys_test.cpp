/*
 * Drives a test host with key presses, held keys and recorded key events, and judges the result by
 * the lines the test vessel "TV" writes to the host log. Pressed keys arrive as buffered down and
 * up callbacks, held keys as one direct callback per frame. Chord text is parsed without any host.
 * The playback test records in one host, carries the file's text over in a string and replays it
 * in a second.
 */
#include <gtest/gtest.h>

#include "core/key_names.h"
#include "test_support.h"

using orvex::host::parseKeyChord;
using orvex::testing::addTestVesselClass;
using orvex::testing::callbackLines;
using orvex::testing::scenarioWith;
using orvex::testing::TestHost;

TEST(Keys, BufferedKeysReachTheFocusVesselWithTheirModifiers) {
    TestHost t;
    addTestVesselClass(t, "LogFrames = FALSE\n");
    ASSERT_TRUE(t.load(scenarioWith({{"A", "TestVessel"}, {"B", "TestVessel"}})));
    const auto mark = t.log().size();
    // The right-hand control key sets the same ctrl=1 flag as a left one would. The return value
    // is separate from delivery: K returns 0 although A logs both its down and its up.
    EXPECT_EQ(t.pressKey(OAPI_KEY_J, {OAPI_KEY_RCONTROL}), 1);
    EXPECT_EQ(t.pressKey(OAPI_KEY_K, {OAPI_KEY_LSHIFT, OAPI_KEY_LALT}), 0);
    const std::vector<std::string> expected = {
        "TV A: key 36 down ctrl=1 shift=0 alt=0", "TV A: key 36 up ctrl=1 shift=0 alt=0",
        "TV A: key 37 down ctrl=0 shift=1 alt=1", "TV A: key 37 up ctrl=0 shift=1 alt=1"};
    EXPECT_EQ(callbackLines(t, mark), expected);
    EXPECT_FALSE(KEYMOD_CONTROL(t.host().keyState()));
}

TEST(Keys, HeldKeysReachTheDirectKeyCallbackEveryFrame) {
    TestHost t;
    addTestVesselClass(t, "LogFrames = FALSE\n");
    ASSERT_TRUE(t.load(scenarioWith({{"A", "TestVessel"}})));
    t.keyDown(OAPI_KEY_NUMPAD1);
    t.step(3);
    // Clearing the key in the callback's copy keeps it held for the next frame.
    EXPECT_EQ(t.logCount("TV A: direct NUMPAD1 held"), 3);
    t.keyUp(OAPI_KEY_NUMPAD1);
    t.step(2);
    EXPECT_EQ(t.logCount("TV A: direct NUMPAD1 held"), 3);
}

TEST(Keys, KeyNamesAndChords) {
    struct Case {
        const char* text;
        DWORD key;
        std::vector<DWORD> mods;
    };
    // Since "+" both joins a chord and ends a key name, "CTRL+NUMPAD+" has to give CTRL and
    // "NUMPAD+", not an empty last part. Modifier names without a side stand for the left-hand
    // keys, and case is ignored.
    const Case cases[] = {
        {"J", OAPI_KEY_J, {}},
        {"ctrl+b", OAPI_KEY_B, {OAPI_KEY_LCONTROL}},
        {"SHIFT+ALT+UP", OAPI_KEY_UP, {OAPI_KEY_LSHIFT, OAPI_KEY_LALT}},
        {"NUMPAD+", OAPI_KEY_ADD, {}},
        {"CTRL+NUMPAD+", OAPI_KEY_ADD, {OAPI_KEY_LCONTROL}},
        {"NUMPAD*", OAPI_KEY_MULTIPLY, {}},
        {"ESC", 1, {}},
        {"F1", 59, {}},
        {"F2", 60, {}},
        {",", OAPI_KEY_COMMA, {}},
    };
    for (const Case& c : cases) {
        auto chord = parseKeyChord(c.text);
        ASSERT_TRUE(chord) << c.text;
        EXPECT_EQ(chord->key, c.key) << c.text;
        EXPECT_EQ(chord->modifiers, c.mods) << c.text;
    }
    EXPECT_FALSE(parseKeyChord("CTRL+NOPE"));
    EXPECT_FALSE(parseKeyChord(""));
}

TEST(Playback, RecordedEventsReplayAtTheirTimes) {
    std::string events;
    {
        TestHost t;
        addTestVesselClass(t, "LogFrames = FALSE\n");
        ASSERT_TRUE(t.load(scenarioWith({{"A", "TestVessel"}})));
        t.runFor(0.5);
        t.pressKey(OAPI_KEY_J);
        t.runFor(0.5);
        t.pressKey(OAPI_KEY_J, {OAPI_KEY_LCONTROL});
        ASSERT_EQ(t.host().recordedEvents().size(), 2u);
        EXPECT_EQ(t.host().recordedEvents()[0].simt, 0.5);
        EXPECT_EQ(t.host().recordedEvents()[1].event, "CTRL J");
        ASSERT_TRUE(t.host().writeRecordedEvents("events.txt"));
        events = t.readFile("events.txt");
    }
    EXPECT_EQ(events, "0.500000\tA\tTEST\tJ\n1.000000\tA\tTEST\tCTRL J\n");
    TestHost t;
    addTestVesselClass(t, "LogFrames = FALSE\n");
    t.writeFile("Events/run.txt", events + "garbage line\n");
    ASSERT_TRUE(t.load(scenarioWith({{"A", "TestVessel"}})));
    ASSERT_TRUE(t.host().startPlayback("Events/run.txt"));
    EXPECT_TRUE(t.logContains("line 3: expected TIME<tab>VESSEL<tab>TYPE<tab>EVENT"));
    EXPECT_TRUE(t.host().inPlayback());
    // Running 0.1 s past the last event at 1.0 lets playback end by itself.
    t.runFor(1.1);
    EXPECT_TRUE(t.logContains("TV A: playback simt=0.500 event_t=0.500 type=TEST event=J playback=1"));
    EXPECT_TRUE(t.logContains("TV A: playback simt=1.000 event_t=1.000 type=TEST event=CTRL J playback=1"));
    EXPECT_FALSE(t.host().inPlayback());
    EXPECT_FALSE(t.host().startPlayback("Events/none.txt"));
}
