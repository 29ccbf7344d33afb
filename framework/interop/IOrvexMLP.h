// What the orbiter's launch sequence calls on the platform its stack stands on. Implemented by
// the mobile launch platform (class "Orvex_MLP") and the SLC-6 launch site (class "Orvex_SLC6").
// The order of the operations is part of the interface between modules and must not change.
#pragma once

class IOrvexMLP {
  public:
    //! GPC start command, T-31 s: starts the platform's own countdown timer.
    virtual void OnGPCStart() = 0;
    //! T-0: releases the stack from the hold-down posts.
    virtual void OnT0() = 0;
    //! T-10 s: main-engine ignition sparks.
    virtual void ActivateSparks() = 0;
    //! Sound-suppression water on.
    virtual void ActivateSSS() = 0;

  protected:
    // Platforms are vessels the host owns; nobody deletes one through this interface.
    ~IOrvexMLP() = default;
};
