// The discrete-signal model: bundles, ports and word packers.
#pragma once

#include "discsignals/DiscMultiplex.h"
#include "discsignals/DiscPorts.h"
#include "discsignals/DiscreteBundle.h"
