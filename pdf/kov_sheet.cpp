// kov-sheet: label sheets, in a program of its own so that neither cairo nor the labels
// command enters a start of kov. With "--labels" or "--sheets" (kov hands those over to
// it) it runs that command; otherwise it draws the pages of a sheet run (sheets/sheet_job.h)
// read on its standard input as a PDF with cairo, written to the file named by its argument
// or to its standard output for "-".
#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>
#include <optional>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "app/command_output.h"
#include "app/program_env.h"
#include "console/curses_terminal.h"
#include "interchange/labels_command.h"
#include "os/file_size_limit.h"
#include "os/files.h"
#include "sheets/sheet_catalogue.h"
#include "sheets/sheet_job.h"

// Sanitizer builds: cairo's and fontconfig's caches live until the end, which is no leak.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

namespace {

constexpr double points_per_mm = 72 / 25.4;
constexpr const char* font_family = "DejaVu Sans Mono";

// The open output of the PDF, and the system's reason for the first write that failed.
struct pdf_output {
    std::FILE* file;
    int error = 0;
};

// Cairo's writer: the PDF's bytes to the open output.
cairo_status_t to_stream(void* closure, const unsigned char* data, unsigned int length) {
    pdf_output& out = *static_cast<pdf_output*>(closure);
    if (out.error != 0) return CAIRO_STATUS_WRITE_ERROR;
    errno = 0;
    if (std::fwrite(data, 1, length, out.file) == length) return CAIRO_STATUS_SUCCESS;
    out.error = errno ? errno : EIO;
    return CAIRO_STATUS_WRITE_ERROR;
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


// kov --labels and --sheets, as kov would run them.
int labels_main(const std::vector<std::string>& args) {
    labels_context context;
    context.env = program_environment();
    context.open_terminal = [&context](std::string& why) { return open_curses_terminal(context.env, why); };
    context.sheet_program = find_sheet_program(context.env);
    context.template_folders = default_template_folders(context.env);
    std::optional<command_result> r = labels_command(args, context);
    return r ? finish_command(*r) : 2;
}

// Draws the pages of a sheet job to the file `output`, or to the standard output for "-".
int draw(std::istream& in, const std::string& output) {
    std::string line;
    if (!std::getline(in, line) || line != "kov-sheet 1") return fail("the input is not a sheet job");
    double width = 0, height = 0;
    if (!std::getline(in, line) || std::sscanf(line.c_str(), "paper %lf %lf", &width, &height) != 2 || width <= 0 ||
        height <= 0)
        return fail("the job names no paper");
    const bool to_standard_output = output == "-";
    // The file is opened here, not by cairo, so that a failure says the system's reason.
    pdf_output out{to_standard_output ? stdout : std::fopen(output.c_str(), "wbe")};
    if (!out.file) return fail(output + ": " + std::strerror(errno));
    // Flushed (the standard output) or closed; the system's reason of a failure kept in out.error.
    auto finish_output = [&] {
        errno = 0;
        const int done = to_standard_output ? std::fflush(stdout) : std::fclose(out.file);
        if (done != 0 && out.error == 0) out.error = errno ? errno : EIO;
        return done;
    };
    cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(to_stream, &out, width * points_per_mm, height * points_per_mm);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        const std::string why = cairo_status_to_string(cairo_surface_status(surface));
        cairo_surface_destroy(surface);
        (void)finish_output();
        return fail(output + ": " + why);
    }
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATOR, "kov");
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, points_per_mm, points_per_mm);
    cairo_select_font_face(cr, font_family, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    std::string found;
    if (!font_is_installed(cr, found)) {
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
        (void)finish_output();
        if (!to_standard_output) std::remove(output.c_str());
        return fail(std::string("the font ") + font_family + " is not installed (apt-get install fonts-dejavu-core)" +
                    (found.empty() ? "" : "; found " + found));
    }
    cairo_set_line_width(cr, 0.1);
    bool page_open = false;
    while (std::getline(in, line)) {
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
        } else if (std::sscanf(line.c_str(), "turned %lf %lf %lf %n", &x, &y, &size, &used) == 3 && used > 0) {
            // Up the paper: the text turned a quarter to the left about where it starts.
            cairo_save(cr);
            cairo_translate(cr, x, y);
            cairo_rotate(cr, -M_PI / 2);
            cairo_set_font_size(cr, size / points_per_mm);
            cairo_move_to(cr, 0, 0);
            cairo_show_text(cr, line.c_str() + used);
            cairo_restore(cr);
        }
    }
    if (page_open) cairo_show_page(cr);
    cairo_destroy(cr);
    cairo_surface_finish(surface);
    cairo_status_t status = cairo_surface_status(surface);
    cairo_surface_destroy(surface);
    (void)finish_output();
    if (out.error == 0 && status == CAIRO_STATUS_SUCCESS) return 0;
    // A PDF cut short (a full disk, say) is no PDF to print: what was written of it goes, so
    // that no file of that name passes for the labels (the file removed, or emptied when the
    // name is a link to it). A device or a pipe is left as it is.
    struct stat st {};
    bool removed = false;
    if (!to_standard_output && ::lstat(output.c_str(), &st) == 0) {
        if (S_ISREG(st.st_mode)) removed = std::remove(output.c_str()) == 0;
        else if (S_ISLNK(st.st_mode) && ::stat(output.c_str(), &st) == 0 && S_ISREG(st.st_mode))
            removed = ::truncate(output.c_str(), 0) == 0;
    }
    const std::string after = removed ? "; the part written is removed" : "";
    if (out.error != 0)
        return fail((to_standard_output ? std::string("the standard output") : output) + " could not be written: " +
                    std::strerror(out.error) + after);
    return fail(std::string("the PDF could not be written: ") + cairo_status_to_string(status) + after);
}

