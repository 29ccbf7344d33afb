// Named geometry of the orbiter: positions and directions in the host's vessel frame (x to starboard,
// y up, z forward), metres, with the orbiter meshes at the zero offset. Every user that places something
// on the orbiter adds the orbiter offset (Atlantis::GetOrbiterCoGOffset) to these.
//
// Thrust directions are the direction of the force on the vessel; a flame points the other way.
//
// The panel switch pivots belong to parts the orbiter does not build: no orbiter code reads them.
#pragma once

#include <orvex/types.h>

#include <array>
#include <cmath>

#include "GimbalTurn.h"

// ---- meshes, attachments, engines ----
inline constexpr VECTOR3 ODS_MESH_POS{0.0, 0.85, 9.0};  //!< x, y of the airlock/docking-system mesh offset
inline constexpr VECTOR3 ET_ATTACH_POS{0.0, -7.7, 6.209};
inline constexpr VECTOR3 SRB_LEFT_ATTACH_POS{-6.27, -7.7, 2.8};    //!< booster 0: attachment, thrust point
inline constexpr VECTOR3 SRB_RIGHT_ATTACH_POS{6.27, -7.7, 2.8};    //!< booster 1
inline constexpr VECTOR3 SSME_CENTER_POS{0.0, 1.945, -10.7625};    //!< main engine 1; centre engine pivot
inline constexpr VECTOR3 SSME_LEFT_POS{-1.458, -0.194, -11.7875};  //!< main engine 2; left engine pivot
inline constexpr VECTOR3 SSME_RIGHT_POS{1.458, -0.194, -11.7875};  //!< main engine 3; right engine pivot
inline constexpr VECTOR3 ET_VENT_POS_1{1.246, 3.236, -14.129};
inline constexpr VECTOR3 ET_VENT_POS_2{-1.57, 1.385, -14.456};
inline constexpr VECTOR3 ET_VENT_POS_3{2.691, 0.209, -14.661};
inline constexpr VECTOR3 SRB_THRUST_DIR{0.0, 0.0, 1.0};
inline constexpr VECTOR3 XHDP_ATTACH_POS{0.0, -7.95, -17.811};
inline constexpr VECTOR3 XTOW_ATTACH_POS{0.0, -7.95, 33.789};
inline constexpr VECTOR3 CHUTE_POS{0.0, 4.6, -12.03};  //!< drag-chute mesh and jettisoned chute vessel
inline constexpr VECTOR3 EXTERNAL_CAMERA_POS{-0.67, 2.55, 14.4};  //!< the camera of the generic cockpit
inline constexpr VECTOR3 OMS_LEFT_POS{-2.464, 3.595, -13.11};         //!< OMS engine 0
inline constexpr VECTOR3 OMS_RIGHT_POS{2.464, 3.595, -13.11};         //!< OMS engine 1
inline constexpr VECTOR3 OMS_LEFT_DIR{0.108917, -0.27256, 0.955954};  //!< OMS engine 0 null thrust direction
inline constexpr VECTOR3 OMS_RIGHT_DIR{-0.108917, -0.27256,
                                       0.955954};  //!< OMS engine 1 null thrust direction
inline constexpr VECTOR3 PAYLOAD_CENTER_DIR{0.0, 1.0, 0.0};
inline constexpr VECTOR3 PAYLOAD_CENTER_ROT{0.0, 0.0, 1.0};
inline constexpr VECTOR3 PAYLOAD_PORT_DIR{1.0, 0.0, 0.0};
inline constexpr VECTOR3 PAYLOAD_PORT_ROT{0.0, -1.0, 0.0};
inline constexpr VECTOR3 PAYLOAD_STBD_DIR{-1.0, 0.0, 0.0};
inline constexpr VECTOR3 PAYLOAD_STBD_ROT{0.0, -1.0, 0.0};
inline constexpr VECTOR3 XS_PORT_POS{-2.45, 0.8, 8.0};
inline constexpr VECTOR3 XS_STBD_POS{2.45, 0.8, 8.0};

// ---- mass points of the stack centre-of-gravity sum ----
inline constexpr VECTOR3 ORBITER_COG_POS{0.0, 0.0, 0.0};
inline constexpr VECTOR3 ET_COG_POS{ET_ATTACH_POS.x, ET_ATTACH_POS.y + 0.62484, ET_ATTACH_POS.z + 4.6927};
inline constexpr VECTOR3 SRB_LEFT_COG_POS{SRB_LEFT_ATTACH_POS.x, SRB_LEFT_ATTACH_POS.y,
                                          SRB_LEFT_ATTACH_POS.z + 2.61217};
