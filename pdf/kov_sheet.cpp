// kov-sheet: draws the pages of a label sheet run as a PDF with cairo. It reads the pages
// (sheets/sheet_job.h) on its standard input and writes the PDF to the file named by its
// argument, or to its standard output for "-". A program of its own, so that the PDF
// library never enters kov's start-up.
#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>

namespace {

constexpr double points_per_mm = 72 / 25.4;
constexpr const char* font_family = "DejaVu Sans Mono";

cairo_status_t to_stdout(void*, const unsigned char* data, unsigned int length) {
    return std::fwrite(data, 1, length, stdout) == length ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_WRITE_ERROR;
}

int fail(const std::string& why) {
    std::fprintf(stderr, "kov-sheet: %s\n", why.c_str());
    return 1;
}

// The font the labels are measured for, or why it is not there.
bool font_is_installed(cairo_t* cr, std::string& found) {
    cairo_scaled_font_t* scaled = cairo_get_scaled_font(cr);
    if (cairo_scaled_font_get_type(scaled) != CAIRO_FONT_TYPE_FT) return false;
    FT_Face face = cairo_ft_scaled_font_lock_face(scaled);
    if (!face) return false;
    found = face->family_name ? face->family_name : "";
    cairo_ft_scaled_font_unlock_face(scaled);
    return found == font_family;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) return fail("usage: kov-sheet OUTPUT.pdf|- < pages");
    std::string line;
    if (!std::getline(std::cin, line) || line != "kov-sheet 1") return fail("the input is not a sheet job");
    double width = 0, height = 0;
    if (!std::getline(std::cin, line) || std::sscanf(line.c_str(), "paper %lf %lf", &width, &height) != 2 || width <= 0 ||
        height <= 0)
        return fail("the job names no paper");
    const bool to_standard_output = std::strcmp(argv[1], "-") == 0;
    cairo_surface_t* surface = to_standard_output
        ? cairo_pdf_surface_create_for_stream(to_stdout, nullptr, width * points_per_mm, height * points_per_mm)
        : cairo_pdf_surface_create(argv[1], width * points_per_mm, height * points_per_mm);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS)
        return fail(std::string(argv[1]) + ": " + cairo_status_to_string(cairo_surface_status(surface)));
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATOR, "kov");
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, points_per_mm, points_per_mm);
    cairo_select_font_face(cr, font_family, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    std::string found;
    if (!font_is_installed(cr, found)) {
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
        if (!to_standard_output) std::remove(argv[1]);
        return fail(std::string("the font ") + font_family + " is not installed (apt-get install fonts-dejavu-core)" +
                    (found.empty() ? "" : "; found " + found));
    }
    cairo_set_line_width(cr, 0.1);
    bool page_open = false;
    while (std::getline(std::cin, line)) {
        if (line == "page") {
            if (page_open) cairo_show_page(cr);
            page_open = true;
            continue;
        }
        if (!page_open) continue;
        double x, y, w, h, size;
        int used = 0;
        if (std::sscanf(line.c_str(), "box %lf %lf %lf %lf", &x, &y, &w, &h) == 4) {
            cairo_rectangle(cr, x, y, w, h);
            cairo_stroke(cr);
        } else if (std::sscanf(line.c_str(), "text %lf %lf %lf %n", &x, &y, &size, &used) == 3 && used > 0) {
            cairo_set_font_size(cr, size / points_per_mm);
            cairo_move_to(cr, x, y);
            cairo_show_text(cr, line.c_str() + used);
        }
    }
    if (page_open) cairo_show_page(cr);
    cairo_destroy(cr);
    cairo_surface_finish(surface);
    cairo_status_t status = cairo_surface_status(surface);
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS) return fail(std::string("the PDF could not be written: ") + cairo_status_to_string(status));
    if (to_standard_output && std::fflush(stdout) != 0) return fail("the standard output could not be written");
    return 0;
}
