// HF5 single-crystal scans (format 57): one pattern per scan of a file, shown
// one at a time, and the browsing among them (or along a numbered series of
// one-scan files) by hand, by the list of reflections or automatically.
#include <algorithm>
#include <array>
#include <cmath>

#include "program_dialogs.h"
#include "store_setup.h"
#include "pattern_loader.h"
#include "small_routines.h"
#include "screen_drawing.h"
#include "reader_support.h"
#include "raw_data_readers.h"
#include "text_windows.h"
#include "tlvr_realwin.h"
#include "vantor_kit.h"
#include "vantor_params.h"

namespace vantor {

using namespace reading;
namespace rw = tlvr::realwin;

namespace {

using Vec3 = std::array<float, 3>;

// What the reader keeps per pattern, and the state of the browsing loop.
struct Hf5_State {
  // Filled together by read_hf5, one entry per pattern with pattern p at index p - 1: the
  // reflection from the header, the Q of the last point read, and the absolute distance of the
  // first point from the reflection. The last two stay zero for scans that are not Q scans.
  std::vector<Vec3> qhc_pat, qh_pat, dif_pat;
  // Added to the scan number at each turn of the loop in vovudaz: 1 forward, -1 backward, 0 after
  // a "stop" action. The loop reads it afresh each time, so a later call can change it.
  int step = 0;
  // True while the loop in vovudaz is on the stack. A second call then sets step and returns
  // instead of starting a nested loop.
  bool running = false;
  std::array<rw::Dialog_t, 1> stop_items;
};
// The function-local static is built at the first call and shared by the reader, the browsing loop
// and hf5_reflections.
Hf5_State& hf5() {
  static Hf5_State s;
  return s;
}

struct Hf5_Scan {
  Scan scan;
  std::string title;
  // The reflection from the header, the Q of the last point read, and the first point's distance
  // from the reflection along h, k and l.
  Vec3 hkl{}, q_last{}, dq{};
  // 0 is a Q scan with a monitor per point; 1 and 2 take their abscissa from the first or second
  // of five free-format values. With another value the scan stays without points.
  int mode = 0;
  int direction = 0;  // 0, 1, 2: h, k, l of a Q scan
};

// Both helpers hand back own_message's result, so a reader can show the message and leave in one
// return statement.
bool hf5_format_error() { return own_message("=> Erroneous format !", "Vantor message: HF5 data", " => Erroneous format !"); }
bool hf5_problem() { return own_message("! Problem !", file_caption(), " => ! Problem !"); }

const char* const Q_LEGENDS[3] = {" Qh (r.l.u.)", " Qk (r.l.u.)", " Ql (r.l.u.)"};

// The points of one scan: up to `count` point lines (the end of the file
// ends them: the scan keeps the points read).
bool read_hf5_scan(Hf5_Scan& sc, int count) {
  std::string line;
  Scan& s = sc.scan;
  std::vector<double> monitors;
  for (int i = 1; i <= count; ++i) {
    if (sc.mode == 0) {
      if (next_line(line) != 0) break;
      Vec3 q{};
      float y = 0, monitor = 0;
      // Fixed columns: 1-21 hold h, k and l, 22-27 the intensity and 28-34 the monitor.
      const int status = formatted_values(line, "(3F7.3,F6.0,F7.0)", q, y, monitor);
      if (status == NOT_FINITE) return data_error(i, status);
      if (status != 0) return hf5_problem();
      // The monitor is a divisor in the normalisation below, so a value near zero ends the
      // reading.
      if (monitor < 0.01f)
        return own_message("! Problem with monitor value !", file_caption(), " => ! Problem with monitor value!");
      // The first point settles the scanned axis: the first of h, k, l that lies more than 0.01
      // from the reflection. For reflection (1, 0, 0) and a first point (1, 0, -0.05) the
      // distances are 0, 0 and 0.05, so the direction is 2 and l becomes the abscissa. If two axes
      // move, the earlier one is taken.
      if (i == 1) {
        for (int c = 0; c < 3; ++c) sc.dq[static_cast<std::size_t>(c)] = std::fabs(sc.hkl[static_cast<std::size_t>(c)] - q[static_cast<std::size_t>(c)]);
        int d = 0;
        while (d < 3 && !(sc.dq[static_cast<std::size_t>(d)] > 0.01f)) ++d;
        // A first point within 0.01 of the reflection on the three axes gives no direction, so the
        // scan is refused.
        if (d == 3) return own_message("! Problem with Q scan", file_caption(), " => ! Problem !");
        sc.direction = d;
      }
      s.x.push_back(q[static_cast<std::size_t>(sc.direction)]);
      s.y.push_back(y);
      s.s.push_back(count_sigma(y));
      monitors.push_back(monitor);
      sc.q_last = q;
    } else if (sc.mode == 1 || sc.mode == 2) {
      std::vector<double> v;
      int read = 0;
      const int status = read_free(v, 5, read);
      // A negative status ends the scan quietly with the points read so far, while a positive one
      // is an error. The order of these three tests matters because NOT_FINITE has its own message
      // with the point number.
      if (status < 0) break;
      if (status == NOT_FINITE) return data_error(i, status);
      if (status > 0) return hf5_problem();
      // The file's abscissa is in hundredths: 4512 becomes 45.12.
      s.x.push_back(0.01f * v[sc.mode == 1 ? 0 : 1]);
      s.y.push_back(v[4]);
      s.s.push_back(count_sigma(v[4]));
    } else {
      break;  // another mode reads nothing
    }
  }
  // Brings the points to the mean monitor, scaling intensity and sigma by the same factor. With
  // monitors 1000 and 3000 the mean is 2000, so the factors are 2 and 0.667, and intensities 50
  // and 150 both become 100. The mean needs the whole scan, hence a second pass after the reading.
  if (sc.mode == 0 && !monitors.empty()) {
    double sum = 0;
    for (float m : monitors) sum += m;
    if (sum > 0) {
      const double mean = sum / static_cast<double>(monitors.size());
      for (std::size_t i = 0; i < monitors.size(); ++i) {
        const float f = static_cast<float>(mean / monitors[i]);
        s.y[i] *= f;
        s.s[i] *= f;
      }
    }
  }
  return true;
}

// The label of a scan: "#", its number, and its reflection's indices.
std::string scan_label(int number, const Vec3& hkl) {
  // The number must follow "#" directly, since select_hkl_reflexion reads it back from there.
  // Indices are rounded to integers of width four: number 3 with (1, 0, -2) gives "#3 (   1   0
  // -2)".
  return "#" + std::to_string(number) + " (" +
         fio::fmt("(3I4)", static_cast<int>(std::lround(hkl[0])), static_cast<int>(std::lround(hkl[1])),
                  static_cast<int>(std::lround(hkl[2]))) +
         ")";
}

// The handles are zeroed after closing, so calling this again does nothing. That matters because
// both the end of the loop and proc_stop_vovudaz call it, in either order. The window is checked
// for existence first, as it may have gone by other means.
void destroy_stop_box() {
  if (vp.stop_box != 0) rw::close_dialog(vp.stop_box);
  vp.stop_box = 0;
  if (vp.tmp_window_2 != 0 && rw::window_exists(vp.tmp_window_2)) rw::destroy_window(vp.tmp_window_2);
  vp.tmp_window_2 = 0;
}

// "Select reflexion to plot:": the labels of the scans in a list, the scan
// shown chosen at first; the label chosen with OK (click_on_ok set), blank
// on Cancel.
std::string select_hkl_dialog_box(const std::vector<std::string>& labels) {
  // An empty list is allowed for: max(count, 1) keeps the bounds of the first clamp in order, and
  // the count > 0 test below makes OK on an empty list count as Cancel, so the last clamp and the
  // index are reached with at least one label.
  const int count = static_cast<int>(labels.size());
  std::array<rw::Dialog_t, 3> items;
  rw::set_dialog_item(items[0], {.kind = rw::DI_LIST, .value = std::clamp(vp.num_file_on_screen, 1, std::max(count, 1)),
                                 .x = 10, .y = 10, .width = 130, .height = 120, .entries = labels});
  rw::set_dialog_item(items[1], {.kind = rw::DI_OK, .label = "OK", .x = 10, .y = 140});
  rw::set_dialog_item(items[2], {.kind = rw::DI_CANCEL, .label = "Cancel", .x = 70, .y = 140});
  vp.click_on_ok = show_dialog(items, "Select reflexion to plot:", 0, 0.3f, 0.3f, 150, 165) == rw::IDOK && count > 0;
  if (!vp.click_on_ok) return {};
  return labels[static_cast<std::size_t>(std::clamp(items[0].value, 1, count) - 1)];
}

}  // namespace

// A reference to the live table, not a copy: the next read_hf5 that gets as far as the store
// replaces its contents. It has one entry per pattern the store can hold, so entries beyond the
// loaded patterns are zero.
const std::vector<std::array<float, 3>>& hf5_reflections() { return hf5().qhc_pat; }

// Parses the whole file into local scans first and touches the store afterwards, so a format error
// leaves the stored patterns as they were. Each scan is a line beginning with "FILE", seven header
// lines and then its points.
void read_hf5() {
  rewind_file();
  std::vector<Hf5_Scan> scans;
  std::string line;
  while (next_line(line) == 0) {
    // Lines between scans are passed over, including point lines beyond the announced count.
    if (line.rfind("FILE", 0) != 0) continue;
    Hf5_Scan sc;
    sc.title = trimmed(line);
    int count = 0;
    std::string f[7];
    for (int k = 0; k < 7; ++k)
      if (next_line(f[k]) != 0) return void(hf5_format_error());
    // The second header line gives the number of points. Zero is accepted at this step.
    if (list_values(f[1], count) > 0 || count < 0) return void(hf5_format_error());
    // The fourth header line carries the scan mode after its colon; a line without a colon is
    // refused, one with nothing readable after it is a Q scan.
    const std::size_t colon = f[3].find(':');
    if (colon == std::string::npos) return void(hf5_format_error());
    int mode = 0;
    if (list_values(f[3].substr(colon + 1), mode) != 0) mode = 0;  // nothing, or no number: a Q scan
    sc.mode = mode;
    std::vector<double> v(7);
    const int status = list_values(f[6], v);
    if (status == NOT_FINITE)
      return void(report(1, "Error reading the reflection of scan " + std::to_string(scans.size() + 1) +
                                not_finite_part(status)));
    if (status != 0) return void(hf5_format_error());
    // The last three of the seven values are h, k and l. They must be set before read_hf5_scan,
    // which compares the first point with them.
    sc.hkl = {static_cast<float>(v[4]), static_cast<float>(v[5]), static_cast<float>(v[6])};
    if (!read_hf5_scan(sc, count)) return;
    scans.push_back(std::move(sc));
  }
  if (scans.empty()) return void(hf5_format_error());
  for (std::size_t q = 0; q < scans.size(); ++q)
    if (!finite_points(scans[q].scan, scans.size() > 1 ? " of scan " + std::to_string(q + 1) : "")) return;
  const int S = static_cast<int>(scans.size());
  int n_max = 0;
  for (const Hf5_Scan& sc : scans) n_max = std::max(n_max, sc.scan.size());
  // A single scan has to fit the store as it stands, whereas several scans get a store sized for
  // them below.
  if (S == 1 && !fits(n_max)) return;
  if (S > 1) {
    const int on_screen = vp.num_file_on_screen;
    // Room for twice the scans and twice the longest scan: 12 scans of at most 41 points ask for
    // 24 patterns of 82 points. The number on screen is saved and put back around the resize.
    resize_store(2 * S, std::max(2 * n_max, 2));
    vp.num_file_on_screen = on_screen;
    vp.file_type.multi_scans = true;
    vp.sup_file = true;
    vp.scroll_name(SCROLL_SELECTED) = vp.current_file_name;
    vp.scroll_name(SCROLL_RAW) = vp.current_file_name;
    get_name_directory(vp.current_file_name, vp.current_file, vp.data_directory);
  }
  Hf5_State& st = hf5();
  // Sized after the resize, because MaxCourbes must be the new limit for the index p - 1 below to
  // stay in range.
  st.qhc_pat.assign(static_cast<std::size_t>(vp.MaxCourbes), Vec3{});
  st.qh_pat.assign(static_cast<std::size_t>(vp.MaxCourbes), Vec3{});
  st.dif_pat.assign(static_cast<std::size_t>(vp.MaxCourbes), Vec3{});
  // Several scans fill the store from pattern 1; a lone scan goes into the current pattern.
  const int first = S > 1 ? 1 : vp.Npat;
  for (int q = 0; q < S; ++q) {
    const int p = first + q;
    const Hf5_Scan& sc = scans[static_cast<std::size_t>(q)];
    if (!commit(p, sc.scan)) return;
    Data_File_Features_Type& d = vp.data_file(p);
    d.format = vp.Num_file_format;
    d.path = vp.current_file_name;
    // The directory field holds the scan's title line, and get_num_file_on_screen_features takes
    // the main legend from it.
    d.directory = sc.title;
    d.name = scan_label(p, sc.hkl);
    st.qhc_pat[static_cast<std::size_t>(p - 1)] = sc.hkl;
    st.qh_pat[static_cast<std::size_t>(p - 1)] = sc.q_last;
    st.dif_pat[static_cast<std::size_t>(p - 1)] = sc.dq;
    if (sc.mode == 0) {
      vp.legend_X.text = Q_LEGENDS[sc.direction];
      vp.X_space = 7;
      vp.data_2theta = false;
    } else if (sc.mode == 1) {
      vp.X_space = 1;
    } else if (sc.mode == 2) {
      vp.legend_X.text = " Omega (deg.)";
      vp.X_space = 6;
      vp.data_2theta = false;
    }
  }
  vp.Npat = first + S - 1;
  vp.num_file_on_screen = vp.file_type.multi_scans && S > 1 ? 1 : vp.Npat;
  vp.legend_Y.text = vp.legend_neutron;
  vp.Lecture_ok = true;
  get_num_file_on_screen_features();
}

// Makes the pattern on screen the working one: its title, range, mean step and points go to the
// legend, THmin, THmax, step and the tmp_ fields. Called after a reading and after each move among
// the scans of one file, once num_file_on_screen is set; a number outside 1 to Npat changes
// nothing.
void get_num_file_on_screen_features() {
  const int k = vp.num_file_on_screen;
  if (k < 1 || k > vp.Npat) return;
  if (vp.file_type.multi_scans) {
    vp.nb_pattern_to_plot = 1;
    vp.pattern(k).color = 255;
    // Clears the other traces so that one scan is drawn at a time.
    for (int p = 1; p <= vp.trace_pattern.size(); ++p) vp.trace_pattern(p) = false;
    vp.trace_pattern(k) = true;
    vp.modif_pattern_color = true;
  }
  vp.sigma(k) = true;
  const int n = vp.nombre_de_points(k);
  vp.legend_main.text = vp.data_file(k).directory;
  if (n >= 1) {
    vp.THmin = vp.X(1, k);
    vp.THmax = vp.X(n, k);
    vp.step = n > 1 ? (vp.THmax - vp.THmin) / static_cast<float>(n - 1) : 0.0f;
  }
  // Copies no more points than the smallest of the three working arrays holds.
  const int m = std::min({n, vp.tmp_X.size(), vp.tmp_Y.size(), vp.tmp_sigY.size()});
  for (int i = 1; i <= m; ++i) {
    vp.tmp_X(i) = vp.X(i, k);
    vp.tmp_Y(i) = vp.Y(i, k);
    // When sigY has fewer columns than patterns, the first column serves for them.
    vp.tmp_sigY(i) = k <= vp.sigY.columns() ? vp.sigY(i, k) : vp.sigY(i, 1);
  }
  vp.tmp_npts = m;
  vp.tmp_data_2theta = vp.data_2theta;
  vp.tmp_data_tof = vp.data_tof;
  vp.tmp_legende_principale = vp.legend_main.text;
  vp.tmp_file_format = vp.data_file(k).format;
  vp.tmp_file_name = vp.data_file(k).path;
  vp.tmp_fichier_reduit = trimmed(vp.fichier_reduit);
}

// Moves by delta scans. In a file of several scans the number is clamped, so moving past either
// end stays on the end scan and leaves end_reached untouched. For numbered files the new name is
// built and read, and end_reached becomes 1 when there is no such file.
void plot_another_hkl(int delta, int& end_reached) {
  if (vp.file_type.multi_scans) {
    vp.num_file_on_screen = std::clamp(vp.num_file_on_screen + delta, 1, std::max(1, vp.Npat));
    get_num_file_on_screen_features();
    dessin();
    return;
  }
  // One scan a file, numbered by the extension.
  const std::string name = trimmed(vp.current_file_name);
  const std::size_t dot = name.rfind('.');
  if (dot == std::string::npos) return;
  int number = 0;
  const std::string extension = name.substr(dot + 1);
  // The extension must be digits throughout; a name such as "scan.dat" is left alone.
  if (extension.empty() || extension.find_first_not_of("0123456789") != std::string::npos) return;
  if (list_values(extension, number) != 0) return;
  const int wanted = number + delta;
  if (wanted < 0) {
    end_reached = 1;
    return;
  }
  // Three digits with zeros in front, more when the number needs them.
  const std::string next = name.substr(0, dot + 1) + (wanted < 1000 ? fio::fmt("(I3.3)", wanted) : std::to_string(wanted));
  // Tested before the state is changed, so at the end of the series the present pattern stays
  // loaded.
  if (!file_exists(next)) {
    end_reached = 1;
    return;
  }
  end_reached = 0;
  vp.Npat = 0;
  vp.Num_file_format = 57;
  vp.current_file_name = next;
  lecture_fichier();
  dessin();
  if (vp.file_infos_window != 0 && rw::window_exists(vp.file_infos_window)) display_file_infos();
  vp.sup = 0;
  vp.peak_search = vp.background_search = false;
  vp.auto_peak_search = vp.auto_background_search = false;
}

void select_hkl_reflexion() {
  std::vector<std::string> labels;
  for (int p = 1; p <= vp.Npat; ++p) labels.push_back(vp.data_file(p).name);
  // click_on_ok carries the outcome: the dialog sets it, and it is cleared below if the label
  // yields no number.
  const std::string chosen = select_hkl_dialog_box(labels);
  if (!vp.click_on_ok) return;
  int number = 0;
  vp.click_on_ok = chosen.size() > 1 && list_values(chosen.substr(1), number) == 0;
  if (!vp.click_on_ok) return;
  int end_reached = 0;
  // plot_another_hkl takes a difference: with scan 2 on screen and "#5" chosen, delta is 3.
  plot_another_hkl(number - vp.num_file_on_screen, end_reached);
}

// Runs until the stop flag is set or plot_another_hkl reports the end of a file series. An action
// other than "stop" or "rewind" goes forward.
void vovudaz(const std::string& action) {
  Hf5_State& st = hf5();
  vp.stop_VOVudaz = false;
  if (action.substr(0, 4) == "stop") {
    st.step = 0;
    return;
  }
  st.step = action.substr(0, 6) == "rewind" ? -1 : 1;
  // A loop already running takes the new direction.
  if (st.running) return;
  st.running = true;
  int end_reached = 0;
  bool first = true;
  while (true) {
    plot_another_hkl(st.step, end_reached);
    if (first) {
      first = false;
      destroy_stop_box();
      vp.tmp_window_2 = rw::create_window("", rw::DRAW_WINDOW, 0.02f, 0.9f, 0.12f, 0.06f);
      // The button only tells the loop: its box goes when the loop ends, not
      // inside the button's own press.
      rw::set_dialog_item(st.stop_items[0], {.kind = rw::DI_PUSH, .label = "Stop VOVudaz",
                                             .change = [](int, rw::Dialog_t&) { vp.stop_VOVudaz = true; }});
      vp.stop_box = rw::dialog_box(st.stop_items, "", vp.tmp_window_2, 0.02f, 0.9f, 0, 0, vp.dialog_box_font, true);
    }
    // Tested before and after the wait, so a press during the pause ends the loop without drawing
    // another scan.
    if (vp.stop_VOVudaz || end_reached != 0) break;
    wait(1.0f);
    if (vp.stop_VOVudaz) break;
  }
  destroy_stop_box();
  // Must be reached on leaving the loop; with running left true, later calls would set the step
  // and draw nothing.
  st.running = false;
}

void proc_stop_vovudaz() {
  destroy_stop_box();
  vp.stop_VOVudaz = true;
}

}  // namespace vantor
