// Parameters of one flight, read from a mission file under "Missions/Orvex/".
//
// A mission is complete after construction and only read afterwards. Every orbiter of the
// process that names the same mission shares one object through MissionCache.
#pragma once

#include <array>
#include <map>
#include <memory>
#include <string>

namespace mission {

//! True when name is a plain file name that stays inside the missions folder: no path
//! separator, no "..", no drive or absolute form. The empty name (defaults only) is accepted.
bool IsValidMissionName(const std::string& name);

class Mission {
  public:
    static constexpr int PAYLOAD_SLOTS = 16;

    //! All defaults; a non-empty name is loaded from its file, and a failed load keeps the defaults.
    explicit Mission(const std::string& name);
    virtual ~Mission();

    Mission(const Mission&) = delete;
    Mission& operator=(const Mission&) = delete;

    //! Reads "Missions\Orvex\<name>.cfg"; false when the name is refused (a host warning, which the
    //! user sees on the console) or the file cannot be opened.
    virtual bool LoadMission(const std::string& name);
    virtual bool SaveMission();
    //! Mission files are never written; always false.
    virtual bool WriteMission(const std::string& name);

    // Reserved slots without callers; they answer constants.
    virtual double ReservedInfinity() const;
    virtual double ReservedRightAngle() const;

    virtual double GetLaunchTime() const;
    virtual double ReservedZeroA() const;
    virtual double GetTargetInc() const;      //!< [rad]
    virtual double GetMECOAlt() const;        //!< [m]
    virtual double GetMECOVel() const;        //!< [m/s]
    virtual double GetMECOFPA() const;        //!< [rad]
    virtual double GetMaxSSMEThrust() const;  //!< [%]
    virtual double ReservedZeroB() const;
    virtual const std::string& GetOrbiter() const;
    virtual const std::string& GetMissionName() const;
    virtual const std::string& GetMissionFileName() const;
    //! "Orvex\<texture>.dds", or empty when the mission names no texture.
    virtual const std::string& GetOrbiterTextureName() const;
    virtual bool WingPaintingEnabled() const;
    //! [m] payload position of slot 0..15; 0 for any other index.
    virtual double GetPayloadZPos(int index) const;
    virtual double GetODSZPos() const;  //!< [m]
    virtual bool UseRMS() const;
    virtual bool UseSTBDMPM() const;
    virtual bool UseODS() const;
    //! An external airlock, or the docking system that carries one.
    virtual bool HasExtAL() const;
    virtual bool HasBulkheadFloodlights() const;
    virtual bool ReservedTrue() const;
    virtual bool UseOMSAssist() const;
    virtual double GetOMSAssistStart() const;  //!< meaningful only when UseOMSAssist()
    virtual double GetOMSAssistEnd() const;    //!< meaningful only when UseOMSAssist()
    virtual bool PerformRollToHeadsUp() const;
    virtual double GetThrottleDown() const;  //!< [ft/s]
    virtual double GetThrottleUp() const;    //!< [ft/s]
    virtual bool UseKUBand() const;

  private:
    std::string fileName_;
    std::string missionName_;
    std::string orbiterName_;
    std::string orbiterTexture_;
    bool wingPainting_ = false;
    double launchTime_ = -1.0;
    double firstReturnOpportunity_ = -1.0;
    double mecoAlt_m_ = 105000.0;
    double mecoVel_m_s_ = 7869.635088;
    double mecoFPA_rad_;
    double targetInc_rad_;
    double throttleDown_ft_s_ = 792.0;
    double throttleUp_ft_s_ = 1304.0;
    bool useRMS_ = false;
    bool useSTBDMPM_ = false;
    bool useODS_ = false;
    bool useExtAL_ = false;
    bool useKUBand_ = true;
    bool bulkheadFloodlights_ = false;
    bool rollToHeadsUp_ = false;
    bool omsAssist_ = false;
    double omsAssistStart_ = 0.0;
    double omsAssistEnd_ = 0.0;
    double odsZPos_m_ = 10.2;
    double maxSSMEThrust_pct_ = 104.5;
    std::array<double, PAYLOAD_SLOTS> payloadZPos_m_{8, 0, -8, 4, 2, -6, 7, 3, -2, -8, 7, 3, -2, -8, 0, 0};
};

//! Missions by name (exact, case-sensitive), each loaded once and kept until the cache goes.
//! A failed load is cached like a good one; a refused name gets the default mission and a host warning.
class MissionCache {
  public:
    //! Never null; the cache keeps ownership.
    Mission* Get(const std::string& name);
    //! The mission with defaults only (the empty name).
    Mission* GetDefault();

  private:
    std::map<std::string, std::unique_ptr<Mission>> missions_;
};

//! The module's cache, shared by every orbiter of the process.
MissionCache& ModuleMissionCache();

}  // namespace mission
