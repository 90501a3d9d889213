// The reflection and microstructure series of a sequential refinement.
#include "sequential_series.h"

#include <algorithm>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "program_dialogs.h"
#include "store_setup.h"
#include "small_routines.h"
#include "menus_and_toolbars.h"
#include "screen_drawing.h"
#include "reader_support.h"
#include "sequential_refinements.h"
#include "settings_reader.h"
#include "tlvr_fortran_io.h"
#include "tlvr_realwin.h"
#include "vantor_kit.h"
#include "vantor_params.h"

namespace vantor {

namespace rw = tlvr::realwin;
namespace fio = tlvr::fortran_io;

namespace {

// Matched with starts_with against a line stripped of its leading blanks, so the spacing between
// the column names must agree character for character with the list file. next_mic_table finds its
// tables by nothing else.
constexpr const char* mic_title =
    "!    s=1/d     HGo       HGi       HLo       HLi       betaG     betaL      beta    betaVo  App-size Max-strain";
constexpr const char* resolution_limited = "<- Resolution limited";

// Removes only leading blanks and tabs. Trailing text stays, so offsets counted from the first
// visible character still hold in lecture_seq_mic, and a line of blanks gives an empty string.
std::string left(const std::string& s) {
  const std::size_t b = s.find_first_not_of(" \t");
  return b == std::string::npos ? std::string() : s.substr(b);
}
// An empty line counts as blank, and so does a lone carriage return, which the binary reading in
// list_lines does not convert.
bool blank(const std::string& s) { return s.find_first_not_of(" \t\r") == std::string::npos; }

// Splits at runs of blanks, tabs and carriage returns. After the last word e is npos, so b becomes
// npos, the next search finds nothing and the loop ends.
std::vector<std::string> free_words(const std::string& line) {
  std::vector<std::string> w;
  std::size_t b = 0;
  while ((b = line.find_first_not_of(" \t\r", b)) != std::string::npos) {
    const std::size_t e = line.find_first_of(" \t\r", b);
    w.push_back(line.substr(b, e == std::string::npos ? std::string::npos : e - b));
    b = e;
  }
  return w;
}

// The whole list file, line by line; false when it cannot be opened or read.
bool list_lines(const std::string& file, std::vector<std::string>& lines) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  // Lines are appended, so the caller passes an empty vector. Any non-zero status ends the loop,
  // and bad() then tells a read error from the ordinary end of the file.
  std::string line;
  while (read_line(in, line, 256) == 0) lines.push_back(line);
  return !in.bad();
}

// The count after the last ":" of the second line when it names the data
// files; -1 when the line is not there or holds no number.
int data_file_count(const std::vector<std::string>& lines) {
  if (lines.size() < 2 || lines[1].find("Number of data files:") == std::string::npos) return -1;
  int n = 0;
  // The text found above itself contains a colon, so rfind cannot fail here. "Number of data
  // files:  12" gives 12. A negative count is returned as it stands, and series_lines treats it
  // like a missing line.
  if (reading::list_values(std::string_view(lines[1]).substr(lines[1].rfind(':') + 1), n) != 0) return -1;
  return n;
}

// A message naming the list file for what passes the store's limits.
void limit_message(const std::string& file, const std::string& text) {
  vp.info_box = message_box("! " + text + " in the file " + file + " !", "Vantor message:");
}

// The list's lines and its count of data files; 0 when there is nothing
// to read (no count line, the file unreadable, a count of 0 or one past
// the store, the last two with their message).
int series_lines(const std::string& file, std::vector<std::string>& lines) {
  if (!list_lines(file, lines)) return 0;
  const int npts = data_file_count(lines);
  if (npts < 0) return 0;
  if (npts == 0) {
    vp.info_box = message_box("Number of data files = 0 !", "Vantor");
    return 0;
  }
  // Both limits count: MaxPoints is the declared size, X.rows() the size really allocated.
  // put_series writes rows 1 to n of a slot without a check of its own, so this is what keeps it
  // inside the array.
  if (npts > vp.MaxPoints || npts > vp.X.rows()) {
    limit_message(file, std::to_string(npts) + " data files: MaxPoints = " + std::to_string(vp.MaxPoints));
    return 0;
  }
  return npts;
}

// The store for a new plot of a series: 1000 curves of 1000 points, the
// settings read again, the names and choices of the series kept.
void fresh_series_store() {
  // The copies must be taken before deallocate_arrays and given back after init_param and
  // read_vantor_set, because the calls in between set the program's variables anew.
  // book_series_slot and the list readers need the scroll names straight afterwards.
  const auto names = vp.file_name_;
  const auto scrolls = vp.scroll_name_;
  const std::string directory = vp.data_directory, x_caption = vp.legend_X.text, mode = vp.PXSEQ.text;
  const int hkl = vp.PXSEQ.second, dist = vp.SEQ_dis.second;
  const File_Type_Record kinds = vp.file_type;
  const bool command_line = vp.run_Vantor_by_command_line;
  const Seq_Series_Kept series = Seq_Series_Kept::take();
  deallocate_arrays();
  vp.MaxCourbes = 1000;
  vp.MaxPoints = 1000;
  allocate_arrays();
  init_param();
  bool report = false;
  read_vantor_set(report);
  definition_couleurs();
  vp.file_name_ = names;
  vp.scroll_name_ = scrolls;
  vp.data_directory = directory;
  vp.legend_X.text = x_caption;
  vp.PXSEQ.second = hkl;
  vp.PXSEQ.text = mode;
  vp.SEQ_dis.second = dist;
  // Only the three flags of the series kinds come back. The other file kinds keep what the
  // initialisation gave them.
  vp.file_type.PXSEQ_hkl = kinds.PXSEQ_hkl;
  vp.file_type.PXSEQ_dist = kinds.PXSEQ_dist;
  vp.file_type.PXSEQ_mic = kinds.PXSEQ_mic;
  vp.run_Vantor_by_command_line = command_line;
  series.give_back();
}

// One more slot for the series; the first one of a plot makes the store
// anew. False (the slot given back, with a message) when no slot is left.
bool book_series_slot(const std::string& file, int scroll) {
  // On success Npat already points at the new slot, so a caller that gives up later must decrement
  // it again. The limits are tested after the possible reset, since that reset changes MaxCourbes
  // and the size of X.
  ++vp.Npat;
  if (vp.Npat == 1) {
    fresh_series_store();
    vp.current_file_name = vp.scroll_name(scroll);
    vp.Npat = 1;
  }
  if (vp.Npat > vp.MaxCourbes || vp.Npat > vp.X.columns()) {
    --vp.Npat;
    limit_message(file, "No curve slot left (Max_Patterns = " + std::to_string(vp.MaxCourbes) + ")");
    return false;
  }
  // Deviations are allocated for all MaxCourbes slots at once, so later curves of the same plot
  // find their column ready. The row count takes the larger of MaxPoints and X.rows(), which gives
  // each point of X a place for its deviation.
  if (!vp.sigma_arrays || vp.sigY.columns() < vp.Npat || vp.sigma.size() < vp.Npat) {
    vp.sigY.allocate(std::max(vp.MaxPoints, vp.X.rows()), vp.MaxCourbes, 0.0f);
    vp.sigma.allocate(vp.MaxCourbes, false);
    vp.raw_sigma.allocate(vp.MaxCourbes, false);
    vp.sigma_arrays = true;
  }
  return true;
}

// The label array only grows. Labels of a longer earlier list can remain behind the new ones, so
// PXSEQ.first, not the array size, says how many are valid.
void room_for_labels(int n) {
  if (vp.H_ref.size() < n) vp.H_ref.data().resize(static_cast<std::size_t>(n));
}

// Fixed widths make the label 14 characters long: 1, 0, -2 gives "(   1   0  -2)". The title in
// read_pxseq_hkl_file cuts a four-index label at character 13 and relies on these widths.
std::string label_of(int h, int k, int l) { return fio::fmt("(A1,3I4,A1)", "(", h, k, l, ")"); }

// The choice of a reflection: list, the value radio buttons, the X caption.
bool reflection_choice(const std::string& suffix, const std::vector<std::string>& radios, std::string& mode) {
  const int n = vp.PXSEQ.first;
  std::vector<rw::Dialog_t> items(radios.size() + 5);
  std::vector<std::string> labels;
  for (int i = 1; i <= n; ++i) labels.push_back(trimmed(vp.H_ref(i).hkl));
  const int chosen = vp.PXSEQ.second >= 1 && vp.PXSEQ.second <= n ? vp.PXSEQ.second : 1;
  rw::set_dialog_item(items[0], {.kind = rw::DI_LIST, .value = chosen, .x = 10, .y = 10, .width = 130, .height = 120,
                                 .entries = labels});
  for (std::size_t r = 0; r < radios.size(); ++r)
    rw::set_dialog_item(items[r + 1], {.kind = rw::DI_RADIO, .label = radios[r], .value = r == 0 ? 1 : 0, .x = 150,
                                       .y = 10 + 12 * static_cast<int>(r), .width = 90});
  const std::size_t e = radios.size() + 1;
  rw::set_dialog_item(items[e], {.kind = rw::DI_STATIC, .label = "X legend:", .x = 10, .y = 140, .width = 40,
                                 .height = 10});
  rw::set_dialog_item(items[e + 1], {.kind = rw::DI_EDIT, .text = trimmed(vp.legend_X.text), .x = 55, .y = 139,
                                     .width = 150});
  rw::set_dialog_item(items[e + 2], {.kind = rw::DI_OK, .label = "OK", .x = 10, .y = 160});
  rw::set_dialog_item(items[e + 3], {.kind = rw::DI_CANCEL, .label = "Cancel", .x = 60, .y = 160});
  // A suffix starting with "?" means that the phase is not known. Otherwise its second character
  // is shown as the phase number, so "_2" gives "phase #2: ".
  const std::string caption = !suffix.empty() && suffix[0] == '?'
                                  ? std::string("Select reflexion to plot:")
                                  : "Select reflexion to plot for phase #" + suffix.substr(1, 1) + ": ";
  if (show_dialog(items, caption, menu_module().fenetre_principale, 0.3f, 0.3f, 260) != rw::IDOK) {
    vp.click_on_ok = false;
    return false;
  }
  // The list value counts from 1. The upper bound is at least 1 because std::clamp needs its lower
  // bound not above its upper one, even for an empty list.
  vp.PXSEQ.second = std::clamp(items[0].value, 1, std::max(n, 1));
  // The first radio button is the default if none reports itself as set.
  mode = radios[0];
  for (std::size_t r = 0; r < radios.size(); ++r)
    if (items[r + 1].value == 1) mode = radios[r];
  vp.legend_X.text = trimmed(items[e + 1].text);
  vp.click_on_ok = true;
  return true;
}

// What a read of one series gives, put into slot Npat only when whole.
struct Series {
  // The three vectors run in parallel, one entry per point. put_series takes its count from y and
  // indexes x and s with it, so a reader must push to all three together.
  std::vector<float> x, y, s;
  std::string label, title;
};

// Copies a complete series into slot Npat and sets the legends and flags that the drawing uses.
// With file_order_from_x true the abscissa is c.x, the external value; with false the points are
// numbered 1 to n.
void put_series(const Series& c, const std::string& y_caption, bool errors, bool File_Type_Record::*flag,
                bool file_order_from_x) {
  const int slot = vp.Npat;
  const int n = static_cast<int>(c.y.size());
  float low = 3.4028235e38f, high = -3.4028235e38f;
  for (const float v : c.x) low = std::min(low, v), high = std::max(high, v);
  // External values that hardly differ would put the points on top of each other, so a spread
  // below 0.0001 switches to the point number. Three files all at 300.0 are drawn at 1, 2 and 3;
  // files at 290, 300 and 310 keep these values. A single point also counts as constant.
  const bool constant = n == 0 || high - low < 1.0e-4f;
  for (int j = 1; j <= n; ++j) {
    const auto p = static_cast<std::size_t>(j - 1);
    vp.X(j, slot) = constant || !file_order_from_x ? static_cast<float>(j) : c.x[p];
    vp.Y(j, slot) = c.y[p];
    vp.sigY(j, slot) = c.s[p];
  }
  vp.npts = n;
  vp.nombre_de_points(slot) = n;
  vp.data_file(slot).name = c.label;
  vp.trace_pattern(slot) = true;
  // The main title describes one curve, so it is kept for slot 1 and cleared as soon as a further
  // series is added.
  vp.legend_main.text = slot == 1 ? c.title : std::string();
  vp.legend_Y.text = y_caption;
  vp.SEQ_file_order = constant;
  // The caption follows the switch to file order, since the name of an external parameter would no
  // longer fit the axis.
  if (constant) vp.legend_X.text = vp.legend_file_order;
  vp.trace_sigma = errors;
  vp.sigma(slot) = errors;
  // The caller passes the member to set, which marks the kind of series on display.
  // plot_following_hkl later looks at it to decide which list file to read again.
  vp.file_type.*flag = true;
  vp.X_space = 0;
  vp.num_file_on_screen = vp.nb_pattern_to_plot = slot;
  vp.Lecture_ok = true;
}

// After a confirmed choice: the plot and the reflection buttons.
void show_series() {
  dessin();
  modification_menus();
  if (!vp.hkl_buttons) modif_toolbar("hkl");
}

// ---- reflection lists

// The count line after "Pattern#" and the propagation-vector line: the
// index of the first reflection line, the count, the external value and the
// vector count; false when the block is damaged.
bool block_head(const std::vector<std::string>& lines, std::size_t& i, int& count, float& external, int& nvk) {
  while (i < lines.size() && lines[i].find("Pattern#") == std::string::npos) ++i;
  // Steps from the "Pattern#" line to the count line. If the search ran off the end, the increment
  // keeps i past the end and the block is refused.
  if (++i >= lines.size()) return false;
  int unused = 0;
  external = 0.0f;
  // Only a positive status fails here, whereas the other list_values calls refuse any non-zero
  // one. external is therefore set to 0 beforehand.
  if (reading::list_values(lines[i], count, unused, external) > 0) return false;
  // A block may end with its count line only if it announces no reflections.
  if (++i >= lines.size()) return count == 0;
  nvk = 0;
  const std::string& v = lines[i];
  if (v.find("Number of propagation vectors:") != std::string::npos) {
    if (reading::list_values(std::string_view(v).substr(v.rfind(':') + 1), nvk) != 0 || nvk < 0) return false;
    // Skips the heading and one line per vector: with the heading at index 4 and two vectors, the
    // first reflection is at index 7. Without this heading i already stands on the first
    // reflection. An i equal to lines.size() passes, so callers test i before they use a line.
    i += static_cast<std::size_t>(nvk) + 1;
    if (i > lines.size()) return false;
  }
  return true;
}

}  // namespace

