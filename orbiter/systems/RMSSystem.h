// The manipulator arm on the port sill ("RMS"): six joints (shoulder yaw SY, shoulder pitch SP,
// elbow EP, wrist pitch WP, wrist yaw WY, wrist roll WR) on a positioning mechanism, ending in a
// snare end effector that grapples a payload's "G" point through the latch-system attachment.
//
// Lines the arm reads and writes (panel A8 and A7U drive them; scripts may too):
//   bundle            line   dir  meaning
//   RMS               0, 1   in   MPM deploy, stow            (MPMSystem)
//                     2, 3   out  MPM deployed, stowed        (MPMSystem)
//                     4      in   shoulder brace release
//                     5      out  shoulder brace released (brace at 0.01 or below)
//                     6      in   RMS select: the arm works only while set
//   RMS_MRL           0, 1   in   MRL release, latch          (MPMSystem)
//                     2-4    out  released; 5-7 ready to latch fwd, mid, aft; 8-10 latched
//                     11, 12 out  released, latched summaries
//   RMS_DATA          0-5    out  joint angle SY..WR as angle * 5 / 9999 (deg)
//                     6-8    out  end-effector position X, Y, Z [in] / 2000
//                     9-11   out  end-effector attitude [deg, 0..360) / 2000
//   RMS_EE            0-5    in   capture, release, auto, manual, rigidize, derigidize
//                     6-11   out  captured, extended, closed, open, rigidized, derigidized
//   RMS_MODE          0-11   in   mode switch: 1 DIRECT, 2 SINGLE (joint drive), 5 END_EE,
//                                 6 ORB_UNL (hand controllers); 12 vernier rates
//   RMS_SINGLE_JOINT  0-5    in   joint select SY..WR; 8 drive plus, 9 drive minus
//   RMS_HC_INPUT      0-2    in   rotational hand controller [V, +-5 full]; 3-5 translational
//   RMS_ELBOW_CAM     0-4    in   pan minus, pan plus, tilt plus, tilt minus, low rate
//   PLBD_LIGHTS       9      in   end-effector light
//
// Joint angles are degrees and the linear image of the joint animation positions 0..1. The hand
// controllers move a target (position P, direction Dir, rotation vector R) in the arm frame (origin at
// the shoulder pitch joint, x along the stowed arm); the inverse kinematics refuses a target it cannot
// reach (out of reach, singular wrist, beyond a soft limit, faster than 40 deg/s) and leaves the arm
// and the target as they were.
//
// Scenario lines (in the "RMS" block): "ARM_STATUS" six joint positions (the elbow written as
// 1 - position), "SHOULDER_BRACE", "GRAPPLE", "RIGIDIZE", "EXTEND", "RMS_ELBOW_CAM" pan tilt, then the
// MPM lines.
#pragma once

#include <discsignals/DiscPorts.h>
#include <orvex/cockpit.h>

#include <array>

#include "systems/MPMSystem.h"

class RMSSystem : public MPMSystem {
  public:
    enum Joint : int { SHOULDER_YAW = 0, SHOULDER_PITCH, ELBOW_PITCH, WRIST_PITCH, WRIST_YAW, WRIST_ROLL };
    static constexpr int JOINT_COUNT = 6;
    //! Mode switch positions the arm acts on ("RMS_MODE" lines).
    enum Mode : unsigned short { MODE_DIRECT = 1, MODE_SINGLE = 2, MODE_END_EE = 5, MODE_ORB_UNL = 6 };
    static constexpr unsigned short MODE_LINES = 12;
    static constexpr double JOINT_SPEED_LIMIT_dps = 40.0;
    static constexpr double STOWED_TOLERANCE_deg = 0.1;
    static constexpr double BRACED_ABOVE = 0.01;
    static constexpr double ELBOW_CAM_LIMIT_deg = 170.0;
    //! End-effector strokes [s]: snares, carriage, rigidization; shoulder brace.
    static constexpr double GRAPPLE_STROKE_s = 2.5, EXTEND_STROKE_s = 7.0, RIGIDIZE_STROKE_s = 4.0,
                            BRACE_STROKE_s = 8.5;

    explicit RMSSystem(AtlantisSubsystemDirector* director);
    ~RMSSystem() override;

    //! Records the first payload whose "G" point lies within the capture tolerances of the end
    //! effector; its handle, or null for none.
    OBJHANDLE Grapple();
    void ToggleJointAngleDisplay();
    void SetEECameraView(bool on);
    void SetElbowCameraView(bool on);
    //! Creates the loose "G" point at the end effector once; the post-step moves it with the arm.
    void CreateAttachment() override;

    double GetJointAngle(int joint) const;  //!< degrees; 0 for a joint number out of range
    double GetJointPos(int joint) const;    //!< animation position 0..1; 0 out of range
    //! False (nothing changed) for a joint out of range or an angle off the joint's animation range.
    bool SetJointAngle(int joint, double degrees);
    bool SetJointPos(int joint, double position);
    int GetSelectedJoint() const;  //!< first set select line, -1 for none
    bool IsArmStowed() const;
    bool ArmCanMove() const;
    //! Inverse kinematics onto the arm-frame target; false (arm and target unchanged) when refused.
    bool MoveEE(const VECTOR3& P, const VECTOR3& Dir, const VECTOR3& R, double simDT);
    //! The end effector in the arm frame from the points the arm animations move: tip, pointing
    //! direction and rotation vector.
    void ForwardKinematics(VECTOR3& P, VECTOR3& Dir, VECTOR3& R) const;
    //! The end-effector tip, direction and rotation vector in orbiter-mesh coordinates.
    VECTOR3 GetEETip() const { return eePoints_[EE_TIP]; }
    VECTOR3 GetEEDirection() const { return eePoints_[EE_DIR] - eePoints_[EE_TIP]; }
    VECTOR3 GetEERotation() const { return eePoints_[EE_ROT] - eePoints_[EE_TIP]; }
    //! Arm-frame image of a vector, and of a point (as the vector from the shoulder point).
    static VECTOR3 ToArmFrame(const VECTOR3& v);
    static VECTOR3 PointToArmFrame(const VECTOR3& p);

