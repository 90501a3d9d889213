// The profile section of a phase in a pattern: the heading, the cell volume,
// the corrections of input values (fixed scale of profile matching,
// preferred orientation off 1, negative X and Y), the block of values in its
// constant-wavelength or time-of-flight form with the lines that follow it,
// the scale factors, domain fractions and extinction of a phase treated with
// integrated intensities, and the echo of all their codewords.
#include <algorithm>  // min, clamp
#include <cmath>      // abs, sqrt
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tlvr_engine_codewords.h"
#include "tlvr_engine_integrated.h"
#include "tlvr_engine_messages.h"
#include "tlvr_engine_run_setup.h"
#include "tlvr_engine_run_setup_listing_internal.h"
#include "tlvr_engine_state.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_math_general.h"

namespace tlvr::engine {

namespace fio = tlvr::fortran_io;
using detail::to_listing;

namespace {

float value(int ph, int slot, int n) { return Profile_Parameters.Profile_Value(ph, slot, n); }

// Gathers slots in the order listed, which is the order of the numbers on the listing line. The
// slots of one line need not be adjacent: the asymmetry line takes {14, 35, 36, 37}.
std::vector<float> values(int ph, std::initializer_list<int> slots, int n) {
  std::vector<float> v;
  for (int s : slots) v.push_back(value(ph, s, n));
  return v;
}
// The codeword counterpart of values: the same slot list gives the codewords in matching columns.
// It goes through Profile_Codeword, not the stored code, so the result does not depend on whether
// the codes have been decoded yet.
std::vector<float> codes(int ph, std::initializer_list<int> slots, int n) {
  std::vector<float> v;
  for (int s : slots) v.push_back(Profile_Codeword(ph, s, n));
  return v;
}
// The cell values come from their own table, not from the numbered slots. Only their codewords sit
// in slots, 6 to 11, so values() cannot be used for the cell.
std::vector<float> cell_of(int ph, int n) {
  std::vector<float> v;
  for (int k = 1; k <= 6; ++k) v.push_back(Profile_Parameters.Phase_Pattern_Cell(ph, k, n));
  return v;
}

// A label followed by its numbers in `count` fields of `edit`.
void labelled(std::string_view label, const std::vector<float>& numbers, std::string_view edit) {
  // The repeat count of the format is taken from the vector, so the numbers and the edit
  // descriptors always agree: three numbers with "f12.5" are written with "(3f12.5)". Callers pass
  // at least one number.
  to_listing(std::string(label) +
             fio::fmt_apart("(" + std::to_string(numbers.size()) + std::string(edit) + ")", numbers));
}

// 1.0e-5 and the rounding of a single-precision value read as 1.00001.
constexpr float march_dollase_tolerance = 1.5e-5f;

// True for one phase in one pattern through Irf 4 or -4, or for the whole run through Cry 4. The
// answer decides what many slots mean: slot 12 is a preferred-orientation parameter of a profile
// phase but scale factor 6 of an integrated one.
bool integrated(int ph, int n) { return std::abs(Phase_Pattern(ph, n).Irf) == 4 || Run_Flags.Cry == 4; }

// The places of scale factors 1..24 of an integrated-intensity phase; domain
// fraction d sits in the place of scale factor d + 1.
constexpr std::array<int, 24> scale_slots = {1,  2,  3,  4,  5,  12, 20, 21, 22, 23, 24, 25,
                                             26, 27, 28, 29, 30, 31, 32, 33, 34, 36, 37, 38};

// The domain-fraction lines of N domains: fractions 1 .. N-1 of `numbers`
// (fraction d at numbers[d - 1]) in lines of six, the first after a blank;
// fewer than seven domains write the label ( 1: 5), 25 or more no line.
void domain_fraction_lines(int domains, const std::vector<float>& numbers) {
  // The upper bound also protects the label table: 24 domains give 1 + 23/6 = 4 lines, exactly the
  // four labels, and read fractions 1 to 23, exactly what the callers collect.
  if (domains < 1 || domains >= 25) return;
  const std::array<std::string_view, 4> labels = {
      " => Domain Fractions ( 1: 6): ", "                     ( 7:12): ", "                     (13:18): ",
      "                     (19:24): "};
  // The line count follows the number of domains, not of fractions. Six domains give one line with
  // fractions 1 to 5; seven give two lines, the first with fractions 1 to 6 and the second with
  // its label alone.
  const int lines = 1 + (domains - 1) / 6;
  to_listing(" ");
  for (int line = 0; line < lines; ++line) {
    std::vector<float> v;
    // The last domain has no stored fraction, hence domains - 1 as the end. With 9 domains the
    // second line holds fractions 7 and 8.
    for (int d = 1 + 6 * line; d <= std::min(6 * line + 6, domains - 1); ++d)
      v.push_back(numbers[static_cast<std::size_t>(d - 1)]);
    const std::string_view label = domains < 7 ? " => Domain Fractions ( 1: 5): " : labels[static_cast<std::size_t>(line)];
    // A line without fractions, as for a single domain or for 7, 13 or 19 domains, writes only its
    // label, because a format with a repeat count of zero must not be built.
    to_listing(std::string(label) +
               (v.empty() ? std::string() : fio::fmt_apart("(" + std::to_string(v.size()) + "f8.3)", v)));
  }
}

// The thermal-neutron line of profile function 10, after " => " or
// " => Codewords - ".
constexpr std::string_view thermal_label = "Thermal alpha0t,beta0t,alpha1t,beta1t (thermal-neutron formulation):";

// Laue-class names of the S_HKL strain and the coefficient groups of each
// class: header line and number of coefficients.
constexpr std::array<std::string_view, 14> laue_names = {" -1  ", " 2/m ", " mmm ", " 4/m ", "4/mmm", " -3 R", "-3m R",
                                                         " -3  ", " -3m1", " -31m", " 6/m ", "6/mmm", " m3  ", " m3m "};
// One printed block of coefficients: the header names them in slot order, and count says how many
// consecutive slots the block takes. The two must change together, or values would stand under the
// wrong names.
struct Strain_Group {
  std::string_view header;
  int count;
};
// Chooses the blocks by the signed model number, so 2 and -2 differ while any other negative
// number gets no block. The counts of a model add up to its number of coefficients: 15 for model
// 1, 9 for 2 and -2, 6 for 3, 4 for 4 to 7, 3 for 8 to 12, and 2 for 13 and 14.
std::vector<Strain_Group> strain_groups(int model) {
  switch (model) {
    case 1:
      return {{"    S_400         S_040         S_004         S_220         S_202", 5},
              {"    S_022         S_211         S_121         S_112         S_310", 5},
              {"    S_301         S_130         S_103         S_013         S_031", 5}};
    case 2:
      return {{"    S_400         S_040         S_004         S_220         S_202", 5},
              {"        S_022         S_121         S_301         S_103", 4}};
    // The same class as model 2 with another unique axis: the odd terms mix h with k (S_112,
    // S_310, S_130), where those of model 2 mix h with l (S_121, S_301, S_103).
    case -2:
      return {{"        S_400         S_040         S_004         S_220         S_202", 5},
              {"        S_022         S_112         S_310         S_130", 4}};
    case 3: return {{"       S_400        S_040        S_004        S_220        S_202        S_022", 6}};
    case 4:
    case 5: return {{"        S_400         S_004         S_220         S_202", 4}};
    case 6:
    case 7: return {{"        S_400         S_004         S_112         S_211", 4}};
    case 8:
    case 9:
    case 10:
    case 11:
    case 12: return {{"        S_400         S_004         S_112", 3}};
    case 13:
    case 14: return {{"        S_400         S_220", 2}};
    // An unknown model gives an empty list, so the caller writes its heading and no coefficients.
    default: return {};
  }
}

// A line of values and a line of their codewords, slots first .. first +
// count - 1, in `edit`.
void values_over_codes(int ph, int n, int first, int count, std::string_view edit) {
  std::vector<float> v, c;
  for (int s = first; s < first + count; ++s) {
    v.push_back(value(ph, s, n));
    c.push_back(Profile_Codeword(ph, s, n));
  }
  // One format serves both lines, so each codeword stands directly below its value.
  const std::string format = "(" + std::to_string(count) + std::string(edit) + ")";
  to_listing(fio::fmt_apart(format, v));
  to_listing(fio::fmt_apart(format, c));
}

// Writes the values of a time-of-flight profile phase. The slot numbers are shared with
// constant_wavelength_block but several mean something else here: slot 17 is the extinction
// parameter, not ETA or M, and slots 3 to 5 are Gaussian variances, not U, V, W. A change of slot
// must be made in the codeword echo as well.
void time_of_flight_block(int ph, int n) {
  to_listing(" ");
  labelled(" => Overall scale factor: ", values(ph, {1}, n), "e14.6");
  labelled(" => T.O.F. Extinction parameter: ", values(ph, {17}, n), "f8.4");
  labelled(" => Overall temperature factor: ", values(ph, {2}, n), "f12.5");
  labelled(" => T.O.F. Gaussian variances Sig-2, Sig-1, Sig-0: ", values(ph, {3, 4, 5}, n), "f12.5");
  labelled(" => T.O.F. <Unused> Xt,Yt parameters: ", values(ph, {15, 16}, n), "f12.4");
  labelled(" => T.O.F. Gaussian and <unused> Size parameters Z1,Z0  : ", values(ph, {34, 51}, n), "f12.5");
  labelled(" => T.O.F. Lorentzian FWHM Gam-2, Gam-1, Gam-0: ", values(ph, {46, 47, 48}, n), "f12.5");
  labelled(" => T.O.F. Lorentzian strain and size parameters (LStr,LSiz): ", values(ph, {49, 50}, n), "f12.5");
  labelled(" => Direct cell parameters: ", cell_of(ph, n), "f9.4");
  labelled(" => Preferred orientation parameters: ", values(ph, {12, 13}, n), "f8.4");
  labelled(" => T.O.F. Peak shape parameter alpha0,beta0,alpha1,beta1/kappa: ", values(ph, {14, 35, 36, 37}, n), "f12.5");
  labelled(" => Strain parameters s2,s1,s0: ", values(ph, {18, 19, 20}, n), "f12.5");
  if (Phase_Pattern(ph, n).Npr == 10)
    labelled(std::string(" => ") + std::string(thermal_label), values(ph, {60, 61, 62, 63}, n), "f10.4");
}

// Writes the values of a profile phase that is not time-of-flight. Slots whose meaning depends on
// the profile function, such as 41 to 50, are left to Echo_Further_Profile_Parameters.
void constant_wavelength_block(int ph, int n) {
  to_listing(" ");
  labelled(" => Overall scale factor: ", values(ph, {1}, n), "e14.6");
  labelled(" => ETA (p-Voigt) OR M (Pearson VII): ", values(ph, {17}, n), "f8.4");
  labelled(" => Overall temperature factor: ", values(ph, {2}, n), "f12.5");
  labelled(" => Halfwidth U,V,W: ", values(ph, {3, 4, 5}, n), "f12.5");
  labelled(" => X and Y parameters: ", values(ph, {15, 16}, n), "f12.4");
  labelled(" => Direct cell parameters: ", cell_of(ph, n), "f9.4");
  labelled(" => Preferred orientation parameters: ", values(ph, {12, 13}, n), "f8.4");
  labelled(" => Asymmetry parameters     : ", values(ph, {14, 35, 36, 37}, n), "f12.5");
  labelled(" => Strain parameters        : ", values(ph, {18, 19, 20}, n), "f12.5");
  labelled(" => Size   parameters        : ", values(ph, {34, 51}, n), "f12.5");
}

}  // namespace

// Gives the codeword of a slot in the form the user knows, at any stage of the run. Until
// Codes_Decoded is set the stored cell is returned as it is; afterwards the codeword is built
// again from the parameter number and the cell. Code that prints or tests codewords should use
// this and not read Profile_Code directly.
float Profile_Codeword(int ph, int slot, int n) {
  const float cell = Profile_Parameters.Profile_Code(ph, slot, n);
  if (!Codeword_State.Codes_Decoded) return cell;
  return Encode_Codeword(Profile_Parameters.Profile_Number(ph, slot, n), cell);
}

// Volume from three edges followed by three angles in degrees: the product of the edges times the
// square root of an angle term. The term is 1 for three right angles; for 90, 90, 120 it is 1 -
// 0.25 = 0.75, a factor of about 0.866.
std::optional<float> Phase_Pattern_Cell_Volume(const std::array<float, 6>& cell) {
  const float ca = math_general::cosd_sp(cell[3]);
  const float cb = math_general::cosd_sp(cell[4]);
  const float cg = math_general::cosd_sp(cell[5]);
  const float radicand = 1.0f - ca * ca - cb * cb - cg * cg + 2.0f * ca * cb * cg;
  // Angles that cannot close a cell make the term zero or negative: 30, 30, 90 give 1 - 0.75 -
  // 0.75 = -0.5. The negated comparison also refuses a NaN, which a plain test for <= 0 would let
  // through to the square root.
  if (!(radicand > 0.0f)) return std::nullopt;
  return cell[0] * cell[1] * cell[2] * std::sqrt(radicand);
}

// More than an echo: it also stores the cell volume and the time-of-flight absorption
// coefficients, fixes the scale of a profile-matching phase and may move a preferred-orientation
// value off 1. Leaving out the call to shorten the listing would therefore change the calculation.
// A cell without volume ends the run.
void Echo_Profile_Parameters(int ph, int n) {
  Pattern_Flags_Type& pattern = Pattern_Slot(n);
  Phase_Pattern_Flags_Type& pp = Phase_Pattern(ph, n);
  Profile_Parameters_Type& P = Profile_Parameters;
  if (!integrated(ph, n)) {
    to_listing(" ");
    to_listing(fio::fmt_apart("(a,i3)", " =>-------> PROFILE PARAMETERS FOR PATTERN:", n));
  }
  std::array<float, 6> cell{};
  for (int k = 1; k <= 6; ++k) cell[static_cast<std::size_t>(k - 1)] = P.Phase_Pattern_Cell(ph, k, n);
  const std::optional<float> volume = Phase_Pattern_Cell_Volume(cell);
  // Stored before the check below, so that Cell_Volume never keeps a value from an earlier cell; 0
  // stands for no volume.
  pp.Cell_Volume = volume.value_or(0.0f);
  if (!volume) {
    const std::string text = " => The cell of phase" + fio::fmt("(i3)", ph) + " in pattern" + fio::fmt("(i3)", n) +
                             " has no volume: check its angles";
    to_listing(text);
    Stop_Warning_Box(text, 1);
    Stop_Program(text);
  }
  // The coefficients are kept per pattern, not per phase, so each phase of the pattern that meets
  // this condition writes the same entry.
  if ((pp.Npr == 4 || pp.Npr > 7) && pattern.Uni == 1 && (pattern.Iabscor == 2 || pattern.Iabscor == 4))
    at1(Global_Parameters.Tof_Absorption_Coefficients, n) =
        Tof_Absorption_Coefficients(0.5f * Global_Parameters.Global_Value(9, n));

  // A profile-matching phase with a constant scale: its scale is not refined.
  if (std::abs(at1(Phase_Flags, ph).Jbt) == 2 && std::abs(Profile_Codeword(ph, 1, n)) >= 1.0e-7f) {
    // A codeword of magnitude 1.0e-7 or more counts as refined, and the absolute value lets
    // negative codewords count too. The message is written only when there was something to fix.
    Write_Message_Value(" Scale factor fixed for phase:", ph, 0.0f, 1);
    Fix_Refinable_Item(P.Profile_Code(ph, 1, n), P.Profile_Number(ph, 1, n));
  }
  // An integrated phase must leave here. The next step takes slot 12 as the March-Dollase
  // parameter, but for such a phase it holds scale factor 6, and a refined scale near 1 would be
  // turned into 0.999.
  if (integrated(ph, n)) return;
  // A refined March-Dollase parameter of 1 has no derivative there: a value
  // within the fifth decimal of 1, as the control file writes it, moves off.
  if (pattern.Nor == 1 && std::abs(Profile_Codeword(ph, 12, n)) >= 0.2f &&
      std::abs(P.Profile_Value(ph, 12, n) - 1.0f) < march_dollase_tolerance)
    P.Profile_Value(ph, 12, n) = 0.999f;
  // Runs after the adjustment above, so the listing shows the value really used, 0.999 included.
  // Any Uni other than 1, the energy patterns of Uni 2 included, gets the constant-wavelength
  // layout.
  if (pattern.Uni == 1)
    time_of_flight_block(ph, n);
  else
    constant_wavelength_block(ph, n);
}

namespace {

// Refined asymmetry parameters that the asymmetry switch leaves without
// effect: the asymmetry is applied to reflections at 2theta at or below
// AsyLim, so with AsyLim at or below the pattern's first 2theta none has it
// and their rows of the normal matrix would be empty. Said on the listing
// and the screen before the first cycle.
void warn_of_idle_asymmetry_parameters(int ph, int n) {
  const Pattern_Flags_Type& pattern = Pattern_Slot(n);
  // Only Uni 0 patterns are examined. With Thmin 10 and AsyLim 30 some of the range has the
  // asymmetry and nothing is said; with AsyLim 5 the checks go on.
  if (pattern.Uni != 0 || pattern.AsyLim > pattern.Thmin) return;
  const int npr = Phase_Pattern(ph, n).Npr;
  for (int slot : {14, 35, 36, 37, 41, 42}) {
    // Slots 41 and 42 are the asymmetry parameters S_L and D_L only for Npr 7 and 12. Npr 4 and 11
    // keep other shape and width parameters there, which AsyLim does not concern, so they must not
    // raise the warning.
    if ((slot == 41 || slot == 42) && npr != 7 && npr != 12) continue;
    // Either sign of refinement is enough: a parameter number already assigned, or a codeword that
    // is not zero. Together they cover the states before and after the codewords are decoded.
    const bool refined =
        Profile_Parameters.Profile_Number(ph, slot, n) > 0 || std::abs(Profile_Codeword(ph, slot, n)) >= 1.0e-7f;
    if (!refined) continue;
    std::string name;
    Pattern_Parameter_Name(ph, slot, n, name);
    const std::string text = " => Warning: " + name + " is refined but has no effect: the asymmetry is applied " +
                             "only at 2theta <= AsyLim" + fio::fmt("(f8.2)", pattern.AsyLim) +
                             ", below the pattern (from" + fio::fmt("(f8.2)", pattern.Thmin) +
                             "): fix it or raise AsyLim";
    to_listing(text);
    Write_Screen_Line(text);
  }
}

}  // namespace

// Echoes what depends on the profile function and the orientation model, then the codewords. It
// also changes data: for Npr 7 negative X or Y values are replaced. It ends with
// Echo_Profile_Codewords, so a caller that adds its own call would list the codewords twice.
void Echo_Further_Profile_Parameters(int ph, int n) {
  const Pattern_Flags_Type& pattern = Pattern_Slot(n);
  const Phase_Pattern_Flags_Type& pp = Phase_Pattern(ph, n);
  if (pattern.Lambda2_Uvw) labelled(" => U2,V2,W2 for lambda(2) :", values(ph, {43, 44, 45}, n), "f10.5");
  // The branches reuse the same slots under different names: 41 and 42 are Par left and right for
  // Npr 11, further shape parameters for Npr 4, and S_L and D_L for Npr 12 or for Npr 7 with Uni
  // 0.
  if (pp.Npr == 11) {
    labelled(" => Split pV right halfwidth parameters Ur,Vr,Wr: ", values(ph, {46, 47, 48}, n), "f10.5");
    labelled(" => Split pV right EtaR0 and Xr parameters: ", values(ph, {49, 50}, n), "f10.5");
    labelled(" => Left and right Par (FWHM ~ Par/tanT):", values(ph, {41, 42}, n), "f10.5");
  } else if (pp.Npr == 4) {
    labelled(" => Further shape parameters :", values(ph, {41, 42}, n), "f10.5");
  } else if (pp.Npr == 12 || (pp.Npr == 7 && pattern.Uni == 0)) {
    labelled(" => Further shape parameters (S_L and D_L):", values(ph, {41, 42}, n), "f10.5");
    to_listing("    S_L is source width/detector distance");
    to_listing("    D_L is detector width/detector distance");
  }
  warn_of_idle_asymmetry_parameters(ph, n);
  if (pp.Npr == 7) {
    // References into the parameter table, so the assignments below change the values the run
    // uses. Each is replaced on its own: X = -0.02 with Y = 0.1 becomes 0.001 and 0.1, and a zero
    // stays zero.
    float& x = Profile_Parameters.Profile_Value(ph, 15, n);
    float& y = Profile_Parameters.Profile_Value(ph, 16, n);
    if (x < 0.0f || y < 0.0f) {
      Write_Screen_Line(" Input X and/or Y parameters negative!");
      Write_Screen_Line("                (value fixed at 0.001)");
      if (x < 0.0f) x = 0.001f;
      if (y < 0.0f) y = 0.001f;
    }
  }
  if (pattern.Nor == 2 || pattern.Nor == 3) {
    to_listing(" =>  March-Dollase multi-axial model for preferred orientation (naxes, NOrstp)");
    to_listing(fio::fmt_apart("(2i6)", pp.N_Pref_Axes, pp.N_Int_steps));
    to_listing("!    Pref-hkl           MD-r   Code(MD-r)    Fraction  Code(Fract.)");
    // The count is clamped to the size of Pref_Axis, so a larger number of axes cannot read past
    // it, and a negative one writes no rows. The line above still shows the number as given.
    for (int i = 1; i <= std::clamp(pp.N_Pref_Axes, 0, Max_Pref_Axes); ++i) {
      const std::array<float, 4>& axis = at1(pp.Pref_Axis, i);
      // Each axis owns two adjacent slots, the March-Dollase parameter and then its fraction: axis
      // 1 has 85 and 86, axis 2 has 87 and 88.
      const int r = 85 + 2 * (i - 1);
      to_listing(fio::fmt_apart("(3f6.2,f12.4,f9.3,f12.4,f9.3)", axis[0], axis[1], axis[2], value(ph, r, n),
                                Profile_Codeword(ph, r, n), value(ph, r + 1, n), Profile_Codeword(ph, r + 1, n)));
    }
  }
  Echo_Profile_Codewords(ph, n);
}

// The counterpart of the profile blocks for a phase treated with integrated intensities. A phase
// with domains has one scale and its domain fractions; without domains the same slots are up to 24
// separate scale factors.
void Echo_Integrated_Phase_Parameters(int ph, int n) {
  const Phase_Flags_Type& f = at1(Phase_Flags, ph);
  to_listing(" ");
  to_listing(fio::fmt_apart("(a,i3)", " =>-------> SCALE FACTORS, EXTINCTION AND CELL PARAMETERS FOR PATTERN:", n));
  if (f.N_Domains != 0) {
    std::vector<float> fractions;
    // Starts at index 1 because index 0 is the overall scale. Fraction 1 therefore comes from slot
    // 2 and fraction 5 from slot 12. All 23 are collected, and domain_fraction_lines picks those
    // the number of domains calls for.
    for (std::size_t d = 1; d < scale_slots.size(); ++d) fractions.push_back(value(ph, scale_slots[d], n));
    to_listing(" ");
    to_listing(" ==> Scale and Domain Fractions:");
    to_listing(" ");
    labelled(" => Scale factor : ", values(ph, {1}, n), "f8.3");
    domain_fraction_lines(f.N_Domains, fractions);
  } else {
    const int count = Phase_Pattern(ph, n).Num_ScaleFact;
    const std::array<std::string_view, 4> labels = {" => Scale factors ( 1: 6) : ", " => Scale factors ( 7:12) :",
                                                    " => Scale factors (13:18) :", " => Scale factors (19:24) :"};
    for (int line = 0; line < 4; ++line) {
      // The first line is always written; a further one only when the count reaches its first
      // factor. Six factors give one line and seven give two, and each line shows all six places,
      // even those beyond the count.
      if (line > 0 && count < 1 + 6 * line) break;
      std::vector<float> v;
      for (int k = 0; k < 6; ++k) v.push_back(value(ph, scale_slots[static_cast<std::size_t>(6 * line + k)], n));
      to_listing(" ");
      labelled(labels[static_cast<std::size_t>(line)], v, "e14.6");
    }
  }
  to_listing(" ");
  // Slots 13 to 19 are all extinction parameters here, though for a profile phase they hold
  // preferred orientation, asymmetry, X and Y, ETA and strain. Slot 35, a peak-shape slot
  // elsewhere, is the Lambda/2 parameter.
  labelled(" => Extinction  parameters: ", values(ph, {13, 14, 15, 16, 17, 18, 19}, n), "f14.4");
  labelled(" => Direct cell parameters: ", cell_of(ph, n), "f14.4");
  labelled(" => Lambda/2    parameters: ", values(ph, {35}, n), "f14.4");
  to_listing(" ");
  Echo_Profile_Codewords(ph, n);
}

// Repeats the layout of the value echoes with codewords in place of values, choosing the branch by
// the same integrated() test. The slot lists must stay equal to those of the value blocks, or a
// codeword would be listed under the wrong parameter. Both echoes above end here, and this one
// goes on to the microstructure.
void Echo_Profile_Codewords(int ph, int n) {
  const Phase_Flags_Type& f = at1(Phase_Flags, ph);
  const Pattern_Flags_Type& pattern = Pattern_Slot(n);
  const Phase_Pattern_Flags_Type& pp = Phase_Pattern(ph, n);
  std::vector<float> cell_codes;
  for (int k = 6; k <= 11; ++k) cell_codes.push_back(Profile_Codeword(ph, k, n));

  if (integrated(ph, n)) {
    if (f.N_Domains == 0) {
      to_listing(" ");
      to_listing(fio::fmt_apart("(a,i2)", " ==> CODEWORDS FOR Scale and Extinction PARAMETERS for Pattern ", n));
      const std::array<std::string_view, 4> labels = {" => Scale factors ( 1: 6): ", " => Scale factors ( 7:12): ",
                                                      " => Scale factors (13:18): ", " => Scale factors (19:24): "};
      for (int line = 0; line < 4; ++line) {
        if (line > 0 && pp.Num_ScaleFact < 1 + 6 * line) break;
        std::vector<float> v;
        for (int k = 0; k < 6; ++k) v.push_back(Profile_Codeword(ph, scale_slots[static_cast<std::size_t>(6 * line + k)], n));
        to_listing(" ");
        labelled(labels[static_cast<std::size_t>(line)], v, "f8.3");
      }
    } else {
      to_listing(" ");
      to_listing(" ==> CODEWORDS FOR Scale, Domain Fractons and Extinction PARAMETERS:");
      to_listing(" ");
      labelled(" => Scale factor : ", codes(ph, {1}, n), "f8.3");
      std::vector<float> fractions;
      for (std::size_t d = 1; d < scale_slots.size(); ++d) fractions.push_back(Profile_Codeword(ph, scale_slots[d], n));
      domain_fraction_lines(f.N_Domains, fractions);
    }
    to_listing(" ");
    labelled(" => Extinction parameters: ", codes(ph, {13, 14, 15, 16, 17, 18, 19}, n), "f8.3");
    to_listing(" ");
  } else {
    to_listing(" ");
    to_listing(fio::fmt_apart("(a,i3)", " ==> CODEWORDS FOR PROFILE PARAMETERS of PATTERN#", n));
    to_listing(" ");
    if (pattern.Uni == 1) {
      labelled(" => Codeword - Overall scale factor: ", codes(ph, {1}, n), "e13.6");
      labelled(" => Codeword  - T.O.F. Extinction parameter: ", codes(ph, {17}, n), "f8.4");
      labelled(" => Codeword  - Overall temperature factor: ", codes(ph, {2}, n), "f12.5");
      labelled(" => Codewords - T.O.F. Gaussian variances Sig-2, Sig-1, Sig-0: ", codes(ph, {3, 4, 5}, n), "f12.5");
      labelled(" => Codewords - T.O.F. <Unused> Xt,Yt parameters: ", codes(ph, {15, 16}, n), "f12.4");
      labelled(" => Codewords - T.O.F. Gaussian and <unused> Size parameters Z1,Z0  : ", codes(ph, {34, 51}, n),
               "f12.5");
      labelled(" => Codewords - T.O.F. Lorentzian FWHM Gam-2, Gam-1, Gam-0: ", codes(ph, {46, 47, 48}, n), "f12.5");
      labelled(" => Codewords - T.O.F. Lorentzian strain and size parameters (LStr,LSiz): ", codes(ph, {49, 50}, n),
               "f12.5");
      labelled(" => Codewords - Direct cell parameters: ", cell_codes, "f9.4");
      labelled(" => Codewords - Preferred orientation parameters: ", codes(ph, {12, 13}, n), "f8.4");
      labelled(" => Codewords - T.O.F. Peak shape parameter alpha0,beta0,alpha1,beta1/kappa: ",
               codes(ph, {14, 35, 36, 37}, n), "f12.5");
      labelled(" => Codewords - Strain parameters s2,s1,s0: ", codes(ph, {18, 19, 20}, n), "f12.5");
      if (pp.Npr == 10)
        labelled(std::string(" => Codewords - ") + std::string(thermal_label), codes(ph, {60, 61, 62, 63}, n),
                 "f10.4");
    } else {
      // With Str not 0 the line shows three zeros. Slots 18 to 20 may then hold the first S_HKL
      // coefficients, and Echo_Microstructure_Codewords lists those with their own codewords.
      const std::vector<float> strain = f.Str == 0 ? codes(ph, {18, 19, 20}, n) : std::vector<float>(3, 0.0f);
      labelled(" => Overall scale factor: ", codes(ph, {1}, n), "f8.3");
      labelled(" => ETA (p-Voigt) OR M (Pearson VII): ", codes(ph, {17}, n), "f8.3");
      labelled(" => Overall temperature factor: ", codes(ph, {2}, n), "f8.3");
      labelled(" => Halfwidth U,V,W: ", codes(ph, {3, 4, 5}, n), "f8.3");
      labelled(" => X and Y parameters: ", codes(ph, {15, 16}, n), "f8.3");
      labelled(" => Direct cell parameters: ", cell_codes, "f8.3");
      labelled(" => Preferred orientation parameters: ", codes(ph, {12, 13}, n), "f8.3");
      labelled(" => Asymmetry parameters     : ", codes(ph, {14, 35, 36, 37}, n), "f8.3");
      labelled(" => Strain parameters        : ", strain, "f8.3");
      labelled(" => Size   parameters        : ", codes(ph, {34, 51}, n), "f8.3");
    }
    if (pattern.Lambda2_Uvw) labelled(" => CU2,CV2,CW2 for lambda(2) :", codes(ph, {43, 44, 45}, n), "f8.3");
    if (pp.Npr == 11) {
      labelled(" => Split pV right halfwidth parameters CUr,CVr,CWr: ", codes(ph, {46, 47, 48}, n), "f8.3");
      labelled(" => Split pV right CEtaR0 and CXr parameters: ", codes(ph, {49, 50}, n), "f8.3");
      labelled(" => Left and right CPar (FWHM~Par/TanT):", codes(ph, {41, 42}, n), "f8.3");
    } else if (pp.Npr == 4) {
      labelled(" => Further shape parameters :", codes(ph, {41, 42}, n), "f8.3");
    }
  }
  Echo_Microstructure_Codewords(ph, n);
}

// Writes the parameters whose presence depends on the phase's strain, size and further-parameter
// settings, values and codewords together. It is reached for integrated and profile phases alike.
// For symmetry modes with a given maximum it also limits the stored amplitudes.
void Echo_Microstructure_Codewords(int ph, int n) {
  const Phase_Flags_Type& f = at1(Phase_Flags, ph);
  const Phase_Pattern_Flags_Type& pp = Phase_Pattern(ph, n);
  // Models 9 to 14 have at most three S_HKL coefficients, in slots 18 to 20, so the additional
  // parameters from slot 21 do not collide with them.
  if (f.Strain_Model > 8) {
    to_listing(" => Additional strain parameters and codes: ");
    values_over_codes(ph, n, 21, 5, "e14.5");
  }
  if (f.Furth != 0 && std::abs(f.Jbt) == 4) {
    to_listing(" ");
    to_listing(" ");
    to_listing(" => TLS parameters : ");
    to_listing(" ");
    to_listing(" ");
    // Further parameters sit directly after First_Free_Slot_Default, the first at offset 1. The
    // bound keeps the last slot within Profile_Parameter_Slots, whatever Furth says.
    for (int i = 1; i <= std::min(f.Furth, Profile_Parameter_Slots - First_Free_Slot_Default); ++i) {
      const int slot = First_Free_Slot_Default + i;
      to_listing("  " + text::pad_to(Profile_Parameters.Profile_Parameter_Name(ph, slot), 14) +
                 fio::fmt_apart("(2f12.4)", value(ph, slot, n), Profile_Codeword(ph, slot, n)));
    }
  } else if (f.Furth != 0 && std::abs(f.Jbt) == 6) {
    const Phase_Modes_Type& modes = at1(Symmetry_Modes.Phase, ph);
    if (modes.Max_Amplitude_Given) {
      const float limit = modes.Max_Amplitude;
      to_listing(fio::fmt_apart("(a,2f8.4,a)", " => Amplitudes of symmetry modes limited to interval: (", -limit, limit,
                                " )"));
      for (int i = 1; i <= std::min(f.Furth, Profile_Parameter_Slots - First_Free_Slot_Default); ++i) {
        float& a = Profile_Parameters.Profile_Value(ph, First_Free_Slot_Default + i, n);
        // Writes the limited amplitude back to the table: with a limit of 0.5, 0.8 becomes 0.5 and
        // -0.8 becomes -0.5. The absolute values keep the lower bound from exceeding the upper
        // one, which std::clamp does not allow.
        a = std::clamp(a, -std::abs(limit), std::abs(limit));
      }
    } else {
      to_listing(" => Amplitudes of symmetry modes not constrained ");
    }
  }
  // Str 1 asks for strain, 2 for size and 3 for both, so 3 enters this block and the size block
  // below.
  if (f.Str == 1 || f.Str == 3) {
    to_listing(" ");
    to_listing(" ");
    if (f.Strain_Model == 0) {
      to_listing(" => Generalized Strain parameters and codes");
      to_listing(" ");
      to_listing(" ");
      values_over_codes(ph, n, 21, 5, "e14.6");
      values_over_codes(ph, n, 26, 5, "e14.6");
    } else {
      const int m = std::abs(f.Strain_Model);
      // The name goes by the magnitude, so -2 shares the name of 2. Model -1 and numbers beyond 14
      // get a blank name, and the range test keeps the table index valid.
      const std::string_view name = m >= 1 && m <= 14 && f.Strain_Model != -1 ? laue_names[static_cast<std::size_t>(m - 1)]
                                                                              : std::string_view{};
      to_listing(" => Generalized S_HKL Strain parameters and codes for Laue Class " + std::string(name));
      // The coefficients fill consecutive slots from 18, group after group. Model 2 takes 18 to 22
      // and then 23 to 26. The longest, model 1, ends at 32, just below slot 33 of the Lorentzian
      // strain coefficient.
      int slot = 18;
      for (const Strain_Group& g : strain_groups(f.Strain_Model)) {
        to_listing(g.header);
        values_over_codes(ph, n, slot, g.count, f.Strain_Model == 3 ? "f13.6" : "f14.6");
        slot += g.count;
      }
    }
  }
  if (f.Str == 2 || f.Str == 3) {
    to_listing(" ");
    to_listing(" ");
    to_listing(" => Generalized Size parameters and codes");
    to_listing(" ");
    to_listing(" ");
    // Six size parameters from slot 51 to 56; slot 51 is also the second number on the size line
    // of the profile blocks.
    values_over_codes(ph, n, 51, 6, "e14.6");
  }
  // Any nonzero strain model counts here, negative ones included, whatever Str is; the profile
  // function must be 7 or higher.
  if (f.Strain_Model != 0 && pp.Npr >= 7) {
    to_listing(" =>  Lorentzian strain coeff.+ code ");
    to_listing(fio::fmt_apart("(2f14.6)", value(ph, 33, n), Profile_Codeword(ph, 33, n)));
  }
}

}  // namespace tlvr::engine
