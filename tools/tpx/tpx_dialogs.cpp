// The toolbar's dialogs with loops of their own: the settings dialog 108,
// the dimension file pradex.dim with dialog 101, and the script dialog 103.
#include <algorithm>  // min
#include <array>
#include <cstdio>  // std::snprintf
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "tpx.h"
#include "tlvr_fixed_text.h"
#include "tlvr_gui_kit.h"
#include "tlvr_message_boxes.h"
#include "tlvr_string_utilities_dimension.h"  // read_dimension_limits

namespace tpx {

namespace gk = tlvr::gui_kit;
namespace su = tlvr::string_utilities;
using tlvr::text::cut_to;
using tlvr::text::trimmed;

namespace {

// ---- settings dialog 108
constexpr int field_editor = 1014;
constexpr int field_browser = 1015;
constexpr int field_vesta = 1053;
constexpr int field_pdf = 1001;
constexpr int field_ps = 1003;
constexpr std::array<int, 3> field_tool_path{1005, 1020, 1024};
constexpr std::array<int, 3> field_tool_label{1019, 1023, 1027};
constexpr int box_on_top = 1032;
constexpr int box_fourier = 1011;
constexpr int box_px_studio = 1029;
constexpr int box_vesta = 1031;
constexpr int box_vantor = 1028;
constexpr int box_vantor_2006 = 1012;
constexpr int box_console = 1030;
constexpr int field_prefix = 1045;
constexpr int button_save = 1033;

// The Browse buttons: the field each fills and its picker's title.
struct Browse_Button {
  int button;
  int field;
  const char* title;
};
constexpr std::array<Browse_Button, 8> browse_buttons{{
    {1040, field_editor, "Select editor program"},
    {1041, field_browser, "Select browser program"},
    {1042, field_pdf, "Select PDF viewer program"},
    {1043, field_ps, "Select PostScript viewer program"},
    {1054, field_vesta, "Select VESTA program"},
    {1034, 1005, "Select external program #1"},
    {1035, 1020, "Select external program #2"},
    {1036, 1024, "Select external program #3"},
}};

std::string field_string(int field) {
  std::string text;
  gk::WDialogGetString(field, text);
  return std::string(trimmed(text));
}

bool checked(int field) {
  int on = 0;
  gk::WDialogGetCheckBox(field, on);
  return on != 0;
}

void fill_settings_dialog() {
  const Toolbar_Settings_Type& s = settings;
  gk::WDialogPutString(field_editor, std::string(trimmed(s.editor)));
  gk::WDialogPutString(field_browser, std::string(trimmed(s.browser)));
  gk::WDialogPutString(field_vesta, std::string(trimmed(s.vesta)));
  if (s.os_kind == "WIND")
    gk::WDialogFieldState(field_pdf, gk::FieldDisabled);
  else
    gk::WDialogPutString(field_pdf, std::string(trimmed(s.pdf_viewer)));
  gk::WDialogPutString(field_ps, std::string(trimmed(s.ps_viewer)));
  for (std::size_t i = 0; i < 3; ++i) {
    const bool defined = static_cast<int>(i) < s.external_count;
    gk::WDialogPutString(field_tool_path[i], defined ? std::string(trimmed(s.external[i].path)) : "");
    gk::WDialogPutString(field_tool_label[i], defined ? std::string(trimmed(s.external[i].label)) : "");
  }
  gk::WDialogPutCheckBox(box_on_top, s.behaviour == "onTop" ? 1 : 0);
  gk::WDialogPutCheckBox(box_fourier, s.run_fourier ? 1 : 0);
  gk::WDialogPutCheckBox(box_px_studio, s.run_px_studio ? 1 : 0);
  gk::WDialogPutCheckBox(box_vesta, s.run_vesta ? 1 : 0);
  gk::WDialogPutCheckBox(box_vantor, s.run_vantor ? 1 : 0);
  gk::WDialogPutCheckBox(box_vantor_2006, s.run_vantor_2006 ? 1 : 0);
  gk::WDialogPutCheckBox(box_console, s.console_engine ? 1 : 0);
  gk::WDialogPutString(field_prefix, std::string(trimmed(s.prefix)));
}

void read_settings_dialog() {
  Toolbar_Settings_Type& s = settings;
  s.editor = field_string(field_editor);
  s.browser = field_string(field_browser);
  s.vesta = field_string(field_vesta);
  s.pdf_viewer = s.os_kind == "WIND" ? std::string() : field_string(field_pdf);
  s.ps_viewer = field_string(field_ps);
  // Pairs with a blank path are dropped, so the later programs move up.
  s.external_count = 0;
  s.external = {};
  for (std::size_t i = 0; i < 3; ++i) {
    const std::string path = field_string(field_tool_path[i]);
    if (path.empty()) continue;
    External_Tool_Type& tool = s.external[static_cast<std::size_t>(s.external_count++)];
    tool.path = cut_to(path, external_path_width);
    tool.label = std::string(trimmed(cut_to(field_string(field_tool_label[i]), external_label_width)));
  }
  gk::WDialogSelect(dialog_settings);
  s.prefix = field_string(field_prefix);
  s.behaviour = checked(box_on_top) ? "onTop" : "Expose";
  s.run_fourier = checked(box_fourier);
  s.run_px_studio = checked(box_px_studio);
  s.run_vesta = checked(box_vesta);
  s.run_vantor = checked(box_vantor);
  s.run_vantor_2006 = checked(box_vantor_2006);
  s.console_engine = checked(box_console);
  s.engine = s.console_engine ? "px2k" : "wpx2k";
}

// A Browse button: the chosen program is stored at once and shown.
void browse_program(const Browse_Button& b) {
  if (b.field == field_pdf && settings.os_kind == "WIND") return;
  std::string chosen = field_string(b.field);
  gk::WSelectFile("Programs files|*.exe;*|", gk::LoadDialog | gk::PromptOn, chosen, b.title);
  gk::WDialogSelect(dialog_settings);
  if (gk::WInfoDialog(gk::ExitButtonCommon) != gk::CommonOK || trimmed(chosen).empty()) return;
  const std::string path(trimmed(chosen));
  Toolbar_Settings_Type& s = settings;
  switch (b.button) {
    case 1040: s.editor = path; break;
    case 1041: s.browser = path; break;
    case 1042: s.pdf_viewer = path; break;
    case 1043: s.ps_viewer = path; break;
    case 1054: s.vesta = path; break;
    default: {
      const std::size_t i = static_cast<std::size_t>(b.button - 1034);
      s.external[i].path = cut_to(path, external_path_width);
      if (static_cast<int>(i) == s.external_count) ++s.external_count;
      break;
    }
  }
  gk::WDialogPutString(b.field, path);
}

// Waits for a push button of the dialog; 0 when the window is closed.
int next_push_button(int dialog) {
  for (;;) {
    int kind = 0;
    gk::Win_Message m;
    gk::WMessage(kind, m);
    if (kind == gk::CloseRequest && m.win == gk::MainWindow) return 0;
    if (kind == gk::PushButton && m.win == dialog) return m.value1;
  }
}

// ---- dimension file
constexpr int field_max_point = 1048;
constexpr int field_max_reflx = 1049;
constexpr int field_max_param = 1050;
constexpr int field_max_overl = 1051;
constexpr int field_shorten = 1052;

// The lines of a new file, its values the engine's standard ones.
const std::array<std::string, 5> default_dimension_lines{
    "MaxPOINT  = 70000     ! Maximum number of data points per pattern",
    "MaxREFLX  = 20000     ! Maximum number of reflections",
    "MaxPARAM  =   500     ! Maximum number of free parameters",
    "MaxOVERL  =  2024     ! Maximum number of reflections contributing to a point",
    "shorten   =  0.7      ! Control the size of the window corresponding to the wpx2k program"};
constexpr float default_shorten = 0.7f;

bool read_real(const std::string& text, float& value) {
  const char* begin = text.c_str();
  while (*begin == ' ' || *begin == '\t') ++begin;
  char* end = nullptr;
  const float v = std::strtof(begin, &end);
  if (end == begin || (*end != '\0' && *end != ' ' && *end != '\t' && *end != ',' && *end != '!')) return false;
  value = v;
  return true;
}

// A value right-justified in a field of that width; asterisks when too wide.
std::string right_justified(const std::string& text, std::size_t width) {
  if (text.size() > width) return std::string(width, '*');
  return std::string(width - text.size(), ' ') + text;
}

std::string fixed_6_3(float value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.3f", static_cast<double>(value));
  return right_justified(buffer, 6);
}

std::string without_trailing_blanks(const std::string& line) { return std::string(trimmed(line)); }

// The line of limit k (0 to 3) with the new value: in its own columns
// when it has "=" and "!" with room for the value between them, else in
// the layout of the limit's default line, keeping the text after its own "!".
// The value is right-justified in seven columns, or written whole after a
// blank when wider.
std::string limit_line(const std::string& line, std::size_t k, int value) {
  const std::string digits = std::to_string(value);
  const std::string number = right_justified(digits, digits.size() < 7 ? 7 : digits.size() + 1);
  const std::size_t equal = line.find('=');
  const std::size_t bang = line.find('!');
  if (equal != std::string::npos && bang != std::string::npos && bang > equal &&
      bang - equal - 1 >= number.size() + 1) {
    // Columns after "=" up to two before "!" are blanked; the value fills the first ones.
    std::string out = line.substr(0, equal + 1) + number;
    out += std::string(bang - 1 - (equal + 1 + number.size()), ' ');
    out += line.substr(bang - 1);
    return out;
  }
  const std::string& model = default_dimension_lines[k];
  std::string comment = model.substr(model.find('!'));
  if (bang != std::string::npos) comment = line.substr(bang);
  return model.substr(0, 11) + number + "    " + comment;
}

// Writes limit k, which no line of the file gives, where the engine reads
// it: over the line of its own place when that is the limit's unreadable
// line; else after the last line of a file shorter than four lines; else, a
// named line, in the place of the first of the four lines that gives the
// engine nothing, that line moving to just after the fourth so that no line
// is lost and every limit line stays among the four.
void place_limit_line(std::vector<std::string>& lines, std::size_t k, int value) {
  const su::Dimension_Limits_Read read = su::read_dimension_limits(lines);
  std::array<bool, su::dimension_limit_count> adopted{};
  for (int line : read.line)
    if (line != 0) adopted[static_cast<std::size_t>(line) - 1] = true;
  const std::size_t known = std::min(lines.size(), su::dimension_limit_count);
  for (std::size_t p = 0; p < known; ++p)
    if (!adopted[p] && su::dimension_line_limit(su::dimension_line_read(lines[p]), p) == k) {
      lines[p] = limit_line(lines[p], k, value);
      return;
    }
  if (lines.size() < su::dimension_limit_count) {
    lines.push_back(limit_line(std::string(), k, value));
    return;
  }
  for (std::size_t p = 0; p < su::dimension_limit_count; ++p) {
    if (adopted[p]) continue;
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(su::dimension_limit_count), lines[p]);
    lines[p] = limit_line(std::string(), k, value);
    return;
  }
}

std::string shorten_line(std::string line, float value) {
  const std::size_t equal = line.find('=');
  if (line.size() < equal + 9) line.resize(equal + 9, ' ');
  line.replace(equal + 2, 7, fixed_6_3(value) + " ");
  return line;
}

// The line that holds "shorten", as the windowed engine finds it: the
// first that contains the word (with an "=" where `with_equals`), a limit
// line among the first four excepted.
std::optional<std::size_t> shorten_line_index(const std::vector<std::string>& lines, bool with_equals) {
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].find("shorten") == std::string::npos) continue;
    if (with_equals && lines[i].find('=') == std::string::npos) continue;
    if (i < su::dimension_limit_count && su::dimension_line_limit(su::dimension_line_read(lines[i]), i)) continue;
    return i;
  }
  return std::nullopt;
}

}  // namespace

