// The reaction control system in its two variants.
//
// Simple variant ("UseRealRCS" off): a jet table of 28 thrusters, each standing for the jets of one
// rotation or translation sense at the nose or the tail, with twelve user groups the pre-step drives
// from the flight software's commands. The flames sit where the individual jets of the orbiter are,
// not at the table thruster, and are rebuilt on every configuration.
// Individual variant ("UseRealRCS" on): the fourteen forward jets, each at its own place with its own
// flame, kept in five jet banks.
//
// The host numbers thrusters in creation order, so the order below is part of the vessel's make-up.
#include <orvex/oapi.h>

#include <span>

#include "Atlantis.h"
#include "AtlantisGeometry.h"

namespace {

//! A flame: where it sits and where it points.
struct Flame {
    VECTOR3 pos, dir;
};

// Flames of the nose and tail jet clusters, by the table rows that use them.
constexpr VECTOR3 kNoseDownRight{0.4339, -0.883, -0.1793};
constexpr VECTOR3 kNoseDownLeft{-0.4339, -0.883, -0.1793};
constexpr VECTOR3 kTailDownLeft{-0.2844, -0.9481, -0.1422};
constexpr VECTOR3 kTailDownRight{0.2844, -0.9481, -0.1422};
constexpr VECTOR3 kUp{0.0, 1.0, 0.0};
constexpr VECTOR3 kPlusX{1.0, 0.0, 0.0};
constexpr VECTOR3 kMinusX{-1.0, 0.0, 0.0};

constexpr Flame kFlames0[] = {{{1.6, -0.2, 18.25}, kNoseDownRight},
                              {{1.68, -0.18, 17.9}, kNoseDownRight},
                              {{-1.55, -0.2, 18.25}, kNoseDownLeft},
                              {{-1.63, -0.18, 17.9}, kNoseDownLeft}};
constexpr Flame kFlames1[] = {{{-3.46, 3.2, -12.32}, kUp},
                              {{-3.46, 3.2, -11.95}, kUp},
                              {{3.43, 3.2, -12.32}, kUp},
                              {{3.43, 3.2, -11.95}, kUp}};
constexpr Flame kFlames2[] = {{{-0.4, 1.1, 17.9}, kUp}, {{0.0, 1.15, 17.9}, kUp}, {{0.4, 1.1, 17.9}, kUp}};
constexpr Flame kFlames3[] = {{{-3.1, 1.55, -12.08}, kTailDownLeft}, {{-3.1, 1.6, -12.43}, kTailDownLeft},
                              {{-3.1, 1.65, -12.78}, kTailDownLeft}, {{3.15, 1.55, -12.08}, kTailDownRight},
                              {{3.15, 1.6, -12.43}, kTailDownRight}, {{3.15, 1.65, -12.78}, kTailDownRight}};
constexpr Flame kFlames4[] = {{{1.8, -0.15, 17.4}, kPlusX}, {{1.75, 0.25, 17.45}, kPlusX}};
constexpr Flame kFlames5[] = {{{-4.0, 2.35, -11.9}, kMinusX},
                              {{-4.0, 2.35, -12.15}, kMinusX},
                              {{-4.0, 2.35, -12.55}, kMinusX},
                              {{-4.0, 2.35, -12.9}, kMinusX}};
constexpr Flame kFlames6[] = {{{-1.7, -0.15, 17.4}, kMinusX}, {{-1.65, 0.25, 17.45}, kMinusX}};
constexpr Flame kFlames7[] = {{{4.0, 2.35, -11.9}, kPlusX},
                              {{4.0, 2.35, -12.15}, kPlusX},
                              {{4.0, 2.35, -12.55}, kPlusX},
                              {{4.0, 2.35, -12.9}, kPlusX}};
constexpr Flame kFlames8[] = {{{1.6, -0.2, 18.78}, kNoseDownRight},
                              {{1.68, -0.18, 18.4}, kNoseDownRight},
                              {{3.15, 1.55, -12.45}, kTailDownRight},
                              {{3.15, 1.6, -12.8}, kTailDownRight},
                              {{3.15, 1.65, -13.15}, kTailDownRight}};
constexpr Flame kFlames9[] = {
    {{-3.46, 3.2, -12.65}, kUp}, {{-3.46, 3.2, -12.32}, kUp}, {{-3.46, 3.2, -11.95}, kUp}};
constexpr Flame kFlames10[] = {{{-1.55, -0.2, 18.78}, kNoseDownLeft},
                               {{-1.63, -0.18, 18.4}, kNoseDownLeft},
                               {{-3.1, 1.55, -12.45}, kTailDownLeft},
                               {{-3.1, 1.6, -12.8}, kTailDownLeft},
                               {{-3.1, 1.65, -13.15}, kTailDownLeft}};
constexpr Flame kFlames11[] = {
    {{3.43, 3.2, -12.65}, kUp}, {{3.43, 3.2, -12.32}, kUp}, {{3.43, 3.2, -11.94}, kUp}};
constexpr Flame kFlames21[] = {{{-3.46, 3.2, -12.65}, kUp}, {{-3.46, 3.2, -12.32}, kUp},
                               {{-3.46, 3.2, -11.95}, kUp}, {{3.43, 3.2, -12.65}, kUp},
                               {{3.43, 3.2, -12.32}, kUp},  {{3.43, 3.2, -11.95}, kUp}};
constexpr Flame kFlames26[] = {{{-3.59, 2.94, -13.33}, {0.0, 0.0, -1.0}},
                               {{-3.27, 2.94, -13.33}, {0.0, 0.0, -1.0}},
                               {{3.64, 2.94, -13.33}, {0.0, 0.0, -1.0}},
                               {{3.27, 2.94, -13.33}, {0.0, 0.0, -1.0}}};
constexpr Flame kFlames27[] = {{{0.0, 0.75, 19.0}, {0.0, 0.0499, 0.9988}},
                               {{-0.4, 0.7, 19.0}, {0.0, 0.0499, 0.9988}},
                               {{0.4, 0.7, 19.0}, {0.0, 0.0499, 0.9988}}};

enum class Feed { RCS, OMS };

//! One row of the simple jet table.
struct JetRow {
    VECTOR3 pos, dir;
    Feed feed;
    std::span<const Flame> flames;
    double thrust_N = RCS_THRUST_N;
    bool offsetApplies = true;
};

constexpr VECTOR3 kNose{0.0, 0.0, 15.5};
constexpr VECTOR3 kTail{0.0, 0.0, -15.5};
constexpr VECTOR3 kRightWing{2.7, 0.0, 0.0};
constexpr VECTOR3 kLeftWing{-2.7, 0.0, 0.0};
constexpr VECTOR3 kDown{0.0, -1.0, 0.0};
constexpr JetRow kPlaceholder{{0.0, 0.0, 0.0}, kDown, Feed::OMS, {}, 0.0, false};

const JetRow kJetTable[Atlantis::RCS_JET_COUNT] = {
    {kNose, kUp, Feed::RCS, kFlames0},          // 0 pitch up, nose
    {kTail, kDown, Feed::OMS, kFlames1},        // 1 pitch up, tail
    {kNose, kDown, Feed::RCS, kFlames2},        // 2 pitch down, nose
    {kTail, kUp, Feed::OMS, kFlames3},          // 3 pitch down, tail
    {kNose, kMinusX, Feed::RCS, kFlames4},      // 4 yaw left, nose
    {kTail, kPlusX, Feed::OMS, kFlames5},       // 5 yaw left, tail
    {kNose, kPlusX, Feed::RCS, kFlames6},       // 6 yaw right, nose
    {kTail, kMinusX, Feed::OMS, kFlames7},      // 7 yaw right, tail
    {kRightWing, kUp, Feed::RCS, kFlames8},     // 8 bank left, right wing
    {kLeftWing, kDown, Feed::OMS, kFlames9},    // 9 bank left, left wing
    {kLeftWing, kUp, Feed::RCS, kFlames10},     // 10 bank right, left wing
    {kRightWing, kDown, Feed::OMS, kFlames11},  // 11 bank right, right wing
    kPlaceholder,                               // 12-17: no force, no flame
    kPlaceholder,
    kPlaceholder,
    kPlaceholder,
    kPlaceholder,
    kPlaceholder,
    {kNose, kUp, Feed::RCS, kFlames0},                           // 18 up, nose
    {kTail, kUp, Feed::OMS, kFlames3},                           // 19 up, tail
    {kNose, kDown, Feed::RCS, kFlames2},                         // 20 down, nose
    {kTail, kDown, Feed::OMS, kFlames21},                        // 21 down, tail
    {kNose, kMinusX, Feed::RCS, kFlames4},                       // 22 left, nose
    {kTail, kMinusX, Feed::OMS, kFlames7},                       // 23 left, tail
    {kNose, kPlusX, Feed::RCS, kFlames6},                        // 24 right, nose
    {kTail, kPlusX, Feed::OMS, kFlames5},                        // 25 right, tail
    {{0.0, 0.0, -16.0}, {0.0, 0.0, 1.0}, Feed::OMS, kFlames26},  // 26 forward
    {{0.0, 0.0, 16.0}, {0.0, 0.0, -1.0}, Feed::RCS, kFlames27},  // 27 back
};

//! Members of each RCS group, by jet-table index.
struct GroupRow {
    Atlantis::RCSGroup group;
    int jets[2];
    int count;
};
constexpr GroupRow kGroups[] = {
    {Atlantis::RCS_PITCH_UP, {0, 1}, 2},  {Atlantis::RCS_PITCH_DOWN, {2, 3}, 2},
    {Atlantis::RCS_YAW_LEFT, {4, 5}, 2},  {Atlantis::RCS_YAW_RIGHT, {6, 7}, 2},
    {Atlantis::RCS_BANK_LEFT, {8, 9}, 2}, {Atlantis::RCS_BANK_RIGHT, {10, 11}, 2},
    {Atlantis::RCS_FORWARD, {26, 0}, 1},  {Atlantis::RCS_BACK, {27, 0}, 1},
    {Atlantis::RCS_UP, {18, 19}, 2},      {Atlantis::RCS_DOWN, {20, 21}, 2},
    {Atlantis::RCS_RIGHT, {24, 25}, 2},   {Atlantis::RCS_LEFT, {22, 23}, 2},
};

//! Creation in steps: the jets of each step, then the groups made of them, then their flames (jet rows).
struct CreationStep {
    std::span<const int> jets;
    std::span<const Atlantis::RCSGroup> groups;
    std::span<const int> flames;
};
constexpr int kStep1Jets[] = {0, 1, 2, 3, 18, 21, 20, 19};
constexpr Atlantis::RCSGroup kStep1Groups[] = {Atlantis::RCS_UP, Atlantis::RCS_DOWN};
constexpr int kStep2Jets[] = {4, 5, 6, 7, 22, 25, 24, 23};
constexpr Atlantis::RCSGroup kStep2Groups[] = {Atlantis::RCS_LEFT, Atlantis::RCS_RIGHT};
constexpr int kStep3Jets[] = {8, 9, 10, 11, 12, 13, 14, 15, 16, 17};
constexpr int kStep3Flames[] = {8, 9, 10, 11};
constexpr int kStep4Jets[] = {26, 27};
constexpr Atlantis::RCSGroup kStep4Groups[] = {Atlantis::RCS_FORWARD, Atlantis::RCS_BACK};
constexpr Atlantis::RCSGroup kStep5Groups[] = {Atlantis::RCS_PITCH_UP,  Atlantis::RCS_PITCH_DOWN,
                                               Atlantis::RCS_YAW_LEFT,  Atlantis::RCS_YAW_RIGHT,
                                               Atlantis::RCS_BANK_LEFT, Atlantis::RCS_BANK_RIGHT};
constexpr CreationStep kCreationSteps[] = {
    {kStep1Jets, kStep1Groups, kStep1Jets},
    {kStep2Jets, kStep2Groups, kStep2Jets},
    {kStep3Jets, {}, kStep3Flames},
    {kStep4Jets, kStep4Groups, kStep4Jets},
    {{}, kStep5Groups, {}},
};

//! First jet-bank slot of each bank (banks of 4, 4, 4, 2 and 2 slots).
constexpr int kBankStart[] = {0, 4, 8, 12, 14};

//! The four forward jets whose thrust gives the nose-up torque (the down-firing jets).
constexpr int kNoseUpJets[] = {0, 1, 2, 3};  // indices into FORWARD_RCS_JETS

}  // namespace

