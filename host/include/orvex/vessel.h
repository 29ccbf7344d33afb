// The vessel interface every module builds on: VESSEL (services the host offers
// a vessel) and VESSEL2 / VESSEL3 (callbacks the host makes into it).
//
// Lifecycle, as the host drives it for every vessel:
//   module InitModule (once, before the module's first vessel)
//   ovcInit -> constructor -> clbkSetClassCaps(cfg)
//   -> clbkLoadStateEx(scn, status) when the scenario has a block for the vessel,
//      clbkSetStateEx(status) when it is created from a state record
//   -> clbkPostCreation, once every vessel of the scenario exists
//   -> per frame: clbkPreStep(simt, simdt, mjd), integration, clbkPostStep(simt, simdt, mjd)
//   -> clbkSaveState(scn) whenever the run is saved
//   -> ovcExit (destructor); module ExitModule after its last vessel.
//
// The host hands out exactly the object ovcInit returned; a module that finds
// another vessel checks its class name, then reaches it only through a published
// interface (framework/interop/Lookup.h), never through another module's own class.
#pragma once

#include <orvex/physics.h>
#include <orvex/records.h>
#include <orvex/types.h>

namespace orvex::host {
class HostVessel;
}

namespace oapi {
class Sketchpad;
}
struct HUDPAINTSPEC;
struct lua_State;

//! [Pa] The pressure at which a thruster's reference Isp holds unless it names another: sea level.
constexpr double ISP_REF_PRESSURE = 101.4e3;

class VESSEL {
public:
    VESSEL(OBJHANDLE hVessel, int fmodel = 1);
    virtual ~VESSEL();

    VESSEL(const VESSEL&) = delete;
    VESSEL& operator=(const VESSEL&) = delete;

    // ---- identity and core services (host/core) ----
    OBJHANDLE GetHandle() const;
    const char* GetName() const;
    const char* GetClassName() const;
    const char* GetClassNameA() const { return GetClassName(); }
    int GetFlightModel() const { return flightmodel_; }
    //! Writes the host's default state lines (status, position, attitude, propellant, attachments).
    void SaveDefaultState(FILEHANDLE scn) const;
    //! Offers a scenario line the vessel did not take to the host's default-state parser.
    void ParseScenarioLineEx(char* line, void* status) const;
    //! Adds an event to the host's record of the run; playback hands it to clbkPlaybackEvent.
    void RecordEvent(const char* event_type, const char* event) const;
    //! True while the host replays a recorded run.
    bool Playback() const;
    //! false: the vessel never takes the input focus (the scenario's, a script's or the host's own
    //! moves pass it by, and oapiSetFocusObject refuses it). It keeps the focus it holds already.
    void SetEnableFocus(bool enable);
    bool GetEnableFocus() const;

    // ---- physics services (host/physics) ----
    // Frames: vessel x starboard, y up, z forward; global frame inertial, centred on Earth.
    // Angular velocities: +x pitches the nose up, +y yaws it to port, +z rolls starboard down.
    // Torques reported by the host are r x F (crossp(r, F)) in vessel axes.