// Builds the list of choices from the first block of the file only, then hands over to the dialog,
// which reads the file again for the values. book_series_slot comes first because it may reset the
// store that the labels and PXSEQ are written to.
void lecture_pxseq_hkl_list(const std::string& suffix) {
  const std::string file = trimmed(vp.scroll_name(SCROLL_PXSEQ_HKL));
  if (!book_series_slot(file, SCROLL_PXSEQ_HKL)) return;
  const auto give_back = [] { --vp.Npat; };
  std::vector<std::string> lines;
  std::size_t i = 0;
  int count = 0, nvk = 0;
  float external = 0.0f;
  if (!list_lines(file, lines) || !block_head(lines, i, count, external, nvk) || count < 0) return give_back();
  if (count > vp.MaxRefl) {
    limit_message(file, std::to_string(count) + " reflections: MaxRefl = " + std::to_string(vp.MaxRefl));
    return give_back();
  }
  std::vector<std::string> labels;
  // The vector index is a fourth I4 field that exists only in a phase with vectors, so nvk chooses
  // the format. The labels are gathered locally first, so an unreadable line leaves H_ref and
  // PXSEQ.first unchanged.
  for (int r = 1; r <= count; ++r, ++i) {
    int h = 0, k = 0, l = 0, ivk = 0;
    const bool read = i < lines.size() && (nvk == 0 ? reading::formatted_values(lines[i], "(3I4)", h, k, l)
                                                     : reading::formatted_values(lines[i], "(4I4)", h, k, l, ivk)) == 0;
    if (!read) {
      limit_message(file, "Unreadable reflection line " + std::to_string(i + 1));
      return give_back();
    }
    // A vector index of 0 gives the three-index label, also in a phase that has vectors.
    labels.push_back(ivk == 0 ? label_of(h, k, l) : fio::fmt("(A1,4I4,A1)", "(", h, k, l, ivk, ")"));
  }
  room_for_labels(count);
  for (int r = 1; r <= count; ++r) vp.H_ref(r).hkl = labels[static_cast<std::size_t>(r - 1)];
  vp.PXSEQ.first = count;
  hkl_list_dialog_box(suffix);
  if (!vp.click_on_ok) return give_back();
  show_series();
}

