// A launch-site vessel's link to another vessel it works with over many frames (the orbiter, the
// launch tower). The host may delete that vessel at any time (a script, another module, the
// user), and the object behind its interface goes with it, so no interface pointer is kept from
// one use to the next: the link keeps the vessel's handle and name and asks the host again at each
// use. The name is compared too, because the host may give a deleted vessel's handle to a vessel
// created later; the conversion (interop/Lookup.h: the class test, the host's module check where
// one module serves the class, and the cross-cast) then runs on that live interface only.
//
// The vessel is looked for once, by Bind: one not found then stays absent, and one that has gone
// since is logged once, by the first use that misses it, and stays absent, as if never found.
// The host's roster stamp (orvex/vessel_roster.h) tells when a vessel was made or deleted since
// the last use: only then is the host asked again. A use allocates nothing; one with no change
// since the last costs one call to the host.
#pragma once

#include <orvex/host.h>
#include <orvex/vessel_roster.h>
#include <strings.h>

#include <string>

namespace launchsite {

template <class T>
class VesselLink {
  public:
    //! The object of the wanted kind behind a live vessel interface; null for any other vessel.
    using Convert = T* (*)(VESSEL* vessel);

    //! role names the vessel in the log line ("orbiter", "tower").
    VesselLink(const char* role, Convert convert) : role_(role), convert_(convert) {}

    //! Looks for the vessel of that name (any case); false, and absent from then on, when there is
    //! none or it is not of the wanted kind.
    bool Bind(const std::string& name) {
        handle_ = nullptr;
        name_.clear();
        resolvedAt_ = 0;
        OBJHANDLE h = name.empty() ? nullptr : oapiGetVesselByName(name.c_str());
        VESSEL* v = h ? oapiGetVesselInterface(h) : nullptr;
        if (v && convert_(v)) {
            handle_ = h;
            name_ = v->GetName();
        }
        return handle_ != nullptr;
    }

    //! The vessel's object, asked of the host afresh; null when none was bound or it has gone. The
    //! first call that finds it gone logs "(where) owner: role "name" no longer exists; taken as
    //! absent".
    T* Get(const VESSEL& owner, const char* where) {
        if (!handle_) return nullptr;
        if (T* object = Resolve()) return object;
        oapiWriteLogV("(%s) %s: %s \"%s\" no longer exists; taken as absent", where, owner.GetName(), role_,
                      name_.c_str());
        handle_ = nullptr;
        return nullptr;
    }

    //! The vessel is bound and still there; nothing is logged.
    bool Present() const { return Resolve() != nullptr; }

  private:
    T* Resolve() const {
        if (!handle_) return nullptr;
        const unsigned long long stamp = orvexVesselRosterStamp();
        if (stamp == resolvedAt_) return resolved_;
        VESSEL* v = oapiGetVesselInterface(handle_);
        resolved_ = v && strcasecmp(v->GetName(), name_.c_str()) == 0 ? convert_(v) : nullptr;
        resolvedAt_ = stamp;
        return resolved_;
    }

    const char* role_;
    Convert convert_;
    OBJHANDLE handle_ = nullptr;
    std::string name_;                           //!< the vessel's own name, as bound
    mutable T* resolved_ = nullptr;              //!< what the last lookup found
    mutable unsigned long long resolvedAt_ = 0;  //!< the roster stamp it was made at; 0: none yet
};

}  // namespace launchsite