void Settings_Dialog() {
  gk::WDialogLoad(dialog_settings);
  gk::WDialogSelect(dialog_settings);
  fill_settings_dialog();
  gk::WDialogShow(gk::KitDefault, gk::KitDefault, gk::IdOk, gk::SemiModeless);
  for (;;) {
    const int button = next_push_button(dialog_settings);
    gk::WDialogSelect(dialog_settings);
    if (button == 0 || button == gk::IdCancel) break;
    if (button == gk::IdOk || button == button_save) {
      read_settings_dialog();
      Set_External_Menu();
      if (button == gk::IdOk) break;
      Write_Tpx_Settings("dialog_box");
      continue;
    }
    for (const Browse_Button& b : browse_buttons)
      if (b.button == button) browse_program(b);
  }
  gk::WDialogUnload(dialog_settings);
  gk::WindowSelect(gk::MainWindow);
}

void Write_Dimension_File() {
  const std::string path(trimmed(settings.dimension_file));
  std::vector<std::string> lines;
  {
    std::ifstream in(path);
    for (std::string line; in && std::getline(in, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(line);
    }
  }
  // A new or empty file is written whole, from the default lines.
  if (lines.empty()) lines.assign(default_dimension_lines.begin(), default_dimension_lines.end());
  // The limits the engine will take: those the file gives, by name wherever
  // they stand among its first four lines, and the standard values for the
  // others.
  const su::Dimension_Limits_Read read = su::read_dimension_limits(lines);
  std::array<int, su::dimension_limit_count> shown{};
  for (std::size_t k = 0; k < shown.size(); ++k) shown[k] = read.value[k].value_or(su::dimension_standard_limits[k]);
  std::array<int, su::dimension_limit_count> limits = shown;
  float shorten = default_shorten;
  if (const std::optional<std::size_t> i = shorten_line_index(lines, false)) {
    const std::size_t equal = lines[*i].find('=');
    float value = 0.0f;
    if (equal != std::string::npos && read_real(lines[*i].substr(equal + 1), value)) shorten = value;
  }
  gk::WDialogLoad(dialog_dimensions);
  gk::WDialogSelect(dialog_dimensions);
  const std::array<int, 4> fields{field_max_point, field_max_reflx, field_max_param, field_max_overl};
  for (std::size_t i = 0; i < 4; ++i) gk::WDialogPutInteger(fields[i], limits[i]);
  gk::WDialogPutReal(field_shorten, shorten);
  gk::WDialogShow(gk::KitDefault, gk::KitDefault, gk::IdOk, gk::SemiModeless);
  int button = 0;
  do button = next_push_button(dialog_dimensions);
  while (button != 0 && button != gk::IdOk && button != gk::IdCancel);
  gk::WDialogSelect(dialog_dimensions);
  if (button == gk::IdOk) {
    for (std::size_t i = 0; i < 4; ++i) gk::WDialogGetInteger(fields[i], limits[i]);
    float new_shorten = shorten;
    gk::WDialogGetReal(field_shorten, new_shorten);
    // A limit's own line takes its value in place; a limit the file does
    // not give is written only when the user changed it.
    for (std::size_t k = 0; k < limits.size(); ++k)
      if (read.line[k] != 0) {
        std::string& line = lines[static_cast<std::size_t>(read.line[k]) - 1];
        line = limit_line(line, k, limits[k]);
      }
    for (std::size_t k = 0; k < limits.size(); ++k)
      if (read.line[k] == 0 && limits[k] != shown[k]) place_limit_line(lines, k, limits[k]);
    const std::optional<std::size_t> shorten_at = shorten_line_index(lines, true);
    const bool shorten_written = shorten_at.has_value();
    if (shorten_at) lines[*shorten_at] = shorten_line(lines[*shorten_at], new_shorten);
    // With no shorten line, a changed value is kept in the default line 5;
    // an unchanged one leaves the engine's own default in force.
    if (!shorten_written && new_shorten != shorten)
      lines.push_back(shorten_line(default_dimension_lines[4], new_shorten));
    for (auto& line : lines) line = without_trailing_blanks(line);
    if (!Write_Lines_Whole(path, lines))
      tlvr::message_boxes::show_error_box("The dimension file " + path + " could not be written");
  }
  gk::WDialogUnload(dialog_dimensions);
  gk::WindowSelect(gk::MainWindow);
}

void Run_Script() {
  constexpr int field_script = 1046;
  constexpr int button_browse = 1047;
  gk::WDialogLoad(dialog_script);
  gk::WDialogSelect(dialog_script);
  gk::WDialogShow(gk::KitDefault, gk::KitDefault, gk::IdOk, gk::SemiModeless);
  for (;;) {
    const int button = next_push_button(dialog_script);
    gk::WDialogSelect(dialog_script);
    if (button == 0 || button == gk::IdCancel) break;
    if (button == button_browse) {
      std::string chosen;
      gk::WSelectFile("Programs/Scripts files|*.exe;*;*.bat|", gk::LoadDialog | gk::PromptOn | gk::DirChange, chosen,
                      "Select Script/Program");
      gk::WDialogSelect(dialog_script);
      if (gk::WInfoDialog(gk::ExitButtonCommon) == gk::CommonOK) gk::WDialogPutString(field_script, std::string(trimmed(chosen)));
      continue;
    }
    if (button == gk::IdOk) {
      std::string text;
      gk::WDialogGetString(field_script, text);
      // The prefix's words (its terminal found), then the path as one element.
      std::string missing;
      std::vector<std::string> argv = Console_Prefix(missing);
      const std::string path(trimmed(text));
      if (!missing.empty()) {
        tlvr::message_boxes::show_error_box("The script " + path + " cannot be started: " + missing);
        break;
      }
      if (!path.empty()) argv.push_back(path);
      if (!argv.empty()) {
        gk::IOsCommand(argv, wait_none);
        if (gk::InfoOsCommand(gk::CommandStarted) == 0)
          tlvr::message_boxes::show_error_box(gk::command_failure_text(argv[0]));
      }
      break;
    }
  }
  gk::WDialogUnload(dialog_script);
  gk::WindowSelect(gk::MainWindow);
}

}  // namespace tpx