void hkl_list_dialog_box(const std::string& suffix) {
  std::string mode;
  if (!reflection_choice(suffix, {"Intensity", "Position", "FWHM"}, mode)) return;
  // read_pxseq_hkl_file compares with these lower-case words and takes the intensity for anything
  // it does not know, so the radio labels, these words and the reader must be changed together.
  vp.PXSEQ.text = mode == "Intensity" ? "intensity" : mode == "Position" ? "position" : "fwhm";
  read_pxseq_hkl_file();
}

// Takes one point from each block: the line at place PXSEQ.second. The indices on that line are
// read but not compared, so the blocks must list their reflections in the same order. The points
// are gathered in c, and an early return leaves the curve in the slot as it was.
void read_pxseq_hkl_file() {
  const std::string file = trimmed(vp.scroll_name(SCROLL_PXSEQ_HKL));
  std::vector<std::string> lines;
  const int npts = series_lines(file, lines);
  if (npts == 0) return;
  const std::string mode = trimmed(vp.PXSEQ.text);
  const int selected = vp.PXSEQ.second;
  if (selected < 1) return;
  Series c;
  // Starts behind the first two lines, the second of which holds the count. series_lines has made
  // sure that both are there.
  std::size_t i = 2;
  int ivk = 0;
  for (int j = 1; j <= npts; ++j) {
    int count = 0, nvk = 0;
    float external = 0.0f;
    if (!block_head(lines, i, count, external, nvk)) return;
    // The count of the latest block becomes the upper limit for plot_following_hkl.
    vp.PXSEQ.first = count;
    // i stands on the first reflection, so place 3 is two lines further on. The test for selected
    // < 1 above keeps this unsigned sum from wrapping.
    i += static_cast<std::size_t>(selected) - 1;
    if (selected > count || i >= lines.size()) return;
    int h = 0, k = 0, l = 0, n = 0;
    float value = 0.0f, deviation = 0.0f, position = 0.0f, fwhm = 0.0f;
    // The engine writes the vector index only for a phase with vectors.
    const int status = nvk == 0 ? reading::formatted_values(lines[i], "(3I4,I5,2F15.3,2F13.4)", h, k, l, n, value,
                                                      deviation, position, fwhm)
                                : reading::formatted_values(lines[i], "(4I4,I5,2F15.3,2F13.4)", h, k, l, ivk, n, value,
                                                      deviation, position, fwhm);
    if (status != 0) return;
    if (nvk == 0) ivk = 0;
    ++i;
    c.x.push_back(external);
    c.y.push_back(mode == "position" ? position : mode == "fwhm" ? fwhm : value);
    // The deviation belongs to the intensity. Positions and widths get 0, which leaves the error
    // bars off below.
    c.s.push_back(mode == "intensity" ? deviation : 0.0f);
  }
  const std::string label = selected <= vp.H_ref.size() ? trimmed(vp.H_ref(selected).hkl) : std::string();
  c.label = label;
  c.title = ivk == 0 ? label : label.substr(0, 13) + "  \\ k#" + trimmed(label.substr(std::min<std::size_t>(13, label.size())));
  float low = 3.4028235e38f, high = -3.4028235e38f;
  for (const float v : c.s) low = std::min(low, v), high = std::max(high, v);
  // Error bars are drawn as soon as one deviation reaches 0.0001. The field has three decimals, so
  // a printed 0.001 is enough and a column of 0.000 is not.
  const bool errors = low >= 1.0e-4f || high >= 1.0e-4f;
  put_series(c, mode == "position" ? vp.legend_bragg_position : mode == "fwhm" ? vp.legend_fwhm : vp.legend_intensity,
             errors, &File_Type_Record::PXSEQ_hkl, true);
}