    // state
    double GetAltitude() const;        //!< [m] of the vessel origin above the mean surface (may be < 0)
    double GetAirspeed() const;        //!< [m/s] relative to the co-rotating atmosphere
    double GetGroundspeed() const;     //!< [m/s] relative to the rotating surface
    //! Airspeed vector in the local horizon frame (x east, y up, z north); false without a body.
    bool GetHorizonAirspeedVector(VECTOR3& v) const;
    bool GetShipAirspeedVector(VECTOR3& v) const;   //!< airspeed vector in vessel axes
    bool GetGroundspeedVector(VECTOR3& v) const;    //!< ground speed vector in the horizon frame
    double GetMachNumber() const;
    double GetAtmPressure() const;     //!< [Pa] static pressure
    double GetAtmDensity() const;      //!< [kg/m^3]
    double GetAtmTemperature() const;  //!< [K]
    double GetDynPressure() const;     //!< [Pa]
    double GetAOA() const;             //!< [rad] angle of attack
    double GetSlipAngle() const;       //!< [rad] sideslip
    double GetPitch() const;           //!< [rad] nose above the local horizon
    double GetBank() const;            //!< [rad] roll about the nose, against the local horizon
    double GetYaw() const;             //!< [rad] heading of the nose, 0 north, pi/2 east
    void GetAngularVel(VECTOR3& avel) const;  //!< [rad/s] vessel axes
    void SetAngularVel(const VECTOR3& avel);
    void GetGlobalPos(VECTOR3& pos) const;
    void GetGlobalVel(VECTOR3& vel) const;
    void GetRelativePos(OBJHANDLE hRef, VECTOR3& pos) const;  //!< this vessel minus hRef, global frame
    void GetRelativeVel(OBJHANDLE hRef, VECTOR3& vel) const;
    void GetRotationMatrix(MATRIX3& R) const;  //!< vessel -> global
    void SetRotationMatrix(const MATRIX3& R);
    void GetGlobalOrientation(VECTOR3& arot) const;  //!< Euler angles of the status record
    void SetGlobalOrientation(const VECTOR3& arot);
    void Local2Global(const VECTOR3& local, VECTOR3& global) const;  //!< point
    void Global2Local(const VECTOR3& global, VECTOR3& local) const;  //!< point
    void GlobalRot(const VECTOR3& rloc, VECTOR3& rglob) const;       //!< direction
    void HorizonRot(const VECTOR3& rloc, VECTOR3& rhorizon) const;   //!< vessel -> horizon direction
    void HorizonInvRot(const VECTOR3& rhorizon, VECTOR3& rloc) const;
    //! Planet-fixed longitude, latitude [rad] and distance from the centre [m]; the body, or null.
    OBJHANDLE GetEquPos(double& longitude, double& latitude, double& radius) const;
    OBJHANDLE GetSurfaceRef() const;
    OBJHANDLE GetGravityRef() const;
    bool NonsphericalGravityEnabled() const;
    bool GetLiftVector(VECTOR3& L) const;    //!< [N] vessel axes; false when no airfoil lifts
    bool GetDragVector(VECTOR3& D) const;    //!< [N] vessel axes; false when there is no drag
    bool GetWeightVector(VECTOR3& G) const;  //!< [N] gravity force, vessel axes
    bool GetForceVector(VECTOR3& F) const;   //!< [N] total force of the last step, vessel axes
    bool GetThrustVector(VECTOR3& T) const;  //!< [N] sum of thruster forces; false when zero
    bool GetTorqueVector(VECTOR3& M) const;  //!< [N m] total torque of the last step
    double GetLift() const;
    double GetDrag() const;
    //! Osculating elements about the gravity reference in the global frame; returns that body.
    OBJHANDLE GetElements(ELEMENTS& el, double& mjd_ref) const;
    //! Elements about hRef (null: gravity reference) in frame FRAME_ECL or FRAME_EQU, epoch mjd_ref
    //! (0: now), with the secondary parameters when prm is given.
    bool GetElements(OBJHANDLE hRef, ELEMENTS& el, ORBITPARAM* prm = nullptr, double mjd_ref = 0,
                     int frame = 0) const;
    //! Fills a VESSELSTATUS2 (version 2) record.
    void GetStatusEx(void* status) const;
    //! Applies a VESSELSTATUS2 record: free flight at rpos/rvel/arot/vrot, or landed at
    //! surf_lng/surf_lat/surf_hdg with the touchdown points on the ground.
    void DefSetStateEx(const void* status);
    void GetStatus(VESSELSTATUS& status) const;
    void DefSetState(const VESSELSTATUS* status);
    DWORD GetFlightStatus() const;  //!< FLIGHTSTATUS_* bits
    bool GroundContact() const;