PARTICLESTREAMSPEC Atlantis::RCSPlumeSpec(SURFHANDLE texture) {
    // flags, size, rate, speed, spread, lifetime, growth, slowdown, lighting, flat level 0.5, flat
    // atmosphere 0.5
    using PS = PARTICLESTREAMSPEC;
    return PS{0,   0.05, 480.0,        100.0, 0.0, 0.075,  40.0, 0.1, PS::EMISSIVE, PS::LVL_FLAT,
              0.5, 0.5,  PS::ATM_FLAT, 0.5,   0.5, texture};
}

THRUSTER_HANDLE Atlantis::GetRCSJet(int index) const {
    return index >= 0 && index < RCS_JET_COUNT ? rcsJets_[static_cast<std::size_t>(index)] : nullptr;
}

THRUSTER_HANDLE Atlantis::GetJetBankThruster(int bank, int slot) const {
    if (bank < 1 || bank > 5 || slot < 1) return nullptr;
    const int first = kBankStart[bank - 1];
    const int size = (bank < 5 ? kBankStart[bank] : JET_BANK_SLOTS) - first;
    return slot <= size ? jetBanks_[static_cast<std::size_t>(first + slot - 1)] : nullptr;
}

void Atlantis::AddRCSExhaust(THRUSTER_HANDLE th, const VECTOR3& pos, const VECTOR3& dir) {
    rcsExhausts_.push_back(AddExhaust(th, 12.0, 0.8, pos, dir, rcsExhaustTexture_));
    rcsPlumes_.push_back(AddExhaustStream(th, pos, &rcsPlume_));
}