// Moves the selection by step and reads the curve again. At the ends it is clamped and nothing is
// redrawn: with 12 reflections, 12 + 1 gives 13 and goes back to 12. For an empty list both bounds
// are 0.
void plot_following_hkl(int step) {
  int selected = vp.PXSEQ.second + step;
  if (selected < 1 || selected > vp.PXSEQ.first) {
    vp.PXSEQ.second = std::clamp(selected, std::min(1, vp.PXSEQ.first), std::max(vp.PXSEQ.first, 0));
    return;
  }
  vp.PXSEQ.second = selected;
  // The new curve replaces the one in slot 1, as the readers write to slot Npat and do not book a
  // slot themselves.
  vp.Npat = 1;
  if (vp.file_type.PXSEQ_hkl) {
    read_pxseq_hkl_file();
  } else if (vp.file_type.PXSEQ_mic) {
    read_pxseq_mic_file();
  }
  dessin();
}

// ---- microstructure lists

namespace {

// From the line after index i, the next table of reflections: the index of
// its first line; false when no title line follows.
bool next_mic_table(const std::vector<std::string>& lines, std::size_t& i) {
  while (i < lines.size() && !left(lines[i]).starts_with(mic_title)) ++i;
  // The search begins at line i itself and leaves i on the first line below the title, where
  // mic_rows starts.
  if (i >= lines.size()) return false;
  ++i;
  return true;
}

// The reflection lines of a table (resolution-limited ones carry no sample
// breadth and are left out), up to its blank line.
std::vector<std::size_t> mic_rows(const std::vector<std::string>& lines, std::size_t i) {
  // Since limited lines are left out, a selected number counts only the rows kept here. The labels
  // and the values both come through this function and so share one numbering.
  std::vector<std::size_t> rows;
  for (; i < lines.size() && !blank(lines[i]); ++i)
    if (lines[i].find(resolution_limited) == std::string::npos) rows.push_back(i);
  return rows;
}

}  // namespace

