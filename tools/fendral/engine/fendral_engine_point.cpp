// The interactive report of one reciprocal point: its angle and spacing, the
// form factor of every layer type, the wavefunctions the intensity is formed
// from, and the intensity, point after point until the user declines.
#include <cmath>  // sqrt, asin
#include <string>

#include "fendral_engine.h"
#include "fendral_engine_internal.h"
#include "tlvr_fortran_io.h"

namespace tlvr::fendral {

using detail::Answer;
using detail::print_formatted;
using detail::read_answer;

namespace {

// Electron points this close to the origin are refused.
constexpr double electron_origin_q2 = 1.0e-4;

// One requested point: h and k are whole numbers, l is real. q2 is 1/d squared, filled in by
// ask_point, and counts as accepted only when that returns Point_Answer::point.
struct Point {
  int h = 0, k = 0;
  double l = 0.0;
  double q2 = 0.0;
};

enum class Point_Answer { point, negative_spacing, ended };

// Asks for a point until one inside the limiting sphere (and away from the
// origin for electrons) is read.
Point_Answer ask_point(const Engine_Data& e, Point& p) {
  // The sine of half the scattering angle is wavelength * sqrt(q2) / 2 and cannot exceed 1, which
  // caps q2 at 4 / wavelength squared. With a wavelength of 2 the cap is 1, so a spacing d below 1
  // is asked for again.
  const double q2_max = 4.0 / (e.wavelength * e.wavelength);
  while (true) {
    engine_print(" Enter h, k, l : ");
    const Answer a = read_answer(e, p.h, p.k, p.l);
    if (a == Answer::ended) return Point_Answer::ended;
    if (a == Answer::bad) continue;
    if (e.echo_input) print_formatted("(1X,2I3,G12.5)", p.h, p.k, p.l);
    p.q2 = detail::q_squared(e, p.h, p.k, p.l);
    // Tested before the upper bound, because a negative q2 would pass that test and reach the
    // square root in POINT. It ends the dialogue instead of prompting again.
    if (p.q2 < 0.0) {
      print_formatted("(1X,A,G12.5)", "ERROR: In POINT(), 1/d**2 = ", p.q2);
      return Point_Answer::negative_spacing;
    }
    if (p.q2 > q2_max) {
      print_formatted("(1X,2I3,G12.5,A)", p.h, p.k, p.l, " exceeds 180 degree scattering angle!");
      engine_print(" Re-enter. . . ");
      continue;
    }
    // Equality counts as too close: q2 = 1e-4, a spacing of 100, is refused. Other radiations may
    // be given 0 0 0.
    if (p.h == 0 && p.k == 0 && e.radiation_type == radiation_electron && p.q2 <= electron_origin_q2) {
      engine_print(" Cannot integrate across the origin for electron radiation");
      engine_print(" Re-enter. . .");
      continue;
    }
    return Point_Answer::point;
  }
}

void print_complex_line(std::string_view name, int t, Complex z) {
  print_formatted("(1X,A,I2,A,G14.7,A,G14.7,A)", name, t, ") = (", z.real(), ",", z.imag(), ")");
}

}  // namespace

// ok turns false only for a negative 1/d squared. End of input, a declined repeat and a failed
// solve or intensity all return with it still true.
void POINT(Engine_Data& e, bool& ok) {
  ok = true;
  while (true) {
    engine_print(" ");
    Point p;
    const Point_Answer asked = ask_point(e, p);
    if (asked == Point_Answer::ended) return;
    if (asked == Point_Answer::negative_spacing) {
      ok = false;
      return;
    }
    // The numbers of the point-intensity path, step by step.
    Row_Setup(e, p.h, p.k);
    Layer_Vector f{}, psi{};
    Layer_Form_Factors(e, f, p.q2, p.l);
    Complex crystal{};
    if (e.statistical_stacking) {
      Build_Stacking_Matrix(e, p.h, p.k, p.l);
      bool solved = false;
      // GET_S receives psi already filled with -f, while GET_S2 receives it still zero.
      if (e.infinite_thickness) {
        for (int t = 1; t <= e.layer_type_count; ++t) psi[static_cast<std::size_t>(t - 1)] = -f[static_cast<std::size_t>(t - 1)];
        solved = GET_S(e, f, psi, p.h, p.k, p.l);
      } else {
        solved = GET_S2(e, f, psi, p.h, p.k, p.l);
      }
      if (!solved) return;
    } else {
      crystal = detail::explicit_wavefunction(e, f, p.h, p.k, p.l);
    }
    // The numbers are worked out before the first report line, so a failure here or in the solve
    // leaves no half-printed point. A local flag takes the verdict of PNTINT, which keeps it apart
    // from ok.
    bool point_ok = true;
    const double intensity = PNTINT(e, p.h, p.k, p.l, point_ok);
    if (!point_ok) return;

    const double spacing = std::sqrt(p.q2);
    print_formatted("(1X,A,G12.5,A)", "2theta = ", 2.0 * e.rad_to_deg * std::asin(detail::sin_theta(e, p.q2)),
                    " degrees");
    // At 0 0 0 there is no finite spacing, so the d line is dropped rather than divided by zero;
    // 1/d is still printed, as 0.
    if (p.q2 > 0.0) print_formatted("(1X,A,G12.5)", "d = ", 1.0 / spacing);
    print_formatted("(1X,A,G12.5)", "1/d = ", spacing);
    engine_print("");
    engine_print(" Layer scattering factors");
    for (int t = 1; t <= e.layer_type_count; ++t) print_complex_line("f(", t, f[static_cast<std::size_t>(t - 1)]);
    engine_print("");
    if (e.statistical_stacking) {
      engine_print(" Average scattered wavefunctions");
      for (int t = 1; t <= e.layer_type_count; ++t) print_complex_line("psi(", t, psi[static_cast<std::size_t>(t - 1)]);
    } else {
      engine_print(" Crystal wavefunction");
      print_formatted("(1X,A,G14.7,A,G14.7,A)", "psi = (", crystal.real(), ",", crystal.imag(), ")");
    }
    engine_print("");
    print_formatted("(1X,A,2I3,G12.5,A,G14.7)", "Intensity at ", p.h, p.k, p.l, " = ", intensity);

    engine_print("Another point? (y/n)");
    std::string reply;
    const fortran_io::Runtime_Error_Kept kept;
    if (fortran_io::read_record(e.input_unit, reply) != 0) return;
    // Only the first character decides: "yes" goes on, while an empty line or a reply with a
    // leading blank ends the report.
    if (reply.empty() || (reply[0] != 'y' && reply[0] != 'Y')) return;
  }
}

}  // namespace tlvr::fendral
