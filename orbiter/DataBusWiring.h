// The orbiter's data-processing wiring: its multiplexer/demultiplexers with their bus ids and PROM
// images, and its 21 data buses with the units connected to each. The vessel builds and wires from
// these tables only.
//
// Bus names appear in the host log ("(ShuttleBusManager::CreateBus) Create bus ...") and tests find the
// buses by them: keep them exactly.
#pragma once

#include <cstdint>

#include "dps/GPC.h"

namespace wiring {

//! An MDM of the roster: its name and the bus id of both its terminals.
struct MDMEntry {
    const char* name;
    std::int16_t busID;
};
//! Roster order.
constexpr MDMEntry kMDMs[] = {
    {"FF1", 10}, {"FF2", 11}, {"FF3", 12}, {"FF4", 13}, {"FA1", 14}, {"FA2", 15}, {"FA3", 16}, {"FA4", 17},
    {"PL1", 20}, {"PL2", 21}, {"LF1", 22}, {"LM1", 24}, {"LA1", 23}, {"OF1", 1},  {"OF2", 2},  {"OF3", 3},
    {"OF4", 4},  {"OA1", 5},  {"OA2", 6},  {"OA3", 7},  {"LL1", 25}, {"LL2", 26}, {"LR1", 27}, {"LR2", 28},
};

//! The PROM image each MDM is loaded with, in loading order; the OA units share the OF image.
struct PROMImageEntry {
    const char* mdm;
    const char* image;
};
constexpr PROMImageEntry kPROMImages[] = {
    {"FF1", "FF.rom"}, {"FA1", "FA.rom"},  {"OF1", "OF.rom"},  {"FF2", "FF.rom"},  {"FA2", "FA.rom"},
    {"OF2", "OF.rom"}, {"FF3", "FF.rom"},  {"FA3", "FA.rom"},  {"OF3", "OF.rom"},  {"FF4", "FF.rom"},
    {"FA4", "FA.rom"}, {"OF4", "OF.rom"},  {"OA1", "OF.rom"},  {"OA2", "OF.rom"},  {"OA3", "OF.rom"},
    {"PL1", "PL.rom"}, {"LL1", "LL.rom"},  {"LR1", "LR.rom"},  {"PL2", "PL.rom"},  {"LL2", "LL.rom"},
    {"LR2", "LR.rom"}, {"LF1", "LF1.rom"}, {"LM1", "LM1.rom"}, {"LA1", "LA1.rom"},
};

//! Which device terminals a bus carries besides the GPCs' controllers.
enum class BusTerminals {
    NONE,
    IDP_DK,   //!< the "DK" terminal of IDP `terminal`, connected before the controllers
    IDP_FC,   //!< terminal "FC<terminal>" of IDP 1..4, after the controllers
    EIU_MIA,  //!< terminal "MIA<terminal>" of EIU 1..3, after the controllers
};
//! A data bus: its name, the controller (1..24) of each of GPC 1..5 on it, and its device terminals.
struct DataBus {
    const char* name;
    int controller;
    BusTerminals terminals;
    int terminal;
};
constexpr int kDK = dps::GPC::FIRST_KEYBOARD_CONTROLLER;
constexpr int kFC5 = dps::GPC::FIRST_ENGINE_CONTROLLER;
//! Creation and connection order.
constexpr DataBus kDataBuses[] = {
    {"DK1", kDK, BusTerminals::IDP_DK, 1},       {"DK2", kDK + 1, BusTerminals::IDP_DK, 2},
    {"DK3", kDK + 2, BusTerminals::IDP_DK, 3},   {"DK4", kDK + 3, BusTerminals::IDP_DK, 4},
    {"IC1", 1, BusTerminals::NONE, 0},           {"IC2", 2, BusTerminals::NONE, 0},
    {"IC3", 3, BusTerminals::NONE, 0},           {"IC4", 4, BusTerminals::NONE, 0},
    {"IC5", 5, BusTerminals::NONE, 0},           {"FC1", 20, BusTerminals::IDP_FC, 1},
    {"FC2", 21, BusTerminals::IDP_FC, 2},        {"FC3", 22, BusTerminals::IDP_FC, 3},
    {"FC4", 23, BusTerminals::IDP_FC, 4},        {"FC5", kFC5, BusTerminals::EIU_MIA, 1},
    {"FC6", kFC5 + 1, BusTerminals::EIU_MIA, 2}, {"FC7", kFC5 + 2, BusTerminals::EIU_MIA, 3},
    {"FC8", kFC5 + 3, BusTerminals::EIU_MIA, 4}, {"PL1", 10, BusTerminals::NONE, 0},
    {"PL2", 11, BusTerminals::NONE, 0},          {"LB1", 12, BusTerminals::NONE, 0},
    {"LB2", 13, BusTerminals::NONE, 0},
};

}  // namespace wiring
