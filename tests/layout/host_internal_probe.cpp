// Built only by the layout test, as a module's code is built: it must not find the host's own
// headers, which only the host, its runner and its tests see.
#include "core/host.h"
