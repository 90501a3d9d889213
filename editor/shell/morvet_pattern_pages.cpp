// The pages the Patterns dialog opens for the pattern shown: its data file
// and peak shape, its geometry with the resolution file and corrections,
// and its user-given scattering sets.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "morvet_dialogs.h"
#include "morvet_grid_cells.h"
#include "morvet_patterns.h"
#include "morvet_shell.h"
#include "tlvr_engine_control_file.h"
#include "tlvr_engine_messages.h"
#include "tlvr_engine_state.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_gui_kit.h"
#include "tlvr_message_boxes.h"

namespace tlvr::editor {

namespace en = tlvr::engine;
namespace gk = tlvr::gui_kit;
namespace mb = tlvr::message_boxes;

// Reads from the page that is selected at the moment, so callers select the page that owns the
// field first. The views keep this text right after filling a field, as the reference for telling
// later whether the user edited it.
std::string Shown_Text(int field) {
  std::string text;
  gk::WDialogGetString(field, text);
  return text;
}

// Returns true with value untouched when the text is still what the dialog put there. The display
// rounds: 1.5405981 shown with f9.6 reads 1.540598, and reading that back would lose digits on a
// plain OK. An empty text never counts as unchanged and goes on to the numeric read.
bool Read_Real_Field(int field, const std::string& shown, float& value) {
  std::string text;
  gk::WDialogGetString(field, text);
  if (!text.empty() && text == shown) return true;
  // Drops any error left pending by an earlier call, so that the check after the read reflects
  // this field alone.
  gk::InfoError(1);
  gk::WDialogGetReal(field, value);
  return gk::InfoError(1) == gk::ErrNone;
}

namespace {

void enable(int field, bool on) { gk::WDialogFieldState(field, on ? gk::FieldEnabled : gk::FieldDisabled); }

// Takes the first button of a group and gives the identifier of the selected one. The result stays
// 0 if the kit reports nothing, and 0 matches no entry of the button tables.
int selected_radio(int first) {
  int radio = 0;
  gk::WDialogGetRadioButton(first, radio);
  return radio;
}

// ------------------------------------------------------------- profile data
constexpr int data_page = 304;
constexpr int job_page = 303;
constexpr int shape_page = 109;
constexpr int data_field = 1099;
constexpr int browse_button = 1105;
constexpr int first_format_radio = 1100;
constexpr int free_format_radio = 1145;
constexpr int xray_radio = 1153;
constexpr int lambda1_field = 1159;
constexpr int lambda2_field = 1160;
constexpr int ratio_field = 1161;
constexpr int anode_menu = 1207;
constexpr int two_theta_radio = 1162;
constexpr int tof_radio = 1163;
constexpr int energy_radio = 1164;
constexpr int low_label = 1098;
constexpr int high_label = 1130;
constexpr int thmin_field = 1165;
constexpr int thmax_field = 1166;
constexpr int step_field = 1167;
constexpr int wdt_field = 1168;
constexpr int psd_field = 1169;
constexpr int shape_menu = 1107;
constexpr int codefil_radio = 1286;
constexpr int global_radio = 1288;
constexpr int numerical_item = 5;
// These formats fix the decimals on display, and so also how much a stored value may differ from
// its text before a re-read would change it. Read_Real_Field guards against that.
const std::string lambda_format = "(f9.6)";
const std::string ratio_format = "(f8.4)";
const std::string range_format = "(f11.4)";

struct Format_Button {
  int ins;
  int radio;
};
// Searched in both directions: Ins to radio on opening, radio to Ins on OK. The identifiers do not
// follow the Ins order (6 is 1101, 3 is 1142), so the pairs cannot be computed. An Ins missing
// here has no button of its own.
constexpr std::array<Format_Button, 16> format_buttons = {
    {{0, 1145}, {1, 1100}, {2, 1102}, {3, 1142}, {4, 1149}, {5, 1146}, {6, 1101}, {7, 1143}, {8, 1144}, {9, 1148},
     {10, 1152}, {11, 1151}, {12, 1147}, {13, 1170}, {14, 1171}, {-4, 1150}}};
struct Job_Button {
  int job;
  int radio;
};
constexpr std::array<Job_Button, 6> job_buttons = {
    {{0, 1153}, {1, 1154}, {-1, 1155}, {2, 1156}, {3, 1157}, {-3, 1158}}};

// What the dialog showed once it was filled. store_profile_data compares the fields with it, so
// that entries the user left alone keep their stored values, including values the dialog has no
// button or menu item for.
struct Profile_Data_View {
  int pattern = 0;
  std::string probed;
  std::string data_shown;
  int format_shown = 0, job_shown = 0, shape_shown = 0;
  std::string lambda1_shown, lambda2_shown, ratio_shown;
  std::string thmin_shown, thmax_shown, step_shown, wdt_shown, psd_shown;
};

// Fits labels, ranges and enabled fields to the chosen variable. It ends with the job page
// selected, so a caller that goes on with shape fields must select the shape page again.
void set_scattering_variable(int radio, bool cry_zero) {
  gk::WDialogSelect(shape_page);
  const bool two_theta = radio == two_theta_radio;
  gk::WDialogPutString(low_label, two_theta ? "Theta_min:" : radio == tof_radio ? "TOF_min:" : "E_min:");
  gk::WDialogPutString(high_label, two_theta ? "Theta_max:" : radio == tof_radio ? "TOF_max:" : "E_max:");
  enable(psd_field, two_theta);
  // Relies on the five identifiers 1165 to 1169 being consecutive, from thmin_field to psd_field.
  // A field renumbered out of that run would lose its range, and a stranger inside it would gain
  // one.
  for (int field = thmin_field; field <= psd_field; ++field)
    gk::WDialogRangeReal(field, 0.0, two_theta ? 360.0 : 1.0e16);
  gk::WDialogSelect(job_page);
  for (int field : {lambda1_field, lambda2_field, ratio_field, anode_menu}) enable(field, two_theta && cry_zero);
}

// Leaves the job page selected. The ratio is shown without its sign, and the store step saves it
// without sign too.
void put_wavelengths(float lambda1, float lambda2, float ratio) {
  gk::WDialogSelect(job_page);
  gk::WDialogPutReal(lambda1_field, lambda1, lambda_format);
  gk::WDialogPutReal(lambda2_field, lambda2, lambda_format);
  gk::WDialogPutReal(ratio_field, std::fabs(ratio), ratio_format);
}

void open_profile_data(Profile_Data_View& v) {
  const int p = v.pattern;
  const en::Pattern_Flags_Type& s = en::Pattern_Slot(p);
  const bool cry_zero = en::Run_Flags.Cry == 0;
  gk::WDialogLoad(profile_data_dialog);
  gk::WDialogSelect(profile_data_dialog);
  gk::WDialogTitle("Profile Data Information: " + Pattern_Label_2(p));
  const std::string code(text::trimmed(Editor.Pcr_File_Stem));
  v.probed = Probe_Data_Extension(code);

  gk::WDialogSelect(data_page);
  // With the old layout the name shown is built from the control file's stem and the extension
  // found on disk; otherwise it is the pattern's own stored name and extension.
  if (en::Old_Layout)
    gk::WDialogPutString(data_field, code + v.probed);
  else
    gk::WDialogPutString(data_field, std::string(text::trimmed(tlvr::at1(en::Data_Codes, p))) +
                                         std::string(text::trimmed(tlvr::at1(en::Data_Extensions, p))));
  // Read back from the field instead of copied from the string just written, so that the later
  // comparison uses the text as the field holds it.
  v.data_shown = Shown_Text(data_field);
  // The default for an Ins without a button; the loop then overrides it when one matches. With an
  // unlisted Ins the free format button (1145) is therefore shown, and format_shown records 1145
  // so that OK can tell a default from a choice.
  gk::WDialogPutRadioButton(free_format_radio);
  for (const Format_Button& f : format_buttons)
    if (f.ins == s.Ins) gk::WDialogPutRadioButton(f.radio);
  v.format_shown = selected_radio(first_format_radio);

  gk::WDialogSelect(job_page);
  gk::WDialogPutRadioButton(xray_radio);
  for (const Job_Button& j : job_buttons)
    if (j.job == s.Job) gk::WDialogPutRadioButton(j.radio);
  v.job_shown = selected_radio(xray_radio);
  if (cry_zero && s.Uni == 0) {
    put_wavelengths(s.Lambda[0], s.Lambda[1], s.Lambda_Weight[1]);
    gk::WDialogPutOption(anode_menu, Anode_Item(s.Lambda[0]));
  }
  // Taken even when the wavelengths were not filled in. The snapshot is then whatever the
  // untouched field holds, and a blank one is not treated as unchanged by Read_Real_Field.
  v.lambda1_shown = Shown_Text(lambda1_field);
  v.lambda2_shown = Shown_Text(lambda2_field);
  v.ratio_shown = Shown_Text(ratio_field);

  gk::WDialogSelect(shape_page);
  // A Uni outside 0 to 2 borrows the two-theta labels and ranges, but no radio button is set for
  // it.
  const int uni_radio = s.Uni == 1 ? tof_radio : s.Uni == 2 ? energy_radio : two_theta_radio;
  if (s.Uni >= 0 && s.Uni <= 2) gk::WDialogPutRadioButton(uni_radio);
  set_scattering_variable(uni_radio, cry_zero);
  // For a Uni outside 0 to 2, set_scattering_variable has just enabled the wavelength fields,
  // because it was given the two-theta radio. This turns them off again; the job page is still
  // selected from that call.
  if (!(cry_zero && s.Uni == 0))
    for (int field : {lambda1_field, lambda2_field, ratio_field, anode_menu}) enable(field, false);
  // Needed because set_scattering_variable left the job page selected, while the fields filled
  // next are on the shape page.
  gk::WDialogSelect(shape_page);
  if (s.Uni == 0) gk::WDialogPutReal(psd_field, s.PSD, "(f8.3)");
  gk::WDialogPutReal(thmin_field, s.Thmin, range_format);
  gk::WDialogPutReal(thmax_field, s.Thmax, range_format);
  gk::WDialogPutReal(step_field, s.Step, range_format);
  if (cry_zero)
    gk::WDialogPutReal(wdt_field, s.Wdt, "(f8.4)");
  else
    enable(wdt_field, false);
  v.thmin_shown = Shown_Text(thmin_field);
  v.thmax_shown = Shown_Text(thmax_field);
  v.step_shown = Shown_Text(step_field);
  v.wdt_shown = Shown_Text(wdt_field);
  v.psd_shown = Shown_Text(psd_field);
  enable(codefil_radio, false);
  enable(global_radio, false);
  // A result below 1 means no menu item stands for this Npr. The menu is then left alone, and Npr
  // changes on OK only if the user picks an item.
  v.shape_shown = Peak_Shape_Item(s.Npr);
  if (v.shape_shown >= 1) gk::WDialogPutOption(shape_menu, v.shape_shown);
  if (s.Npr == 8) {
    enable(codefil_radio, true);
    enable(global_radio, true);
    // Preselects the first button when a .shp file with the control file's stem exists, else the
    // global one.
    gk::WDialogPutRadioButton(gk::IOsExists(code + ".shp") ? codefil_radio : global_radio);
  }
  gk::WDialogSelect(profile_data_dialog);
  gk::WDialogSetTab(1441, data_page);
}

// Offers the name now in the field as the starting point. A name returned without any dot gets the
// extension probed when the dialog opened, which may be empty.
void browse_data_file(const Profile_Data_View& v) {
  gk::WDialogSelect(data_page);
  std::string name = Shown_Text(data_field);
  gk::WSelectFile("Name of Profile Data|*.dat;*.csv;*.xrdml|", gk::LoadDialog, name, "Pradex Input Files");
  if (gk::WInfoDialog(gk::ExitButtonCommon) == gk::CommonOK && !name.empty() && name.find('.') == std::string::npos)
    name += v.probed;
  gk::WDialogSelect(data_page);
  gk::WDialogPutString(data_field, name);
}

// Collects all edits in local copies and writes them to the model at the end, so a refused field
// leaves the pattern exactly as it was and the dialog open.
bool store_profile_data(const Profile_Data_View& v) {
  const int p = v.pattern;
  en::Pattern_Flags_Type s = en::Pattern_Slot(p);
  std::string data_name = tlvr::at1(en::Data_Codes, p), data_extension = tlvr::at1(en::Data_Extensions, p);
  const bool cry_zero = en::Run_Flags.Cry == 0;
  std::string refused;  // the first field that does not read
  const auto read = [&](int field, const std::string& shown, float& value, const char* name) {
    // The read comes first in the condition, so later fields are still read after a refusal, while
    // the message kept is that of the first one that failed.
    if (Read_Real_Field(field, shown, value) || !refused.empty()) return;
    refused = Field_Refusal(field, std::string(name) + " of pattern " + std::to_string(p), false);
  };

  gk::WDialogSelect(data_page);
  std::string text = std::string(text::trimmed(Shown_Text(data_field))).substr(0, 255);
  // An unedited name leaves both stored parts alone. An edited one without an extension replaces
  // the name and keeps the stored extension: with .dat stored, typing "si2" gives si2 and .dat.
  if (text != v.data_shown) {
    const Data_File_Name split = Split_Data_File_Name(text);
    if (split.has_extension) {
      data_name = split.name;
      data_extension = split.extension;
    } else {
      data_name = split.name;
    }
  }
  const int format = selected_radio(first_format_radio);
  // Ins is taken from the button if the user changed it or if the old Ins has a button. For an
  // unlisted Ins shown as 1145 and left there, both tests fail and the unlisted value survives.
  if (format != v.format_shown || std::any_of(format_buttons.begin(), format_buttons.end(),
                                              [&](const Format_Button& f) { return f.ins == s.Ins; }))
    for (const Format_Button& f : format_buttons)
      if (f.radio == format) s.Ins = f.ins;

  gk::WDialogSelect(job_page);
  const int job = selected_radio(xray_radio);
  // Same rule as for Ins: a Job without a button is kept unless another button is chosen.
  if (job != v.job_shown ||
      std::any_of(job_buttons.begin(), job_buttons.end(), [&](const Job_Button& j) { return j.job == s.Job; }))
    for (const Job_Button& j : job_buttons)
      if (j.radio == job) s.Job = j.job;
  gk::WDialogSelect(shape_page);
  const int uni_radio = selected_radio(two_theta_radio);
  // Decided by the radio selected now, not by the stored Uni, because the user may just have
  // switched. For the other variables the stored wavelengths stay as they are.
  if (cry_zero && uni_radio == two_theta_radio) {
    gk::WDialogSelect(job_page);
    float ratio = s.Lambda_Weight[1];
    read(lambda1_field, v.lambda1_shown, s.Lambda[0], "Lambda1");
    read(lambda2_field, v.lambda2_shown, s.Lambda[1], "Lambda2");
    read(ratio_field, v.ratio_shown, ratio, "Ratio");
    // The sign goes even when the field was not touched: a stored -0.5 is shown as 0.5000, read
    // leaves ratio at -0.5, and 0.5 is saved.
    s.Lambda_Weight[1] = std::fabs(ratio);
  }
  gk::WDialogSelect(shape_page);
  // Set before the PSD test below, which must follow the new choice. If none of the three radios
  // is selected, the old Uni stays.
  if (uni_radio == two_theta_radio) s.Uni = 0;
  if (uni_radio == tof_radio) s.Uni = 1;
  if (uni_radio == energy_radio) s.Uni = 2;
  if (s.Uni == 0) read(psd_field, v.psd_shown, s.PSD, "PSD");
  read(thmin_field, v.thmin_shown, s.Thmin, "Thmin");
  read(thmax_field, v.thmax_shown, s.Thmax, "Thmax");
  read(step_field, v.step_shown, s.Step, "Step");
  if (cry_zero) read(wdt_field, v.wdt_shown, s.Wdt, "Wdt");
  int item = 0;
  gk::WDialogGetMenu(shape_menu, item);
  // An unchanged item leaves Npr alone, which protects an Npr that the menu cannot show. Items
  // count from 1 and the table from 0, so item 3 reads element 2.
  if (item >= 1 && item <= static_cast<int>(peak_shape_of_item.size()) && item != v.shape_shown)
    s.Npr = peak_shape_of_item[static_cast<std::size_t>(item - 1)];
  if (!refused.empty()) {
    mb::show_error_box(refused);
    return false;
  }
  // Nothing before this point has touched the model. The name is cut to the fixed width the engine
  // allows for file names.
  en::Pattern_Slot(p) = s;
  tlvr::at1(en::Data_Codes, p) = text::cut_to(data_name, en::file_name_width);
  tlvr::at1(en::Data_Extensions, p) = data_extension;
  return true;
}

}  // namespace

// A dot counts as the start of an extension only after the last slash or backslash. "run/si.xrdml"
// gives "run/si" and ".xrdml"; "data.v1/si" has no extension. The extension keeps at most six
// characters, dot included, which just holds ".xrdml".
Data_File_Name Split_Data_File_Name(std::string_view text) {
  text = text::stripped(text);
  const std::size_t slash = text.find_last_of("/\\");
  const std::size_t dot = text.find_last_of('.');
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash))
    return {std::string(text), {}, false};
  return {std::string(text.substr(0, dot)), std::string(text.substr(dot, 6)), true};
}

