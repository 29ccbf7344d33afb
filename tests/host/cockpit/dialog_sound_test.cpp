/*
 * Checks how the host handles sound calls and dialogs, using a probe vessel that comes from a
 * linked module. The fixture loads a scenario with one vessel, P1; the tests then make API calls
 * and compare the return values with what the cockpit host reports and has recorded. The sound
 * tests advance simulation time to see a wave end or keep looping. The dialog tests pass a log as
 * the dialog's context, and the dialog procedure writes the messages it handles into that log.
 */
#include <gtest/gtest.h>
#include <orvex/host.h>

#include <cstring>
#include <fstream>

#include "cockpit/cockpit_host.h"
#include "probe_vessel.h"
#include "testing/test_host.h"

namespace {

using orvex::host::ModuleExports;
using orvex::testing::scenarioWith;
using orvex::testing::TestHost;

class WithProbe : public ::testing::Test {
  protected:
    // Sound stays off unless a derived fixture asks for it, as SoundOn does. The registered module
    // name has to match the Module line of the class, and the class name has to match the one in
    // the scenario. The check on loading is an EXPECT because a fatal ASSERT cannot be used in a
    // constructor.
    explicit WithProbe(bool sound = false) {
        t.host().settings.soundEnabled = sound;
        t.host().registerLinkedModule("CockpitProbe",
                                      ModuleExports{probe::init, probe::exit, probe::create, probe::destroy});
        t.addClass("Probe", "Module = CockpitProbe\n");
        EXPECT_TRUE(t.load(scenarioWith({{"P1", "Probe"}})));
        p = t.vesselAs<probe::ProbeVessel>("P1");
    }
    orvex::host::cockpit::CockpitHost& cockpit() { return t.host().cockpit(); }
    TestHost t;
    probe::ProbeVessel* p = nullptr;
};

// ---- sound ----

using SoundOff = WithProbe;

TEST_F(SoundOff, ConnectGivesMinusOneAndEveryCallIsStillRecorded) {
    EXPECT_EQ(ConnectToOrbiterSoundDLL(p->GetHandle()), -1);
    EXPECT_FALSE(RequestLoadVesselWave3(-1, 1, "RSS_Rotation.wav", 4));
    EXPECT_FALSE(PlayVesselWave3(-1, 1, LOOP, 255));
    EXPECT_FALSE(IsPlayingVesselWave3(-1, 1));
    // IsPlayingVesselWave3 leaves no entry, so the four calls above give three records: connect,
    // load and play.
    const auto& calls = cockpit().soundCalls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].call, "connect");
    EXPECT_EQ(calls[0].vessel, "P1");
    EXPECT_FALSE(calls[0].accepted);
    EXPECT_EQ(calls[2].call, "play");
    EXPECT_FALSE(calls[2].accepted);
}

class SoundOn : public WithProbe {
  protected:
    SoundOn() : WithProbe(true) {}
};

