// Point-by-point pattern files of the final output: the refined background,
// the difference pattern or the difference plus background of a pattern
// (<code><_n>.bac), and the simulated measurement of a calculation pattern
// with Poisson counting noise (<code>.sim).
#include <algorithm>  // clamp
#include <cmath>      // lround, sqrt
#include <cstdlib>    // abs
#include <string>
#include <vector>

#include "tlvr_engine_messages.h"  // Open_Run_File, Set_Random_Seed, Stop_Warning_Box
#include "tlvr_engine_output.h"
#include "tlvr_engine_profile.h"  // Background_At_Point
#include "tlvr_engine_state.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_random_generators.h"  // random_poisson

namespace tlvr::engine {

namespace fio = fortran_io;

namespace {

// Open_Run_File is given a purpose and hands back no unit, so the writers rely on these constants
// naming the unit it opened: purpose -12 goes with unit 12, purpose 14 with unit 14.
constexpr int background_unit = 12;
constexpr int simulated_unit = 14;

// Nearest integer, halves away from zero.
int nearest(double x) { return static_cast<int>(std::lround(x)); }

// NPTS is held to the first extent of Y, so a loop from 1 to the result stays inside that array; a
// negative count gives 0 and the loops do nothing.
int points_of(int p) { return std::clamp(at1(Measured_Patterns, p).NPTS, 0, Pattern_Points.Y.extent(0)); }

// Opens the file of a purpose for pattern p; a failure ends the run.
bool open_for(int purpose, int p) {
  Open_Run_File(purpose, p, 0);
  if (!Error_Flag) return true;
  Stop_On_Output_Open_Error();
  return false;
}

// The run title as the simulated pattern's header shows it.
std::string header_title() {
  std::string_view title = Pcr_Title;
  title = title.substr(0, std::min(title.size(), title_width));
  // The cut to title_width comes first, so a title that starts with COMM keeps at most title_width
  // - 4 characters.
  if (title.substr(0, 4) == "COMM") title.remove_prefix(4);
  return std::string(text::trimmed(title));
}

}  // namespace

void Write_Background_File(int pattern) {
  const Pattern_Flags_Type& s = Pattern_Slot(pattern);
  const int ppl = s.Ppl;
  if (ppl < 2 || ppl > 4) return;
  if (!open_for(-12, pattern)) return;
  const int u = background_unit;
  const int n = points_of(pattern);
  const Pattern_Points_Type& P = Pattern_Points;
  // Both offsets are taken off each x written below, and off the two range limits of the
  // constant-step header.
  const float z = Global_Parameters.Global_Value(1, pattern) + at1(Resolution_Table.Zero_i, pattern);
  const bool constant_step = at1(Measured_Patterns, pattern).Constant_Step == 1;
  const std::string data_name = text::pad_to(at1(Data_Codes, pattern), file_name_width);
  const std::string run_code = text::pad_to(Control_Code, file_name_width);
  const auto b = [&](int i) { return Background_At_Point(i, pattern); };
  // YC is taken here without the background: with Y = 120, b = 20 and YC = 90 the difference is
  // 10, while the Ppl 4 branch writes Y - YC = 30, which is the difference plus background.
  const auto difference = [&](int i) { return P.Y(i, pattern) - b(i) - P.YC(i, pattern); };
  // Ppl 4 is tested before the step, so this form lists x and sigma for each point even at
  // constant step.
  if (ppl == 4) {
    fio::write_record(u, "XYDATA");
    fio::write_formatted(u, "(A,A)", "Zero-corrected difference pattern + background of:", run_code);
    fio::write_formatted(u, "(A,F14.6)", "INTER   1.0  1.0  0", s.Step);
    fio::write_formatted(u, "(A,F12.4)", "TEMP  ", at1(Measured_Patterns, pattern).Tsamp);
    fio::write_record(u, "2Theta/TOF/E(KeV)     Intensity         Sigma");
    fio::write_record(u, "---------------------------------------------");
    for (int i = 1; i <= n; ++i)
      fio::write_formatted(u, "(F17.4,2F14.2)", P.TXV(i, pattern) - z, P.Y(i, pattern) - P.YC(i, pattern),
                           std::sqrt(P.VAR(i, pattern)));
  } else if (constant_step) {
    fio::write_formatted(u, "(3F16.6,A,A)", s.Thmin - z, s.Step, s.Thmax - z,
                         ppl == 2 ? "  Background of: " : "  Difference of: ", ppl == 2 ? data_name : run_code);
    std::vector<int> values(static_cast<std::size_t>(n));
    // The constant-step form carries no x: value i belongs to Thmin - z + (i - 1) * Step. Values
    // become whole numbers, 12.5 giving 13 and -12.5 giving -13.
    for (int i = 1; i <= n; ++i) values[static_cast<std::size_t>(i - 1)] = nearest(ppl == 2 ? b(i) : difference(i));
    if (!values.empty()) fio::write_formatted(u, "(10I8)", values);
  } else {
    if (ppl == 2)
      fio::write_formatted(u, "(A,A)", "!  Background of: ", data_name);
    else
      fio::write_formatted(u, "(A,A)", "!  Difference pattern for : ", run_code);
    for (int i = 1; i <= n; ++i)
      fio::write_formatted(u, "(2F14.4)", P.TXV(i, pattern) - z, ppl == 2 ? b(i) : difference(i));
  }
  fio::close_unit(u);
}

void Write_Simulated_Pattern(int pattern) {
  const Pattern_Flags_Type& s = Pattern_Slot(pattern);
  // Job 2 and 3 of either sign pass; 0, 1, -1 and 4 leave before a file is opened.
  if (std::abs(s.Job) <= 1 || s.Job == 4 || Run_Flags.Dum == 0) return;
  if (!open_for(14, pattern)) return;
  Set_Random_Seed(Simulation_Seed);
  const int n = points_of(pattern);
  std::vector<int> counts(static_cast<std::size_t>(n));
  for (int i = 1; i <= n; ++i) {
    // The reference makes the noisy count replace Y itself, so a second call for the same pattern
    // would draw from counts that already carry noise.
    float& y = Pattern_Points.Y(i, pattern);
    y = static_cast<float>(random_generators::random_poisson(y));
    counts[static_cast<std::size_t>(i - 1)] = nearest(y);
  }
  const int u = simulated_unit;
  // The limits keep the zero offset here, unlike those of the background file.
  fio::write_formatted(u, "(3F16.6,2X,A)", s.Thmin, s.Step, s.Thmax, header_title());
  if (!counts.empty()) fio::write_formatted(u, "(8I10)", counts);
  fio::close_unit(u);
}

}  // namespace tlvr::engine