// The order is the precedence: when both a .dat and a .csv exist for the stem, .dat wins. An empty
// stem gives an empty result, so that a file named just ".dat" is not matched.
std::string Probe_Data_Extension(const std::string& stem) {
  if (stem.empty()) return {};
  for (const char* extension : {".dat", ".csv", ".xrdml"})
    if (gk::IOsExists(stem + extension)) return extension;
  return {};
}

// Gives a menu item, not an index: item 1 stands for no known anode, and anodes[k] is item k + 2.
// The tolerance of 0.0001 absorbs rounding in the stored wavelength.
int Anode_Item(float lambda1) {
  for (std::size_t k = 0; k < anodes.size(); ++k)
    if (std::fabs(anodes[k].k_alpha1 - lambda1) <= 0.0001f) return static_cast<int>(k) + 2;
  return 1;
}

// Fills the dialog, then serves its messages until the handler returns false. That happens on
// Cancel, or on OK once store_profile_data has accepted everything; a refused OK returns true and
// the user can correct the field. A pattern number outside 1 to NPATT opens nothing.
void Profile_Data_Dialog(int pattern) {
  if (pattern < 1 || pattern > std::max(0, en::Dimension_Limits.NPATT)) return;
  Profile_Data_View v;
  v.pattern = pattern;
  open_profile_data(v);
  const bool cry_zero = en::Run_Flags.Cry == 0;
  gk::WDialogSelect(profile_data_dialog);
  gk::WDialogShow(gk::KitDefault, gk::KitDefault, gk::IdOk, gk::SemiModeless);
  gk::WMessageEnable(gk::FieldChanged, 1);
  Serve_Dialog(profile_data_dialog, [&](int kind, const gk::Win_Message& m) {
    if (kind == gk::FieldChanged) {
      const int field = m.value1;
      if (field == two_theta_radio || field == tof_radio || field == energy_radio) {
        gk::WDialogSelect(shape_page);
        set_scattering_variable(selected_radio(two_theta_radio), cry_zero);
      } else if (field == anode_menu) {
        gk::WDialogSelect(job_page);
        int item = 0;
        gk::WDialogGetMenu(anode_menu, item);
        const en::Pattern_Flags_Type& s = en::Pattern_Slot(pattern);
        // Item 1 puts back the pattern's stored wavelengths. The slot still holds them, because
        // this dialog writes nothing to it before OK.
        if (item == 1) put_wavelengths(s.Lambda[0], s.Lambda[1], s.Lambda_Weight[1]);
        // Items 2 to 8 map to anodes 0 to 6, the inverse of Anode_Item; item 3 takes anodes[1].
        // The values go into the fields and reach the model through OK like typed ones.
        if (item >= 2 && item <= 8) {
          const Anode& a = anodes[static_cast<std::size_t>(item - 2)];
          put_wavelengths(a.k_alpha1, a.k_alpha2, 0.5f);
        }
      } else if (field == shape_menu) {
        gk::WDialogSelect(shape_page);
        int item = 0;
        gk::WDialogGetMenu(shape_menu, item);
        enable(codefil_radio, item == numerical_item);
        enable(global_radio, item == numerical_item);
      }
      return true;
    }
    if (kind != gk::PushButton) return true;
    if (m.value1 == browse_button) browse_data_file(v);
    if (m.value1 == help_command) gk::WHelpFile(Settings.help_folder + "dialog_patdatafile.htm");
    if (m.value1 == gk::IdCancel) return false;
    if (m.value1 == gk::IdOk && store_profile_data(v)) return false;
    return true;
  });
  gk::WMessageEnable(gk::FieldChanged, 1);
  gk::WDialogUnload(profile_data_dialog);
  // Selection is global to the kit, so the parent dialog is selected again for the code that runs
  // after this page closes.
  gk::WDialogSelect(patterns_dialog);
}

