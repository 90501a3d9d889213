// The eight pages of the preferences dialog: what each field shows, the
// fill from the preferences, the swatches, the reactions to field changes
// and colour buttons, and the Apply transfer back into the preferences.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "plot_state.h"
#include "start_up_configuration.h"
#include "preferences_dialog.h"
#include "profile_list.h"
#include "program_stop.h"
#include "tlvr_fixed_text.h"
#include "tlvr_gui_kit.h"

namespace vantor2006 {

namespace {

namespace gk = tlvr::gui_kit;
using tlvr::text::cut_to;
using tlvr::text::trimmed;

// The longest texts kept from the environment page: 512 characters for the suite folder, 200 for
// each outside program, 30 for the engine name and the console prefix.
// GetFieldSubD_Pref_Environment passes them to text_of, which cuts anything longer.
constexpr std::size_t dir_width = 512, program_width = 200, short_width = 30;
// Painted in the swatches of fill colours the current granularity does not use, so that the stored
// colour stays in the edit copy but is not shown.
constexpr int grey_swatch = rgb(192, 192, 192);
// Five groups of four, the largest granularity. The same count drives the swatches, the "C"
// buttons and the range test of Preferences_Colour_Button, so the ids of both sets must stay
// consecutive.
constexpr int fill_colours = 20;

// The lists of the "All" row carry a row of dashes as entry 1, which stands for no choice. Every
// real choice therefore sits one place later than in the list of a single row: "Solid" is entry 3
// here and entry 2 in line_style_entries.
const std::vector<std::string> all_line_style{"------", "-None-", "Solid", "Dotted", "Dashed", "DotDash", "DotDotDash"};
const std::vector<std::string> all_pitch{"---", "1", "2", "3", "4", "5"};
const std::vector<std::string> all_marker{"--------", "-none-",  "circle",  "custom1", "custom2",
                                          "custom3",  "custom4", "custom5", "custom6"};
// Positions, fonts and text styles are stored as the entry number itself, counted from 1.
// Reordering one of these lists, or inserting an entry before its end, would change what stored
// preferences mean.
const std::vector<std::string> text_position{"-none-", "Left", "Centre", "Right"};
// The y label has its own ten positions, because place and direction are chosen together: a stored
// 5 means "Cent/Vert" here, a number the four-entry list of the title and the x label does not
// have.
const std::vector<std::string> ylabel_position{" -none-",   "Top/Vert",  "Top/Rot-",  "Top/Rot+",  "Cent/Vert",
                                               "Cent/Rot-", "Cent/Rot+", "Bott/Vert", "Bott/Rot-", "Bott/Rot+"};
const std::vector<std::string> font_entries{"Courier", "Helvetica/Arial", "Times Roman", "Symbol"};
const std::vector<std::string> text_style{"Normal", "Bold", "Italic", "Underline", "Opaque",
                                          "B+I",    "B+I+U", "I+U",  "B+U"};
const std::vector<std::string> legend_position{"No leyend", "In left", "In right", "Out right"};
// The entry number, from 1, is stored as the contour type; the surface kinds below work the same
// way with the surface type.
const std::vector<std::string> contour_kind{"Line base - fine", "Line base - gross", "Fill base - granulated",
                                            "Fill base - smooth", "Fill custom - granulated"};
const std::vector<std::string> surface_kind{"Graduated contouring, smooth shading", "Uniform colour",
                                            "Graduated colour", "Variable"};

// A short name for the shared edit copy. It returns a reference, so writes through it are what the
// swatches show and what Apply later transfers.
Plot_Preferences_Type& edit() { return Pref_Edit_State; }

// A list with the first `offered` entries, showing entry `shown`. A stored
// value that names a later entry of the list gets the list filled up to it,
// so that it is shown and read back unchanged; a value beyond every entry
// shows none.
void put_list(int field, const std::vector<std::string>& entries, std::size_t offered, int shown) {
  std::size_t n = std::min(offered, entries.size());
  // Example: a profile row offers 5 of the 6 line styles. A stored style 4 is shown as entry 6, so
  // n grows from 5 to 6 and "DotDotDash" appears in that row. Without this the row would show no
  // entry at all.
  if (shown > static_cast<int>(n) && shown <= static_cast<int>(entries.size())) n = static_cast<std::size_t>(shown);
  const std::vector<std::string> offered_entries(entries.begin(), entries.begin() + static_cast<std::ptrdiff_t>(n));
  // Entry 0 means that nothing is shown. get_list then leaves the stored value alone, so an
  // out-of-range value survives an Apply the user did not aim at it.
  gk::WDialogPutMenu(field, offered_entries, shown >= 1 && shown <= static_cast<int>(n) ? shown : 0);
}

// Gives 0 when the list shows no entry; callers rely on that to tell "nothing chosen" from entry
// 1. The page holding the field must be the selected one, as for the other field helpers here.
int list_entry(int field) {
  int entry = 0;
  gk::WDialogGetMenu(field, entry);
  return entry;
}

// The entry shown plus `offset` into the value; a list that shows no entry
// keeps the value.
void get_list(int field, int& value, int offset = 0) {
  // The offset undoes the shift used when the list was filled: a profile line style is shown as
  // value + 2 and read with offset -2, so entry 1 gives -1 and entry 2 gives 0.
  const int entry = list_entry(field);
  if (entry > 0) value = entry + offset;
}

// A spin field's number; one that does not read or lies outside the field's
// range keeps the value.
void get_spin(int field, int& value) {
  // Reading the error state clears it. This first call drops an error left by earlier work, so
  // that the test after the read sees only what the read itself caused.
  gk::InfoError(1);
  int read = value;
  gk::WDialogGetInteger(field, read);
  // The number goes through a local variable, so a failed read cannot leave a half-valid result in
  // the preferences.
  if (gk::InfoError(1) == gk::ErrNone) value = read;
}

bool checked(int field) {
  int box = 0;
  gk::WDialogGetCheckBox(field, box);
  return box != 0;
}

std::string text_of(int field, std::size_t width) {
  std::string text;
  gk::WDialogGetString(field, text);
  // The cut comes before the trim, so blanks that are trimmed away still count towards the width.
  return std::string(trimmed(cut_to(text, width)));
}

void enable(int field, bool on) { gk::WDialogFieldState(field, on ? gk::FieldEnabled : gk::FieldDisabled); }

// The colour chooser on a value; true (and the value replaced) on OK.
bool choose_colour(int& value) {
  // The chooser works on a copy. After a cancel the caller's value is untouched, and callers may
  // repaint their swatches without testing the result.
  int chosen = value;
  gk::WSelectColour(chosen);
  if (gk::WInfoDialog(gk::ExitButtonCommon) != gk::CommonOK) return false;
  value = chosen;
  return true;
}

// ---- page 116

const Profile_Style_Row_Fields* row_of(int field, int Profile_Style_Row_Fields::*member, int& row) {
  // The pointer to member picks which column of the row table is searched, so one loop serves the
  // styles, pitches, Match boxes and both kinds of colour button. Example: field 1205 searched as
  // line_style gives row 1, counted from 0.
  for (std::size_t r = 0; r < profile_style_fields.size(); ++r)
    if (profile_style_fields[r].*member == field) {
      row = static_cast<int>(r);
      return &profile_style_fields[r];
    }
  // On a miss `row` keeps its old value; callers must test the returned pointer before they use
  // it.
  return nullptr;
}

// Besides showing the box, this changes the edit copy: a matched row takes its line colour as
// marker colour. The swatches of the page must therefore be painted after it, and the marker
// button is disabled because the marker colour is no longer a choice of its own.
void put_match(const Profile_Style_Row_Fields& f, Profile_Style& s) {
  gk::WDialogPutCheckBox(f.match, s.match_colour ? 1 : 0);
  enable(f.marker_button, !s.match_colour);
  if (s.match_colour) s.marker_colour = s.line_colour;
}

// ---- page 125

// The "C" buttons of the fill colours in use: 1 to 4 always, each further
// group of four when the granularity reaches it.
bool fill_colour_in_use(int k, int granularity) { return k < 4 || granularity > (k / 4) * 4; }

// Needs the contour page selected and the granularity of the edit copy already up to date; call it
// again after each change of the granularity.
void put_fill_button_states() {
  for (int k = 0; k < fill_colours; ++k) enable(first_fill_button + k, fill_colour_in_use(k, edit().granularity));
}

// Limits first, then rounds down to a multiple of four: 3 gives 4, 10 gives 8 and 25 gives 20.
// Clamping first keeps small or negative numbers from ending at 0 or below.
int clamped_granularity(int g) { return std::clamp(g, 4, 20) / 4 * 4; }

}  // namespace

// The place in the list carries the value: a profile line style is the entry number less 2, so
// "-None-" is -1 and "Solid" is 0. The list is built on first use and stays alive, so the
// reference may be kept.
const std::vector<std::string>& line_style_entries() {
  static const std::vector<std::string> e{"-None-", "Solid", "Dotted", "Dashed", "DotDash", "DotDotDash"};
  return e;
}
// The calculated and difference curves have no "-None-" entry, so their shift is 1 and not 2:
// "Solid" is entry 1 and value 0. Mixing up the two lists would move every style by one.
const std::vector<std::string>& curve_line_style_entries() {
  static const std::vector<std::string> e{"Solid", "Dotted", "Dashed", "DotDash", "DotDotDash"};
  return e;
}
const std::vector<std::string>& pitch_entries() {
  static const std::vector<std::string> e{"1", "2", "3", "4", "5"};
  return e;
}
// The entry number is the stored marker type, with 1 for "-none-". Rows and curves may be offered
// fewer entries than stand here; see the calls of put_list.
const std::vector<std::string>& marker_entries() {
  static const std::vector<std::string> e{"-none-",  "circle",  "custom1", "custom2",
                                          "custom3", "custom4", "custom5", "custom6"};
  return e;
}
// The texts are for show only. The granularity is worked out from the entry number, four times the
// entry, so the entries must stay in steps of four.
const std::vector<std::string>& granularity_entries() {
  static const std::vector<std::string> e{"    4", "    8", "   12", "   16", "   20"};
  return e;
}

std::vector<int> Palette_A(int granularity) {
  const std::vector<int> sixteen{rgb(255, 255, 255), rgb(255, 255, 162), rgb(255, 255, 0), rgb(212, 255, 0),
                                 rgb(150, 255, 0),   rgb(0, 255, 0),     rgb(0, 192, 64),  rgb(0, 128, 128),
                                 rgb(200, 193, 255), rgb(0, 169, 255),   rgb(0, 0, 255),   rgb(100, 0, 115),
                                 rgb(170, 0, 153),   rgb(255, 0, 137),   rgb(100, 0, 115), rgb(255, 0, 0)};
  // Only the five granularities have a palette. The result always has exactly as many colours as
  // were asked for, or none, and Set_Palette_A takes its loop length from that.
  switch (granularity) {
    case 4: return {rgb(255, 255, 0), rgb(0, 255, 0), rgb(0, 0, 255), rgb(255, 0, 0)};
    case 8:
      return {rgb(255, 255, 192), rgb(255, 255, 0), rgb(192, 255, 0), rgb(0, 255, 0),
              rgb(0, 128, 128),   rgb(0, 0, 255),   rgb(128, 0, 128), rgb(255, 0, 0)};
    case 12:
      return {rgb(255, 255, 255), rgb(255, 255, 162), rgb(255, 255, 0), rgb(212, 255, 0),
              rgb(150, 255, 0),   rgb(0, 255, 0),     rgb(0, 192, 64),  rgb(0, 128, 128),
              rgb(0, 0, 255),     rgb(64, 0, 192),    rgb(128, 0, 128), rgb(255, 0, 0)};
    case 16: return sixteen;
    case 20: {
      // Built on the sixteen, so the first sixteen colours of both palettes agree and a change to
      // `sixteen` changes both.
      std::vector<int> twenty = sixteen;
      for (int c : {rgb(170, 0, 153), rgb(255, 0, 137), rgb(100, 0, 115), rgb(255, 0, 0)}) twenty.push_back(c);
      return twenty;
    }
    default: return {};
  }
}

void Set_Palette_A(int granularity) {
  const std::vector<int> palette = Palette_A(granularity);
  // Only as many colours as the palette holds are replaced; with granularity 8, colours 9 to 20
  // keep their values in the edit copy and come back when the granularity is raised. An empty
  // palette leaves all of them and only the repaint follows.
  for (std::size_t k = 0; k < palette.size(); ++k) edit().fill_colours[k] = palette[k];
  PutColourSubD_Pref_Contour();
}

// ---------------------------------------------------------------------------
// The fill.

void PutFieldDialog_Pref() {
  // The copy must come first, since the fills below read it. It also throws away every change made
  // in the edit copy since the last Apply, so this function is for a fresh fill and not for a mere
  // repaint.
  Pref_Edit_State = Plot_Preferences;
  PutFieldSubD_Pref_Environment();
  // For each page the fields go before the swatches. The field fill can still change the edit
  // copy: here a matched marker colour takes the line colour, and on the contour page the
  // granularity is clamped before it decides which swatches are grey.
  PutFieldSubD_Pref_ProfilesData();
  PutColourSubD_Pref_ProfilesData();
  PutFieldSubD_Pref_PRF();
  PutColourSubD_Pref_PRF();
  PutFieldSubD_Pref_Contour();
  PutColourSubD_Pref_Contour();
  PutFieldSubD_Pref_Graph2D();
  PutColourSubD_Pref_Graph2D();
  PutFieldSubD_Pref_Graph3D();
  PutColourSubD_Pref_Graph3D();
  PutFieldSubD_Pref_Graph3DSurf();
  PutColourSubD_Pref_Graph3DSurf();
  PutColourSubD_Pref_QuickView();
  // Colours outside the 24-bit range of a damaged file leave their swatch.
  gk::InfoError(1);
}

// This page has no edit copy. It shows Startup_Config as it stands, its two boxes write there as
// soon as they change, and its texts are read back by GetFieldSubD_Pref_Environment.
void PutFieldSubD_Pref_Environment() {
  const Startup_Config_Type& c = Startup_Config;
  gk::WDialogSelect(page_environment);
  gk::WDialogPutString(field_pref_suite_dir, c.install_dir);
  gk::WDialogPutString(field_pref_engine, exe_name(exe_engine));
  gk::WDialogPutCheckBox(check_pref_save_context, c.save_context ? 1 : 0);
  gk::WDialogPutString(field_pref_editor, c.text_editor);
  gk::WDialogPutCheckBox(check_pref_internal_editor, c.use_internal_editor ? 1 : 0);
  // The outside editor can be named only while the built-in one is off. FieldChanged_Pref repeats
  // the same two lines when the box changes, so keep both places in step.
  enable(field_pref_editor, !c.use_internal_editor);
  enable(button_pref_editor, !c.use_internal_editor);
  gk::WDialogPutString(field_pref_browser, c.web_browser);
  gk::WDialogPutString(field_pref_pdf, c.pdf_reader);
  gk::WDialogPutString(field_pref_cif, c.cif_viewer);
  gk::WDialogPutString(field_pref_ps, c.ps_viewer);
  gk::WDialogPutString(field_pref_compress, c.compress_prog);
  gk::WDialogPutString(field_pref_console_prefix, c.console_prefix);
}

// Two sources are mixed on purpose. Line style, pitch and Match come from the edit copy, because
// FieldChanged_Pref keeps them there; marker and marker size come from the stored preferences,
// because Apply reads them straight from their fields.
void PutFieldSubD_Pref_ProfilesData() {
  gk::WDialogSelect(page_profiles_data);
  for (std::size_t r = 0; r < profile_style_fields.size(); ++r) {
    const Profile_Style_Row_Fields& f = profile_style_fields[r];
    Profile_Style& s = edit().profiles[r];
    const Profile_Style& stored = Plot_Preferences.profiles[r];
    // The shift of 2 maps style -1 to entry 1, "-None-", and style 0 to entry 2, "Solid". Five
    // entries are offered, up to "DotDash"; a stored "DotDotDash" still gets its entry from
    // put_list.
    put_list(f.line_style, line_style_entries(), 5, s.line_style + 2);
    put_list(f.pitch, pitch_entries(), 5, s.pitch);
    // A row without a line has no use for a pitch. The pitch value itself is kept and counts again
    // once a line style is chosen.
    enable(f.pitch, s.line_style != -1);
    put_match(f, s);
    // The seventh row, index 6, offers all eight markers; the others stop at "custom4" unless a
    // later one is stored.
    put_list(f.marker, marker_entries(), r == 6 ? 8 : 6, stored.marker_type);
    gk::WDialogPutInteger(f.marker_size, stored.marker_size);
  }
  // The "All" lists start on their row of dashes, which their reactions ignore, so filling the
  // page changes no row.
  put_list(list_all_line_style, all_line_style, all_line_style.size(), 1);
  put_list(list_all_pitch, all_pitch, all_pitch.size(), 1);
  put_list(list_all_marker, all_marker, all_marker.size(), 1);
}

void PutFieldSubD_Pref_PRF() {
  const Plot_State_Type& s = Plot_State;
  const Plot_Preferences_Type& p = Plot_Preferences;
  const Plot_Preferences_Type& e = edit();
  gk::WDialogSelect(page_prf);
  if (s.PrfLoaded) {
    // With a profile file loaded, the active profile must lie between 1 and nperfiles. Both limits
    // are tested before Profile_Record is asked for it.
    if (s.ProfilePRFactive < 1) Program_Stop("Fault: /qvx_preferences/PutFieldSubD_Pref_PRF/020 ProfilePRFactive=0");
    if (s.ProfilePRFactive > nperfiles)
      Program_Stop("Fault: /qvx_preferences/PutFieldSubD_Pref_PRF/020 ProfilePRFactive>nperfiles");
    const Profile_Type& profile = Profile_Record(s.ProfilePRFactive);
    gk::WDialogPutString(label_prf_file, profile.file_name);
    char number[16];
    // The number shown is that of the style row, which repeats once the rows are used up: with 12
    // rows, profile 12 shows 12 and profile 13 shows 1. Taking 1 off before the remainder and
    // adding it after keeps the result from being 0.
    std::snprintf(number, sizeof number, "%5d", (s.ProfilePRFactive - 1) % profile_style_rows + 1);
    gk::WDialogPutString(label_prf_number, number);
    const bool mono = trimmed(profile.kind) == "MONO";
    // For a profile of kind "MONO" the style and pitch lists of both curves are disabled; their
    // values stay as they are, and markers and colours can still be changed.
    for (int field : {list_calc_style, list_calc_pitch, list_diff_style, list_diff_pitch}) enable(field, !mono);
  } else {
    gk::WDialogPutString(label_prf_file, no_prf_file_text);
    gk::WDialogPutString(label_prf_number, "---");
  }
  // As on the profile page, styles and pitches come from the edit copy `e` and markers, sizes and
  // exclusion boxes from the preferences `p`. The split must match GetFieldSubD_Pref_PRF, which
  // reads the latter from the fields.
  put_list(list_calc_style, curve_line_style_entries(), 4, e.calc_curve.line_style + 1);
  put_list(list_calc_pitch, pitch_entries(), 5, e.calc_curve.pitch);
  put_list(list_calc_marker, marker_entries(), 8, p.calc_curve.marker_type);
  gk::WDialogPutInteger(spin_calc_marker_size, p.calc_curve.marker_size);
  put_list(list_diff_style, curve_line_style_entries(), 4, e.diff_curve.line_style + 1);
  put_list(list_diff_pitch, pitch_entries(), 5, e.diff_curve.pitch);
  put_list(list_diff_marker, marker_entries(), 8, p.diff_curve.marker_type);
  gk::WDialogPutInteger(spin_diff_marker_size, p.diff_curve.marker_size);
  put_list(list_refl_pitch, pitch_entries(), 5, e.refl_pitch);
  gk::WDialogPutCheckBox(check_refl_live, e.refl_live_mode ? 1 : 0);
  gk::WDialogPutCheckBox(check_excl_show, p.excl_show ? 1 : 0);
  gk::WDialogPutCheckBox(check_excl_match, p.excl_match_foreground ? 1 : 0);
  enable(button_excl_colour, !p.excl_match_foreground);
  gk::WDialogPutCheckBox(check_excl_ignore_sides, p.excl_ignore_sides ? 1 : 0);
  gk::WDialogPutCheckBox(check_hide_negative, p.hide_negative ? 1 : 0);
}

void PutFieldSubD_Pref_Contour() {
  Plot_Preferences_Type& p = Plot_Preferences;
  gk::WDialogSelect(page_contour);
  gk::WDialogPutString(field_contour_title, p.contour_title);
  put_list(list_contour_kind, contour_kind, contour_kind.size(), edit().contour_type);
  // Brought into 3 to 50 in the preferences themselves before it is shown. The edit copy was taken
  // earlier and may hold another number, which does no harm because Apply reads the levels from
  // the spin field.
  p.contour_levels = std::clamp(p.contour_levels, 3, 50);
  gk::WDialogPutInteger(spin_contour_levels, p.contour_levels);
  // The clamp has to precede the two lines below: the list needs a multiple of four, so that 12
  // shows entry 3, and the button states follow from the same number.
  edit().granularity = clamped_granularity(edit().granularity);
  put_list(list_granularity, granularity_entries(), granularity_entries().size(), edit().granularity / 4);
  put_fill_button_states();
}

void PutFieldSubD_Pref_Graph2D() {
  const Plot_Preferences_Type& p = Plot_Preferences;
  gk::WDialogSelect(page_graph2d);
  gk::WDialogPutString(field_single_title, p.single_title);
  gk::WDialogPutString(field_multi_title, p.multi_title);
  // The title and the two axis labels share the same four fields and differ only in field ids and
  // in the list of positions. The colour of the text is not handled here; it goes through the
  // swatches.
  const auto text = [](const Text_Style& t, const std::vector<std::string>& positions, int position, int font,
                       int style, int size) {
    put_list(position, positions, positions.size(), t.position);
    put_list(font, font_entries, font_entries.size(), t.font);
    put_list(style, text_style, text_style.size(), t.style);
    gk::WDialogPutInteger(size, t.size);
  };
  text(p.title, text_position, list_title_position, list_title_font, list_title_style, spin_title_size);
  text(p.x_label, text_position, list_xlabel_position, list_xlabel_font, list_xlabel_style, spin_xlabel_size);
  text(p.y_label, ylabel_position, list_ylabel_position, list_ylabel_font, list_ylabel_style, spin_ylabel_size);
  put_list(list_legend_position, legend_position, legend_position.size(), p.legend_position);
  put_list(list_legend_font, font_entries, font_entries.size(), p.legend_font);
  put_list(list_legend_style, text_style, text_style.size(), p.legend_style);
  gk::WDialogPutInteger(spin_legend_size, p.legend_size);
  put_list(list_xscale_font, font_entries, font_entries.size(), p.x_scale.font);
  put_list(list_xscale_style, text_style, text_style.size(), p.x_scale.style);
  gk::WDialogPutInteger(spin_xscale_size, p.x_scale.size);
  put_list(list_yscale_font, font_entries, font_entries.size(), p.y_scale.font);
  put_list(list_yscale_style, text_style, text_style.size(), p.y_scale.style);
  gk::WDialogPutInteger(spin_yscale_size, p.y_scale.size);
  // The format lists of both scales are only disabled; nothing is put in them and Apply does not
  // read them.
  enable(list_xscale_format, false);
  enable(list_yscale_format, false);
}

void PutFieldSubD_Pref_Graph3D() {
  gk::WDialogSelect(page_graph3d);
  gk::WDialogPutString(field_graph3d_title, Plot_Preferences.graph3d_title);
  // The type list is left empty and disabled, so the title and the background are the only things
  // to set on this page.
  gk::WDialogPutMenu(list_graph3d_type, {}, 0);
  enable(list_graph3d_type, false);
}

void PutFieldSubD_Pref_Graph3DSurf() {
  gk::WDialogSelect(page_graph3dsurf);
  gk::WDialogPutString(field_surface_title, Plot_Preferences.surface_title);
  put_list(list_surface_kind, surface_kind, surface_kind.size(), edit().surface_type);
}

// ---------------------------------------------------------------------------
// The swatches.

void PutColourSubD_Pref_ProfilesData() {
  gk::WDialogSelect(page_profiles_data);
  for (std::size_t r = 0; r < profile_style_fields.size(); ++r) {
    gk::WDialogPutColour(profile_style_fields[r].line_swatch, edit().profiles[r].line_colour);
    gk::WDialogPutColour(profile_style_fields[r].marker_swatch, edit().profiles[r].marker_colour);
  }
}

void PutColourSubD_Pref_PRF() {
  gk::WDialogSelect(page_prf);
  gk::WDialogPutColour(swatch_refl_colour, edit().refl_colour);
  gk::WDialogPutColour(swatch_calc_colour, edit().calc_curve.colour);
  gk::WDialogPutColour(swatch_diff_colour, edit().diff_curve.colour);
  gk::WDialogPutColour(swatch_excl_colour, edit().excl_colour);
}

void PutColourSubD_Pref_Contour() {
  const Plot_Preferences_Type& e = edit();
  gk::WDialogSelect(page_contour);
  // The order must be that of swatches_contour in the header and of the pointer array in
  // Preferences_Colour_Button, since all three are paired by index alone.
  const std::array<int, 4> colours{e.contour_background, e.contour_foreground, e.contour_min_z, e.contour_max_z};
  for (std::size_t k = 0; k < colours.size(); ++k) gk::WDialogPutColour(swatches_contour[k], colours[k]);
  // Uses the same test as the "C" buttons, so a grey swatch always goes with a disabled button
  // once both have been refreshed for the same granularity.
  for (int k = 0; k < fill_colours; ++k)
    gk::WDialogPutColour(first_fill_swatch + k, fill_colour_in_use(k, e.granularity)
                                                    ? e.fill_colours[static_cast<std::size_t>(k)]
                                                    : grey_swatch);
}

void PutColourSubD_Pref_Graph2D() {
  const Plot_Preferences_Type& e = edit();
  gk::WDialogSelect(page_graph2d);
  gk::WDialogPutColour(swatch_frame_background, e.frame_background);
  gk::WDialogPutColour(swatch_frame_foreground, e.frame_foreground);
  gk::WDialogPutColour(swatch_title_colour, e.title.colour);
  gk::WDialogPutColour(swatch_xlabel_colour, e.x_label.colour);
  gk::WDialogPutColour(swatch_ylabel_colour, e.y_label.colour);
  gk::WDialogPutColour(swatch_xscale_colour, e.x_scale.colour);
  gk::WDialogPutColour(swatch_yscale_colour, e.y_scale.colour);
}

void PutColourSubD_Pref_Graph3D() {
  gk::WDialogSelect(page_graph3d);
  gk::WDialogPutColour(swatch_graph3d_background, edit().graph3d_background);
}

void PutColourSubD_Pref_Graph3DSurf() {
  const Plot_Preferences_Type& e = edit();
  gk::WDialogSelect(page_graph3dsurf);
  // Paired by index with swatches_surface: background, lattice, minimum Z, maximum Z.
  const std::array<int, 4> colours{e.surface_background, e.surface_lattice, e.surface_min_z, e.surface_max_z};
  for (std::size_t k = 0; k < colours.size(); ++k) gk::WDialogPutColour(swatches_surface[k], colours[k]);
}

void PutColourSubD_Pref_QuickView() {
  gk::WDialogSelect(page_quick_view);
  gk::WDialogPutColour(swatch_quick_background, edit().quick_background);
  gk::WDialogPutColour(swatch_quick_foreground, edit().quick_foreground);
}

// ---------------------------------------------------------------------------
// The Apply transfers.

void GetFieldSubD_Pref_ProfilesData() {
  // The field reads act on the selected page, so the selection has to come before them. In this
  // transfer the edit copy supplies what the reactions tracked, and the fields supply the rest.
  gk::WDialogSelect(page_profiles_data);
  for (std::size_t r = 0; r < profile_style_fields.size(); ++r) {
    const Profile_Style& e = edit().profiles[r];
    Profile_Style& s = Plot_Preferences.profiles[r];
    s.line_colour = e.line_colour;
    s.line_style = e.line_style;
    s.pitch = e.pitch;
    s.marker_colour = e.marker_colour;
    s.match_colour = e.match_colour;
    // The marker type comes from the list, not from the edit copy. The "All" marker choice
    // therefore has to refill every row's list, or Apply would bring back the old markers.
    get_list(profile_style_fields[r].marker, s.marker_type);
    get_spin(profile_style_fields[r].marker_size, s.marker_size);
  }
}

void GetFieldSubD_Pref_Graph2D() {
  Plot_Preferences_Type& p = Plot_Preferences;
  const Plot_Preferences_Type& e = edit();
  gk::WDialogSelect(page_graph2d);
  // A text field is taken as it reads, an emptied one included, whereas a list without an entry or
  // an unreadable spin field leaves the stored value.
  p.multi_title = text_of(field_multi_title, graph_title_width);
  p.single_title = text_of(field_single_title, graph_title_width);
  get_list(list_title_position, p.title.position);
  get_list(list_title_font, p.title.font);
  get_list(list_title_style, p.title.style);
  get_list(list_xlabel_position, p.x_label.position);
  get_list(list_xlabel_font, p.x_label.font);
  get_list(list_xlabel_style, p.x_label.style);
  get_list(list_ylabel_position, p.y_label.position);
  get_list(list_ylabel_font, p.y_label.font);
  get_list(list_ylabel_style, p.y_label.style);
  get_list(list_legend_position, p.legend_position);
  get_list(list_legend_font, p.legend_font);
  get_list(list_legend_style, p.legend_style);
  get_list(list_xscale_font, p.x_scale.font);
  get_list(list_xscale_style, p.x_scale.style);
  get_list(list_yscale_font, p.y_scale.font);
  get_list(list_yscale_style, p.y_scale.style);
  get_spin(spin_title_size, p.title.size);
  get_spin(spin_xlabel_size, p.x_label.size);
  get_spin(spin_ylabel_size, p.y_label.size);
  get_spin(spin_legend_size, p.legend_size);
  get_spin(spin_xscale_size, p.x_scale.size);
  get_spin(spin_yscale_size, p.y_scale.size);
  // The colours exist only in the edit copy, since a swatch is never read back; all of them are
  // moved here by name. A new colour on this page needs its own line here, or Apply will drop it.
  p.frame_background = e.frame_background;
  p.frame_foreground = e.frame_foreground;
  p.title.colour = e.title.colour;
  p.x_label.colour = e.x_label.colour;
  p.y_label.colour = e.y_label.colour;
  p.x_scale.colour = e.x_scale.colour;
  p.y_scale.colour = e.y_scale.colour;
}

void GetFieldSubD_Pref_PRF() {
  Plot_Preferences_Type& p = Plot_Preferences;
  const Plot_Preferences_Type& e = edit();
  gk::WDialogSelect(page_prf);
  get_list(list_calc_marker, p.calc_curve.marker_type);
  get_list(list_diff_marker, p.diff_curve.marker_type);
  get_spin(spin_calc_marker_size, p.calc_curve.marker_size);
  get_spin(spin_diff_marker_size, p.diff_curve.marker_size);
  // These four boxes are read from the page because the edit copy does not follow them. The live
  // mode box differs: its reaction writes the edit copy, from which it is taken below.
  p.excl_show = checked(check_excl_show);
  p.excl_match_foreground = checked(check_excl_match);
  p.excl_ignore_sides = checked(check_excl_ignore_sides);
  p.hide_negative = checked(check_hide_negative);
  p.calc_curve.line_style = e.calc_curve.line_style;
  p.diff_curve.line_style = e.diff_curve.line_style;
  p.calc_curve.pitch = e.calc_curve.pitch;
  p.diff_curve.pitch = e.diff_curve.pitch;
  p.refl_pitch = e.refl_pitch;
  p.calc_curve.colour = e.calc_curve.colour;
  p.diff_curve.colour = e.diff_curve.colour;
  p.refl_colour = e.refl_colour;
  // This may be the frame foreground, if the match box made the edit copy follow it, so it must
  // come from the edit copy and not be worked out again here.
  p.excl_colour = e.excl_colour;
  p.refl_live_mode = e.refl_live_mode;
}

void GetFieldSubD_Pref_QuickView() {
  // No page is selected, because nothing is read from a field: the quick view has only two colours
  // and both are in the edit copy.
  Plot_Preferences.quick_background = edit().quick_background;
  Plot_Preferences.quick_foreground = edit().quick_foreground;
}

void GetFieldSubD_Pref_Graph3D() {
  gk::WDialogSelect(page_graph3d);
  Plot_Preferences.graph3d_title = text_of(field_graph3d_title, graph_title_width);
  Plot_Preferences.graph3d_background = edit().graph3d_background;
}

void GetFieldSubD_Pref_Contour() {
  Plot_Preferences_Type& p = Plot_Preferences;
  const Plot_Preferences_Type& e = edit();
  gk::WDialogSelect(page_contour);
  p.contour_title = text_of(field_contour_title, contour_title_width);
  // A number outside the range of the spin field is passed over and the former number of levels
  // stays.
  get_spin(spin_contour_levels, p.contour_levels);
  p.contour_background = e.contour_background;
  p.contour_foreground = e.contour_foreground;
  p.contour_min_z = e.contour_min_z;
  p.contour_max_z = e.contour_max_z;
  p.contour_type = e.contour_type;
  p.granularity = e.granularity;
  // All the fill colours are stored, also those beyond the current granularity, so a later return
  // to a larger granularity finds them again.
  p.fill_colours = e.fill_colours;
}

void GetFieldSubD_Pref_Graph3DSurf() {
  Plot_Preferences_Type& p = Plot_Preferences;
  const Plot_Preferences_Type& e = edit();
  gk::WDialogSelect(page_graph3dsurf);
  p.surface_title = text_of(field_surface_title, graph_title_width);
  p.surface_background = e.surface_background;
  p.surface_lattice = e.surface_lattice;
  p.surface_min_z = e.surface_min_z;
  p.surface_max_z = e.surface_max_z;
  p.surface_type = e.surface_type;
}

void GetFieldSubD_Pref_Environment() {
  Startup_Config_Type& c = Startup_Config;
  gk::WDialogSelect(page_environment);
  c.install_dir = text_of(field_pref_suite_dir, dir_width);
  // exe_name gives access to the stored name itself, so this assignment changes the engine name
  // used elsewhere. The two boxes of the page are not read here, as their reactions have already
  // stored them.
  exe_name(exe_engine) = text_of(field_pref_engine, short_width);
  c.text_editor = text_of(field_pref_editor, program_width);
  c.web_browser = text_of(field_pref_browser, program_width);
  c.pdf_reader = text_of(field_pref_pdf, program_width);
  c.cif_viewer = text_of(field_pref_cif, program_width);
  c.ps_viewer = text_of(field_pref_ps, program_width);
  c.compress_prog = text_of(field_pref_compress, program_width);
  c.console_prefix = text_of(field_pref_console_prefix, short_width);
}

// ---------------------------------------------------------------------------
// Field changes.

void FieldChanged_Pref(int field_left, int field_entered) {
  // Only a report with the same field twice is a change of value; moving from one field to another
  // is ignored.
  if (field_left != field_entered) return;
  const int field = field_left;
  Plot_Preferences_Type& e = edit();
  int row = 0;
  // The row fields are looked up in the table before the switch, since their ids vary by row and
  // are not among the case labels.
  if (const auto* f = row_of(field, &Profile_Style_Row_Fields::line_style, row)) {
    gk::WDialogSelect(page_profiles_data);
    get_list(field, e.profiles[static_cast<std::size_t>(row)].line_style, -2);
    enable(f->pitch, e.profiles[static_cast<std::size_t>(row)].line_style != -1);
    return;
  }
  if (row_of(field, &Profile_Style_Row_Fields::pitch, row)) {
    gk::WDialogSelect(page_profiles_data);
    get_list(field, e.profiles[static_cast<std::size_t>(row)].pitch);
    return;
  }
  if (const auto* f = row_of(field, &Profile_Style_Row_Fields::match, row)) {
    gk::WDialogSelect(page_profiles_data);
    Profile_Style& s = e.profiles[static_cast<std::size_t>(row)];
    s.match_colour = checked(field);
    enable(f->marker_button, !s.match_colour);
    // Ticking the box overwrites the row's own marker colour in the edit copy. Unticking does not
    // bring it back: the marker keeps the line colour until another is chosen.
    if (s.match_colour) s.marker_colour = s.line_colour;
    PutColourSubD_Pref_ProfilesData();
    return;
  }
  switch (field) {
    case list_all_line_style: {
      gk::WDialogSelect(page_profiles_data);
      const int entry = list_entry(field);
      // Entry 1 is the row of dashes and 0 is no entry; neither may touch the rows. This also
      // covers the list being put back to entry 1 further down.
      if (entry <= 1) return;
      for (std::size_t r = 0; r < profile_style_fields.size(); ++r) {
        // One place for the dashes and 2 for the shift of the line styles make 3: "-None-" is
        // entry 2 and gives -1, "Dashed" is entry 5 and gives 2. The whole list is offered here,
        // so "DotDotDash" can be shown in every row.
        e.profiles[r].line_style = entry - 3;
        put_list(profile_style_fields[r].line_style, line_style_entries(), line_style_entries().size(),
                 e.profiles[r].line_style + 2);
      }
      gk::WDialogPutOption(list_all_line_style, 1);
      // Entry 2 is "-None-", which takes the pitch away from every row and from the "All" row; any
      // other style gives it back.
      for (const auto& f : profile_style_fields) enable(f.pitch, entry != 2);
      enable(list_all_pitch, entry != 2);
      return;
    }
    case list_all_pitch: {
      gk::WDialogSelect(page_profiles_data);
      const int entry = list_entry(field);
      if (entry <= 1) return;
      for (std::size_t r = 0; r < profile_style_fields.size(); ++r) {
        // Only the dashes have to be taken off: pitch "3" is entry 4 and gives 3.
        e.profiles[r].pitch = entry - 1;
        put_list(profile_style_fields[r].pitch, pitch_entries(), pitch_entries().size(), e.profiles[r].pitch);
      }
      gk::WDialogPutOption(list_all_pitch, 1);
      return;
    }
    case list_all_marker: {
      gk::WDialogSelect(page_profiles_data);
      const int entry = list_entry(field);
      if (entry <= 1) return;
      for (std::size_t r = 0; r < profile_style_fields.size(); ++r) {
        // The value goes into the edit copy and into the row's list; the list is the one Apply
        // reads.
        e.profiles[r].marker_type = entry - 1;
        put_list(profile_style_fields[r].marker, marker_entries(), marker_entries().size(), e.profiles[r].marker_type);
      }
      gk::WDialogPutOption(list_all_marker, 1);
      return;
    }
    case list_calc_style: gk::WDialogSelect(page_prf); get_list(field, e.calc_curve.line_style, -1); return;
    case list_diff_style: gk::WDialogSelect(page_prf); get_list(field, e.diff_curve.line_style, -1); return;
    case list_calc_pitch: gk::WDialogSelect(page_prf); get_list(field, e.calc_curve.pitch); return;
    case list_diff_pitch: gk::WDialogSelect(page_prf); get_list(field, e.diff_curve.pitch); return;
    case list_refl_pitch: gk::WDialogSelect(page_prf); get_list(field, e.refl_pitch); return;
    case check_refl_live: gk::WDialogSelect(page_prf); e.refl_live_mode = checked(field); return;
    case check_excl_match:
      gk::WDialogSelect(page_prf);
      // Ticking copies the frame foreground once. Later changes of that colour are carried over by
      // the frame foreground button. Unticking frees the button and leaves the colour as it is.
      if (checked(field)) {
        enable(button_excl_colour, false);
        e.excl_colour = e.frame_foreground;
        PutColourSubD_Pref_PRF();
      } else {
        enable(button_excl_colour, true);
      }
      return;
    case list_surface_kind:
      gk::WDialogSelect(page_graph3dsurf);
      get_list(field, e.surface_type);
      PutColourSubD_Pref_Graph3DSurf();
      return;
    case list_contour_kind: gk::WDialogSelect(page_contour); get_list(field, e.contour_type); return;
    case list_granularity: {
      gk::WDialogSelect(page_contour);
      const int entry = list_entry(field);
      // The third entry, "12", gives 4 * 3 = 12. The button states and the swatches depend on this
      // number, so they are refreshed after it is set.
      if (entry > 0) e.granularity = 4 * entry;
      put_fill_button_states();
      PutColourSubD_Pref_Contour();
      return;
    }
    case check_pref_save_context:
      gk::WDialogSelect(page_environment);
      // Goes straight into the configuration without waiting for Apply, and so is not undone by
      // leaving the dialog.
      Startup_Config.save_context = checked(field);
      return;
    case check_pref_internal_editor:
      gk::WDialogSelect(page_environment);
      Startup_Config.use_internal_editor = checked(field);
      enable(field_pref_editor, !Startup_Config.use_internal_editor);
      enable(button_pref_editor, !Startup_Config.use_internal_editor);
      return;
    default: return;
  }
}

// ---------------------------------------------------------------------------
// Colour buttons.

bool Preferences_Colour_Button(int button) {
  Plot_Preferences_Type& e = edit();
  int row = 0;
  if (row_of(button, &Profile_Style_Row_Fields::line_button, row)) {
    Profile_Style& s = e.profiles[static_cast<std::size_t>(row)];
    choose_colour(s.line_colour);
    // Keeps a matched marker equal to its line. After a cancel this assigns the colour the marker
    // already has.
    if (s.match_colour) s.marker_colour = s.line_colour;
    PutColourSubD_Pref_ProfilesData();
    return true;
  }
  if (row_of(button, &Profile_Style_Row_Fields::marker_button, row)) {
    choose_colour(e.profiles[static_cast<std::size_t>(row)].marker_colour);
    PutColourSubD_Pref_ProfilesData();
    return true;
  }
  // The upper limit is left out of the range: with 1464 as the first button the last is 1483, and
  // 1484 is already the id of the contour levels field.
  if (button >= first_fill_button && button < first_fill_button + fill_colours) {
    choose_colour(e.fill_colours[static_cast<std::size_t>(button - first_fill_button)]);
    PutColourSubD_Pref_Contour();
    return true;
  }
  for (std::size_t k = 0; k < buttons_contour.size(); ++k)
    if (button == buttons_contour[k]) {
      // Pointers, so that the chosen colour lands in the edit copy; their order must follow
      // buttons_contour.
      int* colours[] = {&e.contour_background, &e.contour_foreground, &e.contour_min_z, &e.contour_max_z};
      choose_colour(*colours[k]);
      PutColourSubD_Pref_Contour();
      return true;
    }
  for (std::size_t k = 0; k < buttons_surface.size(); ++k)
    if (button == buttons_surface[k]) {
      int* colours[] = {&e.surface_background, &e.surface_lattice, &e.surface_min_z, &e.surface_max_z};
      choose_colour(*colours[k]);
      PutColourSubD_Pref_Graph3DSurf();
      return true;
    }
  switch (button) {
    case button_frame_background: choose_colour(e.frame_background); PutColourSubD_Pref_Graph2D(); return true;
    case button_title_colour: choose_colour(e.title.colour); PutColourSubD_Pref_Graph2D(); return true;
    case button_xlabel_colour: choose_colour(e.x_label.colour); PutColourSubD_Pref_Graph2D(); return true;
    case button_ylabel_colour: choose_colour(e.y_label.colour); PutColourSubD_Pref_Graph2D(); return true;
    case button_xscale_colour: choose_colour(e.x_scale.colour); PutColourSubD_Pref_Graph2D(); return true;
    case button_yscale_colour: choose_colour(e.y_scale.colour); PutColourSubD_Pref_Graph2D(); return true;
    case button_frame_foreground:
      choose_colour(e.frame_foreground);
      PutColourSubD_Pref_Graph2D();
      // Whether the chooser ended with OK or not, a matched excluded-region
      // colour follows the frame foreground.
      gk::WDialogSelect(page_prf);
      // The box is read from its page because the edit copy does not track it. The page of the
      // profile file therefore has to be selected first, although the button sits on another page.
      if (checked(check_excl_match)) {
        e.excl_colour = e.frame_foreground;
        PutColourSubD_Pref_PRF();
      }
      return true;
    case button_graph3d_background: choose_colour(e.graph3d_background); PutColourSubD_Pref_Graph3D(); return true;
    case button_quick_background: choose_colour(e.quick_background); PutColourSubD_Pref_QuickView(); return true;
    case button_quick_foreground: choose_colour(e.quick_foreground); PutColourSubD_Pref_QuickView(); return true;
    case button_calc_colour: choose_colour(e.calc_curve.colour); PutColourSubD_Pref_PRF(); return true;
    case button_diff_colour: choose_colour(e.diff_curve.colour); PutColourSubD_Pref_PRF(); return true;
    case button_refl_colour: choose_colour(e.refl_colour); PutColourSubD_Pref_PRF(); return true;
    case button_excl_colour: choose_colour(e.excl_colour); PutColourSubD_Pref_PRF(); return true;
    case button_all_line_colour: {
      // A cancelled chooser leaves every row as it was.
      int chosen = e.profiles[0].line_colour;
      // The chooser opens on the line colour of the first row, held in a local, and the rows are
      // written only after OK.
      if (choose_colour(chosen))
        for (Profile_Style& s : e.profiles) {
          s.line_colour = chosen;
          // Matched rows take the new colour for their markers too, so the rule set by the Match
          // box holds after a change to all rows.
          if (s.match_colour) s.marker_colour = chosen;
        }
      PutColourSubD_Pref_ProfilesData();
      return true;
    }
    case button_all_marker_colour: {
      int chosen = e.profiles[0].marker_colour;
      // Matched rows are passed over, since their markers must stay equal to their lines.
      if (choose_colour(chosen))
        for (Profile_Style& s : e.profiles)
          if (!s.match_colour) s.marker_colour = chosen;
      PutColourSubD_Pref_ProfilesData();
      return true;
    }
    // The palette is chosen by the granularity now in the edit copy, which was clamped when the
    // page was filled, so one of the five palettes always fits.
    case button_palette_a: Set_Palette_A(e.granularity); return true;
    default: return false;
  }
}

}  // namespace vantor2006
