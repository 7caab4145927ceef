// Label sheets from files: gLabels' template files and the labels kov hands the helper, as
// any bytes. A template that becomes a sheet lies on its paper with labels of some size,
// in at least one row and column; a labels job that is read writes back as itself; placing
// the labels on every built-in sheet keeps every line inside its box and at the least size
// or more.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "sheets/glabels_templates.h"
#include "sheets/sheet_job.h"
#include "sheets/sheet_layout.h"

namespace {

[[noreturn]] void broken(const char* what) {
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    template_catalogue t;
    read_paper_sizes(bytes, t);
    t.papers["A4"] = {210, 297};
    read_templates(bytes, t);
    resolve_equivalents(t);
    for (const sheet_type& s : t.sheets) {
        if (s.columns < 1 || s.rows < 1 || !(s.label_width > 0) || !(s.label_height > 0)) broken("a sheet without labels");
        if (s.left + (s.columns - 1) * s.column_pitch + s.label_width > s.paper_width + 0.5) broken("labels beyond the paper");
    }
    for (const auto& u : t.not_supported)
        if (u.reason.empty() || u.reason.rfind("equiv:", 0) == 0) broken("an unsupported template without its reason");

    auto labels = read_labels_job(bytes);
    if (!labels) return 0;
    // Lines hold no line end once read; a job made of them reads back the same.
    auto again = read_labels_job(labels_job(*labels));
    if (!again || *again != *labels) broken("a labels job does not read back as itself");
    if (labels->size() > 400) return 0;
    for (const sheet_type& s : built_in_sheets()) {
        sheet_run_report report;
        for (const sheet_page& page : place_labels(s, *labels, {}, report))
            for (const placed_label& l : page.labels)
                for (const placed_line& line : l.lines) {
                    if (line.size < least_type_size - 1e-9) broken("a line below the least size");
                    const double right = line.x + double(letter_count(line.text)) * letter_width_em * line.size * mm_per_point;
                    if (line.x < l.x + label_inset - 1e-6 || right > l.x + l.width - label_inset + 1e-6) broken("a line out of its box");
                }
    }
    return 0;
}
