/*
 * Packs sixteen discrete inputs into one word per Propagate call; the other two Propagate bodies
 * do nothing.
 */
#include "discsignals/DiscMultiplex.h"

namespace discsignals {

void DiscMultiplex::Propagate(double, double, double) {}

void DiscMultiplex16::Propagate(double, double, double) {}

void DiscDemultiplex16::Propagate(double, double, double) {
    std::uint16_t packed = 0;
    // Counts down so that input 15 is shifted furthest left: inputs 0 and 3 alone give 9.
    for (int k = 15; k >= 0; --k) {
        packed = static_cast<std::uint16_t>(packed << 1);
        if (in[static_cast<std::size_t>(k)].IsSet()) packed |= 1u;
    }
    word = packed;
}

bool DiscDemultiplex16::AnyInputConnected() const {
    for (const DiscInPort& port : in)
        if (port.IsConnected()) return true;
    return false;
}

}  // namespace discsignals
