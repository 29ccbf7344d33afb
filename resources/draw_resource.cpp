// Draws the modules' bitmap resources; the same name always gives the same pixels.
//   orvex_draw_resource <DRAWING> <out.png>
//
// The layouts (cell sizes and positions) are the ones the cockpit code reads from; the
// pictures inside the cells are ours: digits, numbered flags, lit and unlit lamps.
#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <string>

#include "panels/PanelA7A8ODSLights.h"

namespace {

struct Image {
    Image(int w, int h)
        : surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h)), cr(cairo_create(surface)) {
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_paint(cr);
    }
    ~Image() {
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
    cairo_surface_t* surface;
    cairo_t* cr;
};

void rgb(cairo_t* cr, int colour) {
    cairo_set_source_rgb(cr, ((colour >> 16) & 0xff) / 255.0, ((colour >> 8) & 0xff) / 255.0,
                         (colour & 0xff) / 255.0);
}

void box(cairo_t* cr, double x, double y, double w, double h, int colour) {
    rgb(cr, colour);
    cairo_rectangle(cr, x, y, w, h);
    cairo_fill(cr);
}

//! Text centred in a box.
void label(cairo_t* cr, const std::string& text, double x, double y, double w, double h, double size,
           int colour, const char* family = "Liberation Sans", bool bold = true) {
    cairo_save(cr);
    cairo_rectangle(cr, x, y, w, h);
    cairo_clip(cr);
    cairo_select_font_face(cr, family, CAIRO_FONT_SLANT_NORMAL,
                           bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, size);
    cairo_text_extents_t te;
    cairo_text_extents(cr, text.c_str(), &te);
    rgb(cr, colour);
    cairo_move_to(cr, x + (w - te.width) / 2 - te.x_bearing, y + (h - te.height) / 2 - te.y_bearing);
    cairo_show_text(cr, text.c_str());
    cairo_restore(cr);
}

//! A seven-segment digit in a size x size cell; d < 0 draws the middle bar only (minus).
void sevenSegment(cairo_t* cr, double x, double y, double size, int d, int colour) {
    static const int segments[10] = {0x3f, 0x06, 0x5b, 0x4f, 0x66, 0x6d, 0x7d, 0x07, 0x7f, 0x6f};
    const int on = d < 0 ? 0x40 : segments[d % 10];
    const double m = size * 0.18, t = size * 0.1, w = size - 2 * m, h = (size - 2 * m) / 2;
    // a top, b top right, c bottom right, d bottom, e bottom left, f top left, g middle
    const double rects[7][4] = {{m + t, m, w - 2 * t, t},
                                {m + w - t, m + t, t, h - t},
                                {m + w - t, m + h, t, h - t},
                                {m + t, m + 2 * h - t, w - 2 * t, t},
                                {m, m + h, t, h - t},
                                {m, m + t, t, h - t},
                                {m + t, m + h - t / 2, w - 2 * t, t}};
    for (int s = 0; s < 7; ++s)
        if (on & (1 << s)) box(cr, x + rects[s][0], y + rects[s][1], rects[s][2], rects[s][3], colour);
}

void lamp(cairo_t* cr, double x, double y, double w, double h, bool lit, int litColour) {
    box(cr, x, y, w, h, 0x202020);
    box(cr, x + 2, y + 2, w - 4, h - 4, lit ? litColour : 0x3a3a3a);
}

using Drawing = std::function<void(Image&)>;

