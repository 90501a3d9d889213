// The spectral-line wavelength dialog.
#include "spectral_lines.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <limits>
#include <string>

#include "plot_state.h"
#include "profile_list.h"
#include "tlvr_gui_kit.h"
#include "tlvr_fixed_text.h"
#include "tlvr_message_boxes.h"
#include "tlvr_xray_anodes.h"

namespace vantor2006 {

namespace {

namespace gk = tlvr::gui_kit;
namespace pp = tlvr::powder_patterns;

// A Fortran edit descriptor: eight characters wide with five decimals, so 1.54056 is shown with
// one leading blank.
constexpr const char* line_format = "(F8.5)";

// Rows 1 to 3 from the option's anode, or cleared for "User define"; row 4
// always the tungsten line, read-only.
void fill_grid(int option) {
  // Option 1 is "User define", so table entry k sits at option k + 2 and the last entry at size()
  // + 1; any other option clears the three rows.
  if (option >= 2 && option <= static_cast<int>(pp::xray_anodes.size()) + 1) {
    const auto& a = pp::xray_anodes[static_cast<std::size_t>(option - 2)];
    gk::WGridPutCellReal(grid_spectral_lines, 1, 1, a.k_alpha1, line_format);
    gk::WGridPutCellReal(grid_spectral_lines, 1, 2, a.k_alpha2, line_format);
    gk::WGridPutCellReal(grid_spectral_lines, 1, 3, a.k_beta, line_format);
  } else {
    for (int row = 1; row <= 3; ++row) gk::WGridClearCell(grid_spectral_lines, 1, row);
  }
  gk::WGridPutCellReal(grid_spectral_lines, 1, 4, pp::tungsten_l_alpha1, line_format);
  gk::WGridStateCell(grid_spectral_lines, 1, 4, gk::FieldReadOnly);
}

// OK: rows 1 to 3 that hold a text are read into the stored values at once
// (an empty row keeps its value); false with the refusal's message.
bool read_grid(std::string& message) {
  auto& c = Profile_Pattern(1).conversion;
  // Rows 1, 2 and 3 go to elements 0, 1 and 3 of the zero-based record; element 2 is not touched
  // here.
  constexpr std::array<std::size_t, 3> stored{0, 1, 3};
  gk::InfoError(1);
  bool undefined = false;
  for (int row = 1; row <= 3; ++row) {
    std::string text;
    gk::WGridGetCellString(grid_spectral_lines, 1, row, text);
    if (tlvr::text::stripped(text).empty()) continue;
    float value = c[stored[static_cast<std::size_t>(row - 1)]];
    // Called to drop an error left by fetching the text, so that the check after the read sees
    // only this cell's own.
    gk::InfoError(1);
    gk::WGridGetCellReal(grid_spectral_lines, 1, row, value);
    if (gk::InfoError(1) != gk::ErrNone) {
      // An unreadable row does not end the loop: the rows after it are still read and stored
      // before the refusal is reported.
      undefined = true;
      continue;
    }
    c[stored[static_cast<std::size_t>(row - 1)]] = value;
  }
  if (undefined) {
    message = "Some values were undefined";
    return false;
  }
  // The check runs over the stored values, so an empty row passes only if its kept value is
  // positive. The negated comparison refuses zero, negative numbers and NaN alike.
  for (const std::size_t k : stored)
    if (!(c[k] > std::numeric_limits<float>::min())) {
      message = "One or more values were zeros!";
      return false;
    }
  return true;
}

}  // namespace

int Spectral_Anode_Option(float lambda1) {
  // Written as a negation so that NaN also gives option 1.
  if (!(lambda1 > 0.05f)) return 1;
  for (std::size_t k = 0; k < pp::xray_anodes.size(); ++k)
    if (std::fabs(pp::xray_anodes[k].k_alpha1 - lambda1) <= 0.01f) return static_cast<int>(k) + 2;
  return 1;
}

void Settings_SpectralLines() {
  gk::WDialogLoad(dialog_spectral_lines);
  gk::WDialogSelect(dialog_spectral_lines);
  constexpr std::array<const char*, 4> rows{"K-alpha1", "K-alpha2", "K-beta", "L-alpha1 (W)"};
  for (std::size_t k = 0; k < rows.size(); ++k) gk::WGridLabelRow(grid_spectral_lines, static_cast<int>(k) + 1, rows[k]);
  // Only K-alpha1 decides the option. On a match the grid shows the table's three lines; otherwise
  // its rows start empty, and rows left empty keep their stored values on OK.
  const int option = Spectral_Anode_Option(Profile_Pattern(1).conversion[0]);
  gk::WDialogPutOption(menu_spectral_anode, option);
  fill_grid(option);
  gk::WDialogShow(gk::KitDefault, gk::KitDefault, gk::IdOk, gk::SemiModeless);
  // Switched on only after the first fill and off again before the dialog is unloaded, so the
  // messages are reported just while the loop handles them.
  gk::WMessageEnable(gk::FieldChanged, 1);
  for (bool open = true; open;) {
    int kind = 0;
    gk::Win_Message m;
    gk::WMessage(kind, m);
    if (kind == gk::Expose) {
      Plot_Refresh_Markers();
      continue;
    }
    // Closing either window leaves without reading the grid, as Cancel does.
    if (kind == gk::CloseRequest && (m.win == gk::MainWindow || m.win == dialog_spectral_lines)) break;
    if (m.win != dialog_spectral_lines) continue;
    // The menu and grid calls below name no dialog and act on the selected one.
    gk::WDialogSelect(dialog_spectral_lines);
    if (kind == gk::FieldChanged) {
      // Changes in other fields are passed over; refilling on them would overwrite wavelengths
      // being typed.
      if (m.value1 != menu_spectral_anode && m.value2 != menu_spectral_anode) continue;
      int chosen = 1;
      gk::WDialogGetMenu(menu_spectral_anode, chosen);
      fill_grid(chosen);
      continue;
    }
    if (kind != gk::PushButton) continue;
    if (m.value1 == gk::IdCancel) break;
    if (m.value1 != gk::IdOk) continue;
    std::string message;
    // A refusal keeps the dialog open, with the typed texts still in the grid for correction.
    if (read_grid(message)) break;
    tlvr::message_boxes::show_error_box(message);
    gk::WDialogSelect(dialog_spectral_lines);
  }
  gk::WMessageEnable(gk::FieldChanged, 0);
  gk::WDialogUnload(dialog_spectral_lines);
  gk::WindowSelect(gk::MainWindow);
}

}  // namespace vantor2006
