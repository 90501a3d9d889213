// The profile block of a phase in a pattern in the updated control file:
// scale, shape and width lines (time of flight or constant wavelength), the
// cell line, the asymmetry and preferred-orientation lines, the phase zero,
// the March-Dollase axes, the widths of the second wavelength, the extra
// shape or absorption pair, the TLS parameters and the special reflections.
#include <algorithm>  // clamp
#include <array>
#include <cstdlib>    // abs
#include <initializer_list>
#include <string>
#include <vector>

#include "tlvr_engine_output_control_file_internal.h"
#include "tlvr_engine_state.h"
#include "tlvr_fixed_text.h"
#include "tlvr_one_based.h"

namespace tlvr::engine::detail {

namespace {

// Writes one phase's profile parameters for one pattern into the control file text, as comment
// headings followed by lines of values and lines of codewords. Write_Profile_Block makes a Block
// from the phase and pattern and hands it to the helpers in the order their lines must appear. The
// helpers keep no state: they read the numbers from Profile_Parameters by slot, take the flags of
// the phase and pattern to choose the lines, and append to the same Pcr_Text. A phase observed
// through integrated intensities takes other lines before and after the cell line, but shares the
// rest.
constexpr int time_of_flight = 1;
// Each special reflection owns this many consecutive slots, and each slot gives a value and a
// codeword. The formats in special_reflections spell out the five pairs, so they must change
// together with this number.
constexpr int special_reflection_values = 5;

// Holds just the two one-based indices. Every read goes to the global Profile_Parameters, so a
// Block never carries a stale copy of a number.
struct Block {
  int phase;
  int pattern;
  // The values and codewords by their places, which keep the texts read.
  const float& value(int slot) const { return Profile_Parameters.Profile_Value(phase, slot, pattern); }
  const float& code(int slot) const { return Profile_Parameters.Profile_Code(phase, slot, pattern); }
  // The order of the list is the order of the columns, so it has to match both the heading and the
  // format of the caller.
  Placed_Reals values(std::initializer_list<int> slots) const {
    Placed_Reals v;
    for (int s : slots) v.push_back(value(s));
    return v;
  }
  Placed_Reals codes(std::initializer_list<int> slots) const {
    Placed_Reals v;
    for (int s : slots) v.push_back(code(s));
    return v;
  }
};

// Str1..Str3 stand in slots 18-20 unless the slots hold strain coefficients.
bool strain_slots_hold_str(const Phase_Flags_Type& f) {
  // With Str = 1, Strain_Model = 0 gives true and Strain_Model = 3 gives false; Str = 2 gives
  // false whatever the model.
  return f.Str == 0 || f.Str == 3 || (f.Str == 1 && f.Strain_Model == 0);
}
// LorSiz (Z0) stands in slot 51 unless the slot holds a size coefficient.
bool slot_51_holds_lorsiz(const Phase_Flags_Type& f) {
  // Size models 15 and up and -9 to -2 claim the slot. Models such as -10, -1, 0 and 14 leave it
  // to LorSiz.
  return !(f.Size_Model >= 15 || (f.Size_Model >= -9 && f.Size_Model <= -2));
}

// The instrumental sigma or gamma of a pattern with a resolution file: the
// comment of an interpolation table, or the instrumental values plus the
// refined shifts.
void instrumental_line(Pcr_Text& out, bool table, std::string_view what, std::string_view format,
                       const std::array<float, 3>& sums) {
  // Both branches write a line starting with "!", which is information for the reader; the sums
  // are not used when the table applies.
  if (table)
    out.line("!  Instrumental " + std::string(what) +
             " interpolated from list in IRF file (Only sample contribution is refined)");
  else
    out.put(format, "!", sums, " <- Instr. par. + shifts. Only shifts are refined");
}

// The caller has already settled str and lor: they are zero when their slots hold coefficients, so
// the columns stay in place without showing a number of another meaning.
void time_of_flight_lines(Pcr_Text& out, const Block& b, float str[3], float str_code[3], float lor,
                          float lor_code) {
  const Phase_Flags_Type& f = at1(Phase_Flags, b.phase);
  const Pattern_Flags_Type& s = Pattern_Slot(b.pattern);
  const Resolution_Table_Type& r = Resolution_Table;
  const int p = b.pattern;
  out.put("(A,A)", "!  Scale       Extinc      Bov     Str1", "     Str2     Str3    Strain-Model");
  // One call writes two lines, split at the slash. Strain_Model ends the first and has no
  // codeword, so seven numbers stand above six. The scale has a G format because its size can vary
  // widely.
  out.put("(G12.5,5F9.4,I8,/,F12.5,5F9.2)", b.value(1), b.value(17), b.value(2), str[0], str[1], str[2],
          f.Strain_Model, b.code(1), b.code(17), b.code(2), str_code[0], str_code[1], str_code[2]);
  out.put("(A,A)", "!     Sig-2      Sig-1      Sig-0        Xt  ", "       Yt         Z1      Z0      Size-Model");
  const bool table = at1(r.IRF_SigGam_Table, p);
  if (s.Res != 0)
    instrumental_line(out, table, "Sigma", "(A,F10.3,2F11.3,A)",
                      {at1(r.Sig2_i, p) + b.value(3), at1(r.Sig1_i, p) + b.value(4), at1(r.Sig0_i, p) + b.value(5)});
  out.put("(7F11.3,I4,/,7F11.2)", b.value(3), b.value(4), b.value(5), b.value(15), b.value(16), b.value(34), lor,
          f.Size_Model, b.code(3), b.code(4), b.code(5), b.code(15), b.code(16), b.code(34), lor_code);
  out.put("(A,A)", "!    Gam-2     Gam-1     Gam-0     LStr", "       LSiz  ");
  if (s.Res != 0)
    instrumental_line(out, table, "Gamma", "(A,F9.3,2F10.3,A)",
                      {at1(r.Gamma2_i, p) + b.value(46), at1(r.Gamma1_i, p) + b.value(47),
                       at1(r.Gamma0_i, p) + b.value(48)});
  // Written for every time-of-flight phase; with constant wavelength the same five slots appear
  // only when npr is 11.
  out.put("(5F10.3,/,5F10.2)", b.values({46, 47, 48, 49, 50}), b.codes({46, 47, 48, 49, 50}));
}

void constant_wavelength_lines(Pcr_Text& out, const Block& b, float str[3], float str_code[3], float lor,
                               float lor_code) {
  const Phase_Flags_Type& f = at1(Phase_Flags, b.phase);
  const int npr = Npr_As_Read(b.phase, b.pattern);
  out.put("(A,A)", "!  Scale        Shape1      Bov      Str1", "      Str2      Str3   Strain-Model");
  out.put("(G12.5,5F10.5,I8,/,F12.5,5F10.3)", b.value(1), b.value(17), b.value(2), str[0], str[1], str[2],
          f.Strain_Model, b.code(1), b.code(17), b.code(2), str_code[0], str_code[1], str_code[2]);
  // Only the heading depends on npr here. The slots and the format below are the same for both, so
  // the two headings must keep the same column order.
  if (npr == 11)
    out.put("(A,A)", "!       Ul        Vl         Wl          Xl  ", "       Y        GauSiz    LorSiz Size-Model");
  else
    out.put("(A,A)", "!       U         V          W           X   ", "       Y        GauSiz   LorSiz Size-Model");
  out.put("(7F11.6,I5,/,7F11.3)", b.value(3), b.value(4), b.value(5), b.value(15), b.value(16), b.value(34), lor,
          f.Size_Model, b.code(3), b.code(4), b.code(5), b.code(15), b.code(16), b.code(34), lor_code);
  if (npr == 11) {
    out.line("!       Ur        Vr         Wr        Etar0       Xr   ");
    out.put("(5F11.6,/,5F11.2)", b.values({46, 47, 48, 49, 50}), b.codes({46, 47, 48, 49, 50}));
  }
}

void cell_line(Pcr_Text& out, const Block& b) {
  out.put("(A,A)", "!     a          b         c        alpha", "      beta       gamma      #Cell Info");
  std::vector<float> cell;
  // The cell values come from Phase_Pattern_Cell, not from the profile slots; only their codewords
  // are read from slots, 6 to 11.
  for (int k = 1; k <= 6; ++k) cell.push_back(Profile_Parameters.Phase_Pattern_Cell(b.phase, k, b.pattern));
  const std::string info(text::trimmed(at1(Phase_Blocks, b.phase).Cell_Info));
  // The cell information follows the six numbers after three blanks. When it is empty, no blanks
  // are added either.
  out.put("(6F11.6,A)", cell, info.empty() ? std::string() : "   " + info);
  out.put("(6F11.5)", b.codes({6, 7, 8, 9, 10, 11}));
}

void asymmetry_lines(Pcr_Text& out, const Block& b) {
  const Pattern_Flags_Type& s = Pattern_Slot(b.pattern);
  const Resolution_Table_Type& r = Resolution_Table;
  const int p = b.pattern;
  const int npr = Npr_As_Read(b.phase, b.pattern);
  if (s.Uni != time_of_flight) {
    // Slots 41 and 42 join this line for npr 7. second_wavelength_and_pair passes over npr 7, so
    // the pair is not written twice.
    if (npr == 7) {
      out.line("!  Pref1    Pref2      Asy1     Asy2     Asy3     Asy4      S_L      D_L");
      out.put("(8F9.5,/,8F9.2)", b.values({12, 13, 14, 35, 36, 37, 41, 42}), b.codes({12, 13, 14, 35, 36, 37, 41, 42}));
    } else {
      out.line("!  Pref1    Pref2      Asy1     Asy2     Asy3     Asy4  ");
      out.put("(6F9.5,/,6F9.2)", b.values({12, 13, 14, 35, 36, 37}), b.codes({12, 13, 14, 35, 36, 37}));
    }
    return;
  }
  // The last column is slot 37 under either name; the choice affects the heading alone.
  out.line(npr == 13 ? "!      Pref1      Pref2        alph0       beta0       alph1       Kappa"
                     : "!      Pref1      Pref2        alph0       beta0       alph1       beta1");
  if (s.Res != 0) {
    if (at1(r.IRF_AlfBet_Table, p))
      out.line("!  Instrumental alpha & beta interpolated from list in IRF file (Only shifts can be refined)");
    else
      out.put("(A,4F12.6,A)", "!  Instr. par. + shifts:", at1(r.Alpha0_i, p) + b.value(14),
              at1(r.Beta0_i, p) + b.value(35), at1(r.Alpha1_i, p) + b.value(36), at1(r.Beta1_i, p) + b.value(37),
              " <- Only shifts are refined");
  }
  out.put("(6F12.6,/,6F12.2)", b.values({12, 13, 14, 35, 36, 37}), b.codes({12, 13, 14, 35, 36, 37}));
  // Only npr 10 has the second set of four, in slots 60 to 63, with its own instrumental sums.
  if (npr != 10) return;
  out.line("!     alph0t      beta0t      alph1t      beta1t");
  if (s.Res != 0)
    out.put("(A,4F12.6,A)", "!  Instr. par. + shifts:", at1(r.Alpha0t_i, p) + b.value(60),
            at1(r.Beta0t_i, p) + b.value(61), at1(r.Alpha1t_i, p) + b.value(62), at1(r.Beta1t_i, p) + b.value(63),
            " <- Only shifts are refined");
  out.put("(4F12.6,/,4F12.2)", b.values({60, 61, 62, 63}), b.codes({60, 61, 62, 63}));
}

void phase_zero_and_texture(Pcr_Text& out, const Block& b) {
  const Phase_Pattern_Flags_Type& pp = Phase_Pattern(b.phase, b.pattern);
  if (pp.Ph_Shift != 0) {
    out.line("!      Zero_ph      SyCos_ph      SySin_ph ");
    // Values and codewords go out in two calls, each a line of its own, as with the slash in the
    // other formats.
    out.put("(3F14.6)", b.values({95, 96, 97}));
    out.put("(3F14.6)", b.codes({95, 96, 97}));
  }
  const int nor = Pattern_Slot(b.pattern).Nor;
  if (nor < 2) return;
  if (nor == 2) {
    out.line("!  March-Dollase multi-axial model for preferred orientation (naxes)");
    out.put("(I6)", pp.N_Pref_Axes);
  } else if (nor == 3) {
    out.line("!  March-Dollase-Wright multi-axial model for preferred orientation (naxes, N_Int_steps)");
    out.put("(2I6)", pp.N_Pref_Axes, pp.N_Int_steps);
  }
  out.line("!    Pref-hkl           MD-r   Code(MD-r)    Fraction  Code(Fract.)");
  // The limit keeps the loop inside Pref_Axis when the stored count is larger; a count of zero
  // writes no axis line.
  for (int i = 1; i <= std::min(pp.N_Pref_Axes, Max_Pref_Axes); ++i) {
    const auto& axis = at1(pp.Pref_Axis, i);
    // Each axis takes two slots: axis 1 has 85 and 86, axis 3 has 89 and 90. Here each codeword
    // stands beside its value, not on a line below.
    out.put("(3F6.2,2(F12.4,F9.3))", axis[0], axis[1], axis[2], b.value(83 + 2 * i), b.code(83 + 2 * i),
            b.value(84 + 2 * i), b.code(84 + 2 * i));
  }
}

void second_wavelength_and_pair(Pcr_Text& out, const Block& b) {
  const Pattern_Flags_Type& s = Pattern_Slot(b.pattern);
  const int npr = Npr_As_Read(b.phase, b.pattern);
  if (s.Lambda2_Uvw) {
    out.line("!Additional U,V,W parameters for Lambda2");
    out.put("(3F11.6,A,/,3F11.6)", b.values({43, 44, 45}), "   <--  U2,V2,W2 for lambda(2) ", b.codes({43, 44, 45}));
  }
  // Lets through npr 4 and everything from 8 up; 5 and 7, for instance, end here.
  if (npr != 4 && npr < 8) return;
  // Both branches write slots 41 and 42 in the same layout. Job only decides whether they are
  // labelled as absorption or as shape parameters.
  if (s.Job == -1) {
    out.line("!Absorption correction parameters");
    out.put("(2(F10.5,F8.2),'            ABS: ABSCOR1  ABSCOR2')", b.value(41), b.code(41), b.value(42), b.code(42));
  } else {
    out.line(npr == 12 ? "!Additional asymmetry parameters (S_L, D_L)" : "!Additional shape parameters");
    out.put("(2(F10.5,F8.2),'            Shape: Shp1 CShp1 & Shp2 CShp2')", b.value(41), b.code(41), b.value(42),
            b.code(42));
  }
}

void tls_lines(Pcr_Text& out, const Block& b) {
  const Phase_Flags_Type& f = at1(Phase_Flags, b.phase);
  if (f.Furth == 0 || std::abs(f.Jbt) != 4) return;
  out.line("! TLS parameters: ");
  // The limit makes the last possible slot equal to Profile_Parameter_Slots, so a large Furth
  // can't read past the end of the slots.
  for (int i = 1; i <= std::min(f.Furth, Profile_Parameter_Slots - First_Free_Slot_Default); ++i) {
    const int slot = First_Free_Slot_Default + i;
    // The name is padded to a fixed width so that the numbers start in the same column on each
    // line.
    out.put("(A,F14.6,F14.6)",
            text::pad_to(Profile_Parameters.Profile_Parameter_Name(b.phase, slot), profile_parameter_name_width),
            b.value(slot), b.code(slot));
  }
}

void special_reflections(Pcr_Text& out, const Block& b) {
  const int n = Phase_Pattern(b.phase, b.pattern).Nsp_Ref;
  if (n == 0) return;
  // The formats differ only in the first real number, which has a G field outside time of flight.
  // Both expect four integers and ten reals.
  const std::string format = Pattern_Slot(b.pattern).Uni == time_of_flight ? "(3i4,i5,2f12.3,4(f12.5,f12.3))"
                                                                           : "(3i4,i5,g13.5,f12.3,4(f12.5,f12.3))";
  out.line("! Special reflections: ");
  out.line("!  h   k   l  nvk       D-HG^2  Cod_D-HG^2      D-HL      Cod_D-HL      Shift    Cod_Shift    "
           "Del_U/sig1      Code     Del_Y/gam2     Code");
  int before = 0;
  // Reflections of earlier phases in this pattern come first in the slots, so their counts are
  // added up to find where this phase starts. A negative count adds nothing.
  for (int q = 1; q < b.phase; ++q) before += std::max(0, Phase_Pattern(q, b.pattern).Nsp_Ref);
  const int first_slot = at1(Profile_Parameters.First_Free_Slot, b.phase);
  const Special_Reflections_Type& table = Special_Reflections;
  for (int j = 1; j <= std::min(n, table.Capacity()); ++j) {
    // s is the slot just before the reflection's own. With first_slot = 100, before = 3 and j = 2,
    // s is 100 + 5 * 4 = 120, and slots 121 to 125 are read.
    const int s = first_slot + special_reflection_values * (before + j - 1);
    // Stops before a reflection whose five slots would not all fit. s may be 0, because the first
    // slot read is s + 1.
    if (s < 0 || s + special_reflection_values > Profile_Parameter_Slots) break;
    std::vector<float> v;
    // Value and codeword alternate, as the paired fields of the format require.
    for (int k = 1; k <= special_reflection_values; ++k) v.insert(v.end(), {b.value(s + k), b.code(s + k)});
    out.put(format, table.Rows(j, b.phase, b.pattern), v);
  }
}

}  // namespace

void Write_Profile_Block(Pcr_Text& out, int phase, int pattern) {
  const Block b{phase, pattern};
  const Phase_Flags_Type& f = at1(Phase_Flags, phase);
  // A phase observed through integrated intensities opens its block with
  // its scale and extinction lines instead.
  const bool integrated = Integrated_Intensity_Block(phase, pattern);
  if (integrated) {
    Write_Scale_And_Extinction_Lines(out, phase, pattern);
  } else {
    // The zeros are what gets printed, for values and codewords alike, when the slots serve
    // another purpose.
    float str[3] = {}, str_code[3] = {};
    if (strain_slots_hold_str(f))
      for (int k = 0; k < 3; ++k) str[k] = b.value(18 + k), str_code[k] = b.code(18 + k);
    float lor = 0.0f, lor_code = 0.0f;
    if (slot_51_holds_lorsiz(f)) lor = b.value(51), lor_code = b.code(51);
    out.put("(A,I3)", "!-------> Profile Parameters for Pattern #", pattern);
    if (Pattern_Slot(pattern).Uni == time_of_flight)
      time_of_flight_lines(out, b, str, str_code, lor, lor_code);
    else
      constant_wavelength_lines(out, b, str, str_code, lor, lor_code);
  }
  cell_line(out, b);
  // The integrated tail takes the place of the asymmetry, phase zero and axes lines; the calls
  // after it run for both kinds of phase.
  if (integrated) {
    Write_Integrated_Cell_Tail(out, phase, pattern);
  } else {
    asymmetry_lines(out, b);
    phase_zero_and_texture(out, b);
  }
  second_wavelength_and_pair(out, b);
  Write_Microstructure_Lines(out, phase, pattern);
  tls_lines(out, b);
  special_reflections(out, b);
}

}  // namespace tlvr::engine::detail
