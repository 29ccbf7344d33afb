// Drawing resources shared by every orbiter of the process: surfaces and bitmaps made from the
// module's bitmap resources, the display units' glyph sheet and their label font.
//
// Created once by InitModule and released by ExitModule; in between they are only read. A
// resource that failed to load stays null, and every user accepts a null handle.
#pragma once

#include <orvex/gdi.h>
#include <orvex/types.h>

// Bitmap resource numbers of the module.
enum OrbiterBitmap : int {
    IDB_TALKBACKS = 113,     //!< 256 x 256, 8-bit palette: talkback flag cells
    IDB_CLOCK_DIGITS = 115,  //!< 256 x 256, 24-bit: thumbwheel digits
    IDB_DIGITS_7SEG = 116,   //!< 512 x 512, 24-bit: seven-segment digits
    IDB_MDU_FONT = 117,      //!< 288 x 528, 24-bit: 16 x 16 glyph cells of 18 x 33
    IDB_PBI_LIGHTS = 118,    //!< 42 x 28, 8-bit palette: push-button indicator lights
    IDB_ODS_BUTTONS = 120,   //!< 1024 x 1024, 24-bit: docking-system push buttons
    IDB_SSME_LIGHTS = 121,   //!< 455 x 30, 24-bit: main-engine status lights
};

struct ModuleResources {
    HINSTANCE moduleInstance = nullptr;
    SURFHANDLE talkbackSurface = nullptr;
    SURFHANDLE pbiLightsSurface = nullptr;
    SURFHANDLE clockDigitsSurface = nullptr;
    SURFHANDLE digits7SegSurface = nullptr;
    SURFHANDLE odsButtonsSurface = nullptr;
    SURFHANDLE ssmeLightsSurface = nullptr;
    HBITMAP mduFontBitmap = nullptr;
    HDC mduFontDC = nullptr;  //!< holds the glyph sheet shrunk to 80 x 144 in its top-left corner
    HFONT mduLabelFont = nullptr;
};

//! Size of the shrunk glyph sheet in mduFontDC and of one glyph in it.
constexpr int MDU_GLYPH_SHEET_WIDTH = 80;
constexpr int MDU_GLYPH_SHEET_HEIGHT = 144;
constexpr int MDU_GLYPH_WIDTH = 5;
constexpr int MDU_GLYPH_HEIGHT = 9;

//! The module's resources (all null before InitModule and after ExitModule).
const ModuleResources& GetModuleResources();

//! Loads the aerodynamic tables and creates every drawing resource; logs each failed surface.
void CreateModuleResources(HINSTANCE module);
//! Releases what CreateModuleResources made, skipping null resources.
void ReleaseModuleResources();
