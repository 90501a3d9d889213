// Dialog 213, the simple-calculation template: the structure an import put
// into the model (or one imported from the dialog), the radiation and the
// resolution file; OK makes the model a pattern calculation the engine can
// run at once.
#include <array>
#include <optional>
#include <string>
#include <utility>

#include "morvet_imports.h"
#include "morvet_shell.h"
#include "morvet_templates.h"
#include "tlvr_engine_control_file.h"
#include "tlvr_engine_messages.h"
#include "tlvr_engine_state.h"
#include "tlvr_fixed_text.h"
#include "tlvr_gui_kit.h"
#include "tlvr_message_boxes.h"

namespace tlvr::editor {

namespace en = tlvr::engine;
namespace gk = tlvr::gui_kit;
namespace mb = tlvr::message_boxes;

namespace {

constexpr int xray_radio = 1377, neutron_radio = 1379, tof_radio = 1384;
constexpr int default_radio = 1245, irf_radio = 1450;
constexpr int irf_field = 1370, browse_button = 1105;
constexpr int shelx_button = 1451, cif_button = 1452, ascii_button = 1456;
constexpr int cell_grid = 1372, symbol_field = 1373, magnetic_box = 1375, operators_field = 1390;
constexpr int operators_grid = 1376, atoms_grid = 1374, moments_grid = 1395;

// The instrumental profile slots a resolution file replaces: U, V, W, X, Y,
// GauSiz, Asy1 to Asy4, the Lorentzian strain, U, V, W of Lambda2, Ur, Vr,
// Wr, Etar0, alph0t, beta0t, alph1t, beta1t.
constexpr std::array<int, 22> instrumental_slots = {3,  4,  5,  15, 16, 34, 14, 35, 36, 37, 33,
                                                    43, 44, 45, 46, 47, 48, 49, 60, 61, 62, 63};

// A time-of-flight calculation starts from a neutron bank at 150 degrees,
// as the engine's time-of-flight example calibrates it: t = Zero + Dtt1 d +
// Dtt2 d^2 (microseconds, d in angstroms), times from 6000 to 33000 (d from
// 0.6 to 3.3 angstroms), peaks of Gaussian variance Sig-1 d^2 (a width of
// 0.1 % to 0.2 % of t) under back-to-back exponentials of rise alph1/d and
// decay beta0 + beta1/d^4. The other peak and shift slots start at 0: the
// constant-wavelength widths the model starts with mean nothing here.
struct Time_Of_Flight_Bank {
  float zero = 5.0f, dtt1 = 10000.0f, dtt2 = -2.0f, bank_angle = 150.0f;
  float tof_min = 6000.0f, tof_step = 5.0f, tof_max = 33000.0f;
  float background_origin = 20000.0f, peak_reach = 10.0f;  // Bkpos, and Wdt in full widths
  int peak_shape = 9;  // back-to-back exponentials convoluted with a pseudo-Voigt
  struct Slot {
    int slot;
    float value;
  };
  // Sig-2, Sig-1, Sig-0, Xt, Yt, Z1; alph0, beta0, alph1, beta1; Gam-2,
  // Gam-1, Gam-0.
  std::array<Slot, 13> profile = {{{3, 0.0f},
                                   {4, 150.0f},
                                   {5, 0.0f},
                                   {15, 0.0f},
                                   {16, 0.0f},
                                   {34, 0.0f},
                                   {14, 0.0f},
                                   {35, 0.03f},
                                   {36, 0.6f},
                                   {37, 0.01f},
                                   {46, 0.0f},
                                   {47, 0.0f},
                                   {48, 0.0f}}};
};

// Pattern 1 and every phase in it as a time-of-flight bank.
void time_of_flight_pattern() {
  const Time_Of_Flight_Bank bank;
  en::Pattern_Flags_Type& p = en::Pattern_Slot(1);
  p.Job = -3;
  p.Uni = 1;
  p.Npr = bank.peak_shape;
  p.Thmin = bank.tof_min;
  p.Step = bank.tof_step;
  p.Thmax = bank.tof_max;
  p.Plot_Range = {bank.tof_min, bank.tof_max};
  p.Bkpos = bank.background_origin;
  p.Wdt = bank.peak_reach;
  en::Global_Parameters_Type& g = en::Global_Parameters;
  g.Global_Value(1, 1) = bank.zero;
  g.Global_Value(2, 1) = bank.dtt1;
  g.Global_Value(3, 1) = bank.dtt2;
  tlvr::at1(g.Bank_Angle, 1) = bank.bank_angle;
  for (int phase = 1; phase <= en::Run_Flags.Nph && phase <= en::Max_Phases; ++phase) {
    en::Phase_Pattern(phase, 1).Npr = bank.peak_shape;
    for (const Time_Of_Flight_Bank::Slot& s : bank.profile)
      en::Profile_Parameters.Profile_Value(phase, s.slot, 1) = s.value;
  }
}

// A constant-wavelength neutron pattern as the engine's neutron template
// gives it: one wavelength (Lambda2 = Lambda1, the ratio 0) and no
// monochromator polarisation (Cthm 0), neutrons having none. The wavelength
// is the structure file's own where it gives one (a SHELX CELL line), else
// the template's 1.594 angstrom.
constexpr float neutron_template_wavelength = 1.594f;

void neutron_pattern(const Imported_Structure* structure) {
  en::Pattern_Flags_Type& p = en::Pattern_Slot(1);
  const float lambda =
      structure != nullptr && structure->has_wavelength ? structure->wavelength : neutron_template_wavelength;
  p.Job = 3;
  p.Lambda = {lambda, lambda};
  p.Lambda_Weight = {1.0f, 0.0f};
  p.Cthm = 0.0f;
}

void follow_radiation_file() {
  gk::WDialogSelect(template_dialog);
  int selected = 0;
  gk::WDialogGetRadioButton(default_radio, selected);
  const int state = selected == irf_radio ? gk::FieldEnabled : gk::FieldDisabled;
  gk::WDialogFieldState(irf_field, state);
  gk::WDialogFieldState(browse_button, state);
}

void follow_operators() {
  gk::WDialogSelect(template_cell_page);
  int magnetic = 0;
  gk::WDialogGetCheckBox(magnetic_box, magnetic);
  int n = 0;
  gk::WDialogGetInteger(operators_field, n);
  gk::InfoError(1);
  gk::WDialogFieldState(operators_field, magnetic != 0 ? gk::FieldEnabled : gk::FieldDisabled);
  if (magnetic != 0 && n > 0) {
    gk::WDialogFieldState(operators_grid, gk::FieldEnabled);
    gk::WGridRows(operators_grid, n);
  } else {
    gk::WDialogFieldState(operators_grid, gk::FieldDisabled);
  }
}

// A structure read by one of the import buttons, shown and held for OK; a
// chooser cancelled or a file refused leaves the dialog as it was.
void import_from(int button, std::optional<Chosen_Structure>& structure) {
  const Structure_Format format = button == shelx_button ? Structure_Format::shelx
                                  : button == cif_button ? Structure_Format::cif
                                                         : Structure_Format::qzf;
  std::optional<Chosen_Structure> read = Choose_Structure(format);
  if (!read) return;
  structure = std::move(read);
  Show_Template_Structure(structure->structure);
}

// The default model of a calculation without an imported structure.
void default_calculation_model() {
  Set_One_Pattern_Model();
  en::Pcr_Title = "COMM";
  Editor.Pcr_File_Stem.clear();
  Editor.Model_Present = true;
  Editor.Read_Failed = false;
  Editor.Pcr_Saved = false;
  Editor.Pcr_File_Stamp = {};
  Editor.Save_Chooser_Pending = false;
  Editor.Last_Rendering.clear();  // a new model, not saved: Exit asks
  Editor.Has_Rendering = true;
}

// OK: the model replaced by the structure (or the default one) made a
// calculation. False, with the model as it was, when the dialog stays open:
// the resolution file named cannot be used, or the open model's unsaved
// changes are kept.
bool accept(const std::optional<Chosen_Structure>& structure) {
  gk::WDialogSelect(template_dialog);
  int radiation = 0;
  gk::WDialogGetRadioButton(xray_radio, radiation);
  int resolution = 0;
  gk::WDialogGetRadioButton(default_radio, resolution);
  std::string irf;
  int type = 0;
  if (resolution == irf_radio) {
    gk::WDialogGetString(irf_field, irf);
    irf = text::cut_to(text::stripped(irf), 150);
    if (irf.empty()) {
      mb::show_error_box(irf_needed_text);
      return false;
    }
    bool readable = false;
    type = Get_Irf_Type(irf, &readable);
    if (!readable) {
      mb::show_error_box("The instrumental resolution file " + irf + " does not exist or its first line cannot be read");
      return false;
    }
  }
  if (!Save_Edits_If_Wanted()) return false;
  // The model the dialog replaces, given back should the resolution file
  // not read.
  Kept_Model kept;
  if (structure)
    Take_Structure(*structure);
  else
    default_calculation_model();
  Editor.Pcr_Is_New = true;
  en::Pattern_Flags_Type& p = en::Pattern_Slot(1);
  p.Ls2 = 4;
  if (radiation == xray_radio) p.Job = 2;
  if (radiation == neutron_radio) neutron_pattern(structure ? &structure->structure : nullptr);
  if (radiation == tof_radio) time_of_flight_pattern();
  p.Prf = 3;
  if (resolution != irf_radio) return true;
  tlvr::at1(en::Resolution_File_Names, 1) = text::cut_to(irf, en::file_name_width);
  p.Res = type;
  if (type == 0) return true;
  en::Error_Flag = false;
  en::Error_Message.clear();
  en::Read_Resolution_File(1);
  if (en::Error_Flag) {
    const std::string failure(text::stripped(en::Error_Message));
    kept.Put_Back();
    Enable_File_Menus(Editor.Model_Present && !Editor.Read_Failed);
    Show_Pcr_Summary();
    mb::show_error_box(failure);
    return false;
  }
  for (int slot : instrumental_slots) en::Profile_Parameters.Profile_Value(1, slot, 1) = 0.0f;
  if (type == 5) en::Phase_Pattern(1, 1).Npr = 9;
  if (type == 6) en::Phase_Pattern(1, 1).Npr = 10;
  // A time-of-flight resolution file gives the calibration; the zero, Dtt1
  // and Dtt2 of the model are then shifts from it.
  if (type == 5 || type == 6)
    for (int slot = 1; slot <= 3; ++slot) en::Global_Parameters.Global_Value(slot, 1) = 0.0f;
  return true;
}

}  // namespace

void Show_Template_Structure(const Imported_Structure& s) {
  gk::WDialogSelect(template_cell_page);
  for (int k = 1; k <= 6; ++k)
    gk::WGridPutCellReal(cell_grid, k, 1, s.cell[static_cast<std::size_t>(k - 1)], k <= 3 ? "(f11.6)" : "(f11.3)");
  gk::WDialogPutString(symbol_field, s.symbol);
  gk::WDialogFieldState(operators_field, gk::FieldDisabled);
  gk::WDialogFieldState(operators_grid, gk::FieldDisabled);
  gk::WDialogSelect(template_atoms_page);
  const int nat = static_cast<int>(s.atoms.size());
  gk::WGridRows(atoms_grid, nat);
  for (int i = 1; i <= nat; ++i) {
    const Imported_Atom& a = s.atoms[static_cast<std::size_t>(i - 1)];
    gk::WGridPutCellString(atoms_grid, 1, i, text::cut_to(a.label, en::atom_label_width));
    gk::WGridPutCellString(atoms_grid, 2, i, text::cut_to(a.type, en::atom_type_width));
    const std::array<float, 5> values = {a.x, a.y, a.z, a.biso, a.occ};
    for (int k = 1; k <= 5; ++k)
      gk::WGridPutCellReal(atoms_grid, k + 2, i, values[static_cast<std::size_t>(k - 1)], "(f10.5)");
  }
  gk::WDialogFieldState(moments_grid, gk::FieldDisabled);
  gk::WDialogSelect(template_dialog);
}

bool Template_Dialog(std::optional<Chosen_Structure> structure) {
  gk::WDialogLoad(template_dialog);
  gk::WDialogSelect(template_dialog);
  gk::WDialogShow(gk::KitDefault, gk::KitDefault, gk::IdOk, gk::SemiModeless);
  gk::WDialogSelect(template_cell_page);
  gk::WDialogFieldState(operators_field, gk::FieldDisabled);
  gk::WDialogFieldState(operators_grid, gk::FieldDisabled);
  gk::WDialogSelect(template_dialog);
  gk::WDialogPutRadioButton(xray_radio);
  gk::WDialogPutRadioButton(default_radio);
  gk::WDialogFieldState(irf_field, gk::FieldDisabled);
  gk::WDialogFieldState(browse_button, gk::FieldDisabled);
  if (structure) Show_Template_Structure(structure->structure);
  bool accepted = false;
  gk::WMessageEnable(gk::FieldChanged, 1);
  Serve_Dialog(template_dialog, [&](int kind, const gk::Win_Message& m) {
    if (kind == gk::FieldChanged) {
      if (m.value1 == magnetic_box || m.value1 == operators_field) {
        follow_operators();
      } else if (m.value1 == atoms_grid || m.value1 == moments_grid) {
        gk::WDialogSelect(template_cell_page);
        int magnetic = 0;
        gk::WDialogGetCheckBox(magnetic_box, magnetic);
        gk::WDialogSelect(template_atoms_page);
        gk::WDialogFieldState(moments_grid, magnetic != 0 ? gk::FieldEnabled : gk::FieldDisabled);
      } else {
        follow_radiation_file();
      }
    } else if (kind == gk::PushButton) {
      switch (m.value1) {
        case browse_button: {
          std::string name;
          gk::WSelectFile("Name of Intrumental Resolution File|*.irf|", gk::PromptOn, name, "IRF Files");
          if (gk::WInfoDialog(gk::ExitButtonCommon) == gk::CommonOK) {
            name = std::string(text::stripped(name));
            if (!name.empty() && name.find('.') == std::string::npos) name += ".irf";
          }
          gk::WDialogSelect(template_dialog);
          gk::WDialogPutString(irf_field, name);
          break;
        }
        case shelx_button:
        case cif_button:
        case ascii_button:
          import_from(m.value1, structure);
          break;
        case help_command:
          gk::WHelpFile(Settings.help_folder + "dialog_template.htm");
          break;
        case gk::IdCancel:
          return false;
        case gk::IdOk:
          accepted = accept(structure);
          return !accepted;
        default:
          break;
      }
    }
    gk::WDialogSelect(template_dialog);
    return true;
  });
  gk::WMessageEnable(gk::FieldChanged, 0);
  gk::WDialogUnload(template_dialog);
  gk::WDialogSelect(main_dialog);
  return accepted;
}

}  // namespace tlvr::editor