// ------------------------------------------------------------- geometry
namespace {

constexpr int geometry_menu = 1114;
constexpr int irf_page = 121;
constexpr int corrections_page = 301;
constexpr int none_radio = 1108;
constexpr int irf_name_field = 1185;
constexpr int cor_radio = 1291;
constexpr int nor_radio = 1110;
constexpr int sent0_field = 1183;
constexpr int cthm_field = 1096;
constexpr int rpolarz_field = 1095;
constexpr int rpolarz_label = 1184;
constexpr int mur_field = 1036;
constexpr int asylim_field = 1037;
constexpr int absorption_menu = 1109;
constexpr int tof_kind_radio = 1298;
constexpr int tof_d_kind_radio = 1299;
constexpr int resolution_unit = 13;

// Indexed by menu item minus 1, so the third item means Ilo -1. ilo_item does the reverse lookup.
constexpr std::array<int, 5> ilo_of_item = {0, 1, -1, 2, 3};
struct Res_Button {
  int res;
  int radio;
};
constexpr std::array<Res_Button, 8> res_buttons = {
    {{0, 1108}, {1, 1295}, {2, 20001}, {3, 1296}, {4, 20002}, {-1, 1297}, {5, 1298}, {6, 1299}}};
constexpr std::array<int, 3> nor_buttons = {1187, 1188, 1189};  // Nor 1, 2, 3; 1110 is 0

// The instrumental profile parameters a resolution file supplies.
constexpr std::array<int, 22> resolution_slots = {3, 4, 5, 15, 16, 34, 33, 14, 35, 36, 37,
                                                  43, 44, 45, 46, 47, 48, 49, 60, 61, 62, 63};

// Gives the menu item counted from 1, for example 3 for Ilo -1, or 0 for an Ilo the menu does not
// offer. Callers use the 0 to leave such a value alone.
int ilo_item(int ilo) {
  for (std::size_t k = 0; k < ilo_of_item.size(); ++k)
    if (ilo_of_item[k] == ilo) return static_cast<int>(k) + 1;
  return 0;
}

// Relabels the one polarisation field, which has a different meaning for item 5. It leaves the
// corrections page selected.
void follow_geometry_item(int item) {
  gk::WDialogSelect(corrections_page);
  gk::WDialogPutString(rpolarz_label,
                       item == 5 ? "Polarisation factor (Synchroton):" : "Fraction of mosaic-crystal(transmission):");
}

// The geometry counterpart of Profile_Data_View: the texts and choices as first shown, against
// which store_geometry detects edits.
struct Geometry_View {
  int pattern = 0;
  int geometry_shown = 0;
  int res_shown = 0;
  std::string name_shown;
  std::string sent0, cthm, rpolarz, mur, asylim;
};

void open_geometry(Geometry_View& v) {
  const int p = v.pattern;
  const en::Pattern_Flags_Type& s = en::Pattern_Slot(p);
  const bool cry_zero = en::Run_Flags.Cry == 0;
  gk::WDialogLoad(geometry_dialog);
  gk::WDialogSelect(geometry_dialog);
  gk::WDialogTitle("Pattern Diffraction Geometry Information: " + Pattern_Label_2(p));
  // The order matters: the next line overrides this choice whenever Ilo has a menu item, so item 5
  // stays from here only for an Ilo the menu does not list.
  if (s.Ins == 10) gk::WDialogPutOption(geometry_menu, 5);
  if (ilo_item(s.Ilo) > 0) gk::WDialogPutOption(geometry_menu, ilo_item(s.Ilo));
  // Read back so that the snapshot also covers the case where neither line set the menu and the
  // dialog's own default is showing.
  gk::WDialogGetMenu(geometry_menu, v.geometry_shown);

  gk::WDialogSelect(irf_page);
  for (const Res_Button& r : res_buttons)
    if (r.res == s.Res) gk::WDialogPutRadioButton(r.radio);
  v.res_shown = selected_radio(none_radio);
  if (s.Res == 0) {
    enable(irf_name_field, false);
    enable(browse_button, false);
  } else {
    gk::WDialogPutString(irf_name_field, std::string(text::trimmed(tlvr::at1(en::Resolution_File_Names, p))));
  }
  v.name_shown = Shown_Text(irf_name_field);
  // The two radios for Res 5 and 6 are closed for Uni 0. Otherwise Npr 9 leaves the first
  // available, Npr 10 the second, and any other Npr both.
  if (s.Uni == 0) {
    enable(tof_kind_radio, false);
    enable(tof_d_kind_radio, false);
  } else {
    if (s.Npr == 9) enable(tof_d_kind_radio, false);
    if (s.Npr == 10) enable(tof_kind_radio, false);
  }

  gk::WDialogSelect(corrections_page);
  gk::WDialogRangeReal(sent0_field, 0.0, 360.0);
  gk::WDialogRangeReal(asylim_field, 0.0, 360.0);
  // The three Cor radios are consecutive from 1291, so Cor 2 is 1293. The Nor radios are not
  // (1110, then 1187 to 1189), hence their table.
  if (s.Cor >= 0 && s.Cor <= 2) gk::WDialogPutRadioButton(cor_radio + s.Cor);
  if (s.Nor == 0) gk::WDialogPutRadioButton(nor_radio);
  if (s.Nor >= 1 && s.Nor <= 3) gk::WDialogPutRadioButton(nor_buttons[static_cast<std::size_t>(s.Nor - 1)]);
  if (s.Uni == 0)
    gk::WDialogPutReal(sent0_field, s.Sent0, "(f8.3)");
  else
    enable(sent0_field, false);
  // The polarisation field is enabled for Ilo 2 and 3 only. store_geometry looks at this enabled
  // state, not at Ilo, when deciding whether to read it.
  if (cry_zero) {
    if (s.Ilo == 2) {
      gk::WDialogPutReal(rpolarz_field, s.Rpolarz, "(f9.4)");
    } else if (s.Ilo == 3) {
      gk::WDialogPutString(rpolarz_label, "Polarisation factor (Synchroton):");
      gk::WDialogPutReal(rpolarz_field, s.Rpolarz);
    } else {
      enable(rpolarz_field, false);
    }
    gk::WDialogPutReal(cthm_field, s.Cthm, "(f8.4)");
    gk::WDialogPutReal(mur_field, s.MuR[0], "(f8.4)");
    gk::WDialogPutReal(asylim_field, s.AsyLim, "(f8.2)");
  } else {
    for (int field : {rpolarz_field, cthm_field, mur_field, asylim_field}) enable(field, false);
  }
  if (s.Uni != 0 && s.Iabscor >= 0 && s.Iabscor <= 3)
    gk::WDialogPutOption(absorption_menu, s.Iabscor + 1);
  if (s.Uni == 0) enable(absorption_menu, false);
  v.sent0 = Shown_Text(sent0_field);
  v.cthm = Shown_Text(cthm_field);
  v.rpolarz = Shown_Text(rpolarz_field);
  v.mur = Shown_Text(mur_field);
  v.asylim = Shown_Text(asylim_field);
  gk::WDialogSelect(geometry_dialog);
  gk::WDialogSetTab(1487, irf_page);
}

void browse_irf_file() {
  std::string name;
  gk::WSelectFile("Instrumental Resolution File|*.irf|", gk::LoadDialog, name, "Pradex Input Files");
  if (gk::WInfoDialog(gk::ExitButtonCommon) == gk::CommonOK) {
    if (!name.empty() && name.find('.') == std::string::npos) name += ".irf";
  } else {
    // Leaving the file selector without OK blanks the name field instead of restoring the earlier
    // text.
    name.clear();
  }
  gk::WDialogSelect(irf_page);
  gk::WDialogPutString(irf_name_field, name);
}

// The resolution file of pattern p read into the model by the engine's
// reader; empty when it read, else the reader's message.
std::string read_resolution_file(int p) {
  en::Resolution_Table_Type& r = en::Resolution_Table;
  // The unit may still be open from an earlier read, so it is closed and its flag reset before the
  // reader uses it again.
  if (fortran_io::is_unit_open(resolution_unit)) fortran_io::close_unit(resolution_unit);
  r.IRF_Kept_Open = false;
  // Cleared first, or a message from some earlier engine step would be taken for a failure of this
  // read.
  en::Error_Flag = false;
  en::Error_Message.clear();
  std::string failure;
  // The reader can report failure in two ways, by raising Error_Flag or by throwing Program_Stop.
  // Both end up as text in failure, so the caller has one thing to test.
  try {
    en::Read_Resolution_File(p);
    if (en::Error_Flag) failure = std::string(text::stripped(en::Error_Message));
  } catch (const en::Program_Stop& stop) {
    failure = std::string(text::stripped(stop.text));
  }
  // Reached after success and after both kinds of failure, so the unit is not left open and the
  // engine's error flag does not stay set for later steps.
  if (fortran_io::is_unit_open(resolution_unit)) fortran_io::close_unit(resolution_unit);
  r.IRF_Kept_Open = false;
  en::Error_Flag = false;
  // The file name is added only when the reader's own message does not already contain it.
  if (!failure.empty() && failure.find(tlvr::at1(en::Resolution_File_Names, p)) == std::string::npos)
    failure = "The resolution file " + tlvr::at1(en::Resolution_File_Names, p) + " could not be read:\n" + failure;
  return failure;
}

// Checks everything on a copy first. For a new control file the model must then be written before
// the resolution file can be tried, and it is restored if that read fails.
bool store_geometry(const Geometry_View& v) {
  const int p = v.pattern;
  en::Pattern_Flags_Type s = en::Pattern_Slot(p);
  const bool cry_zero = en::Run_Flags.Cry == 0;
  gk::WDialogSelect(geometry_dialog);
  int item = 0;
  gk::WDialogGetMenu(geometry_menu, item);
  // Leaves Ilo alone in one case: it has no menu item and the menu still shows what it showed on
  // opening. Otherwise the item decides, so item 4 gives Ilo 2.
  if (item >= 1 && item <= 5 && !(item == v.geometry_shown && ilo_item(s.Ilo) == 0))
    s.Ilo = ilo_of_item[static_cast<std::size_t>(item - 1)];

  gk::WDialogSelect(irf_page);
  const int radio = selected_radio(none_radio);
  std::string name = tlvr::at1(en::Resolution_File_Names, p);
  for (const Res_Button& r : res_buttons)
    if (r.radio == radio) s.Res = r.res;
  if (radio != none_radio && radio != 0) {
    const std::string typed(text::trimmed(Shown_Text(irf_name_field)));
    // The stored name is replaced only if the text or the chosen type changed. With the none radio
    // selected, the stored name is kept whatever the field holds.
    if (typed != v.name_shown || radio != v.res_shown) name = typed;
  }
  if (s.Res != 0 && text::trimmed(name).empty()) {
    mb::show_error_box(irf_file_needed_text);
    return false;
  }

  gk::WDialogSelect(corrections_page);
  const int cor = selected_radio(cor_radio);
  // The bounds check also covers no selection: a result of 0 lies outside 1291 to 1293 and leaves
  // Cor as it was.
  if (cor >= cor_radio && cor <= cor_radio + 2) s.Cor = cor - cor_radio;
  const int nor = selected_radio(nor_radio);
  if (nor == nor_radio) s.Nor = 0;
  for (std::size_t k = 0; k < nor_buttons.size(); ++k)
    if (nor == nor_buttons[k]) s.Nor = static_cast<int>(k) + 1;
  std::string refused;  // the first field that does not read
  const auto read = [&](int field, const std::string& shown, float& value, const char* name) {
    if (Read_Real_Field(field, shown, value) || !refused.empty()) return;
    refused = Field_Refusal(field, std::string(name) + " of pattern " + std::to_string(p), false);
  };
  // Disabled fields were never filled from the model, so reading them would replace stored values
  // with whatever the empty field yields.
  if (s.Uni == 0 && gk::WInfoFieldState(sent0_field) == gk::FieldEnabled) read(sent0_field, v.sent0, s.Sent0, "Sent0");
  if (cry_zero) {
    if (gk::WInfoFieldState(rpolarz_field) == gk::FieldEnabled) read(rpolarz_field, v.rpolarz, s.Rpolarz, "Rpolarz");
    read(cthm_field, v.cthm, s.Cthm, "Cthm");
    read(mur_field, v.mur, s.MuR[0], "muR");
    read(asylim_field, v.asylim, s.AsyLim, "AsyLim");
  }
  // The menu counts from 1 and Iabscor from 0, so item 4 stores 3.
  if (s.Uni != 0) {
    int absorption = 0;
    gk::WDialogGetMenu(absorption_menu, absorption);
    if (absorption >= 1 && absorption <= 4) s.Iabscor = absorption - 1;
  }
  if (!refused.empty()) {
    mb::show_error_box(refused);
    return false;
  }
  // A resolution file named for a new control file is read at once; the
  // widths it supplies replace the phases' own only when it read.
  const en::Pattern_Flags_Type before = en::Pattern_Slot(p);
  // Kept with the old slot so that a failed read can put both back; otherwise the dialog would
  // stay open over a half-accepted pattern.
  const std::string name_before = tlvr::at1(en::Resolution_File_Names, p);
  // Must come before read_resolution_file, which gets just the pattern number and works from the
  // model's slot and file name.
  en::Pattern_Slot(p) = s;
  tlvr::at1(en::Resolution_File_Names, p) = text::cut_to(text::trimmed(name), en::file_name_width);
  if (s.Res != 0 && Editor.Pcr_Is_New) {
    const std::string failure = read_resolution_file(p);
    if (!failure.empty()) {
      en::Pattern_Slot(p) = before;
      tlvr::at1(en::Resolution_File_Names, p) = name_before;
      mb::show_error_box(failure);
      return false;
    }
    for (int phase = 1; phase <= en::Max_Phases; ++phase)
      for (int slot : resolution_slots) en::Profile_Parameters.Profile_Value(phase, slot, p) = 0.0f;
  }
  return true;
}

}  // namespace

