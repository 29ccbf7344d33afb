// Overhead panel O6: the controls of the five general purpose computers (guarded power and output
// switches, initial-program-load push buttons, mode switches, with their talkbacks), the IPL source
// selector, the two star-tracker door control switches with their door talkbacks, and the left
// glareshield flood-light switch.
//
// Lines (every line not named for a position is reset in it):
//   "O6_GPC1".."O6_GPC5" (column n): 0 power OFF, 1 output BACKUP, 2 output TERMINATE, 3 IPL button
//   held, 4 mode RUN, 5 mode HALT; "O6_IPL" 0 MMU1, 1 MMU2; "FMCA_STARTRACKER" 0, 1 system 1 CLOSE,
//   OPEN, 4, 5 system 2 CLOSE, OPEN.
// No subsystem reads these lines yet: the star-tracker door motors are not commanded from this panel
// and the door and computer talkbacks have no inputs, so they show their unpowered flags.
// "L GLRSHLD FLOOD" takes no clicks and drives no line; its position is still saved.
// A closed cover lies over its switch and comes first in the list, so the first click on a guarded
// switch opens the cover; the open cover's rectangle moves above the switch.
// Saved state: switch and cover positions in the panel's "@PANEL" block; every switch drives its
// lines from its (restored) position when the panel is realized.
#pragma once

#include <vc/AtlantisVC.h>

#include <array>

namespace vc {

class PanelO6 : public AtlantisPanel {
  public:
    static constexpr int AREA_ID = 350;
    static constexpr int GPCS = 5;

    explicit PanelO6(Atlantis* vessel);
    ~PanelO6() override = default;

    void RegisterVC() override;
    void DefineVC() override;
    void Realize() override;

    //! The controls of GPC column 1..5.
    StdSwitch2* GetPowerSwitch(int gpc) const { return power_[Column(gpc)]; }
    StandardSwitchCover* GetPowerCover(int gpc) const { return powerCover_[Column(gpc)]; }
    StdSwitch3* GetOutputSwitch(int gpc) const { return output_[Column(gpc)]; }
    StandardSwitchCover* GetOutputCover(int gpc) const { return outputCover_[Column(gpc)]; }
    PushButton* GetIPLButton(int gpc) const { return ipl_[Column(gpc)]; }
    StdSwitch3* GetModeSwitch(int gpc) const { return mode_[Column(gpc)]; }

  private:
    static std::size_t Column(int gpc) { return static_cast<std::size_t>(gpc - 1); }

    StdSwitch3* flood_ = nullptr;                      //!< all owned by the panel's component list
    std::array<Std2SegTalkback*, 2> doorTalkbacks_{};  //!< -Y, -Z
    std::array<StdSwitch3*, 2> starTracker_{};         //!< system 1, 2
    std::array<StandardSwitchCover*, GPCS> powerCover_{}, outputCover_{};
    std::array<StdSwitch2*, GPCS> power_{};
    std::array<StandardTalkback*, GPCS> outputTalkbacks_{};
    std::array<StdSwitch3*, GPCS> output_{};
    StdSwitch3* iplSource_ = nullptr;
    std::array<PushButton*, GPCS> ipl_{};
    std::array<Std2SegTalkback*, GPCS> modeTalkbacks_{};
    std::array<StdSwitch3*, GPCS> mode_{};
};

}  // namespace vc
