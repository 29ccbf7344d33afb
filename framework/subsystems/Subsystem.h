// Subsystems and the subsystem director that owns, steps, saves and restores them.
//
// Both are templates on the vessel class (Atlantis in the orbiter module, Crawler in the crawler
// module). The director is the only owner of its subsystems and the only code that drives them.
//
// Calling order the vessel follows:
//   constructor: AddSubsystem for every subsystem (creation order = list order)
//   clbkSetClassCaps: SetClassCaps
//   clbkLoadStateEx: ParseScenarioLine for every line the vessel does not take itself
//   clbkPostCreation: RealizeAll, once, before the first step
//   every frame: PreStep from clbkPreStep, PostStep from clbkPostStep
//   clbkSaveState: SaveState
// Every broadcast calls the subsystems strictly in list order and finishes before the next begins,
// so list order decides who sees a line's new value within the same frame. A per-frame hook a
// subsystem leaves to the base (which does nothing) is not called again after its first frame
// (subsystems/HookList.h), so an override never calls the base's hook.
#pragma once

#include <orvex/oapi.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "discsignals/BoundedText.h"
#include "subsystems/HookList.h"
#include "subsystems/ISubsystem.h"
#include "subsystems/ScenarioBlocks.h"

template <class TVessel>
class SubsystemDirector;

template <class TVessel>
class Subsystem : public ISubsystem {
  public:
    Subsystem(SubsystemDirector<TVessel>* director, const std::string& name)
        : director_(director), name_(name) {}
    ~Subsystem() override = default;

    Subsystem(const Subsystem&) = delete;
    Subsystem& operator=(const Subsystem&) = delete;

    void Realize() override {}
    void OnPreStep(double, double, double) override { MarkIdleHook(HOOK_PRE_STEP); }
    void OnPostStep(double, double, double) override { MarkIdleHook(HOOK_POST_STEP); }
    void OnPropagate(double, double, double) override { MarkIdleHook(HOOK_PROPAGATE); }
    bool OnParseLine(const char*) override { return false; }
    void OnSaveState(FILEHANDLE) const override {}
    const std::string& GetQualifiedIdentifier() const override { return GetIdentifier(); }
    const std::string& GetIdentifier() const override { return name_; }

    //! One "key value" line of the subsystem's block; value starts with the separating blank, or is
    //! null when the line holds only the key.
    virtual bool OnParseKeyValue(const char*, const char*) { return false; }
    //! Sub-step hooks, with the time and length of a sub-step of at most 0.04 s.
    virtual void OnSubPreStep(double, double, double) { MarkIdleHook(HOOK_SUB_PRE_STEP); }
    virtual void OnSubPropagate(double, double, double) { MarkIdleHook(HOOK_SUB_PROPAGATE); }
    virtual void OnSubPostStep(double, double, double) { MarkIdleHook(HOOK_SUB_POST_STEP); }
    //! Reads the block body after the "@SUBSYSTEM" line up to "@ENDSUBSYSTEM"; false at the end of the
    //! vessel's lines.
    virtual bool OnReadState(FILEHANDLE scn);
    virtual void OnSetClassCaps() {}
    //! True: every block line goes whole to OnParseLine instead of being split into key and value.
    virtual bool ParsesWholeLines() const { return false; }

    TVessel* GetVessel() const { return director_->GetVessel(); }

  protected:
    SubsystemDirector<TVessel>* director_;

  private:
    std::string name_;
};

template <class TVessel>
class SubsystemDirector {
  public:
    explicit SubsystemDirector(TVessel* vessel) : vessel_(vessel) {}
    virtual ~SubsystemDirector();

    SubsystemDirector(const SubsystemDirector&) = delete;
    SubsystemDirector& operator=(const SubsystemDirector&) = delete;

    virtual TVessel* GetVessel() const { return vessel_; }

    //! Appends the subsystem and returns it for the caller's shortcut; a null one is refused (null,
    //! logged).
    template <class T>
    T* AddSubsystem(std::unique_ptr<T> subsystem);
    bool ExistsSubsystem(const std::string& name) const { return FindSubsystem(name) != nullptr; }
    //! The first subsystem of exactly that name, or null.
    Subsystem<TVessel>* FindSubsystem(const std::string& name) const;
    bool RealizeAll();
    //! The class configuration is not passed on.
    void SetClassCaps(FILEHANDLE cfg);
    bool PreStep(double simT, double simDT, double mjd);
    //! Sub-steps of at most kMaxSubStep over the frame, then OnPropagate and OnPostStep over the frame.
    bool PostStep(double simT, double simDT, double mjd);
    //! One "@SUBSYSTEM" block per subsystem, in list order.
    bool SaveState(FILEHANDLE scn) const;
    //! A "@SUBSYSTEM" header hands its block to the named subsystem (or skips it) and returns false, so
    //! the vessel passes the line on to the host; any other line is offered to every subsystem's
    //! OnParseLine until one takes it (true).
    bool ParseScenarioLine(FILEHANDLE scn, const char* line);
    bool PlaybackEvent(double, double, const char*, const char*) { return false; }

    //! [s] longest sub-step of PostStep.
    static constexpr double kMaxSubStep = 0.04;
    //! [s] a rest of the frame shorter than this is not stepped (rounding of the sub-step times).
    static constexpr double kMinSubStep = 1e-9;

  private:
    using Hook = ISubsystem::Hook;
    template <class Call>
    void Broadcast(Hook hook, Call&& call) {
        hooks_[hook].Run(subsystems_, hook, call);
    }

