// The data-format dialogs: the lists of data, raw-data and profile formats,
// the readers' two-choice questions, the microstructure-plot choice and the
// extension of a buffer list.
#include <array>
#include <functional>
#include <vector>

#include "program_dialogs.h"
#include "small_routines.h"
#include "menus_and_toolbars.h"
#include "text_documents.h"
#include "vantor_kit.h"
#include "vantor_params.h"

namespace vantor {

namespace rw = tlvr::realwin;

namespace {

// One format list: its entries, the items it keeps for the whole run, and
// the remembered default it starts from and writes.
struct Format_List {
  // A reference to an array in vp. Entries are counted from 1, as the loops in choose_format do.
  Array1<Format_Entry>& entries;
  // Entry i stands for format first_format + i - 1: entry 3 of the raw-data list is 51 + 3 - 1 =
  // 53.
  int first_format;  // the format of entry 1
  // Refers to the setting in vp itself, so a choice confirmed with OK is stored there at once.
  int& remembered;
  const char* heading;
  int radio_width;
  const char* title;
  int box_width;
  bool placed_buttons;  // OK and Cancel under the list (else the kit places them)
  // Heading, group, one radio button per entry, OK and Cancel: n + 4 items. Entry i stands at
  // index i + 1, and choose_format relies on this both when it builds the items and when it reads
  // them.
  std::vector<rw::Dialog_t> items{};
  // Once set, later showings reuse the items with the state they hold and do not look at the
  // remembered default again.
  bool built = false;
};

// The format chosen (0 when cancelled); the chooser's filter on OK.
int choose_format(Format_List& list, std::string& filter) {
  // Counted at each call, while the items are made only once. The number of entries must therefore
  // not grow after the first showing, or the reading loop would run into the buttons and past the
  // end.
  const int n = list.entries.size();
  if (!list.built) {
    list.items.assign(static_cast<std::size_t>(n) + 4, rw::Dialog_t{});
    rw::set_dialog_item(list.items[0], {.kind = rw::DI_STATIC, .label = list.heading, .font = vp.bold_font});
    rw::set_dialog_item(list.items[1], {.kind = rw::DI_GROUP});
    // From format number back to entry: 53 in the list that starts at 51 gives 3. A remembered
    // value outside the list matches no entry, and no button starts selected.
    const int chosen = list.remembered - list.first_format + 1;
    for (int i = 1; i <= n; ++i)
      rw::set_dialog_item(list.items[static_cast<std::size_t>(i) + 1],
                          {.kind = rw::DI_RADIO, .label = trimmed(list.entries(i).description),
                           .value = i == chosen ? 1 : 0, .x = 10, .y = 31 + 11 * (i - 1),
                           .width = list.radio_width});
    // Two rows below the last radio button: with 7 entries that one stands at 31 + 66 = 97 and the
    // buttons at 119.
    const int y = 31 + 11 * (n - 1) + 22;
    rw::Dialog_t ok{.kind = rw::DI_OK, .label = "OK"}, cancel{.kind = rw::DI_CANCEL, .label = "Cancel"};
    if (list.placed_buttons) {
      ok.x = 10, ok.y = y;
      cancel.x = 60, cancel.y = y;
    }
    rw::set_dialog_item(list.items[static_cast<std::size_t>(n) + 2], ok);
    rw::set_dialog_item(list.items[static_cast<std::size_t>(n) + 3], cancel);
    list.built = true;
  }
  const int code = show_dialog(list.items, list.title, menu_module().fenetre_principale, 0.0f, 0.0f, list.box_width);
  // Leaves both the filter and the remembered format untouched.
  if (code != rw::IDOK) return 0;
  for (int i = 1; i <= n; ++i) {
    if (list.items[static_cast<std::size_t>(i) + 1].value != 1) continue;
    // Description and pattern, each closed by a bar: description "A" with filter "*.a" gives
    // "A|*.a|".
    filter = list.entries(i).description + "|" + list.entries(i).filter + "|";
    list.remembered = list.first_format + i - 1;
    return list.remembered;
  }
  // OK with no button selected ends here, and the caller sees the same 0 as for a cancel.
  return 0;
}

// The list is made at the first call and lives to the end of the run, which is what lets its items
// be reused.
Format_List& data_formats() {
  static Format_List list{vp.vantor_data_file, 1, vp.my_PAT_default_format, "Format of data file:", 150,
                          "      Format of the data file", 170, true};
  return list;
}
Format_List& raw_formats() {
  static Format_List list{vp.vantor_raw_data_file, 51, vp.my_RAW_data_default_format, "Format of raw data file:", 130,
                          "      Format of the raw data file", 150, true};
  return list;
}
// Numbered from 100, the base that select_rietveld_format subtracts to find the flag.
Format_List& profile_formats() {
  static Format_List list{vp.prof_fit_file, 100, vp.my_PROF_default_format, "Format of Rietveld/profile data file:",
                          140, "      Format of Rietveld data file      ", 160, false};
  return list;
}

// The instructions of the topic while a list is shown, when asked for.
void with_instructions(const std::string& topic, const std::function<void()>& show) {
  if (vp.help_files) vantor_ins_text(topic, "1.2  open");
  show();
  // The user may have closed the instructions while the list was up, hence the check that the
  // window still exists.
  if (vp.Vantor_ins_window != 0 && rw::window_exists(vp.Vantor_ins_window)) rw::destroy_window(vp.Vantor_ins_window);
}

// A two-choice question: true when the first is chosen; click_on_ok on OK.
bool two_choices(const std::string& title, const std::string& first, const std::string& second, bool& answered) {
  std::array<rw::Dialog_t, 4> items;
  rw::set_dialog_item(items[0], {.kind = rw::DI_RADIO, .label = first, .value = 1, .x = 30, .y = 10, .width = 100});
  rw::set_dialog_item(items[1], {.kind = rw::DI_RADIO, .label = second, .value = 0, .x = 30, .y = 20, .width = 100});
  rw::set_dialog_item(items[2], {.kind = rw::DI_OK, .label = "OK", .x = 30, .y = 50});
  rw::set_dialog_item(items[3], {.kind = rw::DI_CANCEL, .label = "Cancel", .x = 80, .y = 50});
  vp.click_on_ok = false;
  answered = show_dialog(items, title, 0, 0.3f, 0.3f, 150, 70) == rw::IDOK;
  vp.click_on_ok = answered;
  // Read whatever the answer was, so callers must test answered before they use the result.
  return items[0].value == 1;
}

}  // namespace

// After a cancel Num_file_format is 0 and the filter keeps its old text.
void dialog_box_format(std::string& filter) {
  with_instructions("the data files format:", [&] { vp.Num_file_format = choose_format(data_formats(), filter); });
}

void dialog_box_format_raw_data(std::string& filter) {
  with_instructions("the raw data files format:", [&] { vp.Num_file_format = choose_format(raw_formats(), filter); });
}

void select_rietveld_format(std::string& filter) {
  vp.click_on_ok = false;
  vp.Num_file_format = choose_format(profile_formats(), filter);
  // Must come before the table below: format 0 would give the index -100.
  if (vp.Num_file_format == 0) return;
  vp.click_on_ok = true;
  // The flag of the format chosen; the others stay as they are.
  Prof_Fit_Type_Record& k = vp.prof_fit_type;
  // In the order of the list's entries: format 100 sets QUENDO, 106 sets XND. The list may hold no
  // more than these seven entries, and their order must match.
  bool* flags[] = {&k.QUENDO, &k.Pradex, &k.JANA2000_2006, &k.Rietan2000, &k.Debvin, &k.CIF, &k.XND};
  *flags[vp.Num_file_format - 100] = true;
}

void instrm11_data_type(bool& normalised) {
  bool ok = false;
  const bool first = two_choices("INSTRM = 11 data file:", "normalised data", "raw un-normalised data", ok);
  if (ok) normalised = first;
}

void dialog_box_cps(bool& cps) {
  bool ok = false;
  const bool first = two_choices(".UXD data:", "Countings", "Counts per second", ok);
  // The second choice is the counts per second, hence the negation. A cancel leaves the caller's
  // flag alone.
  if (ok) cps = !first;
}

void pxmic_dialog_box() {
  static std::array<rw::Dialog_t, 4> items;
  static bool built = false;
  if (!built) {
    rw::set_dialog_item(items[0], {.kind = rw::DI_RADIO, .label = "Williamson Hall plot", .value = 1, .x = 5, .y = 10,
                                   .width = 110});
    rw::set_dialog_item(items[1], {.kind = rw::DI_RADIO, .label = "Average size-strain plot", .value = 0, .x = 5,
                                   .y = 21, .width = 110});
    rw::set_dialog_item(items[2], {.kind = rw::DI_OK, .label = "OK", .x = 5, .y = 43});
    rw::set_dialog_item(items[3], {.kind = rw::DI_CANCEL, .label = "Cancel", .x = 55, .y = 43});
    built = true;
  }
  vp.click_on_ok = false;
  if (show_dialog(items, "- Select microstructural plot - ", 0, 0.3f, 0.3f, 150) != rw::IDOK) return;
  const bool whp = items[0].value == 1;
  // The two plots exclude each other. With WHP_plot set, choosing the size-strain plot makes whp
  // false and is refused, while choosing Williamson Hall again passes. A refusal leaves
  // click_on_ok false and both flags as they were.
  if ((vp.WHP_plot || vp.ASS_plot) && whp != vp.WHP_plot) {
    vp.info_box = message_box("WHP and ASS plots can not be mixed: please Reset !!", "Vantor message:");
    return;
  }
  vp.WHP_plot = whp;
  vp.ASS_plot = !whp;
  vp.click_on_ok = true;
}

// Lecture_ok becomes true only when a usable extension was stored; on the early returns it is
// false and the extension is unchanged.
void get_extension_box(std::string& extension) {
  vp.Lecture_ok = false;
  std::array<rw::Dialog_t, 4> items;
  rw::set_dialog_item(items[0], {.kind = rw::DI_STATIC, .label = "Enter files extension:", .x = 10, .y = 10,
                                 .width = 88, .font = vp.bold_font});
  rw::set_dialog_item(items[1], {.kind = rw::DI_EDIT, .text = trimmed(extension), .x = 100, .y = 10, .width = 50});
  rw::set_dialog_item(items[2], {.kind = rw::DI_OK, .label = "OK", .x = 66, .y = 32, .width = 30});
  rw::set_dialog_item(items[3], {.kind = rw::DI_CANCEL, .label = "Cancel", .x = 133, .y = 32, .width = 30});
  if (show_dialog(items, "Vantor: create buffer file", 0, 0.3f, 0.3f, 200) != rw::IDOK) return;
  // The text as a 16-character text, left-adjusted; a blank one does not read.
  std::string t = items[1].text.substr(0, 16);
  t = adjustl(t);
  if (t.empty()) return;
  // Only the first of several extensions is kept: "dat;xy" becomes "dat".
  if (const std::size_t semicolon = t.find(';'); semicolon != std::string::npos) t = trimmed(t.substr(0, semicolon));
  // Brings the text to the form "*.ext": ".dat" gains the star, "dat" gains "*.", and "*.dat"
  // passes unchanged.
  if (t.rfind('.', 0) == 0) t = "*" + t;
  else if (t.rfind("*.", 0) != 0) t = "*." + t;
  vp.Lecture_ok = true;
  extension = t;
}

}  // namespace vantor