TEST_F(SoundOn, WavesPlayOnceForTheirLengthOrLoopedUntilStopped) {
    const int id = ConnectToOrbiterSoundDLL(p->GetHandle());
    ASSERT_NE(id, -1);
    EXPECT_EQ(ConnectToOrbiterSoundDLL(nullptr), -1);
    EXPECT_TRUE(SetMyDefaultWaveDirectory("Sound\\_CustomVesselsSounds\\OrvexVessel\\"));
    // A real wave file of 0.5 s (8000 bytes per second, 4000 bytes of data) under that directory.
    std::string wav(44, '\0');
    std::memcpy(&wav[0], "RIFF", 4);
    std::memcpy(&wav[8], "WAVEfmt ", 8);
    const unsigned rate = 8000, size = 4000;
    // In the usual 44-byte wave header, byte 28 starts the byte rate and byte 40 the data size.
    // Both are little-endian, so copying the integers directly relies on a little-endian machine.
    std::memcpy(&wav[28], &rate, 4);
    std::memcpy(&wav[40], &size, 4);
    t.writeFile("Sound/_CustomVesselsSounds/OrvexVessel/short.wav", wav + std::string(size, '\0'));
    EXPECT_TRUE(RequestLoadVesselWave3(id, 3, "short.wav", 1));
    EXPECT_TRUE(RequestLoadVesselWave3(id, 4, "APU_continues.wav", 3));  // no file: the default length
    EXPECT_TRUE(SoundOptionOnOff3(id, 7, false));

    EXPECT_FALSE(IsPlayingVesselWave3(id, 3));
    EXPECT_FALSE(PlayVesselWave3(id, 9));  // no wave in that slot
    EXPECT_TRUE(PlayVesselWaveOBSound3(id, 3, NOLOOP, 255));
    EXPECT_TRUE(PlayVesselWave3(id, 4, LOOP, 255));
    EXPECT_TRUE(IsPlayingVesselWave3(id, 3));
    t.runFor(0.6);
    EXPECT_FALSE(IsPlayingVesselWave3(id, 3));
    EXPECT_TRUE(IsPlayingVesselWave3(id, 4));
    // After this step wave 4 has run 0.6 s longer than the default length, so only looping can
    // keep it playing.
    t.runFor(cockpit().settings.defaultWaveLength_s);
    EXPECT_TRUE(IsPlayingVesselWave3(id, 4));
    EXPECT_TRUE(StopVesselWave3(id, 4));
    EXPECT_FALSE(IsPlayingVesselWave3(id, 4));

    // The record lists what would have been heard, with the simulation time of each call.
    const auto& calls = cockpit().soundCalls();
    auto stop = std::find_if(calls.begin(), calls.end(), [](const auto& c) { return c.call == "stop"; });
    ASSERT_NE(stop, calls.end());
    EXPECT_EQ(stop->slot, 4);
    EXPECT_GT(stop->simt, 2.5);
    // Refused calls take up places in the record too. Two connects, the directory, two loads, the
    // option and the refused play of slot 9 fill 0 to 6, so 7 is the play of slot 3, made before
    // time advanced.
    EXPECT_NEAR(calls[7].simt, 0.0, 1e-12);
    EXPECT_EQ(calls[7].call, "play");
    EXPECT_EQ(calls[7].a, NOLOOP);
    EXPECT_EQ(calls[7].b, 255);
}

// ---- dialogs ----

struct DialogLog {
    std::vector<std::string> messages;
    HWND dialog = nullptr;
};

// WM_INITDIALOG brings the log in lp; later messages get it from the dialog's context. Without a
// log the message is answered with 0 and not recorded.
INT_PTR padProc(HWND hDlg, UINT msg, WPARAM wp, LPARAM lp) {
    auto* log = static_cast<DialogLog*>(msg == WM_INITDIALOG ? reinterpret_cast<void*>(lp)
                                                             : oapiGetDialogContext(hDlg));
    if (log == nullptr) return 0;
    switch (msg) {
        case WM_INITDIALOG:
            log->messages.push_back("init");
            return 1;
        case WM_SHOWWINDOW:
            log->messages.push_back("show");
            SetWindowText(GetDlgItem(hDlg, 1005), "RBUS");
            ShowWindow(GetDlgItem(hDlg, 1006), SW_HIDE);
            return oapiDefDialogProc(hDlg, msg, wp, lp);
        case WM_COMMAND:
            log->messages.push_back("command " + std::to_string(LOWORD(wp)));
            // The command is logged before the dialog closes, so "destroy" follows it in the log.
            // IDCANCEL is 2, which gives the entry "command 2".
            if (LOWORD(wp) == IDCANCEL) {
                oapiCloseDialog(hDlg);
                return 1;
            }
            return 1;
        case WM_DESTROY:
            log->messages.push_back("destroy");
            return 0;
    }
    return oapiDefDialogProc(hDlg, msg, wp, lp);
}

