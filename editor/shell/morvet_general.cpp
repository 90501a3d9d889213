// The General dialog (title, kind of calculation, Opt) and the
// simulated-annealing page opened from it. Both read the model when they
// open and write it back only on their own OK.
#include <functional>
#include <string>

#include "morvet_shell.h"
#include "tlvr_engine_state.h"
#include "tlvr_fixed_text.h"
#include "tlvr_gui_kit.h"
#include "tlvr_message_boxes.h"

namespace tlvr::editor {

namespace en = tlvr::engine;
namespace gk = tlvr::gui_kit;

namespace {

// Controls of the General dialog.
constexpr int title_field = 1023;
// The three radio buttons form one group; the calls that read the choice name the group by this
// first button.
constexpr int powder_radio = 1001;
constexpr int integrated_radio = 1002;
constexpr int annealing_radio = 1003;
constexpr int annealing_button = 1040;
constexpr int optimise_box = 1038;

// Controls of the annealing page.
constexpr int algorithm_list = 1220;
constexpr int configuration_list = 1223;
constexpr int temperature_field = 1221;
constexpr int cooling_field = 1285;
constexpr int temperatures_field = 1224;
constexpr int accept_label = 1009;
constexpr int accept_field = 1225;
constexpr int cycles_field = 1226;
constexpr int excluded_cycles_field = 1227;
constexpr int solutions_field = 1217;
constexpr int reflections_field = 1218;
constexpr int seed_field = 1029;
constexpr int scale_box = 1219;
constexpr int swap_box = 1228;
constexpr int swap_field = 1229;
constexpr int switch_count_field = 1230;
constexpr int switch_grid = 1231;

constexpr std::string_view percentage_label = "Percentage of accepted configurations for convergence:";
constexpr std::string_view step_label = "Lowest admissible average step for convergence:";
constexpr std::string_view real_format = "(F8.3)";


// Asks the group which button is set and opens the annealing page's button only for annealing.
// General_Dialog calls it on radio changes, so the button never stays enabled for another kind of
// calculation.
void follow_radio_group() {
  int selected = 0;
  gk::WDialogGetRadioButton(powder_radio, selected);
  gk::WDialogFieldState(annealing_button, selected == annealing_radio ? gk::FieldEnabled : gk::FieldDisabled);
}

// The item is the position in the algorithm list, not NAlgor: position 1 (NAlgor 2) is judged by a
// percentage, the other positions by an average step.
void set_accept_label(int item) {
  gk::WDialogPutString(accept_label, std::string(item == 1 ? percentage_label : step_label));
}

// Shows one row per switch, ticked from the model. The stored list may be shorter than the count:
// with switches {1, 0} and a count of 4, row 1 is ticked and rows 2 to 4 are clear. Rows count
// from 1, the vector from 0.
void fill_switch_grid(int count) {
  gk::WGridRows(switch_grid, count);
  const std::vector<int>& switches = en::Search_Control.Switch_Coefficients;
  for (int i = 1; i <= count; ++i) {
    gk::WGridLabelRow(switch_grid, i, "Coefficient #" + std::to_string(i));
    const bool on = i <= static_cast<int>(switches.size()) && switches[static_cast<std::size_t>(i - 1)] != 0;
    gk::WGridPutCellCheckBox(switch_grid, 1, i, on ? 1 : 0);
  }
}

// Loads the page and fills it from Search_Control without changing the model. Ranges and neutral
// values go in first, then what the model holds, so a field whose setting is off keeps its neutral
// value.
void open_annealing_page() {
  const en::Search_Control_Type& s = en::Search_Control;
  gk::WDialogLoad(annealing_dialog);
  gk::WDialogSelect(annealing_dialog);
  gk::WDialogColour(switch_count_field, -1, gk::IRGB(255, 255, 0));
  // These ranges decide which typed integers the later reads accept; both the grid update and the
  // storing on OK rely on that refusal.
  gk::WDialogRangeInteger(temperatures_field, 0, 10000);
  gk::WDialogRangeInteger(cycles_field, 0, 10000);
  gk::WDialogRangeInteger(excluded_cycles_field, 0, 1000);
  gk::WDialogRangeInteger(solutions_field, 1, 1000);
  gk::WDialogRangeInteger(reflections_field, 0, 10000);
  gk::WDialogRangeInteger(seed_field, 0, 1000000);
  gk::WDialogRangeInteger(swap_field, 0, 10000);
  // The model holds twelve switches: the count goes no further.
  gk::WDialogRangeInteger(switch_count_field, 0, en::Max_Switch_Coefficients);
  // The three fields are filled below only when the model holds a nonzero swap or switch count or
  // a positive seed, so they need a zero to start from.
  for (int field : {swap_field, seed_field, switch_count_field}) gk::WDialogPutInteger(field, 0);
  gk::WDialogFieldState(swap_field, gk::FieldDisabled);
  gk::WDialogFieldState(switch_grid, gk::FieldDisabled);

  // List positions and NAlgor differ: 0 and 1 stand at positions 2 and 3, and 2 stands at position
  // 1. store_annealing_page holds the inverse mapping, and the two must change together.
  if (s.NAlgor == 0 || s.NAlgor == 1) {
    gk::WDialogPutOption(algorithm_list, s.NAlgor + 2);
    set_accept_label(s.NAlgor + 2);
  } else if (s.NAlgor == 2) {
    gk::WDialogPutOption(algorithm_list, 1);
  }
  // The order is reversed here too: InitConf 0 is the second entry and 1 the first.
  if (s.InitConf == 0) gk::WDialogPutOption(configuration_list, 2);
  if (s.InitConf == 1) gk::WDialogPutOption(configuration_list, 1);
  if (s.ISwap != 0) {
    gk::WDialogPutCheckBox(swap_box, 1);
    gk::WDialogFieldState(swap_field, gk::FieldEnabled);
    gk::WDialogPutInteger(swap_field, s.ISwap);
  }
  gk::WDialogPutInteger(solutions_field, s.Nsolu);
  gk::WDialogPutInteger(reflections_field, s.Num_Ref);
  if (s.Nscalef != 0) gk::WDialogPutCheckBox(scale_box, 1);
  gk::WDialogPutReal(temperature_field, s.T_ini, std::string(real_format));
  gk::WDialogPutReal(cooling_field, s.Anneal, std::string(real_format));
  gk::WDialogPutInteger(temperatures_field, s.NumTemps);
  gk::WDialogPutInteger(cycles_field, s.Nconfg);
  gk::WDialogPutReal(accept_field, s.Accept, std::string(real_format));
  gk::WDialogPutInteger(excluded_cycles_field, s.NumThCyc);
  if (s.Seed[0] > 0) gk::WDialogPutInteger(seed_field, s.Seed[0]);
  if (s.Var_Real_Imag != 0) {
    gk::WDialogPutInteger(switch_count_field, s.Var_Real_Imag);
    // The cap keeps the rows within the number of switches the model can hold.
    fill_switch_grid(std::min(s.Var_Real_Imag, en::Max_Switch_Coefficients));
  }
}

// Values that do not read (empty, or outside their range) leave the stored ones.
void store_annealing_page() {
  en::Search_Control_Type& s = en::Search_Control;
  int item = 0;
  gk::WDialogGetMenu(algorithm_list, item);
  // An item that matches none of the three positions leaves NAlgor unchanged; the zero set before
  // the read makes "no choice" such a case.
  if (item == 1) s.NAlgor = 2;
  if (item == 2) s.NAlgor = 0;
  if (item == 3) s.NAlgor = 1;
  item = 0;
  gk::WDialogGetMenu(configuration_list, item);
  if (item == 1) s.InitConf = 1;
  if (item == 2) s.InitConf = 0;
  int checked = 0;
  gk::WDialogGetCheckBox(swap_box, checked);
  // Zero in ISwap means that swapping is off, which is also how the page reads it when it opens; a
  // cleared box therefore stores 0 whatever the number field shows.
  if (checked != 0)
    gk::WDialogGetInteger(swap_field, s.ISwap);
  else
    s.ISwap = 0;
  gk::WDialogGetInteger(reflections_field, s.Num_Ref);
  gk::WDialogGetCheckBox(scale_box, checked);
  s.Nscalef = checked != 0 ? 1 : 0;
  gk::WDialogGetInteger(solutions_field, s.Nsolu);
  gk::WDialogGetReal(temperature_field, s.T_ini);
  gk::WDialogGetReal(cooling_field, s.Anneal);
  gk::WDialogGetInteger(temperatures_field, s.NumTemps);
  gk::WDialogGetInteger(cycles_field, s.Nconfg);
  gk::WDialogGetReal(accept_field, s.Accept);
  gk::WDialogGetInteger(excluded_cycles_field, s.NumThCyc);
  gk::WDialogGetInteger(seed_field, s.Seed[0]);
  int count = 0;
  gk::WDialogGetInteger(switch_count_field, count);
  if (count > 0 && count <= en::Max_Switch_Coefficients) {
    s.Var_Real_Imag = count;
    // Growing adds cleared switches and shrinking drops the last ones; the loop then overwrites
    // each remaining entry from its grid row, row 1 into index 0.
    s.Switch_Coefficients.resize(static_cast<std::size_t>(count), 0);
    for (int i = 1; i <= count; ++i) {
      int on = 0;
      gk::WGridGetCellCheckBox(switch_grid, 1, i, on);
      s.Switch_Coefficients[static_cast<std::size_t>(i - 1)] = on != 0 ? 1 : 0;
    }
  }
  // Discards an error code that a refused read above may have left behind.
  gk::InfoError(1);
}

}  // namespace

// Recognises a close request for the main window and records it in Editor.Main_Close_Pending,
// because the dialog loop that receives it can only end itself. Callers further out test the flag
// to end in turn.
bool Main_Window_Closed(int kind, const gk::Win_Message& message) {
  if (kind != gk::CloseRequest || message.win != gk::MainWindow) return false;
  Editor.Main_Close_Pending = true;
  return true;
}

// Runs a dialog's message loop until serve returns false, the dialog is closed or the main window
// is asked to close. The last two end the loop without calling serve, so a caller that stores only
// on its OK button treats them as a cancel.
void Serve_Dialog(int dialog, const std::function<bool(int, const gk::Win_Message&)>& serve) {
  for (;;) {
    int kind = 0;
    gk::Win_Message m;
    gk::WMessage(kind, m);
    // This test must precede the window filter, which would otherwise drop the main window's close
    // request as a message for another window.
    if (Main_Window_Closed(kind, m)) return;
    if (m.win != dialog) continue;
    if (kind == gk::CloseRequest) return;
    // The handlers read and write fields of the current dialog, so it is made current before each
    // call.
    gk::WDialogSelect(dialog);
    if (!serve(kind, m)) return;
  }
}

// Runs the page in a loop of its own, nested in the General dialog's handler. On return the caller
// must test Editor.Main_Close_Pending and select its own dialog again.
void Annealing_Options_Dialog() {
  open_annealing_page();
  gk::WDialogShow(gk::KitDefault, gk::KitDefault, gk::IdOk, gk::SemiModeless);
  gk::WMessageEnable(gk::FieldChanged, 1);
  Serve_Dialog(annealing_dialog, [&](int kind, const gk::Win_Message& m) {
    if (kind == gk::FieldChanged) {
      if (m.value1 == swap_box && m.value2 == swap_box) {
        int checked = 0;
        gk::WDialogGetCheckBox(swap_box, checked);
        gk::WDialogFieldState(swap_field, checked != 0 ? gk::FieldEnabled : gk::FieldDisabled);
      }
      if (m.value2 == algorithm_list) {
        int item = 0;
        gk::WDialogGetMenu(algorithm_list, item);
        if (item >= 1) set_accept_label(item);
      }
      if (m.value2 == switch_count_field) {
        // Clears any earlier error, so that the test after the read reports on this read alone.
        gk::InfoError(1);
        int count = 0;
        gk::WDialogGetInteger(switch_count_field, count);
        if (gk::InfoError(1) != gk::ErrNone) return true;  // refused: the grid stays as it is
        if (count != 0) {
          gk::WDialogFieldState(switch_grid, gk::FieldEnabled);
          fill_switch_grid(count);
        } else {
          gk::WDialogFieldState(switch_grid, gk::FieldDisabled);
        }
      }
    } else if (kind == gk::PushButton) {
      if (m.value1 == help_command) gk::WHelpFile(Settings.help_folder + "dialog_simann.htm");
      // Storing has to happen here, while the page is still loaded: returning false ends the loop
      // and the page is then unloaded.
      if (m.value1 == gk::IdOk) store_annealing_page();
      if (m.value1 == gk::IdOk || m.value1 == gk::IdCancel) return false;
    }
    return true;
  });
  gk::WDialogUnload(annealing_dialog);
}

// Strips the outer blanks and a leading COMM, so "  COMM LaB6" gives "LaB6". A title shorter than
// four characters simply fails the comparison and comes back stripped.
std::string Title_Without_Comm(std::string_view title) {
  const std::string adjusted(text::stripped(title));
  if (adjusted.compare(0, 4, "COMM") == 0) return std::string(text::stripped(std::string_view(adjusted).substr(4)));
  return adjusted;
}

// Shows title, kind of calculation and Opt, and writes them back after the loop only if OK ended
// it. Settings confirmed on the annealing page are stored by that page's own OK, so cancelling
// here does not undo them.
void General_Dialog() {
  gk::WDialogLoad(general_dialog);
  gk::WDialogSelect(general_dialog);
  gk::WDialogFieldState(annealing_button, gk::FieldDisabled);
  gk::WDialogPutString(title_field, Title_Without_Comm(en::Pcr_Title));
  // A button is set even for a kind that has none; the tests below replace it for kinds 1 and 3.
  gk::WDialogPutRadioButton(powder_radio);
  // The kind as it was on opening; the OK branch needs it to tell whether the button shown stood
  // for it.
  const int cry = en::Run_Flags.Cry;
  if (cry == 0) gk::WDialogPutRadioButton(powder_radio);
  if (cry == 1) gk::WDialogPutRadioButton(integrated_radio);
  if (cry == 3) {
    gk::WDialogFieldState(annealing_button, gk::FieldEnabled);
    gk::WDialogPutRadioButton(annealing_radio);
  }
  if (cry == 2) message_boxes::show_info_box("Option not available in Morvet");
  // Selected again after the possible message box, so that the following calls address this
  // dialog.
  gk::WDialogSelect(general_dialog);
  if (en::Run_Flags.Opt) gk::WDialogPutCheckBox(optimise_box, 1);
  gk::WDialogShow(gk::KitDefault, gk::KitDefault, gk::IdOk, gk::SemiModeless);
  gk::WMessageEnable(gk::FieldChanged, 1);
  // A kind of calculation that no button stands for (the Monte Carlo search)
  // stays unless the user chooses a button.
  bool chosen = false;
  bool ok = false;
  Serve_Dialog(general_dialog, [&](int kind, const gk::Win_Message& m) {
    if (kind == gk::FieldChanged && m.value1 == m.value2) {
      if (m.value1 == powder_radio || m.value1 == integrated_radio || m.value1 == annealing_radio) chosen = true;
      follow_radio_group();
    } else if (kind == gk::PushButton) {
      if (m.value1 == annealing_button) {
        Annealing_Options_Dialog();
        // The main window was asked to close while the page was open: this loop ends as well, with
        // ok still false, so nothing from this dialog is stored.
        if (Editor.Main_Close_Pending) return false;
        gk::WDialogSelect(general_dialog);
      }
      if (m.value1 == help_command) gk::WHelpFile(Settings.help_folder + "dialog_general.htm");
      if (m.value1 == gk::IdOk) ok = true;
      if (m.value1 == gk::IdOk || m.value1 == gk::IdCancel) return false;
    }
    return true;
  });
  if (ok) {
    gk::WDialogSelect(general_dialog);
    std::string title;
    gk::WDialogGetString(title_field, title);
    title = std::string(text::trimmed(title));
    // The prefix goes on before the cut, so its five characters count towards the title width.
    // Title_Without_Comm takes it off again at the next opening.
    en::Pcr_Title = text::cut_to(en::Old_Layout ? "COMM " + title : title, en::title_width);
    int selected = 0;
    gk::WDialogGetRadioButton(powder_radio, selected);
    // With kind 2 the dialog opens showing the powder button. OK without touching the buttons must
    // keep 2, where storing the button shown would turn it into 0; once a button is chosen, its
    // kind is stored.
    const bool unlisted = cry != 0 && cry != 1 && cry != 3;
    if (!unlisted || chosen) {
      if (selected == powder_radio) en::Run_Flags.Cry = 0;
      if (selected == integrated_radio) en::Run_Flags.Cry = 1;
      if (selected == annealing_radio) en::Run_Flags.Cry = 3;
    }
    int checked = 0;
    gk::WDialogGetCheckBox(optimise_box, checked);
    en::Run_Flags.Opt = checked != 0;
  }
  // The annealing page leaves these messages enabled, since this dialog's loop still depends on
  // them after the page closes; they are switched off once that loop is over.
  gk::WMessageEnable(gk::FieldChanged, 0);
  gk::WDialogUnload(general_dialog);
  gk::WDialogSelect(main_dialog);
}

}  // namespace tlvr::editor