const std::map<std::string, std::pair<std::pair<int, int>, Drawing>>& drawings() {
    static const std::map<std::string, std::pair<std::pair<int, int>, Drawing>> all = {
        // Talkback flags: 32 x 18 cells of flags 0-15 in two rows; 50-wide cells of flags 0-4 from
        // y = 35 and 5-9 from y = 66. Flag 0 is the barber pole, the others grey with their number.
        {"TALKBACK",
         {{256, 256},
          [](Image& im) {
              auto flag = [&](double x, double y, double w, double h, int f) {
                  if (f == 0) {
                      box(im.cr, x, y, w, h, 0xffffff);
                      cairo_save(im.cr);
                      cairo_rectangle(im.cr, x, y, w, h);
                      cairo_clip(im.cr);
                      rgb(im.cr, 0x000000);
                      for (double s = -h; s < w; s += 8) {
                          cairo_move_to(im.cr, x + s, y + h);
                          cairo_line_to(im.cr, x + s + h, y);
                          cairo_line_to(im.cr, x + s + h + 4, y);
                          cairo_line_to(im.cr, x + s + 4, y + h);
                          cairo_close_path(im.cr);
                      }
                      cairo_fill(im.cr);
                      cairo_restore(im.cr);
                  } else {
                      box(im.cr, x, y, w, h, 0x808080);
                      label(im.cr, std::to_string(f), x, y, w, h, h * 0.7, 0xffffff);
                  }
              };
              for (int f = 0; f < 16; ++f) flag(32.0 * (f % 8), f < 8 ? 0 : 18, 32, 18, f);
              for (int f = 0; f < 10; ++f) flag(50.0 * (f % 5), f < 5 ? 35 : 66, 50, 31, f);
          }}},
        // Thumbwheel digits: 63 x 63 cells on a 64-pixel grid, digit n at (64 (n mod 4), 64 (n div 4)).
        {"CLOCK_DIGITS",
         {{256, 256},
          [](Image& im) {
              for (int n = 0; n < 10; ++n) {
                  const double x = 64.0 * (n % 4), y = 64.0 * (n / 4);
                  box(im.cr, x, y, 63, 63, 0x101010);
                  label(im.cr, std::to_string(n), x, y, 63, 63, 44, 0xf0f0f0);
              }
          }}},
        // Seven-segment digits, 64 x 64: 0 at (64, 384), 9 at (0, 384), 1-8 at (64 (n - 1), 448); minus
        // at (64, 0); blank at (0, 0); decimal point 8 x 8 at (184, 56).
        {"DIGITS_7SEG",
         {{512, 512},
          [](Image& im) {
              for (int n = 0; n < 10; ++n) {
                  const double x = n == 0 ? 64 : n == 9 ? 0 : 64.0 * (n - 1);
                  const double y = (n == 0 || n == 9) ? 384 : 448;
                  sevenSegment(im.cr, x, y, 64, n, 0xff4020);
              }
              sevenSegment(im.cr, 64, 0, 64, -1, 0xff4020);
              box(im.cr, 184, 56, 8, 8, 0xff4020);
          }}},
        // Display-unit glyph sheet: 16 x 16 cells of 18 x 33 pixels, code c at (c mod 16, c div 16).
        {"MDU_FONT",
         {{288, 528},
          [](Image& im) {
              for (int c = 33; c < 127; ++c) {
                  const std::string text(1, static_cast<char>(c));
                  label(im.cr, text, 18.0 * (c % 16), 33.0 * (c / 16), 18, 33, 30, 0x00ff00,
                        "Liberation Mono");
              }
          }}},
        // Push-button indicator light: lit 42 x 14 at (0, 0), unlit at (0, 14).
        {"PBI_LIGHTS",
         {{42, 28},
          [](Image& im) {
              lamp(im.cr, 0, 0, 42, 14, true, 0xf0f0c0);
              lamp(im.cr, 0, 14, 42, 14, false, 0);
          }}},
        // Docking-system panel lights: each light's lit image where the panel draws it, its unlit image
        // to the right in the same row.
        {"ODSBUTTONS",
         {{1024, 1024},
          [](Image& im) {
              for (const vc::a7a8ods::LightImage& l : vc::a7a8ods::kLights) {
                  const int w = l.small ? vc::a7a8ods::kSmallWidth : vc::a7a8ods::kWidth;
                  const int h = l.small ? vc::a7a8ods::kSmallHeight : vc::a7a8ods::kHeight;
                  lamp(im.cr, l.litX, l.litY, w, h, true, 0xffc040);
                  lamp(im.cr, l.unlitX, l.unlitY, w, h, false, 0);
                  label(im.cr, l.name, l.litX, l.litY, w, h, 10, 0x202020, "Liberation Sans");
                  label(im.cr, l.name, l.unlitX, l.unlitY, w, h, 10, 0xa0a0a0, "Liberation Sans");
              }
          }}},
        // Main-engine status lights: six lit 65 x 30 images from x = 0, red and yellow in turn (red of
        // engine 1 at 0, its yellow at 65, engine 2 at 130 and 195, engine 3 at 260 and 325), the unlit
        // one at x = 390.
        {"SSME_LIGHTS",
         {{455, 30},
          [](Image& im) {
              for (int i = 0; i < 6; ++i)
                  lamp(im.cr, 65.0 * i, 0, 65, 30, true, i % 2 == 0 ? 0xff2020 : 0xffb000);
              lamp(im.cr, 390, 0, 65, 30, false, 0);
          }}},
        // Crawler push buttons, 60 x 30: brake unlit (0, 0) lit (0, 31), standard lit (0, 62) unlit (0, 93),
        // steering mode unlit (0, 124) lit (0, 155).
        {"CRAWLER_PBI",
         {{60, 186},
          [](Image& im) {
              const int ys[6] = {0, 31, 62, 93, 124, 155};
              const bool lit[6] = {false, true, true, false, false, true};
              for (int i = 0; i < 6; ++i) lamp(im.cr, 0, ys[i], 60, 30, lit[i], 0x40ff40);
          }}},
        // Crawler digits, 64 x 64 at the seven-segment positions; minus at (64, 0); blank block at
        // (0, 120); decimal point 8 x 8 at (184, 56).
        {"CRAWLER_DIGITS",
         {{512, 512},
          [](Image& im) {
              for (int n = 0; n < 10; ++n) {
                  const double x = n == 0 ? 64 : n == 9 ? 0 : 64.0 * (n - 1);
                  const double y = (n == 0 || n == 9) ? 384 : 448;
                  sevenSegment(im.cr, x, y, 64, n, 0x40ff40);
              }
              sevenSegment(im.cr, 64, 0, 64, -1, 0x40ff40);
              box(im.cr, 184, 56, 8, 8, 0x40ff40);
          }}},
        // Crawler lamps: the brake light 87 x 67, lit at (0, 483) and unlit at (88, 483), plus lit/unlit
        // pairs of the same size above it.
        {"CRAWLER_LIGHTS",
         {{184, 553},
          [](Image& im) {
              for (int y = 0; y + 67 <= 553; y += 69) {
                  lamp(im.cr, 0, y, 87, 67, true, 0xff3030);
                  lamp(im.cr, 88, y, 87, 67, false, 0);
              }
              lamp(im.cr, 0, 483, 87, 67, true, 0xff3030);
              lamp(im.cr, 88, 483, 87, 67, false, 0);
          }}},
    };
    return all;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s DRAWING OUT.png\n", argv[0]);
        return 2;
    }
    const auto& all = drawings();
    const auto it = all.find(argv[1]);
    if (it == all.end()) {
        std::fprintf(stderr, "unknown drawing %s; known:", argv[1]);
        for (const auto& [name, d] : all) std::fprintf(stderr, " %s", name.c_str());
        std::fprintf(stderr, "\n");
        return 2;
    }
    Image im(it->second.first.first, it->second.first.second);
    cairo_font_options_t* fo = cairo_font_options_create();
    cairo_font_options_set_antialias(fo, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(fo, CAIRO_HINT_STYLE_NONE);
    cairo_set_font_options(im.cr, fo);
    cairo_font_options_destroy(fo);
    it->second.second(im);
    cairo_surface_flush(im.surface);
    if (cairo_surface_write_to_png(im.surface, argv[2]) != CAIRO_STATUS_SUCCESS) {
        std::fprintf(stderr, "cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
