// The bond-valence tables: building them from their constant rows, releasing
// them, and the first-match look-ups of their readers.
#include <string>
#include <string_view>

#include "tlvr_bond_valence_tables.h"
#include "tlvr_builtin_tables.h"
#include "tlvr_fixed_text.h"
#include "tlvr_one_based.h"

namespace tlvr::bond_valence_tables {

namespace {

// Ammonium is "NH+1" in the ion table and in the species the readers form;
// the per-cation table keeps its own key for it.
constexpr std::string_view ammonium_species = "NH+1";
// The only species spelled differently in the per-cation table. bvel_cation_row_of swaps it in
// before searching, and the other look-ups here do no such swap.
constexpr std::string_view ammonium_cation_key = "NH4+1";

// The symbol is padded to the full column width, and ion_row_of compares with plain ==, so this
// padding decides which keys can match.
Ion_Row_Type ion_row(const Ion_Row_Data& d) {
  return Ion_Row_Type{d.atomic_number,
                      text::pad_to(d.symbol, ion_symbol_width),
                      d.oxidation_state,
                      d.element_oxidation_state,
                      d.atomic_mass,
                      d.principal_quantum_number,
                      d.periodic_group,
                      d.element_class,
                      d.radius,
                      d.softness};
}

Bvel_Cation_Table_Type bvel_cation_row(const Bvel_Cation_Row_Data& d) {
  return Bvel_Cation_Table_Type{text::pad_to(d.symbol, bvel_cation_symbol_width),
                                d.av_coord,
                                d.r0,
                                d.r_cutoff,
                                d.d0,
                                d.rmin,
                                d.alpha,
                                d.reference};
}

Bv_Table_Type bv_row(const Bv_Row_Data& d) {
  return Bv_Table_Type{text::pad_to(d.Symb, ion_symbol_width), d.r0, d.b, d.refnum};
}

Bvel_Anion_Table_Type bvel_anion_row(const Bvel_Anion_Row_Data& d) {
  return Bvel_Anion_Table_Type{text::pad_to(d.Symb, ion_symbol_width), d.r0, d.b, d.avcoor, d.rcutoff, d.refnum};
}

}  // namespace

// ---- Ion table --------------------------------------------------------------

void fill_ion_table() { tables::store_rows(ion_table, ion_rows, ion_row); }

// Swaps the storage away, so a later ion_row_of returns 0 until fill_ion_table has run again.
void free_ion_table() { tables::release(ion_table); }

// Exact comparison with the padded symbol: the caller must pass its key blank-padded to
// ion_symbol_width, since a shorter key such as a bare "O" has another length and gives 0.
int ion_row_of(std::string_view symbol) {
  return tables::first_row(ion_table, [&](const Ion_Row_Type& row) { return row.symbol == symbol; });
}

// ---- Per-cation table against oxide -----------------------------------------

void fill_bvel_cation_table() { tables::store_rows(bvel_cation_table, bvel_cation_rows, bvel_cation_row); }

void free_bvel_cation_table() { tables::release(bvel_cation_table); }

int bvel_cation_row_of(std::string_view species) {
  // The test ignores trailing blanks, so "NH+1" and "NH+1  " both become "NH4+1". Other species
  // pass through with their blanks, which the comparison below ignores.
  const std::string_view key = text::trimmed(species) == ammonium_species ? ammonium_cation_key : species;
  return tables::first_row(bvel_cation_table, [&](const Bvel_Cation_Table_Type& row) {
    // Unlike ion_row_of, padded and unpadded keys both match here; leading blanks still count.
    return text::blank_padded_equal(row.symbol, key);
  });
}

// ---- Cation-by-anion tables -------------------------------------------------

int bv_anion_column_of(std::string_view anion) {
  // The position in bv_anion_list is the column number, counted from 1, so reordering that list
  // renumbers the columns. The comparison is exact, blanks included.
  for (std::size_t j = 0; j < bv_anion_list.size(); ++j)
    if (bv_anion_list[j] == anion) return one_based(j);
  // 0 is no valid column; callers must test for it before indexing.
  return 0;
}

void fill_bv_table() { tables::store_rows(bv_table, bv_rows, bv_row); }

void free_bv_table() { tables::release(bv_table); }

void fill_bvel_anion_table() { tables::store_rows(bvel_anion_table, bvel_anion_rows, bvel_anion_row); }

void free_bvel_anion_table() { tables::release(bvel_anion_table); }

// Needs the cation padded to ion_symbol_width, because bv_row stored it that way and == counts
// trailing blanks.
int bv_row_of(std::string_view cation) {
  return tables::first_row(bv_table, [&](const Bv_Table_Type& row) { return row.Symb == cation; });
}

// Same exact match on the padded symbol as bv_row_of, over the other table.
int bvel_anion_row_of(std::string_view cation) {
  return tables::first_row(bvel_anion_table, [&](const Bvel_Anion_Table_Type& row) { return row.Symb == cation; });
}

}  // namespace tlvr::bond_valence_tables