void lecture_seq_mic(const std::string& suffix) {
  const std::string file = trimmed(vp.scroll_name(SCROLL_PXSEQ_MIC));
  if (!book_series_slot(file, SCROLL_PXSEQ_MIC)) return;
  const auto give_back = [] { --vp.Npat; };
  std::vector<std::string> lines;
  std::size_t i = 0;
  if (!list_lines(file, lines) || !next_mic_table(lines, i)) return give_back();
  const std::vector<std::size_t> rows = mic_rows(lines, i);
  if (rows.empty()) return give_back();
  const int first = vp.PXSEQ.first;
  const int count = first + static_cast<int>(rows.size());
  if (count > vp.MaxRefl) {
    limit_message(file, std::to_string(count) + " reflections: MaxRefl = " + std::to_string(vp.MaxRefl));
    return give_back();
  }
  std::vector<std::string> labels;
  for (const std::size_t r : rows) {
    // The index fields are counted from the first visible character, so the indentation of the
    // line does not matter: h at offset 110, k at 116 and l at 122, each six wide. The length test
    // in field keeps substr from throwing on a short line.
    const std::string t = left(lines[r]);
    const auto field = [&t](std::size_t from, int& v) {
      return from < t.size() && reading::list_values(std::string_view(t).substr(from, 6), v) == 0;
    };
    int h = 0, k = 0, l = 0;
    if (!field(110, h) || !field(116, k) || !field(122, l)) {
      limit_message(file, "Unreadable reflection line " + std::to_string(r + 1));
      return give_back();
    }
    labels.push_back(label_of(h, k, l));
  }
  room_for_labels(count);
  for (std::size_t r = 0; r < labels.size(); ++r) vp.H_ref(first + 1 + static_cast<int>(r)).hkl = labels[r];
  vp.PXSEQ.first = count;
  mic_hkl_list_dialog_box(suffix);
  if (!vp.click_on_ok) {
    // The new count was stored before the dialog because the list is built from it, so a Cancel
    // has to set the old one back.
    vp.PXSEQ.first = first;
    return give_back();
  }
  show_series();
}

void mic_hkl_list_dialog_box(const std::string& suffix) {
  std::string mode;
  if (!reflection_choice(suffix, {"Size", "Max_strain"}, mode)) return;
  // The radio label itself is stored as the mode. read_pxseq_mic_file knows "Max_strain" and takes
  // any other text as size.
  vp.PXSEQ.text = mode;
  read_pxseq_mic_file();
}

