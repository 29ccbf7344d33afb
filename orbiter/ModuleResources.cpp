/*
 * Fills one process-wide record with drawing handles and empties it again; GetModuleResources
 * lends it out read-only. Creation also registers the host's custom controls and loads the
 * aerodynamic tables. The talkback surface is handed on to the vc controls, so release first takes
 * it back from them and only then destroys it. A step that fails leaves its handle null and the
 * later steps still run.
 */
#include "ModuleResources.h"

#include <orvex/cockpit.h>
#include <orvex/dialog.h>
#include <orvex/oapi.h>
#include <vc/ControlParts.h>

#include "aero/AeroTables.h"

namespace {

ModuleResources resources;

//! A host surface from a bitmap resource (the surface takes the bitmap); null when either fails.
SURFHANDLE SurfaceFromResource(HINSTANCE module, int id, const char* failureLog) {
    SURFHANDLE surface = nullptr;
    if (HBITMAP bitmap = LoadBitmap(module, MAKEINTRESOURCE(id))) {
        surface = oapiCreateSurface(bitmap, true);
        // Only a created surface takes over the bitmap; without one it still belongs to this
        // function and would leak.
        if (!surface) DeleteObject(bitmap);
    }
    if (!surface && failureLog) oapiWriteLog(failureLog);
    return surface;
}

void DestroySurface(SURFHANDLE& surface) {
    if (surface) oapiDestroySurface(surface);
    surface = nullptr;
}

}  // namespace

const ModuleResources& GetModuleResources() {
    return resources;
}

void CreateModuleResources(HINSTANCE module) {
    resources.moduleInstance = module;
    oapiRegisterCustomControls(module);
    // The returned list of failed loads is dropped: a missing table is logged there and does not
    // stop the module from loading.
    Aerodynamics::LoadModuleTables();

    resources.talkbackSurface = SurfaceFromResource(module, IDB_TALKBACKS, nullptr);
    vc::SetTalkbackSurface(resources.talkbackSurface);  // every talkback of every orbiter draws from it
    resources.pbiLightsSurface =
        SurfaceFromResource(module, IDB_PBI_LIGHTS, "Loading bitmap \"PBI_LIGHTS\" failed.");
    resources.clockDigitsSurface =
        SurfaceFromResource(module, IDB_CLOCK_DIGITS, "Loading bitmap \"CLOCK_DIGITS\" failed.");
    resources.digits7SegSurface =
        SurfaceFromResource(module, IDB_DIGITS_7SEG, "Loading bitmap \"DIGITS_7SEG\" failed.");
    resources.odsButtonsSurface =
        SurfaceFromResource(module, IDB_ODS_BUTTONS, "Loading bitmap \"ODSBUTTONS\" failed.");
    resources.mduFontBitmap = LoadBitmap(module, MAKEINTRESOURCE(IDB_MDU_FONT));
    resources.ssmeLightsSurface =
        SurfaceFromResource(module, IDB_SSME_LIGHTS, "Loading bitmap \"SSME_LIGHTS\" failed.");

    // The display units copy 5 x 9 glyphs out of the sheet shrunk to 80 x 144.
    HDC display = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
    // If display is null, this still gives a memory DC compatible with the screen.
    resources.mduFontDC = CreateCompatibleDC(display);
    if (resources.mduFontDC && resources.mduFontBitmap) {
        SelectObject(resources.mduFontDC, resources.mduFontBitmap);
        SetStretchBltMode(resources.mduFontDC, HALFTONE);
        // Each 18 x 33 cell becomes 5 x 9: 288 / 16 = 18 shrinks to 80 / 16 = 5, and 528 / 16 = 33
        // to 144 / 16 = 9.
        StretchBlt(resources.mduFontDC, 0, 0, MDU_GLYPH_SHEET_WIDTH, MDU_GLYPH_SHEET_HEIGHT,
                   resources.mduFontDC, 0, 0, 288, 528, SRCCOPY);
    }
    if (display) DeleteDC(display);

    // The negative height asks for 11 units of character height, without the internal leading.
    resources.mduLabelFont =
        CreateFont(-11, 0, 0, 0, FW_NORMAL, false, false, false, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                   CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, "Arial");
}

void ReleaseModuleResources() {
    oapiUnregisterCustomControls(resources.moduleInstance);
    // The DC goes before mduFontBitmap, because GDI does not delete a bitmap that is still
    // selected into a DC.
    if (resources.mduFontDC) DeleteDC(resources.mduFontDC);
    vc::SetTalkbackSurface(nullptr);
    DestroySurface(resources.talkbackSurface);
    DestroySurface(resources.pbiLightsSurface);
    DestroySurface(resources.clockDigitsSurface);
    DestroySurface(resources.digits7SegSurface);
    DestroySurface(resources.odsButtonsSurface);
    DestroySurface(resources.ssmeLightsSurface);
    if (resources.mduFontBitmap) DeleteObject(resources.mduFontBitmap);
    if (resources.mduLabelFont) DeleteObject(resources.mduLabelFont);
    resources = ModuleResources{};
}
