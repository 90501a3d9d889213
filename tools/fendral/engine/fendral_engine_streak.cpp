// The intensity along one reciprocal row: the streak file, one line per l
// step, and the interactive integration of an interval of l. Both read their
// answers from input_unit, so that they also run from a file of answers.
#include <algorithm>  // max, min
#include <cmath>      // sqrt, sin, asin
#include <string>
#include <string_view>
#include <vector>

#include "fendral_engine.h"
#include "fendral_engine_internal.h"
#include "tlvr_fortran_io.h"

namespace tlvr::fendral {

using detail::Answer;
using detail::nearest_integer;
using detail::print_formatted;
using detail::read_answer;

namespace {

// The angular step of the interactive integration, in degrees of theta.
constexpr double integration_step_degrees = 0.001;

// One piece of an interval reduced to l >= 0: the row and its limits.
struct Row_Piece {
  // A piece mirrored from negative l holds both indices negated, so h and k here can differ in
  // sign from the ones entered. The limits keep 0 <= lower <= upper.
  int h, k;
  double lower, upper;
};

void print_beyond_180(int h, int k, double l) {
  print_formatted("(1X,2I3,F10.4,A)", h, k, l, " exceeds 180 degree scattering angle!");
}

// Closes the streak file with its report; false when it cannot be closed.
bool close_streak_file(std::string_view file_name) {
  const std::string name(file_name);
  if (fortran_io::close_unit(streak_unit) == 0) {
    engine_print(" => Streak data file, '" + name + "' WRITTEN TO DISK.");
    return true;
  }
  fortran_io::init_err_fortran_io();
  engine_print(" => Unable to close streak data file '" + name + "'");
  return false;
}

// Asks for an integer until one is read; false at the end of the answers.
bool read_choice(const Engine_Data& e, const std::vector<std::string_view>& question, int& answer) {
  // An unreadable answer repeats the whole question. On false the caller must not use the answer.
  while (true) {
    for (std::string_view line : question) engine_print(line);
    const Answer a = read_answer(e, answer);
    if (a == Answer::ended) return false;
    if (a == Answer::bad) continue;
    if (e.echo_input) print_formatted("(I3)", answer);
    return true;
  }
}

// The integral of one piece, stepped in theta by the integration step.
double integrate_piece(Engine_Data& e, Streak_Integrator integrate, const Row_Piece& piece, bool& ok) {
  const int h = piece.h, k = piece.k;
  // The setup belongs to one row, and the two pieces of an interval across l = 0 lie on different
  // rows, so it is repeated for each piece before integrate is called.
  Row_Setup(e, h, k);
  const double q2hk = detail::q_squared(e, h, k, 0.0);
  // The angle grows with l only for l >= 0, which is why the pieces are reduced first. The limits
  // must lie within q = 2 / wavelength, or asin has no value.
  auto theta_at = [&](double l) { return std::asin(detail::sin_theta(e, q2hk + e.recip_ll * l * l)); };
  const double step = integration_step_degrees * e.deg_to_rad;
  const double theta_a = theta_at(piece.lower), theta_b = theta_at(piece.upper);
  // A span of 2.3 steps gives 3, the last one 0.3 wide. A span of 2.6 gives 4: the third already
  // ends at theta_b, and the fourth gets d = -0.4 step, which leads back to theta_b and adds an
  // interval of practically no width.
  const long long steps = nearest_integer((theta_b - 1.0e-14 - theta_a) / step + 1.0);
  double sum = 0.0, lower = piece.lower;
  for (long long i = 0; i < steps; ++i) {
    const double t = theta_a + static_cast<double>(i) * step;
    const double d = std::min(step, theta_b - t);
    const double s = 2.0 * std::sin(t + d) / e.wavelength;
    // Inverts theta_at: s is the length of q at the end of the step, and taking off the h, k part
    // leaves recip_ll * l * l. The inner max keeps rounding near l = 0 from giving a negative
    // root, the outer one keeps the limits from running backwards.
    const double upper = std::max(lower, std::sqrt(std::max(0.0, (s * s - q2hk) / e.recip_ll)));
    double intensity = integrate(e, h, k, lower, upper, ok);
    // The sum is partial here, so the caller has to look at ok before using it.
    if (!ok) return sum;
    // The factor is taken once, at the middle angle of the step, as it hardly changes over 0.001
    // degrees.
    if (e.radiation_type == radiation_xray) intensity *= detail::polarisation_factor(std::sin(t + d / 2.0));
    sum += intensity;
    lower = upper;
  }
  return sum;
}

}  // namespace

// Picks the name, opens the unit and asks for the quadrature, then hands the open unit to
// Write_Streak, which closes it on each of its ways out. If the answers end at the question, ok
// stays as it was.
void Open_Streak_File(Engine_Data& e, std::string_view input_name, std::string& file_name,
                      std::string_view extension, bool& ok) {
  file_name = Unique_Output_Name(e, Output_Root(input_name), extension, ok, e.replace_files);
  if (!ok) return;
  const int status = fortran_io::open_unit(streak_unit, file_name, fortran_io::Open_Mode::write,
                                           fortran_io::File_Status::new_file);
  if (status != 0) {
    fortran_io::init_err_fortran_io();
    engine_print("Problems opening output file " + file_name);
    print_formatted("(A,I0)", "IOSTAT = ", status);
    ok = false;
    return;
  }
  int answer = 0;
  if (!read_choice(e, {"", "Enter 1 for adaptive quadrature: "}, answer)) {
    fortran_io::close_unit(streak_unit);
    return;
  }
  Write_Streak(e, answer == 1 ? AGLQ16 : GLQ16, file_name, ok);
}

// Expects streak_unit to be open already. It only ever clears ok, so a failure from before the
// call is not hidden.
void Write_Streak(Engine_Data& e, Streak_Integrator integrate, std::string_view file_name, bool& ok) {
  int h = 0, k = 0;
  double l0 = 0.0, l1 = 0.0, dl = 0.0;
  bool skip_origin = false;
  const double q2_max = 4.0 / (e.wavelength * e.wavelength);
  while (true) {
    engine_print(" => Enter h, k, l0, l1, delta l : ");
    const Answer a = read_answer(e, h, k, l0, l1, dl);
    if (a == Answer::ended) {
      fortran_io::close_unit(streak_unit);
      return;
    }
    if (a == Answer::bad) continue;
    if (e.echo_input) print_formatted("(1X,2I3,3F10.4)", h, k, l0, l1, dl);
    // Tested before dl is looked at: equal limits would make the default dl zero and the step
    // count 0 / 0.
    if (l0 == l1) {
      engine_print(" => Illegal input: l0 equals l1");
      print_formatted("(A,F10.4)", " => ERROR encountered in streak integration at l = ", l0);
      // A streak that was asked for and not made fails the run; the file
      // holds none of it.
      fortran_io::close_unit(streak_unit, true);
      ok = false;
      return;
    }
    if (dl == 0.0) {
      // The default takes its sign from the direction of the scan: 0 to 2 gives 0.004, 2 to 0
      // gives -0.004.
      dl = (l1 - l0) / 500.0;
      engine_print(" => Illegal zero value of dl entered");
      print_formatted("(A,F10.5,A)", " => A value of ", dl, " is assumed");
    }
    // With the sign of dl matched to the direction, (l1 - l0) / dl is positive, and so is the step
    // count.
    if (l1 > l0 && dl < 0.0) {
      engine_print(" => l1 is greater than l0. +ve dl assumed");
      dl = -dl;
    } else if (l0 > l1 && dl > 0.0) {
      engine_print(" => l0 is greater than l1. -ve dl assumed");
      dl = -dl;
    }
    // The product is zero or negative when the interval touches or crosses l = 0, so 0 to 1 counts
    // as well as -1 to 1.
    skip_origin = e.radiation_type == radiation_electron && h == 0 && k == 0 && l0 * l1 <= 0.0;
    if (skip_origin) {
      engine_print(" => Cannot scan the origin with electron radiation");
      engine_print(" => Origin will be skipped.");
    }
    // Along a row q squared is largest at one of the two limits, so testing these covers the
    // points between them.
    const bool low_beyond = detail::q_squared(e, h, k, l0) > q2_max;
    const bool high_beyond = detail::q_squared(e, h, k, l1) > q2_max;
    if (low_beyond) print_beyond_180(h, k, l0);
    if (high_beyond) print_beyond_180(h, k, l1);
    if (!low_beyond && !high_beyond) break;
  }
  const std::string name(file_name);
  engine_print(" => Writing streak data to file '" + name + "'. . .");
  Row_Setup(e, h, k);
  // Aims at about 20 progress lines: 500 intervals give one every 25 steps. A scan of 5 gives
  // 0.25, which rounds to 0 and is replaced by 10, as the remainder below needs a nonzero divisor.
  long long report_every = nearest_integer((l1 - l0) / (20.0 * dl));
  if (report_every < 1) report_every = 10;
  // Both ends get a line: 0 to 1 by 0.1 makes 11 steps.
  const long long steps = nearest_integer((l1 - l0) / dl + 1.0);
  long long counted = 0;
  for (long long s = 0; s < steps; ++s) {
    // Computed from l0 each time, so rounding does not build up over a long scan.
    const double l = l0 + static_cast<double>(s) * dl;
    double intensity = 0.0;
    // Only the steps that touch or cross l = 0 are left out. They still get a line, with intensity
    // 0, so the spacing of l in the file stays even.
    if (!(skip_origin && l * (l + dl) <= 0.0)) {
      if (++counted % report_every == 0) print_formatted("(A,F10.4)", " => Reached l = ", l);
      // A decreasing scan integrates each step from its lower end up.
      bool step_ok = true;
      intensity = integrate(e, h, k, std::min(l, l + dl), std::max(l, l + dl), step_ok);
      if (!step_ok) {
        print_formatted("(A,F10.4)", " => ERROR encountered in streak integration at l = ", l);
        fortran_io::close_unit(streak_unit, true);
        ok = false;
        return;
      }
      if (e.radiation_type == radiation_xray)
        intensity *= detail::polarisation_factor(detail::sin_theta(e, detail::q_squared(e, h, k, l + dl / 2.0)));
    }
    // The l written is where the step starts, which in a decreasing scan is its upper end.
    if (fortran_io::write_formatted(streak_unit, "(1X,F12.5,A,F14.6)", l, "\t", intensity) != 0) {
      fortran_io::init_err_fortran_io();
      engine_print(" => ERROR writing to streak data file '" + name + "'");
      fortran_io::close_unit(streak_unit, true);
      fortran_io::init_err_fortran_io();
      ok = false;
      return;
    }
  }
  if (!close_streak_file(file_name)) ok = false;
}

// The end of the answers at either question finishes the dialogue without clearing ok. Only a
// failed integration does that.
void Integration_Dialogue(Engine_Data& e, bool& ok) {
  while (true) {
    int answer = 0;
    if (!read_choice(e, {"", "INTEGRATING INTENSITY IN AN INTERVAL ALONG l. . .", "Enter 1 for adaptive quadrature."},
                     answer))
      return;
    Integrate_Streak(e, answer == 1 ? AGLQ16 : GLQ16, ok);
    if (!ok) return;
    if (!read_choice(e, {"Enter 1 to integrate another interval."}, answer) || answer != 1) return;
  }
}

void Integrate_Streak(Engine_Data& e, Streak_Integrator integrate, bool& ok) {
  const double q2_max = (2.0 / e.wavelength) * (2.0 / e.wavelength);
  int h = 0, k = 0;
  double l0 = 0.0, l1 = 0.0;
  while (true) {
    engine_print("Enter h, k, l0, l1: ");
    const Answer a = read_answer(e, h, k, l0, l1);
    if (a == Answer::ended) return;
    if (a == Answer::bad) continue;
    if (e.echo_input) print_formatted("(1X,2I3,2F10.4)", h, k, l0, l1);
    if (l0 == l1) {
      engine_print("Illegal input: l1 equals l0");
      // In a dialogue the user is asked again. With echoed input l1 is moved slightly off l0
      // instead, and the run goes on with that narrow interval.
      if (!e.echo_input) continue;
      l1 = l0 + integration_step_degrees * e.deg_to_rad;
      print_formatted("(A,G12.5)", "l1 is set to ", l1);
    }
    // Unlike the streak file, which leaves out the steps at the origin, a single integral has no
    // part to drop, so a new interval is asked for.
    if (h == 0 && k == 0 && e.radiation_type == radiation_electron && l0 * l1 <= 0.0) {
      engine_print("Cannot integrate across the origin for electron radiation");
      engine_print("Re-enter. . . ");
      continue;
    }
    const bool low_beyond = detail::q_squared(e, h, k, l0) > q2_max;
    const bool high_beyond = detail::q_squared(e, h, k, l1) > q2_max;
    if (low_beyond) print_beyond_180(h, k, l0);
    if (high_beyond) print_beyond_180(h, k, l1);
    if (!low_beyond && !high_beyond) break;
  }
  // The interval reduced to l >= 0: I(h, k, -l) = I(-h, -k, l).
  const double lower = std::min(l0, l1), upper = std::max(l0, l1);
  std::vector<Row_Piece> pieces;
  // Negating swaps the limits: -3 to -1 becomes 1 to 3 on row -h, -k. An interval from -1 to 2 is
  // split at zero into 0 to 1 on row -h, -k and 0 to 2 on row h, k.
  if (upper <= 0.0) {
    pieces.push_back({-h, -k, -upper, -lower});
  } else if (lower < 0.0) {
    pieces.push_back({-h, -k, 0.0, -lower});
    pieces.push_back({h, k, 0.0, upper});
  } else {
    pieces.push_back({h, k, lower, upper});
  }
  double sum = 0.0;
  for (const Row_Piece& piece : pieces) {
    sum += integrate_piece(e, integrate, piece, ok);
    if (!ok) return;
  }
  // The limits were sorted above, so entering them in the other order gives the same value, not
  // its negative.
  print_formatted("(A,G14.7)", "Integrated intensity = ", sum);
}

}  // namespace tlvr::fendral
