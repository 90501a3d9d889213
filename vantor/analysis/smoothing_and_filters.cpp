// Smoothing, Fourier filtering and the derivative of the plotted pattern.
#include "smoothing_and_filters.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <vector>

#include "program_dialogs.h"
#include "command_dispatcher.h"
#include "small_routines.h"
#include "pattern_numerics.h"
#include "menus_and_toolbars.h"
#include "tlvr_fft.h"
#include "tlvr_fortran_io.h"
#include "tlvr_realwin.h"
#include "vantor_kit.h"
#include "vantor_params.h"

namespace vantor {

namespace rw = tlvr::realwin;
namespace fio = tlvr::fortran_io;

namespace {

// Turns the one pattern on screen into a computed curve: smoothed in passes, low-pass filtered or
// differentiated. Each command finds its source through current_pattern, works on a copy of the
// intensities and hands the result to store_computed, which fills the slot after the loaded
// patterns, so the source stays unchanged. Smoothing and filtering first ask for an integer and go
// on only if click_on_ok is set. The filter runs through smooft and realft; smoothing and
// derivative use numeric routines from elsewhere.
void log(const std::string& text) {
  if (vp.log_file) write_log_file(trimmed(text));
}

// The current pattern and its point count when it and the computed slot
// exist; 0 otherwise.
int current_pattern(int& n) {
  // Slot s must exist in each array that store_computed indexes without a test. With Npat 3 that
  // is slot 4, and 0 comes back if the arrays end at 3. Only sigY is tested later, at the write.
  const int p = vp.num_file_on_screen, s = vp.Npat + 1;
  n = 0;
  if (p < 1 || p > vp.nombre_de_points.size() || p > vp.X.columns()) return 0;
  if (s > vp.X.columns() || s > vp.nombre_de_points.size() || s > vp.sigma.size() || s > vp.data_file.size())
    return 0;
  n = std::clamp(vp.nombre_de_points(p), 0, vp.X.rows());
  return n > 0 ? p : 0;
}

// The computed pattern: the x of pattern p, the values, no sigmas.
void store_computed(int p, const std::vector<float>& y, const std::string& name) {
  // The length of y sets the point count, so y must hold one value for each point of pattern p, as
  // the callers' buffers of n values do.
  const int s = vp.Npat + 1, n = static_cast<int>(y.size());
  for (int i = 1; i <= n; ++i) {
    vp.X(i, s) = vp.X(i, p);
    vp.Y(i, s) = y[static_cast<std::size_t>(i - 1)];
    if (s <= vp.sigY.columns()) vp.sigY(i, s) = 0.0f;
  }
  vp.nombre_de_points(s) = n;
  vp.sigma(s) = false;
  vp.data_file(s).name = name;
  vp.sup = 1;
}

std::vector<float> intensities(int p, int n) {
  std::vector<float> y(static_cast<std::size_t>(n));
  for (int i = 1; i <= n; ++i) y[static_cast<std::size_t>(i - 1)] = vp.Y(i, p);
  return y;
}

struct Integer_Row {
  const char* word;
  const char* ending;
  int maximum;
  int width;
};
constexpr std::array<Integer_Row, 3> integer_rows{{{"iterations", " for smoothing procedure:", 100, 200},
                                                    {"excluded regions", " (<10):", 10, 150},
                                                    {"points in window", " for Fourier filtering:", 1000, 200}}};

}  // namespace

// An unknown word leaves value alone and click_on_ok false. Both callers here test that flag, then
// turn down 0 or less themselves.
void dialog_box_enter_integer(const std::string& word, int& value) {
  const std::string w = trimmed(word);
  const Integer_Row* row = nullptr;
  for (const Integer_Row& r : integer_rows)
    if (w == r.word) row = &r;
  vp.click_on_ok = false;
  if (row == nullptr) return;
  std::array<rw::Dialog_t, 4> items;
  rw::set_dialog_item(items[0], {.kind = rw::DI_STATIC, .label = "Number of " + w + row->ending, .x = 5, .y = 10,
                                 .width = 250, .font = vp.bold_font});
  rw::set_dialog_item(items[1], {.kind = rw::DI_EDIT, .text = std::to_string(value), .value = value, .x = 50,
                                 .width = 25, .min = 0, .max = row->maximum, .step = 1});
  rw::set_dialog_item(items[2], {.kind = rw::DI_OK, .label = "OK", .x = 25, .y = 43});
  rw::set_dialog_item(items[3], {.kind = rw::DI_CANCEL, .label = "Cancel", .x = 75, .y = 43});
  const int code = show_dialog(items, "", menu_module().fenetre_principale, 0.3f, 0.3f, row->width);
  // An emptied field reads as 0. Text that is no integer returns early, so value keeps what it had
  // and click_on_ok stays false.
  if (trimmed(items[1].text).empty()) items[1].text = "0";
  if (code == rw::IDOK) {
    int typed = 0;
    fio::Runtime_Error_Kept kept;
    if (fio::read_list(trimmed(items[1].text), typed) != 0) return;
    value = typed;
    vp.click_on_ok = true;
  }
  // Reached after Cancel as well: a value of 250 for iterations comes back as 100 though nothing
  // was accepted.
  value = std::min(value, row->maximum);
}

void calcul_smoothing() {
  int n = 0;
  const int p = current_pattern(n);
  vp.click_on_ok = false;
  if (p == 0) return;
  dialog_box_enter_integer("iterations", vp.nb_iter);
  if (!vp.click_on_ok) return;
  if (vp.nb_iter <= 0) {
    vp.click_on_ok = false;
    return;
  }
  std::vector<float> y = intensities(p, n);
  smoothing_proc(y, n, vp.nb_iter);
  store_computed(p, y, "smoothed_curve");
  vp.sup_comment = (trimmed(vp.data_file(p).name) + " smoothed_curve with " + fio::fmt("(I2)", vp.nb_iter) +
                    " iterations:").substr(0, 128);
  log(std::string(10, ' ') + vp.sup_comment);
}

void calcul_fourier_filtering() {
  // The window is offered again at the next call.
  static int window = 0;
  int n = 0;
  const int p = current_pattern(n);
  vp.click_on_ok = false;
  if (p == 0) return;
  dialog_box_enter_integer("points in window", window);
  if (!vp.click_on_ok) return;
  if (window <= 0) {
    vp.click_on_ok = false;
    return;
  }
  // The pattern fills the first quarter of the buffer and the rest is zero. smooft gets the length
  // 2n, so m is at least 2n + 2 window and the m/2 values it transforms hold the whole pattern and
  // at least window zeros. For n 1000 and window 10, m is 2048; for window 100 it would be 4096,
  // above 4n, and is refused.
  std::vector<float> work(static_cast<std::size_t>(4 * n), 0.0f);
  for (int i = 0; i < n; ++i) work[static_cast<std::size_t>(i)] = vp.Y(i + 1, p);
  if (!smooft(work, 2 * n, static_cast<float>(window), 4 * n)) return;
  std::vector<float> y(static_cast<std::size_t>(n));
  // smooft returns half the filtered signal, so the factor 2 restores the scale.
  for (int i = 0; i < n; ++i) y[static_cast<std::size_t>(i)] = 2.0f * work[static_cast<std::size_t>(i)];
  store_computed(p, y, "Fourier_smoothed_curve");
  vp.sup_comment = (trimmed(vp.data_file(p).name) + " smoothed_curve with a window of " + fio::fmt("(I2)", window) +
                    " points").substr(0, 128);
  log(std::string(10, ' ') + vp.sup_comment);
}

void calcul_derivative() {
  int n = 0;
  const int p = current_pattern(n);
  if (p == 0 || n < 2) return;
  std::vector<float> x(static_cast<std::size_t>(n)), y = intensities(p, n), y2(static_cast<std::size_t>(n)),
      d(static_cast<std::size_t>(n));
  for (int i = 1; i <= n; ++i) x[static_cast<std::size_t>(i - 1)] = vp.X(i, p);
  // The second derivatives come first, because derivee_premiere takes y2 as input.
  derivee_seconde(x, y, n, y2);
  derivee_premiere(x, y, n, d, y2);
  store_computed(p, d, "derivative_curve");
  vp.sup_comment = (trimmed(vp.data_file(p).name) + " derivative_curve").substr(0, 128);
}

bool smooft(std::span<float> y, int n, float pts, int capacity) {
  int m = 2;
  const int nmin = static_cast<int>(static_cast<float>(n) + 2.0f * pts);
  while (m < nmin) m *= 2;
  if (m > capacity || m > static_cast<int>(y.size())) {
    vp.info_box = message_box(" M is too big! ....m = " + fio::fmt("(I6)", m) + "  Maximun: " +
                                  fio::fmt("(I6)", capacity),
                              "Vantor message: ");
    return false;
  }
  // q j^2 is (pts j / m)^2, the part taken off the weight at frequency j. A wider window therefore
  // cuts off sooner, near j = m / pts.
  const double q = (static_cast<double>(pts) / m) * (static_cast<double>(pts) / m);
  for (int i = std::max(n, 0); i < m; ++i) y[static_cast<std::size_t>(i)] = 0.0f;
  const int L = m / 2;
  realft(y, L, 1);
  y[0] = static_cast<float>(y[0] / static_cast<double>(L));
  double f = 1.0;
  // The weight falls as j grows, so once f reaches zero it is not computed again and the remaining
  // pairs are cleared. With pts 10 and m 2048, j = 204 keeps about 0.008 and j = 205 nothing.
  // Dividing by L normalises the pair of transforms up to the factor one half.
  for (int j = 1; j <= L - 1; ++j) {
    const std::size_t k = static_cast<std::size_t>(2 * j);  // y(2j + 1), y(2j + 2) from 1
    if (std::fabs(f) > 1.0e-8) {
      f = std::max(0.0, (1.0 - q * j * j) / L);
      y[k] = static_cast<float>(y[k] * f);
      y[k + 1] = static_cast<float>(y[k + 1] * f);
    } else {
      y[k] = y[k + 1] = 0.0f;
    }
  }
  // The packed form keeps the highest frequency in y[1], outside the loop's pairs. Its weight is
  // 0.75 for pts 1 and zero from pts 2 on.
  y[1] = static_cast<float>(y[1] * std::max(0.0, (1.0 - 0.25 * pts * pts) / L));
  realft(y, L, -1);
  return true;
}

void fourier(std::span<float> data, int nn, int isign) {
  // Data too short for nn pairs of real and imaginary parts is left untouched, without a message.
  if (nn < 1 || data.size() < 2 * static_cast<std::size_t>(nn)) return;
  tlvr::fft::Fft_Interleaved(data, nn, isign);
}

void realft(std::span<float> data, int n, int isign) { tlvr::fft::Fft_Real_Packed(data, n, isign); }

}  // namespace vantor
