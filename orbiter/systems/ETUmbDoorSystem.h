// The two ET umbilical doors in the orbiter's underside, a latch on each door and the centerline
// latch.
//
// Commands in on bundle "ETUmbDoors", end switches out on "ETUmbDoor microswitches" (16 lines each,
// wiring::kETUmbDoors and kETUmbDoorMicroswitches), both on line i for the i-th entry of Line. A fully open door closes only with the centerline latch
// stowed; a closed door opens only with its own latch released; close wins over open.
//
// Positions are double-buffered (pre-step writes next, propagate commits, post-step drives the
// animations and end switches from the current values). Scenario keys: "ET_DOORS" (left, right door)
// and "ET_DOOR_LATCHES" (centerline, left, right latch), each 0..1.
#pragma once

#include <discsignals/DiscPorts.h>
#include <subsystems/AtlantisSubsystem.h>

#include <array>

#include "OrbiterWiring.h"

class ETUmbDoorSystem : public AtlantisSubsystem {
  public:
    //! Lines of both bundles: command in / indication out.
    enum Line : unsigned short {
        LEFT_DOOR_CLOSE = 0,        //!< closed
        LEFT_DOOR_OPEN = 1,         //!< open
        LEFT_DOOR_LATCH = 2,        //!< latched
        LEFT_DOOR_RELEASE = 3,      //!< released
        RIGHT_DOOR_CLOSE = 4,       //!< closed
        RIGHT_DOOR_OPEN = 5,        //!< open
        RIGHT_DOOR_LATCH = 6,       //!< latched
        RIGHT_DOOR_RELEASE = 7,     //!< released
        CENTERLINE_LATCH_STOW = 8,  //!< stowed
        LINE_COUNT = 9,
    };
    //! Positions: doors 0 closed .. 1 open, door latches 0 latched .. 1 released, centerline latch
    //! 0 deployed .. 1 stowed.
    enum Position : int { LEFT_DOOR = 0, RIGHT_DOOR, LEFT_LATCH, RIGHT_LATCH, CENTERLINE_LATCH, POSITIONS };
    //! [1/s] stroke rates: a door takes about 24 s, a latch about 6 s.
    static constexpr double DOOR_RATE = 0.0416667;
    static constexpr double LATCH_RATE = 0.166666667;
    //! An end switch closes within this distance of its end.
    static constexpr double END_SWITCH_BAND = 0.01;
    //! A door counts as at its end (for the latch interlocks) within this distance.
    static constexpr double DOOR_END_BAND = 0.05;
    //! A latch counts as clear of its door from this far on.
    static constexpr double LATCH_CLEAR = 0.95;

    explicit ETUmbDoorSystem(AtlantisSubsystemDirector* director);
    ~ETUmbDoorSystem() override;

    double GetPosition(Position p) const { return current_[p]; }

    void Realize() override;
    void OnPreStep(double simT, double simDT, double mjd) override;
    void OnPropagate(double simT, double simDT, double mjd) override;
    void OnPostStep(double simT, double simDT, double mjd) override;
    void OnSaveState(FILEHANDLE scn) const override;
    bool OnParseKeyValue(const char* key, const char* value) override;

  private:
    //! One door: its close and open commands, and the latch that must be clear to open it.
    void StepDoor(Position door, Line close, Line open, Position latch, double d);
    void StepLatch(Position latch, Line latchCmd, Line release, double l);
    //! Closed/latched and open/released switches of one door or latch.
    void DriveEndSwitches(Position p, Line closedLine, Line openLine);
    //! Reads up to count numbers of the value into the positions, in order; unread ones stay.
    void ReadPositions(const char* value, const Position* positions, int count);

    std::array<double, POSITIONS> current_{}, next_{};
    std::array<discsignals::DiscInPort, LINE_COUNT> commands_;
    std::array<discsignals::DiscOutPort, LINE_COUNT> switches_;
};
