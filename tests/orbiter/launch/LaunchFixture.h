// An orbiter on the launch road: three engine controllers whose computer units are scripted stand-ins
// (they kick their watchdogs, vote the command registers and send data records with a status word and
// chamber pressure), powered controllers and engine interface units, and helpers to reach the
// main-engine operating program and the launch sequencer.
#pragma once

#include <gtest/gtest.h>
#include <orvex/oapi.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Atlantis.h"
#include "gpcsw/RSLS_old.h"
#include "gpcsw/SSME_SOP.h"
#include "gpcsw/SimpleGPCSystem.h"
#include "mps/ComputerInterfaceElectronics.h"
#include "mps/DigitalComputerUnit.h"
#include "mps/EIU.h"
#include "mps/EngineFixture.h"
#include "mps/SSME.h"
#include "mps/SSMEController.h"

namespace launch_test {

// Engine status words: phase in bits 9-11, mode in bits 12-14.
constexpr std::uint16_t StatusWord(int phase, int mode) {
    return static_cast<std::uint16_t>(phase << 9 | mode << 12);
}
constexpr std::uint16_t kReady = StatusWord(2, 5);         // 0x5400
constexpr std::uint16_t kNotReady = StatusWord(2, 4);      // 0x4400
constexpr std::uint16_t kStart = StatusWord(3, 1);         // 0x1600
constexpr std::uint16_t kMainstage = StatusWord(4, 1);     // 0x1800
constexpr std::uint16_t kShutdown = StatusWord(5, 0);      // 0x0A00
constexpr std::uint16_t kPostShutdown = StatusWord(6, 0);  // 0x0C00

//! A computer unit that stands in for the controller software: healthy watchdogs, a voted command word
//! per step, and a record with the unit's time, channel, status word and chamber pressure on both ports.
class ScriptedUnit : public mps::DigitalComputerUnit {
  public:
    ScriptedUnit(int channel, mps::SSMEController* controller)
        : mps::DigitalComputerUnit(channel, controller, 1) {}

    void Boot() override {
        if (!kicking) return;
        if (!reset_) {
            for (int n = 0; n < mps::ComputerInterfaceElectronics::WATCHDOGS; ++n) cie_->ResetWatchdog(n);
            reset_ = true;
        }
        for (int n = 0; n < mps::ComputerInterfaceElectronics::WATCHDOGS; ++n) cie_->KickWatchdog(n);
        const std::uint16_t word = Vote();
        if (word != 0) {
            words.push_back(word);
            if (onCommand) onCommand(word, time_);
        }
        if (onStep) onStep(time_);
        std::array<std::uint16_t, mps::DATA_RECORD_WORDS> record{};
        const double stamp = time_ + stampOffset_s;
        double seconds = std::floor(stamp);
        double fraction = std::floor((stamp - seconds) * 10000.0 + 0.5);
        if (fraction >= 10000.0) {
            seconds += 1.0;
            fraction = 0.0;
        }
        record[0] = static_cast<std::uint16_t>(seconds);
        record[1] = static_cast<std::uint16_t>(fraction);
        record[2] = static_cast<std::uint16_t>(channel_);
        record[3] = status;
        record[5] =
            static_cast<std::uint16_t>(std::floor(pc_pct * dps::SSME_SOP::PC_COUNTS_PER_PERCENT + 0.5));
        if (sendPrimary) controller_->VIE_SendPrimaryData(record.data(), channel_);
        if (sendSecondary) {
            // The secondary path may carry another status, to show which record was decoded.
            record[3] = secondaryStatus ? secondaryStatus : status;
            controller_->VIE_SendSecondaryData(record.data(), channel_);
        }
    }

    //! Two of the three command registers agreeing.
    std::uint16_t Vote() const {
        std::array<std::uint16_t, 3> r{};
        for (int c = 1; c <= 3; ++c) r[static_cast<std::size_t>(c - 1)] = controller_->VIE_ReadCommand(c);
        if (r[0] == r[1] || r[0] == r[2]) return r[0];
        if (r[1] == r[2]) return r[1];
        return 0;
    }

    std::uint16_t status = kReady;
    std::uint16_t secondaryStatus = 0;  //!< 0: same as the primary
    double pc_pct = 0.0;
    double stampOffset_s = 0.0;  //!< added to the time stamp of both records
    bool kicking = true;         //!< false: the computer has stopped
    bool sendPrimary = true;
    bool sendSecondary = true;
    std::vector<std::uint16_t> words;  //!< voted command words, in order
    std::function<void(std::uint16_t, double)> onCommand;
    std::function<void(double)> onStep;

  private:
    bool reset_ = false;
};

//! A sequencer that records the platform and booster events with the time to launch they came at, and
//! answers the hydraulic-pressure question as the test says.
class RecordingRSLS : public dps::RSLS_old {
  public:
    using dps::RSLS_old::RSLS_old;
    struct Event {
        std::string name;
        double T;
    };
    std::vector<Event> events;
    bool hydraulics = true;