void read_pxseq_mic_file() {
  const std::string file = trimmed(vp.scroll_name(SCROLL_PXSEQ_MIC));
  std::vector<std::string> lines;
  const int npts = series_lines(file, lines);
  if (npts == 0) return;
  const bool size = trimmed(vp.PXSEQ.text) != "Max_strain";
  const int selected = vp.PXSEQ.second;
  if (selected < 1) return;
  Series c;
  std::size_t i = 2;
  for (int j = 1; j <= npts; ++j) {
    if (!next_mic_table(lines, i)) return;
    const std::vector<std::size_t> rows = mic_rows(lines, i);
    if (static_cast<std::size_t>(selected) > rows.size()) return;
    const std::vector<std::string> w = free_words(lines[rows[static_cast<std::size_t>(selected - 1)]]);
    float value = 0.0f;
    // Words are numbered from 0 in the order of the title after its "!": s=1/d is 0, App-size 9
    // and Max-strain 10. A line with fewer than 11 words ends the read and leaves the slot
    // unchanged.
    if (w.size() < 11 || reading::list_values(w[size ? 9 : 10], value) != 0) return;
    c.x.push_back(static_cast<float>(j));
    c.y.push_back(value);
    c.s.push_back(0.0f);
    // Continues behind the last kept row of this table, so that the next search meets the table of
    // the next data file. rows cannot be empty here, because selected is at least 1 and not above
    // its size.
    i = rows.back() + 1;
  }
  c.label = selected <= vp.H_ref.size() ? trimmed(vp.H_ref(selected).hkl) : std::string();
  c.title = c.label;
  put_series(c, size ? vp.legend_size : vp.legend_strain, false, &File_Type_Record::PXSEQ_mic, false);
}

// ---- distance lists

namespace {

// The labels go straight into the entries of vp.SEQ_dis, which are not enlarged here, so this
// limit must fit their number.
constexpr std::size_t MAX_DISTANCES = 500;

std::string& distance_label(int k) { return vp.SEQ_dis.entries[static_cast<std::size_t>(k - 1)][0]; }

// True for ten or more of c at the start. The length test is needed because find_first_not_of
// gives npos, a very large number, for a short line made of c alone.
bool begins_with_run(const std::string& t, char c) { return t.size() >= 10 && t.find_first_not_of(c) >= 10; }

// Columns a..b (from 1) of a line, blank beyond its end.
std::string columns(const std::string& line, std::size_t a, std::size_t b) {
  // Column a is offset a - 1, so columns 48 to 49 are offsets 47 and 48. The test comes first
  // because substr throws when it starts beyond the end.
  if (line.size() < a) return std::string();
  return line.substr(a - 1, b - a + 1);
}

// A distance line for the value reader: "(" in column 16, ")" in column 30.
bool value_line(const std::string& line) { return line.size() >= 30 && line[15] == '(' && line[29] == ')'; }

}  // namespace

void lecture_seq_dist(const std::string& suffix) {
  const std::string file = trimmed(vp.scroll_name(SCROLL_PXSEQ_DIST));
  if (!book_series_slot(file, SCROLL_PXSEQ_DIST)) return;
  const auto give_back = [] { --vp.Npat; };
  std::vector<std::string> lines;
  if (!list_lines(file, lines)) return give_back();
  std::vector<std::string> labels;
  int listings = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string t = left(lines[i]);
    // The second program heading opens the output of the next data file. The labels are taken from
    // the first one only.
    if (t.find("PROGRAM KELVRA") != std::string::npos && ++listings == 2) break;
    if (!t.starts_with("Distances less than")) continue;
    // Goes on two lines from the heading to the first table line. The outer loop shares i, so it
    // resumes after the line that ended the table.
    for (i += 2; i < lines.size(); ++i) {
      const std::string r = left(lines[i]);
      if (begins_with_run(r, '-') || r.starts_with("#")) break;
      if (lines[i].find('(') == std::string::npos) continue;
      if (labels.size() == MAX_DISTANCES) {
        limit_message(file, "More than " + std::to_string(MAX_DISTANCES) + " distances");
        return give_back();
      }
      int t1 = 0, t2 = 0, t3 = 0;
      const auto shift = [&lines, i](std::size_t a, int& v) {
        const std::string f = columns(lines[i], a, a + 1);
        // A blank shift field is accepted and leaves the shift at 0.
        return blank(f) || reading::list_values(f, v) == 0;
      };
      if (!shift(48, t1) || !shift(53, t2) || !shift(58, t3)) {
        limit_message(file, "Unreadable distance line " + std::to_string(i + 1));
        return give_back();
      }
      const std::string a = left(columns(lines[i], 17, 21)).substr(0, 4), b = left(columns(lines[i], 25, 29)).substr(0, 4);
      // Each shift is written as one digit with 5 added, so no shift gives "_555" and shifts of
      // -1, 0 and 1 give "_456". Shifts from -5 to 4 fit the single digit.
      labels.push_back(trimmed("(" + a + " - " + b) + "_" + fio::fmt("(3I1)", t1 + 5, t2 + 5, t3 + 5) + ")");
    }
  }
  if (labels.empty()) return give_back();
  for (std::size_t k = 0; k < labels.size(); ++k) distance_label(static_cast<int>(k) + 1) = labels[k];
  vp.SEQ_dis.first = static_cast<int>(labels.size());
  seq_dist_list_dialog_box(suffix);
  if (!vp.click_on_ok) return give_back();
  dessin();
  modification_menus();
  if (!vp.dist_buttons) modif_toolbar("dist");
}

