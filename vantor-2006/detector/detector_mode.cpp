// The shell of the two-dimensional detector mode: its window, event loop,
// title screen and instrument choice.
#include "detector_mode.h"

#include <chrono>
#include <ctime>
#include <initializer_list>
#include <utility>
#include <filesystem>
#include <system_error>

#include "detector_windows.h"
#include "plot_state.h"
#include "start_up_configuration.h"
#include "tlvr_fixed_text.h"
#include "tlvr_message_boxes.h"

namespace vantor2006 {

namespace gk = tlvr::gui_kit;
namespace nd = tlvr::numor_data;
namespace det = vantor2006::detector;
using tlvr::text::trimmed;

namespace {

// Set by a close request for the mode's window or by detector_leave_pending, and tested at the top
// of the event loop. It outlives a visit to the mode, so Detector2D_Main clears it before the
// loop; left true, the next visit would end before its first message.
bool leave_requested = false;

void info_box(const std::string& text) { tlvr::message_boxes::show_info_box(text); }
void error_box(const std::string& text) { tlvr::message_boxes::show_error_box(text); }

// The year is taken in UTC, so around New Year it can differ from the local one. tm_year counts
// from 1900: 124 gives 2024.
int current_year() {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm parts{};
  gmtime_r(&now, &parts);
  return parts.tm_year + 1900;
}

// Acts on the dialog selected at the time and selects none itself; callers make the detector panel
// current first.
void field_states(const std::vector<int>& fields, int state) {
  for (const int f : fields) gk::WDialogFieldState(f, state);
}

// The 18 controls of the numor information.
const std::vector<int> numor_panel_fields{2023, 2017, 2019, 2021, 1585, 2022, 2016, 2018, 2020,
                                         2024, 1586, 1587, 1588, 1641, 1589, 1596, 1591, 1590};

// Leaves the search, directory, read and view controls locked. choose_instrument opens the search
// and directory fields, and Scan_Numor_Directory opens the read controls once numors are found.
void Init_Numor_Panel() {
  auto& d = Detector2D;
  d.year_list = det::Year_List(current_year());
  gk::WDialogSelect(dialog_detector_panel);
  gk::WDialogPutMenu(combo_year, d.year_list, 1);
  // The view axis lives in Detector2D and survives the window, so the button is set from it and
  // not to a fixed default.
  gk::WDialogPutRadioButton(d.view == det::View_Axis::h ? 1649 : (d.view == det::View_Axis::k ? 1650 : 1651));
  gk::WDialogFieldState(field_search_numor, gk::FieldDisabled);
  gk::WDialogFieldState(combo_year, gk::FieldDisabled);
  field_states({1627, 1628, 1579, 1578, 1582, 1583, 1584, 1648, 1649, 1650, 1651, 1652, 1653, 1654},
               gk::FieldDisabled);
  field_states(numor_panel_fields, gk::FieldDisabled);
}

void Init_Detector_Window() {
  auto& d = Detector2D;
  gk::WindowSelect(d.win_mode2d);
  // Each product is formed before its division, because 4500 / 10000 in integers is 0. A width of
  // 1250 gives parts of 562, 312 and 187, and the last part takes what remains.
  const int width = std::max(1, gk::WInfoWindow(gk::WindowWidth));
  // Relative widths 4500, 2500, 1500 and the rest, of 10000.
  gk::WindowStatusBarParts({width * 4500 / 10000, width * 2500 / 10000, width * 1500 / 10000, -1});
  gk::IGrSelect(gk::DrawWin, d.win_mode2d);
  gk::IGrArea(0.0f, 0.0f, 1.0f, 1.0f);
  const auto& u = Plot_State.graphics_units;
  // graphics_units holds an origin and extents, while the call is given two corners: {2, 3, 10, 5}
  // becomes 2, 3 to 12, 8.
  gk::IGrUnits(u[0], u[1], u[0] + u[2], u[1] + u[3]);
  // Numors may still be loaded from an earlier visit, but the new window holds no picture of them;
  // with this flag false a repaint draws the title screen.
  d.plot_current = false;
  d.view_kind = d.tool_mode = d.intensity_scale = d.select_shape = 0;
  // A handle of -1 means not open; code that closes or draws these windows tests for a handle
  // above 0.
  d.win_section = d.win_gl = -1;
}

// Takes the plot frame and units saved on entry and puts them back before the welcome screen is
// drawn. The loaded numors are not cleared here, so they remain for the next visit.
void leave_mode(const std::array<float, 4>& frame, const std::array<float, 4>& units) {
  auto& d = Detector2D;
  Close_Detector_Windows();
  info_box(" Leaving 2D mode");
  gk::WDialogUnload(dialog_detector_panel);
  gk::WindowCloseChild(d.win_mode2d);
  d.win_mode2d = -1;
  gk::WMessageEnable(gk::MouseMove, 0);
  gk::WMessageEnable(gk::FieldChanged, 0);
  gk::WindowSelect(0);
  Update_Recent_Menu();
  Set_Mode_None();
  Plot_State.plot_frame = frame;
  Plot_State.graphics_units = units;
  Draw_Welcome_Screen();
}

void choose_instrument(int entry) {
  auto& d = Detector2D;
  // Menu entries count from 1, so entry 1 is element 0 of instrument_choices; an entry of 0 or one
  // past the end changes nothing.
  if (entry < 1 || entry > static_cast<int>(det::instrument_choices.size())) return;
  const det::Instrument_Choice& c = det::instrument_choices[static_cast<std::size_t>(entry - 1)];
  d.Instrument_2D = c.name;
  d.npix_x = c.npix_x;
  d.npix_y = c.npix_y;
  d.hkl_available = c.hkl_available;
  // With the load box ticked this call replaces the name and pixel counts just stored and sets
  // hkl_available to true. The test below must therefore follow it, not precede it.
  Setup_Pixel_Grid();
  if (!d.hkl_available) return;
  field_states({field_search_numor, combo_year, combo_cycle, button_search, field_data_directory,
                button_data_directory},
               gk::FieldEnabled);
  // The data root as Search and the numor loaders take it: NRXDATA, else
  // the built-in folder.
  nd::Raw_Data_Directory();
  nd::Instrument_File_Directory(std::nullopt, d.Instrument_2D);
  if (nd::err_numor) {
    error_box(std::string(trimmed(nd::err_numor_message)) + " An instrument file should be given!");
    // The error flag is shared with the numor library. It is cleared once shown, so that a later
    // check does not report this failure again; the directory field and the listing stay as they
    // were.
    nd::err_numor = false;
    return;
  }
  gk::WDialogPutString(field_data_directory, nd::Instrm_Directory);
  Scan_Numor_Directory(false);
}

}  // namespace

void Repaint_Detector_Pane() {
  const auto& d = Detector2D;
  if (!d.plot_current) {
    Draw_Detector_Title();
  } else if (d.view_kind == 0) {
    // Uses the zone last drawn and not the whole image, so a zoom survives a resize or an
    // uncovered window.
    Draw_Detector_Image(d.zone_drawn[0], d.zone_drawn[1], d.zone_drawn[2], d.zone_drawn[3]);
  } else if (d.view_kind == 1) {
    Plot_Omega_Scan();
  }
}

void Setup_Pixel_Grid() {
  auto& d = Detector2D;
  // The current instrument's settings take precedence over the values from the instrument list,
  // and they always make h, k, l available.
  if (d.load_instrument_settings) {
    d.npix_x = nd::Current_Instrm.horiz_pxel;
    d.npix_y = nd::Current_Instrm.vert_pxel;
    d.Instrument_2D = nd::Current_Instrm.name_instrm;
    d.hkl_available = true;
  }
  d.npix_frame = d.npix_x * d.npix_y;
  if (d.npix_frame <= 0) {
    // No pixels: no arrays.
    d.image = det::Detector_Image{};
    d.image.zone = {1.0f, static_cast<float>(d.npix_x), 1.0f, static_cast<float>(d.npix_y)};
    return;
  }
  det::Setup_Pixel_Image(d.npix_x, d.npix_y, d.image);
}

// An empty directory name returns before anything changes, including the previous listing. A
// directory without files shows 0 for both limits and leaves the read controls as they are.
void Scan_Numor_Directory(bool keep_range) {
  auto& d = Detector2D;
  const std::string dir(trimmed(nd::Instrm_Directory));
  if (dir.empty()) return;
  gk::WDialogSelect(dialog_detector_panel);
  d.listing = det::List_Numor_Directory(dir);
  if (!d.listing || d.listing->files.empty()) {
    gk::WDialogPutInteger(field_numor_initial, 0);
    gk::WDialogPutInteger(field_numor_final, 0);
    return;
  }
  const det::Numor_Listing& l = *d.listing;
  gk::WDialogPutInteger(field_numor_initial, l.smallest);
  gk::WDialogPutInteger(field_numor_final, l.largest);
  if (l.any_numor) {
    field_states({spin_read_from, spin_read_to, button_read}, gk::FieldEnabled);
    // The limits are set before the proposed values below, so that the spinners already have the
    // new range when those values arrive.
    gk::WDialogRangeInteger(spin_read_from, l.smallest, l.largest);
    gk::WDialogRangeInteger(spin_read_to, l.smallest, l.largest);
  }
  // A rescan caused by the spinners themselves passes true; otherwise the number just entered
  // would be overwritten by the proposal.
  if (!keep_range) {
    gk::WDialogPutInteger(spin_read_from, l.proposed_first);
    gk::WDialogPutInteger(spin_read_to, l.proposed_last);
  }
}

void Draw_Detector_Title() {
  auto& d = Detector2D;
  gk::IGrSelect(gk::DrawWin, d.win_mode2d);
  gk::IGrColourRGB(gk::IRGB(192, 192, 192));
  gk::IGrAreaClear();
  const auto& u = Plot_State.graphics_units;
  // Positions are fractions of the plot units, so the title keeps its place whatever they are.
  // With an origin of 0 and extents of 1 the text is centred at 0.5, at heights 0.6, 0.5 and 0.2.
  const float x = u[0] + 0.5f * u[2];
  const auto& about = Startup_Config.about;
  gk::IGrColour("Blue");
  gk::IGrCharJustify('C');
  gk::IGrCharSize(0.05f, 0.07f);
  gk::IGrCharOut(x, u[1] + 0.6f * u[3], std::string(trimmed(about.program)));
  gk::IGrCharSize(0.02f, 0.04f);
  gk::IGrCharOut(x, u[1] + 0.5f * u[3], "2D/3D Image Visualisation of 2D-detectors");
  gk::IGrCharSize(0.015f, 0.03f);
  gk::IGrCharOut(x, u[1] + 0.2f * u[3],
                 std::string(trimmed(about.version)) + "  " + std::string(trimmed(about.date)));
  gk::IGrCharJustify('L');
}

void Detector_Panel_Changed(const gk::Win_Message& message) {
  auto& d = Detector2D;
  // The message carries two field numbers, and it is acted on when they agree: 1577 with 1577 is
  // handled, 1577 with 1582 is passed over.
  if (message.value1 != message.value2) return;
  gk::WDialogSelect(dialog_detector_panel);
  switch (message.value1) {
    case combo_instrument: {
      int entry = 0;
      gk::WDialogGetMenu(combo_instrument, entry);
      choose_instrument(entry);
      break;
    }
    case check_load_instrument: {
      int checked = 0;
      gk::WDialogGetCheckBox(check_load_instrument, checked);
      // This stores the choice and opens the file controls; the pixel grid follows at the next
      // Setup_Pixel_Grid, for example when an instrument is chosen.
      d.load_instrument_settings = checked != 0;
      const int state = checked != 0 ? gk::FieldEnabled : gk::FieldDisabled;
      gk::WDialogFieldState(field_instrument_file, state);
      gk::WDialogFieldState(button_instrument_file, state);
      break;
    }
    case combo_view_kind: {
      int entry = 0;
      gk::WDialogGetMenu(combo_view_kind, entry);
      Choose_View_Kind(entry);
      break;
    }
    case spin_read_from:
    case spin_read_to:
      gk::WDialogColour(label_read, gk::IRGB(255, 0, 0), -1);
      gk::WDialogFieldState(button_read, gk::FieldEnabled);
      Scan_Numor_Directory(true);
      field_states(numor_panel_fields, gk::FieldDisabled);
      break;
    default: break;
  }
}

// State and check marks must be reset together, because the section and surface commands read
// their check mark back to decide whether to switch on or off.
void Reset_Detector_Toolbar() {
  auto& d = Detector2D;
  d.view_kind = d.tool_mode = d.select_shape = d.intensity_scale = 0;
  for (const auto& [command, on] : std::initializer_list<std::pair<int, int>>{
           {40189, 1}, {40190, 0}, {40181, 0}, {40182, 0}, {40183, 1}, {40185, 0}, {40184, 0}, {40186, 1}, {40187, 0}})
    gk::WMenuSetState(command, gk::ItemChecked, on);
}

void Detector_Toolbar_Command(int command) {
  auto& d = Detector2D;
  const auto check = [](int c, bool on) { gk::WMenuSetState(c, gk::ItemChecked, on ? 1 : 0); };
  // Returns to zoom with rectangle selection when the view changes. Section and surface windows
  // that are open are not closed here.
  const auto tools_off = [&] {
    d.tool_mode = 0;
    check(40181, false);
    check(40182, false);
    d.select_shape = 0;
    check(40186, true);
    check(40187, false);
  };
  switch (command) {
    case 40190:  // "Omega Scan"
      d.view_kind = 1;
      check(40190, true);
      check(40189, false);
      tools_off();
      gk::WDialogSelect(dialog_detector_panel);
      // The omega scan covers all frames of the numor, so the frame number goes back to 1 and the
      // frame controls are locked.
      d.frame_current = 1;
      gk::WDialogPutInteger(field_display_frame, 1);
      for (const int f : {2022, 2016, 2018, 2020, 2024, 1586}) gk::WDialogFieldState(f, gk::FieldDisabled);
      Redraw_Detector_Views();
      break;
    case 40189:  // "Contour Plot"
      d.view_kind = 0;
      check(40189, true);
      check(40190, false);
      tools_off();
      // numor_index counts from 1, with 0 for none. Without a valid numor the frame is left alone
      // and the views are just redrawn.
      if (d.numor_index >= 1 && d.numor_index <= static_cast<int>(d.Detector_Scans.size())) {
        d.frame_current = det::Frame_Of_Largest_Count(d.Detector_Scans[static_cast<std::size_t>(d.numor_index - 1)]);
        gk::WDialogSelect(dialog_detector_panel);
        Show_Frame_Angles();
        gk::WDialogFieldState(1586, gk::FieldEnabled);
        gk::WDialogFieldState(2024, gk::FieldEnabled);
        Show_Numor_Info();
      }
      Redraw_Detector_Views();
      break;
    case 40183:
    case 40184:
    case 40185:
      // Each scale button sets its own check mark only.
      d.intensity_scale = command == 40183 ? 0 : (command == 40185 ? 1 : 2);
      for (const int c : {40183, 40184, 40185}) check(c, c == command);
      Redraw_Detector_Views();
      break;
    case 40181:  // "Cross Section Plot"
      // The omega view has no section or surface tool, so the command is ignored there and the
      // check marks stay unchanged.
      if (d.view_kind == 1) break;
      if (gk::WMenuGetState(40181, gk::ItemChecked) == 0) {
        d.tool_mode = 1;
        check(40181, true);
        check(40182, false);
        d.select_shape = 1;
        check(40186, false);
        check(40187, true);
      } else {
        d.tool_mode = 0;
        check(40181, false);
        d.select_shape = 0;
        check(40186, true);
        check(40187, false);
        // Switching the tool off also closes its window, whereas choosing the 3D tool instead
        // leaves the section window open.
        if (d.win_section > 0) {
          gk::WindowCloseChild(d.win_section);
          d.win_section = -1;
        }
      }
      break;
    case 40182:  // "3D Plot"
      if (d.view_kind == 1) break;
      if (gk::WMenuGetState(40182, gk::ItemChecked) == 0) {
        d.tool_mode = 2;
        check(40181, false);
        check(40182, true);
        d.select_shape = 0;
        check(40186, true);
        check(40187, false);
      } else {
        d.tool_mode = 0;
        check(40182, false);
        if (d.win_gl > 0) {
          // The GL selection is released before its window is closed, here and in the close
          // request of the event loop.
          gk::WglSelect(0);
          gk::WindowCloseChild(d.win_gl);
          d.win_gl = -1;
        }
      }
      break;
    default: break;
  }
}

// Runs its own message loop and returns after the window is closed, so the caller waits for the
// whole visit.
void Detector2D_Main() {
  auto& d = Detector2D;
  int handle = 0;
  // The panel (about 700 x 850 pixels) beside a drawing pane of some 550
  // pixels: the whole window within a screen of 1280 x 1024.
  gk::WindowOpenChild(handle, gk::StatusBar, gk::KitDefault, gk::KitDefault, 1250, 850, "Graphics in 2D");
  d.win_mode2d = handle;
  gk::WDialogLoad(dialog_detector_panel);
  gk::WindowSplit(dialog_detector_panel);
  // Copied before the mode draws anything; leave_mode needs these values to restore the main
  // window's plot state.
  const std::array<float, 4> frame = Plot_State.plot_frame, units = Plot_State.graphics_units;
  Init_Numor_Panel();
  Init_Detector_Window();
  Draw_Detector_Title();
  gk::WMessageEnable(gk::FieldChanged, 1);
  gk::WMessageEnable(gk::MouseMove, 1);
  leave_requested = false;
  detector_leave_pending = false;
  while (!leave_requested) {
    int kind = 0;
    gk::Win_Message message;
    gk::WMessage(kind, message);
    switch (kind) {
      case gk::FieldChanged: Detector_Panel_Changed(message); break;
      case gk::PushButton: Detector_Panel_Button(message.value1); break;
      case gk::MenuSelect: Detector_Toolbar_Command(message.value1); break;
      case gk::MouseButDown:
      case gk::MouseButUp:
      case gk::MouseMove: Detector_Mouse_Readout(kind, message); break;
      case gk::Resize:
        // The section and surface windows do not lead to a repaint of the pane when they are
        // resized.
        if (message.win == d.win_section || message.win == d.win_gl) break;
        gk::WindowSelect(d.win_mode2d);
        Repaint_Detector_Pane();
        break;
      case gk::Expose:
        if (message.win == d.win_mode2d) {
          Repaint_Detector_Pane();
        } else if (message.win == d.win_section && d.win_section > 0) {
          // The section drawn again, then the image over the zone last drawn.
          Draw_Section_Window();
          if (d.view_kind == 0 && d.plot_current)
            Draw_Detector_Image(d.zone_drawn[0], d.zone_drawn[1], d.zone_drawn[2], d.zone_drawn[3]);
        }
        break;
      case gk::CloseRequest:
        if (message.win == d.win_mode2d) {
          // The loop ends at its next test, and leave_mode then closes the window, after the
          // windows that depend on it.
          leave_requested = true;
        } else if (message.win > 0 && (message.win == d.win_section || message.win == d.win_gl)) {
          if (message.win == d.win_gl) gk::WglSelect(0);
          gk::WindowCloseChild(message.win);
          (message.win == d.win_section ? d.win_section : d.win_gl) = -1;
          // The closed window may have been the drawing target, so later drawing is directed back
          // to the pane.
          gk::WindowSelect(d.win_mode2d);
          gk::IGrSelect(gk::DrawWin, d.win_mode2d);
        }
        break;
      default: break;
    }
    // A close of the window asked for while the grid was built.
    if (detector_leave_pending) leave_requested = true;
  }
  detector_leave_pending = false;
  leave_mode(frame, units);
  gk::InfoError(1);
}

}  // namespace vantor2006