    // mass and shape
    double GetMass() const;  //!< [kg] empty mass + propellant (attached children not included)
    double GetEmptyMass() const;
    void SetEmptyMass(double m);
    double GetSize() const;
    void SetSize(double size);
    void GetPMI(VECTOR3& pmi) const;  //!< [m^2] principal moments of inertia per unit mass
    void SetPMI(const VECTOR3& pmi);
    void GetCrossSections(VECTOR3& cs) const;
    void SetCrossSections(const VECTOR3& cs);
    void GetCW(double& cw_z_pos, double& cw_z_neg, double& cw_x, double& cw_y) const;
    void SetCW(double cw_z_pos, double cw_z_neg, double cw_x, double cw_y);
    void GetRotDrag(VECTOR3& rd) const;
    void SetRotDrag(const VECTOR3& rd);
    double GetPitchMomentScale() const;
    void SetPitchMomentScale(double scale);
    double GetYawMomentScale() const;
    void SetYawMomentScale(double scale);
    double GetBankMomentScale() const;
    void SetBankMomentScale(double scale);
    double GetTrimScale() const;
    void SetTrimScale(double scale);
    void SetGravityGradientDamping(double damp);
    double GetGravityGradientDamping() const;
    //! The legacy lift function (null: none) used only when no airfoil is defined.
    void SetLiftCoeffFunc(AirfoilCoeffFunc lcf);
    double GetCOG_elev() const;
    void SetCOG_elev(double h);
    //! Moves the centre of gravity by shift (vessel frame): every vessel-frame definition moves by
    //! -shift so that the centre of gravity stays at the origin, and the vessel's position by +shift.
    void ShiftCG(const VECTOR3& shift);
    void ShiftCentreOfMass(const VECTOR3& shift);  //!< moves the definitions only
    void AddForce(const VECTOR3& F, const VECTOR3& r);  //!< [N], [m] vessel frame, this step only

    // propellant
    PROPELLANT_HANDLE CreatePropellantResource(double maxmass, double mass = -1.0, double efficiency = 1.0);
    void DelPropellantResource(PROPELLANT_HANDLE& ph);  //!< thrusters fed by it lose their feed
    void ClearPropellantResources();
    DWORD GetPropellantCount() const;
    PROPELLANT_HANDLE GetPropellantHandleByIndex(DWORD idx) const;
    double GetPropellantMaxMass(PROPELLANT_HANDLE ph) const;
    void SetPropellantMaxMass(PROPELLANT_HANDLE ph, double maxmass);
    double GetPropellantMass(PROPELLANT_HANDLE ph) const;
    void SetPropellantMass(PROPELLANT_HANDLE ph, double mass);  //!< clamped to 0..maximum
    double GetPropellantEfficiency(PROPELLANT_HANDLE ph) const;
    void SetPropellantEfficiency(PROPELLANT_HANDLE ph, double efficiency);
    double GetPropellantFlowrate(PROPELLANT_HANDLE ph) const;  //!< [kg/s] of the last step
    double GetTotalPropellantMass() const;
    double GetTotalPropellantFlowrate() const;
    void SetDefaultPropellantResource(PROPELLANT_HANDLE ph);
    PROPELLANT_HANDLE GetDefaultPropellantResource() const;

    // thrusters
    //! Thrust at pressure p: maxth0 * Isp(p) / isp0, Isp linear in p through (0, isp0), (p_ref, isp_ref);
    //! propellant flow = thrust / Isp. isp0 <= 0 gives no thrust and no flow.
    THRUSTER_HANDLE CreateThruster(const VECTOR3& pos, const VECTOR3& dir, double maxth0,
                                   PROPELLANT_HANDLE hp = nullptr, double isp0 = 0.0, double isp_ref = 0.0,
                                   double p_ref = ISP_REF_PRESSURE);
    bool DelThruster(THRUSTER_HANDLE& th);  //!< also leaves every group it was in
    void ClearThrusterDefinitions();
    DWORD GetThrusterCount() const;
    THRUSTER_HANDLE GetThrusterHandleByIndex(DWORD idx) const;
    void GetThrusterRef(THRUSTER_HANDLE th, VECTOR3& pos) const;
    void SetThrusterRef(THRUSTER_HANDLE th, const VECTOR3& pos);
    void GetThrusterDir(THRUSTER_HANDLE th, VECTOR3& dir) const;
    void SetThrusterDir(THRUSTER_HANDLE th, const VECTOR3& dir);
    double GetThrusterMax0(THRUSTER_HANDLE th) const;  //!< [N] vacuum
    void SetThrusterMax0(THRUSTER_HANDLE th, double maxth0);
    double GetThrusterMax(THRUSTER_HANDLE th) const;   //!< [N] at the current ambient pressure
    double GetThrusterMax(THRUSTER_HANDLE th, double p_ref) const;
    double GetThrusterIsp0(THRUSTER_HANDLE th) const;  //!< [m/s] vacuum
    double GetThrusterIsp(THRUSTER_HANDLE th) const;   //!< [m/s] at the current ambient pressure
    double GetThrusterIsp(THRUSTER_HANDLE th, double p_ref) const;
    void SetThrusterIsp(THRUSTER_HANDLE th, double isp);  //!< same Isp at every pressure
    void SetThrusterIsp(THRUSTER_HANDLE th, double isp0, double isp_ref, double p_ref = ISP_REF_PRESSURE);
    PROPELLANT_HANDLE GetThrusterResource(THRUSTER_HANDLE th) const;
    void SetThrusterResource(THRUSTER_HANDLE th, PROPELLANT_HANDLE ph);
    double GetThrusterLevel(THRUSTER_HANDLE th) const;
    void SetThrusterLevel(THRUSTER_HANDLE th, double level);  //!< clamped to 0..1
    void IncThrusterLevel(THRUSTER_HANDLE th, double dlevel);
    //! Force and torque the thruster gives at its current level and pressure (vessel axes).
    void GetThrusterMoment(THRUSTER_HANDLE th, VECTOR3& F, VECTOR3& T) const;
    //! Legacy engine groups: Isp or vacuum thrust of every thruster of the group's standard groups.
    void SetISP(double isp);
    void SetMaxThrust(ENGINETYPE eng, double th);

