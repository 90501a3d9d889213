// Morse parameters of the bond-valence-energy landscape for the species of a
// configuration: from the per-cation table against oxide, from the soft
// bond-valence table with the ions' properties, or from the user's lines.
#include <array>
#include <cmath>    // fabs, log, sqrt
#include <cstdlib>  // abs
#include <string>
#include <string_view>

#include "tlvr_bond_valence.h"
#include "tlvr_bond_valence_internal.h"
#include "tlvr_bond_valence_tables.h"
#include "tlvr_fixed_text.h"
#include "tlvr_one_based.h"
#include "tlvr_string_utilities.h"  // getword

namespace tlvr::bond_valence {

namespace bvt = bond_valence_tables;
using namespace detail;

namespace {

constexpr std::string_view msg_six_values = "Cation-Anion {Nc,R0,D0,Rmin,alpha} parameters must be provided";

// An energy user line: at most nine words of twelve characters, the six
// values from words 3 to 8.
constexpr User_Line_Layout bvel_line = {9, 12, 8, 6, msg_six_values};

// Average coordination taken where the soft table gives none.
constexpr float default_coordination = 6.0f;

// The six Morse parameters of one pair.
struct Morse_Pair {
  float nc = 0.0f, r0 = 0.0f, rcut = 0.0f, d0 = 0.0f, rmin = 0.0f, alpha = 0.0f;
};

void set_morse_pair(int i, int k, const Morse_Pair& p, int reference) {
  set_pair(bvel_nc, i, k, p.nc);
  set_pair(bvel_r0, i, k, p.r0);
  set_pair(bvel_rcut, i, k, p.rcut);
  set_pair(bvel_d0, i, k, p.d0);
  set_pair(bvel_rmin, i, k, p.rmin);
  set_pair(bvel_alpha, i, k, p.alpha);
  set_pair(bv_ref, i, k, reference);
}

// Applies the energy user lines; false when a line fails (error state set).
bool apply_bvel_lines(const Bond_Valence_Config_Type& config, std::span<const std::string> lines) {
  return apply_user_lines(config, lines, bvel_line, [](const Named_Pair& pair, std::span<const float> v) {
    set_morse_pair(pair.lo, pair.hi, {v[0], v[1], v[2], v[3], v[4], v[5]}, 0);
  });
}

// A cation missing from the tables: its pairs come from the lines, or it
// fails without any.
bool cation_from_lines(const Bond_Valence_Config_Type& config, std::span<const std::string> lines,
                       const std::string& cation) {
  if (lines.empty()) {
    fail(std::string(msg_cation_not_found) + cation);
    return false;
  }
  return apply_bvel_lines(config, lines);
}

// The soft-mode parameters of a cation against column k of its soft
// bond-valence row, with the two ions' properties; false for an empty entry.
bool soft_pair(const bvt::Bvel_Anion_Table_Type& row, int k, const bvt::Ion_Row_Type& cation,
               const bvt::Ion_Row_Type& anion, Morse_Pair& p) {
  const double r0 = at1(row.r0, k);
  const double b = at1(row.b, k);
  if (r0 <= 0.0 || b <= 0.0) return false;
  double n = at1(row.avcoor, k);
  if (n < 0.1) n = default_coordination;
  const double vc = cation.oxidation_state;
  const double va = anion.oxidation_state;
  const double rmin = (0.9185 + 0.2285 * std::fabs(double(cation.softness) - double(anion.softness))) * r0 -
                      b * std::log(vc / n);
  const double quantum = std::sqrt(double(cation.principal_quantum_number) * anion.principal_quantum_number);
  const double d0 = cation.element_class <= 1 ? 14.4 * std::fabs(vc * va) * b * b / (2.0 * rmin * quantum)
                                              : 14.4 * std::sqrt(std::fabs(vc * va)) * b * b / (rmin * quantum);
  p = {static_cast<float>(n), static_cast<float>(r0), at1(row.rcutoff, k), static_cast<float>(d0),
       static_cast<float>(rmin), static_cast<float>(1.0 / b)};
  return true;
}

}  // namespace

void Set_Species_BVEL_Params(const Bond_Valence_Config_Type& config, std::span<const std::string> lines,
                             bool soft) {
  if (!species_counted(config)) return;
  const int n = config.num_species;
  for (auto* table : {&bvel_nc, &bvel_r0, &bvel_rcut, &bvel_d0, &bvel_rmin, &bvel_alpha}) *table = pair_table(n, 0.0f);
  bv_ref = pair_table(n, 0);
  const int first_anion = config.num_cations + 1;

  if (!soft) {
    bvt::fill_bvel_cation_table();
    for (int i = 1; i <= config.num_cations; ++i) {
      const std::string& cation = at1(config.species, i);
      const int row = bvt::bvel_cation_row_of(cation);
      if (row == 0) {
        if (!cation_from_lines(config, lines, cation)) return;
        continue;
      }
      const bvt::Bvel_Cation_Table_Type& r = at1(bvt::bvel_cation_table, row);
      for (int a = first_anion; a <= n; ++a) {
        if (at1(config.species, a) != bv_oxide_anion) {
          fail(std::string(msg_anion_not_found) + at1(config.species, a));
          return;
        }
        set_morse_pair(i, a, {r.av_coord, r.r0, r.r_cutoff, r.d0, r.rmin, r.alpha}, r.reference);
      }
    }
    bvt::free_bvel_cation_table();
    return;
  }

  bvt::fill_ion_table();
  bvt::fill_bvel_anion_table();
  for (int i = 1; i <= config.num_cations; ++i) {
    const std::string& cation = at1(config.species, i);
    const int row = bvt::bvel_anion_row_of(cation);
    const int ion = bvt::ion_row_of(cation);
    if (row == 0 || ion == 0) {
      if (!cation_from_lines(config, lines, cation)) return;
      continue;
    }
    for (int a = first_anion; a <= n; ++a) {
      const std::string& anion = at1(config.species, a);
      const int k = bvt::bv_anion_column_of(anion);
      const int anion_ion = bvt::ion_row_of(anion);
      if (k == 0 || anion_ion == 0) {
        fail(std::string(msg_anion_not_found) + anion);
        return;
      }
      const bvt::Bvel_Anion_Table_Type& r = at1(bvt::bvel_anion_table, row);
      Morse_Pair p;
      if (soft_pair(r, k, at1(bvt::ion_table, ion), at1(bvt::ion_table, anion_ion), p))
        set_morse_pair(i, a, p, at1(r.refnum, k));
    }
  }
  bvt::free_bvel_anion_table();
  bvt::free_ion_table();
}

void Set_User_BVEL_Params(const Bond_Valence_Config_Type& config, std::span<const std::string> lines) {
  // Without species every named pair is missing, which the lines report.
  if (config.num_species >= 1 && !bvel_tables_fit(config.num_species)) {
    fail(msg_tables_not_set);
    return;
  }
  apply_bvel_lines(config, lines);
}

namespace detail {

bool bvel_tables_fit(int n) {
  return sized_for(bvel_nc, n) && sized_for(bvel_r0, n) && sized_for(bvel_rcut, n) && sized_for(bvel_d0, n) &&
         sized_for(bvel_rmin, n) && sized_for(bvel_alpha, n) && sized_for(bv_ref, n);
}

}  // namespace detail

}  // namespace tlvr::bond_valence
