// The global parameters of each pattern in the listing: the banner, zero
// point and refined wavelength, microabsorption, the background parameters,
// the conversion coefficients and the peak-shift parameters; and the
// anomalous-dispersion column of every pattern.
#include <algorithm>  // clamp
#include <array>
#include <cctype>  // toupper
#include <cmath>  // abs
#include <string>
#include <string_view>

#include "tlvr_engine_run_setup.h"
#include "tlvr_engine_run_setup_listing_internal.h"
#include "tlvr_engine_state.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_scattering_chemistry.h"  // engine_dispersion_column, tool_dispersion_wavelengths

namespace tlvr::engine {

namespace fio = tlvr::fortran_io;

namespace {

namespace sc = tlvr::scattering_chemistry;

// The tabulated lines of the anomalous-dispersion columns, and how far from
// its line a wavelength may stand to take its terms without a word (the
// K-alpha1 lines and the engine's own values of them differ by 1e-4 A).
constexpr std::array<const char*, 5> dispersion_lines = {"Cr", "Fe", "Cu", "Mo", "Ag"};
constexpr float dispersion_line_tolerance = 0.005f;

using detail::listing_unit;
using detail::summary_unit;
using detail::to_listing;
using detail::to_unit;
// Slot of the global parameters that holds the wavelength; Echo_Global_Parameters reads both its
// value and its codeword.
constexpr int wavelength_slot = 9;


// The helpers below all reach the global parameters through these two functions, with the slot
// first and the pattern second.
float value(int slot, int n) { return Global_Parameters.Global_Value(slot, n); }
float code(int slot, int n) { return Global_Parameters.Global_Code(slot, n); }
// b(k) of the pattern's background values and its codeword.
float b(int k, int n) { return value(Background_Slot_Offset + k, n); }
// Uses the same offset as b, so a value and its codeword stay paired. Background numbers k count
// from 1, hence b(1) sits in slot Background_Slot_Offset + 1.
float b_code(int k, int n) { return code(Background_Slot_Offset + k, n); }

// Six background values from b(first) in `format`, then their codewords in
// 6F12.2.
void six_values_and_codes(int n, int first, std::string_view format) {
  std::array<float, 6> v{}, c{};
  // The numbers run from first to first + 5: a call with first = 13 shows b(13) to b(18).
  for (int k = 0; k < 6; ++k) {
    v[static_cast<std::size_t>(k)] = b(first + k, n);
    c[static_cast<std::size_t>(k)] = b_code(first + k, n);
  }
  to_listing(fio::fmt_apart(format, v));
  to_listing(fio::fmt_apart("(6f12.2)", c));
}

// A text with a value and its codeword in 2F10.3.
std::string coefficient_line(std::string_view text, int slot, int n) {
  return fio::fmt_apart("(a,2f10.3)", text, value(slot, n), code(slot, n));
}

void echo_microabsorption(int n) {
  const Pattern_Flags_Type& p = Pattern_Slot(n);
  // Two filters must both pass before anything is written: MORE has to be 1 or 3, and Ilo one of
  // 0, 3 or -1.
  if (p.MORE != 1 && p.MORE != 3) return;
  if (p.Ilo != 0 && p.Ilo != 3 && p.Ilo != -1) return;
  to_unit(summary_unit, " => Microabsorption is refined");
  // Value and code alternate in the argument list because the format repeats the pair (f8.4,f8.2)
  // three times, once for each of slots 10, 11 and 12.
  to_listing(fio::fmt_apart("(a,3(f8.4,f8.2))", " => Microabsorption parameters P0,Cp,Tau: ", value(10, n), code(10, n),
                            value(11, n), code(11, n), value(12, n), code(12, n)));
}

// The analytic background models other than the plain polynomial.
void echo_background_model(int n) {
  const Pattern_Flags_Type& p = Pattern_Slot(n);
  // The model number is stored as a magnitude and a separate sign; joining them lets one switch
  // tell the variants apart. Nba = 1 gives case 1 with a positive sign and case -1 with a negative
  // one.
  const int nba = p.Nba * (p.Nba_Sign < 0 ? -1 : 1);
  switch (nba) {
    case -1:
      to_listing(" => Background Polynomial parameters and codes ==>");
      to_listing("");
      six_values_and_codes(n, 1, "(6e12.5)");
      to_listing(" => Background Bc(i) parameters and codes ==>");
      to_listing("");
      six_values_and_codes(n, 13, "(6e12.5)");
      to_listing(" => Background D(i) parameters and codes ==>");
      to_listing("");
      six_values_and_codes(n, 19, "(6e12.5)");
      break;
    case 1:
      to_listing("");
      to_listing(" => Background read from file and transformed according to:");
      to_listing("    Back(2q) = a * BackRead[ (1+c)*2q+d ] + b");
      to_listing("");
      to_listing(" => Background coefficients a,b,c,d and codes ==>");
      to_listing("");
      // This model has four coefficients only, so it writes them directly instead of through
      // six_values_and_codes, which would show b(5) and b(6) as well.
      to_listing(fio::fmt_apart("(10x,4f12.6)", b(1, n), b(2, n), b(3, n), b(4, n)));
      to_listing(fio::fmt_apart("(10x,4f12.2)", b_code(1, n), b_code(2, n), b_code(3, n), b_code(4, n)));
      break;
    // The Fourier filter has no coefficients to list, just the window width of the pattern. The
    // line is built once and sent to both the listing and the summary.
    case -2: {
      const std::string line =
          fio::fmt("(a,f8.2)", " => Window for Fourier filtering :", at1(Global_Parameters.Fourier_Window, n));
      to_listing(line);
      to_unit(summary_unit, line);
      break;
    }
    case -4:
      to_listing(" => Background parameters and codes for cosine Fourier series ==>");
      // Three groups of six cover b(1) to b(18).
      for (int first : {1, 7, 13}) six_values_and_codes(n, first, "(6e12.5)");
      break;
    case -5:
      to_listing(" => Background parameters and codes for Chebychev polynomials ==>");
      // Four groups of six cover b(1) to b(24), here in fixed-point format rather than the
      // exponent format of the other models.
      for (int first : {1, 7, 13, 19}) six_values_and_codes(n, first, "(6f12.5)");
      break;
    default:
      break;
  }
}

// Slots 2 and 3 hold dtt1 and dtt2 for both Uni 2 (energy) and Uni 1 (time of flight); the labels
// and the meaning of the angle line differ. Other values of Uni write nothing.
void echo_conversion(int n) {
  const Pattern_Flags_Type& p = Pattern_Slot(n);
  const float angle = at1(Global_Parameters.Bank_Angle, n);
  if (p.Uni == 2) {
    to_listing(coefficient_line(" =>    s=1/d to Energy(Kev) coefficient dtt1 and code: ", 2, n));
    to_listing(coefficient_line(" =>    s=1/d to Energy(Kev) coefficient dtt2 and code: ", 3, n));
    to_listing(fio::fmt_apart("(a,f10.3)", " => X-rays Energy Dispersive 2theta detector angle: ", angle));
    return;
  }
  if (p.Uni != 1) return;
  to_listing(coefficient_line(" => D-spacing to T.O.F. coefficient dtt1 and code: ", 2, n));
  to_listing(coefficient_line(" => D-spacing to T.O.F. coefficient dtt2 and code: ", 3, n));
  to_listing(fio::fmt_apart("(a,f10.3)", " => T.O.F. 2theta average detector angle      : ", angle));
  // Slots 4 to 8 are listed only for profile number 10, which adds the thermal zero, two more
  // conversion coefficients and the cross-over between the two regimes.
  if (p.Npr != 10) return;
  to_listing(coefficient_line(" => T.O.F. Zero for Thermal spectrum and code : ", 4, n));
  to_listing(coefficient_line(" => D-spacing to T.O.F. coefficient 1 and code: ", 5, n));
  to_listing(coefficient_line(" => D-spacing to T.O.F. coefficient 2 and code: ", 6, n));
  to_listing(coefficient_line(" => Cross-over position in s=1/d      and code: ", 7, n));
  to_listing(coefficient_line(" => Width of the cross-over region    and code: ", 8, n));
  to_listing("");
}

void echo_polynomial(int n) {
  const Pattern_Flags_Type& p = Pattern_Slot(n);
  to_listing(" => Background parameters and codes ==>");
  to_listing(detail::Listing_Row("(a,f8.3,a)", " => Origin of polynomial at 2theta/TOF/E(KeV): ", p.Bkpos, "  "));
  six_values_and_codes(n, 1, "(6e12.5)");
  // With Nba equal to 3 the polynomial has twelve coefficients, so b(7) to b(12) follow, in a
  // wider format with more digits. For Nba 0 the first six are all that is shown.
  if (p.Nba == 3) six_values_and_codes(n, 7, "(6e15.6)");
}

}  // namespace

void Echo_Global_Parameters(int n) {
  // The reference is not const because this echo can also change the pattern: a refined wavelength
  // is copied into Lambda below.
  Pattern_Flags_Type& p = Pattern_Slot(n);
  to_listing("");
  to_listing(" =>--------------------------->");
  to_listing(fio::fmt_apart("(a,i3)", " =>------->  PATTERN number:", n));
  to_listing(" =>--------------------------->");
  // A pattern with Uni 10 gets the banner alone; the zero point and wavelength lines do not apply
  // to it.
  if (p.Uni == 10) return;
  to_listing(" => Global parameters and codes ==>");
  to_listing(fio::fmt_apart("(a,2f10.4)", " => Zero-point: ", value(1, n), code(1, n)));
  // Three conditions mark a refined wavelength: a codeword above 0.5, a value above 0.01 and Uni
  // 0. A value of 1.54 with code 21.00 passes; the same value with code 0.00 leaves Lambda as it
  // was.
  if (code(wavelength_slot, n) > 0.5f && value(wavelength_slot, n) > 0.01f && p.Uni == 0) {
    // Both wavelengths take the one refined value. Set_Anomalous_Dispersion_Columns and
    // Write_Anomalous_Dispersion_Notes read Lambda[0], so they see this value only when they run
    // afterwards.
    p.Lambda = {value(wavelength_slot, n), value(wavelength_slot, n)};
    to_unit(summary_unit, " => Wavelength is refined");
    to_listing(fio::fmt_apart("(a,f9.6,f8.2)", " => Refined Wavelength: ", value(wavelength_slot, n),
                              code(wavelength_slot, n)));
  }
}

void Echo_Pattern_Models(int n) {
  const Pattern_Flags_Type& p = Pattern_Slot(n);
  echo_microabsorption(n);
  const bool negative = p.Nba_Sign < 0;
  // Nba 0 and -3 go to the polynomial; 1, -1, -2, -4 and -5 go to the other analytic models. Any
  // other combination, such as a positive 4, lists no background parameters here.
  if (p.Nba == 0 || (p.Nba == 3 && negative))
    echo_polynomial(n);
  else if (p.Nba == 1 || (negative && (p.Nba == 2 || p.Nba == 4 || p.Nba == 5)))
    echo_background_model(n);
  // These patterns must leave before the peak-shift lines: slots 2 and 3 hold their conversion
  // coefficients and would otherwise be printed a second time as displacements.
  if (p.Uni == 1 || p.Uni == 2) {
    echo_conversion(n);
    return;
  }
  // The sign of Job does not matter here. Both branches print the same slots 2 and 3; the choice
  // only decides which names they carry.
  const bool neutrons = std::abs(p.Job) == 1 || std::abs(p.Job) == 3;
  if (neutrons) {
    to_listing(
        fio::fmt_apart("(a,2f8.2)", " => Perpendicular Displacement parameter and code: ", value(2, n), code(2, n)));
    to_listing(
        fio::fmt_apart("(a,2f8.2)", " => Parallel      Displacement parameter and code: ", value(3, n), code(3, n)));
  } else {
    to_listing(
        fio::fmt_apart("(a,2f8.2)", " => Displacement peak-shift parameter and code: ", value(2, n), code(2, n)));
    to_listing(
        fio::fmt_apart("(a,2f8.2)", " => Transparency peak-shift parameter and code: ", value(3, n), code(3, n)));
  }
}

void Set_Anomalous_Dispersion_Columns() {
  // Clearing first means that a pattern skipped by the loop ends with a zero column, not with one
  // left from an earlier call.
  Anomalous_Column = {};
  for (int n = 1; n <= Dimension_Limits.NPATT; ++n) {
    const Pattern_Flags_Type& p = Pattern_Slot(n);
    // Columns are set for Job 0, 2, 4 and -4 only. The notes below use a narrower choice, 0 and 2.
    if (p.Job != 0 && p.Job != 2 && std::abs(p.Job) != 4) continue;
    at1(Anomalous_Column, n) = sc::engine_dispersion_column(p.Lambda[0]);
  }
}

void Write_Anomalous_Dispersion_Notes() {
  if (!fio::is_unit_open(detail::listing_unit)) return;
  for (int n = 1; n <= Dimension_Limits.NPATT; ++n) {
    const Pattern_Flags_Type& p = Pattern_Slot(n);
    // Electrons and neutrons take no dispersion terms of the table.
    if (p.Job != 0 && p.Job != 2) continue;
    const int column = at1(Anomalous_Column, n);
    // A pattern without a valid column, for instance the zero left by the reset, is passed over;
    // the check also guards the table index made from it.
    if (column < 1 || column > sc::dispersion_columns) continue;
    const std::size_t k = static_cast<std::size_t>(column - 1);
    // Within 0.005 A of the line no note is written: a wavelength 0.004 A away stays silent, one
    // 0.010 A away is reported.
    if (std::abs(p.Lambda[0] - sc::tool_dispersion_wavelengths[k]) <= dispersion_line_tolerance) continue;
    // The species after the pattern's own scattering factors took f' and
    // f'' from the table.
    std::string elements;
    // The sign of Nsc is dropped and only its size counts. With Nsc = -2 and five species, the
    // loop looks at species 3, 4 and 5. Both bounds are held to Max_Scattering_Entries.
    const int given = std::min(std::abs(p.Nsc), Max_Scattering_Entries);
    for (int j = given + 1; j <= std::min(N_Species(n), Max_Scattering_Entries); ++j) {
      std::string symbol(text::stripped(Species_Symbol(j, n)));
      if (symbol.empty()) continue;
      // The cast to unsigned char is required because toupper is undefined for negative character
      // values. Only the first letter is changed.
      symbol[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(symbol[0])));
      elements += (elements.empty() ? "" : ", ") + symbol;
    }
    // When the user's own factors cover every species, no table value is in use and the note would
    // be pointless.
    if (elements.empty()) continue;
    const std::string listed[] = {
        fio::fmt("(A,I3,A)", " => Anomalous dispersion of pattern", n, ": f' and f'' of ") + elements +
            " are those of the " + dispersion_lines[k] + " Ka1 line of the internal table (" +
            std::string(text::stripped(fio::fmt("(F8.5)", sc::tool_dispersion_wavelengths[k]))) +
            " A), not of the pattern's wavelength " + std::string(text::stripped(fio::fmt("(F9.5)", p.Lambda[0]))) +
            " A",
        " => For the terms of this wavelength give each element as an additional scattering factor of type 2:",
        "    its symbol, f', f'' and 2 (\"La  -0.510  2.340  2\"), one line per element, their count in Nsc"};
    for (const std::string& line : listed) fio::write_record(detail::listing_unit, line);
  }
}

}  // namespace tlvr::engine