    // thruster groups
    THGROUP_HANDLE CreateThrusterGroup(THRUSTER_HANDLE* th, int nth, THGROUP_TYPE thgt);
    bool DelThrusterGroup(THGROUP_HANDLE& thg, bool delth = false);
    bool DelThrusterGroup(THGROUP_TYPE thgt, bool delth = false);
    THGROUP_HANDLE GetThrusterGroupHandle(THGROUP_TYPE thgt) const;
    THGROUP_HANDLE GetUserThrusterGroupHandleByIndex(DWORD idx) const;
    DWORD GetUserThrusterGroupCount() const;
    DWORD GetGroupThrusterCount(THGROUP_HANDLE thg) const;
    DWORD GetGroupThrusterCount(THGROUP_TYPE thgt) const;
    THRUSTER_HANDLE GetGroupThruster(THGROUP_HANDLE thg, DWORD idx) const;
    THRUSTER_HANDLE GetGroupThruster(THGROUP_TYPE thgt, DWORD idx) const;
    void SetThrusterGroupLevel(THGROUP_HANDLE thg, double level);
    void SetThrusterGroupLevel(THGROUP_TYPE thgt, double level);
    void IncThrusterGroupLevel(THGROUP_HANDLE thg, double dlevel);
    void IncThrusterGroupLevel(THGROUP_TYPE thgt, double dlevel);
    double GetThrusterGroupLevel(THGROUP_HANDLE thg) const;  //!< mean level of the members
    double GetThrusterGroupLevel(THGROUP_TYPE thgt) const;
    //! Control input of a standard group (keyboard, joystick, scripts), applied at the next step.
    void SetManualControlLevel(THGROUP_TYPE thgt, double level);
    double GetManualControlLevel(THGROUP_TYPE thgt) const;
    int GetAttitudeMode() const;  //!< RCS_NONE, RCS_ROT, RCS_LIN
    bool SetAttitudeMode(int mode);
    int ToggleAttitudeMode();