void seq_dist_list_dialog_box(const std::string& suffix) {
  const int n = vp.SEQ_dis.first;
  std::vector<std::string> labels;
  for (int k = 1; k <= n; ++k) labels.push_back(distance_label(k));
  std::vector<rw::Dialog_t> items(5);
  const int chosen = vp.SEQ_dis.second >= 1 && vp.SEQ_dis.second <= n ? vp.SEQ_dis.second : 1;
  rw::set_dialog_item(items[0], {.kind = rw::DI_LIST, .value = chosen, .x = 10, .y = 10, .width = 150, .height = 120,
                                 .entries = labels});
  rw::set_dialog_item(items[1], {.kind = rw::DI_STATIC, .label = "X legend:", .x = 10, .y = 140, .width = 40,
                                 .height = 10});
  rw::set_dialog_item(items[2], {.kind = rw::DI_EDIT, .text = trimmed(vp.legend_X.text), .x = 55, .y = 139,
                                 .width = 150});
  rw::set_dialog_item(items[3], {.kind = rw::DI_OK, .label = "OK", .x = 10, .y = 160});
  rw::set_dialog_item(items[4], {.kind = rw::DI_CANCEL, .label = "Cancel", .x = 60, .y = 160});
  const std::string caption = !suffix.empty() && suffix[0] == '?'
                                  ? std::string("Select calculated distance to plot:")
                                  : "Select calculated distance to plot for phase #" + suffix.substr(1, 1) + ": ";
  if (show_dialog(items, caption, menu_module().fenetre_principale, 0.3f, 0.3f, 230) != rw::IDOK) {
    vp.click_on_ok = false;
    return;
  }
  // The selection must be stored before read_seq_dis_file is called, which takes it from
  // vp.SEQ_dis and not from an argument.
  vp.SEQ_dis.second = std::clamp(items[0].value, 1, std::max(n, 1));
  vp.legend_X.text = trimmed(items[2].text);
  vp.click_on_ok = true;
  read_seq_dis_file();
}

// Walks through the listings once, one per data file, and takes the selected distance from each. A
// listing without that distance gives no point and the walk goes on, unlike the reflection
// readers, which give up the whole series.
void read_seq_dis_file() {
  const std::string file = trimmed(vp.scroll_name(SCROLL_PXSEQ_DIST));
  std::vector<std::string> lines;
  const int npts = series_lines(file, lines);
  if (npts == 0) return;
  const int selected = vp.SEQ_dis.second;
  if (selected < 1) return;
  Series c;
  std::size_t i = 2;
  bool ended = false;
  for (int j = 1; j <= npts && !ended; ++j) {
    int listings = 0, count = 0;
    float value = 0.0f, deviation = 0.0f;
    for (; i < lines.size(); ++i) {
      const std::string t = left(lines[i]);
      // Leaves i on the heading of the next data file, so the next pass counts that heading as its
      // own first one.
      if (t.find("PROGRAM KELVRA") != std::string::npos && ++listings == 2) break;
      if (!t.starts_with("Distances less than")) continue;
      for (i += 2; i < lines.size() && !begins_with_run(left(lines[i]), '='); ++i) {
        // count rises only on value lines and runs on through all the tables of one listing, so a
        // selection can lie in a later table than the first.
        if (!value_line(lines[i]) || ++count != selected) continue;
        std::string v = columns(lines[i], 32, 46);
        get_value_esd(v, value, deviation);
      }
      if (i >= lines.size()) break;
    }
    // The end of the file stops the series, but a distance already found in this last listing is
    // still stored below.
    if (i >= lines.size()) ended = true;
    if (count < selected) {
      if (ended) break;
      continue;
    }
    c.x.push_back(static_cast<float>(j));
    c.y.push_back(value);
    c.s.push_back(deviation);
  }
  if (c.y.empty()) return;
  c.label = trimmed(distance_label(selected));
  c.title = "dist_" + c.label;
  float low = 3.4028235e38f, high = -3.4028235e38f;
  for (const float v : c.s) low = std::min(low, v), high = std::max(high, v);
  put_series(c, vp.legend_distance, low >= 1.0e-4f || high >= 1.0e-4f, &File_Type_Record::PXSEQ_dist, false);
}

// Works like plot_following_hkl on the distance list: beyond the ends the selection is clamped
// without a redraw, otherwise the curve in slot 1 is replaced.
void plot_next_dist(int step) {
  const int selected = vp.SEQ_dis.second + step;
  if (selected < 1 || selected > vp.SEQ_dis.first) {
    vp.SEQ_dis.second = std::clamp(selected, std::min(1, vp.SEQ_dis.first), std::max(vp.SEQ_dis.first, 0));
    return;
  }
  vp.SEQ_dis.second = selected;
  vp.Npat = 1;
  read_seq_dis_file();
  dessin();
}

