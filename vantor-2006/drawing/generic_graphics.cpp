// The generic graphics mode: its window and loop, the generic data file,
// the sequential-result file with its selection dialog, and the drawing,
// printing and export of the curves.
#include "generic_graphics.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "plot_state.h"
#include "picture_frame.h"
#include "start_up_configuration.h"
#include "preferences.h"
#include "preferences_dialog.h"
#include "tlvr_fixed_text.h"
#include "tlvr_gui_kit.h"
#include "tlvr_message_boxes.h"
#include "tlvr_string_utilities.h"

namespace vantor2006 {

namespace gk = tlvr::gui_kit;
namespace su = tlvr::string_utilities;
using tlvr::text::trimmed;

namespace {

constexpr std::size_t line_width = 132;
constexpr const char* incompatible = "Incompatible format for Graphics representation!";

void error_box(const std::string& text) { tlvr::message_boxes::show_error_box(text); }

std::string left_trimmed(std::string_view text) { return std::string(trimmed(su::left_adjusted(text))); }

// The four characters from the last "." of the file part, lower-cased.
std::string extension_of(const std::string& path) {
  // Both kinds of slash count, so a dot in a directory name is not taken for an extension:
  // "run.v2/data" gives an empty string, while "run.v2/DATA.GDF" gives ".gdf". The cut to four
  // characters also turns ".gdfx" into ".gdf".
  const auto slash = path.find_last_of("/\\");
  const auto start = slash == std::string::npos ? 0 : slash + 1;
  const auto dot = path.rfind('.');
  if (dot == std::string::npos || dot < start) return {};
  return su::l_case(std::string(trimmed(path.substr(dot, 4))));
}

// The file's lines, each cut to 132 characters; false when it has none.
bool read_lines(const std::string& path, std::vector<std::string>& lines) {
  int n = 0;
  su::number_lines(path, n);
  lines.clear();
  if (n < 1) return false;
  lines.assign(static_cast<std::size_t>(n), std::string());
  su::reading_lines(path, n, lines, line_width);
  return true;
}

// The numbers of a keyword's line (the first line of first..last holding
// it), or none; `line` becomes that line's number.
std::vector<float> key_values(const std::vector<std::string>& lines, int first, int last, std::string_view key,
                              int* line = nullptr) {
  // At most 40 numbers come back. `at` goes in as the first line to search and comes out as the
  // line found, so it is a copy of `first`. Callers that need exactly one number test size() == 1,
  // which refuses a missing keyword and a line with several numbers alike.
  std::array<float, 40> values{};
  std::array<int, 40> ints{};
  int count = 0, at = first;
  su::read_key_value(lines, at, last, key, values, ints, count);
  if (line) *line = count > 0 ? at : 0;
  return {values.begin(), values.begin() + count};
}

std::string key_text(const std::vector<std::string>& lines, int first, int last, std::string_view key) {
  std::string text;
  int at = first;
  su::read_key_str(lines, at, last, key, text);
  return text;
}

// At most 40 words; a count of zero or below gives an empty vector, so callers must check the size
// before they index.
std::vector<std::string> words_of(const std::string& line) {
  std::array<std::string, 40> words;
  int count = 0;
  su::getword(line, words, count);
  return {words.begin(), words.begin() + std::max(0, count)};
}

// The value starts at 0, and the kit's error state is read right after the conversion so that it
// is not left for a later check to find.
float real_of(const std::string& word) {
  float value = 0.0f;
  gk::IStringToReal(word, value);
  gk::InfoError(1);
  return value;
}

// Read_Gdf_File only turns flags on, so they must be cleared before its options are read;
// otherwise a curve would keep the markers or legend of the file before.
void clear_flags() {
  auto& g = Generic_Graph_Data;
  g.show_legend.fill(false);
  g.show_errbar.fill(false);
  g.show_marker.fill(false);
  g.show_scatter.fill(false);
}

// The three tables are stored curve by curve, `rows` entries to a curve, with the rows as long as
// the longest curve. With 100 rows, point 5 of curve 2 (both from 0) is entry 205. Zero filling
// matters: the tail of a shorter curve is drawn as zeros by the histogram.
void new_tables(int rows, int curves) {
  auto& g = Generic_Graph_Data;
  g.rows = std::max(0, rows);
  const auto n = static_cast<std::size_t>(g.rows) * static_cast<std::size_t>(std::max(0, curves));
  g.x_values.assign(n, 0.0f);
  g.y_values.assign(n, 0.0f);
  g.e_values.assign(n, 0.0f);
}

// Call new_tables first, as the index depends on `rows`. i and k count from 0, and i must stay
// below `rows`, since a larger one lands in the next curve's entries. An index past the table's
// end is dropped silently.
void set_value(std::vector<float>& table, int i, int k, float v) {
  const auto index = static_cast<std::size_t>(i) + static_cast<std::size_t>(Generic_Graph_Data.rows) * static_cast<std::size_t>(k);
  if (index < table.size()) table[index] = v;
}

// ---- the .seq reader's dialog

void seq_dialog_columns(const std::string& type) {
  // Columns 3 and 4 hold the error bar and marker boxes. They are open for polylines alone, which
  // matches seq_dialog reading them back only for "polyl".
  const int state = type == "polyl" ? gk::FieldEnabled : gk::FieldDisabled;
  gk::WGridStateColumn(grid_seq_y, 3, state);
  gk::WGridStateColumn(grid_seq_y, 4, state);
}

int seq_column_count(int grid, int column, int rows) {
  int n = 0;
  for (int r = 1; r <= rows; ++r) {
    int checked = 0;
    gk::WGridGetCellCheckBox(grid, column, r, checked);
    n += checked != 0;
  }
  return n;
}

// The selection dialog: status 0 after OK, 1 after Cancel.
int seq_dialog() {
  // The dialog is modeless and runs its own message loop here, so the caller waits until it is
  // closed. Nothing is copied from the fields to the plot record or the selection until OK, so
  // Cancel leaves both as they were on entry.
  auto& g = Generic_Graph_Data;
  auto& s = Seq_Selection;
  const int rows = std::max(s.n_names, 4);
  gk::WDialogLoad(dialog_seq_selection);
  gk::WDialogSelect(dialog_seq_selection);
  gk::WDialogPutRadioButton(radio_seq_polyline);
  gk::WDialogPutString(field_seq_title, g.graph_title);
  if (!trimmed(g.legend_x).empty()) gk::WDialogPutString(field_seq_x_axis, g.legend_x);
  if (!trimmed(g.legend_y).empty()) gk::WDialogPutString(field_seq_y_axis, g.legend_y);
  gk::WGridRows(grid_seq_x, rows);
  gk::WGridRows(grid_seq_y, rows);
  // r counts from 1 like the grid rows; a row beyond the stored selection counts as unchecked. The
  // selection of the last call is shown again when the same file is drawn without being reread.
  const auto pick = [](const std::vector<int>& v, int r) { return r <= static_cast<int>(v.size()) ? v[static_cast<std::size_t>(r - 1)] : 0; };
  for (int r = 1; r <= rows; ++r) {
    const std::string name = r <= s.n_names ? s.param_names[static_cast<std::size_t>(r - 1)] : std::string();
    gk::WGridPutCellCheckBox(grid_seq_x, 1, r, pick(s.select_x, r));
    gk::WGridPutCellString(grid_seq_x, 2, r, name);
    gk::WGridPutCellCheckBox(grid_seq_y, 1, r, pick(s.select_y, r));
    gk::WGridPutCellString(grid_seq_y, 2, r, name);
    gk::WGridPutCellCheckBox(grid_seq_y, 3, r, pick(s.select_e, r));
    gk::WGridPutCellCheckBox(grid_seq_y, 4, r, pick(s.select_m, r));
    gk::WGridPutCellCheckBox(grid_seq_y, 5, r, pick(s.select_l, r));
    // Rows past the last name are padding and are locked, because the read-back after OK stops at
    // n_names and would ignore a box ticked there.
    if (r > s.n_names) {
      for (int c = 1; c <= 2; ++c) gk::WGridStateCell(grid_seq_x, c, r, gk::FieldDisabled);
      for (int c = 1; c <= 5; ++c) gk::WGridStateCell(grid_seq_y, c, r, gk::FieldDisabled);
    }
  }
  seq_dialog_columns("polyl");
  gk::WDialogShow(gk::KitDefault, gk::KitDefault, gk::IdOk, gk::Modeless);
  // Field changes are reported only while this loop runs; they are switched off again after it on
  // every way out.
  gk::WMessageEnable(gk::FieldChanged, 1);
  // The status starts as Cancel, so leaving the loop through a close request counts as one.
  int status = 1;
  for (;;) {
    int kind = 0;
    gk::Win_Message m;
    gk::WMessage(kind, m);
    // Messages of other windows are swallowed while the dialog is open. A close request for one of
    // them ends the dialog as cancelled, and that request is not passed on to the window's own
    // loop.
    if (m.win != dialog_seq_selection) {
      if (kind == gk::CloseRequest) break;
      continue;
    }
    gk::WDialogSelect(dialog_seq_selection);
    if (kind == gk::PushButton && (m.value1 == gk::IdOk || m.value1 == gk::IdCancel)) {
      status = m.value1 == gk::IdOk ? 0 : 1;
      break;
    }
    if (kind == gk::CloseRequest) break;
    if (kind != gk::FieldChanged) continue;
    if (m.value1 == grid_seq_x && m.x >= 1 && m.y >= 1) {
      int checked = 0;
      // The X column behaves like a radio group that can also be empty. The clicked box's state is
      // read before the column is cleared and then put back, so a second click on a ticked box
      // leaves none ticked and the block number becomes X.
      gk::WGridGetCellCheckBox(grid_seq_x, 1, m.y, checked);
      for (int r = 1; r <= rows; ++r) gk::WGridPutCellCheckBox(grid_seq_x, 1, r, 0);
      gk::WGridPutCellCheckBox(grid_seq_x, 1, m.y, checked);
    } else if (m.value1 == grid_seq_y && m.x == 1 && m.y >= 1) {
      // The count already includes the box just ticked, so the limit is passed only by this click
      // and undoing this one box restores a valid selection.
      if (seq_column_count(grid_seq_y, 1, rows) > max_generic_curves) {
        tlvr::message_boxes::show_info_box("Maximum number of curves attained!");
        gk::WGridPutCellCheckBox(grid_seq_y, 1, m.y, 0);
      }
    } else if (m.value1 == radio_seq_polyline || m.value1 == radio_seq_histogram || m.value1 == radio_seq_polar ||
               m.value2 == radio_seq_polyline || m.value2 == radio_seq_histogram || m.value2 == radio_seq_polar) {
      int chosen = 0;
      // The group is asked through its first button and answers with the identifier of the chosen
      // one, which is why `chosen` is compared with the radio constants and not with 1, 2 or 3.
      gk::WDialogGetRadioButton(radio_seq_polyline, chosen);
      seq_dialog_columns(chosen == radio_seq_polyline ? "polyl" : "histo");
    }
  }
  gk::WMessageEnable(gk::FieldChanged, 0);
  if (status == 0) {
    int chosen = 0;
    gk::WDialogGetRadioButton(radio_seq_polyline, chosen);
    g.plot_type = chosen == radio_seq_histogram ? "histo" : chosen == radio_seq_polar ? "polar" : "polyl";
    gk::WDialogGetString(field_seq_title, g.graph_title);
    gk::WDialogGetString(field_seq_x_axis, g.legend_x);
    gk::WDialogGetString(field_seq_y_axis, g.legend_y);
    // Makes the vector exactly n_names long, with 0 or 1 in each entry. Read_Seq_File indexes
    // these vectors by name number and relies on that length.
    const auto read_column = [&](int grid, int column, std::vector<int>& into) {
      into.assign(static_cast<std::size_t>(s.n_names), 0);
      for (int r = 1; r <= s.n_names; ++r) {
        int checked = 0;
        gk::WGridGetCellCheckBox(grid, column, r, checked);
        into[static_cast<std::size_t>(r - 1)] = checked != 0;
      }
    };
    read_column(grid_seq_x, 1, s.select_x);
    read_column(grid_seq_y, 5, s.select_l);
    // For a histogram or a polar plot the marker and error bar picks keep their former values.
    // Those two plots do not look at the flags, and the picks are there again when the user
    // returns to polylines.
    if (g.plot_type == "polyl") {
      read_column(grid_seq_y, 4, s.select_m);
      read_column(grid_seq_y, 3, s.select_e);
    }
    read_column(grid_seq_y, 1, s.select_y);
  }
  // The fields and grids must be read before this, while the dialog is still loaded.
  gk::WDialogUnload(dialog_seq_selection);
  gk::InfoError(1);
  return status;
}

// The value and standard deviation of quantity k (from 1) in block b.
std::pair<float, float> seq_value(int k, int b) {
  // Quantities 1 to 5 lie at first + 4 to first + 8: temperature, global chi squared, then three
  // lines of the first phase. Every phase takes three lines, so the refined parameters start after
  // all of them. With two phases, quantity 6 is at first + 12, past the second phase's lines at
  // first + 9 to first + 11.
  const auto& s = Seq_Selection;
  const auto& lines = Generic_Graph_Data.file_lines;
  const auto [first, last] = s.seq_blocks[static_cast<std::size_t>(b)];
  const int line = k <= 5 ? first + k + 3 : first + 3 * s.n_phases + k;
  // A line outside the block or the file gives a zero value and a zero deviation instead of
  // borrowing a number from the next block.
  if (line < first || line > last || line > static_cast<int>(lines.size())) return {0.0f, 0.0f};
  const auto w = words_of(lines[static_cast<std::size_t>(line - 1)]);
  // The word index counts from 0 and a missing word reads as 0. Temperature is the third word of
  // its line and chi squared the second, both without a deviation; the other quantities have the
  // value third and the deviation fourth.
  const auto word = [&](std::size_t n) { return n < w.size() ? real_of(w[n]) : 0.0f; };
  if (k == 1) return {word(2), 0.0f};
  if (k == 2) return {word(1), 0.0f};
  return {word(2), word(3)};
}

// ---- drawing

const Profile_Style& curve_style(int k) {
  // The styles repeat when there are more curves, or pie sectors, than style rows.
  return Plot_Preferences.profiles[static_cast<std::size_t>(k % profile_style_rows)];
}

// Kept within 0 and max_generic_curves because the result is used to index the per-curve arrays.
int plotted_curves() { return std::clamp(Generic_Graph_Data.n_plots, 0, max_generic_curves); }
// Kept within the table's rows, so that loops over a curve's points neither leave the tables nor
// run into the next curve.
int points_of(int k) {
  const auto& g = Generic_Graph_Data;
  return std::clamp(g.n_points[static_cast<std::size_t>(k)], 0, g.rows);
}
int largest_points() {
  int n = 0;
  for (int k = 0; k < plotted_curves(); ++k) n = std::max(n, points_of(k));
  return n;
}

void set_text(const Text_Style& t) {
  gk::IGrColourRGB(t.colour);
  gk::IGrCharSize(Text_Width(t.size), Text_Height(t.size));
}

void set_scale_text(const Scale_Style& t) {
  gk::IGrColourRGB(t.colour);
  gk::IGrCharSize(Text_Width(t.size), Text_Height(t.size));
}

// A title at position 1 is not drawn. Call this after the area and, where there are scales, after
// IPgUnits, since the scales are numbered from those units. With `axes` false the caller gets the
// title alone, as the pie and polar plots need.
void title_and_axes(bool axes) {
  const auto& g = Generic_Graph_Data;
  const auto& prefs = Plot_Preferences;
  if (prefs.title.position != 1) {
    set_text(prefs.title);
    gk::IPgTitle(std::string(trimmed(g.graph_title)), frame::justification(prefs.title.position));
  }
  if (!axes) return;
  set_text(prefs.x_label);
  gk::IPgXLabel(std::string(trimmed(g.legend_x)), frame::justification(prefs.x_label.position));
  set_text(prefs.y_label);
  gk::IPgYLabelPosition(std::string(trimmed(g.legend_y)), frame::y_label_position(prefs.y_label.position));
  gk::IGrColourRGB(rgb(0, 0, 0));
  // The double width is meant for the border alone and is put back before the scales are drawn,
  // because the kit keeps a line width until it is changed.
  gk::IGrLineWidth(2.0f);
  gk::IPgBorder();
  gk::IGrLineWidth(1.0f);
  set_scale_text(prefs.x_scale);
  gk::IPgXScale("NT");
  set_scale_text(prefs.y_scale);
  gk::IPgYScale("NT");
}

bool any_legend() {
  const auto& g = Generic_Graph_Data;
  return std::any_of(g.show_legend.begin(), g.show_legend.end(), [](bool b) { return b; });
}

// One flagged curve is enough to show the box, and the box then lists every entry, flagged or not.
// `entries` is the number of curves, but for a pie it is the number of sectors, whose labels share
// the curve_legend array.
void legend_box(int entries) {
  const auto& g = Generic_Graph_Data;
  if (!any_legend() || entries < 1) return;
  const auto& prefs = Plot_Preferences;
  gk::IGrCharSize(Text_Width(prefs.legend_size), Text_Height(prefs.legend_size));
  gk::IGrColourRGB(rgb(0, 0, 0));
  std::vector<std::string> texts;
  for (int k = 0; k < std::min(entries, max_generic_curves); ++k)
    texts.emplace_back(trimmed(g.curve_legend[static_cast<std::size_t>(k)]));
  gk::IPgKeyAll(texts, 0.85f, 0.5f, 0.95f, 0.85f);
}

// The arguments come as both x limits, then both y limits, whereas IPgArea takes them as corners;
// keep the reordering when you touch either side.
void plot_area(float x1, float x2, float y1, float y2) {
  gk::IGrArea(0.0f, 0.0f, 1.0f, 1.0f);
  gk::IGrUnits(0.0f, 0.0f, 1.0f, 1.0f);
  gk::IPgArea(x1, y1, x2, y2);
  gk::IPgClipRectangle("P");
}

// plot_frame is stored as left, bottom, right, top, hence the index order 0, 2, 1, 3.
void shared_plot_area() {
  const auto& f = Plot_State.plot_frame;
  plot_area(f[0], f[2], f[1], f[3]);
}

// Copies n entries of curve k, by the same index rule as set_value. The result has n entries even
// where the table is shorter, with zeros for the rest, so the x, y and deviation vectors of a
// curve always match in length.
std::vector<float> curve_column(const std::vector<float>& table, int k, int n) {
  const auto& g = Generic_Graph_Data;
  std::vector<float> v(static_cast<std::size_t>(std::max(0, n)), 0.0f);
  for (int i = 0; i < n; ++i) {
    const auto index = static_cast<std::size_t>(i) + static_cast<std::size_t>(g.rows) * static_cast<std::size_t>(k);
    if (index < table.size()) v[static_cast<std::size_t>(i)] = table[index];
  }
  return v;
}

// The output device must have been chosen with IGrHardCopySelect before this. An empty name is
// used for the printer.
void hard_copy_into(const std::string& file) {
  Hard_Copy_Page(file, [] { Redraw_Generic_Graphic(); }, [] { Redraw_Generic_Graphic(); });
}

// The reader of the file's extension (".gdf", ".seq"; another is refused).
void read_by_extension(const std::string& path, bool reread, int& status) {
  // `reread` matters to .seq files only; a .gdf file is read from disk again each time.
  const std::string ext = extension_of(path);
  if (ext == ".gdf") {
    Read_Gdf_File(path, status);
  } else if (ext == ".seq") {
    Read_Seq_File(path, reread, status);
  } else {
    error_box(incompatible);
    status = 1;
  }
}

// Used when the window is resized or uncovered. A .gdf read that fails after its curve count was
// stored sets n_plots to 0, so the next such message shows the welcome page and not half-read
// curves.
void draw_window() {
  if (Generic_Graph_Data.n_plots < 1)
    Draw_Generic_Welcome();
  else
    Redraw_Generic_Graphic();
}

}  // namespace

// ---------------------------------------------------------------------------
// The mode.

void Reset_Generic_Graphics() {
  // Clears whatever drawing target is selected, so select the window first. The tables, the file's
  // lines and the .seq selection are not touched here; the clear command empties the last two
  // itself.
  auto& g = Generic_Graph_Data;
  gk::IGrArea(0.0f, 0.0f, 1.0f, 1.0f);
  gk::IGrUnits(0.0f, 0.0f, 1.0f, 1.0f);
  gk::IGrAreaClear();
  g.plot_type = "polyl";
  clear_flags();
  for (auto& legend : g.curve_legend) legend.clear();
  g.n_plots = 0;
  g.n_points.fill(0);
  g.graph_title.clear();
  g.legend_x.clear();
  g.legend_y.clear();
  g.graph_file.clear();
}

void Draw_Generic_Welcome() {
  const auto& about = Startup_Config.about;
  gk::IGrSelect(gk::DrawWin, Generic_Graph_Data.window_handle);
  gk::IGrArea(0.0f, 0.0f, 1.0f, 1.0f);
  gk::IGrUnits(0.0f, 0.0f, 1.0f, 1.0f);
  gk::IGrAreaClear();
  gk::IGrColour("Blue");
  gk::IGrCharJustify('C');
  gk::IGrCharFont(101);
  gk::IGrCharSize(0.05f, 0.07f);
  gk::IGrCharOut(0.5f, 0.6f, std::string(trimmed(about.program)));
  gk::IGrCharSize(0.02f, 0.04f);
  gk::IGrCharOut(0.5f, 0.5f, "Generic Graphics Mode");
  gk::IGrCharSize(0.015f, 0.03f);
  gk::IGrCharOut(0.5f, 0.2f, std::string(trimmed(about.version)) + "  " + std::string(trimmed(about.date)));
  // Font and justification stay set in the kit, so they go back to their defaults for the text
  // drawn next.
  gk::IGrCharFont(0);
  gk::IGrCharJustify('L');
  gk::InfoError(1);
}

// The names compared here are the five letters the .gdf reader keeps, or those seq_dialog sets.
// With another type nothing is drawn and the window is not even cleared.
void Redraw_Generic_Graphic() {
  const std::string type(trimmed(Generic_Graph_Data.plot_type));
  if (type == "polyl" || type == "scatt")
    Plot_Generic_XY();
  else if (type == "histo")
    Plot_Generic_Histogram();
  else if (type == "polar")
    Plot_Generic_Polar();
  else if (type == "piech")
    Plot_Generic_Pie();
  gk::InfoError(1);
}

void Open_Generic_File(int& status) {
  auto& g = Generic_Graph_Data;
  status = 0;
  std::string directory;
  gk::IOsDirName(directory);
  std::string name = directory + gk::InfoOpSystemSeparator() + ".gdf";
  gk::WSelectFile("Generic Data Files|*.gdf;*.seq|", gk::LoadDialog | gk::PromptOn, name, "Generic Data Files");
  if (gk::WInfoDialog(gk::ExitButtonCommon) != gk::CommonOK) {
    status = 1;
    return;
  }
  // The name is stored before the file is read, so the redraw command tries the same file again
  // even after a failed read.
  g.graph_file = name.substr(0, 255);
  read_by_extension(g.graph_file, true, status);
}

// On return, status 0 means done, 1 that a file was not chosen or not read, and -1 that the window
// is closed and the loop in GenericGraphics_Main must end.
void GenericGraphics_Handler(int command, int& status) {
  auto& g = Generic_Graph_Data;
  status = 0;
  switch (command) {
    case 40195: Export_Generic_Graphic("ps"); break;
    case 40196: Export_Generic_Graphic("emf"); break;
    // Redraws the current file, or asks for one when there is none. With reread false a .seq file
    // goes straight to its selection dialog using the blocks already parsed, while a .gdf file
    // picks up changes made on disk.
    case 40198: {
      if (trimmed(g.graph_file).empty())
        Open_Generic_File(status);
      else
        read_by_extension(g.graph_file, false, status);
      if (status == 0) Redraw_Generic_Graphic();
      break;
    }
    case 40200:
      Open_Generic_File(status);
      if (status == 0) Redraw_Generic_Graphic();
      break;
    case 40201: Print_Generic_Graphic(); break;
    case 40203:
      g.file_lines.clear();
      Seq_Selection = Seq_Selection_Type{};
      // The window is selected before the reset because Reset_Generic_Graphics clears the selected
      // target.
      gk::IGrSelect(gk::DrawWin, g.window_handle);
      Reset_Generic_Graphics();
      Draw_Generic_Welcome();
      break;
    case 40205:
      g.file_lines.clear();
      Seq_Selection = Seq_Selection_Type{};
      gk::WindowCloseChild(g.window_handle);
      status = -1;
      break;
    case 40206:
      Preferences_Dialog(g.window_handle);
      // The preferences dialog may leave another window selected, so both the window and the
      // drawing target are set again.
      gk::WindowSelect(g.window_handle);
      gk::IGrSelect(gk::DrawWin, g.window_handle);
      break;
    default: break;
  }
  gk::InfoError(1);
}

void GenericGraphics_Main(bool open_at_once) {
  auto& g = Generic_Graph_Data;
  int handle = 0;
  gk::WindowOpenChild(handle, 0, 0, 0, 1000, 600, "Generic Graphics on Vantor", generic_menu, generic_toolbar);
  // The whole record is replaced, which also wipes the handle; it must therefore be stored after
  // this line and not before.
  g = Generic_Graph_Data_Type{};
  g.window_handle = handle;
  gk::WindowSelect(handle);
  gk::IGrSelect(gk::DrawWin, handle);
  Reset_Generic_Graphics();
  if (!open_at_once) {
    Draw_Generic_Welcome();
  } else {
    int status = 0;
    Open_Generic_File(status);
    if (status == 0) Redraw_Generic_Graphic();
  }
  for (;;) {
    // Selected anew on every turn, because a command handled in the last turn may have moved the
    // drawing target.
    gk::IGrSelect(gk::DrawWin, handle);
    int kind = 0;
    gk::Win_Message m;
    gk::WMessage(kind, m);
    if (kind == gk::MenuSelect) {
      int status = 0;
      GenericGraphics_Handler(m.value1, status);
      // The handler has already closed the window at this point, so unlike the close request below
      // this way out must not close it again.
      if (status == -1) break;
    } else if ((kind == gk::Resize || kind == gk::Expose) && m.win == handle) {
      draw_window();
    } else if (kind == gk::CloseRequest && m.win == handle) {
      gk::WindowCloseChild(handle);
      break;
    }
  }
  // The handle is dropped and drawing goes back to the main window, since the child window no
  // longer exists on either way out of the loop.
  g.window_handle = 0;
  gk::WindowSelect(gk::MainWindow);
  gk::IGrSelect(gk::DrawWin, gk::MainWindow);
  gk::InfoError(1);
}

// ---------------------------------------------------------------------------
// The generic data file.

void Read_Gdf_File(const std::string& path, int& status) {
  // Status stays 1 until the last line, so every early return reports a failure. The reader works
  // in two passes over the blocks: the first finds the longest curve to size the tables, the
  // second fills them.
  auto& g = Generic_Graph_Data;
  status = 1;
  const auto fail = [&](const std::string& text) {
    // The record counts as empty until a read succeeds: its counts may no
    // longer match its tables.
    g.n_plots = 0;
    error_box(text);
  };
  std::vector<std::string> lines;
  if (!read_lines(path, lines)) {
    error_box("No lines could be read");
    return;
  }
  g.file_lines = lines;
  const int n = static_cast<int>(lines.size());
  g.graph_title = key_text(lines, 1, n, "TITLE");
  const auto plots = key_values(lines, 1, n, "N_PLOTS");
  g.legend_x = key_text(lines, 1, n, "LEGEND_X");
  g.legend_y = key_text(lines, 1, n, "LEGEND_Y");
  {
    // The plot type: its first seven letters, lower-cased, the first five
    // kept; without the keyword the type read before stays.
    std::string type;
    // `at` goes in as 0 and comes back above 0 when the keyword was found; that, and not an empty
    // text, decides whether the type changes.
    int at = 0;
    su::read_key_str(lines, at, n, "PLOT_TYPE", type);
    if (at > 0) {
      // "Histogram" becomes "histogr" and then "histo"; "Scatter" becomes "scatt". These five
      // letters are what Redraw_Generic_Graphic compares.
      const std::string seven = su::l_case(su::left_adjusted(type)).substr(0, 7);
      g.plot_type = std::string(trimmed(seven.substr(0, 5)));
    }
  }
  if (plots.size() != 1) {
    error_box("Error reading the number of Plots!");
    return;
  }
  g.n_plots = static_cast<int>(plots[0]);
  if (g.n_plots < 1) {
    fail("Number of plots to draw is zero!");
    return;
  }
  // The blocks: "{/" opens the next, "/}" closes the one opened last.
  std::vector<std::pair<int, int>> blocks;
  // A second "/}" before the next "{/" moves the end of the same block further down. One that
  // comes before any "{/" is ignored.
  for (int i = 1; i <= n; ++i) {
    const std::string l = su::left_adjusted(lines[static_cast<std::size_t>(i - 1)]);
    if (l.rfind("{/", 0) == 0)
      blocks.emplace_back(i, 0);
    else if (l.rfind("/}", 0) == 0 && !blocks.empty())
      blocks.back().second = i;
  }
  int complete = 0;
  // Counting stops at the first block left open, so when the count equals n_plots the first
  // n_plots blocks are all closed, and the loops below may index them without another check. Three
  // plots announced with two closed blocks are refused.
  for (const auto& [first, last] : blocks) {
    if (first == 0 || last == 0) break;
    if (first < last) ++complete;
  }
  if (g.n_plots > max_generic_curves || static_cast<int>(blocks.size()) > max_generic_curves ||
      complete != g.n_plots) {
    fail("Plot information incompatible with the number of curves!");
    return;
  }
  int largest = 0;
  // With curves of 50, 120 and 80 points the tables get 120 rows and 360 entries. A block without
  // a usable N_POINTS is skipped here and refused in the second pass.
  for (int k = 0; k < g.n_plots; ++k) {
    const auto [first, last] = blocks[static_cast<std::size_t>(k)];
    const auto v = key_values(lines, first, last, "N_POINTS");
    if (v.size() == 1) largest = std::max(largest, static_cast<int>(v[0]));
  }
  if (largest <= 0) {
    fail("Error reading the maximum points for curves!");
    return;
  }
  new_tables(largest, g.n_plots);
  clear_flags();
  const bool pie = trimmed(g.plot_type) == "piech";
  for (int k = 0; k < g.n_plots; ++k) {
    const auto [first, last] = blocks[static_cast<std::size_t>(k)];
    // The legend: the "{/" line less its first word.
    std::string rest = su::left_adjusted(lines[static_cast<std::size_t>(first - 1)]);
    // "{/ Sample A" leaves "Sample A", of which up to 40 characters are kept. In a pie file these
    // texts are overwritten by the sector labels below.
    su::cutst(rest);
    g.curve_legend[static_cast<std::size_t>(k)] = left_trimmed(rest).substr(0, 40);
    int points_line = 0;
    const auto v = key_values(lines, first + 1, last - 1, "N_POINTS", &points_line);
    // The upper limit protects the table layout: a count above the rows would write into the next
    // curve's entries. It is tested again because this search leaves out the block's first and
    // last lines, which the first pass included.
    if (v.size() != 1 || v[0] < 0.0f || static_cast<int>(v[0]) > largest) {
      fail("Error in the number of points for this data set");
      return;
    }
    const int npts = static_cast<int>(v[0]);
    g.n_points[static_cast<std::size_t>(k)] = npts;
    for (int i = 0; i < npts; ++i) {
      const int line = points_line + 1 + i;
      if (line > n) {
        fail("Error reading data!");
        return;
      }
      const std::string& text = lines[static_cast<std::size_t>(line - 1)];
      if (pie) {
        // A copy is needed because INextReal takes each number off the front of the string; what
        // remains holds the label. "1 25.0 Quartz" gives x = 1, y = 25 and the label "Quartz".
        std::string item = text;
        float x = 0.0f, y = 0.0f;
        gk::INextReal(item, x);
        // The error state is read after each number, so that a failure on the first is not hidden
        // by a good second one.
        const bool x_read = gk::InfoError(1) == gk::ErrNone;
        gk::INextReal(item, y);
        const bool y_read = gk::InfoError(1) == gk::ErrNone;
        if (!x_read || !y_read) {
          fail("Error reading data!");
          return;
        }
        set_value(g.x_values, i, k, x);
        set_value(g.y_values, i, k, y);
        const auto label = words_of(item);
        // Indexed by the point and not by the curve, because each point of a pie is a sector with
        // its own legend. Sectors beyond max_generic_curves are still stored but get no label.
        if (i < max_generic_curves) g.curve_legend[static_cast<std::size_t>(i)] = label.empty() ? "" : label[0].substr(0, 40);
      } else {
        std::array<float, 40> values{};
        std::array<int, 40> ints{};
        int count = 0;
        su::getnum(text, values, ints, count);
        if (count < 1) {
          fail("Error reading data!");
          return;
        }
        set_value(g.x_values, i, k, values[0]);
        // Missing columns count as 0: a line with "3.5" alone gives the point (3.5, 0) with
        // deviation 0.
        set_value(g.y_values, i, k, count >= 2 ? values[1] : 0.0f);
        set_value(g.e_values, i, k, count >= 3 ? values[2] : 0.0f);
      }
    }
    // Options may stand anywhere between the braces, and only a line's first word counts, cut to
    // seven letters. So "Scattering" is accepted as "scatter", but "markers" is not "marker" and
    // has no effect.
    for (int line = first + 1; line < last; ++line) {
      const std::string option(
          trimmed(su::l_case(su::left_adjusted(lines[static_cast<std::size_t>(line - 1)])).substr(0, 7)));
      const auto word = option.substr(0, option.find(' '));
      const auto at = static_cast<std::size_t>(k);
      if (word == "marker") g.show_marker[at] = true;
      // Scatter turns the markers on as well; Plot_Generic_XY then draws the curve without a
      // regular line style.
      if (word == "scatter") g.show_marker[at] = g.show_scatter[at] = true;
      if (word == "errbar") g.show_errbar[at] = true;
      if (word == "legend") g.show_legend[at] = true;
    }
  }
  status = 0;
}

// ---------------------------------------------------------------------------
// The sequential-result file.

void Read_Seq_File(const std::string& path, bool reread, int& status) {
  // With reread true the file is parsed and the selection starts afresh; with false the lines,
  // names and picks of the last read are reused. Either way the dialog follows, and status becomes
  // 0 only when curves have been stored.
  auto& g = Generic_Graph_Data;
  auto& s = Seq_Selection;
  status = 1;
  if (reread) {
    std::vector<std::string> lines;
    if (!read_lines(path, lines)) {
      error_box("No lines could be read");
      return;
    }
    // The lines must stay in the record, because seq_value takes its numbers from them after the
    // dialog and on later calls without a reread.
    g.file_lines = lines;
    const int n = static_cast<int>(lines.size());
    std::vector<int> starts;
    for (int i = 1; i <= n; ++i)
      if (su::l_case(su::left_adjusted(lines[static_cast<std::size_t>(i - 1)]).substr(0, 7)) == "new_ref")
        starts.push_back(i);
    s.n_blocks = static_cast<int>(starts.size());
    if (s.n_blocks == 0) {
      error_box("No Sequential Blocks was found!");
      return;
    }
    s.seq_blocks.clear();
    // A block runs to the line before the next one starts, and the last runs to the end of the
    // file. Starts at 1, 41 and 81 in 120 lines give 1-40, 41-80 and 81-120.
    for (std::size_t b = 0; b < starts.size(); ++b)
      s.seq_blocks.emplace_back(starts[b], b + 1 < starts.size() ? starts[b + 1] - 1 : n);
    const auto [first, last] = s.seq_blocks.front();
    // A title already in the record is kept; the block's own is used only when there is none.
    if (trimmed(g.graph_title).empty()) g.graph_title = key_text(lines, first, last, "NEW_REFINEMENT");
    const auto numpar = key_values(lines, first, last, "NUMPAR");
    if (numpar.size() != 1 || numpar[0] < 0.0f) {
      error_box("Error reading the number of Parameters!");
      return;
    }
    // The keyword must be there with one number, but the number itself is not used.
    if (key_values(lines, first, last, "N_PATT").size() != 1) {
      error_box("Error reading the number of Patterns!");
      return;
    }
    const auto nphase = key_values(lines, first, last, "NPHASE");
    if (nphase.size() != 1 || nphase[0] < 0.0f) {
      error_box("Error reading the number of Phases!");
      return;
    }
    const int npar = static_cast<int>(numpar[0]);
    s.n_phases = static_cast<int>(nphase[0]);
    // Five fixed quantities come before the refined parameters: temperature, chi squared and three
    // of the first phase. With 12 parameters there are 17 names, and parameter 1 is name 6.
    // seq_value counts quantities in this same order, so change both together.
    s.param_names.assign(static_cast<std::size_t>(npar + 5), std::string());
    s.n_names = npar + 5;
    s.param_names[0] = "Temperature";
    s.param_names[1] = "Global Chi**2";
    int anchor = 0;
    key_values(lines, first, last, "GLOBAL_CHI_2", &anchor);
    if (anchor == 0) anchor = first;
    // A line is accepted only with exactly four words, of which the second is the name. seq_value
    // later reads the third and fourth as value and deviation, so this check covers those too,
    // though for the first block only.
    const auto four_words = [&](int line, std::string& name) {
      if (line < 1 || line > last) return false;
      const auto w = words_of(lines[static_cast<std::size_t>(line - 1)]);
      if (w.size() != 4) return false;
      name = w[1];
      return true;
    };
    for (int p = 1; p <= 3; ++p) {
      std::string name;
      if (!four_words(anchor + p, name)) {
        error_box("Error reading the Phase Parameters!");
        return;
      }
      // The name ends before its colon, and is kept whole without one. The entries filled are 2 to
      // 4, behind temperature and chi squared.
      s.param_names[static_cast<std::size_t>(p + 1)] = name.substr(0, name.find(':'));
    }
    for (int k = 1; k <= npar; ++k) {
      std::string name;
      // The three lines of every phase are stepped over, not just those of the first. With two
      // phases, parameter 1 is on line anchor + 7.
      if (!four_words(anchor + 3 * s.n_phases + k, name)) {
        error_box("Error reading the Plot Parameters!");
        return;
      }
      s.param_names[static_cast<std::size_t>(k + 4)] = name.substr(0, 50);
    }
    // Every block is read in block 1's layout: each must hold its lines.
    const int layout = anchor - first + 3 * s.n_phases + npar;
    for (const auto& [bf, bl] : s.seq_blocks)
      if (bf + layout > bl) {
        error_box("Error reading the Plot Parameters!");
        return;
      }
    for (auto* column : {&s.select_x, &s.select_y, &s.select_e, &s.select_m, &s.select_l})
      column->assign(static_cast<std::size_t>(s.n_names), 0);
    // Temperature is offered as the X quantity until the user picks another.
    s.select_x[0] = 1;
  }
  // Reached without a reread as well, when no blocks have been parsed yet.
  if (s.n_blocks < 1 || s.n_names < 1) {
    error_box("No Sequential Blocks was found!");
    return;
  }
  // Cancel returns before the curves and tables are touched, so the graphic shown before can still
  // be redrawn.
  if (seq_dialog() != 0) return;

  // The X quantity: the first name whose X box is set; with none, the block
  // number.
  int kx = 0;
  for (int k = 1; k <= s.n_names; ++k)
    if (s.select_x[static_cast<std::size_t>(k - 1)]) {
      kx = k;
      break;
    }
  int curves = 0;
  for (int v : s.select_y) curves += v != 0;
  curves = std::min(curves, max_generic_curves);
  if (curves == 0) return;  // nothing to draw: status 1
  // Each block gives one point to every curve, so all curves have n_blocks points.
  g.n_plots = curves;
  g.n_points.fill(s.n_blocks);
  new_tables(s.n_blocks, curves);
  for (int b = 0; b < s.n_blocks; ++b) {
    // All curves share the same X. Without an X quantity the blocks are numbered from 1.
    const float x = kx > 0 ? seq_value(kx, b).first : static_cast<float>(b + 1);
    for (int k = 0; k < curves; ++k) set_value(g.x_values, b, k, x);
  }
  clear_flags();
  int j = 0;
  // k runs over the quantities and j over the curves, and j advances only on a picked quantity:
  // picks 3 and 7 become curves 0 and 1. Picks beyond the curve limit are left out.
  for (int k = 1; k <= s.n_names && j < curves; ++k) {
    const auto at = static_cast<std::size_t>(k - 1);
    if (!s.select_y[at]) continue;
    const auto curve = static_cast<std::size_t>(j);
    g.show_legend[curve] = s.select_l[at] != 0;
    g.show_marker[curve] = s.select_m[at] != 0;
    g.show_errbar[curve] = s.select_e[at] != 0;
    g.curve_legend[curve] = std::string(trimmed(s.param_names[at])).substr(0, 40);
    for (int b = 0; b < s.n_blocks; ++b) {
      const auto [value, sigma] = seq_value(k, b);
      set_value(g.y_values, b, j, value);
      set_value(g.e_values, b, j, sigma);
    }
    ++j;
  }
  status = 0;
}

// ---------------------------------------------------------------------------
// Drawing.

void Plot_Generic_XY() {
  // The order of calls matters: new graph, area, units, axes, and then for each curve its style
  // and marker before its points.
  const auto& g = Generic_Graph_Data;
  const int n = plotted_curves();
  gk::IGrAreaClear();
  gk::IPgNewGraph(gk::PgLineGraph, n, largest_points());
  shared_plot_area();
  // The limits start inside out, so the first point replaces all four. If they are still inside
  // out after the loop there was no point, and the range becomes zero.
  float xmin = std::numeric_limits<float>::max(), xmax = -xmin, ymin = xmin, ymax = -xmin;
  bool errbars = false;
  for (int k = 0; k < n; ++k) {
    errbars = errbars || g.show_errbar[static_cast<std::size_t>(k)];
    for (int i = 0; i < points_of(k); ++i) {
      xmin = std::min(xmin, g.x(i, k));
      xmax = std::max(xmax, g.x(i, k));
      ymin = std::min(ymin, g.y(i, k));
      ymax = std::max(ymax, g.y(i, k));
    }
  }
  if (xmin > xmax) xmin = xmax = ymin = ymax = 0.0f;
  if (errbars) {
    float widest = 0.0f;
    // The largest deviation of the whole table widens both ends, even when its own curve shows no
    // bars. The bars reach half a deviation to each side, so they fit: y = 100 with e = 10 is
    // drawn from 95 to 105.
    for (float e : g.e_values) widest = std::max(widest, std::fabs(e));
    ymin -= widest;
    ymax += widest;
  }
  gk::IPgUnits(xmin, ymin, xmax, ymax);
  title_and_axes(true);
  for (int k = 0; k < n; ++k) {
    const auto at = static_cast<std::size_t>(k);
    const Profile_Style& style = curve_style(k);
    const bool markers = g.show_marker[at] || g.show_scatter[at];
    // The kit numbers its curves from 1, hence k + 1 here and in the calls that follow.
    gk::IPgStyle(k + 1, markers ? gk::PgMarkerFlag : 0, g.show_scatter[at] ? -1 : frame::kit_line(style.line_style), 0,
                 style.line_colour, style.marker_colour);
    gk::IPgMarker(k + 1, frame::kit_marker(style.marker_type));
    gk::IGrLineWidth(static_cast<float>(std::clamp(style.pitch, 1, 5)));
    const int m = points_of(k);
    const auto x = curve_column(g.x_values, k, m), y = curve_column(g.y_values, k, m);
    // Markers take their size from the character size, which the axis texts have changed, so it is
    // set again before the points are drawn.
    if (markers) gk::IGrCharSize(Text_Width(style.marker_size), Text_Height(style.marker_size));
    gk::IPgXYPairs(x, y, k + 1);
    if (g.show_errbar[at]) {
      const auto e = curve_column(g.e_values, k, m);
      std::vector<float> low(x.size()), high(x.size());
      for (std::size_t i = 0; i < x.size(); ++i) {
        low[i] = y[i] - 0.5f * e[i];
        high[i] = y[i] + 0.5f * e[i];
      }
      gk::IPgErrorBars(x, low, high, k + 1);
    }
    gk::IGrLineWidth(1.0f);
  }
  legend_box(n);
}

void Plot_Generic_Histogram() {
  const auto& g = Generic_Graph_Data;
  const int n = plotted_curves(), rows = largest_points();
  gk::IGrAreaClear();
  gk::IPgNewGraph(gk::PgHistogram, n, rows);
  shared_plot_area();
  // The ranges over the whole tables, the zeros after a curve's points too.
  const auto [x0, x1] = g.x_values.empty() ? std::pair{0.0f, 0.0f}
                                           : std::pair{*std::min_element(g.x_values.begin(), g.x_values.end()),
                                                       *std::max_element(g.x_values.begin(), g.x_values.end())};
  const auto [y0, y1] = g.y_values.empty() ? std::pair{0.0f, 0.0f}
                                           : std::pair{*std::min_element(g.y_values.begin(), g.y_values.end()),
                                                       *std::max_element(g.y_values.begin(), g.y_values.end())};
  // Zero is always included at the bottom so that bars stand on it: a lowest value of 12 gives a
  // range from 0, one of -3 a range from -3.
  gk::IPgUnits(x0, std::min(0.0f, y0), x1, y1);
  title_and_axes(true);
  for (int k = 0; k < n; ++k) {
    const int colour = curve_style(k).line_colour;
    gk::IPgStyle(k + 1, 0, gk::SolidLine, 1, colour, colour);
    // One bar per entry, spread evenly over the range.
    std::vector<float> x(static_cast<std::size_t>(rows));
    // The stored x values supply only the range; the bars sit at the middle of equal steps. Five
    // bars over 0 to 10 are placed at 1, 3, 5, 7 and 9.
    for (int i = 0; i < rows; ++i)
      x[static_cast<std::size_t>(i)] = x0 + (static_cast<float>(i) + 0.5f) * (x1 - x0) / static_cast<float>(std::max(1, rows));
    // Each curve passes the same number of entries as the longest, with zeros after its own
    // points, to match the length of x.
    gk::IPgHistogram(x, curve_column(g.y_values, k, rows), k + 1);
  }
  legend_box(n);
}

void Plot_Generic_Polar() {
  const auto& g = Generic_Graph_Data;
  const int n = plotted_curves();
  gk::IGrAreaClear();
  gk::IPgNewGraph(gk::PgPolarGraph, n, largest_points());
  plot_area(0.1f, 0.8f, 0.1f, 0.8f);
  // The x values are the radii, and the largest sets a range symmetric about zero, which puts the
  // origin in the middle of the square area. Starting from 0 keeps negative radii out of the
  // range.
  float rmax = 0.0f;
  for (float r : g.x_values) rmax = std::max(rmax, r);
  gk::IPgUnits(-rmax, -rmax, rmax, rmax);
  title_and_axes(false);
  set_scale_text(Plot_Preferences.x_scale);
  gk::IPgXScale("NT");
  gk::IPgYScale("NT");
  for (int k = 0; k < n; ++k) {
    const Profile_Style& style = curve_style(k);
    gk::IPgStyle(k + 1, gk::PgMarkerFlag, -1, 0, style.line_colour, style.marker_colour);
    gk::IPgMarker(k + 1, frame::kit_marker(style.marker_type));
    gk::IGrCharSize(Text_Width(style.marker_size), Text_Height(style.marker_size));
    const int m = points_of(k);
    gk::IPgPolar(curve_column(g.x_values, k, m), curve_column(g.y_values, k, m), k + 1);
  }
  legend_box(n);
}

// Only the first curve is drawn. Its y values are the sector sizes and its x values are not used;
// without curves the chart has no sectors.
void Plot_Generic_Pie() {
  const auto& g = Generic_Graph_Data;
  gk::IGrAreaClear();
  const int m = plotted_curves() >= 1 ? points_of(0) : 0;
  gk::IPgNewGraph(gk::PgPieChart, m, 1);
  plot_area(0.2f, 0.8f, 0.2f, 0.8f);
  title_and_axes(false);
  // Each sector in the colour of the curve styles in turn.
  for (int k = 0; k < m; ++k) {
    const int colour = curve_style(k).line_colour;
    gk::IPgStyle(k + 1, 0, gk::SolidLine, 1, colour, colour);
  }
  gk::IPgPieChart(curve_column(g.y_values, 0, m));
  legend_box(m);
}

// The printer has to be selected before the page is drawn; cancelling the options dialog leaves
// without printing.
void Print_Generic_Graphic() {
  gk::WHardcopyOptions();
  if (gk::WInfoDialog(gk::ExitButtonCommon) != gk::CommonOK) return;
  gk::IGrHardCopySelect(1, gk::HardCopyPrinter);
  gk::IGrHardCopyOptions(5, 1);
  hard_copy_into("");
}

void Export_Generic_Graphic(const std::string& format) {
  std::string name;
  gk::WSelectFile("Graphic Plot File|*.ps; *.emf|", gk::SaveDialog | gk::PromptOn, name, "Export Graphics Files");
  if (gk::WInfoDialog(gk::ExitButtonCommon) != gk::CommonOK || trimmed(name).empty()) return;
  // The menu command decides the format, not the name typed: "plot.ps" exported as "emf" is
  // written to "plot.emf".
  const std::string file = Replace_Extension(name, format);
  if (format == "emf") {
    gk::IGrHardCopySelect(1, gk::HardCopyMetafile);
    gk::IGrHardCopyOptions(27, 2);
  } else {
    // Every format other than "emf" ends up here.
    gk::IGrHardCopySelect(1, gk::HardCopyPostScript);
  }
  gk::IGrHardCopyOptions(5, 1);
  hard_copy_into(file);
}

}  // namespace vantor2006
