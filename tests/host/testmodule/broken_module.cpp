// A module with ovcInit but no ovcExit.
#include <orvex/host.h>

DLLCLBK VESSEL* ovcInit(OBJHANDLE, int) {
    return nullptr;
}
