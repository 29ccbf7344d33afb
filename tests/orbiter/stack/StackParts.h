// Scenarios of an orbiter with the vessels a scenario hangs on its points, and a way to hang a vessel of
// any class on one of them during a test.
#pragma once

#include <gtest/gtest.h>
#include <orvex/oapi.h>

#include <string>
#include <vector>

#include "Atlantis.h"

namespace orbiter_test {

//! A vessel on one of the orbiter's child points, by the point's number.
struct StackPart {
    std::string name, className;
    int point;
};

//! The booster and tank vessels of a full stack on their points.
inline const std::vector<StackPart> kFullStack = {
    {"ET", "Orvex_Tank", Atlantis::CA_TANK},
    {"LSRB", "Orvex_LSRB", Atlantis::CA_SRB},
    {"RSRB", "Orvex_RSRB", Atlantis::CA_SRB + 1},
};

//! The orbiter "Atlantis" with its block's lines, then the parts, each hanging on the orbiter by its
//! own parent point 0, then further vessel blocks.
inline std::string StackScenario(const std::string& orbiterLines, const std::vector<StackPart>& parts,
                                 const std::string& moreVessels = "") {
    std::string text = "BEGIN_VESSELS\nAtlantis:OrvexVessel\n" + orbiterLines + "END\n";
    for (const StackPart& p : parts)
        text += p.name + ":" + p.className + "\n  ATTACHED 0:" + std::to_string(p.point) + ",Atlantis\nEND\n";
    return text + moreVessels + "END_VESSELS\n";
}

//! A vessel of a class without a module (a crate), made where the orbiter is and hung on the orbiter's
//! point by a parent point of its own; null when it cannot be made or attached.
inline VESSEL* HangCrate(Atlantis& sts, const std::string& name, ATTACHMENTHANDLE point) {
    VESSELSTATUS2 vs;
    sts.GetStatusEx(&vs);
    OBJHANDLE h = oapiCreateVesselEx(name.c_str(), "Orvex_Crate", &vs);
    VESSEL* crate = h ? oapiGetVesselInterface(h) : nullptr;
    if (!crate) return nullptr;
    ATTACHMENTHANDLE own = crate->CreateAttachment(true, _V(0, 0, 0), _V(1, 0, 0), _V(0, 0, 1), "CRATE");
    return sts.AttachChild(h, point, own) ? crate : nullptr;
}

}  // namespace orbiter_test
