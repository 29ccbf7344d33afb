// The orbiter's wiring: every bundle its subsystems, panels and flight software create or connect,
// with the line count each is made with and the lines the parts share. Every part takes its bundle
// names and counts from here, so no two creators can ask for one bundle with different counts.
//
// The names appear in the host log and the wiring audit, and other parts find bundles by them: keep them
// exactly (one has a blank).
#pragma once

#include <discsignals/DiscreteBundle.h>

#include <array>

namespace wiring {

using discsignals::BundleSpec;

// ---- flight controls and the orbiter's own ports ----
constexpr BundleSpec kBodyFlapControls{"BODYFLAP_CONTROLS", 16};
//! 0 automatic mode (glareshield AUTO buttons, in and out), 1 manual-mode lights.
enum BodyFlapLine : unsigned short { kBodyFlapAuto = 0, kBodyFlapManual = 1 };
//! 0 automatic mode (in and out), 1 commander's and 2 pilot's manual-mode lights / manual throttle.
constexpr BundleSpec kSpdbkThrotControls{"SPDBKTHROT_CONTROLS", 16};
enum SpdbkThrotLine : unsigned short {
    kSpdbkThrotAuto = 0,
    kSpdbkThrotCdrManual = 1,
    kSpdbkThrotPltManual = 2
};
//! Glareshield pitch and roll/yaw AUTO and CSS lines of the entry autopilot.
constexpr BundleSpec kCSSControls{"CSS_CONTROLS", 4};
enum CSSControlsLine : unsigned short {
    kCSSPitchAuto = 0,
    kCSSPitchCSS = 1,
    kCSSRollYawAuto = 2,
    kCSSRollYawCSS = 3
};
constexpr BundleSpec kControllers{"Controllers", 16};
//! 0 sense, 1 commander's and 2 pilot's flight-controller power (panels F6, F8), 3 aft station's power.
enum ControllersLine : unsigned short {
    kControllersSense = 0,
    kControllersCdrPower = 1,
    kControllersPltPower = 2,
    kControllersAftPower = 3
};
//! 0-2 rotation, 3-5 translation (x, y, z), 6 speed brake/thrust controller (0 to 1).
constexpr BundleSpec kHCInput{"HC_INPUT", 16};
enum HCInputLine : unsigned short { kHCRotation = 0, kHCTranslation = 3, kHCThrustController = 6 };
//! 0 elevon, 1 aileron command.
constexpr BundleSpec kAerosurfaceCmd{"AEROSURFACE_CMD", 16};
enum AerosurfaceLine : unsigned short { kElevonCmd = 0, kAileronCmd = 1 };
//! 0-2 rotation, 3-5 translation (x, y, z).
constexpr BundleSpec kThrusterCmd{"THRUSTER_CMD", 16};
enum ThrusterCmdLine : unsigned short { kThrusterRotation = 0, kThrusterTranslation = 3, kTranslationZ = 5 };
constexpr BundleSpec kRMSEE{"RMS_EE", 16};
constexpr BundleSpec kRMSHCInput{"RMS_HC_INPUT", 16};
constexpr BundleSpec kRMSMode{"RMS_MODE", 16};
constexpr unsigned short kRMSModeLine = 12;
constexpr BundleSpec kRMSSingleJoint{"RMS_SINGLE_JOINT", 16};
constexpr unsigned short kRMSSingleJointFirstLine = 8;
constexpr BundleSpec kPLBDLights{"PLBD_LIGHTS", 16};
//! 0-5 floodlights, 6 bulkhead floodlight, 7-8 docking lights.
constexpr unsigned short kPLBDFloodlights = 6, kPLBDLightsWithBulkhead = 9;
constexpr std::array<BundleSpec, 5> kPLBDCameras{
    {{"PLBD_CAM_A", 16}, {"PLBD_CAM_B", 16}, {"PLBD_CAM_C", 16}, {"PLBD_CAM_D", 16}, {"RMS_ELBOW_CAM", 16}}};
//! Panel A7U inside: 0-4 camera select indicators A, B, C, D and the elbow camera.
constexpr BundleSpec kA7UCameraSelect{"A7U_CameraSelect", 16};
//! Panel A7U inside: 0, 1 pan; 2, 3 tilt; 4 low rate; copied to the selected camera's lines 0-4.
constexpr BundleSpec kA7UPanTilt{"A7U_PanTilt", 16};

// ---- payload bay ----
//! Active latch groups 0..2: latch i closes on line 2i, opens on 2i + 1 (panel A6 drives them).
constexpr std::array<BundleSpec, 3> kLatchCommands{{{"LATCH0", 10}, {"LATCH1", 10}, {"LATCH2", 10}}};
//! Latch i: 3i latched, 3i + 1 released, 3i + 2 ready to latch.
constexpr std::array<BundleSpec, 3> kLatchStates{
    {{"LATCH0_STATE", 15}, {"LATCH1_STATE", 15}, {"LATCH2_STATE", 15}}};
//! Manipulator positioning mechanisms, the arm's (port sill) and the starboard one: bundle N
//! 0 deploy, 1 stow, 2 deployed, 3 stowed (the arm adds 4-6); N_MRL 0 release, 1 latch, 2-4 released,
//! 5-7 ready to latch, 8-10 latched, 11 released and 12 latched summaries.
constexpr BundleSpec kRMS{"RMS", 16};
constexpr BundleSpec kRMSMRL{"RMS_MRL", 16};
constexpr BundleSpec kStbdMPM{"STBD_MPM", 16};
constexpr BundleSpec kStbdMPMMRL{"STBD_MPM_MRL", 16};
//! The arm's read-outs: 0-5 joint angles [deg] x 5 / 9999, 6-8 end-effector position [in] / 2000,
//! 9-11 end-effector attitude [deg] / 2000.
constexpr BundleSpec kRMSData{"RMS_DATA", 16};
//! Panel A6 inside: 0-4 latch switch j at LATCH, 5-9 at RELEASE; 10-14 payload selector at "1",
//! "2", "3", "MON1", "MON3".
constexpr BundleSpec kA6LatchSwitches{"A6_LATCHSWITCHES", 16};
//! Panel A6 inside: 0-4 latch j latched, 5-9 released, 10-14 ready to latch (talkback drivers).
constexpr BundleSpec kA6LatchTalkbacks{"A6_LATCH_TKBKS", 16};
//! Panel A8 inside: line i set while the Parameter knob stands at position i (0 STBD_TEMP .. 7 TEST).
constexpr BundleSpec kA8LED{"A8_LED", 16};

// ---- main engines ----
//! 0-2 shutdown push buttons of engines 1-3.
constexpr BundleSpec kSSMEPB{"SSME", 8};
//! Power switches of engines 1, 2, 3 from panel R2: 0, 1 AC power of controller channels A, B;
//! 2, 3 helium isolation A; 4, 5 helium isolation B; 6, 7 helium interconnect.
constexpr std::array<BundleSpec, 3> kSSMER2Switches{
    {{"SSMEC_R2_SWITCHES", 8}, {"SSMEL_R2_SWITCHES", 8}, {"SSMER_R2_SWITCHES", 8}}};
constexpr BundleSpec kPneuR2Switches{"PNEU_R2_SWITCHES", 4};
constexpr BundleSpec kMPSDumpR2Switches{"MPSDUMP_R2_SWITCHES", 4};
//! Panel O17's AC power switches of the engine interface units.
constexpr BundleSpec kO17ToEIUAC{"O17_to_EIU_AC", 3};
//! 0-2 red lights of engines 1-3, 3-5 yellow lights.
constexpr BundleSpec kMPSStatusLights{"MPS_STATUS_LIGHTS", 6};
//! Panel C3's limit switch (0 INHIBIT, 1 ENABLE) and the engines' shutdown buttons (2-4).
constexpr BundleSpec kC3LimitsSSMEPB{"C3_LIMITS_SSMEPB", 5};

// ---- OMS engines: left, right ----
//! 0 ARM, 1 ARM/PRESS, 2 fire, 3 pitch, 4 yaw.
constexpr BundleSpec kLOMS{"LOMS", 5};
constexpr BundleSpec kROMS{"ROMS", 5};
enum OMSLine : unsigned short { kOMSArmA = 0, kOMSArmB = 1, kOMSFire = 2, kOMSPitch = 3, kOMSYaw = 4 };

// ---- auxiliary power units and water spray boilers, units 1-3 ----
constexpr std::array<BundleSpec, 3> kR2ToAPU{{{"R2_To_APU1", 16}, {"R2_To_APU2", 16}, {"R2_To_APU3", 16}}};
constexpr std::array<BundleSpec, 3> kWSB{{{"WSB1", 16}, {"WSB2", 16}, {"WSB3", 16}}};

// ---- mechanical systems ----
constexpr BundleSpec kETUmbDoors{"ETUmbDoors", 16};
constexpr BundleSpec kETUmbDoorMicroswitches{"ETUmbDoor microswitches", 16};
//! Left, right air data probe: 0 stow enabled, 1 deploy with heat, 2 deploy.
constexpr std::array<BundleSpec, 2> kAirDataProbes{{{"LADP", 3}, {"RADP", 3}}};
//! 2, 3 -Y door closed, open; 6, 7 -Z door closed, open.
constexpr BundleSpec kFMC1StarTracker{"FMC1_STARTRACKER", 16};
enum StarTrackerLine : unsigned short { kYDoorClosed = 2, kYDoorOpen = 3, kZDoorClosed = 6, kZDoorOpen = 7 };
//! Panel O6's star-tracker door control switches: 0, 1 system 1 close, open; 4, 5 system 2 close, open.
//! Nothing reads them yet: the door motors are not commanded from the panel.
constexpr BundleSpec kFMCAStarTracker{"FMCA_STARTRACKER", 16};
enum StarTrackerControlLine : unsigned short {
    kStarTrackerSys1Close = 0,
    kStarTrackerSys1Open = 1,
    kStarTrackerSys2Close = 4,
    kStarTrackerSys2Open = 5
};

// ---- general purpose computer controls (panel O6; no computer reads them yet) ----
//! Computers 1-5: 0 power off, 1 output backup, 2 output terminate, 3 initial program load (held),
//! 4 mode run, 5 mode halt.
constexpr std::array<BundleSpec, 5> kO6GPC{
    {{"O6_GPC1", 16}, {"O6_GPC2", 16}, {"O6_GPC3", 16}, {"O6_GPC4", 16}, {"O6_GPC5", 16}}};
enum O6GPCLine : unsigned short {
    kGPCPowerOff = 0,
    kGPCOutputBackup = 1,
    kGPCOutputTerminate = 2,
    kGPCIPL = 3,
    kGPCModeRun = 4,
    kGPCModeHalt = 5
};
//! 0 initial program load from mass memory 1, 1 from mass memory 2.
constexpr BundleSpec kO6IPL{"O6_IPL", 16};
enum O6IPLLine : unsigned short { kIPLSourceMMU1 = 0, kIPLSourceMMU2 = 1 };

// ---- docking system: the control unit and its panel (A7A3/A8A3) ----
//! 0 POWER ON, 1 POWER OFF, 2 RING OUT, 3 RING IN, 4 APDS CIRC PROT OFF, 5 CLOSE HOOKS,
//! 6 CLOSE LATCHES, 7 FIXER OFF (push buttons); 9-11 APDS PWR A-C (switches).
constexpr BundleSpec kPanelA8A3ToDSCUA{"PANELA8A3_TO_DSCU_A", 16};
//! Indications 0-11 (lights "POWER ON" .. "UNDOCK COMPLET", "ADS", "BDS", "CDS").
constexpr BundleSpec kDSCUToPanelA8A3A{"DSCU_TO_PANELA8A3_A", 16};
//! Indications 0-8 (lights "INITIAL CONTACT" .. "RING FINAL POSITION").
constexpr BundleSpec kDSCUToPanelA8A3B{"DSCU_TO_PANELA8A3_B", 16};
//! 0 lamp test of the docking-system panel.
constexpr BundleSpec kPanelA7{"PANELA7", 16};

// ---- displays and keyboards ----
//! DAP push-button indicators 1-16 (lines 0-15) and 17-24 (lines 0-7).
constexpr std::array<BundleSpec, 2> kDAPPBIs{{{"DAP_PBIS1", 16}, {"DAP_PBIS2", 16}}};
constexpr std::array<BundleSpec, 3> kC2ToIDP{{{"C2_TO_IDP1", 16}, {"C2_TO_IDP2", 16}, {"C2_TO_IDP3", 16}}};

}  // namespace wiring
