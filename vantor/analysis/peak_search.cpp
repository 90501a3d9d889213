// The automatic peak and background search and its detection steps.
#include "peak_search.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <vector>

#include "cw_peak_model.h"
#include "command_dispatcher.h"
#include "small_routines.h"
#include "pattern_numerics.h"
#include "menus_and_toolbars.h"
#include "text_windows.h"
#include "tlvr_fortran_io.h"
#include "tlvr_math_general.h"
#include "tlvr_one_based.h"
#include "tlvr_realwin.h"
#include "vantor_kit.h"
#include "vantor_params.h"

namespace vantor {

namespace fio = tlvr::fortran_io;
namespace rw = tlvr::realwin;

namespace {

constexpr int DARK_GREEN = 32768;  // RGB(0,128,0)
constexpr int MAX_FITTED_PEAKS = 100;
constexpr int MAX_FIT_BACKGROUND = 100;
// The seven-point windows of the detection need this many selected points.
constexpr int FEWEST_POINTS = 7;

const char* const RUN_TITLE = "Vantor message: Automatic peaks search procedure:";
const char* const RESULTS_TITLE = "Vantor message: Automatic peaks search results:";

// Element i (from 1) of a span.
template <class T>
auto& at(std::span<T> a, int i) {
  return a[tlvr::zero_based(i)];
}
template <class T>
auto& at(std::vector<T>& a, int i) {
  return a[tlvr::zero_based(i)];
}

// ---- the result files

class Real_File final : public Search_File {
 public:
  bool open(const std::string& name) override {
    name_ = name;
    out_.open(name, std::ios::binary | std::ios::trunc);
    return out_.is_open();
  }
  bool write_line(const std::string& text) override {
    out_ << text << '\n';
    return static_cast<bool>(out_);
  }
  bool close() override {
    out_.flush();
    const bool good = static_cast<bool>(out_);
    out_.close();
    return good && !out_.fail();
  }

