// The further profile blocks of a phase in a pattern as a cycle leaves them:
// the further parameters (TLS terms or mode amplitudes, with the clamping of
// the amplitudes), the axes of the multi-axial preferred orientation, the
// hkl-dependent shifts, the strain and size models and the parameters of
// the special reflections; full on the output, short on the summary, keyed
// records on the run-parameter file.
#include <algorithm>  // clamp, max, min
#include <array>
#include <cmath>
#include <cstdlib>  // abs
#include <string>
#include <string_view>
#include <vector>

#include "tlvr_engine_profile_models.h"
#include "tlvr_engine_refinement.h"
#include "tlvr_engine_refinement_shifts_internal.h"
#include "tlvr_engine_state.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"

namespace tlvr::engine {

namespace fio = fortran_io;

namespace {

using shifts_detail::listing_unit;
using shifts_detail::summary_unit;
// The run-parameter file takes records for reading back, so a change to a key word or field width
// here also changes what a reader of that file meets.
constexpr int keyed_unit = 2;
// The names are brought to one width so that the numbers behind them start in the same column
// under the headings of List_Further_Parameters.
constexpr std::size_t further_name_width = 14;

// Gives the block writers one view of a phase in a pattern. Values come from the live parameter
// table, while shifts and deviations come from Shift_Results, which is indexed by slot alone. The
// listing must therefore run while Shift_Results still holds the results of this very phase and
// pattern, or values would be paired with another phase's deviations.
struct Block_Call {
  int pattern;
  int phase;
  float value(int s) const { return Profile_Parameters.Profile_Value(phase, s, pattern); }
  float sigma(int s) const { return at1(Shift_Results.Slot_Sigma, s); }
  float shift(int s) const { return at1(Shift_Results.Slot_Shift, s); }
  // The triples (value, shift, deviation) or pairs (value, deviation) of n
  // consecutive slots.
  std::vector<float> triples(int first, int n) const {
    // Interleaves by slot: first 38 and n 3 give value, shift and deviation of 38, then those of
    // 39, then those of 40. The formats read the nine numbers in that order, so a layout needs a
    // triple per slot.
    std::vector<float> v;
    for (int s = first; s < first + n; ++s) v.insert(v.end(), {value(s), shift(s), sigma(s)});
    return v;
  }
  // The summary leaves out the shift, so a slot takes two numbers here; the layouts used with it
  // repeat 2F fields.
  std::vector<float> pairs(int first, int n) const {
    std::vector<float> v;
    for (int s = first; s < first + n; ++s) v.insert(v.end(), {value(s), sigma(s)});
    return v;
  }
  // Used together with sigmas where a layout puts the values of a group on one line and their
  // deviations on the line below.
  std::vector<float> values(int first, int n) const {
    std::vector<float> v;
    for (int s = first; s < first + n; ++s) v.push_back(value(s));
    return v;
  }
  std::vector<float> sigmas(int first, int n) const {
    std::vector<float> v;
    for (int s = first; s < first + n; ++s) v.push_back(sigma(s));
    return v;
  }
};

// ------------------------------------------------------- further parameters

std::string further_name(int phase, int i) {
  // The index i counts from 1, so further parameter 1 sits in the slot just after
  // First_Free_Slot_Default.
  const Phase_Modes_Type& modes = at1(Symmetry_Modes.Phase, phase);
  const int slot = First_Free_Slot_Default + i;
  // A mode name is taken only for Jbt of 6 or -6 and while the name table reaches i. Past its end
  // the general slot name serves, which keeps at1 within the table.
  const bool mode = std::abs(at1(Phase_Flags, phase).Jbt) == 6 && static_cast<std::size_t>(i) <= modes.Amplitude_Name.size();
  return text::pad_to(mode ? at1(modes.Amplitude_Name, i) : Profile_Parameters.Profile_Parameter_Name(phase, slot),
                      further_name_width);
}

// The remark of a mode amplitude whose deviation exceeds half its value.
std::string_view amplitude_remark(float v, float sigma) {
  // The sign of an amplitude does not matter for the test, so it works on the magnitude.
  const float a = std::fabs(v);
  float ratio = 0.0f;
  // Amplitudes up to 0.0001 or from 0.07 on, and deviations up to 0.0001, keep ratio 0 and get no
  // remark; the lower limit also keeps the division away from zero. A value of 0.03 with deviation
  // 0.02 gives 1.33 and is marked, with deviation 0.01 it gives 0.67 and is not.
  if (a > 1.0e-4f && a < 0.07f && sigma > 1.0e-4f) ratio = 2.0f * sigma / a;
  return ratio > 1.0f ? " => Amplitude candidate to be nullified" : "";
}

// ----------------------------------------------------------------- shifts

// The header line of a group of terms: " =>" and each term's name over the
// first number of its item, the items `width` columns apart after one blank.
std::string term_header(std::string_view prefix, const std::vector<std::string_view>& terms, std::size_t width) {
  std::string line = " =>";
  for (std::size_t k = 0; k < terms.size(); ++k) {
    // Items start after one blank, and the name stands three columns further in. With width 25 the
    // names begin at offsets 4, 29 and 54 of the line, counted from 0.
    const std::size_t at = 1 + k * width + 3;
    // Pads but does not cut: a name longer than its item would push the next one to the right
    // instead of being overwritten.
    if (line.size() < at) line.resize(at, ' ');
    line += std::string(prefix) + std::string(terms[k]);
  }
  return line;
}

// The groups of terms of the quadratic (D2, from slot 64) and quartic (D4,
// from slot 70) shift forms of a Laue class; the first group is D2.
using Term_Groups = std::vector<std::vector<std::string_view>>;
// The order of the names is the order of the slots, so moving a name mislabels a number without
// any error. The tables are static because the caller keeps the returned pointer. The first group
// may hold at most six names, since the D4 terms start at slot 70.
const Term_Groups* shift_terms(int mods) {
  static const Term_Groups m101 = {{"200", "020", "002", "011", "101", "110"},
                                   {"400", "040", "004", "220", "202"},
                                   {"022", "211", "121", "112", "310"},
                                   {"301", "130", "103", "013", "031"}};
  static const Term_Groups m102 = {{"200", "020", "002", "101"}, {"400", "040", "004", "220", "202"}, {"022", "121", "301", "103"}};
  static const Term_Groups m102c = {{"200", "020", "002", "110"}, {"400", "040", "004", "220", "202"}, {"022", "112", "310", "130"}};
  static const Term_Groups m103 = {{"200", "020", "002"}, {"400", "040", "004", "220", "202"}, {"022"}};
  static const Term_Groups m104 = {{"200", "002"}, {"400", "004", "220", "202"}};
  static const Term_Groups m106 = {{"200", "002"}, {"400", "004", "112", "211"}};
  static const Term_Groups m108 = {{"200", "002"}, {"400", "004", "112"}};
  static const Term_Groups m113 = {{"200"}, {"400", "220"}};
  // Laue classes with the same independent terms share a table. The sign matters for 102: both
  // settings have equally many terms, but under different names. Other values give a null pointer,
  // and shift_block then writes no terms.
  switch (mods) {
    case 101: return &m101;
    case 102: return &m102;
    case -102: return &m102c;
    case 103: return &m103;
    case 104:
    case 105: return &m104;
    case 106:
    case 107: return &m106;
    case 108:
    case 109:
    case 110:
    case 111:
    case 112: return &m108;
    case 113:
    case 114: return &m113;
    default: return nullptr;
  }
}

// ModS selects the form: 1 or 2 stands for three plain shifts in slots 38 to 40, -2 to -10 for
// shifts bound to hkl conditions, and the rest is looked up in shift_terms. The value -102 lies
// outside the range of conditions and so reaches the lookup.
void shift_block(const Block_Call& c, bool list_output, bool list_summary) {
  const Phase_Flags_Type& f = at1(Phase_Flags, c.phase);
  const Phase_Block_Type& block = at1(Phase_Blocks, c.phase);
  const int mods = f.ModS;
  if (list_output) {
    fio::write_formatted(listing_unit, "(/,/,A,/)", " => Additional Shift Parameters");
    if (mods == 1 || mods == 2) {
      fio::write_record(listing_unit,
                        "    Shift1   delta   Sigma   Shift2   delta   Sigma   Shift3   delta   Sigma ");
      fio::write_formatted(listing_unit, "(1(1X,5(3F8.4,1X)))", c.triples(38, 3));
    } else if (mods <= -2 && mods >= -10) {
      // The negated ModS is the number of conditions: -4 lists four lines, with parameters in
      // slots 64 to 67. The cap keeps the index within the stored conditions.
      for (int i = 1; i <= std::min(-mods, Max_Shift_Conditions); ++i) {
        const auto& n = at1(block.Shift_Condition, i);
        fio::write_formatted(listing_unit, "(1(3X,5(I3,A),3F12.5))", n[0], "H + ", n[1], "K + ", n[2], "L = ", n[3],
                             "n +/- ", n[4], "   Shift-param:", c.triples(63 + i, 1));
      }
    } else if (const Term_Groups* groups = shift_terms(mods)) {
      int slot = 64;
      for (std::size_t g = 0; g < groups->size(); ++g) {
        const std::vector<std::string_view>& terms = (*groups)[g];
        const int n = static_cast<int>(terms.size());
        // The quartic terms start at 70 however few quadratic ones there are. With ModS 104 the D2
        // terms fill 64 and 65, and the count jumps from 66 to 70.
        if (g == 1) slot = 70;
        // Six triples in F8.4 would need 1 + 6 * 25 = 151 columns; F7.3 brings the line down to 1
        // + 6 * 22 = 133.
        const bool wide = mods == 101 && g == 0;  // six D2 terms of Laue class -1
        // The width given here must equal that of an item in the layout below, 3 * 7 + 1 = 22 or 3
        // * 8 + 1 = 25, or the names drift away from their numbers.
        fio::write_record(listing_unit, term_header(g == 0 ? "D2_" : "D4_", terms, wide ? 22 : 25));
        const std::string layout = wide ? "(1(1X,6(3F7.3,1X)))" : "(1(1X," + std::to_string(n) + "(3F8.4,1X)))";
        fio::write_formatted(listing_unit, layout, c.triples(slot, n));
        // Later D4 groups follow without a gap: for ModS 101 they start at 70, 75 and 80.
        slot += n;
      }
    }
    fio::write_formatted(listing_unit, "(/,/)");
  }
  if (list_summary) {
    fio::write_formatted(summary_unit, "(/,A,/)", " => Additional Shift Parameters");
    if (mods == 1 || mods == 2) {
      fio::write_formatted(summary_unit, "(22X,A)", " Shift1    Shift2    Shift3");
      fio::write_formatted(summary_unit, "(22X,3F10.5,/,22X,3F10.5)", c.values(38, 3), c.sigmas(38, 3));
    } else if (mods <= -2 && mods >= -10) {
      // Same conditions and slots as on the output, but as pairs, hence 2F12.5 in place of 3F12.5.
      for (int i = 1; i <= std::min(-mods, Max_Shift_Conditions); ++i) {
        const auto& n = at1(block.Shift_Condition, i);
        fio::write_formatted(summary_unit, "(1(3X,5(I3,A),2F12.5))", n[0], "H + ", n[1], "K + ", n[2], "L = ", n[3],
                             "n +/- ", n[4], "   Shift-param:", c.pairs(63 + i, 1));
      }
    }
  }
}

// ----------------------------------------------------------------- strain

// The groups of terms of the quartic strain forms, from slot 18.
const Term_Groups* strain_terms(int model) {
  // These tables follow the slots from 18 on, so their order is binding as in shift_terms. The
  // fifteen terms of the first one end at slot 32, just before the mixing parameter that
  // strain_blocks reads from 33.
  static const Term_Groups m1 = {{"400", "040", "004", "220", "202"}, {"022", "211", "121", "112", "310"}, {"301", "130", "103", "013", "031"}};
  static const Term_Groups m2 = {{"400", "040", "004", "220", "202"}, {"022", "121", "301", "103"}};
  static const Term_Groups mm2 = {{"400", "040", "004", "220", "202"}, {"022", "112", "310", "130"}};
  static const Term_Groups m3 = {{"400", "040", "004", "220", "202", "022"}};
  static const Term_Groups m4 = {{"400", "004", "220", "202"}};
  static const Term_Groups m6 = {{"400", "004", "112", "211"}};
  static const Term_Groups m8 = {{"400", "004", "112"}};
  static const Term_Groups m13 = {{"400", "220"}};
  // The position in this array is the number Strain_Term_Set returns, so the two have to change
  // together. That number must lie between 0 and 8, because it is used as an index directly; 0
  // means a model without named terms.
  static const std::array<const Term_Groups*, 9> groups = {nullptr, &mm2, &m1, &m2, &m3, &m4, &m6, &m8, &m13};
  return groups[static_cast<std::size_t>(Strain_Term_Set(model))];
}

// Walks the term groups of the model with one running slot, writing names above numbers. The keyed
// records are written inside the summary branch, so they need list_summary as well.
void generalised_strain(const Block_Call& c, bool list_output, bool list_summary, bool keyed) {
  const Term_Groups* groups = strain_terms(at1(Phase_Flags, c.phase).Strain_Model);
  if (list_output) fio::write_formatted(listing_unit, "(/,A,/)", " => Generalized S_HKL strain parameters:");
  if (list_summary) fio::write_formatted(summary_unit, "(/,A,/)", " => Generalized S_HKL strain parameters ==>");
  // The titles are already out at this point, so a model without a term table leaves its heading
  // alone.
  if (groups == nullptr) return;
  const bool triclinic = at1(Phase_Flags, c.phase).Strain_Model == 1;
  int slot = 18;
  for (std::size_t g = 0; g < groups->size(); ++g) {
    const std::vector<std::string_view>& terms = (*groups)[g];
    const int n = static_cast<int>(terms.size());
    const std::string ns = std::to_string(n);
    if (list_output) {
      // The width 37 is that of a triple in the next layout, 3 * 12 + 1.
      fio::write_record(listing_unit, term_header("S_", terms, 37));
      fio::write_formatted(listing_unit, "(1(1X," + ns + "(3F12.6,1X)))", c.triples(slot, n));
    }
    if (list_summary) {
      fio::write_record(summary_unit, term_header("S_", terms, 12));
      // Values fill the first line and deviations the second, n fields of 12 columns in both, so a
      // deviation stands right below its value.
      std::string layout = "(" + ns + "F12.6,/," + ns + "F12.6)";
      // The triclinic layouts change the decimals of one of the two lines; the fields stay 12
      // wide, so the columns still agree with the header.
      if (triclinic && g == 0) layout = "(5F12.6,/,5F12.5)";
      if (triclinic && g == 1) layout = "(5F12.5,/,5F12.6)";
      fio::write_formatted(summary_unit, layout, c.values(slot, n), c.sigmas(slot, n));
      // One GSTR and one SIGM record per group: model 1 leaves three such pairs, of five numbers
      // each.
      if (keyed)
        fio::write_formatted(keyed_unit, "(A," + ns + "F12.6,/,A," + ns + "F12.6)", "GSTR ", c.values(slot, n),
                             "SIGM ", c.sigmas(slot, n));
    }
    // Unlike the shift forms there is no jump between groups: model 1 takes 18 to 22, 23 to 27 and
    // 28 to 32.
    slot += n;
  }
}

// Slots 18-22 and 23-27 of the general and the harmonic strain models.
void ten_strain_parameters(const Block_Call& c, bool list_output, bool list_summary, bool keyed, bool harmonics) {
  // Both models use the same ten slots; the flag changes titles and field formats and shuts off
  // the keyed records.
  const char* full = harmonics ? " => Spherical harmonics strain parameters:" : " => Generalized strain parameters:";
  const char* short_title =
      harmonics ? " => Spherical harmonics strain parameters ==>" : " => Generalized strain parameters ==>";
  if (list_output) {
    fio::write_formatted(listing_unit, "(/,/,A,/,/)", full);
    // The harmonic coefficients get six decimals, the general parameters two. In either case the
    // layout takes the fifteen numbers of five triples.
    const char* layout = harmonics ? "(1(1X,5(3F12.6,1X)))" : "(1(1X,5(3F8.2,1X)))";
    fio::write_formatted(listing_unit, layout, c.triples(18, 5));
    fio::write_formatted(listing_unit, "(/,/)");
    fio::write_formatted(listing_unit, layout, c.triples(23, 5));
  }
  if (list_summary) {
    fio::write_formatted(summary_unit, "(/,A,/)", short_title);
    const char* layout = harmonics ? "(5F12.6,/,5F12.6)" : "(5F10.5,/,5F10.5)";
    fio::write_formatted(summary_unit, layout, c.values(18, 5), c.sigmas(18, 5));
    fio::write_formatted(summary_unit, layout, c.values(23, 5), c.sigmas(23, 5));
    fio::write_record(summary_unit, " ");
    // The harmonic model has no keyed record of its own; strain_blocks also passes keyed as false
    // for it.
    if (keyed && !harmonics) {
      fio::write_formatted(keyed_unit, "(A,5F10.5,/,A,5F10.5)", "GSTR ", c.values(18, 5), "SIGM ", c.sigmas(18, 5));
      fio::write_formatted(keyed_unit, "(A,5F10.5,/,A,5F10.5)", "GSTR ", c.values(23, 5), "SIGM ", c.sigmas(23, 5));
    }
  }
}

// Str decides what is listed: 1 gives strain, 2 size, 3 both, and 4 the harmonic strain. With 1 or
// 3, a nonzero Strain_Model picks the named quartic terms and zero the ten general parameters.
void strain_blocks(const Block_Call& c, bool list_output, bool list_summary, bool keyed) {
  const Phase_Flags_Type& f = at1(Phase_Flags, c.phase);
  if ((f.Str == 1 || f.Str == 3) && f.Strain_Model != 0) generalised_strain(c, list_output, list_summary, keyed);
  if ((f.Str == 1 || f.Str == 3) && f.Strain_Model == 0) ten_strain_parameters(c, list_output, list_summary, keyed, false);
  if (f.Str == 4) ten_strain_parameters(c, list_output, list_summary, false, true);
  // This block does not look at Str: a strain model together with Npr above 6 is enough. The
  // parameter has slot 33 to itself.
  if (f.Strain_Model != 0 && Phase_Pattern(c.phase, c.pattern).Npr > 6) {
    const char* title = " =>   Lorentzian-Anisotropic-Strain Mixing Parameter";
    if (list_output) {
      fio::write_formatted(listing_unit, "(/,A)", title);
      fio::write_formatted(listing_unit, "(5X,3F12.6)", c.triples(33, 1));
    }
    if (list_summary) {
      fio::write_formatted(summary_unit, "(/,A)", title);
      const std::vector<float> pair = c.pairs(33, 1);
      // Goes through Value_Sigma_Text so that a deviation too small for six decimals still shows
      // its digits.
      fio::write_record(summary_unit, Value_Sigma_Text("(5X,2F12.6)", pair[0], pair[1]));
    }
  }
  if (f.Str == 2 || f.Str == 3) {
    const char* title = " => Generalized size parameters ==>";
    if (list_output) {
      fio::write_formatted(listing_unit, "(/,/,A,/,/)", title);
      // Six triples make eighteen numbers, nine on either line: slots 51 to 53, then 54 to 56.
      fio::write_formatted(listing_unit, "(2X,9F12.4,/,2X,9F12.4)", c.triples(51, 6));
    }
    if (list_summary) {
      fio::write_formatted(summary_unit, "(/,A,/)", title);
      fio::write_formatted(summary_unit, "(6F12.6,/,6F12.6)", c.values(51, 6), c.sigmas(51, 6));
      fio::write_record(summary_unit, " ");
      // This record carries no key word, unlike the GSTR and SIGM records of the strain terms.
      if (keyed) fio::write_formatted(keyed_unit, "(6F12.6,/,6F12.6)", c.values(51, 6), c.sigmas(51, 6));
    }
  }
}

// ------------------------------------------------------------------- size

void size_blocks(const Block_Call& c, bool list_output, bool list_summary) {
  // Negative models from -2 to -9 list hkl conditions, models above 14 list nine coefficients, and
  // those between write nothing.
  const Phase_Flags_Type& f = at1(Phase_Flags, c.phase);
  const Phase_Block_Type& block = at1(Phase_Blocks, c.phase);
  const int model = f.Size_Model;
  if (model <= -2 && model >= -9) {
    const char* title = " => Size-broadening parameters + hkl-conditions:";
    if (list_output) fio::write_formatted(listing_unit, "(/,A)", title);
    if (list_summary) fio::write_formatted(summary_unit, "(/,A)", title);
    // Model -3 lists three conditions, with their parameters in slots 51 to 53; the cap holds the
    // index within Size_Condition.
    for (int i = 1; i <= std::min(-model, Max_Size_Conditions); ++i) {
      const std::array<float, 5>& v = at1(block.Size_Condition, i).v;
      if (list_output)
        fio::write_formatted(listing_unit, "(1(3X,5(F6.2,A),3F12.5))", v[0], " H + ", v[1], " K + ", v[2], " L = ",
                             v[3], " n +/- ", v[4], "   Size-param:", c.triples(50 + i, 1));
      if (list_summary)
        fio::write_formatted(summary_unit, "(1(3X,5(F6.2,A),2F12.5))", v[0], " H + ", v[1], " K + ", v[2], " L = ",
                             v[3], " n +/- ", v[4], "   Size-param:", c.pairs(50 + i, 1));
    }
    return;
  }
  if (model <= 14) return;
  const char* title = model == 30 ? " => Quadratic form coefficients (size): h2  k2  l2  2hk  2hl  2kl"
                                  : " => Spherical Harmonics coeff.(size):";
  if (list_output) {
    fio::write_formatted(listing_unit, "(/,A)", title);
    // Three lines of three triples use up the 27 numbers of slots 51 to 59; the summary does the
    // same with pairs.
    fio::write_formatted(listing_unit, "(3(/,3(1X,3F14.6)))", c.triples(51, 9));
  }
  if (list_summary) {
    fio::write_formatted(summary_unit, "(/,A)", title);
    fio::write_formatted(summary_unit, "(3(/,3(1X,2F11.5)))", c.pairs(51, 9));
  }
}

// ---------------------------------------------------- special reflections

void special_reflections(const Block_Call& c) {
  // The parameters lie behind the further parameters of the phase, five per reflection, with the
  // reflections of earlier phases of the pattern coming first.
  const int n = Phase_Pattern(c.phase, c.pattern).Nsp_Ref;
  const Special_Reflections_Type& table = Special_Reflections;
  if (n <= 0) return;
  fio::write_formatted(listing_unit, "(/,/,A,/,A,A)", " => Parameters of special reflections selected by the user:",
                       "   h   k   l  nvk      D-HG^2      Sigma       D-HL       Sigma       Shift       Sigma",
                       "     Del_U/sig1    Sigma     Del_Y/gam2    Sigma");
  int before = 0;
  // A negative count in an earlier phase adds nothing, so it cannot pull the base back into slots
  // of something else.
  for (int q = 1; q < c.phase; ++q) before += std::max(0, Phase_Pattern(q, c.pattern).Nsp_Ref);
  // With Furth 4 and three reflections in phase 1, phase 2 starts 4 + 15 = 19 slots behind
  // First_Free_Slot_Default, and its second reflection begins six slots after that base.
  const int base = First_Free_Slot_Default + std::max(0, at1(Phase_Flags, c.phase).Furth) + 5 * before;
  // With Uni 1 the first pair is printed with three decimals instead of five, which leaves room
  // for larger numbers in the same 12 columns.
  const char* layout = Pattern_Slot(c.pattern).Uni == 1 ? "(3i4,i5,2f12.3,8f12.5)" : "(3i4,i5,10f12.5)";
  for (int q = 1; q <= std::min(n, table.Capacity()); ++q) {
    const int first = base + 5 * (q - 1) + 1;
    // Stops at the first reflection whose five slots do not all fit in the parameter table; those
    // after it lie higher still.
    if (first < 1 || first + 4 > Profile_Parameter_Slots) break;
    fio::write_formatted(listing_unit, layout, table.Rows(q, c.phase, c.pattern), c.pairs(first, 5));
  }
}

}  // namespace

// Besides listing, this applies the amplitude limit to the stored parameters, so calling it
// matters even with both list flags false. Work is done for pattern 1 alone, and only when the
// phase has further parameters.
void List_Further_Parameters(int pattern, int phase, bool list_output, bool list_summary) {
  const Phase_Flags_Type& f = at1(Phase_Flags, phase);
  if (pattern != 1 || f.Furth <= 0) return;
  const Block_Call c{pattern, phase};
  const int jbt = std::abs(f.Jbt);
  // Keyed records accompany the summary; without it they are not written, whatever Rpa holds.
  const bool keyed = list_summary && Run_Flags.Rpa > 0;
  if (jbt == 4) {
    if (list_output)
      fio::write_formatted(listing_unit, "(/,/,A,/,A)", " => TLS parameters ==>",
                           "     Name            Value         Shift         Sigma");
    if (list_summary)
      fio::write_formatted(summary_unit, "(/,A,/,A)", " => TLS parameters  ==>",
                           "        Name               Value         Sigma");
  } else if (jbt == 6) {
    if (list_output)
      fio::write_formatted(listing_unit, "(/,/,A,/,A)", " => Amplitudes of symmetry modes ==>",
                           "        Name             Value         Shift         Sigma");
    if (list_summary)
      fio::write_formatted(summary_unit, "(/,A,/,A)", " => Amplitudes of symmetry modes  ==>",
                           "          Name            Value         Sigma");
  }
  const Phase_Modes_Type& modes = at1(Symmetry_Modes.Phase, phase);
  // The last usable slot is Profile_Parameter_Slots, so a larger Furth is cut to what remains
  // behind First_Free_Slot_Default.
  const int count = std::min(f.Furth, Profile_Parameter_Slots - First_Free_Slot_Default);
  for (int i = 1; i <= count; ++i) {
    const int slot = First_Free_Slot_Default + i;
    // The reference changes the stored value itself, before it is read for the listing: with a
    // limit of 0.5, 0.8 becomes 0.5 and -0.7 becomes -0.5. Shift and deviation stay as they were.
    // The limit must not be negative, because std::clamp needs its lower bound not above the upper
    // one.
    if (modes.Max_Amplitude_Given) {
      float& v = Profile_Parameters.Profile_Value(phase, slot, pattern);
      v = std::clamp(v, -modes.Max_Amplitude, modes.Max_Amplitude);
    }
    const std::string name = further_name(phase, i);
    if (list_output) fio::write_formatted(listing_unit, "(1(4X,A,3F14.6))", name, c.triples(slot, 1));
    if (list_summary) {
      // Judged on the clamped value, since the limit was applied above.
      const std::string_view remark = amplitude_remark(c.value(slot), c.sigma(slot));
      const std::vector<float> pair = c.pairs(slot, 1);
      fio::write_record(summary_unit, "     " + name + Value_Sigma_Text("(2F14.6)", pair[0], pair[1]) +
                                          std::string(text::trimmed(remark)));
      if (keyed) fio::write_formatted(keyed_unit, "(A,2F14.6)", name, c.pairs(slot, 1));
    }
  }
  if (list_summary) fio::write_formatted(summary_unit, "(/,A)", " ");
}

// Values and deviations come from axes, but the directions come from the phase's Pref_Axis at the
// same position. The two must therefore be in the same order, and axes must not be the longer one.
void List_Multi_Axial_Orientation(int pattern, int phase, const std::vector<Pref_Axis_Copy>& axes, bool list_output,
                                  bool list_summary) {
  if (axes.empty()) return;
  const Phase_Pattern_Flags_Type& pp = Phase_Pattern(phase, pattern);
  for (int unit : {listing_unit, summary_unit}) {
    // One loop serves both files, so their text stays identical; a unit that was not asked for is
    // skipped.
    if ((unit == listing_unit && !list_output) || (unit == summary_unit && !list_summary)) continue;
    fio::write_formatted(unit, "(/,/,A)", " =>  March-Dollase multi-axial model for preferred orientation ");
    fio::write_formatted(unit, "(A,I5)", "     Number of Preferred Orientation Directions: ", static_cast<int>(axes.size()));
    // The number of integration steps is shown only when the pattern's Nor is 3.
    if (Pattern_Slot(pattern).Nor == 3)
      fio::write_formatted(unit, "(A,I5)", "     Number of Steps for Integration of cones around (hkl): ", pp.N_Int_steps);
    fio::write_record(unit, "     Pref-hkl         March-Dollase(r)          Fraction  ");
    for (std::size_t k = 0; k < axes.size(); ++k) {
      const std::array<float, 4>& axis = pp.Pref_Axis[k];
      const Pref_Axis_Copy& a = axes[k];
      fio::write_formatted(unit, "(3F6.2,2(F12.4,F9.4))", axis[0], axis[1], axis[2], a.r, a.r_sigma, a.f, a.f_sigma);
    }
  }
}

// Calls the blocks in a fixed order: shifts, additional strain, size, strain, special reflections.
// Each decides from the phase's flags whether it has something to write.
void List_Microstructure_Parameters(int pattern, int phase, bool list_output, bool list_summary) {
  const Block_Call c{pattern, phase};
  const Phase_Flags_Type& f = at1(Phase_Flags, phase);
  const bool keyed = list_summary && Run_Flags.Rpa > 0;
  if (f.Sol != 0) shift_block(c, list_output, list_summary);
  // With Str 0 the main profile listing already shows slots 18 to 20, so this block goes on from
  // 21 to 25. The condition on Str also keeps it apart from the strain forms of strain_blocks,
  // which use the same slots.
  if (f.Strain_Model > 8 && f.Str == 0) {
    if (list_output) {
      fio::write_formatted(listing_unit, "(/,/,A,/,/)", " => Additional strain parameters:");
      fio::write_formatted(listing_unit, "(1(1X,5(3F8.2,1X)))", c.triples(21, 5));
      fio::write_formatted(listing_unit, "(/,/)");
    }
    if (list_summary) {
      fio::write_formatted(summary_unit, "(/,A,/)", " => Additional strain parameters ==>");
      fio::write_formatted(summary_unit, "(5F10.5,/,5F10.5)", c.values(21, 5), c.sigmas(21, 5));
    }
  }
  size_blocks(c, list_output, list_summary);
  strain_blocks(c, list_output, list_summary, keyed);
  // The special reflections go to the output alone, so nothing is called for a summary.
  if (list_output) special_reflections(c);
}

}  // namespace tlvr::engine
