// The orbiter's cockpit classes: the framework's component, panel and control templates for the
// vessel class Atlantis. Concrete orbiter panels derive from vc::AtlantisPanel and create these
// controls; other vessels instantiate the templates for their own class.
#pragma once

#include "vc/BasicPanel.h"
#include "vc/BasicVCComponent.h"
#include "vc/Lights.h"
#include "vc/PanelGroup.h"
#include "vc/RotarySwitches.h"
#include "vc/Switches.h"
#include "vc/Talkbacks.h"

class Atlantis;

namespace vc {

using AtlantisVCComponent = BasicVCComponent<Atlantis>;
using AtlantisPanel = BasicPanel<Atlantis>;

using BasicSwitch = BasicSwitchT<Atlantis>;
using StandardSwitch = StandardSwitchT<Atlantis>;
using StdSwitch2 = StdSwitch2T<Atlantis>;
using StdSwitch3 = StdSwitch3T<Atlantis>;
using LockableLever = LockableLeverT<Atlantis>;
using LockableLever2 = LockableLever2T<Atlantis>;
using LockableLever3 = LockableLever3T<Atlantis>;
using StandardSwitchCover = StandardSwitchCoverT<Atlantis>;

using BasicRotarySwitch = BasicRotarySwitchT<Atlantis>;
using RotaryDemuxSwitch = RotaryDemuxSwitchT<Atlantis>;

using BasicLight = BasicLightT<Atlantis>;
using StandardLight = StandardLightT<Atlantis>;
using PushButton = PushButtonT<Atlantis>;
using PushButtonIndicator = PushButtonIndicatorT<Atlantis>;

using BasicTalkback = BasicTalkbackT<Atlantis>;
using StandardTalkback = StandardTalkbackT<Atlantis>;
using Std2SegTalkback = Std2SegTalkbackT<Atlantis>;

}  // namespace vc
