// The Patterns dialog: the patterns of the model one at a time, Add at the
// end, Delete of the one shown through the engine's pattern administration,
// the weight of each, and the background-type and excluded-regions pages.
#include "morvet_patterns.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "morvet_dialogs.h"
#include "morvet_grid_cells.h"
#include "morvet_shell.h"
#include "tlvr_engine_pattern_room.h"
#include "tlvr_engine_state.h"
#include "tlvr_fortran_io.h"
#include "tlvr_gui_kit.h"
#include "tlvr_message_boxes.h"

namespace tlvr::editor {

namespace en = tlvr::engine;
namespace gk = tlvr::gui_kit;
namespace mb = tlvr::message_boxes;

namespace {

// Controls of dialog 107.
constexpr int indicator_label = 1035;
constexpr int weight_field = 1132;
constexpr int data_button = 1022;
constexpr int background_button = 1133;
constexpr int regions_button = 1134;
constexpr int geometry_button = 1039;
constexpr int scattering_button = 1129;
constexpr int first_button = 1136;
constexpr int previous_button = 1137;
constexpr int add_button = 1138;
constexpr int delete_button = 1139;
constexpr int next_button = 1140;
constexpr int last_button = 1141;
constexpr std::array<int, 6> picture_captions = {1142, 1143, 1144, 1145, 1146, 1147};
constexpr std::array<int, 5> page_buttons = {data_button, background_button, regions_button, geometry_button,
                                             scattering_button};
// Four decimals are fewer than a stored weight may have: 0.333333 shows as 0.3333. That is why the
// shown text is remembered and an unchanged field leaves W_PAT alone.
const std::string weight_format = "(f6.4)";

// Controls of the background-type page 118.
constexpr int fourier_spinner = 1112;
constexpr int background_file_field = 1178;
constexpr int browse_button = 1105;
constexpr int origin_field = 1180;
constexpr int polynomial_6_radio = 1171;
constexpr int file_radio = 1172;
constexpr int linear_radio = 1173;
constexpr int fourier_filter_radio = 1174;
constexpr int splines_radio = 1175;
constexpr int polynomial_12_radio = 1176;
constexpr int debye_radio = 1177;
// regions_spinner of page 119 has this same number, 1181. Field numbers count for the dialog that
// is selected, so the right dialog must be selected before a field is touched.
constexpr int cosine_radio = 1181;

// Controls of the excluded-regions page 119.
constexpr int regions_spinner = 1181;
constexpr int regions_grid = 1182;
// The most rows the spinner and the grid offer. The stored count is clamped to the engine's own
// limit instead, so the two can differ and the OK of the page handles that case.
constexpr int max_regions_shown = 25;
const std::string region_format = "(f12.2)";

// Works on whichever dialog is selected, so callers select theirs first.
void enable(int field, bool on) { gk::WDialogFieldState(field, on ? gk::FieldEnabled : gk::FieldDisabled); }

// Patterns are numbered from 1 to this total; a negative NPATT counts as an empty model.
int pattern_total() { return std::max(0, en::Dimension_Limits.NPATT); }

// The state shared by the helpers of the Patterns dialog. current runs from 1 to pattern_total(),
// and 0 stands for a model without patterns, in which case no slot may be read.
struct Patterns_View {
  int current = 0;
  std::string weight_shown;  // the weight field as it was loaded
};

// Brings the indicator and the weight into line with v.current. The weight is loaded only into an
// enabled field, so the enabling or disabling has to be done before this call.
void show_current(Patterns_View& v) {
  gk::WDialogSelect(patterns_dialog);
  gk::WDialogPutString(indicator_label, Pattern_Indicator(v.current, pattern_total()));
  if (v.current >= 1 && gk::WInfoFieldState(weight_field) == gk::FieldEnabled) {
    gk::WDialogPutReal(weight_field, en::Pattern_Slot(v.current).W_PAT, weight_format);
    // Read back from the field rather than formatted separately, so the later comparison is with
    // exactly what the field displays.
    v.weight_shown = Shown_Text(weight_field);
  }
}

// First and Previous share one state, as do Next and Last. Add is not touched here; add_pattern
// itself turns down a full model.
void set_moves(bool first_previous, bool del, bool next_last) {
  enable(first_button, first_previous);
  enable(previous_button, first_previous);
  enable(delete_button, del);
  enable(next_button, next_last);
  enable(last_button, next_last);
}

void enable_pages(bool on) {
  for (int b : page_buttons) enable(b, on);
  enable(weight_field, on);
  // The background kind belongs to the powder profile.
  if (on && en::Run_Flags.Cry != 0) enable(background_button, false);
}

// The weight field into W_PAT of the current pattern; false (with the
// message) when it does not read. A disabled field is not read.
bool store_weight(const Patterns_View& v) {
  // With no pattern there is nothing to store. Returning true lets the caller go on, which Add in
  // an empty model needs.
  if (v.current < 1) return true;
  gk::WDialogSelect(patterns_dialog);
  if (gk::WInfoFieldState(weight_field) != gk::FieldEnabled) return true;
  // Preset with the stored weight, because Read_Real_Field leaves the value as it is when the text
  // is still the one loaded. A weight of 0.333333 shown as 0.3333 therefore survives an OK.
  float weight = en::Pattern_Slot(v.current).W_PAT;
  if (!Read_Real_Field(weight_field, v.weight_shown, weight)) {
    mb::show_error_box(Field_Refusal(weight_field, "Weight (W_PAT) of pattern " + std::to_string(v.current), false));
    return false;
  }
  en::Pattern_Slot(v.current).W_PAT = weight;
  return true;
}

void open_patterns(Patterns_View& v) {
  gk::WDialogLoad(patterns_dialog);
  gk::WDialogSelect(patterns_dialog);
  for (int caption : picture_captions) gk::WDialogColour(caption, gk::IRGB(0, 0, 128), -1);
  gk::WDialogRangeReal(weight_field, 0.0, 1.0);
  const int n = pattern_total();
  // Starts at the first pattern, or at 0 for an empty model, where the pages, the weight and every
  // button but Add are turned off.
  v.current = n >= 1 ? 1 : 0;
  if (n == 0) {
    set_moves(false, false, false);
    enable_pages(false);
  } else {
    enable_pages(true);
    if (n == 1) {
      set_moves(false, true, false);
      // The single-pattern layout holds no weight, so its field is off; show_current then loads
      // nothing and store_weight reads nothing. This must follow enable_pages(true), which turns
      // the field on.
      if (en::Old_Layout) enable(weight_field, false);
    } else {
      set_moves(false, true, true);
    }
  }
  show_current(v);
}

// Any target is allowed and is pulled into range: with 3 patterns, 0 becomes 1 and 4 becomes 3. At
// 3 of 3 the First and Previous buttons are on, Next and Last off.
void move_to(Patterns_View& v, int target) {
  const int n = pattern_total();
  // The inner max keeps the upper bound from falling below the lower one when n is 0, which
  // std::clamp does not permit.
  v.current = std::clamp(target, 1, std::max(1, n));
  set_moves(v.current > 1, true, v.current < n);
  show_current(v);
}

// Appends after the last pattern and shows the new one. The order matters: room is obtained first,
// then the slot is cleared, and only then is the count raised.
void add_pattern(Patterns_View& v) {
  const int n = pattern_total();
  // A full model, or one read with more patterns than the editor holds:
  // nothing is added and nothing changes.
  if (n >= max_editor_patterns) return;
  // Increase_Patterns runs only when the profile room was obtained. If either fails, NPATT and
  // v.current still have their old values.
  if (!en::Hold_Profile_Patterns(n + 1) || !en::Increase_Patterns()) {
    mb::show_error_box("No room for another pattern: the memory cannot be had");
    return;
  }
  // A new pattern starts as an unused slot of a fresh model, whatever a
  // pattern deleted before left in it: no data file, codes or background.
  en::Clear_Pattern(n + 1);
  // The single-pattern layout holds no weight: the first pattern takes the
  // weight a multi-pattern file gives by default.
  if (n == 1 && en::Old_Layout) en::Pattern_Slot(1).W_PAT = 1.0f;
  // From here on pattern_total() includes the new slot, so the slot has to be cleared before this
  // line.
  en::Dimension_Limits.NPATT = n + 1;
  v.current = n + 1;
  en::Pattern_Slot(v.current).W_PAT = 1.0f;
  gk::WDialogSelect(patterns_dialog);
  // Coming from an empty model, the page buttons are still off from open_patterns or
  // delete_pattern.
  if (v.current == 1) enable_pages(true);
  // The field may be off because the single pattern was in the old layout. It has to be on before
  // show_current, or the weight of the new pattern would not be loaded.
  enable(weight_field, true);
  set_moves(v.current != 1, true, false);
  show_current(v);
}

// A pattern with others after it is taken out by the engine and v.current stays, so the next one
// takes its number: deleting 2 of 3 ends at 2/2. The last pattern needs no engine call; the count
// drops and the one before it is shown, so deleting 3 of 3 also ends at 2/2.
void delete_pattern(Patterns_View& v) {
  const int n = pattern_total();
  if (v.current < 1 || n < 1) return;
  if (v.current < n) {
    // Emptied first so that the last line, if there is one afterwards, comes from this deletion
    // and not from an earlier engine message.
    Engine_Screen_Lines.clear();
    if (!en::Delete_Pattern(v.current)) {
      std::string why = Engine_Screen_Lines.empty() ? std::string() : "\n" + Engine_Screen_Lines.back();
      mb::show_error_box("The pattern could not be removed; the model is unchanged" + why);
      return;
    }
  } else {
    v.current = v.current - 1;
  }
  // Reached only when the removal succeeded. The new count is computed from the n taken at entry,
  // for both ways of deleting.
  en::Dimension_Limits.NPATT = n - 1;
  const int left = n - 1;
  gk::WDialogSelect(patterns_dialog);
  // The button states follow from the new position. Position 1 with two or more left arises only
  // from deleting pattern 1 of at least three, where First and Previous were already off and Next
  // and Last already on.
  if (v.current == 0) {
    set_moves(false, false, false);
    enable_pages(false);
  } else if (v.current == 1 && left == 1) {
    set_moves(false, true, false);
  } else if (v.current == 1) {
    // States unchanged.
  } else if (v.current == left) {
    set_moves(true, true, false);
  } else {
    set_moves(true, true, true);
  }
  show_current(v);
}

// The page selects and unloads its own dialog, so the Patterns dialog is selected again before its
// fields are used.
void open_page(const Patterns_View& v, void (*page)(int)) {
  if (v.current < 1) return;
  page(v.current);
  gk::WDialogSelect(patterns_dialog);
}

}  // namespace

// An empty model gives "Pattern: 0/0".
std::string Pattern_Indicator(int current, int patterns) {
  return "Pattern: " + std::to_string(current) + "/" + std::to_string(patterns);
}

std::string Pattern_Label_2(int pattern) { return "Pattern " + fortran_io::fmt("(i2)", pattern); }

// Kind and sign are set together so that they cannot disagree: -4 gives the sign -1, while 0 and
// 10 both give 1.
void Store_Background_Kind(int pattern, int nba) {
  en::Pattern_Flags_Type& s = en::Pattern_Slot(pattern);
  s.Nba = nba;
  s.Nba_Sign = nba < 0 ? -1 : 1;
}

// The handler returns true to keep the dialog open and false to end it. The view lives here and is
// captured by reference, so all messages work on the same current pattern.
void Patterns_Dialog() {
  Patterns_View v;
  open_patterns(v);
  gk::WDialogShow(gk::KitDefault, gk::KitDefault, gk::IdOk, gk::SemiModeless);
  gk::WMessageEnable(gk::FieldChanged, 1);
  Serve_Dialog(patterns_dialog, [&](int kind, const gk::Win_Message& m) {
    if (kind != gk::PushButton) return true;
    const int b = m.value1;
    if (b == first_button || b == previous_button || b == add_button || b == delete_button || b == next_button ||
        b == last_button) {
      // The typed weight belongs to the pattern still shown and show_current would overwrite it,
      // so it is stored first. If it does not read, the button has no effect and the pattern stays
      // on screen.
      if (!store_weight(v)) return true;
      if (b == first_button) move_to(v, 1);
      if (b == previous_button) move_to(v, v.current - 1);
      if (b == next_button) move_to(v, v.current + 1);
      if (b == last_button) move_to(v, pattern_total());
      if (b == add_button) add_pattern(v);
      if (b == delete_button) delete_pattern(v);
      return true;
    }
    // Opening a page does not store the weight; the typed text remains in its field and is read at
    // the next move or OK.
    if (b == data_button) open_page(v, Profile_Data_Dialog);
    if (b == background_button) open_page(v, Background_Type_Dialog);
    if (b == regions_button) open_page(v, Excluded_Regions_Dialog);
    if (b == geometry_button) open_page(v, Geometry_Dialog);
    if (b == scattering_button) open_page(v, Scattering_Sets_Dialog);
    // Tested right after the pages return, since the main window may have been asked to close
    // while one was open. The dialog then ends without reading the weight.
    if (Editor.Main_Close_Pending) return false;
    gk::WDialogSelect(patterns_dialog);
    if (b == help_command) gk::WHelpFile(Settings.help_folder + "dialog_patterns.htm");
    // Cancel drops only the weight still in the field. Additions, deletions and weights stored by
    // earlier buttons are already in the model.
    if (b == gk::IdCancel) return false;
    if (b == gk::IdOk) {
      if (!store_weight(v)) return true;
      // The old layout fits exactly one pattern, so any other total, zero included, gives it up.
      if (pattern_total() != 1) en::Old_Layout = false;
      return false;
    }
    return true;
  });
  gk::WMessageEnable(gk::FieldChanged, 0);
  gk::WDialogUnload(patterns_dialog);
  gk::WDialogSelect(main_dialog);
}

// ------------------------------------------------------------ background type
namespace {

// Kinds that are one fixed Nba value each. Linear and spline backgrounds are missing from the
// table because their Nba covers a whole range of values.
struct Kind_Button {
  int nba;
  int radio;
};
constexpr std::array<Kind_Button, 6> fixed_kinds = {{{0, polynomial_6_radio},
                                                     {-3, polynomial_12_radio},
                                                     {-1, debye_radio},
                                                     {-4, cosine_radio},
                                                     {-2, fourier_filter_radio},
                                                     {1, file_radio}}};

// The table covers -4 to 1 and the two tests cover what lies outside it: 7 selects linear_radio
// and -12 selects splines_radio.
int kind_radio(int nba) {
  for (const Kind_Button& k : fixed_kinds)
    if (k.nba == nba) return k.radio;
  if (nba >= 2) return linear_radio;
  if (nba <= -5) return splines_radio;
  return 0;
}

// Lets only the fields of the chosen kind be edited; 0, for no choice, turns them all off.
void follow_kind(int radio) {
  enable(fourier_spinner, radio == fourier_filter_radio);
  enable(background_file_field, radio == file_radio);
  enable(browse_button, radio == file_radio);
}

void browse_background_file() {
  std::string name;
  gk::WSelectFile("Name of Background Data File|*.bac|", gk::LoadDialog, name, "Pradex Input Files");
  if (gk::WInfoDialog(gk::ExitButtonCommon) == gk::CommonOK) {
    // A name without any dot gets the extension: "glass" becomes "glass.bac".
    if (!name.empty() && name.find('.') == std::string::npos) name += ".bac";
  } else {
    name.clear();
  }
  gk::WDialogPutString(background_file_field, name);
}

}  // namespace

// s and window refer to the engine's own data, so the handler reads into local copies and assigns
// them only once all input has been accepted.
void Background_Type_Dialog(int pattern) {
  if (pattern < 1 || pattern > pattern_total()) return;
  en::Pattern_Flags_Type& s = en::Pattern_Slot(pattern);
  float& window = tlvr::at1(en::Global_Parameters.Fourier_Window, pattern);
  gk::WDialogLoad(background_type_dialog);
  gk::WDialogSelect(background_type_dialog);
  gk::WDialogRangeReal(fourier_spinner, 0.0, 100000.0);
  gk::WDialogSpinnerStepReal(fourier_spinner, 0.5, 5.0);
  follow_kind(0);
  gk::WDialogPutReal(origin_field, s.Bkpos, "(f10.3)");
  const int shown = kind_radio(s.Nba);
  if (shown != 0) gk::WDialogPutRadioButton(shown);
  follow_kind(shown);
  // The window is loaded only for a pattern that already uses the filter. For another kind the
  // spinner does not show the stored window, which the OK has to allow for.
  if (s.Nba == -2) gk::WDialogPutReal(fourier_spinner, window, "(f10.2)");
  // The values shown, to keep the stored ones where the user left them.
  std::string origin_shown, window_shown;
  gk::WDialogGetString(origin_field, origin_shown);
  gk::WDialogGetString(fourier_spinner, window_shown);
  gk::WDialogShow(gk::KitDefault, gk::KitDefault, gk::IdOk, gk::SemiModeless);
  gk::WMessageEnable(gk::FieldChanged, 1);
  Serve_Dialog(background_type_dialog, [&](int kind, const gk::Win_Message& m) {
    if (kind == gk::FieldChanged) {
      int radio = 0;
      // Given one button of the group, the call yields the number of the button that is set, which
      // is what follow_kind and the table compare with.
      gk::WDialogGetRadioButton(polynomial_6_radio, radio);
      follow_kind(radio);
      return true;
    }
    if (kind != gk::PushButton) return true;
    if (m.value1 == browse_button) browse_background_file();
    if (m.value1 == help_command) gk::WHelpFile(Settings.help_folder + "dialog_patbackground.htm");
    if (m.value1 == gk::IdCancel) return false;
    if (m.value1 != gk::IdOk) return true;
    int radio = 0;
    gk::WDialogGetRadioButton(polynomial_6_radio, radio);
    // Copies preset with the stored values: a refused field leaves the model alone, and an
    // unchanged one keeps decimals the field cannot show, such as 12.34567 shown as 12.346.
    float origin = s.Bkpos, filter_window = window;
    std::string text;
    gk::WDialogGetString(origin_field, text);
    std::string refused;
    // InfoError(1) returns the pending error and clears it. This call discards an older one, so
    // the test after the read sees only the error of that read.
    gk::InfoError(1);
    if (text != origin_shown) gk::WDialogGetReal(origin_field, origin);
    if (gk::InfoError(1) != gk::ErrNone)
      refused = Field_Refusal(origin_field, "Origin of the background (Bkpos) of pattern " + std::to_string(pattern), false);
    // The window matters only for the filter, and it is skipped after a refused origin so that the
    // first message is kept.
    if (radio == fourier_filter_radio && refused.empty()) {
      gk::WDialogGetString(fourier_spinner, text);
      gk::InfoError(1);
      // If the pattern was not a filter before, the spinner is read even when its text is
      // unchanged, because that text never came from the stored window.
      if (text != window_shown || s.Nba != -2) gk::WDialogGetReal(fourier_spinner, filter_window);
      if (gk::InfoError(1) != gk::ErrNone)
        refused = Field_Refusal(fourier_spinner,
                                "Points of the Fourier filter window of pattern " + std::to_string(pattern), false);
    }
    if (!refused.empty()) {
      mb::show_error_box(refused);
      return true;
    }
    // Nothing in the model has changed up to this point; both fields have been accepted.
    s.Bkpos = origin;
    int nba = s.Nba;
    for (const Kind_Button& k : fixed_kinds)
      if (k.radio == radio) nba = k.nba;
    // A pattern already of this kind keeps its own Nba, so 7 stays 7, while a change from
    // polynomial 0 gives 10. Splines work alike: -12 stays, anything above -5 becomes -10.
    if (radio == linear_radio && s.Nba < 2) nba = 10;
    if (radio == splines_radio && s.Nba > -5) nba = -10;
    if (radio == fourier_filter_radio) window = filter_window;
    // Without a chosen kind the new origin is kept and the kind stays as it was.
    if (radio == 0) return false;
    // Must run before the new kind is stored, because the starting numbers are worked out from the
    // old background, which the old Nba still describes.
    const std::string started = Start_Background_Kind(pattern, nba);
    Store_Background_Kind(pattern, nba);
    if (!started.empty()) mb::show_info_box(started);
    return false;
  });
  gk::WMessageEnable(gk::FieldChanged, 0);
  gk::WDialogUnload(background_type_dialog);
  gk::WDialogSelect(patterns_dialog);
}

// ------------------------------------------------------------ excluded regions
namespace {

// Sets up the rows before any cell is filled or read. For 0 rows the grid is only disabled and its
// row count is left alone.
void lay_out_regions(int rows) {
  if (rows <= 0) {
    enable(regions_grid, false);
    return;
  }
  enable(regions_grid, true);
  gk::WGridRows(regions_grid, rows);
  for (int r = 1; r <= rows; ++r) gk::WGridLabelRow(regions_grid, r, "Region " + std::to_string(r));
}

}  // namespace

// Like the background page, it reads everything into local values first and writes to the engine's
// data only when the whole grid has been accepted.
void Excluded_Regions_Dialog(int pattern) {
  if (pattern < 1 || pattern > pattern_total()) return;
  en::Pattern_Flags_Type& s = en::Pattern_Slot(pattern);
  en::Background_Points_Type& b = en::Background_Points;
  gk::WDialogLoad(excluded_regions_dialog);
  gk::WDialogSelect(excluded_regions_dialog);
  gk::WDialogTitle("Exclude Regions: " + Pattern_Label_2(pattern));
  gk::WDialogRangeInteger(regions_spinner, 0, max_regions_shown);
  gk::WDialogColour(regions_spinner, -1, gk::IRGB(255, 255, 0));
  // The stored count is clamped before it sizes anything, and this opening value is used again
  // when the OK decides on the new count.
  const int nex = std::clamp(s.Nex, 0, en::Max_Excluded_Regions);
  gk::WDialogPutInteger(regions_spinner, std::min(nex, max_regions_shown));
  lay_out_regions(std::min(nex, max_regions_shown));
  for (int r = 1; r <= std::min(nex, max_regions_shown); ++r) {
    gk::WGridPutCellReal(regions_grid, 1, r, b.Excluded_Low(r, pattern), region_format);
    gk::WGridPutCellReal(regions_grid, 2, r, b.Excluded_High(r, pattern), region_format);
  }
  // What each cell showed, to keep the stored value where the user left it.
  std::vector<std::array<std::string, 2>> shown(static_cast<std::size_t>(std::min(nex, max_regions_shown)));
  // shown counts rows and columns from 0, the grid from 1.
  for (std::size_t r = 0; r < shown.size(); ++r)
    for (int c = 1; c <= 2; ++c) gk::WGridGetCellString(regions_grid, c, static_cast<int>(r) + 1, shown[r][c - 1]);
  gk::WDialogShow(gk::KitDefault, gk::KitDefault, gk::IdOk, gk::SemiModeless);
  gk::WMessageEnable(gk::FieldChanged, 1);
  Serve_Dialog(excluded_regions_dialog, [&](int kind, const gk::Win_Message& m) {
    if (kind == gk::FieldChanged) {
      // The message carries two field numbers, and the spinner may be either of them.
      if (m.value1 == regions_spinner || m.value2 == regions_spinner) {
        int rows = 0;
        gk::InfoError(1);
        gk::WDialogGetInteger(regions_spinner, rows);
        // While the number does not read, the grid keeps its present rows.
        if (gk::InfoError(1) == gk::ErrNone) lay_out_regions(rows);
      }
      return true;
    }
    if (kind != gk::PushButton) return true;
    if (m.value1 == help_command) gk::WHelpFile(Settings.help_folder + "dialog_patexcludereg.htm");
    if (m.value1 == gk::IdCancel) return false;
    if (m.value1 != gk::IdOk) return true;
    int count = 0;
    gk::InfoError(1);
    gk::WDialogGetInteger(regions_spinner, count);
    if (gk::InfoError(1) != gk::ErrNone || count < 0 || count > max_regions_shown) {
      mb::show_error_box(Field_Refusal(regions_spinner, "Number of excluded regions of pattern " + std::to_string(pattern),
                                       true, Number_Range{0, max_regions_shown}));
      return true;
    }
    // Every cell is collected here first, so a refusal at the last one still leaves all stored
    // limits untouched.
    std::vector<float> low(static_cast<std::size_t>(count)), high(low.size());
    bool ok = true;
    std::string refused;
    // Goes through all starts, then all ends. ok is part of both loop conditions, so the first bad
    // cell ends the search and its message is the one shown.
    for (int column = 1; column <= 2 && ok; ++column)
      for (int r = 1; r <= count && ok; ++r) {
        std::vector<float>& values = column == 1 ? low : high;
        float& value = values[static_cast<std::size_t>(r - 1)];
        // Preset with the stored limit, which stays when the cell was not edited: 12.3456 shows as
        // 12.35 and would otherwise be cut to that.
        value = column == 1 ? b.Excluded_Low(r, pattern) : b.Excluded_High(r, pattern);
        std::string text;
        gk::WGridGetCellString(regions_grid, column, r, text);
        // Only rows present at opening have a remembered text. Rows added since then, and cells
        // that are empty, go on to be read as numbers.
        if (r <= static_cast<int>(shown.size()) && !text.empty() &&
            text == shown[static_cast<std::size_t>(r - 1)][static_cast<std::size_t>(column - 1)])
          continue;
        gk::InfoError(1);
        gk::WGridGetCellReal(regions_grid, column, r, value);
        ok = gk::InfoError(1) == gk::ErrNone;
        if (!ok)
          refused = Cell_Refusal(regions_grid, column, r,
                                 std::string(column == 1 ? "The start" : "The end") + " of excluded region " +
                                     std::to_string(r) + " of pattern " + std::to_string(pattern));
      }
    if (!ok) {
      mb::show_error_box(refused);
      return true;
    }
    // More regions than the spinner can show stay while it shows its top.
    s.Nex = nex > max_regions_shown && count == max_regions_shown ? nex : count;
    // Only the first count regions are written. When Nex stays above 25, the regions from 26 on
    // keep their stored limits.
    for (int r = 1; r <= count; ++r) {
      b.Excluded_Low(r, pattern) = low[static_cast<std::size_t>(r - 1)];
      b.Excluded_High(r, pattern) = high[static_cast<std::size_t>(r - 1)];
    }
    return false;
  });
  gk::WMessageEnable(gk::FieldChanged, 0);
  gk::WDialogUnload(excluded_regions_dialog);
  gk::WDialogSelect(patterns_dialog);
}

}  // namespace tlvr::editor