 private:
  std::string name_;
  std::ofstream out_;
};

std::function<std::unique_ptr<Search_File>()>& file_maker() {
  static std::function<std::unique_ptr<Search_File>()> maker;
  return maker;
}

std::unique_ptr<Search_File> new_file() {
  if (file_maker()) return file_maker()();
  return std::make_unique<Real_File>();
}

// Writes the lines as `name`; on a failure the box of that failure and
// false. A file left half written is removed, so that no truncated result
// stands under the result's name.
bool write_result_file(const std::string& name, const std::vector<std::string>& lines, const std::string& open_text,
                       const std::string& write_text) {
  std::unique_ptr<Search_File> file = new_file();
  if (!file->open(name)) {
    vp.info_box = message_box(open_text, RUN_TITLE);
    return false;
  }
  bool good = true;
  for (const std::string& l : lines) {
    if (!file->write_line(l)) {
      good = false;
      break;
    }
  }
  good = file->close() && good;
  if (good) return true;
  std::error_code ignored;
  std::filesystem::remove(name, ignored);
  vp.info_box = message_box(write_text, RUN_TITLE);
  return false;
}

// ---- the result pattern

// Appends the k points (xs, ys) as the pattern after the loaded ones; false
// (nothing appended) when the store has no slot or too few points for it.
bool append_result(std::span<const float> xs, std::span<const float> ys, int k, const std::string& name,
                   const std::string* path, int marker, float size, int style) {
  const int slot = vp.Npat + 1;
  if (slot > vp.X.columns() || slot > vp.nombre_de_points.size() || k > vp.X.rows() ||
      k > static_cast<int>(std::min(xs.size(), ys.size())))
    return false;
  vp.sup = 0;
  vp.Npat = slot;
  for (int i = 1; i <= k; ++i) {
    vp.X(i, slot) = at(xs, i);
    vp.Y(i, slot) = at(ys, i);
  }
  vp.nombre_de_points(slot) = k;
  vp.data_file(slot).format = 1;
  vp.data_file(slot).name = name;
  if (path) vp.data_file(slot).path = *path;
  vp.trace_pattern(slot) = true;
  if (slot <= vp.sigma.size()) vp.sigma(slot) = false;
  Pattern_Features_Type& f = vp.set_pattern(slot);
  f.color = DARK_GREEN;
  f.marker = marker;
  f.size = size;
  f.style = style;
  return true;
}

void release_results_of_last_run() {
  vp.position_pic.release();
  vp.intensite_pic.release();
  vp.background_pic.release();
  vp.background_X.clear();
  vp.background_Y.clear();
}

void release_background() {
  vp.background_X.clear();
  vp.background_X.shrink_to_fit();
  vp.background_Y.clear();
  vp.background_Y.shrink_to_fit();
}

// The wavelengths of the anode of a doublet search (modes 2 to 5).
const std::array<float, 2>& anode(int mode) {
  switch (mode) {
    case 3: return vp.wave_mo_Ka;
    case 4: return vp.wave_co_Ka;
    case 5: return vp.wave_fe_Ka;
    default: return vp.wave_cu_Ka;
  }
}

// The start values of the profile fit of the count peaks found over
// first..last, with nb background points.
void prepare_fit(float first, float last, int count, int nb) {
  Cwl_Fit_Data& f = cwl_fit;
  const bool doublet = vp.peak_search_jobtyp != 1;
  f.Ang_init = first;
  f.Ang_fin = last;
  // The background points of the fit: the two ends, or the lowest of each
  // complete group of five.
  std::vector<float> bx, by;
  if (nb <= 10) {
    bx = {vp.background_X.front(), vp.background_X[tlvr::zero_based(nb)]};
    by = {vp.background_Y.front(), vp.background_Y[tlvr::zero_based(nb)]};
  } else {
    for (int g = 0; (g + 1) * 5 <= nb && static_cast<int>(bx.size()) < MAX_FIT_BACKGROUND; ++g) {
      int low = g * 5;
      for (int j = g * 5 + 1; j < g * 5 + 5; ++j)
        if (vp.background_Y[static_cast<std::size_t>(j)] < vp.background_Y[static_cast<std::size_t>(low)]) low = j;
      bx.push_back(vp.background_X[static_cast<std::size_t>(low)]);
      by.push_back(vp.background_Y[static_cast<std::size_t>(low)]);
    }
  }
  const int n_ba = static_cast<int>(bx.size());
  f.Nbac = n_ba;
  for (int j = 1; j <= n_ba; ++j) f.bg_pos(j) = tlvr::at1(bx, j);
  std::vector<float> pv = {doublet ? 0.5f : 0.0f, 0.0f, 0.0f, 0.2f, -0.1f, 0.2f, 0.0f, 0.1f, 0.0f};
  std::vector<int> code(9, 0);
  for (int j = 0; j < n_ba; ++j) {
    pv.push_back(by[static_cast<std::size_t>(j)]);
    code.push_back(0);
  }
  for (int k = 1; k <= count; ++k) {
    pv.insert(pv.end(), {vp.position_pic(k), vp.intensite_pic(k) - vp.background_pic(k), 0.0f, 0.0f});
    code.insert(code.end(), {0, 1, 0, 0});
  }
  // The whole vector anew: the parameters of the search, nothing of before.
  auto& params = f.cwl_params;
  params.pv.assign(params.pv.size(), 0.0f);
  params.code.assign(params.code.size(), 0);
  params.np = std::min(static_cast<int>(pv.size()), static_cast<int>(params.pv.size()));
  for (int j = 1; j <= params.np; ++j) {
    tlvr::at1(params.pv, j) = tlvr::at1(pv, j);
    tlvr::at1(params.code, j) = static_cast<std::int16_t>(tlvr::at1(code, j));
  }
  f.Npeak = count;
  vp.npeak = count;
  f.Jobt = doublet ? 1 : 2;
  if (doublet) {
    f.Lambda1 = anode(vp.peak_search_jobtyp)[0];
    f.Lambda2 = anode(vp.peak_search_jobtyp)[1];
    f.lambda_ratio = f.Lambda2 / f.Lambda1;
  } else {
    f.lambda_ratio = 1.0f;
  }
  f.Cont = 0;
  f.Inte = 0;
}

// The derivative swing of the maximum between i and i + 1 (d(i) > 0 >
// d(i + 1)): the rise walked back, less the fall walked forward; the end
// points are compared but never taken.
double swing(std::span<const float> d, int m, int i) {
  float rise = at(d, i);
  for (int k = i - 1; k >= 2 && at(d, k) > rise; --k) rise = at(d, k);
  float fall = at(d, i + 1);
  for (int k = i + 2; k <= m - 1 && at(d, k) < fall; ++k) fall = at(d, k);
  return static_cast<double>(rise) - static_cast<double>(fall);
}

void not_enough_points() {
  const std::string title =
      std::string("Vantor message: ") + (vp.peak_search ? "Peak search procedure:" : "Background points search procedure");
  vp.info_box = message_box(
      "! Not enough data points to determine correctly background points !\n"
      "   ==> Increase number of data points or change the background threshold",
      title);
}

}  // namespace

void set_search_file_maker(std::function<std::unique_ptr<Search_File>()> maker) { file_maker() = std::move(maker); }

// ---- detection

void recherche_du_bruit_de_fond(std::span<const float> x, std::span<const float> y, int n, std::span<const float> d,
                                int md, int& nb) {
  const int intervals = nb;
  vp.background_X.clear();
  vp.background_Y.clear();
  nb = 0;
  if (n >= 3 && intervals >= 1 && md >= 3 && md >= 2 * (n - 1)) {
    float jump = -1.0e30f;
    for (int k = 2; k <= md - 1; ++k) jump = std::max(jump, std::fabs(at(d, k - 1) - at(d, k + 1)));
    const float limit = jump * vp.background_critere;
    const float first = at(x, 1);
    const float width = (at(x, n) - first) / static_cast<float>(intervals);
    int p = 2;
    for (int k = 1; k <= intervals; ++k) {
      const float end = first + static_cast<float>(k) * width;
      float lowest = 1.0e30f;
      int q = 0;
      int j = p;
      for (; j <= n - 1 && at(x, j) < end; ++j) {
        if (at(y, j) < lowest) {
          lowest = at(y, j);
          q = j;
        }
      }
      // The next interval starts where this one ended; points already read
      // are never read again, so no point can be taken twice.
      p = j;
      if (q == 0) continue;  // no data point in this interval
      const float a = at(d, 2 * q - 2), b = at(d, 2 * q - 1), c = at(d, 2 * q);
      if (std::max({a, b, c}) - std::min({a, b, c}) >= limit) continue;
      if (!vp.background_X.empty() && !(at(x, q) > vp.background_X.back())) continue;
      const double mean = (static_cast<double>(at(y, q - 1)) + at(y, q) + at(y, q + 1)) / 3.0;
      vp.background_X.push_back(at(x, q));
      vp.background_Y.push_back(static_cast<float>(mean));
    }
    nb = static_cast<int>(vp.background_X.size());
  }
  if (nb < 2) not_enough_points();
}

void new_recherche_de_pics(std::span<const float> x, std::span<const float> y, std::span<const float> d,
                           std::span<const float> s, int m, int& count, int nb) {
  count = 0;
  const int room = std::min(vp.position_pic.size(), vp.intensite_pic.size());
  if (m < 7 || room < 1) return;
  auto add = [&](float position, float height) {
    if (count >= room) return;
    ++count;
    vp.position_pic(count) = position;
    vp.intensite_pic(count) = height;
  };
  auto is_maximum = [&](int i) { return at(d, i) > 0.0f && at(d, i + 1) < 0.0f; };
  // Peaks: the derivative crosses zero downward with a swing above
  // peak_critere of the largest swing.
  double largest = -1.0e30;
  for (int i = 2; i <= m - 2; ++i)
    if (is_maximum(i)) largest = std::max(largest, swing(d, m, i));
  const double threshold = largest * vp.peak_critere;
  for (int i = 2; i <= m - 2; ++i) {
    if (!is_maximum(i) || !(swing(d, m, i) > threshold)) continue;
    const double x0 = at(x, i), x1 = at(x, i + 1), d0 = at(d, i), d1 = at(d, i + 1);
    const double p = x0 - d0 * (x1 - x0) / (d1 - d0);
    const double h = at(y, i) + (static_cast<double>(at(y, i + 1)) - at(y, i)) * (p - x0) / (x1 - x0);
    add(static_cast<float>(p), static_cast<float>(h));
  }
  // Noise of the derivative: its largest range over seven grid points at the
  // background points.
  double noise = -1.0e30;
  for (int j = 1; j <= nb && j <= static_cast<int>(vp.background_X.size()); ++j) {
    int k = m - 3;
    for (int g = 4; g <= m - 3; ++g) {
      if (at(x, g) > vp.background_X[tlvr::zero_based(j)]) {
        k = g;
        break;
      }
    }
    float lo = at(d, k - 3), hi = lo;
    for (int g = k - 2; g <= k + 3; ++g) {
      lo = std::min(lo, at(d, g));
      hi = std::max(hi, at(d, g));
    }
    noise = std::max(noise, static_cast<double>(hi) - lo);
  }
  const double shoulder = noise * vp.shoulder_critere;
  // Shoulders on the falling side: a hump of the negative derivative.
  for (int i = 4; i <= m - 3; ++i) {
    if (!(at(d, i) < 0.0f)) continue;
    if (!(at(d, i - 3) < at(d, i - 2) && at(d, i - 2) < at(d, i - 1) && at(d, i - 1) < at(d, i) &&
          at(d, i) > at(d, i + 1) && at(d, i + 1) > at(d, i + 2) && at(d, i + 2) > at(d, i + 3)))
      continue;
    int k = i;
    while (k <= m - 3 && at(d, k + 1) <= at(d, k)) ++k;
    if (!(std::fabs(static_cast<double>(at(d, k)) - at(d, i)) > shoulder)) continue;
    int j = i;
    while (j <= m - 3 && at(s, j + 1) <= at(s, j)) ++j;
    add(at(x, j), at(y, j));
  }
  // Shoulders on the rising side: a dip of the positive derivative.
  for (int i = 4; i <= m - 3; ++i) {
    if (!(at(d, i) > 0.0f)) continue;
    if (!(at(d, i - 3) > at(d, i - 2) && at(d, i - 2) > at(d, i - 1) && at(d, i - 1) > at(d, i) &&
          at(d, i) < at(d, i + 1) && at(d, i + 1) < at(d, i + 2) && at(d, i + 2) < at(d, i + 3)))
      continue;
    int k = i;
    while (k >= 4 && at(d, k - 1) >= at(d, k)) --k;
    if (!(std::fabs(static_cast<double>(at(d, k)) - at(d, i)) > shoulder)) continue;
    int j = i;
    while (j >= 4 && at(s, j - 1) <= at(s, j)) --j;
    add(at(x, j), at(y, j));
  }
  classement_par_ordre_croissant(vp.position_pic.data(), vp.intensite_pic.data(), count);
}

void bruit_de_fond_pic(int count, int nb) {
  nb = std::min({nb, static_cast<int>(vp.background_X.size()), static_cast<int>(vp.background_Y.size())});
  count = std::min(count, vp.background_pic.size());
  std::vector<float> y2(static_cast<std::size_t>(std::max(nb, 0)));
  if (nb >= 2) derivee_seconde(vp.background_X, vp.background_Y, nb, y2);
  for (int k = 1; k <= count; ++k) {
    const float p = vp.position_pic(k);
    if (nb < 2) {
      vp.background_pic(k) = -1.0f;
      continue;
    }
    // Before the first and after the last background point (the first and
    // last points of a range are never background points) the background
    // goes on along the line of the spline's end slope to the ends of the
    // range: a peak there has the background that line gives.
    float b = vp.background_Y.front();
    tlvr::math_general::splint_lines_outside(vp.background_X, vp.background_Y, y2, nb, p, b);
    vp.background_pic(k) = b;
  }
}

void verif_intensite(std::span<const float> x, std::span<const float> y, int n, int& count) {
  count = std::min({count, vp.position_pic.size(), vp.intensite_pic.size(), vp.background_pic.size()});
  int kept = 0;
  for (int p = 1; p <= count; ++p) {
    const float position = vp.position_pic(p), background = vp.background_pic(p);
    bool keep = false;
    if (background >= 0.0f) {
      if (n >= 6) {
        int k = n - 1;
        for (int g = 4; g <= n - 2; ++g) {
          if (at(x, g) > position) {
            k = g;
            break;
          }
        }
        --k;
        const double level = (1.0 + static_cast<double>(vp.peak_critere)) * background;
        keep = true;
        for (int g = k - 2; g <= k + 2; ++g) keep = keep && at(y, g) > level;
      }
    } else {
      write_peaks_window_line(fio::fmt("(A,F15.5,A)", "  X= ", position, " :   >> negative background value !"));
    }
    if (!keep) continue;
    ++kept;
    vp.position_pic(kept) = position;
    vp.intensite_pic(kept) = vp.intensite_pic(p);
    vp.background_pic(kept) = background;
  }
  count = kept;
}

void search_doublets(int& count) {
  double ratio = 0.0;
  switch (vp.peak_search_jobtyp) {
    case 2: ratio = 1.0025; break;
    case 3: ratio = 1.006; break;
    case 4:
    case 5: ratio = 1.0022; break;
    default: return;
  }
  count = std::min({count, vp.position_pic.size(), vp.intensite_pic.size(), vp.background_pic.size()});
  if (count < 2) return;
  const std::vector<float> pos(vp.position_pic.data().begin(), vp.position_pic.data().begin() + count);
  const std::vector<float> top(vp.intensite_pic.data().begin(), vp.intensite_pic.data().begin() + count);
  const std::vector<float> bg(vp.background_pic.data().begin(), vp.background_pic.data().begin() + count);
  constexpr double PI = 3.14159265358979323846;
  int kept = 1;
  for (std::size_t i = 1; i < pos.size(); ++i) {
    const double sines = std::sin(PI * pos[i] / 360.0) / std::sin(PI * pos[i - 1] / 360.0);
    const double heights = (static_cast<double>(top[i]) - bg[i]) / (static_cast<double>(top[i - 1]) - bg[i - 1]);
    if (std::fabs(sines - ratio) < 0.005 && std::fabs(heights - 0.5) < 0.2) continue;
    ++kept;
    vp.position_pic(kept) = pos[i];
    vp.intensite_pic(kept) = top[i];
    vp.background_pic(kept) = bg[i];
  }
  count = kept;
}

// ---- the run

void automatic_search() {
  release_results_of_last_run();
  const bool profile = vp.prof_fit_type.Pradex && vp.Npat >= 3;
  const int cur = profile ? 3 : vp.num_file_on_screen;
  if (cur < 1 || cur > vp.X.columns() || cur > vp.nombre_de_points.size() || cur > vp.data_file.size()) {
    vp.peak_search = false;
    return;
  }
  const int total = std::clamp(vp.nombre_de_points(cur), 0, vp.X.rows());

  // The selected points: those of the plotted x range, both limits included.
  std::vector<float> xdom, ydom;
  xdom.reserve(static_cast<std::size_t>(total));
  ydom.reserve(static_cast<std::size_t>(total));
  for (int i = 1; i <= total; ++i) {
    const double x = vp.X(i, cur);
    if (x >= vp.borne_inf_x && x <= vp.borne_sup_x) {
      xdom.push_back(x);
      ydom.push_back(vp.Y(i, cur));
    }
  }
  const int n = static_cast<int>(xdom.size());

  // An engine profile: the difference curve raised so that its zero lies at
  // the lowest observed value.
  float shift = 0.0f;
  if (profile) {
    const int n1 = std::clamp(vp.nombre_de_points(1), 0, vp.Y.rows());
    float lowest = 1.0e30f;
    for (int i = 1; i <= n1; ++i) lowest = std::min(lowest, static_cast<float>(vp.Y(i, 1)));
    shift = (n1 > 0 ? lowest : 0.0f) + vp.PRF_decalage_difference;
    vp.difference_shift = shift;
    for (float& v : ydom) v += shift;
  }

  vp.position_pic.allocate(n);
  vp.intensite_pic.allocate(n);
  int nb = static_cast<int>(std::sqrt(static_cast<double>(n)));

  // Too few points for the seven-point windows: the search ends as one that
  // found too few background points.
  auto stop_without_background = [&] {
    release_background();
    vp.selected_points_number = 0;
    vp.peak_search = false;
    // Nothing was appended: the next search must not drop a pattern.
    vp.background_search = false;
  };
  if (n < FEWEST_POINTS) {
    not_enough_points();
    stop_without_background();
    return;
  }

  if (vp.X_space == 3) classement_par_ordre_croissant(xdom, ydom, n);

  // Resampling on the grid of half the mean step.
  std::vector<float> y2(static_cast<std::size_t>(n));
  derivee_seconde(xdom, ydom, n, y2);
  const double h = 0.5 * (static_cast<double>(xdom.back()) - xdom.front()) / (n - 1);
  vp.step = static_cast<float>(h);
  const int m = 2 * n - 1;
  std::vector<float> x_inter(static_cast<std::size_t>(m)), y_inter(static_cast<std::size_t>(m));
  for (int i = 1; i <= m - 1; ++i) {
    const float t = static_cast<float>(xdom.front() + (i - 1) * h);
    float v = i > 1 ? at(y_inter, i - 1) : ydom.front();
    splint(xdom, ydom, y2, n, t, v);
    at(x_inter, i) = t;
    at(y_inter, i) = v;
  }
  at(x_inter, m) = xdom.back();
  at(y_inter, m) = ydom.back();

  // The smoothed derivative on m - 1 grid points.
  y2.assign(static_cast<std::size_t>(m), 0.0f);
  derivee_seconde(x_inter, y_inter, m, y2);
  std::vector<float> y1(static_cast<std::size_t>(m - 1));
  derivee_premiere(x_inter, y_inter, m - 1, y1, y2);
  smoothing_proc(y1, m - 1, vp.nb_iter);

  recherche_du_bruit_de_fond(xdom, ydom, n, y1, m - 1, nb);
  if (nb < 2) {
    stop_without_background();
    return;
  }

  // "background.xy", in the frame of the searched curve.
  const int format = vp.data_file(cur).format;
  std::vector<std::string> lines = {"! Data file: " + trimmed(vp.data_file(cur).path),
                                    "! Format:    " + fio::fmt("(I4)", format), "! position      background_value"};
  for (int i = 1; i <= nb; ++i)
    lines.push_back(fio::fmt("(2F15.5)", at(vp.background_X, i), at(vp.background_Y, i) - shift));
  if (!write_result_file("background.xy", lines,
                         " Problem opening the 'background.xy' file: please check file properties. ",
                         " Problem writing in the 'background.xy' file: please check file properties ! ")) {
    release_background();
    vp.peak_search = vp.background_search = false;
    return;
  }

  if (vp.background_search || !vp.peak_search) {
    // Background mode: the points stay for the background commands.
    if (profile)
      for (float& v : vp.background_Y) v -= shift;
    write_background_window(nb);
    append_result(vp.background_X, vp.background_Y, nb, "background", nullptr, 5, 3.0f, 1);
    return;
  }
  write_background_window(nb);

  smoothing_proc(y2, m - 1, vp.nb_iter);
  int count = 0;
  new_recherche_de_pics(x_inter, y_inter, y1, y2, m - 1, count, nb);
  if (count > 0) {
    vp.background_pic.allocate(count);
    bruit_de_fond_pic(count, nb);
    if (profile) verif_intensite(xdom, ydom, n, count);
    else verif_intensite(x_inter, y_inter, m - 1, count);
    if (vp.peak_search_jobtyp >= 2 && vp.peak_search_jobtyp <= 5) search_doublets(count);
  }

  if (count == 0) {
    vp.info_box = message_box(" ! No peak detected !", RESULTS_TITLE);
    vp.sup = 0;
    vp.peak_search = false;
    if (vp.peaks_window != 0 && rw::window_exists(vp.peaks_window)) rw::destroy_window(vp.peaks_window);
    vp.peaks_window = 0;
    release_background();
    vp.selected_points_number = 0;
    return;
  }

  if (vp.X_space == 3)
    classement_par_ordre_croissant(vp.position_pic.data(), vp.intensite_pic.data(), count, {},
                                   vp.background_pic.data());

  lines = {"! " + trimmed(vp.data_file(cur).name), "! peak_position   peak_intensity   background"};
  for (int k = 1; k <= count; ++k)
    lines.push_back(fio::fmt("(3F15.5)", vp.position_pic(k), vp.intensite_pic(k), vp.background_pic(k)));
  if (!write_result_file("peak.aps", lines,
                         " Problem opening the 'peak.aps' file: please check the file properties. ",
                         " Problem writing in the 'peak.xy' file. Please check the file properties ! ")) {
    release_background();
    vp.peak_search = vp.background_search = false;
    return;
  }

  if (profile) {
    for (int k = 1; k <= count; ++k) {
      vp.intensite_pic(k) -= shift;
      vp.background_pic(k) -= shift;
    }
  }
  std::string path = trimmed(vp.data_directory) + "peak.aps";
  if (path.size() > 256) path.resize(256);
  append_result(vp.position_pic.data(), vp.intensite_pic.data(), count, "peaks.aps", &path, 1, 0.0f, 4);

  write_peaks_window(count);
  vp.info_box = message_box(fio::fmt("(I3)", count) + " peaks have been found", RESULTS_TITLE);

  if (count > MAX_FITTED_PEAKS) {
    vp.info_box =
        message_box("! Number of peaks is greater than 100: automatic fit will not be allowed !", "Vantor Warning !");
    set_menu_state(612, rw::MF_GRAYED);
    if (rw::Toolbar_Item* b = toolbar_button(menu_module().powder_toolbar, 612))
      rw::update_toolbar_item(*b, rw::TBSTATE_HIDDEN);
    return;
  }

  prepare_fit(xdom.front(), xdom.back(), count, nb);
  release_background();
  vp.selected_points_number = count;
}

}  // namespace vantor
