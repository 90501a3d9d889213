// The HKL generator of vantor-2006: where the reflections of a trial cell and
// space group fall in the plotted range. A modal set-up dialog (157) takes
// the space-group symbol and the wavelength or the time-of-flight constants
// of the first profile; a modeless tool window (156) holds the six cell
// parameters with a slider each, and while it runs every slider move
// regenerates the reflections and redraws their marks. The reflections come
// from the library's space-group and reflection routines, between the limits
// of the present plot window, converted to the present x-space, and go into
// the generated-reflection list of Peak_Lists, which the plot marks and the
// mouse searches.
//
// Operations report through a status pair: an error flag (true on failure or
// cancel) and a message; "Cancelled" means the user closed the dialog.
//
//     bool error = true;
//     std::string message;
//     HKLGen_Dialog(error, message);          // symbol, wavelength
//     if (!error) HKLGen_Open_Window();       // the tool window, stopped
#pragma once

#include <array>
#include <string>

#include "tlvr_crystal_metrics.h"
#include "tlvr_gui_kit.h"

namespace vantor2006 {

// The set-up dialog (the tool window is dialog_hkl_generator, 156).
inline constexpr int dialog_hkl_setup = 157;
inline constexpr int field_hkl_symbol = 1424;
inline constexpr int radio_hkl_2theta = 1020, radio_hkl_tof = 1021;
inline constexpr int field_hkl_lambda = 1421, field_hkl_dtt1 = 1422, field_hkl_dtt2 = 1435;

// The tool window. The six parameters in the order a, b, c, alpha, beta,
// gamma: their real fields, sliders, "Fine" boxes and the labels at the two
// ends of the sliders.
inline constexpr int text_hkl_symbol = 1439, text_hkl_system = 1440;
inline constexpr int button_hkl_change = 1441, button_hkl_start = 1437, button_hkl_stop = 1438;
inline constexpr int button_hkl_close = 2;
inline constexpr std::array<int, 6> field_hkl_cell{1423, 1425, 1427, 1429, 1432, 1433};
inline constexpr std::array<int, 6> slider_hkl_cell{1426, 1428, 1430, 1431, 1434, 1436};
inline constexpr std::array<int, 6> fine_hkl_cell{1507, 1508, 1510, 1509, 1511, 1512};
inline constexpr std::array<int, 6> left_label_hkl_cell{1513, 1514, 1516, 1515, 1518, 1517};
inline constexpr std::array<int, 6> right_label_hkl_cell{1524, 1523, 1522, 1521, 1520, 1519};

// Divisors of a slider's position: normal, and "Fine" for a length and an angle.
inline constexpr float hkl_scale_normal = 200.0f, hkl_scale_fine_length = 10000.0f, hkl_scale_fine_angle = 2000.0f;

// The generator's state for the whole run; it survives closing and reopening
// the window. The open flag is Plot_State.hkl_window_open.
struct HKLGen_State_Type {
  std::string symbol = "P b m n";  // the trial group, replaced only when the set-up dialog accepts one
  std::string crystal_system;      // as the library names it; blank before any accepted group
  std::array<float, 6> cell{5.0f, 5.0f, 5.0f, 90.0f, 90.0f, 90.0f};  // a, b, c, alpha, beta, gamma
  tlvr::crystal_metrics::Cell_Type cell_record;  // rebuilt by every generation
  std::array<float, 6> reference{};  // each parameter when its slider was last centred
  std::array<float, 6> scale{hkl_scale_normal, hkl_scale_normal, hkl_scale_normal,
                             hkl_scale_normal, hkl_scale_normal, hkl_scale_normal};
  std::string message;  // the status of the calls made from the window
};

inline HKLGen_State_Type HKLGen_State;

// The set-up dialog: on success the new group, the first profile's
// wavelength (2theta) or dtt1 and dtt2 (TOF) are stored, error is false and
// the message untouched. The constants are stored before the symbol is
// checked, so a refused symbol keeps them.
void HKLGen_Dialog(bool& error, std::string& message);

// The generated-reflection list of the present state and plot window
// (message " " at entry); a failure before the cell is built leaves the
// previous reflections, a cell or group the library refuses empties the list.
void HKLGen_Generate(bool& error, std::string& message);

// The window's stopped state for the present crystal system, with the
// constrained parameters fixed.
void HKLGen_Reset_Window();
// The six parameters into their real fields.
void HKLGen_Put_Cell();
// End labels at "-50%" and "+50%", "Fine" boxes clear, scales normal.
void HKLGen_Reset_Sliders();

// After an accepted set-up dialog, when the window is not open: an empty
// list, the calculation mode of the generator, and the window shown,
// stopped, with the present cell.
void HKLGen_Open_Window();

// The messages of the tool window: its push buttons, its close request and
// the field changes of its sliders and "Fine" boxes.
void HKLGen_Handler(int kind, const tlvr::gui_kit::Win_Message& message);

}  // namespace vantor2006
