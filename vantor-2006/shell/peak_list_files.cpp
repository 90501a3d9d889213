// The peak list of the plot as a plain list, as the inputs of the indexing
// programs (.dic, .ito, .inp) and of dravik's propagation-vector search
// (.sat), and the background points as a list. Each input file has this
// program's own layout; the dialogs open with their presets every time and
// keep nothing. Files are written whole through the library's safe writer.
#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "plot_state.h"
#include "start_up_configuration.h"
#include "file_commands.h"
#include "peak_lists.h"
#include "profile_list.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_gui_kit.h"
#include "tlvr_powder_patterns.h"
#include "tlvr_system_helpers.h"

namespace vantor2006 {

namespace {

namespace gk = tlvr::gui_kit;
namespace fio = tlvr::fortran_io;
using tlvr::text::cut_to;
using tlvr::text::trimmed;

// Limits on text in characters. The 200 cuts a chosen file name and also the pattern title
// searched for presets, 30 cuts the titles of the three indexing dialogs, 80 the text fields of
// the dravik dialog, and 500 the file name handed back as the message.
constexpr std::size_t list_name_width = 200;
constexpr std::size_t list_title_width = 30;
constexpr std::size_t dravik_text_width = 80;
constexpr std::size_t list_message_width = 500;

// An owned copy, so that the result can be joined with + and outlives the text it was taken from.
std::string trim(std::string_view s) { return std::string(trimmed(s)); }

const Profile_Type& first_profile() { return Profile_Record(1); }
const Powder_Pattern_Type& first_pattern() { return Profile_Pattern(1); }

// The first profile's folder, the separator and its name.
std::string data_file_line() {
  return "! Data file : " + trim(first_profile().file_dir) + Startup_Config.path_sep +
         trim(first_profile().file_name);
}

// The wavelengths of the peak type: first, second and their ratio.
std::array<float, 3> peak_type_waves() {
  // Types 2 to 4 carry fixed wavelength pairs with the second line at half weight. Any other type
  // repeats conversion[0] of the first pattern with ratio 1, so callers can fill three values in
  // either case.
  switch (Peak_Lists.peak_type) {
    case 2: return {1.540599f, 1.544390f, 0.5f};
    case 3: return {0.709260f, 0.713540f, 0.5f};
    case 4: return {1.788920f, 1.792850f, 0.5f};
    default: {
      const float lambda = first_pattern().conversion[0];
      return {lambda, lambda, 1.0f};
    }
  }
}

// The text read back from a dialog field, cut to its width.
std::string field_text(int field, std::size_t width) {
  std::string text;
  gk::WDialogGetString(field, text);
  return cut_to(text, width);
}
// Any non-zero state becomes 1, because the result goes straight into the number columns of the
// DicVol file as a flag.
int check_box(int field) {
  int checked = 0;
  gk::WDialogGetCheckBox(field, checked);
  return checked != 0 ? 1 : 0;
}
float real_field(int field) {
  float value = 0.0f;
  gk::WDialogGetReal(field, value);
  return value;
}

// Shows the loaded dialog; true on OK (the dialog stays loaded to be read).
bool dialog_confirmed() {
  // The call is modal, so the button can be asked for as soon as it returns. The caller must
  // unload the dialog on both outcomes, and on OK only after its last field is read.
  gk::WDialogShow(gk::KitDefault, gk::KitDefault, gk::IdOk, gk::Modal);
  return gk::WInfoDialog(gk::ExitButton) == gk::IdOk;
}

// The first profile's name with the part from its last "." replaced.
std::string initial_name(std::string_view extension) {
  // Only the last point counts: with ".dic", "run.01.dat" becomes "run.01.dic". A name without a
  // point simply gets the extension added.
  std::string name = trim(first_profile().file_name);
  const std::size_t point = name.rfind('.');
  if (point != std::string::npos) name.resize(point);
  return name + std::string(extension);
}

// The save chooser and the overwrite question: the chosen name, or empty
// when the user gave up.
std::string choose_list_file(const std::string& initial, const std::string& filter, const std::string& title) {
  std::string name = initial;
  // The initial name goes in and the chosen one comes back in the same variable. The exit button
  // has to be checked before the name is used, since after a cancel the variable does not hold a
  // choice.
  gk::WSelectFile(filter, gk::SaveDialog, name, title);
  if (gk::WInfoDialog(gk::ExitButtonCommon) != gk::CommonOK) return {};
  name = cut_to(name, list_name_width);
  if (name.empty()) return {};
  if (!Confirm_Overwrite(name, "Over Write this file?")) return {};
  return name;
}

// The peaks of the list, at most its capacity.
int peak_count() { return std::clamp(Peak_Lists.npeaks, 0, max_peaks); }

// Three columns of 15 characters with five decimals, shared by the free list and the dravik file.
// Both write positions as the list holds them, without conversion.
std::string peak_line_f15(const Peak_Record& p) {
  return fio::fmt("(3F15.5)", p.peak_position, p.peak_intensity, p.peak_background);
}

// The d-spacing of a peak position held in the present x space, for the
// wavelength; false in a space that gives none (time of flight, the general
// abscissae) and for a position that has none.
bool held_d_spacing(float x, float wavelength, double& d) {
  using tlvr::powder_patterns::Plot_Abscissa;
  // The space is the one the plot shows now, not the scattering variable of the pattern. Names
  // other than the four tested here end in false before any d-spacing is worked out.
  const std::string xspace = trim(Plot_State.PresentXspace);
  Plot_Abscissa space = Plot_Abscissa::two_theta;
  if (xspace == "d-space")
    space = Plot_Abscissa::d;
  else if (xspace == "q-space")
    space = Plot_Abscissa::q;
  else if (xspace == "s-space")
    space = Plot_Abscissa::inverse_d;
  else if (xspace != "2theta")
    return false;
  return tlvr::powder_patterns::Plot_D_Spacing(x, space, wavelength, d);
}

// Why the last dialog wrote no lines though it was confirmed (empty when it
// was cancelled): the message of Save_Peaks_File.
std::string dialog_refusal;

// The positions of the peak list as spacing type `type` (1 theta, 2 2theta,
// 3 d, 4 Q = 1e4 / d^2): as held when that is the present x space, else
// through their d-spacings. False, with dialog_refusal naming the first
// position that has none (nothing is written then), when one has none.
bool positions_as(std::vector<float>& positions, int type, float wavelength, const std::string& program) {
  // Positions already held in the wanted type are left untouched, so they do not pick up rounding
  // from a trip through d, and the wavelength does not matter. Theta and Q always take the
  // conversion below.
  const std::string xspace = trim(Plot_State.PresentXspace);
  if ((type == 2 && xspace == "2theta") || (type == 3 && xspace == "d-space")) return true;
  static constexpr std::array<const char*, 4> words = {"theta", "2theta", "d-spacing", "Q"};
  // Each position is replaced in place by way of d. For example, 30 degrees 2theta at 1.540599
  // gives d of about 2.976, which is about 1129 as Q. On a refusal the earlier entries are already
  // converted, so the caller must drop the whole vector.
  for (float& x : positions) {
    double d = 0.0;
    float v = 0.0f;
    if (held_d_spacing(x, wavelength, d) && tlvr::powder_patterns::Indexing_Spacing(d, type, wavelength, v)) {
      x = v;
      continue;
    }
    // The fixed format pads with blanks on the left; they are stripped so that the number sits
    // cleanly inside the sentence.
    const auto number = [](const char* format, float value) {
      return std::string(tlvr::text::stripped(fio::fmt(format, value)));
    };
    // x still holds the original position here, so the message shows the value in the units the
    // user sees on the plot. The clamp keeps the word index inside the table for a type outside 1
    // to 4.
    dialog_refusal = "The peak at " + number("(F12.5)", x) + " (" + xspace + ") has no " +
                     words[static_cast<std::size_t>(std::clamp(type, 1, 4) - 1)] + " for the wavelength " +
                     number("(F9.5)", wavelength) + ": the " + program + " file is not written!";
    return false;
  }
  return true;
}

// The positions of the peak list, at most its capacity.
std::vector<float> peak_positions() {
  // A copy, so that positions_as can overwrite the values without changing the peak list behind
  // the plot.
  std::vector<float> out;
  for (int i = 0; i < peak_count(); ++i) out.push_back(Peak_Lists.peaks[static_cast<std::size_t>(i)].peak_position);
  return out;
}

// ---------------------------------------------------------------------------
// The dialogs: each fills its values and the lines of its file, or returns
// false on Cancel.

bool dicvol_dialog(std::vector<std::string>& lines) {
  // Fills the DicVol input in three steps: load the presets, read every field back before the
  // unload, then build the header and peak lines. False means either Cancel or a position that
  // cannot be converted; dialog_refusal tells the two apart for Save_Peaks_File.
  const int n = peak_count();
  const auto& pattern = first_pattern();
  const std::string variable = trim(pattern.scattering_variable);
  gk::WDialogLoad(dialog_dicvol);
  gk::WDialogPutString(field_dicvol_title, trim(pattern.title));
  gk::WDialogPutInteger(field_dicvol_lines, n);
  // Theta and Q are shown but disabled, so by hand the user can only switch between the remaining
  // two spacings.
  gk::WDialogFieldState(field_dicvol_theta, gk::FieldDisabled);
  gk::WDialogFieldState(field_dicvol_q, gk::FieldDisabled);
  if (variable == "2theta") gk::WDialogPutRadioButton(field_dicvol_2theta);
  else if (variable == "TOF") gk::WDialogPutRadioButton(field_dicvol_q);
  const std::array<int, 4> checked{field_dicvol_cubic, field_dicvol_tetragonal, field_dicvol_hexagonal,
                                   field_dicvol_orthorhombic};
  for (int f : checked) gk::WDialogPutCheckBox(f, 1);
  gk::WDialogPutCheckBox(field_dicvol_monoclinic, 0);
  gk::WDialogPutCheckBox(field_dicvol_triclinic, 0);
  // The order of this table is a contract: the values are read back into v by the same index and
  // the file lines use those indices. 0 to 2 are the cell edges, 3 and 4 the beta range, 5 and 6
  // the volume range, 7 the wavelength, 8 to 10 weight, density and its error, 11 eps and 12 the
  // figure of merit. An entry put in the middle shifts all later ones.
  const std::array<std::pair<int, float>, 13> reals{{{field_dicvol_amax, 25.0f},
                                                     {field_dicvol_bmax, 25.0f},
                                                     {field_dicvol_cmax, 25.0f},
                                                     {field_dicvol_bemin, 90.0f},
                                                     {field_dicvol_bemax, 125.0f},
                                                     {field_dicvol_volmin, 0.0f},
                                                     {field_dicvol_volmax, 2500.0f},
                                                     {field_dicvol_wave, peak_type_waves()[0]},
                                                     {field_dicvol_molweight, 0.0f},
                                                     {field_dicvol_density, 0.0f},
                                                     {field_dicvol_density_error, 0.0f},
                                                     {field_dicvol_eps, 0.03f},
                                                     {field_dicvol_fom, 10.0f}}};
  for (const auto& [field, value] : reals) gk::WDialogPutReal(field, value);
  gk::WDialogPutInteger(field_dicvol_impurities, 0);
  gk::WDialogPutCheckBox(field_dicvol_zero_search, 0);
  gk::WDialogPutCheckBox(field_dicvol_zero_refinement, 1);
  gk::WDialogPutCheckBox(field_dicvol_option, 0);
  if (!dialog_confirmed()) {
    gk::WDialogUnload(dialog_dicvol);
    return false;
  }

  const std::string title = field_text(field_dicvol_title, list_title_width);
  int typed_lines = 0;
  gk::WDialogGetInteger(field_dicvol_lines, typed_lines);
  // The declared number of lines may be lowered in the dialog but not raised above the peaks held,
  // so the header cannot promise lines that do not follow. With 20 peaks, typing 15 gives 15 and
  // typing 30 gives 20.
  const int count = std::min(n, typed_lines);
  int button = 0;
  // The group is addressed through one of its buttons and the answer is compared with the field
  // numbers of the others. The resulting type is both written as ITYPE and used to convert the
  // positions, so the two agree.
  gk::WDialogGetRadioButton(field_dicvol_2theta, button);
  // The position of the chosen spacing button; the 2-theta angle when none is.
  int itype = 2;
  if (button == field_dicvol_theta) itype = 1;
  else if (button == field_dicvol_d) itype = 3;
  else if (button == field_dicvol_q) itype = 4;
  // Kept in the order of the JC to JTR columns of the file, one flag for each crystal system.
  std::array<int, 6> symmetry{};
  const std::array<int, 6> boxes{field_dicvol_cubic,        field_dicvol_tetragonal, field_dicvol_hexagonal,
                                 field_dicvol_orthorhombic, field_dicvol_monoclinic, field_dicvol_triclinic};
  for (std::size_t i = 0; i < boxes.size(); ++i) symmetry[i] = check_box(boxes[i]);
  std::array<float, 13> v{};
  for (std::size_t i = 0; i < reals.size(); ++i) v[i] = real_field(reals[i].first);
  int impurities = 0;
  gk::WDialogGetInteger(field_dicvol_impurities, impurities);
  const int zero_search = check_box(field_dicvol_zero_search);
  const int zero_refinement = check_box(field_dicvol_zero_refinement);
  const int option = check_box(field_dicvol_option);
  gk::WDialogUnload(dialog_dicvol);

  // These waves appear only in the "! WAVE:" remark. The wavelength typed in the dialog, v[7], is
  // the one written to the data line and used for the conversion.
  const auto waves = peak_type_waves();
  // The blanks after each number line bring it to 54 characters, so the remarks all start in
  // column 55: 32 + 22, 48 + 6, 36 + 18 and 38 + 16. A changed format needs its padding changed
  // too. The volume limits v[5] and v[6] go before the beta limits v[3] and v[4], unlike their
  // order in the table, and ISUP is fixed at 2.
  lines = {"# Input file for WDICVOL06",
           "# created by Vantor-2006:" + Date_Text(),
           "! DATA FILE: " + trim(first_profile().file_name),
           "! INSTRM: " + trim(pattern.instrument),
           "! WAVE: " + fio::fmt("(3(1X,F8.5))", waves[0], waves[1], waves[2]),
           " " + trim(title),
           fio::fmt("(8(1X,I3))", count, itype, symmetry[0], symmetry[1], symmetry[2], symmetry[3],
                    symmetry[4], symmetry[5]) +
               std::string(22, ' ') + "! N,ITYPE,JC,JT,JH,JO,JM,JTR",
           fio::fmt("(3F6.1,2F9.1,2F6.1)", v[0], v[1], v[2], v[5], v[6], v[3], v[4]) + std::string(6, ' ') +
               "! AMAX,BMAX,CMAX,VOLMIN,VOLMAX,BEMIN,BEMAX",
           fio::fmt("(1X,F8.5,3(1X,F8.3))", v[7], v[8], v[9], v[10]) + std::string(18, ' ') + "! WAVE,POIMOL,DENS,DELDEN",
           fio::fmt("(2(1X,F8.3),5I4)", v[11], v[12], impurities, zero_search, zero_refinement, option, 2) +
               std::string(16, ' ') + "! EPS,FOM, N_IMP, ZERO_search, ZERO_refinement, DICVOL06_OPTION, ISUP"};
  // The lines in the spacing type the file declares.
  std::vector<float> positions = peak_positions();
  // The header is already in lines at this point, but Save_Peaks_File discards them on false, so
  // no partial file results.
  if (!positions_as(positions, itype, v[7], "DicVol06")) return false;
  for (int i = 0; i < n; ++i) {
    const auto& p = Peak_Lists.peaks[static_cast<std::size_t>(i)];
    lines.push_back(fio::fmt("(F14.5,2F16.3)", positions[static_cast<std::size_t>(i)], p.peak_intensity,
                             p.peak_background));
  }
  return true;
}

// Builds the Ito input: title, parameter line, a line starting with the zero shift, one position
// per line and the closing lines. Cancel is the one way it returns false.
bool ito_dialog(std::vector<std::string>& lines) {
  const auto& pattern = first_pattern();
  float wave = pattern.conversion[0];
  if (Peak_Lists.peak_type == 2) wave = 1.540599f;
  else if (Peak_Lists.peak_type == 3) wave = 0.71354f;
  else if (Peak_Lists.peak_type == 4) wave = 1.79278f;
  gk::WDialogLoad(dialog_ito);
  gk::WDialogPutString(field_ito_title, trim(pattern.title));
  gk::WDialogPutReal(field_ito_wave, wave);
  gk::WDialogPutReal(field_ito_zero, 0.0f);
  if (!dialog_confirmed()) {
    gk::WDialogUnload(dialog_ito);
    return false;
  }
  std::string title = field_text(field_ito_title, list_title_width);
  // The title is the first line of the file, so a blank one gets a stand-by text instead of
  // leaving that line empty.
  if (title.empty()) title = "ITO input parameters";
  const float w = real_field(field_ito_wave);
  const float zero = real_field(field_ito_zero);
  gk::WDialogUnload(dialog_ito);

  lines = {title};
  // A wavelength below 0.001, zero included, shortens the parameter line to a lone "9". Otherwise
  // the fields run together by width: 1.540599 gives "00 4 0 0 0 3.00 4.50   1.54060 000 3 6 6 6
  // 0". The sixteen arguments must stay matched to the sixteen fields of the format.
  lines.push_back(w < 0.001f ? std::string("9")
                             : fio::fmt("(I1,'0',1X,I1,3I2,2F5.2,F10.5,I2,2I1,5I2)", 0, 4, 0, 0, 0, 3.0f, 4.5f, w,
                                        0, 0, 0, 3, 6, 6, 6, 0));
  // Only the zero shift comes from the dialog; the other three numbers are fixed.
  lines.push_back(fio::fmt("(4F10.5)", zero, 4.0f, 14.0f, 0.0f));
  for (int i = 0; i < peak_count(); ++i)
    lines.push_back(fio::fmt("(F10.5)", Peak_Lists.peaks[static_cast<std::size_t>(i)].peak_position));
  lines.push_back("0.0 ");
  lines.push_back("END");
  return true;
}

// Builds the Treor input, which puts the peaks first and the keywords after them. As in
// dicvol_dialog, false stands for Cancel or, with dialog_refusal set, for a position without the
// chosen spacing.
bool treor_dialog(std::vector<std::string>& lines) {
  const auto& pattern = first_pattern();
  gk::WDialogLoad(dialog_treor);
  gk::WDialogPutString(field_treor_title, trim(pattern.title));
  gk::WDialogPutRadioButton(field_treor_2theta);
  gk::WDialogPutReal(field_treor_cell_edge, 20.0f);
  gk::WDialogPutReal(field_treor_volume, 1500.0f);
  gk::WDialogPutReal(field_treor_beta, 125.0f);
  gk::WDialogPutReal(field_treor_wave, peak_type_waves()[0]);
  gk::WDialogPutReal(field_treor_zero, 0.0f);
  gk::WDialogPutReal(field_treor_fom, 10.0f);
  if (!dialog_confirmed()) {
    gk::WDialogUnload(dialog_treor);
    return false;
  }
  std::string title = field_text(field_treor_title, list_title_width);
  if (title.empty()) title = "Treor input parameters";
  int button = 0;
  gk::WDialogGetRadioButton(field_treor_2theta, button);
  // Treor's CHOICE numbers are one higher than the types of positions_as: theta 2, 2theta 3, d 4.
  // With no button recognised it falls back to 3, 2theta.
  const int choice = button == field_treor_theta ? 2 : button == field_treor_d ? 4 : 3;
  const float cell_edge = real_field(field_treor_cell_edge);
  const float volume = real_field(field_treor_volume);
  const float beta = real_field(field_treor_beta);
  const float w = real_field(field_treor_wave);
  const float fom = real_field(field_treor_fom);
  gk::WDialogUnload(dialog_treor);

  // The lines in the spacing CHOICE declares (2 theta, 3 2theta, 4 d).
  std::vector<float> positions = peak_positions();
  // Taking one off CHOICE gives the spacing type, so 4 becomes 3, d. The wavelength is the one
  // typed in the dialog, the same as in the WAVE keyword below.
  if (!positions_as(positions, choice - 1, w, "Treor90")) return false;
  lines = {title};
  for (int i = 0; i < peak_count(); ++i) {
    const auto& p = Peak_Lists.peaks[static_cast<std::size_t>(i)];
    lines.push_back(fio::fmt("(3(2X,F12.5))", positions[static_cast<std::size_t>(i)], p.peak_intensity,
                             p.peak_background));
  }
  // The blank line separates the peak lines from the keywords.
  lines.push_back(" ");
  lines.push_back(fio::fmt("(2X,'CHOICE=',I1,',')", choice));
  lines.push_back(fio::fmt("(2X,'WAVE=',F8.5,',')", w));
  // A zero or negative beta leaves the MONO keyword out altogether, and MERIT below is left out
  // likewise for a figure of merit up to 0.001.
  if (beta > 0.0f) lines.push_back(fio::fmt("(2X,'MONO=',F6.2,',')", beta));
  lines.push_back(fio::fmt("(2X,'VOL=',F7.0,',')", volume));
  // An edge of 0.001 or less is replaced by the preset, so CEM is always written with a usable
  // size; 20 comes out as "  CEM=  20.,".
  lines.push_back(fio::fmt("(2X,'CEM=',F5.0,',')", cell_edge <= 0.001f ? 20.0f : cell_edge));
  if (fom > 0.001f) lines.push_back(fio::fmt("(2X,'MERIT=',F5.0,',')", fom));
  lines.push_back("  END*");
  return true;
}

// Builds the dravik input. The text fields are copied into the keyword lines as typed, without
// being read as numbers, so their layout and units are the user's responsibility. False is
// returned on Cancel alone.
bool dravik_dialog(std::vector<std::string>& lines) {
  const auto& pattern = first_pattern();
  const Dravik_Presets presets = Dravik_Dialog_Presets(pattern.title);
  const std::string variable = trim(pattern.scattering_variable);
  gk::WDialogLoad(dialog_dravik);
  gk::WDialogPutString(field_dravik_title, presets.title);
  gk::WDialogPutString(field_dravik_lattice, presets.lattice);
  gk::WDialogPutString(field_dravik_cell, presets.cell);
  // The tolerance preset follows the unit of the pattern, 0.3 for 2theta and 2000 for time of
  // flight. For another variable the field gets no preset.
  if (variable == "2theta") gk::WDialogPutString(field_dravik_tolerance, "  0.300 ");
  else if (variable == "TOF") gk::WDialogPutString(field_dravik_tolerance, " 2000.00 ");
  gk::WDialogPutString(field_dravik_k_range, "   0.0  0.5    0.0  0.5    0.0  0.5 ");
  gk::WDialogPutString(field_dravik_points, "      100         100         100 ");
  gk::WDialogPutString(field_dravik_wave, trim(fio::fmt("(F14.5)", pattern.conversion[0])));
  if (!dialog_confirmed()) {
    gk::WDialogUnload(dialog_dravik);
    return false;
  }
  const std::string title = field_text(field_dravik_title, dravik_text_width);
  const std::string lattice = field_text(field_dravik_lattice, dravik_text_width);
  const std::string cell = field_text(field_dravik_cell, dravik_text_width);
  const std::string tolerance = field_text(field_dravik_tolerance, dravik_text_width);
  const std::string k_range = field_text(field_dravik_k_range, dravik_text_width);
  const std::string points = field_text(field_dravik_points, dravik_text_width);
  const std::string wave = field_text(field_dravik_wave, dravik_text_width);
  int output = 0;
  gk::WDialogGetRadioButton(field_dravik_short, output);
  const int special = check_box(field_dravik_special);
  gk::WDialogUnload(dialog_dravik);

  lines = {"! Input file for DRAVIK", "! created by Vantor-2006:" + Date_Text(), data_file_line(), "TITLE " + title,
           "SPGR    " + lattice, "CELL    " + cell};
  if (output == field_dravik_short) lines.push_back("SHORT-OUTPUT");
  else if (output == field_dravik_long) lines.push_back("LONG-OUTPUT");
  else if (output == field_dravik_none) lines.push_back("NO-OUTPUT");
  if (special) lines.push_back("K_COMMENSURATE");
  // The wavelength field goes ahead of the tolerance on either line. The choice follows the
  // scattering variable of the pattern, whereas the list keyword further down follows the present
  // x space.
  if (variable == "2theta") lines.push_back("CWTOL " + wave + "  " + tolerance);
  else if (variable == "TOF") lines.push_back("TOFTOL " + wave + "  " + tolerance);
  lines.push_back("K_RANGE " + k_range);
  lines.push_back("K_DIV   " + points);
  lines.push_back("! peak_position  peak_intensity  peak_background");
  // The keyword must name the space the positions are held in, because they are written
  // unconverted. The placeholder "----" is treated as 2theta. Twelve peaks in 2theta give
  // "2THETA_LIST     12".
  const std::string xspace = trim(Plot_State.PresentXspace);
  std::string keyword;
  if (xspace == "2theta" || xspace == "----") keyword = "2THETA_LIST  ";
  else if (xspace == "TOF") keyword = "TOF_LIST  ";
  else if (xspace == "d-space") keyword = "D_LIST  ";
  else if (xspace == "q-space") keyword = "Q_LIST  ";
  else if (xspace == "s-space") keyword = "D*_LIST  ";
  if (!keyword.empty()) lines.push_back(keyword + fio::fmt("(I5)", peak_count()));
  for (int i = 0; i < peak_count(); ++i) lines.push_back(peak_line_f15(Peak_Lists.peaks[static_cast<std::size_t>(i)]));
  return true;
}

}  // namespace

// Day, month and year, then the time, from values ordered year, month, day, a skipped fourth
// entry, hour, minute, second. Lists_Clock replaces the system clock when it is set. I2 pads with
// a blank, not a zero, so 5 March 2006 at 9:07:02 reads "5/ 3/2006 at  9: 7: 2" once the outer
// blanks are trimmed.
std::string Date_Text() {
  const std::array<int, 8> v = Lists_Clock ? Lists_Clock() : tlvr::system_helpers::date_time_values();
  const auto i2 = [](int value) { return fio::fmt("(I2)", value); };
  return trim(i2(v[2]) + "/" + i2(v[1]) + "/" + fio::fmt("(I4)", v[0]) + " at " + i2(v[4]) + ":" + i2(v[5]) + ":" +
              i2(v[6]) + " ");
}

// Picks the presets out of a title that carries "CELL:" followed by "SPGR:". "Sample CELL: 5 5 6
// 90 90 90 SPGR: I" gives the title "Sample", the cell text between the two marks and the lattice
// "I". Without a mark, the default cell or " P" stays.
Dravik_Presets Dravik_Dialog_Presets(std::string_view first_title) {
  const std::string work = cut_to(first_title, list_name_width);
  Dravik_Presets p;
  std::string lattice = " P";
  std::string cell = "   5.5000  5.5000  6.0000   90.0   90.0   90.0";
  std::string title = work;
  const std::size_t spgr = work.find("SPGR:");
  if (spgr != std::string::npos) lattice = work.substr(spgr + 5);
  const std::size_t at = work.find("CELL:");
  if (at != std::string::npos) {
    // Starts after the five characters of the mark. With no "SPGR:" to end it, the cell text is
    // limited to 60 characters.
    const std::size_t from = at + 5;
    if (spgr == std::string::npos) cell = work.substr(from, 60);
    else cell = spgr > from ? work.substr(from, spgr - from) : std::string();
    title = work.substr(0, at);
  }
  p.title = trim(title);
  p.lattice = trim(lattice);
  // Unlike the title and the lattice, the cell keeps its surrounding blanks.
  p.cell = cell;
  return p;
}

// Runs one export from start to end: check for peaks, find the format, run its dialog, ask for the
// name, write. ierr stays -1 on every early return with the reason in message; on success it is 0
// and message holds the file name. outname may be null, and is emptied first so that no old name
// survives a failure.
void Save_Peaks_File(std::string_view kind, int& ierr, std::string& message, std::string* outname) {
  ierr = -1;
  if (outname) outname->clear();
  if (peak_count() <= 0) {
    message = "No peaks has been selected";
    return;
  }
  // One row for each format, so a new one needs a dialog function and a row here. Each row must
  // set either extension or fixed_name, since the chooser's initial name is built from whichever
  // is there. A null dialog marks the free list, whose lines are made below.
  struct Branch {
    const char* kind;
    bool (*dialog)(std::vector<std::string>&);
    const char* filter;
    const char* title;
    const char* extension;  // of the first profile's name; none: a fixed name
    const char* fixed_name;
    const char* open_error;
  };
  static const Branch branches[] = {
      {"FreeFormat", nullptr, "Peaks data file (*.*)|*.*|", "Save Peaks Data File", nullptr, "peak.aps",
       "Unable to write peaks data file!"},
      {"DicvolFormat", dicvol_dialog, "DicVol06 data file (*.dic)|*.dic;*.dic04;*.dic06|", "DicVol06 Data File",
       ".dic", nullptr, "Unable to write peaks data file!"},
      {"ItoFormat", ito_dialog, "Ito 15 data file (*.ito)|*.ito|", "Ito15 Data File", ".ito", nullptr,
       "Unable to write peaks data file!"},
      {"dravikFormat", dravik_dialog, "dravik data file (*.sat)|*.sat|", "Save Satellites Data File", nullptr,
       "dravik.sat", "Unable to write Satellites data file!"},
      {"TreorFormat", treor_dialog, "Treor90 data file (*.inp)|*.inp|", "Treor90 Data File", ".inp", nullptr,
       "Unable to write peaks data file!"},
  };
  const Branch* branch = nullptr;
  // The kind must match exactly, upper and lower case included; note the small d of
  // "dravikFormat".
  for (const auto& b : branches)
    if (kind == b.kind) branch = &b;
  if (!branch) {
    message = "File format unknow!";
    return;
  }

  std::vector<std::string> lines;
  // Cleared before each dialog, or the refusal of an earlier export would be shown for a plain
  // Cancel.
  dialog_refusal.clear();
  if (branch->dialog && !branch->dialog(lines)) {
    message = dialog_refusal.empty() ? "Cancelled" : dialog_refusal;
    return;
  }
  // The name is asked for only after the dialog has succeeded, so a cancelled or refused one never
  // reaches the overwrite question.
  const std::string name = choose_list_file(branch->extension ? initial_name(branch->extension) : branch->fixed_name,
                                            branch->filter, branch->title);
  if (name.empty()) {
    message = "Cancelled";
    return;
  }
  // The free list has no dialog, so its three heading lines and its peaks are put together here.
  if (!branch->dialog) {
    lines = {data_file_line(), "! Format    : " + trim(first_pattern().instrument),
             "! peak_position   peak_intensity    peak_background"};
    for (int i = 0; i < peak_count(); ++i)
      lines.push_back(peak_line_f15(Peak_Lists.peaks[static_cast<std::size_t>(i)]));
  }
  // All lines are ready before the file is touched, and a failed write reports the text of this
  // format with ierr still -1.
  if (!tlvr::system_helpers::write_lines_whole(name, lines)) {
    message = branch->open_error;
    return;
  }
  ierr = 0;
  message = cut_to(name, list_message_width);
  if (outname) *outname = name;
}

// Same contract as Save_Peaks_File: ierr is -1 with a reason until the file is written, then 0
// with the name. The suggested name is fixed and does not depend on the profile.
void Save_Background_File(int& ierr, std::string& message) {
  ierr = -1;
  const int m = Peak_Lists.nbkg_points;
  if (m <= 0) {
    message = "No background points has been selected";
    return;
  }
  const std::string name = choose_list_file("background.bgr", "Background points data file (*.bgr)|*.bgr|",
                                            "Save Background Points Data File");
  if (name.empty()) {
    message = "Cancelled";
    return;
  }
  std::vector<std::string> lines = {data_file_line(), "! Format    : " + trim(first_pattern().instrument),
                                    "! Position      Background_value"};
  // The second bound keeps the index inside the point table even if the stored count is larger
  // than its capacity.
  for (int i = 0; i < m && i < max_bkg_points; ++i) {
    const auto& point = Peak_Lists.bkg_points[static_cast<std::size_t>(i)];
    lines.push_back(fio::fmt("(2F15.5)", point.position, point.background));
  }
  if (!tlvr::system_helpers::write_lines_whole(name, lines)) {
    message = "Unable to write background points data file!";
    return;
  }
  ierr = 0;
  message = cut_to(name, list_message_width);
}

}  // namespace vantor2006
