// One of the two CRT keyboards of the forward flight deck: a clickable key field in the virtual cockpit
// whose keys go to the display processor that the CRT-select switches assign to the keyboard.
//
// The vessel creates the left (id 0, VC area 290) and the right keyboard (id 1, area 291), calls
// RegisterVC while it loads a cockpit position that shows them and hands them the mouse events of their
// areas. The key field is an 8-row x 4-column grid; a key's code is 4 x row + column.
#pragma once

#include <orvex/types.h>

#include <cstdint>

class Atlantis;

class Keyboard {
  public:
    static constexpr int LEFT = 0;
    static constexpr int RIGHT = 1;
    static constexpr int ROWS = 8;
    static constexpr int COLUMNS = 4;
    //! The code of the grid cell; NO_KEY for the cells that carry no key.
    static constexpr int NO_KEY = -1;

    Keyboard(Atlantis* vessel, int keyboardID);

    Keyboard(const Keyboard&) = delete;
    Keyboard& operator=(const Keyboard&) = delete;

    int GetKeyboardID() const { return keyboardID_; }
    //! The VC area of this keyboard.
    int GetAreaID() const { return keyboardID_ == RIGHT ? AREA_RIGHT : AREA_LEFT; }

    //! Registers the key field as a mouse area of the cockpit position being loaded.
    void RegisterVC();
    //! Sends the key under the click (p.x 0 left .. 1 right, p.y 0 top .. 1 bottom); never takes the event.
    bool OnVCMouseEvent(int areaID, int event, const VECTOR3& p);
    //! Passes a key code to the display processor the vessel's CRT selection names for this keyboard.
    void SendKey(int keyCode);

    //! The key code at a point of the key field; NO_KEY off the keys.
    static int KeyCodeAt(double x, double y);

    static constexpr int AREA_LEFT = 290;
    static constexpr int AREA_RIGHT = 291;

  private:
    Atlantis* vessel_;
    int keyboardID_;
};
