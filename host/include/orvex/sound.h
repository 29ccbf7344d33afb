// Stand-in for the sound kit a vessel connects to: every call is recorded with the
// simulation time, waves are never heard. With the host's sound setting off,
// ConnectToOrbiterSoundDLL gives -1 and every other call with id -1 does nothing.
#pragma once

#include <orvex/types.h>

enum : int { NOLOOP = 0, LOOP = 1 };
constexpr int NULL_FREQUENCY = 0;

//! A connection id for the vessel, or -1 (sound off, or not a vessel).
int ConnectToOrbiterSoundDLL(OBJHANDLE hVessel);
//! Folder in which later wave names are looked up (relative to the host root).
BOOL SetMyDefaultWaveDirectory(const char* dir);
//! Loads a wave file into a numbered slot of the connection, with the kit's sound type.
BOOL RequestLoadVesselWave3(int id, int slot, const char* file, int type);
//! Plays a slot once (NOLOOP) or looped (LOOP) at volume 0..255; frequency 0 = the wave's own.
BOOL PlayVesselWave3(int id, int slot, int loop = NOLOOP, int volume = 255, int frequency = NULL_FREQUENCY);
inline BOOL PlayVesselWaveOBSound3(int id, int slot, int loop = NOLOOP, int volume = 255,
                                   int frequency = NULL_FREQUENCY) {
    return PlayVesselWave3(id, slot, loop, volume, frequency);
}
BOOL StopVesselWave3(int id, int slot);
//! Whether a slot plays: looped until stopped, once for the wave's length.
BOOL IsPlayingVesselWave3(int id, int slot);
//! Switches one of the kit's numbered options.
BOOL SoundOptionOnOff3(int id, int option, BOOL on);
