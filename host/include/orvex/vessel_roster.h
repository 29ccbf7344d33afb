// The host's count of changes to its vessels, for a module that keeps what it found of another
// vessel from one frame to the next.
//
// The number changes whenever a vessel is made or deleted (in any live host) and whenever the host
// the oapi functions act on changes. While it stays the same, every vessel handle, interface and
// name a module looked up is still what it was, so a lookup made then still holds:
//
//   if (orvexVesselRosterStamp() != stamp) { object = LookUp(); stamp = orvexVesselRosterStamp(); }
#pragma once

//! Never 0, so a caller can keep 0 for "nothing looked up yet".
unsigned long long orvexVesselRosterStamp();