    // aerodynamics
    bool CreateAirfoil(AIRFOIL_ORIENTATION align, const VECTOR3& ref, AirfoilCoeffFunc cf, double c, double S,
                       double A);
    AIRFOILHANDLE CreateAirfoil2(AIRFOIL_ORIENTATION align, const VECTOR3& ref, AirfoilCoeffFunc cf, double c,
                                 double S, double A);
    //! Airfoil with a context callback; c chord [m], S area [m^2], A aspect ratio.
    AIRFOILHANDLE CreateAirfoil3(AIRFOIL_ORIENTATION align, const VECTOR3& ref, AirfoilCoeffFuncEx cf,
                                 void* context, double c, double S, double A);
    bool GetAirfoilParam(AIRFOILHANDLE hAirfoil, VECTOR3* ref, AirfoilCoeffFuncEx* cf, void** context,
                         double* c, double* S, double* A) const;
    void EditAirfoil(AIRFOILHANDLE hAirfoil, DWORD flag, const VECTOR3& ref, AirfoilCoeffFuncEx cf, double c,
                     double S, double A);  //!< flag bits: 1 ref, 2 cf, 4 c, 8 S, 16 A
    void SetAirfoilRef(AIRFOILHANDLE hAirfoil, const VECTOR3& ref);
    bool DelAirfoil(AIRFOILHANDLE hAirfoil);
    void ClearAirfoilDefinitions();
    DWORD GetAirfoilCount() const;
    //! dCl: lift coefficient per unit level; axis AIRCTRL_AXIS_*; anim: animation the level drives.
    void CreateControlSurface(AIRCTRL_TYPE type, double area, double dCl, const VECTOR3& ref,
                              int axis = AIRCTRL_AXIS_AUTO, UINT anim = static_cast<UINT>(-1));
    CTRLSURFHANDLE CreateControlSurface2(AIRCTRL_TYPE type, double area, double dCl, const VECTOR3& ref,
                                         int axis = AIRCTRL_AXIS_AUTO, UINT anim = static_cast<UINT>(-1));
    //! As CreateControlSurface2 with a response delay [s] for a full -1..1 travel (0: instant).
    CTRLSURFHANDLE CreateControlSurface3(AIRCTRL_TYPE type, double area, double dCl, const VECTOR3& ref,
                                         int axis = AIRCTRL_AXIS_AUTO, double delay = 1.0,
                                         UINT anim = static_cast<UINT>(-1));
    bool DelControlSurface(CTRLSURFHANDLE hCtrlSurf);
    void ClearControlSurfaceDefinitions();
    void SetControlSurfaceLevel(AIRCTRL_TYPE type, double level);  //!< target level, -1..1
    double GetControlSurfaceLevel(AIRCTRL_TYPE type) const;       //!< current (delayed) level
    //! Drag element: force q * factor * (*drag) against the airflow at ref; *drag is read every step.
    void CreateVariableDragElement(const double* drag, double factor, const VECTOR3& ref);
    void ClearVariableDragElements();

    // surface contact
    void SetTouchdownPoints(const VECTOR3& pt1, const VECTOR3& pt2, const VECTOR3& pt3);
    void SetTouchdownPoints(const TOUCHDOWNVTX* tdvtx, DWORD ntdvtx);
    void GetTouchdownPoints(VECTOR3& pt1, VECTOR3& pt2, VECTOR3& pt3) const;
    DWORD GetTouchdownPointCount() const;
    bool GetTouchdownPoint(TOUCHDOWNVTX& tdvtx, DWORD idx) const;
    void SetSurfaceFrictionCoeff(double mu_lng, double mu_lat);
    void SetMaxWheelbrakeForce(double f);
    //! Brake level 0..1 of the left (which 1), right (2) or both (0) main wheels.
    void SetWheelbrakeLevel(double level, int which = 0, bool permanent = true);
    double GetWheelbrakeLevel(int which) const;

    // attachments (toparent true: a point by which this vessel hangs on a parent)
    ATTACHMENTHANDLE CreateAttachment(bool toparent, const VECTOR3& pos, const VECTOR3& dir, const VECTOR3& rot,
                                      const char* id, bool loose = false);
    bool DelAttachment(ATTACHMENTHANDLE attachment);
    void ClearAttachments();
    //! Moves a point; a vessel attached to it follows at the next step.
    bool SetAttachmentParams(ATTACHMENTHANDLE attachment, const VECTOR3& pos, const VECTOR3& dir,
                             const VECTOR3& rot);
    bool GetAttachmentParams(ATTACHMENTHANDLE attachment, VECTOR3& pos, VECTOR3& dir, VECTOR3& rot) const;
    const char* GetAttachmentId(ATTACHMENTHANDLE attachment) const;  //!< "" for a bad handle
    OBJHANDLE GetAttachmentStatus(ATTACHMENTHANDLE attachment) const;  //!< the vessel at the other end
    DWORD AttachmentCount(bool toparent) const;
    DWORD GetAttachmentIndex(ATTACHMENTHANDLE attachment) const;  //!< among points of its kind
    ATTACHMENTHANDLE GetAttachmentHandle(bool toparent, DWORD i) const;
    //! Hangs child on this vessel: the child's point sits on this point, directions opposed,
    //! rotation vectors aligned. False when a handle is bad, a point is taken, or a loop would form.
    bool AttachChild(OBJHANDLE child, ATTACHMENTHANDLE attachment, ATTACHMENTHANDLE child_attachment);
    //! Frees the child with the velocity of its point plus vel [m/s] along this point's direction.
    bool DetachChild(ATTACHMENTHANDLE attachment, double vel = 0.0);

