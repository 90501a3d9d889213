// The block of a phase observed through integrated intensities (or flipping
// ratios) in a pattern of the updated control file: the scale factors, or
// one scale with the fractions of the crystal's domains, the extinction
// parameters, and after the cell line the pair of slots 35-39.
#include <algorithm>  // min
#include <cmath>      // round
#include <cstdlib>    // abs
#include <string>
#include <vector>

#include "tlvr_engine_output_control_file_internal.h"
#include "tlvr_engine_state.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_one_based.h"

namespace tlvr::engine::detail {

namespace {

namespace fio = tlvr::fortran_io;

constexpr int time_of_flight = 1;

// The phase's parameters in one pattern: the values and the codewords of
// a list of slots.
struct Block {
  int phase;
  int pattern;
  float value(int slot) const { return Profile_Parameters.Profile_Value(phase, slot, pattern); }
  std::vector<float> of(const std::vector<int>& slots, bool codes) const {
    std::vector<float> v;
    for (int s : slots)
      v.push_back(codes ? Profile_Parameters.Profile_Code(phase, s, pattern) : value(s));
    return v;
  }
  std::vector<float> values(const std::vector<int>& slots) const { return of(slots, false); }
  std::vector<float> codes(const std::vector<int>& slots) const { return of(slots, true); }
};

// The slot of scale factor Sc(j), j = 1 .. 24: Sc1-Sc5 in 1-5, Sc6 in 12,
// Sc7-Sc21 in 20-34, Sc22-Sc24 in 36-38 (slot 35 is no scale factor).
int scale_slot(int j) {
  if (j <= 5) return j;
  if (j == 6) return 12;
  if (j <= 21) return 13 + j;
  return 14 + j;
}
std::vector<int> scale_slots(int from, int to) {
  std::vector<int> s;
  for (int j = from; j <= to; ++j) s.push_back(scale_slot(j));
  return s;
}

void scale_factor_lines(Pcr_Text& out, const Block& b) {
  const int count = Phase_Pattern(b.phase, b.pattern).Num_ScaleFact;
  out.line("!  Scale Factors ");
  const std::vector<int> first = scale_slots(1, 6);
  if (count == 0) {
    out.line("!   Sc1        Sc2         Sc3         Sc4         Sc5         Sc6");
    out.put("(6G12.4,/,6F12.2)", b.values(first), b.codes(first));
    return;
  }
  out.line("!   Sc1        Sc2         Sc3         Sc4         Sc5         Sc6   Num_ScaleFact");
  out.put("(6G12.4,I6,/,6F12.2)", b.values(first), count, b.codes(first));
  const struct {
    int above;
    const char* comment;
  } groups[] = {{6, "!   Sc7        Sc8         Sc9         Sc10        Sc11        Sc12  "},
                {12, "!   Sc13       Sc14        Sc15        Sc16        Sc17        Sc18  "},
                {18, "!   Sc19       Sc20        Sc21        Sc22        Sc23        Sc24  "}};
  for (const auto& g : groups) {
    if (count <= g.above) break;
    out.line(g.comment);
    const std::vector<int> slots = scale_slots(g.above + 1, g.above + 6);
    out.put("(6G12.4,/,6F12.2)", b.values(slots), b.codes(slots));
  }
}

// The comment over the fractions of domains from .. to: the scale's head and
// one-digit pieces for the first group, a lone "!" and two-digit pieces for
// the later ones.
std::string domain_comment(int from, int to, bool first_group) {
  std::string line = first_group ? "!    Scale   " : "!";
  for (int d = from; d <= to; ++d)
    line += first_group ? "        Dom" + fio::fmt("(I1)", d) : "       Dom" + fio::fmt("(I2)", d);
  return std::string(text::trimmed(line));
}

void domain_lines(Pcr_Text& out, const Block& b, int n) {
  out.line("!  Scale Factor + Domain Fractions ");
  if (n < 1 || n > Max_Domains) return;
  // Fraction k (k < n) is held in the slot of Sc(k+1); the last one is
  // what the others leave, computed here and not stored: it is written to
  // the six decimals of its field, which the sum in floats does not reach
  // (1 - 7 x 0.1 is 0.29999995 in floats).
  std::vector<float> fraction(static_cast<std::size_t>(n) + 1, 0.0f);
  double sum = 0.0;
  for (int k = 1; k < n; ++k) {
    fraction[static_cast<std::size_t>(k)] = b.value(scale_slot(k + 1));
    sum += fraction[static_cast<std::size_t>(k)];
  }
  fraction[static_cast<std::size_t>(n)] = static_cast<float>(std::round((1.0 - sum) * 1.0e6) / 1.0e6);
  const auto fractions = [&](int from, int to) {
    return std::vector<float>(fraction.begin() + from, fraction.begin() + to + 1);
  };
  const float scale = b.value(1);
  if (n <= 6) {
    out.trimmed(domain_comment(1, n, true));
    out.put("(1X,G12.4,6F12.6)", scale, fractions(1, n));
    out.put("(1X,6F12.2)", b.codes(scale_slots(1, n)));
    return;
  }
  out.trimmed(domain_comment(1, 5, true));
  out.put("(1X,G12.4,5F12.6,/,1X,6F12.2)", scale, fractions(1, 5), b.codes(scale_slots(1, 6)));
  // The reader takes the later groups only where the pattern's own Irf says
  // integrated intensities (or more than six scale factors are counted).
  const Phase_Pattern_Flags_Type& pp = Phase_Pattern(b.phase, b.pattern);
  if (std::abs(Irf_As_Read(b.phase, b.pattern)) != 4 && pp.Num_ScaleFact <= 6) return;
  // The last group holds up to seven fractions; the groups before it six.
  for (int from = 6; from <= n; from += 6) {
    const bool last = n - from < 7;
    const int to = last ? n : from + 5;
    out.trimmed(domain_comment(from, to, false));
    if (last) {
      out.put("(1X,7F12.6)", fractions(from, to));
      // Codewords of the stored fractions; the group of domains 19 to 24
      // always carries the six of Sc19 to Sc24.
      out.put("(1X,6F12.2)", b.codes(scale_slots(from + 1, from >= 18 ? 24 : n)));
      break;
    }
    out.put("(1X,6F12.6,/,1X,6F12.2)", fractions(from, to), b.codes(scale_slots(from + 1, to + 1)));
  }
}

}  // namespace

int Irf_As_Read(int phase, int pattern) {
  const int irf = Phase_Pattern(phase, pattern).Irf;
  return (Run_Flags.Cry != 0 || Pattern_Slot(pattern).Int) && std::abs(irf) != 4 ? 4 : irf;
}

int Npr_As_Read(int phase, int pattern) {
  const int npr = Phase_Pattern(phase, pattern).Npr;
  return npr == 0 ? Pattern_Slot(pattern).Npr : npr;
}

bool Integrated_Intensity_Block(int phase, int pattern) { return std::abs(Irf_As_Read(phase, pattern)) == 4; }

void Write_Scale_And_Extinction_Lines(Pcr_Text& out, int phase, int pattern) {
  const Block b{phase, pattern};
  const Phase_Flags_Type& f = at1(Phase_Flags, phase);
  out.put("(A,I3)", "!-------> Scale, Extinction and  Cell Parameters for Pattern #", pattern);
  if (f.N_Domains != 0)
    domain_lines(out, b, f.N_Domains);
  else
    scale_factor_lines(out, b);
  out.line("!  Extinction Parameters ");
  out.put("(A,A)", "! Ext1       Ext2       Ext3       Ext4", "       Ext5       Ext6       Ext7   Ext-Model");
  const std::vector<int> ext = {13, 14, 15, 16, 17, 18, 19};
  out.put("(7G11.4,I4,/,7F11.2)", b.values(ext), f.Ext_Model, b.codes(ext));
  // Where only Cry asks for this block, the reader still takes the pair of
  // slots 46-50 of a time-of-flight pattern or of profile 11 before the
  // cell line.
  const int npr = Npr_As_Read(phase, pattern);
  if (std::abs(Irf_As_Read(phase, pattern)) != 4 && (npr == 11 || Pattern_Slot(pattern).Uni == time_of_flight)) {
    const std::vector<int> slots = {46, 47, 48, 49, 50};
    out.line(npr == 11 ? "!       Ur        Vr         Wr        Etar0       Xr   "
                          : "!    Gam-2     Gam-1     Gam-0     LStr       LSiz  ");
    out.put("(5F11.6,/,5F11.2)", b.values(slots), b.codes(slots));
  }
}

void Write_Integrated_Cell_Tail(Pcr_Text& out, int phase, int pattern) {
  const Block b{phase, pattern};
  const std::vector<int> slots = {35, 36, 37, 38, 39};
  out.line("! x-Lambda/2  +          Not yet used parameters");
  out.put("(5F12.5,/,5F12.2)", b.values(slots), b.codes(slots));
}

}  // namespace tlvr::engine::detail
