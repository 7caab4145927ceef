// What kov hands to the CUPS client `lp` on its printer route: the job as UTF-8 text, laid
// out by the queue's text filter as the printers of code page 437 did, one sheet for each
// page between form feeds, at the same place on every queue of the same paper.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "os/environment.h"

// The job as lp is to get it: code page 437 turned into UTF-8 (CR, LF, FF and TAB stay as
// they are, every other byte becomes the character the screen shows for it), ending with
// the last line that holds something to print (and that line's end): pages at the end that
// hold only blanks, tabs, line ends and form feeds would come out as empty sheets. Empty
// when nothing would be printed at all.
std::string cups_text(std::string_view job);

// The default paper of a queue, from what `lpoptions -l` writes ("PageSize/Media Size: Letter
// *A4 ..."): the choice marked with *. Nothing when no paper is listed.
std::optional<std::string> default_paper(std::string_view lpoptions_output);

// A paper's size in points (1/72 inch).
struct paper_size {
    std::string name;  // as CUPS or the system names it ("A4", "Letter", "Custom.100x200mm")
    double width = 0;
    double length = 0;
};
// The size of a paper by its CUPS or libpaper name ("A4", "letter", "Legal", "A4.Transverse",
// PWG names such as "iso_a4_210x297mm", "Custom.WIDTHxLENGTH" with a unit); nothing for a
// name not known here.
std::optional<paper_size> paper_of(std::string_view name);

// The paper of the system, for a queue whose paper CUPS does not tell, in libpaper's order:
// the PAPERSIZE variable (a paper name), the file named by PAPERCONF, the file
// `papersize_file` (/etc/papersize; its first line that is not a comment), then the paper
// of the locale (LC_ALL, LC_PAPER or LANG; the C locale's is A4). `source` says which
// gave it ("PAPERSIZE", a file's path, "LC_PAPER"). A name not known here is passed over.
struct system_paper_choice {
    paper_size paper;
    std::string source;
};
system_paper_choice system_paper(const environment& env, const std::string& papersize_file = "/etc/papersize");

// The longest page the layouts write between two form feeds: a page of quick prints (54
// lines, then an entry of up to nine). The sheet has to hold more lines than this, or the
// filter would eject it before the form feed does.
inline constexpr int LONGEST_PAGE = 63;

// The left margin of every job, in points: a quarter inch, where the page printers the
// layouts were made for started their lines, inside the printable area of nearly every
// printer, and inside the left labels of the common label sheets at every pitch. The right
// margin is 0: the paper's edge, so that no more of a long line is cut than the paper
// itself cuts.
inline constexpr int LEFT_MARGIN = 18;

// The page margins, in points, that give a sheet of this length room for more than
// LONGEST_PAGE lines at six lines per inch; top at most half an inch.
struct page_margins {
    int top = 0;
    int bottom = 0;
};
page_margins margins_for(double paper_length);

// How many characters of a line the paper holds at this pitch, from the left margin to
// its right edge.
int characters_per_line(double paper_width, int characters_per_inch);

// The lines of a job (code page 437, as the layouts write it) longer than the paper holds
// at this pitch: with wrapping off the filter cuts them at the paper's edge. A tab goes on
// to the next multiple of eight, as the filter lays it out.
int cut_lines(std::string_view job, double paper_width, int characters_per_inch);

// How a job is laid out.
struct lp_job_settings {
    std::string title;
    std::string queue;  // empty: the default destination
    int characters_per_inch = 10;
    bool wrap = false;  // long lines go on on the next line instead of being cut
    paper_size paper;
};
// The lp command for a job: the queue, the title, six lines per inch, the characters per
// inch, wrapping, and the margins for the paper.
std::vector<std::string> lp_arguments(const lp_job_settings& job);

// What `lpoptions` (without -l) tells of the destination: its name and whether it is
// paused (cupsdisable: it takes jobs and holds them). Nothing when it names no printer.
struct queue_state {
    std::string name;
    bool paused = false;
};
std::optional<queue_state> queue_state_of(std::string_view lpoptions_output);
