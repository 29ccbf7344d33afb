/*
 * Builds the boiler, auxiliary power, umbilical door and main propulsion controls from two
 * constant tables, one for switches and levers and one for talkbacks. The constructor interleaves
 * both tables in the component list as kOrder says, while controls_ and talkbacks_ keep plain
 * table order, so one index finds an entry and its component. DefineVC uses that index to place
 * the components and Realize uses it to wire them, realizing the base class only after the lines
 * are connected. Realize also connects the pressure inputs that HasHydraulicPressure reads.
 */
#include "panels/PanelR2.h"

#include <discsignals/BoundedText.h>
#include <orvex/cockpit.h>
#include <orvex/oapi.h>

#include <cstring>
#include <string>

#include "Atlantis.h"
#include "OrbiterWiring.h"
#include "systems/APU.h"

namespace vc {

namespace {

// Selects the class the constructor builds: the two SWITCH kinds become toggles, LEVER2 a
// LockableLever2 and RUN_LEVER the RunLever below. A new kind needs its own case there, because
// without one no component exists when the common setup after the switch statement uses it.
enum class Kind { SWITCH2, SWITCH3, LEVER2, RUN_LEVER };

using Rect = vc::MouseRect;

//! A switch or lever: positions, mesh group, the bundle and lines of outputs 1 and 2 (-1: none),
//! its mouse rectangle, and its reference point where the cockpit mesh fixes one.
struct ControlSpec {
    // The constructor looks up "ET Umb Centerline Latch" by this name, so that entry and the
    // lookup have to be changed together.
    const char* name;
    Kind kind;
    // Indexed by position. Two-position entries fill only the first two and leave the third null;
    // the constructor stops at the component's own position count, so the null is not passed on.
    const char* labels[3];
    UINT meshGroup;
    // The engine bundles are not in left-to-right order: index 0 is the centre engine, 1 the left
    // and 2 the right. "MPS He Isol A Left" therefore points to kSSMER2Switches[1].
    const discsignals::BundleSpec* bundle;  //!< null: not wired
    short line1, line2;
    Rect rect;
    // When false, DefineVC works out the point from the centre of rect and does not read
    // reference, which then just holds kNone.
    bool hasReference;
    VECTOR3 reference;  //!< [m] VC mesh frame, without the orbiter offset
};

//! A talkback: inputs (bundle line and flag), VC area and its left-top corner on texture 7.
struct TalkbackSpec {
    const char* name;
    // Tells how many of the two line and flag pairs below are valid. With 1, the second pair is
    // filler and Realize does not connect it.
    unsigned short inputs;
    const discsignals::BundleSpec* bundle;
    unsigned short line[2], flag[2];
    // The ids do not follow the table order (405 and 407 come before 404), so an area must be
    // taken from its entry and not worked out from the index.
    int area;
    // RegisterVC adds the talkback size to this corner: "APU1 Ready to Start" at (451, 706) gets a
    // rectangle reaching to (483, 724).
    int left, top;
};

const VECTOR3 kNone = {0, 0, 0};

// Switches and levers in component order; the talkbacks join between them (see kOrder).
const ControlSpec kControls[] = {
    {"Boiler1 N2 Supply",
     Kind::SWITCH2,
     {"OFF", "ON"},
     597,
     &wiring::kWSB[0],
     3,
     -1,
     {0.671214f, 0.890886f, 0.741418f, 0.934839f},
     true,
     {1.303, 1.844, 13.88}},
    {"Boiler2 N2 Supply",
     Kind::SWITCH2,
     {"OFF", "ON"},
     599,
     &wiring::kWSB[1],
     3,
     -1,
     {0.761f, 0.890886f, 0.831f, 0.934839f},
     false,
     kNone},
    {"Boiler3 N2 Supply",
     Kind::SWITCH2,
     {"OFF", "ON"},
     598,
     &wiring::kWSB[2],
     3,
     -1,
     {0.851f, 0.890886f, 0.921f, 0.934839f},
     false,
     kNone},
    {"Boiler1 Cntlr",
     Kind::SWITCH2,
     {"OFF", "ON"},
     594,
     nullptr,
     -1,
     -1,
     {0.671214f, 0.821f, 0.741418f, 0.865f},
     false,
     kNone},
    {"Boiler2 Cntlr",
     Kind::SWITCH2,
     {"OFF", "ON"},
     596,
     nullptr,
     -1,
     -1,
     {0.761f, 0.821f, 0.831f, 0.865f},
     false,
     kNone},
    {"Boiler3 Cntlr",
     Kind::SWITCH2,
     {"OFF", "ON"},
     595,
     nullptr,
     -1,
     -1,
     {0.851f, 0.821f, 0.921f, 0.865f},
     false,
     kNone},
    {"Boiler1 Cntlr Pwr/Htr",
     Kind::SWITCH3,
     {"B", "OFF", "A"},
     592,
     &wiring::kWSB[0],
     1,
     2,
     {0.671214f, 0.751f, 0.741418f, 0.795f},
     false,
     kNone},
    {"Boiler2 Cntlr Pwr/Htr",
     Kind::SWITCH3,
     {"B", "OFF", "A"},
     591,
     &wiring::kWSB[1],
     1,
     2,
     {0.761f, 0.751f, 0.831f, 0.795f},
     false,
     kNone},
    {"Boiler3 Cntlr Pwr/Htr",
     Kind::SWITCH3,
     {"B", "OFF", "A"},
     593,
     &wiring::kWSB[2],
     1,
     2,
     {0.851f, 0.751f, 0.921f, 0.795f},
     false,
     kNone},
    {"APU1 Run",
     Kind::RUN_LEVER,
     {"START ORIDE/RUN", "OFF", "START/RUN"},
     629,
     &wiring::kR2ToAPU[0],
     0,
     0,
     {0.347421f, 0.382021f, 0.412748f, 0.424506f},
     true,
     {1.1416, 1.8473, 14.307}},
    {"APU2 Run",
     Kind::RUN_LEVER,
     {"START ORIDE/RUN", "OFF", "START/RUN"},
     615,
     &wiring::kR2ToAPU[1],
     0,
     0,
     {0.427f, 0.382021f, 0.492f, 0.424506f},
     false,
     kNone},
    {"APU3 Run",
     Kind::RUN_LEVER,
     {"START ORIDE/RUN", "OFF", "START/RUN"},
     614,
     &wiring::kR2ToAPU[2],
     0,
     0,
     {0.507f, 0.382021f, 0.572f, 0.424506f},
     false,
     kNone},
    {"Hyd Main Pump Press 1",
     Kind::LEVER2,
     {"LOW", "NORM"},
     621,
     &wiring::kR2ToAPU[0],
     3,
     -1,
     {0.347421f, 0.452f, 0.412748f, 0.494f},
     false,
     kNone},
    {"Hyd Main Pump Press 2",
     Kind::LEVER2,
     {"LOW", "NORM"},
     622,
     &wiring::kR2ToAPU[1],
     3,
     -1,
     {0.427f, 0.452f, 0.492f, 0.494f},
     false,
     kNone},
    {"Hyd Main Pump Press 3",
     Kind::LEVER2,
     {"LOW", "NORM"},
     613,
     &wiring::kR2ToAPU[2],
     3,
     -1,
     {0.507f, 0.452f, 0.572f, 0.494f},
     false,
     kNone},
    {"APU1 Cntlr Pwr ",
     Kind::LEVER2,
     {"OFF", "ON"},
     612,
     &wiring::kR2ToAPU[0],
     1,
     -1,
     {0.347421f, 0.592f, 0.412748f, 0.634f},
     false,
     kNone},
    {"APU2 Cntlr Pwr ",
     Kind::LEVER2,
     {"OFF", "ON"},
     611,
     &wiring::kR2ToAPU[1],
     1,
     -1,
     {0.427f, 0.592f, 0.492f, 0.634f},
     false,
     kNone},
    {"APU3 Cntlr Pwr ",
     Kind::LEVER2,
     {"OFF", "ON"},
     610,
     &wiring::kR2ToAPU[2],
     1,
     -1,
     {0.507f, 0.592f, 0.572f, 0.634f},
     false,
     kNone},
    {"APU1 Fuel Tank Valve",
     Kind::LEVER2,
     {"CLOSE", "OPEN"},
     590,
     &wiring::kR2ToAPU[0],
     2,
     -1,
     {0.347421f, 0.662f, 0.412748f, 0.704f},
     false,
     kNone},
    {"APU2 Fuel Tank Valve",
     Kind::LEVER2,
     {"CLOSE", "OPEN"},
     589,
     &wiring::kR2ToAPU[1],
     2,
     -1,
     {0.427f, 0.662f, 0.492f, 0.704f},
     false,
     kNone},
    {"APU3 Fuel Tank Valve",
     Kind::LEVER2,
     {"CLOSE", "OPEN"},
     588,
     &wiring::kR2ToAPU[2],
     2,
     -1,
     {0.507f, 0.662f, 0.572f, 0.704f},
     false,
     kNone},
    // Its output is set at STOW (position 0); it rests at GND.
    {"ET Umb Centerline Latch",
     Kind::SWITCH2,
     {"STOW", "GND"},
     604,
     &wiring::kETUmbDoors,
     8,
     -1,
     {0.193928f, 0.884566f, 0.253453f, 0.916514f},
     true,
     {1.062, 1.773, 13.888}},
    {"ET Umb Left Door",
     Kind::SWITCH3,
     {"CLOSE", "OFF", "OPEN"},
     603,
     &wiring::kETUmbDoors,
     0,
     1,
     {0.268f, 0.884566f, 0.3275f, 0.916514f},
     false,
     kNone},
    {"ET Umb Left Door Latch",
     Kind::SWITCH3,
     {"LATCH", "OFF", "RELEASE"},
     602,
     &wiring::kETUmbDoors,
     2,
     3,
     {0.342f, 0.884566f, 0.4015f, 0.916514f},
     false,
     kNone},
    {"ET Umb Right Door",
     Kind::SWITCH3,
     {"CLOSE", "OFF", "OPEN"},
     601,
     &wiring::kETUmbDoors,
     4,
     5,
     {0.416f, 0.884566f, 0.4755f, 0.916514f},
     false,
     kNone},
    {"ET Umb Right Door Latch",
     Kind::SWITCH3,
     {"LATCH", "OFF", "RELEASE"},
     600,
     &wiring::kETUmbDoors,
     6,
     7,
     {0.490f, 0.884566f, 0.5495f, 0.916514f},
     false,
     kNone},
    {"MPS Pwr Left AC2",
     Kind::SWITCH2,
     {"", ""},
     639,
     &wiring::kSSMER2Switches[1],
     0,
     -1,
     {0.091011f, 0.17712f, 0.159388f, 0.207124f},
     true,
     {1.009, 1.838, 14.495}},
    {"MPS Pwr Ctr AC1",
     Kind::SWITCH2,
     {"", ""},
     640,
     &wiring::kSSMER2Switches[0],
     0,
     -1,
     {0.171f, 0.17712f, 0.239f, 0.207124f},
     false,
     kNone},
    {"MPS Pwr Right AC3",
     Kind::SWITCH2,
     {"", ""},
     641,
     &wiring::kSSMER2Switches[2],
     0,
     -1,
     {0.251f, 0.17712f, 0.319f, 0.207124f},
     false,
     kNone},
    {"MPS Pwr Left AC3",
     Kind::SWITCH2,
     {"", ""},
     638,
     &wiring::kSSMER2Switches[1],
     1,
     -1,
     {0.091011f, 0.227f, 0.159388f, 0.257f},
     false,
     kNone},
    {"MPS Pwr Ctr AC2",
     Kind::SWITCH2,
     {"", ""},
     637,
     &wiring::kSSMER2Switches[0],
     1,
     -1,
     {0.171f, 0.227f, 0.239f, 0.257f},
     false,
     kNone},
    {"MPS Pwr Right AC1",
     Kind::SWITCH2,
     {"", ""},
     636,
     &wiring::kSSMER2Switches[2],
     1,
     -1,
     {0.251f, 0.227f, 0.319f, 0.257f},
     false,
     kNone},
    {"MPS He Isol A Left",
     Kind::SWITCH3,
     {"CLOSE", "GPC", "OPEN"},
     633,
     &wiring::kSSMER2Switches[1],
     2,
     3,
     {0.091011f, 0.077f, 0.159388f, 0.107f},
     false,
     kNone},
    {"MPS He Isol A Ctr",
     Kind::SWITCH3,
     {"CLOSE", "GPC", "OPEN"},
     634,
     &wiring::kSSMER2Switches[0],
     2,
     3,
     {0.171f, 0.077f, 0.239f, 0.107f},
     false,
     kNone},
    {"MPS He Isol A Right",
     Kind::SWITCH3,
     {"CLOSE", "GPC", "OPEN"},
     635,
     &wiring::kSSMER2Switches[2],
     2,
     3,
     {0.251f, 0.077f, 0.319f, 0.107f},
     false,
     kNone},
    {"MPS He Isol B Left",
     Kind::SWITCH3,
     {"CLOSE", "GPC", "OPEN"},
     632,
     &wiring::kSSMER2Switches[1],
     4,
     5,
     {0.091011f, 0.127f, 0.159388f, 0.157f},
     false,
     kNone},
    {"MPS He Isol B Ctr",
     Kind::SWITCH3,
     {"CLOSE", "GPC", "OPEN"},
     631,
     &wiring::kSSMER2Switches[0],
     4,
     5,
     {0.171f, 0.127f, 0.239f, 0.157f},
     false,
     kNone},
    {"MPS He Isol B Right",
     Kind::SWITCH3,
     {"CLOSE", "GPC", "OPEN"},
     630,
     &wiring::kSSMER2Switches[2],
     4,
     5,
     {0.251f, 0.127f, 0.319f, 0.157f},
     false,
     kNone},
    {"MPS PRPLT Dump Sequence",
     Kind::SWITCH3,
     {"STOP", "GPC", "START"},
     643,
     &wiring::kMPSDumpR2Switches,
     0,
     1,
     {0.351f, 0.17712f, 0.419f, 0.207124f},
     false,
     kNone},
    {"MPS PRPLT Backup LH2 vlv",
     Kind::SWITCH3,
     {"CLOSE", "GPC", "OPEN"},
     642,
     &wiring::kMPSDumpR2Switches,
     2,
     3,
     {0.431f, 0.17712f, 0.499f, 0.207124f},
     false,
     kNone},
    {"Pneu L Eng He XOVR",
     Kind::SWITCH3,
     {"CLOSE", "GPC", "OPEN"},
     623,
     &wiring::kPneuR2Switches,
     0,
     1,
     {0.351f, 0.277f, 0.419f, 0.307f},
     false,
     kNone},
    {"Pneu He Isol",
     Kind::SWITCH3,
     {"CLOSE", "GPC", "OPEN"},
     624,
     &wiring::kPneuR2Switches,
     2,
     3,
     {0.431f, 0.277f, 0.499f, 0.307f},
     false,
     kNone},
    {"He Interconnect Left",
     Kind::SWITCH3,
     {"OUT OPEN", "GPC", "IN OPEN"},
     618,
     &wiring::kSSMER2Switches[1],
     6,
     7,
     {0.091011f, 0.277f, 0.159388f, 0.307f},
     false,
     kNone},
    {"He Interconnect Ctr",
     Kind::SWITCH3,
     {"OUT OPEN", "GPC", "IN OPEN"},
     619,
     &wiring::kSSMER2Switches[0],
     6,
     7,
     {0.171f, 0.277f, 0.239f, 0.307f},
     false,
     kNone},
    {"He Interconnect Right",
     Kind::SWITCH3,
     {"OUT OPEN", "GPC", "IN OPEN"},
     620,
     &wiring::kSSMER2Switches[2],
     6,
     7,
     {0.251f, 0.277f, 0.319f, 0.307f},
     false,
     kNone},
    {"LH2 Ullage Press",
     Kind::LEVER2,
     {"OPEN", "AUTO"},
     606,
     nullptr,
     -1,
     -1,
     {0.158612f, 0.607198f, 0.2261f, 0.64011f},
     true,
     {1.0483, 1.7946, 14.1252}},
};

const TalkbackSpec kTalkbacks[] = {
    {"APU1 Ready to Start", 1, &wiring::kR2ToAPU[0], {5, 0}, {8, 0}, 401, 451, 706},
    {"APU2 Ready to Start", 1, &wiring::kR2ToAPU[1], {5, 0}, {8, 0}, 402, 525, 706},
    {"APU3 Ready to Start", 1, &wiring::kR2ToAPU[2], {5, 0}, {8, 0}, 403, 598, 706},
    {"ET Umb Left Door Tb", 2, &wiring::kETUmbDoorMicroswitches, {0, 1}, {3, 4}, 405, 379, 1723},
    {"ET Umb Right Door Tb", 2, &wiring::kETUmbDoorMicroswitches, {4, 5}, {3, 4}, 407, 574, 1723},
    {"ET Umb Door CL Latch Tb", 1, &wiring::kETUmbDoorMicroswitches, {8, 0}, {1, 0}, 404, 253, 1723},
    {"ET Umb Left Door Latch Tb", 2, &wiring::kETUmbDoorMicroswitches, {2, 3}, {2, 10}, 406, 480, 1723},
    {"ET Umb Right Door Latch Tb", 2, &wiring::kETUmbDoorMicroswitches, {6, 7}, {2, 10}, 408, 672, 1726},
};

//! Component order: runs of switches and talkbacks, each (is talkback, count).
struct Run {
    bool talkbacks;
    std::size_t count;
};
// The counts must add up to the table sizes: 21 + 5 + 20 = 46 controls and 3 + 5 = 8 talkbacks. A
// larger sum would make the constructor read past a table, and a smaller one would leave controls_
// or talkbacks_ too short for the index loops in DefineVC and Realize. The breaks put the APU
// talkbacks after the APU levers and the door talkbacks after the door switches.
constexpr Run kOrder[] = {{false, 21}, {true, 3}, {false, 5}, {true, 5}, {false, 20}};

constexpr std::size_t kControlCount = sizeof kControls / sizeof kControls[0];
constexpr std::size_t kTalkbackCount = sizeof kTalkbacks / sizeof kTalkbacks[0];
// This checks the two tables only. The counts in kOrder are not covered, so whoever adds an entry
// has to adjust them as well as these numbers.
static_assert(kControlCount == 46 && kTalkbackCount == 8);

//! Bundles in the order Realize creates or finds them.
const discsignals::BundleSpec* const kBundles[] = {
    &wiring::kR2ToAPU[0],        &wiring::kWSB[0],
    &wiring::kR2ToAPU[1],        &wiring::kWSB[1],
    &wiring::kR2ToAPU[2],        &wiring::kWSB[2],
    &wiring::kETUmbDoors,        &wiring::kETUmbDoorMicroswitches,
    &wiring::kSSMER2Switches[0], &wiring::kSSMER2Switches[1],
    &wiring::kSSMER2Switches[2], &wiring::kPneuR2Switches,
    &wiring::kMPSDumpR2Switches,
};

// [m] corners of the switch area relative to the orbiter offset: upper left, upper right, lower
// left, lower right.
const VECTOR3 kCorners[4] = {{0.9524, 1.8417, 14.6602},
                             {1.4477, 1.9868, 14.6602},
                             {0.9524, 1.7286, 13.8048},
                             {1.4477, 1.8755, 13.8048}};
//! Rotation axis of every switch and lever.
const VECTOR3 kSwitchAxis = {0.95, 0.31225, 0.0};

constexpr int kTalkbackTexture = 7;
// Used for the registered rectangles as well as for the components' drawing size, so the two stay
// equal.
constexpr unsigned short kTalkbackWidth = 32, kTalkbackHeight = 18;

//! The point of the switch area at normalised (u, v), in the VC mesh frame.
VECTOR3 AreaPoint(double u, double v) {
    // Interpolates first along the top and bottom edges by u and then between those two points by
    // v. Here (0, 0) gives the upper left corner and (1, 1) the lower right; values outside 0 to 1
    // are not limited and would land beyond the area.
    const VECTOR3 top = kCorners[0] + (kCorners[1] - kCorners[0]) * u;
    const VECTOR3 bottom = kCorners[2] + (kCorners[3] - kCorners[2]) * u;
    return top + (bottom - top) * v;
}

//! The APU run lever: one output, set in both run positions (START ORIDE/RUN and START/RUN) and
//! reset at OFF. Either output number connects it.
class RunLever : public LockableLever3 {
  public:
    using LockableLever3::LockableLever3;

