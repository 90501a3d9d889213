// Bond-valence sums of a configuration: the listing of bonds, coordination,
// distortion and the deviations from the valence rules, the global
// instability indices and the summary file.
#include <algorithm>  // clamp
#include <cmath>      // exp, fabs, log, lround, sqrt
#include <string>
#include <string_view>

#include "tlvr_bond_valence.h"
#include "tlvr_bond_valence_internal.h"
#include "tlvr_bond_valence_tables.h"  // bv_references
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_geometry.h"  // Neighbour_Table
#include "tlvr_one_based.h"
#include "tlvr_string_utilities.h"  // get_logunit

namespace tlvr::bond_valence {

namespace fio = fortran_io;
using namespace detail;

namespace {

constexpr std::string_view rule_48 = "  ------------------------------------------------";
constexpr std::string_view rule_71 = "    -------------------------------------------------------------------";

// The four global indices: old, (a), (b), (c), with the texts before and
// after each value.
struct Index_Line {
  std::string_view head;
  std::string_view tail;
};
// Calc_BVS fills its values in this same order, slot 0 for the old index and slots 1 to 3 for (a)
// to (c), so the two must change together. Only (b) ends in percent, because its terms are already
// percentages.
constexpr Index_Line index_lines[4] = {
    {" =>  Old Global Instability Index (  GII=SQRT{SUM{|BVS-abs(q)|^2}/Num_Atoms} ) =", " /100"},
    {" =>  Normalized   GII(a)=       SUM {|BVS-abs(q)|  *mult}       /N_Atoms_UCell =", " /100"},
    {" =>  Normalized   GII(b)=       SUM {|BVS-abs(q)|  *mult/abs(q)}/N_Atoms_UCell =", " %"},
    {" =>  Normalized   GII(c)= SQRT{ SUM {|BVS-abs(q)|^2*mult}       /N_Atoms_UCell}=", " /100"},
};

// A standard deviation in units of the last printed digit; values beyond
// any field stay beyond it, so they print as asterisks.
int last_digit_units(float sigma, float scale) {
  // The scale has to match the decimals of the value printed beside it: 1000 for f6.3, 10000 for
  // f8.4. A sigma of 0.0123 at scale 1000 is 12.3 and prints as 12.
  const float v = sigma * scale;
  // NaN is the one value unequal to itself. It is caught ahead of lround, whose result for it is
  // unspecified, and becomes a number too wide for the i3 and i4 fields.
  if (!(v == v)) return 1000000000;
  return static_cast<int>(std::lround(std::clamp(v, -1.0e9f, 1.0e9f)));
}

std::string label_of(const Bond_Valence_Config_Type& config, int i) {
  return text::padded(at1(config.atom, i).label, atom_lists::atom_label_width);
}

// An index value, or why it has none.
struct Index_Value {
  float value = 0.0f;
  std::string_view missing;  // empty when the value stands
};

// Serves both the listing and the summary file, so the two carry identical index lines. A slot
// with a reason in missing prints that text in place of the number.
void write_index_lines(int unit, const Index_Value (&values)[4]) {
  for (int n = 0; n < 4; ++n) {
    const Index_Line& line = index_lines[n];
    if (values[n].missing.empty())
      fio::write_formatted(unit, "(a,f7.2,a)", line.head, values[n].value, line.tail);
    else
      fio::write_formatted(unit, "(a,1x,a)", line.head, values[n].missing);
  }
}

}  // namespace

// Only the uncertainty of the distance is carried on; d0 and b count as exact. The slope of s
// against d has size s/b, hence sigma_s = s * sigma_d / b. With d0 = 1.759, b = 0.37, d = 2.0 and
// sigma_d = 0.01, s is about 0.521 and sigma_s about 0.014. b must not be zero.
void Bond_Valence_With_Sigma(float d0, float b, float d, float sigma_d, float& s, float& sigma_s) {
  s = std::exp((d0 - d) / b);
  sigma_s = s * sigma_d / b;
}

void Calc_BVS(const Bond_Valence_Config_Type& config, int lun, std::span<const std::string> lines,
              std::string_view filecode) {
  init_err_bond_valence();
  // The check comes before any output here, so on failure no listing is written and an earlier
  // summary file stays as it was. The loops below rely on it when they use neighbour numbers as
  // atom indices.
  if (!neighbours_fit(config)) return;
  // A lun below 1 turns the listing off without stopping the work: the sums still run and the
  // summary file is still written.
  auto put = [lun](std::string_view format, const auto&... items) {
    if (lun >= 1) fio::write_formatted(lun, format, items...);
  };
  const double factor = bonding_factor(config.tolerance);

  put("(/,a)", rule_48);
  put("(a)", "  {--- BOND-VALENCE AND POLYHEDRA DISTORTIONS ---}");
  put("(a,/)", rule_48);
  constexpr std::string_view formula =
      " Bond-Valence parameters (d0,B0) for Zachariasen formula:  s= exp{(d0-d)/B0}";
  if (!lines.empty()) {
    put("(a,/,a,/)", formula, "   (read from external conditions)");
    // This call stands ahead of the pair records and the sums, which both read bv_d0 and bv_b, so
    // that whatever it sets shows in the listing and in the results alike.
    Set_User_BV_Params(config, lines);
  } else {
    put("(a,/,a,/)", formula, "   (data read from internal table)");
  }

  // Species are numbered with the cations first, 1 to num_cations, and the anions after them. Two
  // cations and one anion give the pairs (1,3) and (2,3).
  for (int i = 1; i <= config.num_cations; ++i) {
    for (int l = config.num_cations + 1; l <= config.num_species; ++l) {
      put("(a)", bv_pair_record(config, i, l));
      put("(a,/)", pair_radii_record(config, i, l));
    }
  }

  // The summary, replaced on every call.
  const bool coded = text::trimmed_length(filecode) > 0;
  // A filecode of blanks counts as none. The code "abc" gives abc_sum.bvs, and a blank one gives
  // summary.bvs.
  const std::string code(text::stripped(filecode));
  const std::string summary_name = coded ? code + "_sum.bvs" : std::string("summary.bvs");
  int su = -1;
  string_utilities::get_logunit(su);
  // The unit number is tested first, so no open is tried with a number below 1.
  const bool summary = su >= 1 && fio::open_unit(su, summary_name, fio::Open_Mode::write,
                                                 fio::File_Status::replace) == 0;
  // The failure is recorded but does not end the call: put_summary then writes nothing, while the
  // listing and the indices go on.
  if (!summary) fail(" The summary file cannot be opened: " + summary_name);
  auto put_summary = [&](std::string_view format, const auto&... items) {
    if (summary) fio::write_formatted(su, format, items...);
  };
  put_summary("(a)", "  Subroutine Calc_BVS (KWT-ORN, version: March-2005)");
  if (coded)
    put_summary("(a)", "  Title: Summary of Bond-Valence calculations for file: " + code + ".qzf");
  else
    put_summary("(a)", "  Title: Summary of Bond-Valence calculations ");
  put_summary("(a)", "   Atom      Coord  D_aver Sigm   Distort(x10-4)    Valence    BVSum(Sigma)");

  // g0 adds squared deviations with no weight, for the old index. The other three weight each atom
  // by its share of the cell: ga the absolute deviation, gb the percentage, gc the square.
  float g0 = 0.0f, ga = 0.0f, gb = 0.0f, gc = 0.0f;
  int occupied = 0;  // the atoms of the old index: every site that is not vacant
  for (int i = 1; i <= config.natoms; ++i) {
    const atom_lists::Structure_Atom_Type& atom = at1(config.atom, i);
    const std::string label = label_of(config, i);
    const float occupancy = occupancy_of(config, i);
    put("(/,/,a,/,a,a4,a,f6.3,a,i3,a,/,a,/)", rule_71, " => Bond-valence and coordination of atom: ", label,
        " occupancy: ", occupancy, "(", last_digit_units(atom.aux_values[1], 1000.0f), ")", rule_71);
    if (vacant(config, i)) {
      if (lun >= 1)
        fio::write_record(lun, " => Atom " + std::string(text::trimmed(label)) +
                                   " is a vacant site: left out of the bond-valence sums and the instability "
                                   "indices, and out of the bonds of its neighbours");
      put_summary("(4x,a4,4x,a)", label, "vacant site: left out of the sums");
      continue;
    }

    const Atom_Neighbours found = neighbours_of(config, i, factor);
    // n_eff adds occupancies while the distance sums count each bond once. One full and one
    // half-occupied neighbour give n_eff 1.5, but the average distance is taken over 2 bonds.
    float n_eff = 0.0f, sum_d = 0.0f, sum_d2 = 0.0f, sum_sd2 = 0.0f;
    float bvs = 0.0f, sum_v2 = 0.0f, sum_sv2 = 0.0f;
    for (const Bond& bond : found.bonds) {
      const float o = occupancy_of(config, bond.atom);
      n_eff += o;
      sum_d += bond.distance;
      sum_d2 += bond.distance * bond.distance;
      sum_sd2 += bond.distance_sigma * bond.distance_sigma;
      // The valence and its sigma are both scaled by the neighbour's occupancy: a bond of s = 0.5
      // to a half-occupied site adds 0.25 to the sum.
      const float v = o * bond.s;
      const float v_sigma = o * bond.s_sigma;
      bvs += v;
      sum_v2 += v * v;
      sum_sv2 += v_sigma * v_sigma;
      put("(a,a4,a,a4,a,f8.4,a,i4,a,f6.3,a,i3,a)", " (", label, ")-(", label_of(config, bond.atom), ") :",
          bond.distance, "(", last_digit_units(bond.distance_sigma, 10000.0f), ")  ", v, "(",
          last_digit_units(v_sigma, 1000.0f), ")");
    }
    // Tested before the non-coordinated case, because here neighbours are within reach but all of
    // them are vacant. Raising the tolerance is not the advice for such an atom, and it stays out
    // of the count for the old index.
    if (found.bonds.empty() && found.vacant_bonds > 0) {
      if (lun >= 1)
        fio::write_record(lun, " => Atom " + std::string(text::trimmed(label)) +
                                   " bonds only to vacant sites: it has no bond-valence sum");
      put_summary("(4x,a4,4x,a)", label, "bonds only to vacant sites: no sum");
      continue;
    }
    // Reached only by atoms that passed both skips above. An atom without any bond in range is
    // counted here too, yet adds nothing to the four sums.
    ++occupied;
    // Must leave the loop before the averages, which divide by the number of bonds.
    if (found.bonds.empty()) {
      if (lun >= 1) {
        fio::write_list(lun, " => Warning!! atom: ", label, " is non-coordinated");
        fio::write_list(lun, "    Increase the tolerance factor for ionic radii");
      }
      continue;
    }

    const float n = static_cast<float>(found.bonds.size());
    const float d_av = sum_d / n;
    // Propagates independent errors through a mean. Four bonds with a sigma of 0.002 each give
    // sqrt(4 * 0.000004) / 4 = 0.001.
    const float d_av_sigma = std::sqrt(sum_sd2) / n;
    // The mean square over the squared mean, less 1, in units of 1E-04. Distances 1.9 and 2.1 have
    // mean 2.0 and mean square 4.01, so 4.01 / 4 - 1 = 0.0025 prints as 25. Equal distances give 0
    // apart from rounding.
    const float distortion = (sum_d2 / n / (d_av * d_av) - 1.0f) * 10000.0f;
    const float bvs_sigma = std::sqrt(sum_sv2);
    const float v_mean = bvs / n;
    // The mean square less the squared mean can fall just below zero by rounding when all valences
    // are equal; fabs keeps the square root from giving NaN.
    const float r2 = std::sqrt(std::fabs(sum_v2 / n - v_mean * v_mean));
    const float q = atom.charge;
    // The sign is kept for the listing: positive when the sum exceeds the size of the charge. The
    // charge enters by its absolute value, so anions are treated like cations.
    const float r1 = bvs - std::fabs(q);
    // A neutral atom takes 0 instead of a division by zero. For charge 3 and a sum of 2.85, r1 is
    // -0.15 and the deviation 5 percent.
    const float pct = q != 0.0f ? 100.0f * std::fabs(r1 / q) : 0.0f;
    const float single = std::fabs(q) / n_eff;
    // Meaningful only when every bonded neighbour is of one species.
    const int si = species_of(config, i);
    // The last bond's species stands for the whole neighbourhood. The list is not empty here, as
    // back() requires.
    const int sk = species_of(config, found.bonds.back().atom);
    // The bond-valence formula solved for the distance, d = d0 - B0 * ln(s). Charge 3 shared by
    // six full neighbours gives s = 0.5, and with d0 = 1.759 and B0 = 0.37 a distance of about
    // 2.015.
    const float predicted = bv_d0(si, sk) - bv_b(si, sk) * std::log(single);
    // Turns the sum over listed atoms into one over the cell: multiplicity 8 at occupancy 0.5
    // weighs 4.
    const float w = static_cast<float>(atom.mult) * occupancy;
    g0 += r1 * r1;
    ga += std::fabs(r1) * w;
    gb += pct * w;
    gc += r1 * r1 * w;

    put("(/,a,i5,a,f5.2,a,a4)", " Coordination number: ", static_cast<int>(found.bonds.size()),
        "      Eff.Coor. number: ", n_eff, "  for atom: ", label);
    put("(a,f8.4,a,i4,a,f8.3,a)", " Average distance  :", d_av, "(", last_digit_units(d_av_sigma, 10000.0f),
        ")  Distortion:  ", distortion, " xE-04");
    // A neighbourhood of sites nearly vacant gives a large single bond
    // valence: written as its value where it does not fit its field.
    if (lun >= 1) {
      int unwritten = -1;
      fio::write_record(lun, fio::fmt_free_read("(a,f8.4,a,f6.3)", fio::Free_Read_Numbers::readable, unwritten,
                                                " Predicted distance:", predicted, "        Single bond-valence S=",
                                                single));
    }
    put("(a,f8.3,/,a,f8.3,a,i3,a)", "                                      Valence: ", q,
        "                                         Sums: ", bvs, "(", last_digit_units(bvs_sigma, 1000.0f), ")");
    put("(a,2f8.3,/,a)", " Deviation from the Valence Sum Rule (r1,%dev):", r1, pct,
        " {r1=Sumj(sij)-Vi, %dev=100abs(r1)/Vi} ");
    put("(a,f8.3,/,a)", " Deviation from the Equal Valence Rule    (r2):", r2, " {r2=<sij-<sij>>rms}");
    put_summary("(4x,a4,4x,f6.2,f8.4,a,i4,a,f14.3,2f12.3,a,i3,a)", label, n_eff, d_av, "(",
                last_digit_units(d_av_sigma, 10000.0f), ")", distortion, q, bvs, "(",
                last_digit_units(bvs_sigma, 1000.0f), ")");
  }

  put("(/,6(a,/))", " => Lines concerning predicted average distances and single",
      "    bond-valence values, as well as the deviations from the",
      "    Equal Valence Rule,  apply only to those central atoms",
      "    having N coordination-atoms of the same chemical species. ",
      "    (The term 'single bond-valence' refers to the valence value",
      "    of a single bond for a regular polyhedron, so S=Valence/N)");
  put("(/,4(a,/))",
      " => The Old Global Instability Index (GII) is calculated with the atoms of the asymetric unit (Num_Atoms).",
      "    The normalized GII(a,b,c) below are calculated using the sum over asymmetric unit but multiplying ",
      "    differences by the multiplicity of the site. N_Atoms_UCell is the total number of atoms in the ",
      "    conventional unit cell. In all cases the result of the different expressions is multiplied by 100.0");

  Index_Value values[4];
  // For two atoms with deviations 0.1 and -0.2, g0 is 0.05, and 100 * sqrt(0.05 / 2) is about
  // 15.81.
  if (occupied > 0)
    values[0].value = 100.0f * std::sqrt(g0 / static_cast<float>(occupied));
  else
    values[0].missing = config.natoms > 0 ? "not computed: no atom has a bond-valence sum"
                                          : "not computed: Num_Atoms is zero";
  const float cell_atoms = config.n_atoms_ucell;
  // An empty configuration passes by this case, so its normalized indices depend on cell_atoms
  // alone.
  if (occupied == 0 && config.natoms > 0) {
    for (int n = 1; n < 4; ++n) values[n].missing = "not computed: no atom has a bond-valence sum";
  } else if (cell_atoms != 0.0f) {
    values[1].value = 100.0f * ga / cell_atoms;
    // No factor of 100 here, since each term of gb already holds it.
    values[2].value = gb / cell_atoms;
    values[3].value = 100.0f * std::sqrt(gc / cell_atoms);
  } else {
    for (int n = 1; n < 4; ++n) values[n].missing = "not computed: N_Atoms_UCell is zero";
  }
  if (lun >= 1) write_index_lines(lun, values);
  if (summary) {
    write_index_lines(su, values);
    fio::flush_unit(su);
    fio::close_unit(su);
  }
}

// ---- Shared machinery -------------------------------------------------------

namespace detail {

// Turns a percentage into a multiplier for the sum of two radii: 15 gives 1.15. Zero, negative and
// tiny tolerances fall back to 20 percent, so 0 gives 1.2.
double bonding_factor(float tolerance) {
  double t = static_cast<double>(tolerance) / 100.0;
  if (t <= 0.001) t = 0.2;
  return 1.0 + t;
}

float occupancy_of(const Bond_Valence_Config_Type& config, int i) { return at1(config.atom, i).aux_values[0]; }

// Written as a negated >= so that a NaN occupancy counts as vacant; a plain < would let it into
// the sums.
bool vacant(const Bond_Valence_Config_Type& config, int i) { return !(occupancy_of(config, i) >= vacant_occupancy); }

int species_of(const Bond_Valence_Config_Type& config, int i) { return at1(config.atom, i).aux_index[0]; }

// A charge of zero counts as positive, so a neutral atom can bond only to negative ones.
int sign_of(const Bond_Valence_Config_Type& config, int i) { return at1(config.atom, i).charge < 0.0f ? -1 : 1; }

bool neighbours_fit(const Bond_Valence_Config_Type& config) {
  if (!species_tables_fit(config)) return false;
  const geometry::Neighbour_Table_Type& table = geometry::Neighbour_Table;
  // The size is checked before the loop reads any count, and the loop conditions stop at the first
  // bad neighbour number.
  bool fits = table.atom_count == config.natoms &&
              table.neighbour_count.size() >= static_cast<std::size_t>(config.natoms);
  for (int i = 1; fits && i <= config.natoms; ++i) {
    const int count = at1(table.neighbour_count, i);
    for (int j = 1; fits && j <= count; ++j) {
      const int k = geometry::neighbour_atom(j, i);
      fits = k >= 1 && k <= config.natoms;
    }
  }
  if (!fits) fail(" The neighbour table does not hold the atoms of this configuration");
  return fits;
}

// Sorts the table's neighbours of atom i into three groups: occupied sites of the same charge
// sign, bonds with their valence, and a bare count of vacant sites within bonding range. Needs a
// table that neighbours_fit has accepted.
Atom_Neighbours neighbours_of(const Bond_Valence_Config_Type& config, int i, double factor) {
  Atom_Neighbours found;
  const int si = species_of(config, i);
  const int count = at1(geometry::Neighbour_Table.neighbour_count, i);
  for (int j = 1; j <= count; ++j) {
    const int k = geometry::neighbour_atom(j, i);
    const float d = geometry::neighbour_distance(j, i);
    // Sites of like sign are kept at whatever distance the table lists; the radius limit below
    // applies to opposite signs only.
    if (sign_of(config, k) == sign_of(config, i)) {
      if (!vacant(config, k)) found.like.push_back({k, d});
      continue;
    }
    const int sk = species_of(config, k);
    // Radii of 0.6 and 1.4 with factor 1.2 give a limit of 2.4; a neighbour exactly at the limit
    // still bonds.
    const double limit = static_cast<double>(at1(config.radius, si) + at1(config.radius, sk)) * factor;
    if (static_cast<double>(d) > limit) continue;
    // Tested after the distance, so that vacant_bonds counts only sites that would have bonded.
    // Calc_BVS uses it to tell an atom with vacant surroundings from one with none in range.
    if (vacant(config, k)) {
      ++found.vacant_bonds;
      continue;
    }
    Bond bond{k, d, geometry::neighbour_distance_sigma(j, i)};
    // The central atom's species goes first even when it is the anion, so the lookups are asked in
    // both orders.
    Bond_Valence_With_Sigma(bv_d0(si, sk), bv_b(si, sk), d, bond.distance_sigma, bond.s, bond.s_sigma);
    found.bonds.push_back(bond);
  }
  return found;
}

}  // namespace detail

namespace detail {

std::string bv_pair_record(const Bond_Valence_Config_Type& config, int i, int l) {
  const std::string reference = "   => Reference: " + std::string(text::trimmed(reference_text(bv_ref(i, l))));
  return fio::fmt("(2(a,i3,a,a4),2(a,f6.3),a)", "   Type", i, ": ", at1(config.species, i), " with type", l, ": ",
                  at1(config.species, l), " d0=", bv_d0(i, l), "    B0=", bv_b(i, l), reference);
}

std::string pair_radii_record(const Bond_Valence_Config_Type& config, int i, int l) {
  return fio::fmt("(2(a,a,a,f6.3,a))", "   Cation (Eff. radius): ", at1(config.species, i), "(", at1(config.radius, i),
                  ")   ", "   Anion  (Eff. radius): ", at1(config.species, l), "(", at1(config.radius, l), ")");
}

std::string_view reference_text(int number) {
  // Any number outside the list falls back to entry 0, so the lookup stays within the array.
  if (number < 0 || number >= bond_valence_tables::bv_reference_count) number = 0;
  return bond_valence_tables::bv_references[static_cast<std::size_t>(number)];
}

}  // namespace detail

}  // namespace tlvr::bond_valence