// The sheet of a code, or nothing with the reason on the standard error.
std::optional<sheet_type> sheet_of(const std::string& code) {
    const sheet_choice choice = find_sheet_in(default_template_folders(program_environment()), code);
    if (!choice.sheet) fail(choice.error);
    return choice.sheet;
}

// For kov's full-screen label runs: --check CODE writes the sheet's paper (its CUPS name),
// then its warnings a line each (sheet_warnings);
// --place CODE [PLACE] reads the labels (sheets/sheet_job.h), places them on the sheet (the
// lines' block where PLACE says: top-left, centre) and writes the number of lines that did
// not fit on a line of its own, then the PDF.
int sheet_run_main(const std::vector<std::string>& args) {
    if (args.size() != 2 && !(args.size() == 3 && args[0] == "--place"))
        return fail("usage: kov-sheet --check CODE | --place CODE [top-left|centre]");
    sheet_run_options options;
    if (args.size() == 3) {
        const std::optional<label_place> place = label_place_named(args[2]);
        if (!place) return fail("the labels' place is top-left or centre, not " + args[2]);
        options.place = *place;
    }
    const std::optional<sheet_type> sheet = sheet_of(args[1]);
    if (!sheet) return 1;
    if (args[0] == "--check") {
        std::printf("%s\n", sheet->paper.c_str());
        for (const std::string& w : sheet_warnings(*sheet, label_inset)) std::printf("%s %s\n", sheet->code.c_str(), w.c_str());
        return std::fflush(stdout) == 0 ? 0 : fail("the standard output could not be written");
    }
    std::ostringstream given;
    given << std::cin.rdbuf();
    const std::optional<std::vector<label_lines>> labels = read_labels_job(given.str());
    if (!labels) return fail("the input is not a labels job");
    sheet_run_report report;
    const std::vector<sheet_page> pages = place_labels(*sheet, *labels, options, report);
    std::printf("%d\n", report.cut_lines + report.left_out_lines);
    std::istringstream job(sheet_job(*sheet, pages));
    return draw(job, "-");
}

}  // namespace

int main(int argc, char** argv) {
    keep_running_past_file_size_limit();
    std::vector<std::string> args(argv + 1, argv + argc);
    if (asks_for_labels(args)) return labels_main(args);
    if (!args.empty() && (args[0] == "--check" || args[0] == "--place")) return sheet_run_main(args);
    if (args.size() != 1) return fail("usage: kov-sheet OUTPUT.pdf|- < pages");
    return draw(std::cin, args[0]);
}
