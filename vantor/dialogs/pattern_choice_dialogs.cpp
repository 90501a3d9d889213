// The choice of the patterns drawn: one box a loaded pattern (two layouts),
// the sections of a multi-detector file and the detectors of its current
// section.
#include <algorithm>
#include <array>
#include <vector>

#include "program_dialogs.h"
#include "small_routines.h"
#include "menus_and_toolbars.h"
#include "tlvr_fortran_io.h"
#include "vantor_params.h"

namespace vantor {

namespace rw = tlvr::realwin;
namespace fio = tlvr::fortran_io;

namespace {

// Height of a column in both pattern layouts; pattern 21 starts the second column.
constexpr int PATTERNS_A_COLUMN = 20;
// Number of section boxes shown, whatever the size of trace_section.
constexpr int SECTIONS = 7;
// Patterns in a section: section s owns patterns 10(s - 1) + 1 to 10s, and both dialogs of the
// multi-detector file depend on this numbering.
constexpr int DETECTORS = 10;

// Held within the size of trace_pattern so that loops from 1 to this count can index it; a
// negative sum gives 0.
int all_patterns() { return std::clamp(vp.Npat + vp.sup, 0, vp.trace_pattern.size()); }

// After a pattern dialog: the drawing flags from the ticks on OK, else all
// the loaded patterns counted as drawn.
void take_ticks(const std::vector<rw::Dialog_t>& items, int code, int first_box, int step) {
  vp.nb_pattern_to_plot = 0;
  vp.select_files = false;
  if (code != rw::IDOK) {
    // The trace_pattern flags and num_file_on_screen keep their values here; only the count is
    // reset to Npat.
    vp.nb_pattern_to_plot = vp.Npat;
    return;
  }
  vp.select_files = true;
  vp.num_file_on_screen = 0;
  for (int p = 1; p <= all_patterns(); ++p) {
    // first_box and step describe the caller's layout. Pattern 3 is item 4 when each box is
    // followed by a separate label (step 2) and item 2 when the box carries its own (step 1). The
    // items must have been built for the same all_patterns() count.
    const bool ticked = items[static_cast<std::size_t>(first_box + step * (p - 1))].value == 1;
    vp.trace_pattern(p) = ticked;
    if (!ticked) continue;
    ++vp.nb_pattern_to_plot;
    // Keeps the first ticked pattern: ticks on 3 and 5 give a count of 2 and file 3 on screen. OK
    // with no tick leaves it at 0.
    if (vp.num_file_on_screen == 0) vp.num_file_on_screen = p;
  }
}

const char* pattern_dialog_title() {
  return vp.file_type.multicolonnes ? "Select columns to plot -" : "Select files to plot -";
}

}  // namespace

// Pattern p has its box at item 2(p - 1) and its name at 2p - 1, with the two buttons after the
// last pair. take_ticks is therefore called with a step of 2.
void dialog_box_select_files() {
  const int n = all_patterns();
  std::vector<rw::Dialog_t> items(static_cast<std::size_t>(std::max(vp.nb_item, 2 * n + 2)));
  // Division rounded up: 45 patterns need 3 columns. The outer max keeps one column when there are
  // no patterns, so the buttons and the dialog width still come out right.
  const int columns = std::max(1, (n + PATTERNS_A_COLUMN - 1) / PATTERNS_A_COLUMN);
  const int rows = std::clamp(n, 1, PATTERNS_A_COLUMN);
  for (int p = 1; p <= n; ++p) {
    const int x = 10 + 100 * ((p - 1) / PATTERNS_A_COLUMN), y = 10 + 10 * ((p - 1) % PATTERNS_A_COLUMN);
    rw::set_dialog_item(items[static_cast<std::size_t>(2 * (p - 1))],
                        {.kind = rw::DI_CHECK, .value = vp.trace_pattern(p) ? 1 : 0, .x = x, .y = y, .width = 10});
    rw::set_dialog_item(items[static_cast<std::size_t>(2 * p - 1)],
                        {.kind = rw::DI_STATIC, .label = pattern_label(p), .x = x + 10, .y = y, .width = 100});
  }
  const int x = 10 + 100 * (columns - 1) + 10, y = 10 + 10 * (rows - 1) + 15;
  rw::set_dialog_item(items[static_cast<std::size_t>(2 * n)], {.kind = rw::DI_OK, .label = "OK", .x = x, .y = y});
  rw::set_dialog_item(items[static_cast<std::size_t>(2 * n + 1)],
                      {.kind = rw::DI_CANCEL, .label = "Cancel", .x = x + 50, .y = y});
  // nb_item may have asked for more items than the patterns need; the surplus blank ones are
  // dropped so the list ends with Cancel.
  items.resize(static_cast<std::size_t>(2 * n + 2));
  const int code = show_dialog(items, pattern_dialog_title(), menu_module().fenetre_principale, 0.0f, 0.0f,
                               160 * columns);
  take_ticks(items, code, 0, 2);
}

// The same choice with one item a pattern, the box carrying the name itself, so the buttons are
// items n and n + 1 and the step is 1.
void new_dialog_box_select_files() {
  const int n = all_patterns();
  std::vector<rw::Dialog_t> items(static_cast<std::size_t>(n + 2));
  const int columns = std::max(1, (n + PATTERNS_A_COLUMN - 1) / PATTERNS_A_COLUMN);
  const int rows = std::clamp(n, 1, PATTERNS_A_COLUMN);
  for (int p = 1; p <= n; ++p) {
    const int x = 10 + 100 * ((p - 1) / PATTERNS_A_COLUMN), y = 11 + 11 * ((p - 1) % PATTERNS_A_COLUMN);
    rw::set_dialog_item(items[static_cast<std::size_t>(p - 1)],
                        {.kind = rw::DI_CHECK, .label = pattern_label(p), .value = vp.trace_pattern(p) ? 1 : 0,
                         .x = x, .y = y, .width = 100});
  }
  const int x = 10 + 100 * (columns - 1), y = 11 + 11 * (rows - 1) + 20;
  rw::set_dialog_item(items[static_cast<std::size_t>(n)], {.kind = rw::DI_OK, .label = "OK", .x = x, .y = y});
  rw::set_dialog_item(items[static_cast<std::size_t>(n + 1)],
                      {.kind = rw::DI_CANCEL, .label = "Cancel", .x = x + 50, .y = y});
  const int code = show_dialog(items, pattern_dialog_title(), menu_module().fenetre_principale, 0.0f, 0.0f,
                               105 * columns);
  take_ticks(items, code, 0, 1);
  // select_files has to be tested as well, because Cancel with a single loaded pattern also gives
  // a count of 1 and must leave the title alone. With one tick on OK, num_file_on_screen is that
  // pattern and so a valid index.
  if (vp.select_files && vp.nb_pattern_to_plot == 1 && !vp.file_type.PXSEQ_SEQ)
    vp.legend_main.text = vp.data_file(vp.num_file_on_screen).name;
}

// A section's tick is applied to its whole block of patterns. The title is then worked out from
// the stored flags, after Cancel as well as after OK.
void dialog_box_select_sections() {
  // Kept between showings, made again when the sections drawn are no longer
  // as the dialog left them (another file read, a reset).
  const int sections = std::min(SECTIONS, vp.trace_section.size());
  const auto drawn_sections = [sections] {
    std::vector<bool> on;
    for (int s = 1; s <= sections; ++s) on.push_back(vp.trace_section(s));
    return on;
  };
  static Kept_Items<std::vector<bool>> kept;
  std::vector<rw::Dialog_t>& items = kept.items;
  if (const std::vector<bool> now = drawn_sections(); kept.stale(now)) {
    items.assign(SECTIONS + 2, rw::Dialog_t{});
    // All seven boxes are made, but those past the end of trace_section stay unticked, and the
    // loop after OK does not read them.
    for (int s = 1; s <= SECTIONS; ++s)
      rw::set_dialog_item(items[static_cast<std::size_t>(s - 1)],
                          {.kind = rw::DI_CHECK, .label = "section " + fio::fmt("(I2)", s),
                           .value = s <= sections && now[static_cast<std::size_t>(s - 1)] ? 1 : 0, .width = 100});
    rw::set_dialog_item(items[SECTIONS], {.kind = rw::DI_OK, .label = "OK"});
    rw::set_dialog_item(items[SECTIONS + 1], {.kind = rw::DI_CANCEL, .label = "Cancel"});
  }
  const int code = show_dialog(items, "- Select sections to plot -", menu_module().fenetre_principale, 0.0f, 0.0f, 100);
  if (code == rw::IDOK) {
    int ticked = 0;
    for (int s = 1; s <= sections; ++s) {
      const bool on = items[static_cast<std::size_t>(s - 1)].value == 1;
      vp.trace_section(s) = on;
      ticked += on ? 1 : 0;
      // Carries the tick to the section's detectors: section 3 sets patterns 21 to 30, cut short
      // where trace_pattern ends.
      for (int p = DETECTORS * (s - 1) + 1; p <= DETECTORS * s && p <= vp.trace_pattern.size(); ++p)
        vp.trace_pattern(p) = on;
    }
    if (ticked > 0) vp.nb_section_to_plot = ticked;
  }
  kept.left = drawn_sections();
  std::vector<int> drawn;
  for (int s = 1; s <= sections; ++s)
    if (vp.trace_section(s)) drawn.push_back(s);
  if (vp.nb_section_to_plot == 1) {
    // With no section flagged, the number chosen earlier stays and is the one written in the
    // title.
    if (!drawn.empty()) vp.num_section_to_plot = drawn.front();
    vp.legend_main.text = "Section no: " + fio::fmt("(I2)", vp.num_section_to_plot);
    vp.legend_filename.write = true;
  } else if (static_cast<int>(drawn.size()) != SECTIONS) {
    // Reached unless all seven sections are drawn, in which case the title is left alone. Sections
    // 1, 3 and 7 give "Sections no:  1, 3, 7", the I2 format supplying the blank before each
    // digit.
    std::string numbers;
    for (std::size_t k = 0; k < drawn.size(); ++k) numbers += (k == 0 ? "" : ",") + fio::fmt("(I2)", drawn[k]);
    vp.legend_main.text = "Sections no: " + numbers;
  }
}

// The ten boxes stand for the detectors of one section, taken as the first when
// num_section_to_plot is below 1. Box i maps to a pattern through pattern_of: box 4 of section 3
// is pattern 24, and is labelled with that number.
void dialog_box_select_detecteurs() {
  // Kept between showings, made again for another section and when the
  // detectors drawn are no longer as the dialog left them (another file
  // read, the sections chosen), so that the boxes name and show the
  // patterns they set.
  const int section = std::max(1, vp.num_section_to_plot);
  auto pattern_of = [section](int i) { return DETECTORS * (section - 1) + i; };
  // The section is compared too, since two sections can have the same ticks while their boxes need
  // different counter numbers.
  struct Drawn_Detectors {
    int section = 0;
    std::vector<bool> on;
    bool operator==(const Drawn_Detectors&) const = default;
  };
  const auto drawn_detectors = [&] {
    Drawn_Detectors d{section, {}};
    for (int i = 1; i <= DETECTORS; ++i) {
      const int p = pattern_of(i);
      // The size test comes first, so a pattern past the end reads as not drawn and is not
      // indexed. The list always has ten entries, which the box loop below relies on.
      d.on.push_back(p <= vp.trace_pattern.size() && vp.trace_pattern(p));
    }
    return d;
  };
  static Kept_Items<Drawn_Detectors> kept;
  std::vector<rw::Dialog_t>& items = kept.items;
  if (const Drawn_Detectors now = drawn_detectors(); kept.stale(now)) {
    items.assign(DETECTORS + 2, rw::Dialog_t{});
    for (int i = 1; i <= DETECTORS; ++i)
      rw::set_dialog_item(items[static_cast<std::size_t>(i - 1)],
                          {.kind = rw::DI_CHECK, .label = "counter " + fio::fmt("(I2)", pattern_of(i)),
                           .value = now.on[static_cast<std::size_t>(i - 1)] ? 1 : 0, .width = 100});
    rw::set_dialog_item(items[DETECTORS], {.kind = rw::DI_OK, .label = "OK"});
    rw::set_dialog_item(items[DETECTORS + 1], {.kind = rw::DI_CANCEL, .label = "Cancel"});
  }
  const int code = show_dialog(items, "- Select detectors to plot -", menu_module().fenetre_principale, 0.0f, 0.0f, 100);
  vp.nb_pattern_to_plot = 0;
  if (code == rw::IDOK) {
    // Changes and counts the detectors of this section alone; the flags of patterns in other
    // sections are not touched.
    for (int i = 1; i <= DETECTORS; ++i) {
      const int p = pattern_of(i);
      if (p > vp.trace_pattern.size()) continue;
      const bool on = items[static_cast<std::size_t>(i - 1)].value == 1;
      vp.trace_pattern(p) = on;
      vp.nb_pattern_to_plot += on ? 1 : 0;
    }
  }
  // Taken after the new flags are stored, so the next call rebuilds the boxes for changes made
  // elsewhere and not for those made here.
  kept.left = drawn_detectors();
}

}  // namespace vantor
