// Cairo, loaded the first time a canvas is drawn on, decoded or written: a run that never draws
// starts without Cairo and the twenty libraries it brings (fonts, PNG, X), so every run starts
// sooner and every module loads against a shorter list of libraries. <cairo.h> gives the types
// and the signatures; nothing links against Cairo itself.
#pragma once

#include <cairo.h>

namespace orvex::host::cockpit {

// Every Cairo function the cockpit services call, looked up once by name.
#define ORVEX_CAIRO_FUNCTIONS(X)                  \
    X(cairo_arc_negative)                         \
    X(cairo_close_path)                           \
    X(cairo_create)                               \
    X(cairo_debug_reset_static_data)              \
    X(cairo_destroy)                              \
    X(cairo_fill)                                 \
    X(cairo_fill_preserve)                        \
    X(cairo_font_extents)                         \
    X(cairo_font_options_create)                  \
    X(cairo_font_options_destroy)                 \
    X(cairo_font_options_set_antialias)           \
    X(cairo_font_options_set_hint_metrics)        \
    X(cairo_font_options_set_hint_style)          \
    X(cairo_image_surface_create_for_data)        \
    X(cairo_image_surface_create_from_png)        \
    X(cairo_image_surface_create_from_png_stream) \
    X(cairo_image_surface_get_height)             \
    X(cairo_image_surface_get_width)              \
    X(cairo_line_to)                              \
    X(cairo_move_to)                              \
    X(cairo_new_path)                             \
    X(cairo_new_sub_path)                         \
    X(cairo_paint)                                \
    X(cairo_rectangle)                            \
    X(cairo_restore)                              \
    X(cairo_rotate)                               \
    X(cairo_save)                                 \
    X(cairo_scale)                                \
    X(cairo_select_font_face)                     \
    X(cairo_set_antialias)                        \
    X(cairo_set_dash)                             \
    X(cairo_set_font_options)                     \
    X(cairo_set_font_size)                        \
    X(cairo_set_line_cap)                         \
    X(cairo_set_line_width)                       \
    X(cairo_set_source_rgb)                       \
    X(cairo_set_source_surface)                   \
    X(cairo_show_text)                            \
    X(cairo_stroke)                               \
    X(cairo_surface_destroy)                      \
    X(cairo_surface_flush)                        \
    X(cairo_surface_mark_dirty)                   \
    X(cairo_surface_status)                       \
    X(cairo_surface_write_to_png)                 \
    X(cairo_text_extents)                         \
    X(cairo_translate)

struct CairoLibrary {
#define ORVEX_CAIRO_POINTER(name) decltype(&::name) name = nullptr;
    ORVEX_CAIRO_FUNCTIONS(ORVEX_CAIRO_POINTER)
#undef ORVEX_CAIRO_POINTER
    //! fontconfig's, which Cairo's text uses: emptied at exit together with Cairo's caches.
    void (*FcFini)() = nullptr;
};

//! Cairo, loaded on the first call; null when it cannot be loaded (said once in the host log, or
//! on stderr without a host), and then nothing is drawn, decoded or written.
const CairoLibrary* cairoLibrary();

}  // namespace orvex::host::cockpit