    // ---- cockpit, visual, sound and drawing services (host/cockpit) ----
    // Meshes (index = order of adding; a deleted index stays free), animations (ids from 0),
    // lights, exhausts and particle streams, camera and docking geometry. See orvex/cockpit.h.
    UINT AddMesh(MESHHANDLE hMesh, const VECTOR3* ofs = nullptr);
    UINT AddMesh(const char* meshname, const VECTOR3* ofs = nullptr);
    UINT InsertMesh(MESHHANDLE hMesh, UINT idx, const VECTOR3* ofs = nullptr);
    UINT InsertMesh(const char* meshname, UINT idx, const VECTOR3* ofs = nullptr);
    //! Animations are kept either way: they are the vessel's, not the mesh's.
    bool DelMesh(UINT idx, bool retainAnim = false);
    void ClearMeshes(bool retainAnim = false);
    UINT GetMeshCount() const;
    bool SetMeshVisibilityMode(UINT idx, WORD mode);
    WORD GetMeshVisibilityMode(UINT idx) const;
    bool GetMeshOffset(UINT idx, VECTOR3& ofs) const;
    bool ShiftMesh(UINT idx, const VECTOR3& ofs);
    MESHHANDLE GetMeshTemplate(UINT idx) const;
    //! Device mesh idx of a visual of this vessel; null for another visual or a free index.
    DEVMESHHANDLE GetDevMesh(VISHANDLE vis, UINT idx) const;

    UINT CreateAnimation(double initial_state);
    ANIMATIONCOMPONENT_HANDLE AddAnimationComponent(UINT anim, double state0, double state1,
                                                    class MGROUP_TRANSFORM* trans,
                                                    ANIMATIONCOMPONENT_HANDLE parent = nullptr);
    bool DelAnimationComponent(UINT anim, ANIMATIONCOMPONENT_HANDLE hAC);
    bool SetAnimation(UINT anim, double state);
    //! State of an animation; -1 for an unknown id.
    double GetAnimation(UINT anim) const;
    bool DelAnimation(UINT anim);
    //! Differs from every value it had before once any animation state of this vessel changed (from
    //! whichever caller) or an animation came or went; 0 without a cockpit.
    unsigned long long GetAnimationChanges() const;

    void AddBeacon(struct BEACONLIGHTSPEC* bs);
    bool DelBeacon(struct BEACONLIGHTSPEC* bs);
    void ClearBeacons();
    //! Angles in radians; colours r, g, b, a in 0..1.
    class LightEmitter* AddSpotLight(const VECTOR3& pos, const VECTOR3& dir, double range, double att0,
                                     double att1, double att2, double umbra, double penumbra,
                                     const struct COLOUR4& diffuse, const struct COLOUR4& specular,
                                     const struct COLOUR4& ambient);
    class LightEmitter* AddPointLight(const VECTOR3& pos, double range, double att0, double att1, double att2,
                                      const struct COLOUR4& diffuse, const struct COLOUR4& specular,
                                      const struct COLOUR4& ambient);
    bool DelLightEmitter(class LightEmitter* le);
    void ClearLightEmitters();
    DWORD LightEmitterCount() const;