// ---- the choice of the curves of a sequential results file

Seq_Choice_Layout seq_choice_layout(int n) {
  // Rounds up to columns of 20 curves, with at least one: 20 curves give 1 column and width 150,
  // 21 give 2 and 250. The same 20 and 100 are used where dialog_box_select_files_seq places its
  // boxes.
  const int columns = std::max(1, (std::max(n, 0) + 19) / 20);
  return {columns, 100 * columns + 50};
}

// Offers the n curves in the slots after Npat, which the caller has filled but not yet counted.
// Npat is not raised here after OK.
void dialog_box_select_files_seq(int n) {
  n = std::max(n, 0);
  std::vector<rw::Dialog_t> items(static_cast<std::size_t>(n) + 6);
  int x = 10, y = 11, last_y = 11;
  for (int i = 1; i <= n; ++i) {
    // Box 21 starts the second column at x = 110, back at the top.
    if (i > 1 && (i - 1) % 20 == 0) x += 100, y = 11;
    const int slot = vp.Npat + i;
    rw::set_dialog_item(items[static_cast<std::size_t>(i - 1)],
                        {.kind = rw::DI_CHECK, .label = fio::fmt("(I3)", i) + "- " + trimmed(vp.data_file(slot).name),
                         .value = vp.trace_pattern(slot) ? 1 : 0, .x = x, .y = y, .width = 95});
    last_y = std::max(last_y, y);
    y += 11;
  }
  const auto at = [&items, n](int k) -> rw::Dialog_t& { return items[static_cast<std::size_t>(n + k)]; };
  // The other controls go below the longest column. With 25 curves its last box is at 11 + 19 * 11
  // = 220, so the first radio button is at 240.
  int below = (n > 0 ? last_y : 0) + 20;
  rw::set_dialog_item(at(0), {.kind = rw::DI_RADIO, .label = "File order", .value = vp.SEQ_file_order ? 1 : 0,
                              .x = 10, .y = below, .width = 90});
  below += 10;
  rw::set_dialog_item(at(1), {.kind = rw::DI_RADIO, .label = "External parameter",
                              .value = vp.SEQ_file_order ? 0 : 1, .x = 10, .y = below, .width = 90});
  below += 15;
  rw::set_dialog_item(at(2), {.kind = rw::DI_STATIC, .label = "X legend:", .x = 10, .y = below, .width = 35,
                              .height = 10});
  rw::set_dialog_item(at(3), {.kind = rw::DI_EDIT, .text = trimmed(vp.legend_X.text), .x = 45, .y = below,
                              .width = 150});
  below += 20;
  rw::set_dialog_item(at(4), {.kind = rw::DI_OK, .label = "OK", .x = 10, .y = below});
  rw::set_dialog_item(at(5), {.kind = rw::DI_CANCEL, .label = "Cancel", .x = 60, .y = below});
  // The short name of the file; the reset of the store before a first read
  // clears fichier_reduit, the file read is then named by its path.
  std::string shown = trimmed(vp.fichier_reduit);
  if (shown.empty()) {
    std::string directory;
    get_name_directory(trimmed(vp.scroll_name(SCROLL_PXSEQ_SEQ)), shown, directory);
  }
  const int code = show_dialog(items, "SEQ file: " + trimmed(shown), menu_module().fenetre_principale,
                               0.2f, 0.1f, seq_choice_layout(n).width);
  if (code != rw::IDOK) {
    vp.select_files = false;
    // Cancel sets the count of loaded patterns to 0 and does not go back to an earlier value.
    vp.Npat = 0;
    return;
  }
  vp.select_files = true;
  // Only the listed curves are read back; supplementary slots after them
  // keep their state.
  int chosen = 0;
  for (int i = 1; i <= n; ++i) {
    const int slot = vp.Npat + i;
    const bool on = items[static_cast<std::size_t>(i - 1)].value != 0;
    vp.trace_pattern(slot) = on;
    if (!on) continue;
    // Adds to the present value, so the caller must have set the starting count.
    ++vp.nb_pattern_to_plot;
    // The first chosen curve is shown and names the Y axis. A second one clears that name, as it
    // would fit only one of them.
    if (++chosen == 1) {
      vp.num_file_on_screen = slot;
      vp.legend_Y.text = vp.data_file(slot).name;
    } else {
      vp.legend_Y.text.clear();
    }
  }
  vp.SEQ_file_order = at(0).value != 0;
  vp.legend_X.text = trimmed(at(3).text);
  // An X legend left empty gets the standard caption of the chosen abscissa.
  if (vp.legend_X.text.empty()) vp.legend_X.text = vp.SEQ_file_order ? vp.legend_file_order : vp.legend_ext_parameter;
}

void skip_background_box() {
  // Any answer other than No sets the skip.
  vp.SEQ_skip_background = message_box("Do you want to skip refined background parameters  ? ",
                                       "Vantor \\ Plot of SEQ file parameters: ",
                                       rw::MB_YESNO | rw::MB_ICONQUESTION) != rw::IDNO;
}

}  // namespace vantor
