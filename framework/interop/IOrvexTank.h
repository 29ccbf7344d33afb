// What the orbiter calls on the external tank, a vessel of another module. Implemented by the tank
// class (class "Orvex_Tank").
#pragma once

class IOrvexTank {
  public:
    //! At booster separation: the tank shows its scorched texture from then on.
    virtual void UseBurntTexture() = 0;

  protected:
    // Tanks are vessels the host owns; nobody deletes one through this interface.
    ~IOrvexTank() = default;
};