void Geometry_Dialog(int pattern) {
  if (pattern < 1 || pattern > std::max(0, en::Dimension_Limits.NPATT)) return;
  Geometry_View v;
  v.pattern = pattern;
  open_geometry(v);
  gk::WDialogSelect(geometry_dialog);
  gk::WDialogShow(gk::KitDefault, gk::KitDefault, gk::IdOk, gk::SemiModeless);
  gk::WMessageEnable(gk::FieldChanged, 1);
  Serve_Dialog(geometry_dialog, [&](int kind, const gk::Win_Message& m) {
    if (kind == gk::FieldChanged) {
      const int field = m.value1;
      // A message from any resolution radio leads here. The selection is then asked for anew, and
      // the name field and browse button are open for every choice except none.
      if (std::any_of(res_buttons.begin(), res_buttons.end(), [&](const Res_Button& r) { return r.radio == field; })) {
        gk::WDialogSelect(irf_page);
        const bool none = selected_radio(none_radio) == none_radio;
        enable(irf_name_field, !none);
        enable(browse_button, !none);
      } else if (field == geometry_menu && en::Run_Flags.Cry == 0) {
        gk::WDialogSelect(geometry_dialog);
        int item = 0;
        gk::WDialogGetMenu(geometry_menu, item);
        // The geometry is taken at once; Cancel does not undo it.
        if (item >= 1 && item <= 5) en::Pattern_Slot(pattern).Ilo = ilo_of_item[static_cast<std::size_t>(item - 1)];
        follow_geometry_item(item);
      }
      return true;
    }
    if (kind != gk::PushButton) return true;
    if (m.value1 == browse_button) browse_irf_file();
    if (m.value1 == help_command) gk::WHelpFile(Settings.help_folder + "dialog_patgeometry.htm");
    if (m.value1 == gk::IdCancel) return false;
    if (m.value1 == gk::IdOk && store_geometry(v)) return false;
    return true;
  });
  gk::WMessageEnable(gk::FieldChanged, 1);
  gk::WDialogUnload(geometry_dialog);
  gk::WDialogSelect(patterns_dialog);
}

}  // namespace tlvr::editor

