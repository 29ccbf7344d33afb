// The module's entry points and its module-wide drawing surfaces.
#include <discsignals/BoundedText.h>
#include <orvex/host.h>

#include <exception>

#include "Crawler.h"

namespace {

// One set shared by the whole module: InitModule fills it and ExitModule releases it, so the
// handles are good only between these two calls. An entry stays null if its bitmap or surface
// failed.
crawler::ModuleSurfaces surfaces;

SURFHANDLE SurfaceFromBitmap(HINSTANCE module, int id) {
    HBITMAP bitmap = LoadBitmap(module, MAKEINTRESOURCE(id));
    if (!bitmap) {
        fw::WriteLog(256, "Crawler: loading bitmap %d failed.", id);
        return nullptr;
    }
    SURFHANDLE surface = oapiCreateSurface(bitmap, true);
    // The bitmap is deleted here only if no surface came of it.
    if (!surface) DeleteObject(bitmap);
    return surface;
}

// Clears the caller's handle as well, so a null or already destroyed surface is passed over.
void Destroy(SURFHANDLE& s) {
    if (s) oapiDestroySurface(s);
    s = nullptr;
}

}  // namespace

const crawler::ModuleSurfaces& crawler::GetModuleSurfaces() {
    return surfaces;
}

DLLCLBK void InitModule(HINSTANCE hModule) {
    surfaces.module = hModule;
    surfaces.pbi = SurfaceFromBitmap(hModule, 101);
    surfaces.digits = SurfaceFromBitmap(hModule, 102);
    surfaces.lights = SurfaceFromBitmap(hModule, 103);
}

DLLCLBK void ExitModule(HINSTANCE) {
    Destroy(surfaces.pbi);
    Destroy(surfaces.digits);
    Destroy(surfaces.lights);
    surfaces.module = nullptr;
}

DLLCLBK VESSEL* ovcInit(OBJHANDLE hVessel, int flightmodel) {
    // A standard exception from the constructor ends here as a log line and a null vessel instead
    // of passing into the host.
    try {
        return new Crawler(hVessel, flightmodel);
    } catch (const std::exception& e) {
        fw::WriteLog(256, "(ovcInit) ERROR: creating the crawler failed: %s", e.what());
        return nullptr;
    }
}

DLLCLBK void ovcExit(VESSEL* vessel) {
    delete static_cast<Crawler*>(vessel);
}
