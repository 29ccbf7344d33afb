/*
 * Builds the left, centre and right panels of either driving cab from buttons, lights, gauges and
 * displays and ties them to the crawler's bundle lines. The constructors create the components,
 * RegisterVC registers click and redraw areas, DefineVC gives components their areas, sprites and
 * scales, and Realize connects them to lines. A press in one panel reaches other parts only
 * through these lines; the pre-steps turn line voltages into lever and wheel animation states. One
 * set of tables serves both cabs: area ids are shifted and positions mirrored by the cab number,
 * while drive direction, speed sign and left and right are swapped in code.
 */
#include "CrawlerCabPanels.h"

#include <orvex/cockpit.h>

#include <algorithm>

#include "Crawler.h"
#include "CrawlerWiring.h"

namespace vc {

namespace {

using namespace crawler;

//! A component's redraw area: the texture of the cab panel mesh and the rectangle on it.
struct DisplayArea {
    int area;  //!< forward cab id
    int texture;
    // Pixels on the texture, right and bottom exclusive. Its size has to agree with the dimensions
    // given to the component in DefineVC: the brake button has 718 - 658 = 60 by 1012 - 982 = 30.
    RECT rect;
};

using vc::MouseRect;

//! m/s to mph; the rear cab shows travel toward its own front as positive.
constexpr float kSpeedScale = 2.2369363f;
constexpr double kMaxTargetSpeed_ms = 0.89408;

// ---- left panel ----
constexpr int kLeftMouseArea = 1;
// The ids in these tables run from 1 to 33. They must stay distinct and below 50, because the rear
// cab uses the same ids plus 50 and would otherwise collide with the forward cab.
constexpr DisplayArea kBrakeArea{2, 1, {658, 982, 718, 1012}};
constexpr DisplayArea kFwdArea{5, 1, {727, 982, 787, 1012}};
constexpr DisplayArea kRevArea{6, 1, {866, 982, 926, 1012}};
constexpr DisplayArea kNeutArea{7, 1, {795, 982, 855, 1012}};
constexpr DisplayArea kBrakeLightArea{3, 1, {805, 720, 892, 787}};
constexpr DisplayArea kCommandVoltageArea{4, 2, {199, 139, 331, 169}};
// Mouse rectangles are left, top, right, bottom as fractions of the click quadrilateral, not
// pixels, so they change meaning if the corners below are moved.
constexpr MouseRect kBrakeRect{0.916822f, 0.518648f, 0.97201f, 0.795954f};
constexpr MouseRect kFwdRect{0.144804f, 0.096366f, 0.199067f, 0.360672f};
constexpr MouseRect kRevRect{0.246844f, 0.107135f, 0.299727f, 0.377244f};
constexpr MouseRect kNeutRect{0.195921f, 0.100198f, 0.249119f, 0.363231f};
// Rear-cab offsets in the order top left, top right, bottom left, bottom right. The order fixes
// which way the fractions of the mouse rectangles run.
const std::array<VECTOR3, 4> kLeftCorners = {
    {{0.566, 0.187, 0.214}, {0.31, 0.187, -0.236}, {0.525, 0.105, 0.22}, {0.275, 0.075, -0.214}}};
// Mesh groups turned by the lever. The array is not const because the transform takes a plain UINT
// pointer, and it has static storage so that it outlives the transform.
UINT kLeverGroups[] = {21};

// ---- centre panel ----
constexpr DisplayArea kSpeedGaugeArea{12, 2, {50, 769, 532, 797}};
constexpr DisplayArea kSpeedDisplayArea{11, 2, {52, 707, 200, 749}};
UINT kWheelGroups[] = {30, 29};

// ---- right panel ----
constexpr int kRightMouseArea = 20;
constexpr DisplayArea kIndependentArea{22, 1, {863, 840, 923, 870}};
constexpr DisplayArea kCrabArea{23, 1, {795, 840, 855, 870}};
constexpr DisplayArea kGreatCircleArea{21, 1, {728, 840, 788, 870}};
constexpr DisplayArea kModeArea{33, 1, {728, 911, 788, 941}};
constexpr DisplayArea kDesiredValueArea{29, 2, {48, 304, 198, 346}};
constexpr DisplayArea kDesiredGaugeArea{30, 2, {47, 366, 528, 394}};
constexpr DisplayArea kLeftValueArea{25, 2, {50, 488, 200, 530}};
constexpr DisplayArea kLeftGaugeArea{26, 2, {49, 550, 530, 578}};
constexpr DisplayArea kRightValueArea{27, 2, {50, 870, 200, 912}};
constexpr DisplayArea kRightGaugeArea{28, 2, {49, 932, 530, 960}};
constexpr DisplayArea kHeightValueArea{31, 2, {767, 822, 917, 864}};
constexpr DisplayArea kHeightGaugeArea{32, 2, {827, 351, 859, 805}};
constexpr MouseRect kIndependentRect{0.443358f, 0.808174f, 0.594612f, 0.943099f};
constexpr MouseRect kCrabRect{0.350553f, 0.791195f, 0.477232f, 0.914307f};
constexpr MouseRect kGreatCircleRect{0.254695f, 0.774857f, 0.384179f, 0.901405f};
constexpr MouseRect kModeRect{0.0f, 0.0f, 0.118125f, 0.192183f};
const std::array<VECTOR3, 4> kRightCorners = {
    {{-0.267, 0.18, -0.194}, {-0.42, 0.18, -0.026}, {-0.267, -0.04, -0.108}, {-0.42, -0.04, 0.073}}};

// Panels ask for a bundle by its spec instead of passing pointers around. Two panels share a line
// only when they use the same spec and the same line number.
discsignals::DiscreteBundle* Bundle(Crawler* crawler, const discsignals::BundleSpec& spec) {
    return crawler->GetBundleManager()->CreateBundle(spec);
}

void SetMouseRect(CrawlerComponent* c, const MouseRect& r) {
    c->SetMouseRegion(r.left, r.top, r.right, r.bottom);
}

//! Gives the component its redraw area in this cab.
template <class C>
C* Place(C* c, const CrawlerPanel& panel, const DisplayArea& area) {
    // The table holds the forward id, so it is translated here; registering with the bare id would
    // send the rear cab's redraws to the wrong area. The component comes back with its own type,
    // so calls can be nested.
    c->AddRedrawEventArea(panel.Area(area.area));
    return c;
}

//! The radio group's other lines of a push button.
void ConnectResets(CrawlerPBI* pbi, discsignals::DiscreteBundle* bundle,
                   std::initializer_list<unsigned short> lines) {
    // The button's own line must not be in the list, since a press would then both set and reset
    // it. The result is not looked at, so a list has to fit within kMaxResetLines; the groups here
    // use two lines.
    for (unsigned short line : lines) pbi->ConnectResetLine(bundle, line);
}

}  // namespace

// ---- common base ----

CrawlerPanel::CrawlerPanel(Crawler* crawler, const std::string& name, int cab)
    : BasicPanel<Crawler>(crawler, name), cab_(cab == 0 ? 0 : 1) {}

VECTOR3 CrawlerPanel::CabReference() const {
    return cab_ == 0 ? kFwdCabPos : kRearCabPos;
}

// Negating x and z is a half turn about the vertical axis, not a reflection, so left stays left
// for the driver and one set of mouse rectangles fits both cabs. The left panel's first corner
// (0.566, 0.187, 0.214) becomes (-0.566, 0.187, -0.214) in the forward cab.
VECTOR3 CrawlerPanel::CabOffset(const VECTOR3& rearOffset) const {
    return cab_ == 0 ? _V(-rearOffset.x, rearOffset.y, -rearOffset.z) : rearOffset;
}

void CrawlerPanel::OnSteadyPreStep(double simT, double simDT, double mjd) {
    // Components are called directly, so the panel's own OnPreStep, with its animation update, is
    // skipped. The list is empty until DefineVC has called NoteReadouts.
    for (CrawlerComponent* c : everyStep_) c->OnPreStep(simT, simDT, mjd);
}

void CrawlerPanel::InitSprites(CrawlerPanelLight* light, SURFHANDLE sheet, std::uint16_t width,
                               std::uint16_t height, const POINT& unlit, const POINT& lit) {
    light->SetPosition(0, 0);
    light->SetDimensions(width, height);
    light->SetSourceImage(sheet);
    light->SetSourceCoordinates(false, unlit.x, unlit.y);
    light->SetSourceCoordinates(true, lit.x, lit.y);
}

void CrawlerPanel::InitStandardPBI(CrawlerPBI* pbi) {
    // In this sheet the rows start 31 pixels apart for sprites 30 high. Here the lit sprite lies
    // above the unlit one, the reverse of the brake and mode buttons.
    InitSprites(pbi, GetModuleSurfaces().pbi, 60, 30, {0, 93}, {0, 62});
}

void CrawlerPanel::RegisterMouseArea(int id, int redrawMode,
                                     const std::array<VECTOR3, 4>& rearCorners) const {
    // The area has to exist before its click region can be set, so this call comes first.
    oapiVCRegisterArea(id, redrawMode, PANEL_MOUSE_LBDOWN);
    const VECTOR3 ref = CabReference();
    oapiVCSetAreaClickmode_Quadrilateral(id, ref + CabOffset(rearCorners[0]), ref + CabOffset(rearCorners[1]),
                                         ref + CabOffset(rearCorners[2]), ref + CabOffset(rearCorners[3]));
}

void CrawlerPanel::RegisterDisplayArea(int id, int texture, const RECT& rect) const {
    // The handle is fetched at each registration, so the area draws on the texture of the mesh
    // this cab has at that moment. The mesh must therefore be loaded before RegisterVC runs.
    const SURFHANDLE surface =
        oapiGetTextureHandle(GetVessel()->GetCabPanelMesh(cab_), static_cast<DWORD>(texture));
    // Drawn once when the cab is loaded too: a value that changed while the driver sat in the other cab
    // would otherwise stay unshown until it changes again.
    oapiVCRegisterArea(id, rect, PANEL_REDRAW_USER | PANEL_REDRAW_INIT, PANEL_MOUSE_IGNORE, PANEL_MAP_NONE,
                       surface);
}

// ---- left panel ----

CrawlerLeftPanel::CrawlerLeftPanel(Crawler* crawler, const std::string& name, int cab)
    : CrawlerPanel(crawler, name, cab) {
    // AddComponent takes ownership and the panel keeps plain pointers, valid as long as the base
    // class holds the components. Push buttons save a state, so their names should stay distinct
    // within the panel.
    brake_ = AddComponent(std::make_unique<CrawlerPBI>(crawler, "BRAKE"));
    forward_ = AddComponent(std::make_unique<CrawlerPBI>(crawler, "FWD"));
    reverse_ = AddComponent(std::make_unique<CrawlerPBI>(crawler, "REV"));
    neutral_ = AddComponent(std::make_unique<CrawlerPBI>(crawler, "NEUT"));
    brakeLight_ = AddComponent(std::make_unique<CrawlerPanelLight>(crawler, "BrakeLight"));
    commandVoltage_ = AddComponent(std::make_unique<CrawlerDigitalDisplay>(crawler, "CommandVoltage"));
}

CrawlerLeftPanel::~CrawlerLeftPanel() = default;

void CrawlerLeftPanel::DefineVCAnimations(UINT vcMeshIndex) {
    // Pivot and axis are mirrored by the same half turn as the click regions. Turning both keeps
    // the lever's movement the same as seen by each driver.
    const VECTOR3 ref = Cab() == 0 ? _V(-0.412, 0.077, -0.061) : _V(0.412, 0.077, 0.061);
    const VECTOR3 axis = Cab() == 0 ? _V(0.78112, 0.4415, -0.4415) : _V(-0.78112, 0.4415, 0.4415);
    leverRotation_ = std::make_unique<MGROUP_ROTATE>(vcMeshIndex, kLeverGroups, 1, ref, axis,
                                                     static_cast<float>(270.0 * RAD));
    leverAnimation_ = GetVessel()->CreateAnimation(0.0);
    // The animation only refers to the transform, which is why the panel keeps it in a member for
    // as long as the animation is used.
    GetVessel()->AddAnimationComponent(leverAnimation_, 0.0, 1.0, leverRotation_.get());
    leverDefined_ = true;
    // Forgets the state last applied, so the next pre-step sets the new animation even if the
    // lever has not moved.
    leverApplied_ = {};
}

void CrawlerLeftPanel::RegisterVC() {
    CrawlerPanel::RegisterVC();
    RegisterMouseArea(Area(kLeftMouseArea), PANEL_REDRAW_NEVER, kLeftCorners);
    for (const DisplayArea& a :
         {kBrakeArea, kFwdArea, kRevArea, kNeutArea, kBrakeLightArea, kCommandVoltageArea})
        RegisterDisplayArea(Area(a.area), a.texture, a.rect);
}

void CrawlerLeftPanel::DefineVC() {
    AddMouseEventArea(Area(kLeftMouseArea));

    Place(brake_, *this, kBrakeArea);
    SetMouseRect(brake_, kBrakeRect);
    // The brake stands alone: a second press releases it, and it has no reset lines. The three
    // drive buttons below latch and are released only through another button of their group.
    brake_->SetToggle(true);
    InitSprites(brake_, GetModuleSurfaces().pbi, 60, 30, {0, 0}, {0, 31});

    const std::pair<CrawlerPBI*, std::pair<DisplayArea, MouseRect>> drive[] = {
        {forward_, {kFwdArea, kFwdRect}},
        {reverse_, {kRevArea, kRevRect}},
        {neutral_, {kNeutArea, kNeutRect}}};
    for (const auto& [pbi, where] : drive) {
        Place(pbi, *this, where.first);
        SetMouseRect(pbi, where.second);
        InitStandardPBI(pbi);
    }

    Place(brakeLight_, *this, kBrakeLightArea);
    InitSprites(brakeLight_, GetModuleSurfaces().lights, 87, 67, {88, 483}, {0, 483});

    Place(commandVoltage_, *this, kCommandVoltageArea);
    // A line value of 0.5 reads 50.00, and 1.0 reads 100.00, which fills the five digits.
    commandVoltage_->SetScale(100.0f);
    commandVoltage_->SetDimensions(132, 30, 5);
    // Must follow SetScale, because the sign of the scale decides. NoteReadouts clears its list
    // first, so a panel has to pass all its read-outs in a single call.
    NoteReadouts(commandVoltage_);
}

void CrawlerLeftPanel::Realize() {
    discsignals::DiscreteBundle* brake = Bundle(GetVessel(), kBrakeSpec);
    discsignals::DiscreteBundle* engine = Bundle(GetVessel(), kEngineSpec);
    discsignals::DiscreteBundle* speed = Bundle(GetVessel(), kSpeedSpec);
    Bundle(GetVessel(), kSteeringSpec);
    Bundle(GetVessel(), kJELSpec);

    // Forward is always toward the cab's own front: the rear cab's FWD drives the reverse line.
    const unsigned short ownForward = Cab() == 0 ? kDriveForward : kDriveReverse;
    const unsigned short ownReverse = Cab() == 0 ? kDriveReverse : kDriveForward;
    brake_->ConnectInput(brake, kPanelBrake);
    forward_->ConnectInput(engine, ownForward);
    // A press sets the button's own line and clears the other two, so pressing a button leaves one
    // drive line set. With ownReverse the group stays complete in both cabs.
    ConnectResets(forward_, engine, {kNeutral, ownReverse});
    reverse_->ConnectInput(engine, ownReverse);
    ConnectResets(reverse_, engine, {kNeutral, ownForward});
    neutral_->ConnectInput(engine, kNeutral);
    // Neutral clears both directions, so it needs no distinction between the cabs.
    ConnectResets(neutral_, engine, {kDriveForward, kDriveReverse});
    // The same line as the brake button, so the light follows the brake no matter which cab
    // switched it.
    brakeLight_->ConnectInput(brake, kPanelBrake);
    commandVoltage_->SetInput(engine, kEnginePower);
    targetSpeed_.Connect(speed, kTargetSpeed);
    // Comes after the connections, so that the components are already wired when the base class
    // realizes the panel.
    CrawlerPanel::Realize();
}

void CrawlerLeftPanel::OnPreStep(double simT, double simDT, double mjd) {
    CrawlerPanel::OnPreStep(simT, simDT, mjd);
    // The state is the target speed as a fraction of the maximum: 0.44704 m/s gives 0.5. It is not
    // clamped here, so the range 0 to 1 depends on what is written to the line.
    leverState_ = targetSpeed_.GetVoltage() / kMaxTargetSpeed_ms;
    // Before the animation is defined its id is still 0, which could belong to another animation
    // of the vessel; the flag prevents moving that one.
    if (leverDefined_) GetVessel()->SetAnimationOnChange(leverAnimation_, leverState_, leverApplied_);
}

// ---- centre panel ----

CrawlerCenterPanel::CrawlerCenterPanel(Crawler* crawler, const std::string& name, int cab)
    : CrawlerPanel(crawler, name, cab) {
    speedGauge_ = AddComponent(std::make_unique<CrawlerBarGauge>(crawler, "SpeedGauge", false));
    speedDisplay_ = AddComponent(std::make_unique<CrawlerDigitalDisplay>(crawler, "SpeedDisplay"));
}

CrawlerCenterPanel::~CrawlerCenterPanel() = default;

void CrawlerCenterPanel::DefineVCAnimations(UINT vcMeshIndex) {
    const VECTOR3 ref = Cab() == 0 ? _V(0, 0.099, 0.164) : _V(0, 0.099, -0.164);
    const VECTOR3 axis = Cab() == 0 ? _V(0, -0.50104, 0.86543) : _V(0, -0.50104, -0.86543);
    transforms_.push_back(std::make_unique<MGROUP_ROTATE>(vcMeshIndex, kWheelGroups, 2, ref, axis,
                                                          static_cast<float>(180.0 * RAD)));
    // The wheel rests at mid-travel: state 0.5 is straight ahead, leaving 90 degrees of the 180 to
    // each side. This matches the initial value of wheelState_.
    wheelAnimation_ = GetVessel()->CreateAnimation(0.5);
    GetVessel()->AddAnimationComponent(wheelAnimation_, 0.0, 1.0, transforms_.back().get());
    wheelDefined_ = true;
    wheelApplied_ = {};
}

void CrawlerCenterPanel::RegisterVC() {
    CrawlerPanel::RegisterVC();
    for (const DisplayArea& a : {kSpeedGaugeArea, kSpeedDisplayArea})
        RegisterDisplayArea(Area(a.area), a.texture, a.rect);
}

void CrawlerCenterPanel::DefineVC() {
    // With the negative scale, travel toward the rear cab's front reads positive: -0.44704 m/s on
    // the line shows as 1.00 mph.
    const float scale = Cab() == 0 ? kSpeedScale : -kSpeedScale;
    Place(speedGauge_, *this, kSpeedGaugeArea);
    speedGauge_->SetRange(-2.0, 2.0);
    speedGauge_->SetPosition(0, 0);
    // 482 pixels over 37 divisions give whole-pixel ticks 13 apart.
    speedGauge_->SetDimensions(482, 28, 37);
    speedGauge_->SetScale(scale);
    Place(speedDisplay_, *this, kSpeedDisplayArea);
    speedDisplay_->SetDimensions(148, 42, 4);
    speedDisplay_->SetScale(scale);
    // In the rear cab 0.01 / -2.2369363 is about -0.0045, so both read-outs go into the every-step
    // list; in the forward cab the list stays empty.
    NoteReadouts(speedGauge_, speedDisplay_);
}

void CrawlerCenterPanel::Realize() {
    discsignals::DiscreteBundle* speed = Bundle(GetVessel(), kSpeedSpec);
    discsignals::DiscreteBundle* steering = Bundle(GetVessel(), kSteeringSpec);
    speedGauge_->SetInput(speed, kSpeed);
    speedDisplay_->SetInput(speed, kSpeed);
    // Each cab's wheel follows the steering command of its own end, while the reduced-range line
    // is common to both.
    steeringCommand_.Connect(steering, static_cast<unsigned short>(Cab() == 0 ? kSteerCmd0 : kSteerCmd1));
    reducedRange_.Connect(steering, kReducedRange);
    CrawlerPanel::Realize();
}

void CrawlerCenterPanel::OnPreStep(double simT, double simDT, double mjd) {
    CrawlerPanel::OnPreStep(simT, simDT, mjd);
    const double cmd = steeringCommand_.GetVoltage();
    // In normal range a command from -1 to 1 covers states 0 to 1. In reduced range the factor is
    // three times larger, so a command of 1/3 already gives 0.5 + 0.5 = 1.0 and the wheel still
    // uses its full travel.
    wheelState_ = 0.5 + cmd * (reducedRange_.IsSet() ? 1.5 : 0.5);
    if (wheelDefined_) GetVessel()->SetAnimationOnChange(wheelAnimation_, wheelState_, wheelApplied_);
}

// ---- right panel ----

CrawlerRightPanel::CrawlerRightPanel(Crawler* crawler, const std::string& name, int cab)
    : CrawlerPanel(crawler, name, cab) {
    independent_ = AddComponent(std::make_unique<CrawlerPBI>(crawler, "Independent"));
    crab_ = AddComponent(std::make_unique<CrawlerPBI>(crawler, "Crab"));
    greatCircle_ = AddComponent(std::make_unique<CrawlerPBI>(crawler, "GreatCircle"));
    mode_ = AddComponent(std::make_unique<CrawlerPBI>(crawler, "Mode"));
    desiredValue_ =
        AddComponent(std::make_unique<CrawlerDigitalDisplay>(crawler, "DesiredSteeringAngleValue"));
    desiredGauge_ =
        AddComponent(std::make_unique<CrawlerBarGauge>(crawler, "DesiredSteeringAngleGauge", false));
    leftValue_ = AddComponent(std::make_unique<CrawlerDigitalDisplay>(crawler, "LeftSteeringAngleValue"));
    leftGauge_ = AddComponent(std::make_unique<CrawlerBarGauge>(crawler, "LeftSteeringAngleGauge", false));
    rightValue_ = AddComponent(std::make_unique<CrawlerDigitalDisplay>(crawler, "RightSteeringAngleValue"));
    rightGauge_ = AddComponent(std::make_unique<CrawlerBarGauge>(crawler, "RightSteeringAngleGauge", false));
    // The height read-out carries the right steering display's name too; neither saves a state, so the
    // panel's scenario block is not affected.
    heightValue_ = AddComponent(std::make_unique<CrawlerDigitalDisplay>(crawler, "RightSteeringAngleValue"));
    heightGauge_ = AddComponent(std::make_unique<CrawlerBarGauge>(crawler, "AverageHeightGauge", true));
}

void CrawlerRightPanel::InitSteeringGauge(CrawlerBarGauge* gauge) {
    // An input of 0.5 reads 3.00. Full input of 1 reaches 6, so the range of 7 leaves a margin at
    // both ends of the bar.
    gauge->SetScale(6.0f);
    gauge->SetRange(-7.0, 7.0);
    gauge->SetPosition(0, 0);
    gauge->SetDimensions(481, 28, 37);
}

void CrawlerRightPanel::InitSteeringDisplay(CrawlerDigitalDisplay* display) {
    display->SetScale(6.0f);
    display->SetDimensions(150, 42, 5);
}

void CrawlerRightPanel::RegisterVC() {
    CrawlerPanel::RegisterVC();
    RegisterMouseArea(Area(kRightMouseArea), PANEL_REDRAW_NEVER, kRightCorners);
    for (const DisplayArea& a : {kIndependentArea, kCrabArea, kGreatCircleArea, kModeArea, kDesiredValueArea,
                                 kDesiredGaugeArea, kLeftValueArea, kLeftGaugeArea, kRightValueArea,
                                 kRightGaugeArea, kHeightValueArea, kHeightGaugeArea})
        RegisterDisplayArea(Area(a.area), a.texture, a.rect);
    oapiWriteLog("CrawlerRightPanel::RegisterVC() called");
}

void CrawlerRightPanel::DefineVC() {
    AddMouseEventArea(Area(kRightMouseArea));
    const std::pair<CrawlerPBI*, std::pair<DisplayArea, MouseRect>> modes[] = {
        {independent_, {kIndependentArea, kIndependentRect}},
        {crab_, {kCrabArea, kCrabRect}},
        {greatCircle_, {kGreatCircleArea, kGreatCircleRect}}};
    for (const auto& [pbi, where] : modes) {
        Place(pbi, *this, where.first);
        SetMouseRect(pbi, where.second);
        InitStandardPBI(pbi);
    }
    Place(mode_, *this, kModeArea);
    SetMouseRect(mode_, kModeRect);
    // The mode button switches the reduced range on and off independently of the three steering
    // modes, so it belongs to no reset group.
    mode_->SetToggle(true);
    InitSprites(mode_, GetModuleSurfaces().pbi, 60, 30, {0, 124}, {0, 155});

    InitSteeringDisplay(Place(desiredValue_, *this, kDesiredValueArea));
    InitSteeringGauge(Place(desiredGauge_, *this, kDesiredGaugeArea));
    InitSteeringDisplay(Place(leftValue_, *this, kLeftValueArea));
    InitSteeringGauge(Place(leftGauge_, *this, kLeftGaugeArea));
    InitSteeringDisplay(Place(rightValue_, *this, kRightValueArea));
    InitSteeringGauge(Place(rightGauge_, *this, kRightGaugeArea));

    Place(heightValue_, *this, kHeightValueArea);
    heightValue_->SetScale(6.0f);
    heightValue_->SetDimensions(150, 42, 5);
    Place(heightGauge_, *this, kHeightGaugeArea);
    heightGauge_->SetScale(6.0f);
    // The height has no negative side, so the bar grows from zero at one end; an input of 1 fills
    // it.
    heightGauge_->SetRange(0.0, 6.0);
    heightGauge_->SetPosition(0, 0);
    // The vertical gauge is measured along its height: 454 pixels over 37 divisions give ticks 12
    // apart after truncation.
    heightGauge_->SetDimensions(32, 454, 37);
    // All scales here are positive in both cabs, so none of these read-outs is stepped while the
    // lines are steady.
    NoteReadouts(desiredValue_, desiredGauge_, leftValue_, leftGauge_, rightValue_, rightGauge_, heightValue_,
                 heightGauge_);
}

void CrawlerRightPanel::Realize() {
    discsignals::DiscreteBundle* steering = Bundle(GetVessel(), kSteeringSpec);
    discsignals::DiscreteBundle* jel = Bundle(GetVessel(), kJELSpec);
    const auto own = static_cast<unsigned short>(Cab());
    independent_->ConnectInput(steering, kIndependent);
    ConnectResets(independent_, steering, {kGreatCircle, kCrab});
    crab_->ConnectInput(steering, kCrab);
    ConnectResets(crab_, steering, {kGreatCircle, kIndependent});
    greatCircle_->ConnectInput(steering, kGreatCircle);
    ConnectResets(greatCircle_, steering, {kCrab, kIndependent});
    mode_->ConnectInput(steering, kReducedRange);
    desiredValue_->SetInput(steering, own);
    desiredGauge_->SetInput(steering, own);
    leftValue_->SetInput(steering, static_cast<unsigned short>(kSteerAct0 + own));
    leftGauge_->SetInput(steering, static_cast<unsigned short>(kSteerAct0 + own));
    // The rear driver faces the other way, so left and right change places: the forward cab reads
    // kSteerAct0 on the left and kSteerAct1 on the right, the rear cab the reverse. This holds
    // only while the two line numbers are consecutive.
    rightValue_->SetInput(steering, static_cast<unsigned short>(kSteerAct1 - own));
    rightGauge_->SetInput(steering, static_cast<unsigned short>(kSteerAct1 - own));
    heightValue_->SetInput(jel, kJELHeight);
    heightGauge_->SetInput(jel, kJELHeight);
    CrawlerPanel::Realize();
}

}  // namespace vc