using Dialogs = WithProbe;

TEST_F(Dialogs, ATemplateOpensAndItsButtonsCanBePressed) {
    DialogLog log;
    HWND dlg = oapiOpenDialogEx(probe::moduleInstance(), 101, padProc, DLG_CAPTIONCLOSE, &log);
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(log.messages, (std::vector<std::string>{"init", "show"}));
    EXPECT_EQ(dlg->w, 221);
    EXPECT_EQ(dlg->h, 240);
    EXPECT_EQ(dlg->font, "MS Shell Dlg");
    ASSERT_NE(GetDlgItem(dlg, 1003), nullptr);
    EXPECT_EQ(GetDlgItem(dlg, 1003)->text, "PARK position");
    EXPECT_EQ(GetDlgItem(dlg, 1005)->text, "RBUS");
    EXPECT_EQ(GetDlgItem(dlg, 4242), nullptr);
    EXPECT_EQ(oapiGetDialogContext(dlg), &log);

    EXPECT_TRUE(cockpit().pressDialogButton(dlg, 1003));
    EXPECT_FALSE(cockpit().pressDialogButton(dlg, 1006));  // hidden
    EXPECT_FALSE(cockpit().pressDialogButton(dlg, 1008));  // static text
    EXPECT_FALSE(cockpit().pressDialogButton(dlg, 9999));
    // A template that is already open is refused a second time, and the first dialog stays
    // registered. The log compared below therefore has no second "init", and no commands from the
    // refused presses.
    EXPECT_EQ(oapiOpenDialogEx(probe::moduleInstance(), 101, padProc, DLG_CAPTIONCLOSE, &log), nullptr);
    EXPECT_EQ(cockpit().findDialog(101), dlg);

    EXPECT_TRUE(cockpit().pressDialogButton(dlg, IDCANCEL));
    EXPECT_EQ(log.messages,
              (std::vector<std::string>{"init", "show", "command 1003", "command 2", "destroy"}));
    EXPECT_FALSE(cockpit().isDialog(dlg));
    EXPECT_EQ(oapiCloseDialog(dlg), 0);
    EXPECT_FALSE(cockpit().pressDialogButton(dlg, 1003));
}

TEST_F(Dialogs, MissingTemplatesFailWithASystemErrorCode) {
    DialogLog log;
    // Clearing the code first makes sure that a nonzero value below comes from the failed open and
    // not from an earlier call.
    SetLastError(0);
    EXPECT_EQ(oapiOpenDialogEx(probe::moduleInstance(), 777, padProc, 0, &log), nullptr);
    EXPECT_NE(GetLastError(), 0u);
    EXPECT_EQ(oapiOpenDialogEx(nullptr, 101, padProc, 0, &log), nullptr);
    EXPECT_EQ(oapiOpenDialogEx(probe::moduleInstance(), 101, nullptr, 0, &log), nullptr);
    EXPECT_TRUE(log.messages.empty());
    // The second template of the probe (the SLC-6 one) opens too.
    HWND slc6 = oapiOpenDialogEx(probe::moduleInstance(), 102, padProc, DLG_CAPTIONCLOSE, &log);
    ASSERT_NE(slc6, nullptr);
    EXPECT_EQ(GetDlgItem(slc6, 1039)->text, "Halt");
    // The dialog holds a pointer to the local log, and the host in the fixture outlives that log,
    // so the dialog is closed before the test returns.
    EXPECT_EQ(oapiCloseDialog(slc6), 1);
}

TEST_F(Dialogs, CustomControlsRegisterAndUnregisterAsRecordedCalls) {
    // The entry comes from probe::init; probe::exit, which unregisters, has not run at this point.
    EXPECT_EQ(cockpit().customControlCalls(), (std::vector<std::string>{"register CockpitProbe"}));
}

}  // namespace
