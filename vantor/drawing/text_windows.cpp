// The text windows beside the plot: the information on the loaded files, the
// background points, the peaks found and the points selected.
#include "text_windows.h"

#include <algorithm>

#include "command_dispatcher.h"
#include "small_routines.h"
#include "x_space.h"
#include "mouse_modes.h"
#include "tlvr_fortran_io.h"
#include "tlvr_realwin.h"
#include "vantor_kit.h"
#include "vantor_params.h"

namespace vantor {

namespace {

namespace fio = tlvr::fortran_io;
namespace rw = tlvr::realwin;

// A text window of the program at a place of the screen, its mouse drags
// sent to the drag handler.
int text_window(const std::string& title, float x, float y, float width, float height) {
  const int font = rw::select_font("courier", 10);
  const int window = rw::create_window(kit_text(trimmed(title)), rw::SCROLL_TEXT, x, y, width, height, font,
                                       rw::load_icon("vantor_icon"));
  rw::capture_mouse_events(window, drag_proc, rw::MOUSE_DRAG_OUT);
  return window;
}

void replace_window(int& window) {
  if (window != 0 && rw::window_exists(window)) rw::destroy_window(window);
  window = 0;
}

bool exists(int window) { return window != 0 && rw::window_exists(window); }

void line(int window, const std::string& text) { rw::write_scroll_line(window, kit_text(text)); }

// The first `n` characters of a text, padded to `n`.
std::string cut(const std::string& text, std::size_t n) {
  std::string t = text.substr(0, std::min(text.size(), n));
  t.resize(n, ' ');
  return t;
}

std::string file_infos_title() {
  const char* kinds[3] = {"Constant wavelength data: ", "Time of flight data: ", "Energy dispersive data: "};
  int kind = vp.data_2theta ? 0 : vp.data_tof ? 1 : vp.data_energy ? 2 : -1;
  if (kind < 0 || vp.X_space < 1 || vp.X_space > 5) return "Data file infos:";
  if (vp.X_space == 1) {
    const char* first[3] = {"plot in 2theta (deg.) space:", "plot in t.o.f. (microsec.) space:",
                            "plot in energy (KeV) space:"};
    return std::string(kinds[kind]) + first[kind];
  }
  const char* spaces[4] = {"plot in Q(A-1) space", "plot in d(A) space", "plot in sinTheta/lambda (A-1) space",
                           "plot in 1/d (A-1) space"};
  return std::string(kinds[kind]) + spaces[vp.X_space - 2];
}

// The description of a pattern's format in the list of the kind shown; a
// format the list has no entry for (an XYY pattern's) has none.
std::string format_description(int pattern) {
  const Array1<Format_Entry>* list = &vp.vantor_data_file;
  int entry = vp.data_file(pattern).format;
  if (vp.file_type.RIETVELD) {
    list = &vp.prof_fit_file;
    entry -= 99;
  } else if (vp.file_type.MIC) {
    list = &vp.MIC_file;
    entry -= 200;
  } else if (vp.file_type.RAW) {
    list = &vp.vantor_raw_data_file;
    entry = vp.data_file(1).format - 50;
  }
  return entry >= 1 && entry <= list->size() ? trimmed((*list)(entry).description) : std::string();
}

}  // namespace

void display_file_infos() {
  replace_window(vp.file_infos_window);
  vp.file_infos_window = text_window(file_infos_title(), 0.1f, 0.0f, 0.8f, 0.15f);
  const int w = vp.file_infos_window;
  const bool ordinary = !vp.file_type.RIETVELD && !vp.file_type.MIC && !vp.file_type.RAW;
  const int last = std::min({vp.Npat, vp.MaxCourbes, vp.data_file.size()});
  // The names show whole: their column is as wide as the longest, 12 at least.
  std::size_t name_width = 12;
  for (int i = 1; i <= last; ++i) name_width = std::max(name_width, trimmed(vp.data_file(i).name).size());
  // The titles stand over their columns; ordinary data files have a fifth
  // number, the sum of Y.
  std::string header = fio::fmt("(6X,A," + std::to_string(5 + name_width - 12) + "X,A,13X,A,11X,A,3(13X,A))",
                                "File_name", "data_format", "points", "Ymin", "Ymax", "Xmin", "Xmax");
  if (ordinary && last >= 1) header += fio::fmt("(12X,A)", "Sum_Y");
  line(w, header);
  line(w, "   ");
  for (int i = 1; i <= last; ++i) {
    const std::string start =
        fio::fmt("(1X,I3,2X,A,2X,A,2X,I6)", i, cut(trimmed(vp.data_file(i).name), name_width),
                 cut(format_description(i), 22), vp.nombre_de_points(i));
    std::string values = fio::fmt("(4(2X,F15.5))", vp.Ymin(i), vp.Ymax(i), vp.Xmin(i), vp.Xmax(i));
    if (ordinary) {
      float sum = 0.0f;
      for (int k = 1; k <= std::clamp(vp.nombre_de_points(i), 0, vp.Y.rows()); ++k) sum += vp.Y(k, i);
      values += fio::fmt("(2X,F15.5)", sum);
    }
    line(w, start + values);
  }
  rw::set_foreground(w);
}

void write_background_window(int n) {
  // Nothing while the peak search runs; a background search lists its
  // points even after a peak search.
  if (vp.auto_peak_search && !vp.background_search) return;
  replace_window(vp.background_window);
  vp.background_window = text_window("Background points:", 0.6f, 0.05f, 0.4f, 0.3f);
  line(vp.background_window, " ");
  line(vp.background_window, "!         background_position   background_value");
  const int count = std::min({n, static_cast<int>(vp.background_X.size()), static_cast<int>(vp.background_Y.size())});
  for (int i = 1; i <= count; ++i)
    line(vp.background_window, fio::fmt("(2X,I3,2(2X,F12.5))", i, vp.background_X[tlvr::zero_based(i)],
                                        vp.background_Y[tlvr::zero_based(i)]));
  vp.BG_num = n;
}

void write_peaks_window(int n) {
  if (!exists(vp.peaks_window)) vp.peaks_window = text_window("Automatic peaks search results:", 0.6f, 0.05f, 0.4f, 0.3f);
  line(vp.peaks_window, " ");
  line(vp.peaks_window, "! peak    peak_position   peak_intensity   background");
  const int count = std::min({n, vp.position_pic.size(), vp.intensite_pic.size(), vp.background_pic.size()});
  for (int i = 1; i <= count; ++i)
    line(vp.peaks_window,
         fio::fmt("(2X,I3,3(2X,F12.5))", i, vp.position_pic(i), vp.intensite_pic(i), vp.background_pic(i)));
}

void write_peaks_window_line(const std::string& text) {
  if (!exists(vp.peaks_window)) {
    vp.peaks_window = text_window("Automatic peaks search results: ", 0.6f, 0.05f, 0.4f, 0.3f);
    line(vp.peaks_window, " ");
  }
  line(vp.peaks_window, text);
}

void write_selected_points_window(int n) {
  if (!exists(vp.peaks_window)) vp.peaks_window = text_window("Points selection:", 0.6f, 0.05f, 0.4f, 0.3f);
  line(vp.peaks_window, " ");
  line(vp.peaks_window, "! peak    peak_position   peak_intensity");
  const int count =
      std::min({n, static_cast<int>(vp.select_point_X.size()), static_cast<int>(vp.select_point_Y.size())});
  for (int i = 1; i <= count; ++i)
    line(vp.peaks_window, fio::fmt("(2X,I3,2(2X,F12.5))", i, vp.select_point_X[tlvr::zero_based(i)],
                                   vp.select_point_Y[tlvr::zero_based(i)]));
}

}  // namespace vantor