void Atlantis::AddRCSExhaust(THRUSTER_HANDLE th) {
    VECTOR3 pos, dir;
    GetThrusterRef(th, pos);
    GetThrusterDir(th, dir);
    AddRCSExhaust(th, pos, -dir);
}

void Atlantis::CreateRCSThrusters(VECTOR3 offset) {
    if (realRCS_) {
        CreateForwardRCSJets(offset);
        if (!rcsCreated_) {
            // Once: the group takes the host's pitch-up type, which the control-input thrusters take over
            // right after; made again on a later configuration it would displace their group.
            THRUSTER_HANDLE noseUp[std::size(kNoseUpJets)];
            for (std::size_t i = 0; i < std::size(kNoseUpJets); ++i) {
                const ForwardRCSJet& jet = FORWARD_RCS_JETS[static_cast<std::size_t>(kNoseUpJets[i])];
                noseUp[i] = GetJetBankThruster(jet.bank, jet.slot);
            }
            CreateThrusterGroup(noseUp, static_cast<int>(std::size(noseUp)), THGROUP_ATT_PITCHUP);
        }
        rcsCreated_ = true;
        return;
    }

    // The flames are rebuilt on every call, so that a configuration change leaves none behind.
    while (!rcsExhausts_.empty()) {
        DelExhaust(rcsExhausts_.back());
        rcsExhausts_.pop_back();
    }
    while (!rcsPlumes_.empty()) {
        DelExhaustStream(rcsPlumes_.back());
        rcsPlumes_.pop_back();
    }

    for (const CreationStep& step : kCreationSteps) {
        if (!rcsCreated_) {
            for (int j : step.jets) {
                const JetRow& row = kJetTable[j];
                const VECTOR3 pos = row.offsetApplies ? row.pos + offset : row.pos;
                PROPELLANT_HANDLE feed = row.feed == Feed::RCS ? rcsPropellant_[0] : omsPropellant_;
                rcsJets_[static_cast<std::size_t>(j)] = CreateThruster(
                    pos, row.dir, row.thrust_N, feed, RCS_ISP_VAC, RCS_ISP_SL, ISP_REF_PRESSURE);
            }
            for (RCSGroup g : step.groups) {
                const GroupRow& row = kGroups[g];
                THRUSTER_HANDLE members[2] = {rcsJets_[static_cast<std::size_t>(row.jets[0])],
                                              rcsJets_[static_cast<std::size_t>(row.jets[1])]};
                rcsGroups_[static_cast<std::size_t>(g)] =
                    CreateThrusterGroup(members, row.count, THGROUP_USER);
            }
        }
        for (int j : step.flames)
            for (const Flame& flame : kJetTable[j].flames)
                AddRCSExhaust(rcsJets_[static_cast<std::size_t>(j)], flame.pos + offset, flame.dir);
    }
    rcsCreated_ = true;
}

void Atlantis::CreateForwardRCSJets(const VECTOR3& offset) {
    for (const ForwardRCSJet& jet : FORWARD_RCS_JETS) {
        THRUSTER_HANDLE& slot = jetBanks_[static_cast<std::size_t>(kBankStart[jet.bank - 1] + jet.slot - 1)];
        if (slot) continue;  // an existing jet keeps its flame
        slot = CreateThruster(offset + jet.pos, jet.dir, RCS_THRUST_N, rcsPropellant_[0], RCS_ISP_VAC,
                              RCS_ISP_SL, ISP_REF_PRESSURE);
        AddRCSExhaust(slot);
    }
}