    const Event* Find(const std::string& name) const {
        for (const Event& e : events)
            if (e.name == name) return &e;
        return nullptr;
    }
    int Count(const std::string& name) const {
        int n = 0;
        for (const Event& e : events) n += e.name == name;
        return n;
    }

  protected:
    void SignalGPCStart() override { Record("GPC start"); }
    void StartSparks() override { Record("sparks"); }
    void SignalT0() override { Record("T0"); }
    void IgniteSRBs() override { Record("SRB ignition"); }
    void TriggerLiftOff() override {
        Record("lift-off");
        dps::RSLS_old::TriggerLiftOff();
    }
    bool HasHydraulicPressure() const override { return hydraulics; }

  private:
    void Record(const std::string& name) { events.push_back({name, GetTimeToLaunch()}); }
};

class LaunchFixture : public mps_test::EngineFixture {
  protected:
    //! An orbiter in the major mode, with scripted units in every controller channel and every
    //! controller supply powered (the engine interface units are powered by panel O17's defaults).
    Atlantis* LoadInMode(unsigned int majorMode, const std::string& lines = "") {
        sts = Load("OPS " + std::to_string(majorMode) + "\n" + lines);
        if (sts == nullptr) return nullptr;
        InstallLaunchSoftware();
        for (unsigned short e = 1; e <= 3; ++e) {
            for (int c : {mps::CHANNEL_A, mps::CHANNEL_B}) {
                auto unit = std::make_unique<ScriptedUnit>(c, &Controller(e));
                units[e - 1u][static_cast<std::size_t>(c)] = unit.get();
                Controller(e).SetComputerUnit(c, std::move(unit));
            }
            ControllerPower(e, true, true);
        }
        return sts;
    }

    //! Adds the operating program, then the sequencer, to the container when it does not create them
    //! itself, and realizes the sequencer as post-creation would.
    void InstallLaunchSoftware() {
        dps::SimpleGPCSystem* gpc = sts->GetGPCSystem();
        auto has = [gpc](const std::string& name) {
            for (const auto& software : gpc->GetAllSoftware())
                if (software->GetIdentifier() == name) return true;
            return false;
        };
        if (has("SSME_SOP") && has("RSLS_old")) return;
        gpc->AddSoftware(std::make_unique<dps::SSME_SOP>(gpc));
        gpc->AddSoftware(std::make_unique<dps::RSLS_old>(gpc));
        for (const auto& software : gpc->GetAllSoftware())
            if (software->GetIdentifier() == "RSLS_old") software->Realize();
    }

    mps::SSMEController& Controller(unsigned short e) const { return *sts->GetSSME(e)->GetController(); }
    mps::EIU& EIU(unsigned short e) const { return *sts->GetEIU(e); }
    //! Channel A's unit of engine e, which stands for the engine in status and pressure.
    ScriptedUnit& Unit(unsigned short e, int channel = mps::CHANNEL_A) const {
        return *units[e - 1u][static_cast<std::size_t>(channel)];
    }
    //! Sets the status word (and pressure) both channels of engine e report.
    void Report(unsigned short e, std::uint16_t status, double pc_pct) {
        for (int c : {mps::CHANNEL_A, mps::CHANNEL_B}) {
            Unit(e, c).status = status;
            Unit(e, c).pc_pct = pc_pct;
        }
    }
    void ReportAll(std::uint16_t status, double pc_pct) {
        for (unsigned short e = 1; e <= 3; ++e) Report(e, status, pc_pct);
    }

    void ControllerPower(unsigned short e, bool a, bool b) {
        static const char* const bundles[] = {"SSMEC_R2_SWITCHES", "SSMEL_R2_SWITCHES", "SSMER_R2_SWITCHES"};
        SetLine(bundles[e - 1u], 0, a);
        SetLine(bundles[e - 1u], 1, b);
    }
    //! Line 0..2 of the interface units' AC bundle, as panel O17 drives it.
    void EIUPower(int line, bool on) {
        sts->GetBundleManager()
            ->CreateBundle(mps::EIU::POWER_BUNDLE, mps::EIU::POWER_LINES)
            ->SetVoltage(static_cast<unsigned short>(line), on ? 5.0f : 0.0f);
    }

    dps::SSME_SOP& SOP() const {
        return *dynamic_cast<dps::SSME_SOP*>(sts->GetGPCSystem()->FindSoftware("SSME_SOP"));
    }
    dps::RSLS_old& RSLS() const {
        return *dynamic_cast<dps::RSLS_old*>(sts->GetGPCSystem()->FindSoftware("RSLS_old"));
    }
    //! The command word the operating program sent engine e in the last frame (0 for none): the
    //! registers keep it until the controller's next step.
    std::uint16_t Sent(unsigned short e) const { return Controller(e).VIE_ReadCommand(3); }
    //! Steps frames and collects the words sent to engine e in each (0 for none).
    std::vector<std::uint16_t> StepAndCollect(unsigned short e, int frames) {
        std::vector<std::uint16_t> words;
        for (int i = 0; i < frames; ++i) {
            test->step();
            words.push_back(Sent(e));
        }
        return words;
    }
    std::array<std::array<ScriptedUnit*, 2>, 3> units{};
};

}  // namespace launch_test