// ------------------------------------------------------------- scattering sets
namespace tlvr::editor {

namespace {

constexpr int total_field = 1188;
constexpr int analytic_box = 1189;
constexpr int analytic_spinner = 1186;
constexpr int analytic_grid = 1193;
constexpr int table_box = 1192;
constexpr int table_spinner = 1297;
constexpr int table_grid = 1194;
constexpr int table_rows = 600;
// Upper limit of both spinners and of the counts store_sets accepts, applied separately to each
// kind of set. The engine's own limit is checked on their sum.
constexpr int max_sets_shown = 60;
const std::string set_format = "(f12.5)";

// The sign of Job does not matter: -1 and -3 count as neutron patterns just like 1 and 3.
bool neutron_pattern(int p) {
  const int job = std::abs(en::Pattern_Slot(p).Job);
  return job == 1 || job == 3;
}

// A set the reader takes as a table: in a pattern whose Nsc is negative,
// every set but type 2 and the neutron type 0.
bool tabulated(int p, const en::Scattering_Factor_Entry_Type& e) {
  return en::Pattern_Slot(p).Nsc < 0 && e.Type != 2 && !(e.Type == 0 && neutron_pattern(p));
}

void put_real(int grid, int column, int row, float value) { gk::WGridPutCellReal(grid, column, row, value, set_format); }

// Brings the enabled state in line with boxes and spinners: a box opens its spinner, and its grid
// opens once the count is above 0. The analytic grid also gets one row per set, while the table
// grid keeps its fixed rows. The InfoError calls discard errors from the spinner reads.
void follow_sets() {
  int on = 0, n = 0;
  gk::WDialogGetCheckBox(analytic_box, on);
  gk::InfoError(1);
  gk::WDialogGetInteger(analytic_spinner, n);
  enable(analytic_spinner, on != 0);
  enable(analytic_grid, on != 0 && n > 0);
  if (on != 0 && n > 0 && n <= max_sets_shown) gk::WGridRows(analytic_grid, n);
  gk::WDialogGetCheckBox(table_box, on);
  gk::WDialogGetInteger(table_spinner, n);
  gk::InfoError(1);
  enable(table_spinner, on != 0);
  enable(table_grid, on != 0 && n > 0);
}

// The cells defined from column 1 on, up to the first undefined one.
int defined_cells(int grid, int row, int columns) {
  int count = 0;
  for (int c = 1; c <= columns; ++c) {
    std::string text;
    gk::WGridGetCellString(grid, c, row, text);
    if (text::trimmed(text).empty()) break;
    if (c > 1) {
      float value = 0.0f;
      gk::InfoError(1);
      gk::WGridGetCellReal(grid, c, row, value);
      if (gk::InfoError(1) != gk::ErrNone) break;
    }
    ++count;
  }
  return count;
}

// Discards the error after the read, so a failed one goes unreported here. The analytic rows have
// passed defined_cells before their values are fetched this way.
float cell_real(int grid, int column, int row) {
  float value = 0.0f;
  gk::InfoError(1);
  gk::WGridGetCellReal(grid, column, row, value);
  gk::InfoError(1);
  return value;
}

std::string cell_text(int grid, int column, int row) {
  std::string text;
  gk::WGridGetCellString(grid, column, row, text);
  return std::string(text::trimmed(text));
}

// OK: the sets into a working copy; false (with the message) when the
// dialog stays open.
bool store_sets(int p) {
  const bool neutrons = neutron_pattern(p);
  int on = 0, m = 0, n = 0;
  // A count is read only for a ticked box. Unticking a box therefore means zero sets of that kind,
  // and they are dropped on OK.
  gk::WDialogGetCheckBox(analytic_box, on);
  if (on != 0) gk::WDialogGetInteger(analytic_spinner, m);
  gk::WDialogGetCheckBox(table_box, on);
  if (on != 0) gk::WDialogGetInteger(table_spinner, n);
  gk::InfoError(1);
  // Clamped before the sum is tested and before the counts serve as loop limits and indices.
  m = std::clamp(m, 0, max_sets_shown);
  n = std::clamp(n, 0, max_sets_shown);
  if (m + n > en::Max_Scattering_Entries) {
    mb::show_error_box("The model holds " + std::to_string(en::Max_Scattering_Entries) +
                       " scattering sets per pattern");
    return false;
  }
  std::vector<en::Scattering_Factor_Entry_Type> sets;
  // Each working entry starts as a copy of the stored one with the same number, so members the
  // dialog does not set keep their values. Analytic sets take places 1 to m, tables m + 1 to m +
  // n.
  for (int k = 1; k <= m + n; ++k) sets.push_back(en::Additional_Scattering.Entry(k, p));
  for (int r = 1; r <= m; ++r) {
    en::Scattering_Factor_Entry_Type& e = sets[static_cast<std::size_t>(r - 1)];
    const int cells = defined_cells(analytic_grid, r, 12);
    // Coefficient lines cannot stand beside tables in one pattern, and a
    // bare scattering length is a neutron set.
    const bool fits = (cells == 2 && neutrons) || cells == 3 || ((cells == 10 || cells == 12) && n == 0);
    // A row left out would leave a set that is not written whole: the
    // dialog stays open for the user to complete it.
    if (!fits) {
      mb::show_error_box(format_incompatible_text);
      return false;
    }
    e.Symbol = text::cut_to(cell_text(analytic_grid, 1, r), en::scattering_symbol_width);
    e.Value1 = cell_real(analytic_grid, 2, r);
    e.Value2 = cells >= 3 ? cell_real(analytic_grid, 3, r) : 0.0f;
    // Two cells give type 0, three give 2, ten give 1 and twelve give 0.
    e.Type = cells == 2 ? 0 : cells == 3 ? 2 : cells == 10 ? 1 : 0;
    if (cells >= 10) {
      e.Table_Y.fill(0.0f);
      // Grid column 4 goes to element 0, so ten cells fill elements 0 to 6 and twelve fill 0 to 8.
      // The rest stay at the zeros just set.
      for (int c = 4; c <= cells; ++c) e.Table_Y[static_cast<std::size_t>(c - 4)] = cell_real(analytic_grid, c, r);
    }
    e.Count = 0;
  }
  if (n == 0) {
    for (int k = 1; k <= m; ++k) en::Additional_Scattering.Entry(k, p) = sets[static_cast<std::size_t>(k - 1)];
    // The sign of Nsc carries the layout: positive or zero when there are no tables, negative as
    // soon as there is one. tabulated() depends on it when the dialog is opened again.
    en::Pattern_Slot(p).Nsc = m;
    return true;
  }
  // The tables: a set starts at a row whose symbol is given.
  int set = m;
  for (int r = 1; r <= table_rows; ++r) {
    const std::string symbol = cell_text(table_grid, 1, r);
    const std::string x = cell_text(table_grid, 4, r), y = cell_text(table_grid, 5, r);
    if (!symbol.empty()) {
      if (++set > m + n) break;
      en::Scattering_Factor_Entry_Type& e = sets[static_cast<std::size_t>(set - 1)];
      e.Symbol = text::cut_to(symbol, en::scattering_symbol_width);
      e.Value1 = cell_real(table_grid, 2, r);
      e.Value2 = cell_real(table_grid, 3, r);
      // Neutron tables must not be type 0, since tabulated() takes that for a bare scattering
      // length. Type 1 keeps them recognisable as tables.
      e.Type = neutrons ? 1 : 0;
      e.Count = 0;
      // The working entry was copied from the stored one, so old points would otherwise remain
      // behind a shorter new table.
      e.Table_X.fill(0.0f);
      e.Table_Y.fill(0.0f);
    }
    // Skips rows above the first symbol and rows lacking x or y, so blank lines inside a table do
    // no harm. A row with a symbol may carry the set's first point as well.
    if (set <= m || x.empty() || y.empty()) continue;
    en::Scattering_Factor_Entry_Type& e = sets[static_cast<std::size_t>(set - 1)];
    if (e.Count >= en::Scattering_Table_Pairs) {
      mb::show_error_box("A tabulated set holds at most " + std::to_string(en::Scattering_Table_Pairs) + " points");
      return false;
    }
    e.Table_X[static_cast<std::size_t>(e.Count)] = cell_real(table_grid, 4, r);
    e.Table_Y[static_cast<std::size_t>(e.Count)] = cell_real(table_grid, 5, r);
    ++e.Count;
  }
  // Every announced set must have been started by a symbol and hold at least one point. With n = 3
  // and two symbols, the last k exceeds set and OK is refused.
  for (int k = m + 1; k <= m + n; ++k)
    if (k > set || sets[static_cast<std::size_t>(k - 1)].Count == 0) {
      mb::show_error_box(input_incorrect_text);
      return false;
    }
  // The model is first touched here, after all checks, so a refusal above leaves the stored sets
  // as they were. With m = 1 and n = 2, Nsc becomes -3.
  for (int k = 1; k <= m + n; ++k) en::Additional_Scattering.Entry(k, p) = sets[static_cast<std::size_t>(k - 1)];
  en::Pattern_Slot(p).Nsc = -(m + n);
  return true;
}

}  // namespace

// Sorts the pattern's stored sets into the two grids, then serves messages until Cancel or an
// accepted OK. Edits live in the grids alone until store_sets copies them to the model.
void Scattering_Sets_Dialog(int pattern) {
  if (pattern < 1 || pattern > std::max(0, en::Dimension_Limits.NPATT)) return;
  const int p = pattern;
  const bool neutrons = neutron_pattern(p);
  gk::WDialogLoad(scattering_sets_dialog);
  gk::WDialogSelect(scattering_sets_dialog);
  gk::WDialogTitle("User given Scattering Sets: " + Pattern_Label_2(p));
  for (int spinner : {analytic_spinner, table_spinner}) {
    gk::WDialogColour(spinner, -1, gk::IRGB(255, 255, 0));
    gk::WDialogRangeInteger(spinner, 0, max_sets_shown);
  }
  // Nsc may be negative to mark tables, so its size is the count. The cap keeps the loop within
  // the entries the model holds.
  const int total = std::min(std::abs(en::Pattern_Slot(p).Nsc), en::Max_Scattering_Entries);
  gk::WDialogPutInteger(total_field, total);
  gk::WGridRows(table_grid, table_rows);
  int analytic = 0, tables = 0, table_row = 0;
  for (int k = 1; k <= total; ++k) {
    const en::Scattering_Factor_Entry_Type& e = en::Additional_Scattering.Entry(k, p);
    if (tabulated(p, e)) {
      ++tables;
      // Symbol and values go on the row of the set's first point, the layout store_sets reads
      // back: a symbol starts a set and rows without one continue it.
      const int first = table_row + 1;
      gk::WGridPutCellString(table_grid, 1, first, e.Symbol);
      put_real(table_grid, 2, first, e.Value1);
      put_real(table_grid, 3, first, e.Value2);
      for (int j = 1; j <= std::min(e.Count, en::Scattering_Table_Pairs) && table_row < table_rows; ++j) {
        ++table_row;
        put_real(table_grid, 4, table_row, tlvr::at1(e.Table_X, j));
        put_real(table_grid, 5, table_row, tlvr::at1(e.Table_Y, j));
      }
      // A table without points still takes up its symbol row; otherwise the next set would
      // overwrite it. Sets of 3, 0 and 2 points take rows 1 to 3, row 4, and rows 5 to 6.
      if (e.Count == 0) ++table_row;
      continue;
    }
    ++analytic;
    gk::WGridRows(analytic_grid, analytic);
    gk::WGridPutCellString(analytic_grid, 1, analytic, e.Symbol);
    put_real(analytic_grid, 2, analytic, e.Value1);
    // The early exits leave the remaining cells empty, so that defined_cells later counts 2 for a
    // neutron type 0 and 3 for type 2, and the row is recognised as the same kind again.
    if (e.Type == 0 && neutrons) continue;
    put_real(analytic_grid, 3, analytic, e.Value2);
    if (e.Type == 2) continue;
    // Matches the cell counts in store_sets: three leading cells plus 7 make 10 for type 1, plus 9
    // make 12 for the rest.
    const int coefficients = e.Type == 1 ? 7 : 9;
    for (int c = 0; c < coefficients; ++c) put_real(analytic_grid, 4 + c, analytic, e.Table_Y[static_cast<std::size_t>(c)]);
  }
  gk::WDialogPutInteger(analytic_spinner, analytic);
  gk::WDialogPutInteger(table_spinner, tables);
  if (analytic > 0) gk::WDialogPutCheckBox(analytic_box, 1);
  if (tables > 0) gk::WDialogPutCheckBox(table_box, 1);
  // Runs after spinners and boxes are set, because it derives the grid states and the number of
  // analytic rows from them.
  follow_sets();
  if (total == 0)
    for (int field : {analytic_spinner, table_spinner, analytic_grid, table_grid}) enable(field, false);
  gk::WDialogShow(gk::KitDefault, gk::KitDefault, gk::IdOk, gk::SemiModeless);
  gk::WMessageEnable(gk::FieldChanged, 1);
  Serve_Dialog(scattering_sets_dialog, [&](int kind, const gk::Win_Message& m) {
    if (kind == gk::FieldChanged) {
      // Only boxes and spinners change what is enabled; edits in grid cells need no action until
      // OK.
      if (m.value1 == analytic_box || m.value1 == table_box || m.value1 == analytic_spinner ||
          m.value1 == table_spinner)
        follow_sets();
      return true;
    }
    if (kind != gk::PushButton) return true;
    if (m.value1 == help_command) gk::WHelpFile(Settings.help_folder + "dialog_patscatterform.htm");
    if (m.value1 == gk::IdCancel) return false;
    if (m.value1 == gk::IdOk && store_sets(p)) return false;
    return true;
  });
  gk::WDialogUnload(scattering_sets_dialog);
  gk::WDialogSelect(patterns_dialog);
}

}  // namespace tlvr::editor
