// The pattern part of the updated control file: the wavelength or absorption
// line of every pattern with its VARY and FIX lines, the cycle line and the
// ranges, the background points, excluded regions and additional scattering
// factors, the count of refined parameters, and per pattern the zero lines,
// microabsorption, additional background profiles and background
// coefficients.
#include <algorithm>  // clamp, min
#include <array>
#include <cmath>  // fabs
#include <cstdlib>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "tlvr_engine_output_control_file_internal.h"
#include "tlvr_engine_state.h"
#include "tlvr_fixed_text.h"
#include "tlvr_one_based.h"

namespace tlvr::engine {

namespace {

// Thmin, Step and Thmax of each pattern as the control file gave them.
using Range = std::array<float, 3>;
// An empty entry means that no range was noted for the pattern; written_range then falls back on
// the values the engine holds.
std::array<std::optional<Range>, Max_Patterns> given_ranges = Data_Record(given_ranges);

}  // namespace

// Takes a copy of Thmin, Step and Thmax of each pattern in use. It has to be called while the
// pattern slots still hold the values of the control file, because the copy is what written_range
// gives back for the End_Of_Run form.
void Note_Given_Ranges() {
  for (int p = 1; p <= Max_Patterns; ++p) {
    std::optional<Range>& given = at1(given_ranges, p);
    // The entry is emptied before the test on NPATT, so entries above the pattern count lose what
    // an earlier call left. With NPATT 2, entries 1 and 2 are filled and entry 3 onwards are
    // empty.
    given.reset();
    if (p > Dimension_Limits.NPATT) continue;
    const Pattern_Flags_Type& s = Pattern_Slot(p);
    given = Range{s.Thmin, s.Step, s.Thmax};
  }
}

// After this call written_range returns the engine's values in both forms, until ranges are noted
// again.
void Forget_Given_Ranges() { given_ranges.fill(std::nullopt); }

namespace detail {

namespace {

// The range of pattern p the file is written with: the one given at the end
// of a run, the engine's otherwise.
Range written_range(const Pcr_Text& out, int p) {
  const Pattern_Flags_Type& s = Pattern_Slot(p);
  // The bounds on p are tested before at1 reaches into the array, so the order of the conditions
  // matters.
  if (out.form() == Control_File_Form::End_Of_Run && p >= 1 && p <= Max_Patterns && at1(given_ranges, p))
    return *at1(given_ranges, p);
  return {s.Thmin, s.Step, s.Thmax};
}

// Values of Uni that the branches below tell apart. The value 0 has no name here; it is the layout
// with wavelengths, PSD and Sent0.
constexpr int time_of_flight = 1;
constexpr int energy = 2;
constexpr int laue = 10;
// Global slot 9 has two uses: zero_lines writes it under Lambda when Uni is 0, and under
// 2ThetaBank for time-of-flight and energy patterns, after copying Bank_Angle into it.
constexpr int bank_slot = 9;
// Background coefficients lie in groups of six from here: 14 to 19, 20 to 25, 26 to 31 and 32 to
// 37. The longest form written below, Nba -5, uses all four groups.
constexpr int first_background_slot = 14;
// Coefficient k of the additional background profiles, counted from 0, is in slot 291 + k, with
// its codeword in the same slot of Global_Code.
constexpr int first_profile_slot = 291;

// The slot itself, so that a value the run left as the file gave it is
// written with the text of its field.
const float& value(int slot, int p) { return Global_Parameters.Global_Value(slot, p); }
const float& code(int slot, int p) { return Global_Parameters.Global_Code(slot, p); }

// n consecutive global slots of pattern p from `first`: values and codewords.
std::vector<float> values_from(int first, int n, int p) {
  std::vector<float> v;
  for (int k = 0; k < n; ++k) v.push_back(value(first + k, p));
  return v;
}
std::vector<float> codes_from(int first, int n, int p) {
  std::vector<float> v;
  for (int k = 0; k < n; ++k) v.push_back(code(first + k, p));
  return v;
}

// The separator belongs to the VARY line only: a pattern with a FIX line alone gets that line
// without one. Callers that need a separator after the block add it themselves.
void vary_fix_lines(Pcr_Text& out, int p) {
  const Vary_Fix_Lines_Type& vf = at1(Vary_Fix_Lines, p);
  if (vf.Vary_Given) {
    separator(out);
    out.trimmed(vf.Vary_Text);
  }
  if (vf.Fix_Given) out.trimmed(vf.Fix_Text);
}

// ------------------------------------------------------- instrument lines

// n values of six slots a line from `first`, without their codewords.
void six_value_lines(Pcr_Text& out, int p, int first, int n) {
  // Line k starts 6 * k slots after the first, so n = 10 covers 60 consecutive slots and n = 2
  // covers 12.
  for (int k = 0; k < n; ++k) out.put("(6F12.5)", values_from(first + 6 * k, 6, p));
}

// The block of a Laue or monochromatic single-crystal pattern: options,
// reflection files, VARY and FIX lines, then the incident spectrum, the
// absorption and the detector efficiency in the layouts the reader takes.
// The codewords of the Chebyshev and efficiency terms are not written: the
// VARY keywords give them again when the file is read.
void laue_lines(Pcr_Text& out, int p) {
  const Pattern_Flags_Type& s = Pattern_Slot(p);
  const Laue_Pattern_Type& laue = at1(Laue_Patterns, p);
  // The three model flags all being zero is what marks the monochromatic case; it changes the two
  // comment lines only, as the values below go out in one layout for both.
  const bool monochromatic = laue.Inc_Spect == 0 && laue.Abs_Model == 0 && laue.Det_Eff == 0;
  const std::string_view columns =
      "  Inc_Spect. Abs_Model  Det_Eff  SinTheta/L(min)   SinTheta/L(max)    Delta(SinT/Lamb)";
  if (monochromatic) {
    out.line("!   Information about Monochromatic multiphasic single crystals");
    out.line("! SXtal_Sets" + std::string(columns));
  } else {
    out.line("!   Information about Laue patterns");
    out.line("! Laue_Sets " + std::string(columns));
  }
  // Only the two ends of the range are used here. Its middle element, Step, is left out, and the
  // seventh value of the line is the Delta of the Laue record.
  const Range range = written_range(out, p);
  out.put("(4I10,3F17.5)", laue.Laue_Sets, laue.Inc_Spect, laue.Abs_Model, laue.Det_Eff, range[0], range[2],
          laue.Delta);
  out.line("!   List of Intensity files:");
  for (const std::string& name : laue.File_Names) out.line("     " + std::string(text::trimmed(name)));
  vary_fix_lines(out, p);
  // vary_fix_lines puts no separator after a FIX line, so it is added here; a VARY line alone
  // stays without one.
  if (at1(Vary_Fix_Lines, p).Fix_Given) separator(out);

  const Background_Points_Type& b = Background_Points;
  if (laue.Inc_Spect == 1) {
    separator(out);
    out.line("! Chebychev coefficients for modelling the incident spectrum (up to 60 values) ");
    out.line("! Codes are hidden, for refining use: VARY flux_n (max: VARY flux_60)");
    out.line("!   Lambda_min     Lambda_max    Lambda_norm");
    out.put("(3F15.5)", laue.Lambda_min, laue.Lambda_max, laue.Lambda_norm);
    separator(out);
    // Ten lines of six make up the 60 coefficients, and all are written whatever number is in use.
    six_value_lines(out, p, Laue_First_Flux_Slot, 10);
  } else if (laue.Inc_Spect == 2) {
    out.line("! The incident spectrum is fixed and stored in the file below");
    out.line("W_HISTOGRAM  " + std::string(text::trimmed(laue.Histogram_File)));
    separator(out);
  } else if (laue.Inc_Spect >= 3) {
    // From 3 upwards Inc_Spect is itself the number of histogram points: a value of 25 gives 25
    // rows. The wavelengths are taken from the background position table, and the flux of point k
    // from slot Laue_First_Flux_Slot - 1 + k, so point 1 is in the first flux slot.
    separator(out);
    out.line("! Histogram coefficients for interpolating the incident spectrum ");
    out.line("!    Wavelength         Flux             Code");
    for (int k = 1; k <= laue.Inc_Spect && k <= Max_Laue_Histogram_Points; ++k)
      out.put("(2F15.5,F15.2)", b.Background_Position(k, p), value(Laue_First_Flux_Slot - 1 + k, p),
              code(Laue_First_Flux_Slot - 1 + k, p));
  }

  // Offsets from Laue_First_Absorption_Slot in this model: 0 to 3 are A to D, 4 to 15 the twelve
  // horizontal terms and 16 to 27 the twelve vertical ones. The calls below depend on these blocks
  // following each other without a gap.
  if (laue.Abs_Model == 1) {
    separator(out);
    out.line("! Coefficients for modelling the absorption correction");
    out.line("! A, B, C, D coefficients (exponential) and codes");
    out.put("(4F12.5)", values_from(Laue_First_Absorption_Slot, 4, p));
    out.put("(4F12.2)", codes_from(Laue_First_Absorption_Slot, 4, p));
    out.line("! Absorption Chebychev coefficients for horizontal variable ");
    out.line("! Codes are hidden, for refining use: VARY abs_n (max: VARY abs_12)");
    six_value_lines(out, p, Laue_First_Absorption_Slot + 4, 2);
    out.line("! Absorption Chebychev coefficients for vertical variable ");
    six_value_lines(out, p, Laue_First_Absorption_Slot + 16, 2);
    separator(out);
  } else if (laue.Abs_Model == 2) {
    // This model uses the first six slots of the same absorption block, so their meaning depends
    // on Abs_Model.
    separator(out);
    out.line("! Absorption Coefficients for pseudo-spherical correction ");
    out.put("(6F12.5)", values_from(Laue_First_Absorption_Slot, 6, p));
    out.put("(6F12.2)", codes_from(Laue_First_Absorption_Slot, 6, p));
  }

  if (laue.Det_Eff == 1) {
    separator(out);
    out.line("! Detector Efficiency correction coefficients ... (codes hidden, use VARY eff_n)");
    if (s.Job == 0 || s.Job == 2) out.line("! The First coefficient is the synchrotron polarisation: rho ");
    // The efficiency terms are in global slots 1 to 12, which the other pattern kinds use for the
    // zero shifts, the bank slot and the microabsorption.
    six_value_lines(out, p, 1, 2);
  }
}

// Writes the lines of one pattern according to Uni. The pattern record is taken by non-const
// reference because two signs are set in the engine state itself, not just in the text.
void instrument_lines(Pcr_Text& out, int p) {
  Pattern_Flags_Type& s = Pattern_Slot(p);
  // A pattern with Int set gets nothing here unless it is a Laue pattern, whose block is written
  // either way.
  if (s.Int && s.Uni != laue) return;
  // The minus sign of the ratio carries the Lambda2_Uvw flag into the file. Taking fabs first
  // makes the step repeatable: 0.5 and -0.5 both become -0.5, whereas a plain negation would turn
  // the sign back at the second writing.
  if (s.Lambda2_Uvw) s.Lambda_Weight[1] = -std::fabs(s.Lambda_Weight[1]);
  // The Laue case is handled before the test on Cry, so its block is also written in runs where
  // Cry is not zero.
  if (s.Uni == laue) {
    laue_lines(out, p);
    return;
  }
  if (Run_Flags.Cry != 0) return;
  if (s.Uni == time_of_flight || s.Uni == energy) {
    out.put("(A,I3)", "!  Bkpos        Wdt    Iabscor for Pattern#", p);
    out.put("(F12.3,F8.2,I6)", s.Bkpos, s.Wdt, s.Iabscor);
    vary_fix_lines(out, p);
    return;
  }
  // Iabscor has no column of its own in this layout; the value 4 is shown by a negative muR. As
  // with the ratio above, fabs keeps repeated writing from flipping the sign.
  if (s.Iabscor == 4) s.MuR[0] = -std::fabs(s.MuR[0]);
  out.put("(A,A,I2)", "! Lambda1  Lambda2    Ratio",
          "    Bkpos    Wdt    Cthm     muR   AsyLim   Rpolarz  2nd-muR -> Patt#", p);
  out.put("(2F9.6,F9.5,F9.3,3F8.4,F8.2,1X,F9.4,F8.4)", s.Lambda[0], s.Lambda[1], s.Lambda_Weight[1], s.Bkpos, s.Wdt,
          s.Cthm, s.MuR[0], s.AsyLim, s.Rpolarz, s.MuR[1]);
  vary_fix_lines(out, p);
  // Only the wavelength layout closes with a separator; the time-of-flight and energy branch has
  // returned already.
  separator(out);
}

// ------------------------------------------ cycles, ranges and the lists

void old_layout_cycle_line(Pcr_Text& out) {
  // One line holds the cycle values and the range together, so this layout has room for pattern 1
  // only.
  const Refinement_Control_Type& c = Refinement_Control;
  const Pattern_Flags_Type& s = Pattern_Slot(1);
  const auto [thmin, step, thmax] = written_range(out, 1);
  const std::string head = "!NCY  Eps  R_at  R_an  R_pr  R_gl";
  switch (s.Uni) {
    case 0:
      out.line(head + "     Thmin       Step       Thmax    PSD    Sent0");
      out.put("(I3,1X,5(F5.2,1X),f11.4,f11.6,f11.4,2F8.3)", c.NCY, c.Eps, c.R_at, c.R_an, c.R_pr, c.R_gl, thmin,
              step, thmax, s.PSD, s.Sent0);
      break;
    case energy:
      out.line(head + "      Emin       <Step>       Emax    ");
      out.put("(I3,1X,5(F5.2,1X),f11.4,f11.6,f11.4)", c.NCY, c.Eps, c.R_at, c.R_an, c.R_pr, c.R_gl, thmin, step,
              thmax);
      break;
    case time_of_flight:
      out.line(head + "    TOF-min      <Step>       TOF-max ");
      out.put("(I3,1X,5(F5.2,1X),3f12.4)", c.NCY, c.Eps, c.R_at, c.R_an, c.R_pr, c.R_gl, thmin, step, thmax);
      break;
    case laue:
      // No range is passed for a Laue pattern, because laue_lines writes its limits; the last
      // three fields of the format therefore have no values to take.
      out.line(head);
      out.put("(I3,1X,5(F5.2,1X),3f12.4)", c.NCY, c.Eps, c.R_at, c.R_an, c.R_pr, c.R_gl);
      break;
    default: break;
  }
}

// The cycle values are common to all patterns and come once, followed by a comment and a range
// line for each pattern that has one.
void multi_layout_cycle_lines(Pcr_Text& out) {
  const Refinement_Control_Type& c = Refinement_Control;
  out.line("!NCY  Eps  R_at  R_an  R_pr  R_gl");
  out.put("(I3,1X,5(F5.2,1X))", c.NCY, c.Eps, c.R_at, c.R_an, c.R_pr, c.R_gl);
  for (int p = 1; p <= Dimension_Limits.NPATT; ++p) {
    const Pattern_Flags_Type& s = Pattern_Slot(p);
    // Patterns with Int set have no range line. Laue patterns get none either: they reach the
    // default of the switch, their limits being part of laue_lines.
    if (s.Int) continue;
    const auto [thmin, step, thmax] = written_range(out, p);
    switch (s.Uni) {
      case 0:
        out.put("(A,I2)", "!     Thmin       Step       Thmax    PSD    Sent0  -> Patt#:", p);
        out.put("(F11.4,F11.6,F11.4,2F8.3)", thmin, step, thmax, s.PSD, s.Sent0);
        break;
      case time_of_flight:
        out.put("(A,I2)", "!    TOF-min      <Step>       TOF-max  -> Patt#:", p);
        out.put("(3F12.4)", thmin, step, thmax);
        break;
      case energy:
        out.put("(A,I2)", "!      Emin      <Step>       Emax    -> Patt#:", p);
        out.put("(F11.4,F11.6,F11.4)", thmin, step, thmax);
        break;
      default: break;
    }
  }
}

void background_points_and_regions(Pcr_Text& out, int p) {
  const Pattern_Flags_Type& s = Pattern_Slot(p);
  const Background_Points_Type& b = Background_Points;
  // Nba is either a count of points or the choice of a background function. Values from -5 to 1
  // are left to background_coefficients. Outside that span the size is the count and the sign
  // decides on codewords: 12 gives twelve rows of position, value and codeword, -12 gives twelve
  // rows of position and value.
  if (s.Nba < -5 || s.Nba >= 2) {
    out.put("(A,I3)", "!2Theta/TOF/E(Kev)   Background  for Pattern#", p);
    const int n = std::abs(s.Nba);
    for (int k = 1; k <= n && k <= Max_Background_Points; ++k) {
      // Row k, counted from 1, has its value and codeword in global slot Background_Slot_Offset +
      // k, while its position comes from the separate position table.
      const int slot = Background_Slot_Offset + k;
      if (s.Nba < 0)
        out.put("(2(1X,F14.4))", b.Background_Position(k, p), value(slot, p));
      else
        out.put("(2(1X,F14.4),F14.2)", b.Background_Position(k, p), value(slot, p), code(slot, p));
    }
    out.line("! ");
  }
  if (s.Nex > 0) {
    out.put("(A,I3)", "! Excluded regions (LowT  HighT) for Pattern#", p);
    for (int k = 1; k <= s.Nex && k <= Max_Excluded_Regions; ++k)
      out.put("(2F12.2)", b.Excluded_Low(k, p), b.Excluded_High(k, p));
    out.line("! ");
  }
}

// The coefficient line of a species entry is written when the reader takes
// one for its type and radiation.
bool writes_coefficients(int job, int type) {
  // For job 0 or 2 each type but 2 has the line. For other jobs type 0 has it only when job is 4
  // or -4: job 1 with type 0 gives false, job -4 with type 0 gives true. Type 2 gives false in
  // both branches.
  if (job == 0 || job == 2) return type != 2;
  return (type != 0 && type != 2) || (type == 0 && std::abs(job) == 4);
}

// The sign of Nsc selects the form of the entries and its size their number: 2 stands for two
// entries with one coefficient line each, -2 for two entries with tables. The number is capped at
// Max_Scattering_Entries.
void scattering_factors(Pcr_Text& out, int p) {
  const Pattern_Flags_Type& s = Pattern_Slot(p);
  if (s.Nsc == 0) return;
  out.put("(A,I3)", "! Additional scattering factors for Pattern#", p);
  const int entries = std::min(std::abs(s.Nsc), Max_Scattering_Entries);
  // Needed only for the end mark of a table, further down.
  const bool neutrons = std::abs(s.Job) == 1 || std::abs(s.Job) == 3;
  for (int k = 1; k <= entries; ++k) {
    const Scattering_Factor_Entry_Type& e = Additional_Scattering.Entry(k, p);
    out.put("(A,1X,F10.5,1X,F10.5,I4)", e.Symbol, e.Value1, e.Value2, e.Type);
    if (s.Nsc > 0) {
      // The nine coefficients are the first nine elements of Table_Y, the array that holds the
      // ordinates when the entry is a table.
      if (writes_coefficients(s.Job, e.Type))
        out.put("(8(F12.5,1X),F12.5)", std::span<const float>(e.Table_Y.data(), 9));
      continue;
    }
    // A table: the reader takes none for type 2 entries.
    if (e.Type == 2) continue;
    for (int j = 1; j <= e.Count && j <= Scattering_Table_Size; ++j)
      out.put("(F8.3,1X,F12.5)", at1(e.Table_X, j), at1(e.Table_Y, j));
    // The line -100.0 closes the table. An entry of type 0 in a pattern of job 1 or 3, of either
    // sign, goes without it.
    if (!(e.Type == 0 && neutrons)) out.line("  -100.0");
  }
}

// ------------------------------------- zero lines and background models

void only_shifts_line(Pcr_Text& out, std::string_view comment, const std::vector<float>& sums) {
  // The repeat count of the format is taken from the list, so three sums give 3F14.5. The leading
  // exclamation mark makes the line a comment: it shows starting value plus shift, while the
  // shifts themselves stand in the zero line written after it.
  out.line(comment);
  out.put("(A," + std::to_string(sums.size()) + "F14.5)", "!", sums);
}

// The zero line of a time-of-flight or energy pattern ends after the bank
// angle; with microabsorption or background profiles (MORE) it goes on with
// the bank's codeword and MORE, where the reader takes them.
void dispersive_zero_line(Pcr_Text& out, const std::string& head, int p) {
  // The head arrives without its closing parenthesis, and each branch completes the format; a
  // caller that closed it would break both.
  const int more = Pattern_Slot(p).MORE;
  if (more == 0)
    out.put(head + ",i4)", value(1, p), code(1, p), value(2, p), code(2, p), value(3, p), code(3, p),
            value(bank_slot, p));
  else
    out.put(head + ",f8.2,i4)", value(1, p), code(1, p), value(2, p), code(2, p), value(3, p), code(3, p),
            value(bank_slot, p), code(bank_slot, p), more);
}

// Writes the zero line in the layout of Uni. For time-of-flight and energy patterns it also
// changes the engine state, by setting the bank slot.
void zero_lines(Pcr_Text& out, int p) {
  Pattern_Flags_Type& s = Pattern_Slot(p);
  const Resolution_Table_Type& r = Resolution_Table;
  Global_Parameters_Type& g = Global_Parameters;
  switch (s.Uni) {
    case 0:
      out.put("(A,A,I2)", "!  Zero    Code    SyCos    Code   SySin", "    Code  Lambda     Code MORE ->Patt#", p);
      out.put("(3(F9.5,f7.1),f9.6,f8.2,i4)", value(1, p), code(1, p), value(2, p), code(2, p), value(3, p),
              code(3, p), value(bank_slot, p), code(bank_slot, p), s.MORE);
      break;
    case time_of_flight: {
      // The slot has to be filled before dispersive_zero_line reads it; otherwise the line would
      // carry whatever the slot held before.
      g.Global_Value(bank_slot, p) = at1(g.Bank_Angle, p);
      // Sums of the starting value in the resolution table and the shift in the slot. They serve
      // the comment line alone; the slots keep the bare shifts.
      const float zero = at1(r.Zero_i, p) + value(1, p), dtt1 = at1(r.Dtt1_i, p) + value(2, p);
      if (s.Res == 6)
        only_shifts_line(out, "! Zero_i+SHF      Dtt1_i+SHF     TwoThetaBank (Only shifts are refined)",
                         {zero, dtt1, at1(r.TwoThetaBank, p)});
      else if (s.Res == 5)
        only_shifts_line(out,
                         "!    Zero_i+SHF    Dtt1_i+SHF    Dtt2_i+SHF    TwoThetaBank (Only shifts are refined)",
                         {zero, dtt1, at1(r.Dtt2_i, p) + value(3, p), at1(r.TwoThetaBank, p)});
      out.put("(A,A,I2)", "!    Zero    Code      Dtt1    Code", "      Dtt2    Code   2ThetaBank  -> Patt#", p);
      dispersive_zero_line(out, "(3(F10.3,f8.2),f10.3", p);
      // Npr 10 brings a second set of five parameters, in slots 4 to 8, just below the bank slot.
      if (s.Npr == 10) {
        if (s.Res == 6)
          only_shifts_line(out, "! Zerot_i+SHF    Dtt1t_i+SHF    Dtt2t_i+SHF   xcross_i+SHF   wcross_i+SHF",
                           {at1(r.Zerot_i, p) + value(4, p), at1(r.Dtt1t_i, p) + value(5, p),
                            at1(r.Dtt2t_i, p) + value(6, p), at1(r.xcross_i, p) + value(7, p),
                            at1(r.wcross_i, p) + value(8, p)});
        out.line("!   Zerot/Code    Dtt1t/Code    Dtt2t/Code    x-cross/Code   Width/Code");
        out.put("(5F14.4,/,5F14.2)", values_from(4, 5, p), codes_from(4, 5, p));
      }
      break;
    }
    case energy:
      g.Global_Value(bank_slot, p) = at1(g.Bank_Angle, p);
      // Unlike time of flight, where only Res 5 and 6 give the line of sums, here every Res other
      // than 0 does.
      if (s.Res != 0)
        only_shifts_line(out,
                         "!    Zero_i+SHF    StE1_i+SHF    StE2_i+SHF    TwoThetaBank (Only shifts are refined)",
                         {at1(r.Zero_i, p) + value(1, p), at1(r.Dtt1_i, p) + value(2, p),
                          at1(r.Dtt2_i, p) + value(3, p), at1(r.TwoThetaBank, p)});
      out.put("(A,A,I2)", "!    Zero    Code      StE1    Code", "      StE2    Code    2ThetaBank  -> Patt#", p);
      dispersive_zero_line(out, "(3(F10.5,f8.2),f10.3", p);
      if (s.Npr == 10) {
        out.line("!   Zerot/Code    Dtt1t/Code    Dtt2t/Code    x-cross/Code   Width/Code");
        out.put("(5F14.4,/,5F14.2)", values_from(4, 5, p), codes_from(4, 5, p));
      }
      break;
    default: break;
  }
}

void microabsorption_and_profiles(Pcr_Text& out, int p) {
  const Pattern_Flags_Type& s = Pattern_Slot(p);
  const Global_Parameters_Type& g = Global_Parameters;
  // MORE acts as a pair of switches: 1 asks for microabsorption, 2 for background profiles and 3
  // for both, which is why 3 is in both conditions. Microabsorption comes first in the file.
  if (s.MORE == 1 || s.MORE == 3) {
    separator(out);
    out.put("(A,I3)", "! Microabsorption coefficients for Pattern#", p);
    out.line("!   P0    Cod_P0    Cp   Cod_Cp     Tau  Cod_Tau");
    out.put("(3(F8.4,F8.2))", value(10, p), code(10, p), value(11, p), code(11, p), value(12, p), code(12, p));
  }
  if (s.MORE == 2 || s.MORE == 3) {
    separator(out);
    out.put("(A,I3)", "! Number and coefficients of profiles contributing to background of Pattern#", p);
    // The clamped count, not the stored one, is written and also bounds the slots and file names
    // read, so the number in the file agrees with the coefficients after it.
    const int n = std::clamp(at1(g.Background_Profile_Count, p), 0, Max_Background_Profiles);
    out.put("(I4,10F12.4)", n, values_from(first_profile_slot, n, p));
    out.put("(4X,10F12.4)", codes_from(first_profile_slot, n, p));
    const auto& files = at1(g.Background_Profile_Code, p);
    // The first file code alone decides whether the line of codes is written; when it is, codes
    // for all n profiles go out, blank ones included.
    if (!text::trimmed(files[0]).empty()) {
      out.line("! Codes of files containing additional background profiles");
      std::vector<std::string> items;
      // The two blanks keep neighbouring codes apart, since the format 10A sets them one after
      // another without a gap.
      for (int k = 0; k < n; ++k) items.push_back(std::string(text::trimmed(files[static_cast<std::size_t>(k)])) + "  ");
      out.put("(4X,10A)", items);
    }
  }
}

// n value/codeword line pairs of six slots from `first`.
void six_slot_pairs(Pcr_Text& out, int p, int first, int n) {
  // Each value line is followed directly by its codeword line. With first = 14 and n = 2 the order
  // is values 14 to 19, their codes, values 20 to 25, their codes.
  for (int k = 0; k < n; ++k)
    out.put("(6F12.3,/,6F12.2)", values_from(first + 6 * k, 6, p), codes_from(first + 6 * k, 6, p));
}

void background_coefficients(Pcr_Text& out, int p) {
  const Pattern_Flags_Type& s = Pattern_Slot(p);
  const int b = first_background_slot;
  const char* label = "";
  // This first switch only picks the text for the heading; the second one, on the same Nba,
  // decides which slots are written. A new background kind needs an entry in both.
  switch (s.Nba) {
    case 0: label = "  (Polynomial of 6th degree)"; break;
    case -1: label = "  (Debye-like + Polynomial of 6th degree)"; break;
    case -3: label = "  (Polynomial of 9th degree + terms 1/T, 1/T^2, and 1/T^3)"; break;
    case -4: label = "  (Fourier cosine series, up to 18 coefficients)"; break;
    case -5: label = "  (Chebychev polynomials, up to 24 coefficients)"; break;
    default: break;
  }
  const std::string label_text(text::trimmed(label));
  const auto head = [&] { out.put("(A,I3,A)", "!   Background coefficients/codes  for Pattern#", p, label_text); };
  switch (s.Nba) {
    // The Fourier-filtered background has no refined coefficients here, just the width of its
    // window.
    case -2:
      separator(out);
      out.put("(F10.2,A,I3)", at1(Global_Parameters.Fourier_Window, p), "    Window for Fourier filtering for Pattern#",
              p);
      break;
    case 0:
    case -3:
      head();
      six_slot_pairs(out, p, b, s.Nba == 0 ? 1 : 2);
      break;
    case -1:
      head();
      six_slot_pairs(out, p, b, 1);
      out.put("(A,I3)", "!  Additional background coefficients/codes for Pattern#", p);
      // The additional terms start at slot 14 + 12 = 26 and fill 26 to 37. Slots 20 to 25 are
      // skipped, being used by the kinds with longer polynomials.
      six_slot_pairs(out, p, b + 12, 2);
      break;
    case -4:
    case -5:
      separator(out);
      head();
      // Three groups of six give the 18 cosine coefficients, four groups the 24 Chebychev ones.
      six_slot_pairs(out, p, b, s.Nba == -4 ? 3 : 4);
      break;
    case 1:
      out.put("(A,I3)", "!   Background Tranf_coefficients/codes for Pattern#", p);
      out.put("(4F14.5,/,4F14.5)", values_from(b, 4, p), codes_from(b, 4, p));
      break;
    // Other values of Nba are point counts, which background_points_and_regions has dealt with.
    default: break;
  }
}

}  // namespace

void Write_Instrument_Lines(Pcr_Text& out) {
  for (int p = 1; p <= Dimension_Limits.NPATT; ++p) instrument_lines(out, p);
}

// The lists are grouped by kind and not by pattern: points and regions of all patterns come first,
// then the scattering factors of all patterns, then the parameter count.
void Write_Cycle_And_List_Lines(Pcr_Text& out) {
  if (Old_Layout)
    old_layout_cycle_line(out);
  else
    multi_layout_cycle_lines(out);
  separator(out);
  const int npatt = Dimension_Limits.NPATT;
  // Only the background points and excluded regions depend on Cry being zero; the scattering
  // factors below are written in every run.
  if (Run_Flags.Cry == 0)
    for (int p = 1; p <= npatt; ++p) background_points_and_regions(out, p);
  for (int p = 1; p <= npatt; ++p) scattering_factors(out, p);
  separator(out);
  out.put("(I8,A)", Run_Flags.Refined_Parameter_Count, "    !Number of refined parameters");
}

// Everything here is skipped when Cry is not zero, and for a pattern with Int set. For the others
// the three parts follow in a fixed order, the MORE written in the zero line announcing the blocks
// that come next.
void Write_Zero_And_Background_Lines(Pcr_Text& out) {
  if (Run_Flags.Cry != 0) return;
  for (int p = 1; p <= Dimension_Limits.NPATT; ++p) {
    if (Pattern_Slot(p).Int) continue;
    separator(out);
    zero_lines(out, p);
    microabsorption_and_profiles(out, p);
    background_coefficients(out, p);
  }
}

}  // namespace detail

}  // namespace tlvr::engine
