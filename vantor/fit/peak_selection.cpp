// The mouse selection of the profile fitting and the procedures that run it.
#include "peak_selection.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "cw_peak_model.h"
#include "command_dispatcher.h"
#include "instrument_resolution.h"
#include "resolution_dialogs.h"
#include "run_boxes.h"
#include "small_routines.h"
#include "menus_and_toolbars.h"
#include "program_services.h"
#include "mouse_modes.h"
#include "screen_drawing.h"
#include "profile_file_reader.h"
#include "tlvr_powderprofiles_finger.h"
#include "tof_peak_model.h"
#include "vantor_kit.h"
#include "vantor_params.h"
#include "fit_drivers.h"
#include "fit_results.h"
#include "starting_parameter_dialogs.h"
#include "fit_input_file.h"

namespace vantor {

namespace {

namespace rw = tlvr::realwin;
using tlvr::at1;

// The background line through the two background points of the selection.
struct Background_Line {
  float slope = 0, intercept = 0;
  float at(float x) const { return slope * x + intercept; }
};
Background_Line background_line;

std::array<float, max_selected_peaks> fwhm_table{};

constexpr const char* right_background = "Mouse: Left : select right background / Right: cancel";
constexpr const char* select_intensity = "Mouse: Left : select intensity / Right: cancel";

// The click in data units; true inside the plot frame (bounds included).
bool frame_point(int window, const rw::Point& at, float& px, float& py, float& x, float& y) {
  rw::point_to_portion(window, at, px, py);
  get_position_curseur("X", px, x);
  get_position_curseur("Y", py, y);
  return vp.first_X <= x && x <= vp.last_X && vp.first_y <= y && y <= vp.last_y;
}

// Adds marks to the plot's recorded drawing, in the plot's current marker
// colour.
void draw_on_plot(int window, const std::function<void(rw::Paint&)>& draw) {
  if (!rw::window_exists(window)) return;
  rw::Paint paint;
  rw::restart_autopaint(window, paint);
  rw::new_pen(paint, vp.current_color);
  draw(paint);
  rw::end_autopaint(paint);
}
void mark_point(rw::Paint& paint, float x, float y) {
  get_coord_pixel("X", x, vp.pixel_X);
  get_coord_pixel("Y", y, vp.pixel_Y);
  trace_symbole(paint, vp.current_type, vp.current_size, vp.current_color);
}
void segment(rw::Paint& paint, float x1, float y1, float x2, float y2) {
  float a = 0, b = 0, c = 0, d = 0;
  get_coord_pixel("X", x1, a);
  get_coord_pixel("Y", y1, b);
  get_coord_pixel("X", x2, c);
  get_coord_pixel("Y", y2, d);
  rw::draw_line(paint, a, b, c, d);
}

void fitting_message(const std::string& text) { message_box(text, "Vantor message: Profile fitting procedure"); }

void close_if_open(int& window) {
  if (window != 0 && rw::window_exists(window)) rw::destroy_window(window);
  window = 0;
}

// A fit profile of the given format loaded after a fit, with automatic
// graduations; false when it cannot be read.
bool load_fit_profile(const std::string& name, int format) {
  vp.current_file_name = name;
  vp.Num_file_format = format;
  vp.grad_auto_X = vp.grad_auto_Y = true;
  lecture_rietveld_file();
  return vp.Lecture_ok;
}

// After the fits of an input file: the profile the last one wrote, shown.
void show_fit_profile(const std::string& name, int format) {
  if (!load_fit_profile(name, format)) return;
  vp.zoom = vp.focus = false;
  set_powder_toolbar();
  init_grad();
  dessin();
  set_menu_state(613, rw::MF_ENABLED);
}

// A fit driver that reported a problem leaves the plot as it was.


// The selection mode ends without a fit.
void end_selection(int menu_entry) {
  vp.quendo_calcul = vp.quendo_again = false;
  set_menu_state(menu_entry, rw::MF_ENABLED);
  general_status_bar();
  dessin();
}

// The dialog was cancelled: the cycle ends with no peak.
void end_cycle() {
  vp.quendo_again = false;
  vp.npeak = 0;
  set_status_text("");
  close_if_open(vp.IRF_IRESO_window);
}

// A left click of the selection: refused with 15 peaks, ignored outside the
// frame; its number among the clicks counted, 0 when it does not count.
int counted_click(bool inside) {
  if (vp.npeak >= max_selected_peaks) {
    fitting_message("!! Maximum peaks number = 15 !!");
    return 0;
  }
  return inside ? ++vp.quendo_selected_point : 0;
}

// Click 1 or 2: a background point (x, y), an end of the range; the second
// sets the background line from the first (x1, y1).
void background_click(int n, int window, float x, float y, float& end, float& position, float& height, float x1,
                      float y1, const char* status) {
  end = position = x;
  height = y;
  set_status_text(status);
  if (n == 2) {
    background_line.slope = x != x1 ? (y - y1) / (x - x1) : 0.0f;
    background_line.intercept = y1 - background_line.slope * x1;
  }
  draw_on_plot(window, [&](rw::Paint& p) {
    mark_point(p, x, y);
    if (n == 2) segment(p, x1, y1, x, y);
  });
}

// A peak top: the line up from the background to it.
void peak_top_marks(int window, float x, float y) {
  draw_on_plot(window, [&](rw::Paint& p) {
    mark_point(p, x, y);
    segment(p, x, background_line.at(x), x, y);
  });
}

}  // namespace

std::array<float, max_selected_peaks>& selected_fwhm() { return fwhm_table; }

int cwl_quendo_proc(int& event, rw::Point& /*start*/, rw::Point& current, int& window, rw::Rect& /*rect*/,
                    int& /*keys*/) {
  Cwl_Fit_Data& f = cwl_fit;
  f.Nbac = 2;
  float px = 0, py = 0, x = 0, y = 0;
  const bool inside = frame_point(window, current, px, py, x, y);
  auto pv = [&](int i) -> float& { return at1(f.cwl_params.pv, i); };
  switch (event) {
    case rw::MOUSE_LEFT_CLICK: {
      const int n = counted_click(inside);
      const int j = f.peak_index(vp.npeak + 1);
      if (n == 1 || n == 2) {
        background_click(n, window, x, y, n == 1 ? f.Ang_init : f.Ang_fin, f.bg_pos(n), pv(9 + n), f.bg_pos(1), pv(10),
                         n == 1 ? right_background : select_intensity);
      } else if (n == 2 * vp.npeak + 3) {
        if (!vp.peak_search) set_status_text("Mouse: Left : select Fwhm / Right: cancel");
        pv(j) = x;
        pv(j + 1) = y - background_line.at(x);
        pv(j + 3) = 0.0f;  // a new peak: no mixing shift of an earlier job
        peak_top_marks(window, x, y);
      } else if (n == 2 * vp.npeak + 4) {
        const float top = pv(j);
        const float fwhm = 2.0f * std::abs(top - x);
        pv(j + 2) = fwhm;
        fwhm_table[static_cast<std::size_t>(vp.npeak)] = fwhm;
        set_status_text(select_intensity);
        draw_on_plot(window, [&](rw::Paint& p) {
          mark_point(p, x, y);
          segment(p, x, y, 2.0f * top - x, y);
        });
        ++vp.npeak;
      }
      return 0;
    }
    case rw::MOUSE_RIGHT_CLICK: {
      set_status_text("");
      const int npeak = std::clamp(vp.npeak, 0, max_selected_peaks);
      if (npeak == 0) {
        end_selection(612);
        return 0;
      }
      pv(6) = 0.0f;
      if (npeak > 1) {
        float sum = 0.0f;
        for (int k = 0; k < npeak; ++k) sum += fwhm_table[static_cast<std::size_t>(k)];
        const float mean = sum / static_cast<float>(npeak);
        pv(6) = mean * mean;
      }
      for (int k = 1; k <= npeak; ++k) {
        const int j = f.peak_index(k);
        pv(j + 1) *= fwhm_table[static_cast<std::size_t>(k - 1)];
        pv(j + 2) = 0.0f;
      }
      if (npeak == 1) pv(f.peak_index(1) + 2) = fwhm_table[0];
      vp.add_peaks = false;
      if (vp.quendo_calcul) cwl_quendo_procedure();
      return 0;
    }
    case rw::MOUSE_MOVE: affichage_coordonnees(px, py); return 0;
    default: return 0;
  }
}

int tof_quendo_proc(int& event, rw::Point& /*start*/, rw::Point& current, int& window, rw::Rect& /*rect*/,
                    int& /*keys*/) {
  Tof_Fit_Data& f = tof_fit;
  f.Nbac = 2;
  float px = 0, py = 0, x = 0, y = 0;
  const bool inside = frame_point(window, current, px, py, x, y);
  auto pv = [&](int i) -> float& { return at1(f.tof_params.pv, i); };
  switch (event) {
    case rw::MOUSE_LEFT_CLICK: {
      const int n = counted_click(inside);
      if (n == 0) return 0;
      if (n == 1 || n == 2) {
        background_click(n, window, x, y, n == 1 ? f.TOF_init : f.TOF_fin, f.bg_pos(n), pv(6 + n), f.bg_pos(1), pv(7),
                         n == 1 ? right_background : "Mouse: Left: select intensity and position / Right: cancel");
      } else {
        const int j = f.peak_index(vp.npeak + 1);
        pv(j) = x;
        pv(j + 1) = y - background_line.at(x);
        for (int c = 2; c < 6; ++c) pv(j + c) = 0.0f;  // a new peak: no shifts of an earlier job
        peak_top_marks(window, x, y);
        ++vp.npeak;
      }
      return 0;
    }
    case rw::MOUSE_RIGHT_CLICK:
      set_status_text("");
      if (vp.npeak == 0) {
        end_selection(611);
        return 0;
      }
      if (vp.quendo_calcul) tof_quendo_procedure();
      return 0;
    case rw::MOUSE_MOVE: affichage_coordonnees(px, py); return 0;
    default: return 0;
  }
}

void cwl_quendo_procedure(const std::string& option) {
  int flag = 0;
  tlvr::powderprofiles_finger::init_prof_val();
  Cwl_Fit_Data& f = cwl_fit;

  if (vp.peak_search || vp.fit_from_pik) {
    if (!(vp.peak_search && vp.npeak >= 3)) {
      cwl_profile_fitting_start(flag);
      if (!vp.click_on_ok) {
        vp.peak_search = vp.auto_peak_search = false;
        return;
      }
    } else {
      const int p = vp.num_file_on_screen >= 1 ? vp.num_file_on_screen : 1;
      if (p <= vp.my_diffracto.size() && vp.my_diffracto(p) == 0) {
        dialog_box_diffractometer();
        if (vp.my_diffracto(p) == 0) return;
      }
      if (f.Ncyc == 0) f.Ncyc = 20;
      cwl_profile_fitting(flag);
    }
    if (flag != 0) {
      close_reading_data_box();
      return;
    }
    // The profile table the last fit wrote.
    show_fit_profile(quendo_files.code + std::string(profile_table_suffix), 100);
    return;
  }

  vp.nb_item = 10 * vp.npeak + 55;
  const bool single = option.rfind("fit_auto_single_peak", 0) == 0;
  if (!single && trimmed(vp.IRF_file_name).empty() && !vp.quendo_again) {
    select_irf_file("fit");
    if (vp.click_on_ok && vp.IRESO != 4 && vp.IRESO != 8)
      for (int k = 1; k <= vp.npeak; ++k) at1(f.cwl_params.pv, f.peak_index(k) + 2) = 0.0f;
  }
  while (true) {
    if (single) {
      vp.quendo_calcul = true;
      vp.npeak = 1;
      f.Ncyc = 99;
      at1(f.cwl_params.pv, 8) = 1.0e-5f;
      vp.create_IRF_file = vp.create_IPC_file = vp.load_irf_file = false;
      f.IRF = 0;  // an input file's IRF output off too
      const int j = f.peak_index(1);
      for (int i : {10, 11, 8, j, j + 1, j + 2}) at1(f.cwl_params.code, i) = 1;
    } else {
      cwl_dialog_box_quendo_parameters();
    }
    if (vp.add_peaks) {
      set_status_text("Mouse: Left: select intensity / Right: Valid & cancel");
      break;
    }
    if (vp.npeak > 0 && vp.quendo_calcul) {
      cwl_profile_fitting(flag);
      if (vp.run_vantor_by_command_file) return;
      calcul_extrema();
      vp.quendo_calcul = false;
      vp.quendo_again = true;
      general_status_bar();
      break;
    }
    if (!vp.load_irf_file && !vp.quendo_calcul) {
      end_cycle();
      break;
    }
    // A resolution file was loaded from the dialog: the dialog again.
    if (single) break;
  }
  set_menu_state(613, rw::MF_ENABLED);
  init_grad();
  if (!vp.add_peaks || vp.quendo_again) dessin();
}

void tof_quendo_procedure() {
  int flag = 0;
  const std::string filter = "IRF files|*.IRF|";
  Tof_Fit_Data& f = tof_fit;

  if (vp.peak_search || vp.fit_from_pik) {
    if (!vp.peak_search) {
      tof_profile_fitting_start(flag);
      if (!vp.click_on_ok) {
        vp.peak_search = vp.auto_peak_search = false;
        return;
      }
    } else {
      tof_profile_fitting(flag);
    }
    if (flag != 0) {
      close_reading_data_box();
      return;
    }
    // The profile file the last fit wrote, under the name it was written.
    show_fit_profile(quendo_files.code + std::string(tof_profile_suffix), 101);
    return;
  }

  auto give_up = [] {
    vp.add_peaks = vp.load_irf_file = vp.quendo_calcul = false;
    init_grad();
    dessin();
  };
  vp.nb_item = 14 * vp.npeak + 43;
  if (!vp.quendo_again) {
    if (trimmed(vp.IRF_file_name).empty()) {
      std::string file;
      if (!get_open_file_name(file, "Select an IRF file (IRESO=5):", trimmed(vp.data_directory), filter)) {
        give_up();
        return;
      }
      vp.IRF_file_name = file;
    }
    vp.IRESO = 5;
    read_irf_file("yes");
    if (!vp.Lecture_ok) {
      vp.Lecture_ok = true;
      give_up();
      return;
    }
    // Each height becomes an intensity: times the Gaussian FWHM at the
    // peak's own d-spacing.
    for (int k = 1; k <= vp.npeak; ++k) {
      const int j = f.peak_index(k);
      const float d = f.d_to_tof > vp.eps ? f.value(j) / f.d_to_tof : 0.0f;
      const float s2 = f.value(5) + f.value(4) * d * d + f.value(3) * d * d * d * d;
      const float width = std::sqrt(8.0f * std::log(2.0f) * std::max(s2, 0.0f));
      if (width > 0.0f && std::isfinite(width)) at1(f.tof_params.pv, j + 1) *= width;
    }
  }
  while (true) {
    tof_dialog_box_quendo_parameters();
    if (!vp.Lecture_ok) continue;
    if (vp.add_peaks) {
      message_box("! This option is not currenly available !", "Vantor message:");
      vp.add_peaks = false;
    }
    if (vp.npeak > 0 && vp.quendo_calcul) {
      tof_profile_fitting(flag);
      calcul_extrema();
      vp.quendo_calcul = false;
      vp.quendo_again = true;
      general_status_bar();
      break;
    }
    if (!vp.load_irf_file && !vp.quendo_calcul) {
      end_cycle();
      break;
    }
  }
  set_menu_state(613, rw::MF_ENABLED);
  init_grad();
  if (!vp.add_peaks) dessin();
}

}  // namespace vantor
