// The Refinement dialog: the settings of the least-squares run, one page per
// pattern (weighting, reduction factor, the instrument, background and
// micro-absorption dialogs) and one page per phase (the atom, profile,
// microstructure, shift and further-parameter dialogs of the phase in the
// pattern chosen on the page).
#include <algorithm>
#include <cmath>
#include <string>

#include "morvet_background.h"
#include "morvet_dialogs.h"
#include "morvet_grid_cells.h"
#include "morvet_shell.h"
#include "tlvr_engine_state.h"
#include "tlvr_gui_kit.h"
#include "tlvr_message_boxes.h"

namespace tlvr::editor {

namespace en = tlvr::engine;
namespace gk = tlvr::gui_kit;
namespace mb = tlvr::message_boxes;

namespace {

constexpr int cycles_spinner = 1045;
constexpr int eps_field = 1049;
constexpr int atomic_field = 1052;
constexpr int anisotropic_field = 1054;
constexpr int profile_field = 1053;
constexpr int global_field = 1055;
constexpr int others_list = 1041;
constexpr int excluded_box = 1059;
constexpr int first_cycle_radio = 1212;
constexpr int each_cycle_radio = 1213;
constexpr int pattern_tab = 1051;
constexpr int phase_tab = 1093;
const std::string factor_format = "(f5.2)";

// Pattern pages.
constexpr int least_squares_radio = 1209;
// The three weighting buttons have consecutive numbers in the order of Iwg, so code converts by
// offset from the first: Iwg 1 is button 1209 + 1 = 1210. Renumbering one of them breaks both
// loading and storing.
constexpr int likelihood_radio = 1210;
constexpr int unit_weights_radio = 1211;
constexpr int reduction_spinner = 1094;
constexpr int background_button = 1125;
constexpr int instrumental_button = 1127;
constexpr int absorption_button = 1126;

// Phase pages.
constexpr int atoms_button = 1034;
constexpr int vectors_button = 1273;
constexpr int profile_button = 1271;
constexpr int microstructure_button = 1346;
constexpr int shifts_button = 1383;
constexpr int further_button = 1396;
// First of seven consecutive radio buttons on a phase page, one per pattern: pattern 3 is 1190 + 3
// - 1 = 1192.
constexpr int first_pattern_radio = 1190;

void enable(int field, bool on) { gk::WDialogFieldState(field, on ? gk::FieldEnabled : gk::FieldDisabled); }

// Returns the position of a tab page counted from 1, or 0 when the page is not in the list.
// Callers test for 0 or below 1 before they use it as a pattern or phase number.
int page_index(const int* begin, const int* end, int page) {
  const int* it = std::find(begin, end, page);
  return it == end ? 0 : static_cast<int>(it - begin) + 1;
}

// What the first page showed of each value, to keep the stored one where
// a field shows it with fewer decimals and the user did not touch it.
struct Shown_Factor {
  int field = 0;
  // Points into the engine's Refinement_Control. It is read while the dialog is open and written
  // only when store_refinement has accepted all fields.
  float* value = nullptr;
  // Read back from the field after the value was put there, so the later comparison is between two
  // texts of the same format.
  std::string text;
  std::string_view name;  // as a refusal names it
};

struct Refinement_View {
  int pattern = 0;
  int phase = 0;
  std::array<Shown_Factor, 5> factors;
  // The weighting button each pattern page reported after loading, at index pattern - 1. It lets
  // store_refinement tell an untouched page from a choice where the stored Iwg has no button.
  std::array<int, 7> weighting_shown{};
};

// Gives the stored value back unrounded when the text is unchanged: a stored 0.123 is shown with
// two decimals, and parsing that text would lose the third. An edited or empty field is parsed by
// the kit, and false means that the kit reported an error.
bool read_factor(const Shown_Factor& f, float& value) {
  std::string text;
  gk::WDialogGetString(f.field, text);
  value = *f.value;
  if (text == f.text && !text.empty()) return true;
  // The result is dropped on purpose: this call clears an error left by earlier work, so that the
  // check below sees only the one from this read.
  gk::InfoError(1);
  gk::WDialogGetReal(f.field, value);
  return gk::InfoError(1) == gk::ErrNone;
}

void open_refinement(Refinement_View& v) {
  gk::WDialogLoad(refinement_dialog);
  gk::WDialogSelect(refinement_dialog);
  const int patterns = Pattern_Count();
  const int phases = Phase_Count();
  v.pattern = patterns >= 1 ? 1 : 0;
  v.phase = phases > 0 ? 1 : 0;
  // With one pattern and one phase there is nothing to choose, so the phase is made to contribute.
  // This goes to the model at once, not on OK, and must come before Show_Phase_Page, which greys
  // patterns with a zero Contribution.
  if (patterns == 1 && phases == 1) en::Phase_Pattern(1, 1).Contribution = 1;
  // The dialog has a fixed set of pages; those beyond the model's count are greyed. With 2
  // patterns the loop starts at page 3.
  for (int p = patterns + 1; p <= static_cast<int>(pattern_pages.size()); ++p)
    gk::WDialogTabState(pattern_tab, pattern_pages[static_cast<std::size_t>(p - 1)], gk::FieldDisabled);
  for (int ph = phases + 1; ph <= static_cast<int>(phase_pages.size()); ++ph)
    gk::WDialogTabState(phase_tab, phase_pages[static_cast<std::size_t>(ph - 1)], gk::FieldDisabled);
  en::Refinement_Control_Type& r = en::Refinement_Control;
  gk::WDialogPutInteger(cycles_spinner, r.NCY);
  v.factors = {{{eps_field, &r.Eps, {}, "Forced termination when shifts are below (Eps)"},
                {atomic_field, &r.R_at, {}, "Relaxation factor of the atomic parameters (R_at)"},
                {anisotropic_field, &r.R_an, {}, "Relaxation factor of the anisotropic displacements (R_an)"},
                {profile_field, &r.R_pr, {}, "Relaxation factor of the profile parameters (R_pr)"},
                {global_field, &r.R_gl, {}, "Relaxation factor of the global parameters (R_gl)"}}};
  for (Shown_Factor& f : v.factors) {
    gk::WDialogPutReal(f.field, *f.value, factor_format);
    gk::WDialogGetString(f.field, f.text);
  }
  const int dum = en::Run_Flags.Dum;
  // List items count from 1 and Dum from 0, so Dum 2 selects item 3. The value 3 has no list item
  // and is shown by the check box below.
  if (dum >= 0 && dum <= 2) gk::WDialogPutOption(others_list, dum + 1);
  if (dum == 3) {
    enable(others_list, false);
    gk::WDialogPutCheckBox(excluded_box, 1);
  }
  // Any other Ias presses neither button here, and store_refinement then starts from the stored
  // value.
  if (en::Run_Flags.Ias == 0) gk::WDialogPutRadioButton(first_cycle_radio);
  if (en::Run_Flags.Ias == 1) gk::WDialogPutRadioButton(each_cycle_radio);
  // Every pattern page is loaded, so that OK reads back what the model holds
  // for the pages the user did not visit.
  for (int p = patterns; p >= 1; --p) Show_Pattern_Page(p);
  // The pages use the same field numbers, so each must be selected before its button is read. This
  // pass has to follow the loading loop, as it records what the loaded pages show.
  for (int p = 1; p <= patterns; ++p) {
    gk::WDialogSelect(pattern_pages[static_cast<std::size_t>(p - 1)]);
    gk::WDialogGetRadioButton(least_squares_radio, v.weighting_shown[static_cast<std::size_t>(p - 1)]);
  }
  // A count of zero still needs a call: page number 0 greys the controls of the first page. A
  // v.phase of 0 does the same for the phases.
  if (patterns == 0) Show_Pattern_Page(0);
  Show_Phase_Page(v.phase);
}

// OK: every field into working copies; the model only when all read (else
// the box names the first field that does not, and what it takes).
bool store_refinement(const Refinement_View& v) {
  gk::WDialogSelect(refinement_dialog);
  std::string refused;
  // Keeps only the first refusal. Reading goes on after it, but the later texts are dropped, so
  // the user sees one message at a time.
  const auto refuse = [&refused](const std::string& text) {
    if (refused.empty()) refused = text;
  };
  int cycles = 0;
  gk::InfoError(1);
  gk::WDialogGetInteger(cycles_spinner, cycles);
  if (gk::InfoError(1) != gk::ErrNone) refuse(Field_Refusal(cycles_spinner, "Cycles of refinement (NCY)", true));
  std::array<float, 5> factors{};
  for (std::size_t k = 0; k < factors.size(); ++k)
    if (!read_factor(v.factors[k], factors[k])) refuse(Field_Refusal(v.factors[k].field, v.factors[k].name, false));
  int selected = 0;
  gk::WDialogGetRadioButton(first_cycle_radio, selected);
  // Starting from the stored value keeps it when neither radio button is selected.
  int ias = en::Run_Flags.Ias;
  if (selected == first_cycle_radio) ias = 0;
  if (selected == each_cycle_radio) ias = 1;
  int checked = 0, item = 0;
  gk::WDialogGetCheckBox(excluded_box, checked);
  gk::WDialogGetMenu(others_list, item);
  // The check box wins over the list. Otherwise item 3 gives Dum 2, and an item of 0, meaning no
  // selection, leaves the stored value.
  int dum = en::Run_Flags.Dum;
  if (checked != 0)
    dum = 3;
  else if (item >= 1)
    dum = item - 1;
  const int patterns = Pattern_Count();
  // Working copies for at most seven patterns, indexed from 0, so Pattern_Count must not exceed
  // seven here.
  std::array<int, 7> ste{}, iwg{};
  for (int p = 1; p <= patterns; ++p) {
    const std::size_t i = static_cast<std::size_t>(p - 1);
    gk::WDialogSelect(pattern_pages[i]);
    ste[i] = en::Pattern_Slot(p).Ste;
    iwg[i] = en::Pattern_Slot(p).Iwg;
    gk::InfoError(1);
    gk::WDialogGetInteger(reduction_spinner, ste[i]);
    if (gk::InfoError(1) != gk::ErrNone)
      refuse(Field_Refusal(reduction_spinner,
                           "Reduction factor of the data points (Ste) of pattern " + std::to_string(p), true));
    // Unit weights, button 1211, gives Iwg 1211 - 1209 = 2. If the stored Iwg lies outside 0 to 2
    // and the page still reports the button it had at opening, the stored value is kept.
    int radio = 0;
    gk::WDialogGetRadioButton(least_squares_radio, radio);
    // A weighting no button stands for stays while no button was chosen.
    if (radio >= least_squares_radio && radio <= unit_weights_radio && radio != 0 &&
        !(radio == v.weighting_shown[i] && (iwg[i] < 0 || iwg[i] > 2)))
      iwg[i] = radio - least_squares_radio;
  }
  // Nothing has been written to the model up to this point, so a refusal leaves it as it was, and
  // the false result keeps the dialog open.
  if (!refused.empty()) {
    mb::show_error_box(refused);
    return false;
  }
  en::Refinement_Control_Type& r = en::Refinement_Control;
  r.NCY = cycles;
  for (std::size_t k = 0; k < factors.size(); ++k) *v.factors[k].value = factors[k];
  en::Run_Flags.Ias = ias;
  en::Run_Flags.Dum = dum;
  for (int p = 1; p <= patterns; ++p) {
    en::Pattern_Slot(p).Ste = ste[static_cast<std::size_t>(p - 1)];
    en::Pattern_Slot(p).Iwg = iwg[static_cast<std::size_t>(p - 1)];
  }
  return true;
}

// The pattern chosen on the page of the phase shown.
int chosen_pattern(int phase) {
  // The radio group belongs to the page of the phase, so that page is selected for the read and
  // the outer dialog again afterwards. The phase must be a valid page number, from 1 up.
  gk::WDialogSelect(phase_pages[static_cast<std::size_t>(phase - 1)]);
  int radio = 0;
  gk::WDialogGetRadioButton(first_pattern_radio, radio);
  gk::WDialogSelect(refinement_dialog);
  const int p = radio - first_pattern_radio + 1;
  // A button outside the model's patterns gives 0, on which serve_phase_button opens nothing.
  return p >= 1 && p <= Pattern_Count() ? p : 0;
}

void serve_pattern_button(int pattern, int button) {
  if (pattern < 1) return;
  const en::Pattern_Flags_Type& s = en::Pattern_Slot(pattern);
  if (button == background_button) {
    // A copy, not a reference: a dialog opened by the first test may change Nba, and the second
    // test must still judge the old value, or two dialogs could follow one press. The value -2
    // matches neither test, and its button is greyed by Show_Pattern_Page.
    const int nba = s.Nba;
    if (nba >= 2 || nba < -4) Background_Points_Dialog(pattern);
    if (nba == -4 || nba == -3 || nba == -1 || nba == 0 || nba == 1) Background_Model_Dialog(pattern);
  }
  if (button == instrumental_button) Instrument_Parameters_Dialog(pattern);
  if (button == absorption_button) Microabsorption_Dialog(pattern);
}

void serve_phase_button(int phase, int button) {
  if (phase < 1) return;
  // The sign of Jbt plays no part in the choice of the atom dialog, so -1 and 1 both open the
  // magnetic one. A type without a test below opens nothing.
  const int jbt = std::abs(tlvr::at1(en::Phase_Flags, phase).Jbt);
  if (button == atoms_button) {
    if (jbt == 0 || jbt == 2) Nuclear_Atoms_Dialog(phase);
    if (jbt == 1) Magnetic_Atoms_Dialog(phase);
    if (jbt == 5) Conical_Atoms_Dialog(phase);
    if (jbt == 10) Nuclear_Magnetic_Atoms_Dialog(phase);
    if (jbt == 15) Modulated_Atoms_Dialog(phase);
    if (jbt == 4) Rigid_Body_Atoms_Dialog(phase);
    if (jbt == 6) Symmetry_Mode_Atoms_Dialog(phase);
    return;
  }
  if (button == vectors_button) {
    Propagation_Vectors_Dialog(phase);
    return;
  }
  // Atoms and propagation vectors belong to the phase alone and were served above. The remaining
  // buttons need a pattern as well.
  const int pattern = chosen_pattern(phase);
  if (pattern < 1) return;
  if (button == profile_button) {
    if (std::abs(en::Phase_Pattern(phase, pattern).Irf) == 4)
      Integrated_Intensity_Dialog(phase, pattern);
    else
      Profile_Parameters_Dialog(phase, pattern);
  }
  if (button == microstructure_button) Size_Strain_Dialog(phase, pattern);
  if (button == shifts_button) Hkl_Shifts_Dialog(phase, pattern);
  if (button == further_button) Further_Parameters_Dialog(phase, pattern);
}

}  // namespace

// Fills the page of one pattern from the model and greys what does not apply; it never enables a
// field again. Whichever way it returns, the outer dialog is the selected one, as callers expect.
void Show_Pattern_Page(int pattern) {
  gk::WDialogSelect(refinement_dialog);
  if (pattern < 1 || Pattern_Count() < 1) {
    gk::WDialogSetTab(pattern_tab, pattern_pages[0]);
    gk::WDialogSelect(pattern_pages[0]);
    for (int field : {background_button, instrumental_button, absorption_button, reduction_spinner,
                      least_squares_radio, likelihood_radio, unit_weights_radio})
      enable(field, false);
    gk::WDialogSelect(refinement_dialog);
    return;
  }
  if (pattern > static_cast<int>(pattern_pages.size())) return;
  const int page = pattern_pages[static_cast<std::size_t>(pattern - 1)];
  gk::WDialogSetTab(pattern_tab, page);
  gk::WDialogSelect(page);
  const en::Pattern_Flags_Type& s = en::Pattern_Slot(pattern);
  gk::WDialogRangeInteger(reduction_spinner, 0, 1000);
  gk::WDialogPutInteger(reduction_spinner, s.Ste);
  // An Iwg outside 0 to 2 has no button, so the group is left as it stands.
  if (s.Iwg >= 0 && s.Iwg <= 2) gk::WDialogPutRadioButton(least_squares_radio + s.Iwg);
  if (s.Nba == -2) enable(background_button, false);
  if (en::Run_Flags.Cry != 0)
    for (int field : {background_button, instrumental_button, absorption_button}) enable(field, false);
  // The micro-absorption button stays usable only for Job 0 or 2 together with Ilo 0.
  if ((s.Job != 0 && s.Job != 2) || s.Ilo != 0) enable(absorption_button, false);
  gk::WDialogSelect(refinement_dialog);
}

// Called at opening and on each change to another phase, so a phase page is filled only when
// visited. Each call selects the first contributing pattern again.
void Show_Phase_Page(int phase) {
  gk::WDialogSelect(refinement_dialog);
  const int buttons[] = {atoms_button, vectors_button, profile_button, microstructure_button, shifts_button,
                         further_button};
  if (phase < 1 || Phase_Count() < 1) {
    gk::WDialogSetTab(phase_tab, phase_pages[0]);
    gk::WDialogSelect(phase_pages[0]);
    for (int field : buttons) enable(field, false);
    for (int k = 0; k < 7; ++k) enable(first_pattern_radio + k, false);
    gk::WDialogSelect(refinement_dialog);
    return;
  }
  if (phase > static_cast<int>(phase_pages.size())) return;
  const int page = phase_pages[static_cast<std::size_t>(phase - 1)];
  gk::WDialogSetTab(phase_tab, page);
  gk::WDialogSelect(page);
  const int patterns = Pattern_Count();
  for (int p = patterns + 1; p <= 7; ++p) enable(first_pattern_radio + p - 1, false);
  // Finds the lowest pattern the phase contributes to and greys the others without a contribution.
  // With contributions 0, 1, 1 button 1190 is greyed and first becomes 2, which presses button
  // 1191.
  int first = 0;
  for (int p = 1; p <= patterns; ++p) {
    if (en::Phase_Pattern(phase, p).Contribution == 0)
      enable(first_pattern_radio + p - 1, false);
    else if (first == 0)
      first = p;
  }
  if (first > 0) {
    gk::WDialogPutRadioButton(first_pattern_radio + first - 1);
    if (std::abs(en::Phase_Pattern(phase, first).Irf) == 4) {
      gk::WDialogPutString(profile_button, "Intensities");
      enable(microstructure_button, false);
    }
  } else {
    // With no contributing pattern these four dialogs have nothing to work on. The atom and vector
    // buttons do not depend on a pattern and are left alone.
    for (int field : {profile_button, microstructure_button, shifts_button, further_button}) enable(field, false);
  }
  const int jbt = tlvr::at1(en::Phase_Flags, phase).Jbt;
  if (jbt == 2 || jbt == 3 || jbt == -2 || jbt == -3) enable(atoms_button, false);
  gk::WDialogSelect(refinement_dialog);
}

void Refinement_Dialog() {
  Refinement_View v;
  open_refinement(v);
  gk::WDialogSelect(refinement_dialog);
  gk::WDialogShow(gk::KitDefault, gk::KitDefault, gk::IdOk, gk::SemiModeless);
  // Tab and check box changes arrive as FieldChanged messages, which are switched on for this
  // dialog and off again after the loop.
  gk::WMessageEnable(gk::FieldChanged, 1);
  Serve_Dialog(refinement_dialog, [&](int kind, const gk::Win_Message& m) {
    if (kind == gk::FieldChanged) {
      if (m.value1 == pattern_tab) {
        int page = 0;
        gk::WDialogGetTab(pattern_tab, page);
        const int p = page_index(pattern_pages.data(), pattern_pages.data() + pattern_pages.size(), page);
        // Only the number is noted, since open_refinement has already filled the pattern pages.
        if (p >= 1 && p != v.pattern && p <= Pattern_Count()) v.pattern = p;
      } else if (m.value1 == phase_tab) {
        int page = 0;
        gk::WDialogGetTab(phase_tab, page);
        const int ph = page_index(phase_pages.data(), phase_pages.data() + phase_pages.size(), page);
        if (ph >= 1 && ph != v.phase && ph <= Phase_Count()) {
          // Set before the page is shown, so that another change message for the same page is
          // ignored by the test above.
          v.phase = ph;
          Show_Phase_Page(ph);
        }
      } else if (m.value1 == excluded_box) {
        int checked = 0;
        gk::WDialogGetCheckBox(excluded_box, checked);
        // Keeps the list in step with the check box, as open_refinement does for Dum 3, because a
        // checked box overrides the list on OK.
        enable(others_list, checked == 0);
      }
    } else if (kind == gk::PushButton) {
      const int b = m.value1;
      if (b == background_button || b == instrumental_button || b == absorption_button) {
        int page = 0;
        gk::WDialogGetTab(pattern_tab, page);
        serve_pattern_button(page_index(pattern_pages.data(), pattern_pages.data() + pattern_pages.size(), page), b);
      } else if (b == atoms_button || b == vectors_button || b == profile_button || b == microstructure_button ||
                 b == shifts_button || b == further_button) {
        int page = 0;
        gk::WDialogGetTab(phase_tab, page);
        serve_phase_button(page_index(phase_pages.data(), phase_pages.data() + phase_pages.size(), page), b);
      }
      // A dialog opened by the button may have run in the meantime. If the main window is to
      // close, this one ends without storing its fields.
      if (Editor.Main_Close_Pending) return false;
      // The dialogs opened above may leave another one selected, so the selection is restored
      // before OK reads the fields.
      gk::WDialogSelect(refinement_dialog);
      if (b == help_command) gk::WHelpFile(Settings.help_folder + "dialog_refinement.htm");
      if (b == gk::IdCancel) return false;
      // A refused OK falls through to the final return, and the dialog stays open with the user's
      // entries.
      if (b == gk::IdOk && store_refinement(v)) return false;
    }
    return true;
  });
  gk::WMessageEnable(gk::FieldChanged, 0);
  gk::WDialogUnload(refinement_dialog);
  // Later field calls act on the selected dialog, so the main one is selected once this one is
  // gone.
  gk::WDialogSelect(main_dialog);
}

}  // namespace tlvr::editor