    bool ConnectPort(short port, discsignals::DiscreteBundle* bundle, unsigned short line) override {
        if (port != 1 && port != 2) return false;
        run_.Connect(bundle, line);
        return true;
    }
    void OnPositionChange(unsigned short position) override {
        // The base class must still be told of the move, since this override takes the place of
        // its handler; the run line is handled in addition.
        LockableLever3::OnPositionChange(position);
        // Testing for OFF alone covers both run positions: going from 0 through 1 to 2 sets the
        // line, resets it and sets it again.
        if (position == kOff)
            run_.ResetLine();
        else
            run_.SetLine();
    }

  private:
    // The middle position, in line with the labels START ORIDE/RUN, OFF, START/RUN in kControls.
    // Reordering those labels would require changing this value.
    static constexpr unsigned short kOff = 1;
    discsignals::DiscOutPort run_;
};

}  // namespace

// Passes the call to whichever of toggle and lever is set; the constructor sets exactly one of
// them for each control it stores. The result is false when neither is set or when the component
// refuses the port.
bool PanelR2::Control::ConnectPort(short port, discsignals::DiscreteBundle* bundle,
                                   unsigned short line) const {
    if (toggle) return toggle->ConnectPort(port, bundle, line);
    if (lever) return lever->ConnectPort(port, bundle, line);
    return false;
}

PanelR2::PanelR2(Atlantis* vessel) : AtlantisPanel(vessel, "R2") {
    // Each table has its own counter that carries on across the runs, so the second run of
    // controls starts at entry 21, the centerline latch.
    std::size_t nextControl = 0, nextTalkback = 0;
    for (const Run& run : kOrder) {
        for (std::size_t k = 0; k < run.count; ++k) {
            if (run.talkbacks) {
                const TalkbackSpec& spec = kTalkbacks[nextTalkback++];
                auto tb = std::make_unique<StandardTalkback>(vessel, spec.name, spec.inputs);
                tb->SetDimensions(kTalkbackWidth, kTalkbackHeight);
                talkbacks_.push_back(AddComponent(std::move(tb)));
                continue;
            }
            const ControlSpec& spec = kControls[nextControl++];
            Control c;
            // Holds the new component while it is set up. The shared setup goes through the
            // BasicSwitch pointer, while connecting ports and setting the pull direction need the
            // more specific pointers kept in c.
            std::unique_ptr<BasicSwitch> owned;
            switch (spec.kind) {
                case Kind::SWITCH2: {
                    auto sw = std::make_unique<StdSwitch2>(vessel, spec.name);
                    c.toggle = sw.get();
                    owned = std::move(sw);
                    break;
                }
                case Kind::SWITCH3: {
                    auto sw = std::make_unique<StdSwitch3>(vessel, spec.name);
                    c.toggle = sw.get();
                    owned = std::move(sw);
                    break;
                }
                case Kind::LEVER2: {
                    auto lever = std::make_unique<LockableLever2>(vessel, spec.name);
                    c.lever = lever.get();
                    owned = std::move(lever);
                    break;
                }
                case Kind::RUN_LEVER: {
                    // The object is a RunLever although c.lever has a more general type.
                    // ConnectPort and OnPositionChange are virtual, so calls through that pointer
                    // still reach the overrides.
                    auto lever = std::make_unique<RunLever>(vessel, spec.name);
                    c.lever = lever.get();
                    owned = std::move(lever);
                    break;
                }
            }
            // Must be read before owned is moved into AddComponent, since owned is null
            // afterwards.
            c.control = owned.get();
            for (unsigned short p = 0; p < c.control->CountPositions(); ++p)
                c.control->SetLabel(p, spec.labels[p]);
            c.control->SetMeshGroup(spec.meshGroup);
            AddComponent(std::move(owned));
            // The stored copy holds non-owning pointers. They stay usable for as long as the
            // component list keeps the component.
            controls_.push_back(c);
        }
    }
    // The centerline latch rests at GND and commands STOW in position 0. Its start position is set here
    // once, not with the placement, so that a position read from the scenario stays.
    if (auto* latch = dynamic_cast<StdSwitch2*>(FindComponent("ET Umb Centerline Latch"))) {
        latch->SetOutputPosition(0);
        latch->SetInitialPosition(1);
    }
}

PanelR2::~PanelR2() = default;

void PanelR2::RegisterVC() {
    oapiWriteLog("Registering PanelR2");
    AtlantisPanel::RegisterVC();
    // The same corners feed AreaPoint, so the mouse rectangles and the pivots derived from them
    // refer to one surface. Changing a corner shifts both together, but not the reference points
    // written out in kControls.
    GetVessel()->RegisterVCClickArea(AREA_SWITCHES,
                                     PANEL_MOUSE_LBDOWN | PANEL_MOUSE_LBUP | PANEL_MOUSE_LBPRESSED,
                                     kCorners[0], kCorners[1], kCorners[2], kCorners[3]);
    const SURFHANDLE texture = oapiGetTextureHandle(GetVessel()->GetVCMeshTemplate(), kTalkbackTexture);
    for (const TalkbackSpec& spec : kTalkbacks) {
        const RECT target{spec.left, spec.top, spec.left + kTalkbackWidth, spec.top + kTalkbackHeight};
        oapiVCRegisterArea(spec.area, target, PANEL_REDRAW_USER, PANEL_MOUSE_IGNORE, PANEL_MAP_NONE, texture);
    }
}

void PanelR2::DefineVC() {
    AddMouseEventArea(AREA_SWITCHES);
    // The levers are pulled out of the panel, at right angles to their rotation axis.
    const VECTOR3 pull = unit(crossp(_V(0.0, 0.0, 1.0), kSwitchAxis));
    for (std::size_t i = 0; i < kControlCount; ++i) {
        const ControlSpec& spec = kControls[i];
        const Control& c = controls_[i];
        const Rect& r = spec.rect;
        c.control->SetMouseRegion(r.left, r.top, r.right, r.bottom);
        // Without a fixed point the centre of the rectangle is used. For "Boiler2 N2 Supply" u is
        // (0.761 + 0.831) / 2 = 0.796 and v is (0.890886 + 0.934839) / 2 = 0.9129, which gives
        // about (1.347, 1.855, 13.879). That is nearly level with the fixed point of its
        // neighbour, (1.303, 1.844, 13.88).
        const VECTOR3 reference = spec.hasReference
                                      ? spec.reference
                                      : AreaPoint(0.5 * (r.left + r.right), 0.5 * (r.top + r.bottom));
        c.control->SetReference(reference, kSwitchAxis);
        c.control->SetInitialAnimState(0.5);
        // Toggles have no pull direction, so only levers get one. The cross product of the z axis
        // with (0.95, 0.31225, 0) is (-0.31225, 0.95, 0), which points mostly upwards; its length
        // is already close to 1.
        if (c.lever) c.lever->SetPullDirection(pull);
    }
    for (std::size_t i = 0; i < kTalkbackCount; ++i) {
        StandardTalkback* tb = talkbacks_[i];
        // The id comes from the same entry that RegisterVC registers, so the redraw event of an
        // area reaches the talkback belonging to it.
        tb->AddRedrawEventArea(kTalkbacks[i].area);
        tb->SetDimensions(kTalkbackWidth, kTalkbackHeight);
        tb->SetBase(0, 0);
    }
}

void PanelR2::Realize() {
    discsignals::DiscreteBundleManager* bm = GetVessel()->GetBundleManager();
    auto bundle = [bm](const discsignals::BundleSpec* spec) { return bm->CreateBundle(*spec); };
    // Going through kBundles first fixes the creation order. The loop over the controls would
    // otherwise begin with kWSB[0], the bundle of its first entry. The later calls with the same
    // specifications find the bundles made here.
    for (const discsignals::BundleSpec* b : kBundles) bm->CreateBundle(*b);

    for (std::size_t i = 0; i < kControlCount; ++i) {
        const ControlSpec& spec = kControls[i];
        // The three "Boiler Cntlr" switches and "LH2 Ullage Press" have no bundle. They are placed
        // and can be clicked like the rest but drive no line.
        if (spec.bundle == nullptr) continue;
        discsignals::DiscreteBundle* b = bundle(spec.bundle);
        // The sign has to be tested before the cast, because -1 would turn into 65535 as an
        // unsigned short and be taken for a line number.
        if (spec.line1 >= 0) controls_[i].ConnectPort(1, b, static_cast<unsigned short>(spec.line1));
        if (spec.line2 >= 0) controls_[i].ConnectPort(2, b, static_cast<unsigned short>(spec.line2));
    }
    // The pressure signal arrives on the same bundle that carries this panel's commands to the
    // unit, so input n belongs to the unit that the levers with kR2ToAPU[n] control.
    for (int n = 0; n < APU_UNITS; ++n)
        hydPressure_[static_cast<std::size_t>(n)].Connect(
            bundle(&wiring::kR2ToAPU[static_cast<std::size_t>(n)]), APU::LINE_HYD_PRESS);
    for (std::size_t i = 0; i < kTalkbackCount; ++i) {
        const TalkbackSpec& spec = kTalkbacks[i];
        discsignals::DiscreteBundle* b = bundle(spec.bundle);
        for (unsigned short k = 0; k < spec.inputs; ++k)
            talkbacks_[i]->SetInput(k, b, spec.line[k], spec.flag[k]);
    }
    // Comes after all connections, so that the positions of the controls, including restored ones,
    // reach lines that are already attached.
    AtlantisPanel::Realize();
}

// One pressurised unit is enough. The search ends at the first input above
// HYD_PRESSURE_THRESHOLD_V, so with only the second unit running the third is not looked at. The
// answer is false when no input is above the threshold. The inputs are connected in Realize, so
// the result has meaning only after that.
bool PanelR2::HasHydraulicPressure() const {
    for (const discsignals::DiscInPort& port : hydPressure_) {
        if (port.IsAbove(HYD_PRESSURE_THRESHOLD_V)) return true;
    }
    return false;
}

}  // namespace vc
