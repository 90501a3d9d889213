// The echo of the run's options: output options, data formats, instruments,
// cycles and relaxation factors, background points and excluded regions, the
// scattering data of the control file and the resolution echo. It also
// settles the values the rest of the run relies on: NCY of calculations and
// searches, the merged list of one-phase runs, background points inside
// excluded regions, and the scattering data each radiation uses.
#include <algorithm>  // clamp
#include <array>
#include <cstdlib>  // abs
#include <string>
#include <string_view>

#include "tlvr_engine_codewords.h"     // Fix_Refinable_Item
#include "tlvr_engine_control_file.h"  // Echo_Resolution
#include "tlvr_engine_profile.h"       // Background_By_Points
#include "tlvr_engine_run_setup.h"
#include "tlvr_engine_run_setup_listing_internal.h"
#include "tlvr_engine_state.h"
#include "tlvr_engine_structure_factors.h"  // Set_User_Scattering
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_string_utilities.h"

namespace tlvr::engine {

namespace fio = tlvr::fortran_io;

namespace {

// Coefficients of a form-factor fit: a1, b1, ... a4, b4, c.
constexpr int fit_coefficients = 9;
// Blank lines in the long tables: after every twentieth row and the last.
constexpr int rows_per_block = 20;

using detail::listing_unit;
using detail::summary_unit;
using detail::to_both;

int pattern_count() { return std::clamp(Dimension_Limits.NPATT, 0, Max_Patterns); }

// Rows count from 1. A table of 45 rows gets blanks after rows 20, 40 and 45; one of 40 rows gets
// a single blank at its end, since both conditions meet in one test. An empty table gets none,
// because the callers' loops do not run.
void blank_after_row(int row, int rows) {
  if (row % rows_per_block == 0 || row == rows) fio::write_record(listing_unit, "");
}

// An empty result is the sign for an unknown format, which echo_instrument turns into its message.
// The negative codes -4 and -11 share the text of their positive partners; other negative codes
// count as unknown.
std::string_view data_format_text(int ins) {
  switch (ins) {
    case 0: return " => Data supplied in free format for pattern:";
    case 1: return " => Data in KX7,KV5 (NRX) format for pattern:";
    case 2: return " => Data in KW3(NRX) format, Step=0.2 in 2theta for pattern:";
    case 3: return " => Data in KW3,KU9 format for pattern:";
    case 4:
    case -4: return " => Data in BNBL(Synchrotron) format for pattern:";
    case 5: return " => Data in GENERAL FORMAT for TWO AXIS instrument for pattern:";
    case 6: return " => Data in KX7,KV5 format as prepared by KX7(KV5)SUM for pattern:";
    case 7: return " => Data in KT2,KU9L format for pattern:";
    case 8: return " => Data in DMC format at Wurenlingen for pattern:";
    case 9: return " => UXD data from Socabim Eva-2 Software for pattern:";
    case 10: return " => X-Y type of data: 2theta/TOF/E(Kev) Intens sigma for pattern:";
    case 11:
    case -11: return " => Variable time data collection (format as LHPM) for pattern:";
    case 12: return " => Data read from GSAS file for pattern:";
    default: return {};
  }
}

// The flags are independent, so several lines may appear for one pattern, except that Ppl selects
// at most one of its three.
void echo_output_options(const Pattern_Flags_Type& p) {
  const int u = listing_unit;
  if (p.Ipr != 0) fio::write_record(u, " => Output Obs and Calc intensities on last cycle");
  if (p.Ppl == 1) fio::write_record(u, " => Generate line printer plot");
  if (p.Ppl == 2) fio::write_record(u, " => Generate bacground file *.bac");
  if (p.Ppl == 3) fio::write_record(u, " => Difference curve in file *.bac ");
  if (p.Prf != 0) fio::write_record(u, " => Generate file *.PRF for plot");
  if (p.Ioc != 0) fio::write_record(u, " => Output Integrated Intensities");
  if (p.Ls1 != 0) fio::write_record(u, " => Print reflection list");
}

// Echoes the settings of pattern n, some to the listing or the summary alone and the others to
// both. The flags come by non-const reference because Ls3 may be cleared here.
void echo_instrument(int n, Pattern_Flags_Type& p) {
  const int u = listing_unit;
  const std::string_view format_text = data_format_text(p.Ins);
  if (!format_text.empty()) {
    to_both("");
    to_both(fio::fmt_apart("(A,I3)", format_text, n));
  } else {
    // An unknown format code is reported in the summary alone and does not stop the run; the
    // remaining settings are still echoed.
    fio::write_record(summary_unit, "");
    fio::write_formatted(summary_unit, "(A,I3)", " => Invalid instr parameter for pattern:", n);
  }
  // With a single phase there is nothing to merge, so the flag is cleared in the pattern itself
  // and code that reads it later sees 0 as well.
  if (Run_Flags.Nph == 1)
    p.Ls3 = 0;
  else if (p.Ls3 != 0)
    fio::write_record(u, " => Print merged reflection list");
  if (p.Ls2 == 1) fio::write_record(u, " => Print corrected data");
  if (std::abs(p.Ls2) == 4) fio::write_record(u, " => Plot pattern at each cycle");
  if (p.Ana == 1) fio::write_record(summary_unit, " => Analysis of refinement at the end");
  // Wavelengths, monochromator, polarization and the asymmetry limit in degrees are printed for
  // Uni 0 or below. A positive Uni leaves just the type of absorption correction.
  if (p.Uni <= 0) {
    to_both(fio::fmt_apart("(A,2F8.5)", " => Wavelengths: ", p.Lambda[0], p.Lambda[1]));
    fio::write_formatted(u, "(A,F8.4)", " => Alpha2/Alpha1 ratio: ", p.Lambda_Weight[1]);
    if (p.Lambda2_Uvw) fio::write_record(u, " => Different U,V,W parameters for Lambda(2) will be read");
    to_both(fio::fmt_apart("(A,F8.4)", " => Cos(Monochromator angle)= ", p.Cthm));
    if (p.Ins == 4) to_both(fio::fmt_apart("(A,F8.4)", " => Polarization= ", p.Rpolarz));
    fio::write_formatted(u, "(A,F8.3,A)", " => Asymmetry correction for angles lower than ", p.AsyLim, " degrees");
    to_both(fio::fmt_apart("(A,2F8.4)", " => Absorption correction (AC), muR-eff = ", p.MuR[0], p.MuR[1]));
    // The geometry is named when the first muR value is above the threshold; with a value of 0 the
    // correction line above stands alone. Iabscor values other than 1, 2 and 4 add no line.
    if (p.MuR[0] > 1.0e-6f) {
      if (p.Iabscor == 1) to_both(" => AC : Transmission geometry (STOE)");
      if (p.Iabscor == 2) to_both(" => AC : Cylinder Debye-Scherrer (Hewat formula)");
      if (p.Iabscor == 4) to_both(" => AC : Cylinder Debye-Scherrer (Lobanov & Alte da Veiga formula)");
    }
  } else {
    to_both(fio::fmt_apart("(A,I2)", " => Absorption correction type:", p.Iabscor));
  }
  to_both(fio::fmt_apart("(A,F8.2)", " => Base of peaks: 2.0*HW*", p.Wdt));
}

// |Job| 0, 1 and 4 leave the number of cycles as it is; any other value marks a calculation. NCY
// is shared by the run, so one such pattern is enough: with Jobs 0 and 2 and NCY 20, both patterns
// run with 1 cycle. Cry of 2 or more has the same effect if there is at least one pattern.
void settle_number_of_cycles() {
  bool calculation = false;
  for (int n = 1; n <= pattern_count(); ++n) {
    const int job = std::abs(Pattern_Slot(n).Job);
    if (job != 0 && job != 1 && job != 4) calculation = true;
  }
  if (calculation || (pattern_count() >= 1 && Run_Flags.Cry >= 2)) Refinement_Control.NCY = 1;
  fio::write_record(listing_unit, "");
  // Printed after the change above, so the listing shows the number in force and not the one that
  // was read.
  fio::write_formatted(listing_unit, "(A,I4)", " => Number of cycles: ", Refinement_Control.NCY);
}

void echo_relaxation_factors() {
  const Refinement_Control_Type& c = Refinement_Control;
  const int u = listing_unit;
  fio::write_formatted(u, "(A,F5.2)", " => Relaxation factors ==>    for coordinates: ", c.R_at);
  fio::write_formatted(u, "(A,F5.2)", " => for anisotropic temperature factors: ", c.R_an);
  // With Cry not 0 the list ends after the two factors for atoms.
  if (Run_Flags.Cry != 0) return;
  // What each factor moves: R_pr every parameter of a phase in a pattern,
  // R_gl every parameter of a pattern of its own.
  fio::write_formatted(u, "(A,F5.2)",
                       " => for the parameters of the phases (scale, cell, widths, shape, asymmetry, preferred"
                       " orientation, strain, size, propagation vectors, domains): ",
                       c.R_pr);
  fio::write_formatted(u, "(A,F5.2)",
                       " => for the parameters of the patterns (zero, instrument, wavelength, background): ", c.R_gl);
}

// Point i has its position in Background_Points under i, but its height and codeword in the global
// parameters under Background_Slot_Offset + i. The two indices must be kept in step. The three
// columns are position, height and codeword, although the title names two.
void echo_background_points(int n, const Pattern_Flags_Type& p) {
  const int u = listing_unit;
  const int points = std::clamp(p.Nba, 0, Max_Background_Points);
  fio::write_record(u, " => Background ==> ");
  fio::write_record(u, "    Position   Intensity");
  for (int i = 1; i <= points; ++i) {
    const int slot = Background_Slot_Offset + i;
    fio::write_formatted(u, "(3F12.2)", Background_Points.Background_Position(i, n),
                         Global_Parameters.Global_Value(slot, n), Global_Parameters.Global_Code(slot, n));
    blank_after_row(i, points);
  }
  fio::write_record(u, " ");
}

// Does two things: it fixes the background heights that lie in excluded regions, when the pattern
// asks for it, and then lists the regions. The fixing changes the refinement and not just the
// listing, so leaving out this echo would leave those heights refinable.
void echo_excluded_regions(int n, const Pattern_Flags_Type& p) {
  const int u = listing_unit;
  const int regions = std::clamp(p.Nex, 0, Max_Excluded_Regions);
  const Background_Points_Type& b = Background_Points;
  // Only a background of points has positions; the slots of an analytic
  // background hold coefficients. A point on a bound of a region is inside.
  if (p.Fix_Excluded_Background && Background_By_Points(n)) {
    const int points = std::clamp(p.Nba, 0, Max_Background_Points);
    for (int i = 1; i <= points; ++i) {
      const float x = b.Background_Position(i, n);
      for (int j = 1; j <= regions; ++j) {
        // For a region from 20 to 25, points at 20, 22.5 and 25 go on to be fixed and one at 25.01
        // is skipped. The search does not stop at the first hit, so a point in two overlapping
        // regions is handled and reported once for each.
        if (x < b.Excluded_Low(j, n) || x > b.Excluded_High(j, n)) continue;
        const int slot = Background_Slot_Offset + i;
        // Codeword and parameter number are handed over together, since both describe whether and
        // how the height is refined.
        Fix_Refinable_Item(Global_Parameters.Global_Code(slot, n), Global_Parameters.Global_Number(slot, n));
        fio::write_formatted(u, "(A,F12.2,A,F12.2)", " => Background height fixed to",
                             Global_Parameters.Global_Value(slot, n), " at point (in excluded region): ", x);
      }
    }
  }
  fio::write_record(u, "");
  fio::write_formatted(u, "(A,I3)", " => Excluded regions for Pattern#", n);
  fio::write_record(u, "    From     to");
  for (int j = 1; j <= regions; ++j) {
    fio::write_formatted(u, "(2F12.4)", b.Excluded_Low(j, n), b.Excluded_High(j, n));
    blank_after_row(j, regions);
  }
}

// Table_Y has two uses: with Nsc above 0 its first nine entries are the coefficients of the fit,
// with Nsc below 0 it holds the ordinates of an interpolation table. This reading suits the first
// use.
std::array<float, fit_coefficients> fit_of(const Scattering_Factor_Entry_Type& e) {
  std::array<float, fit_coefficients> c{};
  for (int k = 0; k < fit_coefficients; ++k) c[static_cast<std::size_t>(k)] = e.Table_Y[static_cast<std::size_t>(k)];
  return c;
}

std::string factor_line(std::string_view lead, const Scattering_Factor_Entry_Type& e) {
  return fio::fmt("(3A,F10.6,A,F10.6)", lead, text::pad_to(e.Symbol, scattering_symbol_width), " Dfp=", e.Value1,
                  " Dfpp=", e.Value2);
}

// Prepares the entries of pattern n and then prints them in one of three forms: fit coefficients
// (Nsc above 0), interpolation tables (Nsc below 0) or scattering lengths. The entries are changed
// on the way, so the call matters beyond the listing.
void echo_scattering_data(int n, Pattern_Flags_Type& p) {
  const int u = listing_unit;
  // The sign of Nsc tells the kind of data and its absolute value the number of entries, limited
  // to what the table holds: -3 means three interpolation tables.
  const int m = std::min(std::abs(p.Nsc), Max_Scattering_Entries);
  const int job = std::abs(p.Job);
  const bool neutrons = job == 1 || job == 3;
  int type_sum = 0;
  // This pass must come before the printing, because it changes what is printed: symbols of Type 0
  // are put in lower case unless |Job| is 1 or 3, and entries of Type 2 are passed on by entry and
  // pattern number.
  for (int i = 1; i <= m; ++i) {
    Scattering_Factor_Entry_Type& e = Additional_Scattering.Entry(i, n);
    if (e.Type == 0 && !neutrons) string_utilities::lcase(e.Symbol);
    if (e.Type == 2) Set_User_Scattering(i, n);
    type_sum += e.Type;
  }
  // The sum of the types lets a neutron pattern take this branch too: Job 1 with all types 0
  // prints scattering lengths, while Job 1 with one entry of Type 2 and the others 0 gives the sum
  // 2 and prints scattering factors.
  const bool factors = p.Job == 0 || p.Job == 2 || job == 4 || type_sum != 0;
  if (factors) {
    fio::write_record(u, " => Scattering factors ==>");
    if (p.Nsc > 0) {
      if (job == 4) {
        fio::write_record(
            u, " => Electron diffraction, scattering factors calculated using the Mott formula fe=(Z-fx(s))/s^2");
        fio::write_record(
            u, "    The coefficients below correspond to the calculation of fx(s)= Sum{a(i)exp(-b(i)*s^2)}+c  ");
        // Both values are cleared in the table itself before the loop below prints them, so
        // electron patterns show Dfp and Dfpp as 0 and later reads find 0 too.
        for (int i = 1; i <= m; ++i) {
          Additional_Scattering.Entry(i, n).Value1 = 0.0f;
          Additional_Scattering.Entry(i, n).Value2 = 0.0f;
        }
      }
      for (int i = 1; i <= m; ++i) {
        const Scattering_Factor_Entry_Type& e = Additional_Scattering.Entry(i, n);
        fio::write_record(u, factor_line(" -> For ", e));
        fio::write_formatted(u, "(A,9F10.6)", "    Coefficients: ", fit_of(e));
      }
    } else {
      fio::write_record(u, "");
      fio::write_record(u, "     *(Tables for Linear Interpolation)*");
      fio::write_record(u, "");
      for (int i = 1; i <= m; ++i) {
        const Scattering_Factor_Entry_Type& e = Additional_Scattering.Entry(i, n);
        fio::write_record(u, factor_line(" => For ", e));
        fio::write_record(u, " =>  R*=1000/d       F(R*)   ");
        fio::write_record(u, "");
        // The number of rows is limited to the size of the arrays; a count of 0 or less leaves the
        // titles without rows.
        const int rows = std::clamp(e.Count, 0, Scattering_Table_Size);
        for (int k = 0; k < rows; ++k)
          fio::write_formatted(u, "(4X,F10.5,4X,F10.5)", e.Table_X[static_cast<std::size_t>(k)],
                               e.Table_Y[static_cast<std::size_t>(k)]);
        fio::write_record(u, " ");
      }
    }
    return;
  }
  fio::write_record(u, " => Scattering lengths (real & imaginary parts) ==>");
  for (int i = 1; i <= m; ++i) {
    const Scattering_Factor_Entry_Type& e = Additional_Scattering.Entry(i, n);
    fio::write_formatted(u, "(3A,2F10.6)", "    For ", text::pad_to(e.Symbol, scattering_symbol_width), " ", e.Value1,
                         e.Value2);
  }
  // The entries are scattering lengths here, kept in Value1 and Value2, so the nine places of the
  // fit are zeroed and no coefficients stay behind in them. With Nsc below 0 the array is left as
  // it is.
  if (p.Nsc > 0)
    for (int i = 1; i <= m; ++i) {
      Scattering_Factor_Entry_Type& e = Additional_Scattering.Entry(i, n);
      for (int k = 0; k < fit_coefficients; ++k) e.Table_Y[static_cast<std::size_t>(k)] = 0.0f;
    }
}

}  // namespace

// Runs the echo in its fixed order and settles values along the way. Patterns with Int set are
// skipped by the option, instrument, low-angle, background and region parts, but not by the
// scattering data and the resolution echo. With Cry not 0 the option, instrument, background and
// region parts are left out for all patterns.
void Echo_Output_Options_And_Instrument() {
  const Run_Flags_Type& f = Run_Flags;
  const int patterns = pattern_count();
  if (f.Cry == 0)
    for (int n = 1; n <= patterns; ++n)
      if (!Pattern_Slot(n).Int) echo_output_options(Pattern_Slot(n));
  // A correlation matrix needs at least two parameters, so with 0 or 1 refined the line is not
  // written even when Mat asks for it.
  if (f.Mat != 0 && f.Refined_Parameter_Count > 1) fio::write_record(listing_unit, " => Output Correlation Matrix");
  if (f.Pcr != 0) fio::write_record(listing_unit, " => Generate new input file *.PCR");
  if (f.Cry == 0)
    for (int n = 1; n <= patterns; ++n)
      if (!Pattern_Slot(n).Int) echo_instrument(n, Pattern_Slot(n));

  // Comes after the instruments and before the relaxation factors, so NCY is settled for the whole
  // run before the data of the patterns are worked on.
  settle_number_of_cycles();
  echo_relaxation_factors();
  if (std::abs(f.Cry) < 2)
    fio::write_formatted(listing_unit, "(A,F6.1)", " => EPS-value for convergence: ", Refinement_Control.Eps);
  for (int n = 1; n <= patterns; ++n) {
    const Pattern_Flags_Type& p = Pattern_Slot(n);
    // The note needs all of these together: one of the three Ilo values, a positive Sent0,
    // Radiation_Code 1 and a pattern without Int.
    const bool low_angle_geometry = p.Ilo == 0 || p.Ilo == 3 || p.Ilo == -1;
    if (!p.Int && p.Sent0 > 0.0f && low_angle_geometry && p.Radiation_Code == 1)
      fio::write_formatted(listing_unit, "(A,F8.2)",
                           " => Low angle scale factor multiplied by sin(theta)/sin(t0), where t0=", p.Sent0);
  }
  if (f.Cry == 0)
    for (int n = 1; n <= patterns; ++n) {
      const Pattern_Flags_Type& p = Pattern_Slot(n);
      if (p.Int) continue;
      // The table of points is written before the regions are treated, so it shows the codewords
      // as they were before any height in an excluded region is fixed. A pattern with Nba below 6
      // gets no table.
      if (p.Nba >= 6) echo_background_points(n, p);
      if (p.Nex > 0) echo_excluded_regions(n, p);
    }
  // Not tied to Cry, because this step also converts and registers the scattering data, which a
  // search needs as much as a refinement does.
  for (int n = 1; n <= patterns; ++n)
    if (Pattern_Slot(n).Nsc != 0) echo_scattering_data(n, Pattern_Slot(n));
  for (int n = 1; n <= patterns; ++n)
    if (Pattern_Slot(n).Res != 0) Echo_Resolution(n);
  // The count is read through a reference to Run_Flags, so this line shows its value at the end of
  // the echo, after the fixing of background points.
  fio::write_formatted(listing_unit, "(A,I5)", " => Number of Least-Squares parameters varied: ",
                       f.Refined_Parameter_Count);
}

}  // namespace tlvr::engine
