// Machinery shared by the units of the stacking-fault engine: formatted
// message lines, the progress of a long computation, the reciprocal metric
// of a point and small complex helpers.
#pragma once

#include <array>
#include <chrono>  // steady_clock: the progress of a long computation
#include <cmath>   // abs, sqrt
#include <string>
#include <string_view>
#include <utility>  // move

#include "fendral_engine.h"
#include "tlvr_fortran_io.h"

namespace tlvr::fendral::detail {

// Prints the records that the edit descriptors make of the items.
template <class... Args>
void print_formatted(std::string_view format, const Args&... items) {
  engine_print(fortran_io::fmt(format, items...));
}

// |Re z| + |Im z|, the size by which the complex pivots are chosen.
inline double cabs1(Complex z) { return std::abs(z.real()) + std::abs(z.imag()); }

// 1/d^2 of (h, k, l) from the reciprocal metric.
inline double q_squared(const Engine_Data& e, int h, int k, double l) {
  return e.recip_hh * h * h + e.recip_kk * k * k + e.recip_hk * h * k + e.recip_ll * l * l;
}

// The point-group symbol up to its first blank.
inline std::string_view point_group_text(const Engine_Data& e) {
  return std::string_view(e.point_group_symbol).substr(0, static_cast<std::size_t>(Name_Length(e.point_group_symbol, 12)));
}

// point_group_symbol := the symbol blank-padded to the 12 characters of its
// field.
inline void set_point_group_symbol(Engine_Data& e, std::string_view symbol) {
  e.point_group_symbol = std::string(symbol);
  e.point_group_symbol.resize(12, ' ');
}

// The singular-matrix report of the wavefunction solvers: the h, k, l line
// and one line per layer type with its form factor.
void print_point_and_form_factors(const Engine_Data& e, const Layer_Vector& f, int h, int k, double l);

// The crystal wavefunction of the explicit sequence at (h, k, l): the
// sequence sum of the layers' form factors with their pair phases (0 for a
// crystal of less than half a layer). The intensity is |psi|^2 / N.
Complex explicit_wavefunction(Engine_Data& e, const Layer_Vector& f, int h, int k, double l);
// The damping along c of the one uncertainty tensor all transitions share (1
// without one), and a transition's in-plane part (of the row's set-up) times
// its phase and uncertainty along c at l: the stacking matrix's element, or
// with the amplitude of the row the amplitude an explicit sequence carries.
double common_uncertainty_damping(const Engine_Data& e, int h, int k, double l);
Complex along_c(const Engine_Data& e, const Complex& hk_part, int i, int j, int h, int k, double l,
                double common_damping);

// The eight positive nodes of the 16-point Gauss-Legendre rule on [-1, 1],
// smallest first, and their weights.
inline constexpr std::array<double, 8> glq16_nodes = {
    0.0950125098376374401853193, 0.2816035507792589132304605, 0.4580167776572273863424194,
    0.6178762444026437484466718, 0.7554044083550030338951012, 0.8656312023878317438804679,
    0.9445750230732325760779884, 0.9894009349916499325961542};
inline constexpr std::array<double, 8> glq16_weights = {
    0.1894506104550684962853967, 0.1826034150449235888667637, 0.1691565193950025381893121,
    0.1495959888165767320815017, 0.1246289712555338720524763, 0.0951585116824927848099251,
    0.0622535239386478928628438, 0.0271524594117540948517806};

// Halves that may wait on the stack of the adaptive integration.
inline constexpr int aglq16_max_pending = 66;

// AGLQ16 with room for max_pending waiting halves (at most
// aglq16_max_pending); AGLQ16 itself uses them all.
double adaptive_glq16(Engine_Data& e, int h, int k, double l0, double l1, bool& ok, int max_pending);

// sin(theta) of (h, k, l): (lambda / 2) sqrt(1/d^2), at most 1.
inline double sin_theta(const Engine_Data& e, double q2) {
  const double s = e.wavelength / 2.0 * std::sqrt(q2 > 0.0 ? q2 : 0.0);
  return s < 1.0 ? s : 1.0;
}

// (1 + cos^2 2 theta) / 2, the polarisation factor of X-rays, from sin theta.
inline double polarisation_factor(double sin_th) {
  const double cos_2theta = 1.0 - 2.0 * sin_th * sin_th;
  return (1.0 + cos_2theta * cos_2theta) / 2.0;
}

// The nearest integer of x, halves away from zero, as a long long (0 for a
// value that is not a number, the nearest limit beyond the range).
long long nearest_integer(double x);

// The weights of the one-sided spreading of the origin row by the lateral
// size, g(n) = u (r + (1 - r) u sqrt n) with u = 1 / (a n + 1), a the spread
// per point and r the ratio of the two widths (at most 1), as a function of
// a real n, with its slope and a primitive; the sums over many weights are
// taken from the primitive.
struct Origin_Spread_Weights {
  double a = 0.0;
  double r = 1.0;
  double at(double n) const;
  double slope(double n) const;
  double primitive(double n) const;
};

// Counts the steps of a long computation and, once it has taken longer than
// its delay, prints at each further tenth of its steps how far it has come:
// " => Powder pattern: 30 % of the reciprocal rows done (3 of 10)".
class Progress_Report {
 public:
  Progress_Report(std::string what, std::string steps, double delay_seconds, long long total)
      : what_(std::move(what)), steps_(std::move(steps)), delay_(delay_seconds), total_(total),
        start_(std::chrono::steady_clock::now()) {}

  void step_done() {
    ++done_;
    if (total_ <= 0) return;
    const long long tenth = done_ * 10 / total_;
    if (tenth <= reported_tenth_) return;
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start_;
    if (elapsed.count() < delay_) return;
    reported_tenth_ = tenth;
    print_formatted("(A,I3,A,I0,A,I0,A)", " => " + what_ + ":", tenth * 10, " % of the " + steps_ + " done (", done_,
                    " of ", total_, ")");
  }

 private:
  std::string what_, steps_;
  double delay_;
  long long total_;
  long long done_ = 0;
  long long reported_tenth_ = 0;
  std::chrono::steady_clock::time_point start_;
};

// What one read of an interactive answer gave: values, a line that does not
// read as them (the question is asked again), or the end of the answers.
enum class Answer { read, bad, ended };

// Reads list-directed values from input_unit; a bad line leaves the text
// runtime's error state as it was.
template <class... Targets>
Answer read_answer(const Engine_Data& e, Targets&... targets) {
  const fortran_io::Runtime_Error_Kept kept;
  const int status = fortran_io::read_list(e.input_unit, targets...);
  return status == 0 ? Answer::read : status < 0 ? Answer::ended : Answer::bad;
}

// Puts the wavelength back when the scope ends: the symmetry-test limits
// halve it for the duration of the threshold measurement.
class Wavelength_Restorer {
 public:
  explicit Wavelength_Restorer(Engine_Data& e) : e_(e), saved_(e.wavelength) {}
  ~Wavelength_Restorer() { e_.wavelength = saved_; }
  Wavelength_Restorer(const Wavelength_Restorer&) = delete;
  Wavelength_Restorer& operator=(const Wavelength_Restorer&) = delete;

 private:
  Engine_Data& e_;
  double saved_;
};

}  // namespace tlvr::fendral::detail
