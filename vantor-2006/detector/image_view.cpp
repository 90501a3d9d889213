// The detector mode's image view and its numors: the Read of a range of
// numors, the frame buttons, the numor panel, and the drawing of a frame,
// the sum of frames or a cut of the reciprocal grid as a contour map.
#include <algorithm>
#include <iostream>
#include <cmath>
#include <string>
#include <vector>

#include "detector_mode.h"
#include "sections_and_surface.h"
#include "detector_windows.h"
#include "plot_state.h"
#include "picture_frame.h"
#include "preferences.h"
#include "tlvr_diffractometer_geometry.h"
#include "tlvr_fixed_text.h"
#include "tlvr_message_boxes.h"

namespace vantor2006 {

namespace gk = tlvr::gui_kit;
namespace nd = tlvr::numor_data;
namespace dg = tlvr::diffractometer_geometry;
namespace det = vantor2006::detector;
using tlvr::text::trimmed;

namespace {

// The four frame buttons have names here; their counterparts for numors, 2023, 2017, 2019 and 2021
// (first, previous, next, last), are written as bare numbers in the code below.
constexpr int button_first_frame = 2022, button_previous_frame = 2016, button_next_frame = 2018,
              button_last_frame = 2020, button_largest = 2024;
constexpr int progress_numors = 1595, field_display_numor = 1585, field_ub_text = 1655;

void enable(const std::vector<int>& fields, bool on);

// The pointer goes into Detector_Scans, so it must not be kept over a Read, which resizes that
// list. It is null when no numor is chosen.
const nd::Crystal_Scan_Type* current_numor() { return Current_Detector_Numor(); }

// The fields are looked up in the dialog selected last, so the panel must be selected before this
// is called.
void enable(const std::vector<int>& fields, bool on) {
  for (const int f : fields) gk::WDialogFieldState(f, on ? gk::FieldEnabled : gk::FieldDisabled);
}

// The numor buttons by the loaded numors about the current one: first and
// previous while one is loaded before it, next and last while one is
// loaded after it (a range of one numor greys all four).
void enable_numor_steps() {
  // Numbers are compared, not places in the list, so the order in which the files were read does
  // not matter. With 100, 102 and 105 loaded and 102 current, both pairs are enabled; at 105 next
  // and last are greyed.
  const auto& d = Detector2D;
  bool before = false, after = false;
  for (int i = 0; i < d.n_numors && i < static_cast<int>(d.Detector_Scans.size()); ++i) {
    const int n = d.Detector_Scans[static_cast<std::size_t>(i)].numor;
    before = before || n < d.numor_current;
    after = after || n > d.numor_current;
  }
  enable({2023, 2017}, before);
  enable({2019, 2021}, after);
}


// The numors of a Read are shown as in a fresh window: in detector space
// along the default axis without projection, with their own UBs (a typed UB
// was the numors' before), the toolbar's tools at their defaults, and
// neither the section and surface windows, nor the section line, nor the
// reciprocal grid of the numors before.
void start_numors_anew() {
  // The state, the toolbar and the panel's controls are set back together, so that what the panel
  // shows agrees with what the next drawing uses.
  auto& d = Detector2D;
  Close_Detector_Windows();
  d.reciprocal_view = d.projection_on = false;
  d.view = det::View_Axis::l;
  d.ub_read = false;
  d.UB_2D = {};
  d.grid = det::Reciprocal_Grid{};
  d.band_active = false;
  d.section_points.clear();
  d.section_profile.clear();
  Reset_Detector_Toolbar();
  gk::WDialogSelect(dialog_detector_panel);
  // Entry 1 is detector space, the same entry that Choose_View_Kind handles, and button 1651 is
  // the L axis set in d.view above.
  gk::WDialogPutOption(combo_view_kind, 1);
  gk::WDialogPutRadioButton(1651);
  // The axis buttons and their accept button serve the cuts of the reciprocal grid, so they stay
  // greyed until that view is chosen.
  enable({1649, 1650, 1651, button_accept_view}, false);
}

void read_numors() {
  auto& d = Detector2D;
  gk::WDialogSelect(dialog_detector_panel);
  gk::WCursorShape(gk::CursorBusy);
  gk::WDialogGetInteger(spin_read_from, d.numor_ini);
  gk::WDialogGetInteger(spin_read_to, d.numor_fin);
  // Counted in long long because the difference of two int values can overflow. Numors 100 to 105
  // give 6; a range typed backwards gives 0 or less and is refused.
  const long long count = static_cast<long long>(d.numor_fin) - d.numor_ini + 1;
  if (count <= 0) {
    tlvr::message_boxes::show_info_box("No Numors for allocating are present!!!");
  } else if (d.npix_frame <= 0) {
    tlvr::message_boxes::show_info_box("Pixels by Frame is zero!!!");
  } else {
    // The list holds the numors found in the range, at most one per file.
    // KV5 sizes the powder list; its numors go to the single-crystal loader,
    // which refuses that instrument: the numors of the last Read stay.
    const bool kv5 = trimmed(d.Instrument_2D) == "KV5";
    // Without a listing there are no files: the list gets no slots and the loop below does not
    // run.
    const std::size_t files = d.listing ? d.listing->files.size() : 0;
    // The typed range does not set the size of the list by itself: 1 to 1000000 with 40 files
    // listed asks for 40 slots, not a million.
    const int slots = static_cast<int>(std::min<long long>(count, static_cast<long long>(files)));
    if (kv5) {
      nd::Free_Powder_Scans(slots, std::nullopt, std::nullopt, std::nullopt, d.Powder_Scans);
    } else {
      // The loop below writes to Detector_Scans[k - 1] without a check, so it relies on this call
      // having made room for `slots` numors.
      nd::Free_Crystal_Scans(slots, std::nullopt, std::nullopt, std::nullopt, d.Detector_Scans);
    }
    gk::WDialogLoad(dialog_reading_numors);
    gk::WDialogShow(gk::KitDefault, gk::KitDefault, 0, gk::Modeless);
    // The control takes an int, so a very long range is capped at 2^30 steps.
    gk::WDialogRangeProgressBar(progress_numors, 1, static_cast<int>(std::min<long long>(count, 1 << 30)));
    // `tried` counts the files attempted and moves the progress bar; `k` counts the numors kept
    // and is the 1-based place of the one being read.
    int k = 0, tried = 0;
    // Takes the loader's output for KV5, so that the numors already in Detector_Scans are not
    // written over.
    nd::Crystal_Scan_Type refused;
    std::vector<std::string> damaged;
    const std::string dir(trimmed(nd::Instrm_Directory));
    for (std::size_t i = 0; i < files && d.listing; ++i) {
      const int number = d.listing->numbers[i];
      if (number < 1 || number < d.numor_ini || number > d.numor_fin) continue;
      // Two files may carry the same number, so more files can match than the range has numbers.
      // Stopping at `slots` keeps k inside the list.
      if (tried >= slots) break;
      ++tried;
      ++k;
      nd::Load_Crystal_Scan(dir + d.listing->files[i], trimmed(d.Instrument_2D),
                            kv5 ? refused : d.Detector_Scans[static_cast<std::size_t>(k - 1)]);
      gk::WDialogPutProgressBar(progress_numors, tried);
      if (nd::err_numor) {
        // A damaged numor is dropped and named with its message (its file
        // and the line of the damage); the other numors of the range are
        // read. The loader's refusal of the instrument ends the Read.
        damaged.push_back(std::string(trimmed(nd::err_numor_message)));
        // The place is given back, so the next numor is read over the damaged one and the list has
        // no gaps. With 100, 101 (damaged) and 102, k goes 1, 2, back to 1, then 2, and 102
        // becomes the second numor.
        --k;
        if (kv5) break;
        // Cleared so that one damaged numor does not fail the whole Read; the flag is raised again
        // after the loop when nothing was kept.
        nd::err_numor = false;
      }
    }
    // Damaged and missing numors are collected into one message, shown once after the loop instead
    // of one box for each numor.
    std::vector<std::string> said = damaged;
    if (d.listing) {
      const std::vector<std::string> missing =
          det::Missing_Numors_Text(d.listing->numbers, d.numor_ini, d.numor_fin, dir);
      said.insert(said.end(), missing.begin(), missing.end());
    }
    if (!said.empty()) {
      std::string text;
      for (const std::string& m : said) text += (text.empty() ? "" : "\n") + m;
      tlvr::message_boxes::show_info_box(text);
    }
    // The Read failed when it read no numor of those it tried.
    if (!damaged.empty() && (kv5 || k == 0)) nd::err_numor = true;
    // A range without a single file has tried nothing, so it does not count as a failure here; it
    // goes on with no numors, and the branch for numor_index < 1 below empties the panel.
    if (!nd::err_numor) d.numors_loaded = true;
    gk::WDialogUnload(dialog_reading_numors);
    gk::WDialogSelect(dialog_detector_panel);
    // After a refused KV5 Read the numors, their count and the current one are left as they were.
    if (!kv5 || !nd::err_numor) {
      d.n_numors = kv5 ? 0 : k;
      // Slots that were not filled are cut off, so the list's size equals n_numors and an index
      // checked against the size cannot reach an empty numor.
      d.Detector_Scans.resize(static_cast<std::size_t>(d.n_numors));
      d.numor_current = d.n_numors >= 1 ? d.Detector_Scans[0].numor : 0;
    }
    gk::WDialogRangeInteger(field_display_numor, d.numor_ini, d.numor_fin);
    // A listing serves one Read; unless a new one is set before the next, that Read finds no
    // files.
    d.listing.reset();
  }
  gk::WCursorShape(gk::CursorArrow);
  // A failed Read leaves here, before start_numors_anew, so the view, the grid, and the section
  // and surface windows are kept. The flag is cleared because the message has been shown already.
  if (nd::err_numor) {
    nd::err_numor = false;
    return;
  }
  // Done before the numor is shown: Show_Numor_Info fills in the wavelength, scan type and angles
  // only while reciprocal_view is off.
  start_numors_anew();
  gk::WDialogColour(label_read, gk::IRGB(0, 255, 0), -1);
  enable({2023, 2017, 2019, 2021, 1585, 2022, 2016, 2018, 2020, 2024, 1586, 1587, 1588, 1641, 1589, 1596, 1591,
          1590},
         true);
  // The lookup also sets n_frames and puts frame_current back to 1, so the frame with the largest
  // count has to be chosen after it.
  d.numor_index = Find_Loaded_Numor(d.numor_current);
  if (d.numor_index < 1) {
    // No numor of the range is there: none is shown, nor the picture, the
    // frames, the image or the toolbar of the numors before.
    for (const int f : {field_display_numor, field_display_frame, 1587, 1588, 1641, 1589, field_n_frames, 1591, 1590})
      gk::WDialogPutString(f, "");
    enable({combo_view_kind, button_projection, button_read_ub}, false);
    d.frame_current = 1;
    d.n_frames = 0;
    Setup_Pixel_Grid();
    gk::WindowSelect(d.win_mode2d);
    gk::WMenuToolbar(0, gk::ToolbarDrawingPane);
    // The handle is set to 0 after the bitmap is destroyed, so that a later test of it does not
    // find a bitmap that is gone.
    if (Plot_State.PlotBitmap != 0) gk::WBitmapDestroy(Plot_State.PlotBitmap);
    Plot_State.PlotBitmap = 0;
    d.plot_current = false;
    Draw_Detector_Title();
    return;
  }
  gk::WMenuToolbar(toolbar_detector, gk::ToolbarDrawingPane);
  d.frame_current = det::Frame_Of_Largest_Count(*current_numor());
  gk::WDialogPutInteger(field_display_numor, d.numor_current);
  // All four numor buttons were enabled above; this greys again those that have no loaded numor to
  // go to.
  enable_numor_steps();
  gk::WDialogPutInteger(field_display_frame, d.frame_current);
  enable({combo_view_kind, button_projection, button_read_ub}, true);
  Reset_Detector_Toolbar();  // the toolbar attached takes the marks of the tools
  Show_Numor_Info();
  Show_Frame_Angles();
}

// The cuts of the grid along the viewing axis.
int cuts_along_view() {
  const auto& g = Detector2D.grid;
  return Detector2D.view == det::View_Axis::l ? g.n_l : (Detector2D.view == det::View_Axis::k ? g.n_k : g.n_h);
}

// When the group reports none of the three buttons, the axis stays as it was. The panel must be
// the selected dialog.
void read_view_radios() {
  // The group reports the button chosen in it: 1649 H, 1650 K, 1651 L.
  int chosen = 0;
  gk::WDialogGetRadioButton(1649, chosen);
  if (chosen == 1649) Detector2D.view = det::View_Axis::h;
  if (chosen == 1650) Detector2D.view = det::View_Axis::k;
  if (chosen == 1651) Detector2D.view = det::View_Axis::l;
}

// The number of cuts depends on the axis, so the axis is read first. The view then starts at cut
// 1, which is why the previous button is greyed; a projection is one picture, so there all the
// frame buttons are.
void accept_view() {
  auto& d = Detector2D;
  read_view_radios();
  d.n_frames = cuts_along_view();
  d.frame_current = 1;
  gk::WDialogPutInteger(field_display_frame, d.frame_current);
  gk::WDialogPutInteger(field_n_frames, d.n_frames);
  if (d.projection_on) {
    enable({2022, 2016, 2018, 2020, 2024}, false);
  } else {
    enable({2022, 2018, 2020, 2024}, true);
    enable({2016}, false);
  }
}

void toggle_projection() {
  auto& d = Detector2D;
  d.projection_on = !d.projection_on;
  // An axis chosen in the group but not yet accepted takes effect here as well.
  if (d.reciprocal_view) read_view_radios();
  d.frame_current = 1;
  if (d.projection_on) {
    // A projection is a single picture, so the frame count becomes 1 until it is switched off
    // again.
    d.n_frames = 1;
    enable({2022, 2016, 2018, 2020}, false);
  } else {
    const nd::Crystal_Scan_Type* r = current_numor();
    // The count that the projection replaced is worked out again: the grid's cuts along the axis,
    // or the numor's own frames, 0 when there is no numor.
    d.n_frames = d.reciprocal_view ? cuts_along_view() : (r != nullptr ? r->n_frames : 0);
    enable({2022, 2018, 2020, 2024}, true);
    enable({2016}, false);
  }
  gk::WDialogPutInteger(field_display_frame, d.frame_current);
  gk::WDialogPutInteger(field_n_frames, d.n_frames);
}

// The numor buttons: first, previous, next, last of the read range; a
// number not loaded is passed over, at most ten more steps.
void step_numor(int button) {
  auto& d = Detector2D;
  // Besides the index, each lookup that succeeds resets the current frame and the frame count
  // through Find_Loaded_Numor.
  const auto lookup = [&] { d.numor_index = Find_Loaded_Numor(d.numor_current); };
  // Falls back to the start of the range and, if that is not loaded either, to the first numor in
  // the list, so that the panel has a numor to show before the message appears.
  const auto not_found = [&] {
    d.numor_current = d.numor_ini;
    lookup();
    if (d.numor_index < 1 && d.n_numors >= 1) {
      d.numor_current = d.Detector_Scans[0].numor;
      lookup();
    }
    tlvr::message_boxes::show_error_box(
        "Searched Numor is not loaded in the list, change the range and re-start reading!");
  };
  switch (button) {
    case 2023:
    case 2021: {
      d.numor_current = button == 2023 ? d.numor_ini : d.numor_fin;
      lookup();
      // A range end that is not loaded: the first or last numor loaded.
      if (d.numor_index < 1 && d.n_numors >= 1) {
        d.numor_current = (button == 2023 ? d.Detector_Scans.front() : d.Detector_Scans.back()).numor;
        lookup();
      }
      break;
    }
    case 2017:
    case 2019: {
      const int step = button == 2017 ? -1 : 1;
      bool found = false;
      // The first step and up to ten more. With 100 and 105 loaded and 100 current, next tries
      // 101, 102, 103 and 104 and finds 105 on the fifth pass; a gap of more than ten missing
      // numbers ends in not_found.
      for (int tries = 0; tries <= 10 && !found; ++tries) {
        // At an end of the range the number stays where it is, so a step past the last numor finds
        // that same numor again. std::clamp needs numor_ini not to be above numor_fin.
        d.numor_current = std::clamp(d.numor_current + step, d.numor_ini, d.numor_fin);
        lookup();
        found = d.numor_index >= 1;
      }
      if (!found) not_found();
      break;
    }
    default: return;
  }
  enable_numor_steps();
  // Has to follow the lookups above, which set the frame back to 1.
  if (const nd::Crystal_Scan_Type* r = current_numor()) d.frame_current = det::Frame_Of_Largest_Count(*r);
  Show_Frame_Angles();
  Show_Numor_Info();
  gk::WDialogPutInteger(field_display_numor, d.numor_current);
  // The section and surface windows were drawn from the numor left behind.
  Close_Detector_Windows();
}

}  // namespace

// numor_index counts from 1, and 0 means that no numor is chosen. Checking it against the list's
// size gives null for an index left over from a longer list.
const nd::Crystal_Scan_Type* Current_Detector_Numor() {
  const auto& d = Detector2D;
  if (d.numor_index < 1 || d.numor_index > static_cast<int>(d.Detector_Scans.size())) return nullptr;
  return &d.Detector_Scans[static_cast<std::size_t>(d.numor_index - 1)];
}

// This is more than a search: a hit sets the range of the frame field, the frame count and the
// current frame, which goes back to 1. It returns the place counted from 1, the first one if a
// number occurs twice. A miss returns 0 and changes nothing.
int Find_Loaded_Numor(int number) {
  auto& d = Detector2D;
  for (int i = 1; i <= d.n_numors && i <= static_cast<int>(d.Detector_Scans.size()); ++i) {
    const nd::Crystal_Scan_Type& r = d.Detector_Scans[static_cast<std::size_t>(i - 1)];
    if (r.numor != number) continue;
    // A numor without frames still gets the range 1 to 1, not one whose upper end lies below its
    // lower end.
    gk::WDialogRangeInteger(field_display_frame, 1, std::max(r.n_frames, 1));
    d.frame_current = 1;
    d.n_frames = r.n_frames;
    return i;
  }
  return 0;
}

// Fills in the panel and also passes on the wavelength, the UB matrix and the detector geometry of
// the numor, so it must run after the current numor changes and not just for display.
void Show_Numor_Info() {
  auto& d = Detector2D;
  const nd::Crystal_Scan_Type* r = current_numor();
  if (r == nullptr) return;
  gk::WDialogSelect(dialog_detector_panel);
  gk::WDialogPutString(1587, std::string(trimmed(r->header)));
  gk::WDialogPutString(1588, std::string(trimmed(r->title)));
  gk::WDialogPutString(1641, std::string(trimmed(det::Reflection_Text(*r))));
  // In the reciprocal view the count shown is that of the cuts. The angles, wavelength and scan
  // type are left as they stand.
  if (d.reciprocal_view) {
    gk::WDialogPutInteger(field_n_frames, d.n_frames);
  } else {
    gk::WDialogPutString(1589, det::Frame_Angles_Text(*r, d.frame_current));
    gk::WDialogPutInteger(field_n_frames, r->n_frames);
    gk::WDialogPutReal(1591, r->wavelength);
    gk::WDialogPutString(1590, std::string(trimmed(r->scan_type)));
  }
  if (!d.hkl_available) return;
  // A typed UB goes before the numor's own until the next Read clears ub_read.
  nd::Store_Instrument_UB(r->wavelength, d.ub_read ? d.UB_2D : r->ub);
  nd::err_numor = false;  // a singular matrix keeps the previous orientation
  // With loaded instrument settings the geometry is set up without arguments; otherwise the
  // distance, pixel sizes and counts come from the setting found by the instrument's name.
  if (d.load_instrument_settings) {
    dg::Detector_Geometry_Setup();
  } else {
    const det::Detector_Setting s = det::Instrument_Detector(d.Instrument_2D);
    dg::Detector_Geometry_Setup(s.distance, s.gx, s.gy, s.nx, s.ny, s.type);
  }
}

void Show_Frame_Angles() {
  auto& d = Detector2D;
  // The omega scan and a projection have no current frame, so their buttons and fields are left
  // alone.
  if (d.view_kind == 1 || d.projection_on) return;
  gk::WDialogSelect(dialog_detector_panel);
  // Both hold when there is one frame or none, which greys all four buttons. At frame 40 of 40
  // only next and last are greyed.
  const bool first = d.frame_current <= 1, last = d.frame_current >= d.n_frames;
  enable({button_first_frame, button_previous_frame}, !first);
  enable({button_next_frame, button_last_frame}, !last);
  gk::WDialogPutInteger(field_display_frame, d.frame_current);
  if (d.reciprocal_view) return;
  if (const nd::Crystal_Scan_Type* r = current_numor()) gk::WDialogPutString(1589, det::Frame_Angles_Text(*r, d.frame_current));
}

// Cases that end in `break` share the steps after the switch: angles, closing of the windows,
// redrawing. Those that return have done their own redrawing or need none here.
void Detector_Panel_Button(int button) {
  auto& d = Detector2D;
  gk::WDialogSelect(dialog_detector_panel);
  switch (button) {
    case button_read: read_numors(); break;
    case 2023:
    case 2017:
    case 2019:
    case 2021:
      step_numor(button);
      Redraw_Detector_Views();
      return;
    case button_accept_view:
      accept_view();
      Redraw_Detector_Views();
      return;
    case button_projection:
      toggle_projection();
      Redraw_Detector_Views();
      return;
    case button_read_ub: Read_UB_Matrix(); return;
    case button_instrument_file: Choose_Instrument_File(); return;
    case button_year_search: Search_Numor(); return;
    case button_data_directory: Choose_Data_Directory(); return;
    case button_preferences: Detector_Preferences(); return;
    case button_first_frame: d.frame_current = 1; break;
    case button_previous_frame: d.frame_current = std::max(1, d.frame_current - 1); break;
    // The limit is at least 1, so a numor without frames keeps frame 1 and not frame 0.
    case button_next_frame: d.frame_current = std::min(std::max(d.n_frames, 1), d.frame_current + 1); break;
    case button_last_frame: d.frame_current = std::max(d.n_frames, 1); break;
    case button_largest:
      if (d.reciprocal_view) {
        d.frame_current = det::Cut_Of_Largest_Cell(d.grid, d.view);
      } else if (const nd::Crystal_Scan_Type* r = current_numor()) {
        d.frame_current = det::Frame_Of_Largest_Count(*r);
      }
      break;
    default: return;
  }
  // read_numors has already closed the windows and shown the angles when it succeeded; after a
  // failed Read they are to stay.
  if (button != button_read) {
    Show_Frame_Angles();
    Close_Detector_Windows();
  }
  Redraw_Detector_Views();
}

// The image comes first, because the section and the surface are taken from it. The surface comes
// last, because Plot_Zone_Surface3D runs its own loop and returns when its window is closed.
void Redraw_Detector_Views() {
  auto& d = Detector2D;
  if (d.view_kind == 1) {
    Plot_Omega_Scan();
    d.plot_current = true;
  } else if (d.view_kind == 0 && (d.reciprocal_view ? d.grid.built : d.numor_index >= 1)) {
    Plot_Reciprocal_Cut();
  }
  if (d.tool_mode == 1 && d.win_section > 0) Draw_Section_Window();
  if (d.tool_mode == 2 && d.win_gl > 0) Plot_Zone_Surface3D();
}

void Plot_Omega_Scan() {
  using namespace frame;
  auto& d = Detector2D;
  auto& s = Plot_State;
  const nd::Crystal_Scan_Type* r = current_numor();
  // Only the numor's own frames; counts of 0 or below are 0 in the
  // logarithmic and square-root scales.
  const std::vector<float> values =
      r != nullptr ? det::Omega_Profile(*r, r->n_frames, d.intensity_scale) : std::vector<float>{};
  // Without a numor n is 0, and the axes are drawn with no curve.
  const int n = static_cast<int>(values.size());
  // The upper end is kept at 1 or more, so that it does not fall below the first frame when there
  // are no values.
  const std::array<float, 4> range = det::Profile_Range(1.0f, static_cast<float>(std::max(n, 1)), values);
  s.LastXmin = range[0];
  s.LastXmax = range[1];
  s.LastYmin = range[2];
  s.LastYmax = range[3];
  new_plot_bitmap(d.win_mode2d);
  whole_window_units();
  gk::IGrColourRGB(gk::IRGB(255, 255, 255));
  gk::IGrFillPattern(gk::FillSolid);
  gk::IGrRectangle(0.0f, 0.0f, W(), H());
  gk::IGrFillPattern(gk::FillOutline);
  gk::IPgArea(0.15f * W(), 0.15f * H(), 0.9f * W(), 0.9f * H());
  // The order here is left, right, lower, upper, whereas IPgArea above takes left, lower, right,
  // upper.
  d.plot_area = {0.15f, 0.9f, 0.15f, 0.9f};
  gk::IPgUnits(range[0], range[2], range[1], range[3]);
  gk::IGrColourRGB(gk::IRGB(0, 0, 0));
  gk::IGrCharSize(0.0133f, 0.04f);
  gk::IPgTitle("Omega Scan", 'C');
  gk::IPgXLabel("Frames", 'C');
  gk::IPgYLabelPosition("Intensity", "CR");  // turned to read upwards, not a letter a line
  gk::IPgBorder();
  gk::IPgXScale("NT");
  gk::IPgYScale("NT");
  if (n >= 1) {
    std::vector<float> x(static_cast<std::size_t>(n));
    for (int i = 1; i <= n; ++i) x[static_cast<std::size_t>(i - 1)] = static_cast<float>(i);
    gk::IPgNewPlot(1);
    gk::IPgStyle(1, gk::PgNoMarker, gk::PgSolidLine, gk::IRGB(131, 0, 0));
    gk::IPgXYPairs(x, values, 1);
  }
  show_plot_bitmap(d.win_mode2d);
  gk::InfoError(1);
}

// Entry 1 goes back to detector space, entry 2 builds the grid and shows its cuts. Any other entry
// just leaves the reciprocal view, without drawing.
void Choose_View_Kind(int entry) {
  auto& d = Detector2D;
  gk::WDialogSelect(dialog_detector_panel);
  if (entry == 1) {
    d.reciprocal_view = d.projection_on = false;
    Setup_Pixel_Grid();
    enable({2023, 2017, 2019, 2021, 2022, 2018, 2020, 2024}, true);
    enable({1649, 1650, 1651, button_accept_view}, false);
    enable({button_projection}, true);
    if (const nd::Crystal_Scan_Type* r = current_numor()) {
      d.n_frames = r->n_frames;
      // The number may come from a cut of the grid: cut 90 becomes frame 40 for a numor of 40
      // frames.
      d.frame_current = std::clamp(d.frame_current, 1, std::max(d.n_frames, 1));
      gk::WDialogPutInteger(field_n_frames, d.n_frames);
      Show_Frame_Angles();
    }
    Redraw_Detector_Views();
    return;
  }
  if (entry != 2) {
    d.reciprocal_view = false;
    return;
  }
  d.reciprocal_view = true;
  d.projection_on = false;
  if (d.numors_loaded) {
    // Built on a worker thread; the window answers meanwhile.
    Build_Grid_Responsive();
    // The mode is about to be left, so the panel is not touched again and nothing is drawn.
    if (detector_leave_pending) return;
    gk::WDialogSelect(dialog_detector_panel);
    d.frame_current = 1;
    // The cuts are counted from whatever grid is stored, whether or not this build succeeded;
    // Redraw_Detector_Views draws a cut only when grid.built is set.
    d.n_frames = cuts_along_view();
    gk::WDialogPutInteger(field_n_frames, d.n_frames);
  }
  enable({1649, 1650, 1651, button_accept_view, button_projection}, true);
  // The grid belongs to the current numor, so stepping to another is blocked while its cuts are
  // shown.
  enable({2023, 2017, 2019, 2021}, false);
  enable({field_data_directory, button_data_directory}, true);
  gk::WDialogPutInteger(field_display_frame, d.frame_current);
  Show_Frame_Angles();
  Redraw_Detector_Views();
}

void Read_UB_Matrix() {
  auto& d = Detector2D;
  gk::WDialogLoad(dialog_reading_ub);
  std::string text;
  // The dialog opens with the matrix in use: the typed one if there is one, otherwise the numor's,
  // and an empty text when no numor is loaded.
  if (d.ub_read) {
    text = det::UB_Text(d.UB_2D);
  } else if (const nd::Crystal_Scan_Type* r = current_numor(); r != nullptr && d.numors_loaded) {
    text = det::UB_Text(r->ub);
  }
  gk::WDialogPutString(field_ub_text, text);
  gk::WDialogShow(gk::KitDefault, gk::KitDefault, 0, gk::Modal);
  // Leaving the dialog by any other way than button 1 discards the text.
  if (gk::WInfoDialog(gk::ExitButton) == 1) {
    gk::WDialogGetString(field_ub_text, text);
    if (det::Read_UB_Text(text, d.UB_2D)) {
      // From its next call on, Show_Numor_Info uses UB_2D in place of the numor's matrix.
      d.ub_read = true;
    } else {
      tlvr::message_boxes::show_info_box(" Error reading the UB-Matrix");
    }
  }
  gk::WDialogUnload(dialog_reading_ub);
  gk::WDialogSelect(dialog_detector_panel);
}

// Draws both kinds of image, a cut of the grid or the frames of the numor: it fills d.image for
// the current frame or the projection and then draws the image's own zone.
void Plot_Reciprocal_Cut() {
  auto& d = Detector2D;
  const nd::Crystal_Scan_Type* r = current_numor();
  if (d.reciprocal_view) {
    Plot_Preferences.contour_title = det::Detector_Image_Title(true, d.projection_on, d.view, d.grid, 0, d.frame_current);
    det::Extract_Reciprocal_Slice(d.grid, d.view, d.frame_current, d.projection_on, d.intensity_scale, d.image);
    // npix_frame follows the cut now shown; read_numors refuses to read while it is 0 or less.
    d.npix_frame = d.image.npix_frame;
  } else {
    if (r == nullptr) return;
    Plot_Preferences.contour_title =
        det::Detector_Image_Title(false, d.projection_on, d.view, d.grid, r->numor, d.frame_current);
    // The image may still have the dimensions of a reciprocal cut, so it is laid out again for the
    // detector's pixels before frames are summed into it.
    if (d.image.nx != d.npix_x || d.image.ny != d.npix_y) det::Setup_Pixel_Image(d.npix_x, d.npix_y, d.image);
    det::Sum_Detector_Frames(*r, d.frame_current, d.projection_on, d.intensity_scale, d.image);
  }
  const auto& z = d.image.zone;
  Draw_Detector_Image(z[0], z[1], z[2], z[3]);
  d.plot_current = true;
}

void Draw_Detector_Image(float xmin, float xmax, float ymin, float ymax) {
  using namespace frame;
  auto& d = Detector2D;
  auto& s = Plot_State;
  auto& prefs = Plot_Preferences;
  s.LastXmin = xmin;
  s.LastXmax = xmax;
  s.LastYmin = ymin;
  s.LastYmax = ymax;
  // The limits are recorded before the test for cells, so they are set even when nothing but the
  // title is drawn.
  d.zone_drawn = {xmin, xmax, ymin, ymax};
  if (!d.image.has_cells()) {
    Draw_Detector_Title();
    return;
  }
  const auto [i1, i2, j1, j2] = det::Zone_Cells(d.image, d.reciprocal_view, {xmin, xmax, ymin, ymax});
  // Both cell limits are included: columns 10 to 19 give nx = 10. Limits the wrong way round give
  // 0 and an empty picture instead of a negative size.
  const int nx = std::max(i2 - i1 + 1, 0), ny = std::max(j2 - j1 + 1, 0);
  std::vector<float> sub(static_cast<std::size_t>(nx) * ny);
  // Copied row by row with x running fastest: with nx = 10, column 3 of row 2 lands at 2 * 10 + 3
  // = 23.
  for (int j = 0; j < ny; ++j)
    for (int i = 0; i < nx; ++i) sub[static_cast<std::size_t>(j) * nx + i] = d.image.at(i1 + i, j1 + j);
  float zmin = 0.0f, zmax = 0.0f;
  // The range of the contours is that of the zone, not of the whole image. For an empty zone
  // minmax_element returns the end, which must not be read, so both limits stay 0.
  if (!sub.empty()) {
    const auto [lo, hi] = std::minmax_element(sub.begin(), sub.end());
    zmin = *lo;
    zmax = *hi;
  }

  new_plot_bitmap(d.win_mode2d);
  whole_window_units();
  // The frame made symmetric: as wide in x as it is in y.
  s.plot_frame[0] = s.plot_frame[1];
  // With a lower margin of 0.15 the left edge is 0.15 and the right edge 0.85. This changes the
  // shared plot_frame and has to come before the frame functions below are used.
  s.plot_frame[2] = 1.0f - s.plot_frame[1];
  gk::IPgArea(frame_left(), frame_lower(), frame_right(), frame_upper());
  d.plot_area = {s.plot_frame[0], s.plot_frame[2], s.plot_frame[1], s.plot_frame[3]};
  // The background fills the whole window first, then the foreground fills the frame; in the other
  // order the frame would be covered.
  gk::IGrColourRGB(prefs.contour_background);
  gk::IGrFillPattern(gk::FillSolid);
  gk::IGrRectangle(0.0f, 0.0f, W(), H());
  gk::IGrColourRGB(prefs.contour_foreground);
  gk::IGrRectangle(frame_left(), frame_lower(), frame_right(), frame_upper());
  gk::IGrFillPattern(gk::FillOutline);
  // The contours are drawn in the units of the data, so these limits must be set before
  // Draw_Contour_Kinds.
  gk::IPgUnits(xmin, ymin, xmax, ymax);
  Draw_Contour_Kinds(sub, nx, ny, zmin, zmax);

  const std::array<std::string, 2> titles = det::Detector_Axis_Titles(d.reciprocal_view, d.view);
  // Position 1 means that no title is drawn.
  if (prefs.title.position != 1) {
    Set_Graph_Text(prefs.title.colour, prefs.title.size, prefs.title.font, prefs.title.style);
    gk::IPgTitle(std::string(trimmed(prefs.contour_title)), justification(prefs.title.position));
  }
  Set_Graph_Text(prefs.x_label.colour, prefs.x_label.size, prefs.x_label.font, prefs.x_label.style);
  gk::IPgXLabel(titles[0], justification(prefs.x_label.position));
  Set_Graph_Text(prefs.y_label.colour, prefs.y_label.size, prefs.y_label.font, prefs.y_label.style);
  gk::IPgYLabelPosition(titles[1], y_label_position(prefs.y_label.position));
  Set_Graph_Text(prefs.x_scale.colour, prefs.x_scale.size, prefs.x_scale.font, prefs.x_scale.style);
  gk::IPgXScale("TN");
  Set_Graph_Text(prefs.y_scale.colour, prefs.y_scale.size, prefs.y_scale.font, prefs.y_scale.style);
  gk::IPgYScale("TN");

  // The border comes after the contours, so that they do not cover it.
  whole_window_units();
  gk::IGrColourRGB(gk::IRGB(0, 0, 0));
  gk::IGrLineType(gk::DashedLine);
  gk::IPgBorder();
  gk::IGrLineType(gk::SolidLine);
  show_plot_bitmap(d.win_mode2d);
  gk::InfoError(1);
}

}  // namespace vantor2006