inline constexpr VECTOR3 SRB_RIGHT_COG_POS{SRB_RIGHT_ATTACH_POS.x, SRB_RIGHT_ATTACH_POS.y,
                                           SRB_RIGHT_ATTACH_POS.z + 2.61217};
inline constexpr VECTOR3 ET_LH2_BASE_POS{ET_ATTACH_POS.x, ET_ATTACH_POS.y, ET_ATTACH_POS.z - 15.8};
inline constexpr VECTOR3 ET_LOX_BASE_POS{ET_ATTACH_POS.x, ET_ATTACH_POS.y, ET_ATTACH_POS.z + 15.0};

// ---- RCS ----
inline constexpr double RCS_THRUST_N = 7740.0;                 //!< [N] vacuum thrust of one RCS jet
inline constexpr double RCS_ISP_VAC = 3098.9014;               //!< [m/s] 316 s
inline constexpr double RCS_ISP_SL = 0.75 * RCS_ISP_VAC;       //!< [m/s] at 101400 Pa

//! One forward RCS jet of the individually modelled variant: its bank (1..5) and slot within the bank
//! (from 1), position and thrust direction. Its flame sits at the jet and points against the thrust.
struct ForwardRCSJet {
    int bank, slot;
    VECTOR3 pos, dir;
};
//! The fourteen forward jets in creation order: down-firing, up-firing, left side-firing, right
//! side-firing, forward-firing.
inline constexpr std::array<ForwardRCSJet, 14> FORWARD_RCS_JETS{{
    {1, 3, {-1.55, -0.2, 18.25}, {0.4339, 0.883, 0.1793}},  // down-firing, left
    {2, 3, {1.6, -0.2, 18.25}, {-0.4339, 0.883, 0.1793}},   // down-firing, right
    {3, 3, {-1.63, -0.18, 17.9}, {0.4339, 0.883, 0.1793}},  // down-firing, left
    {4, 2, {1.68, -0.18, 17.9}, {-0.4339, 0.883, 0.1793}},  // down-firing, right
    {1, 2, {-0.4, 1.1, 17.9}, {0.0, -1.0, 0.0}},            // up-firing, left
    {2, 2, {0.4, 1.1, 17.9}, {0.0, -1.0, 0.0}},             // up-firing, right
    {3, 2, {0.0, 1.15, 17.9}, {0.0, -1.0, 0.0}},            // up-firing, centre
    {1, 1, {-1.7, -0.15, 17.4}, {1.0, 0.0, 0.0}},           // left side-firing
    {2, 1, {-1.65, 0.25, 17.45}, {1.0, 0.0, 0.0}},          // left side-firing
    {3, 1, {1.8, -0.15, 17.4}, {-1.0, 0.0, 0.0}},           // right side-firing (mirrors 1.1)
    {4, 1, {1.75, 0.25, 17.45}, {-1.0, 0.0, 0.0}},          // right side-firing (mirrors 2.1)
    {1, 4, {-0.4, 0.7, 19.0}, {0.0, -0.0499, -0.9988}},     // forward-firing, left
    {2, 4, {0.4, 0.7, 19.0}, {0.0, -0.0499, -0.9988}},      // forward-firing, right
    {3, 4, {0.0, 0.75, 19.0}, {0.0, -0.0499, -0.9988}},     // forward-firing, centre
}};

// ---- animation pivots and axes of the ET umbilical doors, air data probes and star-tracker doors ----
inline constexpr VECTOR3 ET_UMB_DOOR_LEFT_PIVOT{-1.17, -2.65, -7.6};
inline constexpr VECTOR3 ET_UMB_DOOR_RIGHT_PIVOT{1.17, -2.65, -7.6};
inline constexpr VECTOR3 ET_UMB_DOOR_AXIS{0.0, -0.05, 0.99875};
inline constexpr VECTOR3 ADP_LEFT_PIVOT{-1.175, -1.0894815, 19.28};
inline constexpr VECTOR3 ADP_RIGHT_PIVOT{1.175, -1.0894815, 19.28};
inline constexpr VECTOR3 ADP_AXIS{0.0, 0.965926, 0.258819};  //!< (0, cos 15 deg, sin 15 deg)
inline constexpr VECTOR3 STZD_PIVOT{-1.11, 1.74, 15.85};
inline constexpr VECTOR3 STZD_AXIS{0.375937, -0.859628, -0.345993};
inline constexpr VECTOR3 STYD_PIVOT{-1.75, 1.32, 15.75};
inline constexpr VECTOR3 STYD_AXIS{0.720496, -0.63336, -0.282385};
inline constexpr double STAR_TRACKER_DOOR_ANGLE = -110.0;  //!< [deg]

