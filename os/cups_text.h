// What kov hands to the CUPS client `lp` on its default printer route: the job as UTF-8
// text, laid out by the queue's text filter as the printers of code page 437 did, one
// sheet for each page between form feeds.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The job as lp is to get it: code page 437 turned into UTF-8 (CR, LF, FF and TAB stay as
// they are, every other byte becomes the character the screen shows for it), without the
// line ends after the last form feed, which would start an empty sheet. Empty when nothing
// would be printed (the job holds no byte other than CR, LF and FF).
std::string cups_text(std::string_view job);

// The default paper of a queue, from what `lpoptions -l` writes ("PageSize/Media Size: Letter
// *A4 ..."): the choice marked with *. Nothing when no paper is listed.
std::optional<std::string> default_paper(std::string_view lpoptions_output);

// A paper's length in points (1/72 inch), from its CUPS name ("A4", "Letter", "Legal", ...,
// "Custom.WIDTHxLENGTH" with a unit), nothing for a name not known here.
std::optional<double> paper_length(std::string_view paper);

// The longest page the layouts write between two form feeds: a page of quick prints (54
// lines, then an entry of up to nine). The sheet has to hold more lines than this, or the
// filter would eject it before the form feed does.
inline constexpr int LONGEST_PAGE = 63;

// The page margins, in points, that give a sheet of this length room for more than
// LONGEST_PAGE lines at six lines per inch; top at most half an inch.
struct page_margins {
    int top = 0;
    int bottom = 0;
};
page_margins margins_for(double paper_length);

// The lp command for a job: the title, six lines per inch, the characters per inch, no
// wrapping, and the margins for the paper (Letter's when the paper is not known: they hold
// the pages on A4 as well).
std::vector<std::string> lp_arguments(const std::string& title, int characters_per_inch,
                                      std::optional<double> paper_length);