    UINT AddExhaust(THRUSTER_HANDLE th, double lscale, double wscale, SURFHANDLE tex = nullptr);
    UINT AddExhaust(THRUSTER_HANDLE th, double lscale, double wscale, double lofs, SURFHANDLE tex = nullptr);
    UINT AddExhaust(THRUSTER_HANDLE th, double lscale, double wscale, const VECTOR3& pos, const VECTOR3& dir,
                    SURFHANDLE tex = nullptr);
    UINT AddExhaust(struct EXHAUSTSPEC* spec);
    bool DelExhaust(UINT idx);
    void ClearExhaustRefs();
    DWORD GetExhaustCount() const;
    //! Stream following a thruster's level; spec null = the host's default stream.
    struct OrvexParticleStream* AddExhaustStream(THRUSTER_HANDLE th, struct PARTICLESTREAMSPEC* pss = nullptr);
    struct OrvexParticleStream* AddExhaustStream(THRUSTER_HANDLE th, const VECTOR3& pos,
                                                 struct PARTICLESTREAMSPEC* pss = nullptr);
    //! Stream following *lvl, which the host reads every frame.
    struct OrvexParticleStream* AddParticleStream(struct PARTICLESTREAMSPEC* pss, const VECTOR3& pos,
                                                  const VECTOR3& dir, double* lvl);
    struct OrvexParticleStream* AddReentryStream(struct PARTICLESTREAMSPEC* pss);
    bool DelExhaustStream(struct OrvexParticleStream* ch);

    void SetCameraOffset(const VECTOR3& co);
    void GetCameraOffset(VECTOR3& co) const;
    void SetCameraDefaultDirection(const VECTOR3& cd);
    //! With a tilt [rad] about the direction.
    void SetCameraDefaultDirection(const VECTOR3& cd, double tilt);
    void GetCameraDefaultDirection(VECTOR3& cd) const;
    //! How far the view may turn from the default direction [rad].
    void SetCameraRotationRange(double left, double right, double up, double down);
    //! Eye shifts (vessel frame) of the forward, left and right lean, each with its turn [rad].
    void SetCameraMovement(const VECTOR3& fwdpos, double fwdphi, double fwdtht, const VECTOR3& lpos, double lphi,
                           double ltht, const VECTOR3& rpos, double rphi, double rtht);
    void SetCameraShiftRange(const VECTOR3& fwd, const VECTOR3& left, const VECTOR3& right);
    void SetClipRadius(double rad);
    void SetDockParams(const VECTOR3& pos, const VECTOR3& dir, const VECTOR3& rot);


    //! The host's own record of this vessel. Host code only.
    orvex::host::HostVessel* hostVessel() const { return impl_; }

protected:
    int flightmodel_;

private:
    orvex::host::HostVessel* impl_;
};

class VESSEL2 : public VESSEL {
public:
    VESSEL2(OBJHANDLE hVessel, int fmodel = 1) : VESSEL(hVessel, fmodel) {}

    virtual void clbkSetClassCaps(FILEHANDLE cfg);
    virtual void clbkSaveState(FILEHANDLE scn);
    virtual void clbkLoadStateEx(FILEHANDLE scn, void* status);
    virtual void clbkSetStateEx(const void* status);
    virtual void clbkPostCreation();
    virtual void clbkFocusChanged(bool getfocus, OBJHANDLE hNewVessel, OBJHANDLE hOldVessel);
    virtual void clbkPreStep(double simt, double simdt, double mjd);
    virtual void clbkPostStep(double simt, double simdt, double mjd);
    virtual bool clbkPlaybackEvent(double simt, double event_t, const char* event_type, const char* event);
    virtual void clbkVisualCreated(VISHANDLE vis, int refcount);
    virtual void clbkVisualDestroyed(VISHANDLE vis, int refcount);
    virtual void clbkMFDMode(int mfd, int mode);
    virtual void clbkAnimate(double simt);
    virtual int clbkConsumeDirectKey(char* kstate);
    virtual int clbkConsumeBufferedKey(DWORD key, bool down, char* kstate);
    virtual bool clbkLoadGenericCockpit();
    virtual bool clbkLoadVC(int id);
    virtual bool clbkVCMouseEvent(int id, int event, VECTOR3& p);
    virtual bool clbkVCRedrawEvent(int id, int event, SURFHANDLE surf);
};

class VESSEL3 : public VESSEL2 {
public:
    VESSEL3(OBJHANDLE hVessel, int fmodel = 1) : VESSEL2(hVessel, fmodel) {}

    virtual int clbkGeneric(int msgid, int prm, void* context);
    virtual bool clbkDrawHUD(int mode, const HUDPAINTSPEC* hps, oapi::Sketchpad* skp);
};