    const AnimState& GetGrappleState() const { return grapple_; }
    const AnimState& GetRigidizeState() const { return rigidize_; }
    const AnimState& GetExtendState() const { return extend_; }
    double GetShoulderBrace() const { return shoulderBrace_; }
    double GetElbowCamPan() const { return camPan_; }
    double GetElbowCamTilt() const { return camTilt_; }
    int GetCameraMode() const { return cameraMode_; }
    const LightEmitter* GetLight() const { return eeLight_; }
    const BEACONLIGHTSPEC& GetBeacon() const { return eeBeacon_; }

    void Realize() override;
    void OnPreStep(double simT, double simDT, double mjd) override;
    void OnPostStep(double simT, double simDT, double mjd) override;
    bool OnParseLine(const char* line) override;
    void OnSaveState(FILEHANDLE scn) const override;

  protected:
    void OnAttach() override;
    void OnDetach() override;
    void OnMRLLatched() override;

  private:
    //! End-effector points moved by the arm animations (orbiter-mesh coordinates).
    enum EEPoint : int { EE_TIP = 0, EE_DIR, EE_ROT, EE_COUNTER_ROT, EE_CAM, EE_LIGHT, EE_POINTS };
    enum ElbowCamPoint : int { CAM_POS = 0, CAM_DIR, CAM_POINTS };

    //! The end-effector tip, direction point and counter-rotation point the joint chain puts at the
    //! angles (orbiter-mesh coordinates, the rollout where it stands).
    void ChainPoints(const std::array<double, JOINT_COUNT>& th, VECTOR3& tip, VECTOR3& dirPoint,
                     VECTOR3& counterPoint) const;
    //! Improves a closed-form pose on the chain until its tip, direction and rotation vector meet the
    //! target; keeps the pose when no step improves it.
    void Refine(std::array<double, JOINT_COUNT>& th, const VECTOR3& P, const VECTOR3& Dir,
                const VECTOR3& R) const;
    void DefineAnimations();
    void DriveJoints(double simDT);
    void HandControl(double simDT);
    void ApplyTranslationCommand(const VECTOR3& t, VECTOR3& P) const;
    void ApplyRotationCommand(const VECTOR3& r, VECTOR3& Dir, VECTOR3& R) const;
    void EndEffectorStep(double simDT);
    void AutoGrappleSequence();
    void AutoReleaseSequence();
    void BraceStep(double simDT);
    void ElbowCameraStep(double simDT);
    void UpdateEECamera() const;
    void UpdateElbowCamera() const;
    void UpdateCameraView() const;
    void RealizeEndEffector();
    void SetEELines();
    void SwitchLight();
    void MoveLight();
    bool ParseEndEffectorLine(const char* line);
    void SaveEndEffector(FILEHANDLE scn) const;
    void UpdateArmData();
    bool ModeLine(unsigned short mode) const { return modes_[mode].IsSet(); }

    std::array<double, JOINT_COUNT> jointPos_{};
    std::array<double, JOINT_COUNT> jointAngle_{};
    std::array<UINT, JOINT_COUNT> anim_joint_{};
    UINT anim_camPan_ = static_cast<UINT>(-1), anim_camTilt_ = static_cast<UINT>(-1);
    UINT anim_eePoints_ = static_cast<UINT>(-1), anim_camPoints_ = static_cast<UINT>(-1);
    std::array<VECTOR3, EE_POINTS> eePoints_{};
    std::array<VECTOR3, CAM_POINTS> camPoints_{};
    VECTOR3 targetP_, targetDir_, targetR_;
    bool animationsDefined_ = false;
    bool armMoved_ = false, retarget_ = false, firstPostStep_ = true, jointAngleDisplay_ = false;

    AnimState grapple_, rigidize_, extend_;
    bool captureSequence_ = false, releaseSequence_ = false;
    double shoulderBrace_ = 0.0;
    double camPan_ = 0.0, camTilt_ = 0.0;
    bool camChanged_ = false;
    bool wasInternalCamera_ = false;
    int cameraMode_ = 0;  //!< 0 none, 1 end-effector camera, 2 elbow camera
    BEACONLIGHTSPEC eeBeacon_{};
    VECTOR3 beaconColour_{0.75, 0.75, 0.75};
    VECTOR3 beaconPos_;
    LightEmitter* eeLight_ = nullptr;  //!< owned by the vessel

    discsignals::DiscInPort rmsSelect_, drivePlus_, driveMinus_, vernier_;
    std::array<discsignals::DiscInPort, JOINT_COUNT> jointSelect_;
    std::array<discsignals::DiscInPort, 3> rotHC_, transHC_;
    std::array<discsignals::DiscInPort, MODE_LINES> modes_;
    std::array<discsignals::DiscOutPort, 12> armData_;
    discsignals::DiscInPort eeCapture_, eeRelease_, eeAuto_, eeManual_, eeRigidize_, eeDerigidize_;
    discsignals::DiscOutPort eeCaptured_, eeExtended_, eeClosed_, eeOpen_, eeRigidized_, eeDerigidized_;
    discsignals::DiscInPort braceRelease_;
    discsignals::DiscOutPort braceReleased_;
    discsignals::DiscInPort camPanMinus_, camPanPlus_, camTiltPlus_, camTiltMinus_, camLowRate_;
    discsignals::DiscInPort eeLightOn_;
};