// ---- virtual-cockpit viewpoints ----
inline constexpr VECTOR3 VC_CDR_POS{-0.671257, 2.629396, 14.1};
inline constexpr VECTOR3 VC_CDR_HUD_POS{-0.655, 2.568, 14.614};
inline constexpr VECTOR3 VC_PLT_POS{0.671257, 2.629396, 14.1};
inline constexpr VECTOR3 VC_PLT_HUD_POS{0.655, 2.568, 14.614};
inline constexpr VECTOR3 VC_MS2_POS{0.0, 2.629396, 13.25};
inline constexpr VECTOR3 VC_MS2_DIR{0.0, 0.0, 1.0};
inline constexpr VECTOR3 VC_MS_POS{0.7, 2.75, 13.25};
inline constexpr VECTOR3 VC_MS_DIR{0.0, 0.0, 1.0};
inline constexpr VECTOR3 VC_PORT_WS_POS{-0.6, 2.95, 13.0};
inline const VECTOR3 VC_PORT_WS_DIR{-std::cos(25.0 * RAD), -std::sin(25.0 * RAD), 0.0};
inline constexpr VECTOR3 VC_AFT_PLT_POS{0.4, 3.15, 12.7};
inline constexpr VECTOR3 VC_AFT_PLT_DIR{0.0, 0.0, -1.0};
inline constexpr VECTOR3 VC_RMS_WS_POS{-0.4, 3.15, 12.7};
inline constexpr VECTOR3 VC_RMS_WS_DIR{0.0, 0.0, -1.0};
//! Lean movement of the two aft stations: (0.4, 3.15, 12.6) - VC_AFT_PLT_POS.
inline constexpr VECTOR3 VC_AFT_LEAN{0.4 - VC_AFT_PLT_POS.x, 3.15 - VC_AFT_PLT_POS.y,
                                     12.6 - VC_AFT_PLT_POS.z};
inline constexpr VECTOR3 VC_STBD_WS_POS{0.6, 2.95, 13.0};
inline const VECTOR3 VC_STBD_WS_DIR{std::cos(25.0 * RAD), -std::sin(25.0 * RAD), 0.0};
inline constexpr VECTOR3 VC_AFT_WS_POS{0.0, 2.95, 13.2};
inline constexpr VECTOR3 VC_AFT_WS_DIR{0.0, 0.0, -1.0};
inline constexpr VECTOR3 VC_MIDDECK_POS{-1.44, 0.0, 13.353};
inline const VECTOR3 VC_MIDDECK_DIR{0.0, -std::sin(24.5 * RAD), std::cos(24.5 * RAD)};
inline constexpr VECTOR3 VC_EXTAL_POS{ODS_MESH_POS.x, ODS_MESH_POS.y + 0.1, ODS_MESH_POS.z + 0.25};
inline const VECTOR3 VC_EXTAL_DIR{0.0, -std::sin(24.5 * RAD), std::cos(24.5 * RAD)};

// ---- manipulator arm (joint points of the stowed arm mesh) and starboard MPM ----
inline constexpr VECTOR3 RMS_MESH_OFFSET{0.0, 0.0, 0.0};
inline constexpr VECTOR3 RMS_SY_JOINT{-2.747, 1.771, 9.47};
inline constexpr VECTOR3 RMS_SP_JOINT{-2.866, 2.131, 9.47};
inline constexpr VECTOR3 RMS_EP_JOINT{-2.809, 1.97, 3.01};
inline constexpr VECTOR3 RMS_WP_JOINT{-2.867, 2.132, -4.02};
inline constexpr VECTOR3 RMS_WY_JOINT{-2.867, 2.132, -4.58};
inline constexpr VECTOR3 RMS_EE_POS{-2.8657, 2.1299, -5.9};  //!< end effector, wrist-roll pivot
inline const double RMS_UPPER_ARM_LENGTH = dist(RMS_SP_JOINT, RMS_EP_JOINT);
inline const double RMS_LOWER_ARM_LENGTH = dist(RMS_EP_JOINT, RMS_WP_JOINT);
inline const double RMS_WP_WY_LENGTH = dist(RMS_WP_JOINT, RMS_WY_JOINT);
inline const double RMS_WY_EE_LENGTH = dist(RMS_WY_JOINT, RMS_EE_POS);
//! [deg] joint-angle offsets of the inverse kinematics
inline const double RMS_SP_ANGLE_OFFSET =
    std::acos((RMS_SP_JOINT.z - RMS_EP_JOINT.z) / RMS_UPPER_ARM_LENGTH) * DEG;
inline const double RMS_EP_ANGLE_OFFSET =
    std::acos((RMS_EP_JOINT.z - RMS_WP_JOINT.z) / RMS_LOWER_ARM_LENGTH) * DEG;
