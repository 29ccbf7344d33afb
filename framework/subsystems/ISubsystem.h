// The interface shared by subsystems and cockpit components: realize, step, scenario and names.
//
// Step arguments: simulation time simT [s], step length simDT [s], modified Julian date mjd.
#pragma once

#include <orvex/types.h>

#include <string>

class ISubsystem {
  public:
    //! The per-frame hooks a director or panel broadcasts.
    enum Hook {
        HOOK_PRE_STEP,
        HOOK_POST_STEP,
        HOOK_PROPAGATE,
        HOOK_SUB_PRE_STEP,
        HOOK_SUB_PROPAGATE,
        HOOK_SUB_POST_STEP,
        HOOK_COUNT
    };

    virtual ~ISubsystem() = default;

    //! The part's hook is the base's, which does nothing: the base marks it so when it runs, and the
    //! broadcasts leave the part out of that hook from then on (subsystems/HookList.h). An override
    //! therefore never calls the base's hook.
    bool IdleHook(Hook hook) const { return (idleHooks_ & (1u << hook)) != 0; }
    //! How many idle marks any part has made so far: a broadcast in which it did not change has no part
    //! to leave out.
    static unsigned long IdleMarks() { return idleMarks_; }

    //! Called once every part of the vessel exists: find or create bundles and connect ports here.
    virtual void Realize() = 0;
    virtual void OnPreStep(double simT, double simDT, double mjd) = 0;
    virtual void OnPostStep(double simT, double simDT, double mjd) = 0;
    virtual void OnPropagate(double simT, double simDT, double mjd) = 0;
    //! A scenario line offered to this part; true when it took the line.
    virtual bool OnParseLine(const char* line) = 0;
    //! Writes the part's scenario lines (the body of its block).
    virtual void OnSaveState(FILEHANDLE scn) const = 0;
    //! The name with its owner, for log lines and block headers.
    virtual const std::string& GetQualifiedIdentifier() const = 0;
    //! The part's own name, unique among its siblings.
    virtual const std::string& GetIdentifier() const = 0;

  protected:
    void MarkIdleHook(Hook hook) {
        const unsigned bit = 1u << hook;
        if ((idleHooks_ & bit) != 0) return;
        idleHooks_ |= bit;
        ++idleMarks_;
    }

  private:
    unsigned idleHooks_ = 0;
    static inline unsigned long idleMarks_ = 0;
};