    TVessel* vessel_;
    std::vector<std::unique_ptr<Subsystem<TVessel>>> subsystems_;
    fw::HookList<Subsystem<TVessel>> hooks_[ISubsystem::HOOK_COUNT];
};

template <class TVessel>
bool Subsystem<TVessel>::OnReadState(FILEHANDLE scn) {
    char* line = nullptr;
    std::string key;
    while (oapiReadScenario_nextline(scn, line)) {
        if (fw::StartsWithNoCase(line, "@ENDSUBSYSTEM")) return true;
        if (ParsesWholeLines()) {
            OnParseLine(line);
        } else {
            const char* value = fw::SplitKeyValue(line, key);
            OnParseKeyValue(key.c_str(), value);
        }
    }
    return false;
}

template <class TVessel>
SubsystemDirector<TVessel>::~SubsystemDirector() {
    // First to last, as they were added.
    for (auto& subsystem : subsystems_) subsystem.reset();
}

template <class TVessel>
template <class T>
T* SubsystemDirector<TVessel>::AddSubsystem(std::unique_ptr<T> subsystem) {
    if (subsystem == nullptr) {
        oapiWriteLog("(SubsystemDirector::AddSubsystem) Attempt to add NULL pointer.");
        return nullptr;
    }
    T* added = subsystem.get();
    subsystems_.push_back(std::move(subsystem));
    for (auto& hook : hooks_) hook.Reset();
    fw::WriteLog(256, "Added subsystem %s.", added->GetQualifiedIdentifier().c_str());
    return added;
}

template <class TVessel>
Subsystem<TVessel>* SubsystemDirector<TVessel>::FindSubsystem(const std::string& name) const {
    for (const auto& subsystem : subsystems_) {
        if (subsystem->GetIdentifier() == name) return subsystem.get();
    }
    return nullptr;
}

template <class TVessel>
bool SubsystemDirector<TVessel>::RealizeAll() {
    for (const auto& subsystem : subsystems_) subsystem->Realize();
    return true;
}

template <class TVessel>
void SubsystemDirector<TVessel>::SetClassCaps(FILEHANDLE) {
    for (const auto& subsystem : subsystems_) subsystem->OnSetClassCaps();
}

template <class TVessel>
bool SubsystemDirector<TVessel>::PreStep(double simT, double simDT, double mjd) {
    Broadcast(ISubsystem::HOOK_PRE_STEP, [&](Subsystem<TVessel>& s) { s.OnPreStep(simT, simDT, mjd); });
    return true;
}

template <class TVessel>
bool SubsystemDirector<TVessel>::PostStep(double simT, double simDT, double mjd) {
    const double end = simT + simDT;
    // Sub-step times are counted from the frame start, not summed, so they carry no drift.
    for (long k = 0;; ++k) {
        const double t = simT + static_cast<double>(k) * kMaxSubStep;
        const double left = end - t;
        if (left < kMinSubStep) break;
        const double dt = left <= kMaxSubStep ? left : kMaxSubStep;
        Broadcast(ISubsystem::HOOK_SUB_PRE_STEP, [&](Subsystem<TVessel>& s) { s.OnSubPreStep(t, dt, mjd); });
        Broadcast(ISubsystem::HOOK_SUB_PROPAGATE,
                  [&](Subsystem<TVessel>& s) { s.OnSubPropagate(t, dt, mjd); });
        Broadcast(ISubsystem::HOOK_SUB_POST_STEP,
                  [&](Subsystem<TVessel>& s) { s.OnSubPostStep(t, dt, mjd); });
    }
    Broadcast(ISubsystem::HOOK_PROPAGATE, [&](Subsystem<TVessel>& s) { s.OnPropagate(simT, simDT, mjd); });
    Broadcast(ISubsystem::HOOK_POST_STEP, [&](Subsystem<TVessel>& s) { s.OnPostStep(simT, simDT, mjd); });
    return true;
}

template <class TVessel>
bool SubsystemDirector<TVessel>::SaveState(FILEHANDLE scn) const {
    for (const auto& subsystem : subsystems_) {
        // A name with a blank is quoted so that the reader gets it back whole.
        const std::string& id = subsystem->GetQualifiedIdentifier();
        const char* quote = id.find(' ') != std::string::npos ? "\"" : "";
        const std::string header = fw::BoundedFormat(400, "@SUBSYSTEM %s%s%s", quote, id.c_str(), quote);
        oapiWriteLog(header.c_str());
        oapiWriteLine(scn, header.c_str());
        subsystem->OnSaveState(scn);
        const std::string end =
            fw::BoundedFormat(400, "@ENDSUBSYSTEM\t\t;%s", subsystem->GetQualifiedIdentifier().c_str());
        oapiWriteLog(end.c_str());
        oapiWriteLine(scn, end.c_str());
    }
    return true;
}

template <class TVessel>
bool SubsystemDirector<TVessel>::ParseScenarioLine(FILEHANDLE scn, const char* line) {
    if (!fw::StartsWithNoCase(line, "@SUBSYSTEM")) {
        for (const auto& subsystem : subsystems_) {
            if (subsystem->OnParseLine(line)) return true;
        }
        return false;
    }

    fw::WriteLog(400, "%s", line);
    // The name follows "@SUBSYSTEM" and one separator character.
    std::string name;
    if (std::strlen(line) > 11) fw::ReadQuotedName(line + 11, 399, name);

    if (Subsystem<TVessel>* subsystem = FindSubsystem(name)) {
        subsystem->OnReadState(scn);
    } else {
        oapiWriteLog("Skip block");
        fw::SkipBlock(scn, "@ENDSUBSYSTEM");
    }
    return false;
}