inline constexpr double RMS_EE_ROT_RATE_A = 4.7 * RAD;  //!< [rad/s] at full hand-controller input
inline constexpr double RMS_EE_ROT_RATE_B = 4.7 * RAD;  //!< [rad/s] while "RMS_MODE" line 12 is on
inline constexpr VECTOR3 RMS_EE_CAM_POS{-2.9597, 2.3707, -5.37};
inline constexpr VECTOR3 RMS_ELBOW_CAM_POS{-2.6941, 2.5933, 2.01};  //!< looking along (0, 0, -1) at start
inline constexpr VECTOR3 RMS_EE_LIGHT_POS{-3.011, 2.518, -5.366};
//! [deg] the arm's pitch axes lie at this angle to x, its yaw axes at this angle to y (about z).
inline constexpr double RMS_AXIS_ANGLE_deg = 19.48;
//! The arm's MPM pedestals turn about z through this pivot, over this sweep from stowed to deployed.
inline constexpr VECTOR3 RMS_ROLLOUT_PIVOT{-2.55784, 1.12081, 0.0};
inline constexpr double RMS_ROLLOUT_SWEEP_deg = 31.36;
//! Elbow camera pan and tilt axes and their pivots.
inline constexpr VECTOR3 RMS_ELBOW_CAM_PAN_AXIS{0.309015, 0.951057, 0.0};
inline constexpr VECTOR3 RMS_ELBOW_CAM_PAN_REF{-2.76, 2.38, 2.28};
inline constexpr VECTOR3 RMS_ELBOW_CAM_TILT_AXIS{0.951057, -0.309014, 0.0};
inline constexpr VECTOR3 RMS_ELBOW_CAM_TILT_REF{-2.69, 2.56, 2.28};
inline constexpr VECTOR3 STBD_MPM_MESH_OFFSET{2.71, 1.575, 2.2};
//! The "OBSS" child attachment of the starboard MPM, relative to STBD_MPM_MESH_OFFSET.
inline constexpr VECTOR3 OBSS_ATTACH_POS{0.11, 0.3, 1.457};
inline constexpr VECTOR3 OBSS_ATTACH_DIR{0.0, 1.0, 0.0};
inline constexpr VECTOR3 OBSS_ATTACH_ROT{0.0, 0.0, 1.0};
//! The starboard pedestals turn about this axis through this pivot (MPM mesh coordinates).
inline constexpr VECTOR3 STBD_MPM_ROLLOUT_PIVOT{-0.19, -0.44, 0.0};
inline constexpr VECTOR3 STBD_MPM_ROLLOUT_AXIS{0.0, 0.0, 1.0};
//! Reference of the (null) turn that hangs the "OBSS" point on the rollout.
inline constexpr VECTOR3 STBD_MPM_POINTS_REF{2.87, 1.9, 3.15};

// ---- switch pivots of panels C2 and O3 (switch order) ----
inline constexpr VECTOR3 PANEL_C2_THUMBWHEEL_PIVOT{0.131577, 1.80661, 14.42035};
inline constexpr std::array<VECTOR3, 11> PANEL_C2_SWITCH_PIVOTS{{
    {-0.1, 1.911417, 14.50198},
    {-0.07, 1.911417, 14.50198},
    {-0.02, 1.911417, 14.50198},
    {0.01, 1.911417, 14.50198},
    {0.07, 1.911417, 14.50198},
    {-0.1, 1.911417, 14.50198},  // switch 6 turns about the same point as switch 1
    {-0.100152, 1.859752, 14.45152},
    {0.100152, 1.859752, 14.45152},
    {0.0, 1.801141, 14.3961},
    {-0.07, 1.801141, 14.3961},
    {0.0994235, 1.801141, 14.3961},
}};
inline constexpr std::array<VECTOR3, 2> PANEL_O3_SWITCH_PIVOTS{{
    {0.5121638, 2.799416, 14.35993},
    {0.365, 2.799416, 14.35993},
}};

// ---- engine gimbal geometry ----
//! A null thrust direction turned by pitch [deg] about the vessel x axis (y' = y cos p + z sin p,
//! z' = z cos p - y sin p), then by yaw [deg] about the y axis (x'' = x' cos w - z' sin w,
//! z'' = z' cos w + x' sin w).
VECTOR3 GimbalThrustDir(const VECTOR3& nullDir, double pitch_deg, double yaw_deg);
VECTOR3 GimbalThrustDir(const VECTOR3& nullDir, const GimbalTurn& pitch, const GimbalTurn& yaw);

//! The thrust direction of OMS engine 0 (left; any other value is the right engine) at the gimbal angles
//! [deg] of the cockpit and the burn software: its null direction turned by -pitch and -yaw. Written
//! to dir, which is returned.
VECTOR3& CalcOMSThrustDir(VECTOR3& dir, int engine, double pitch_deg, double yaw_deg);
