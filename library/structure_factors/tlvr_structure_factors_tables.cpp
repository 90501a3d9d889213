// Scattering-factor tables of a structure's species: four-Gaussian X-ray
// coefficients with the anomalous terms of the nearest anode line, electron
// factors and neutron Fermi lengths, each with its printed report; and the
// radiation codes and counts the other units share.
#include <algorithm>  // equal, max
#include <cmath>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tlvr_error_state.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_one_based.h"
#include "tlvr_scattering_chemistry.h"
#include "tlvr_string_utilities.h"
#include "tlvr_structure_factors.h"
#include "tlvr_structure_factors_internal.h"

namespace tlvr::structure_factors {

namespace sc = scattering_chemistry;
using fortran_io::write_formatted;
using fortran_io::write_record;

namespace detail {

// Only the first three letters count, in either case, so "xrays" is accepted. Neutrons must be
// given as "NUC": "neutron" becomes "NEU" and is unknown. No code at all means X-rays.
Radiation radiation_of(std::optional<std::string_view> code) {
  if (!code) return Radiation::xray;
  const std::string c = string_utilities::u_case(code->substr(0, 3));
  if (c == "XRA") return Radiation::xray;
  if (c == "ELE") return Radiation::electron;
  if (c == "NUC") return Radiation::neutron;
  return Radiation::unknown;
}

// Here one letter decides, so "neutron" is accepted although radiation_of refuses it. An empty
// code is unknown.
Radiation radiation_of_letter(std::string_view code) {
  const std::string c = string_utilities::u_case(code.substr(0, 1));
  if (c == "X") return Radiation::xray;
  if (c == "E") return Radiation::electron;
  if (c == "N") return Radiation::neutron;
  return Radiation::unknown;
}

// The names returned are ones radiation_of reads back to the same value. Unknown falls into the
// default and becomes "XRA", so callers have to reject it beforehand.
std::string_view radiation_name(Radiation r) {
  switch (r) {
    case Radiation::electron: return "ELE";
    case Radiation::neutron: return "NUC";
    default: return "XRA";
  }
}

void refuse_radiation(std::string_view code) {
  raise_error(err_sfac, err_sfac_mess,
              "Unknown radiation code \"" + std::string(code) + "\": expected XRA, ELE or NUC");
}

// For code 0 both halves of the group are summed explicitly, so Num_Reduced 4 gives 8; other codes
// use the reduced set. Callers take -1 as a refusal when the group holds fewer operators than
// that.
int summed_operators(const Group_Symmetry_Type& group) {
  const int n = group.Num_Reduced * (group.Centro_Code == 0 ? 2 : 1);
  if (group.Num_Reduced < 0 || n > static_cast<int>(group.SymOp.size())) return -1;
  return n;
}

// Makes up for what the operator sums leave out: the second half of a group centred at the origin
// and the lattice translations. Code 2 with Num_Latt 4 gives 8; a Num_Latt of 0 or 1 changes
// nothing.
float multiplicity_factor(const Group_Symmetry_Type& group) {
  float fac = group.Centro_Code == 2 ? 2.0f : 1.0f;
  if (group.Num_Latt >= 2) fac *= static_cast<float>(group.Num_Latt);
  return fac;
}

Species_Key species_key(const Structure_Atom_List_Type& atoms, Radiation rad) {
  Species_Key key{std::string(radiation_name(rad)), {}, {}};
  for (int i = 1; i <= atom_count(atoms); ++i) {
    // Neutron lengths are looked up by chemical symbol alone, so the scatterer symbols stay out of
    // that key and changing one does not invalidate neutron tables.
    if (rad != Radiation::neutron) key.scatterers.push_back(at1(atoms.atom, i).scatterer_symbol);
    key.elements.push_back(at1(atoms.atom, i).chem_symbol);
  }
  return key;
}

Operators_Key operators_key(const Group_Symmetry_Type& group) {
  const auto first = group.SymOp.begin();
  // The -1 of an inconsistent group is raised to 0, which gives an empty operator list instead of
  // a reversed range.
  return {{first, first + std::max(summed_operators(group), 0)}, group.Centro_Code, group.Num_Latt};
}

Reflections_Key reflections_key(const Hkl_List_Type& reflections) {
  Reflections_Key key;
  for (int r = 1; r <= reflection_count(reflections); ++r) {
    // Both indices and Stl are stored because HR and HTR depend on the first while AF0 depends on
    // the second.
    key.hkl.push_back(at1(reflections.Ref, r).Hkl);
    key.s.push_back(at1(reflections.Ref, r).Stl);
  }
  return key;
}

// The sizes are compared first: the loops then stay inside every array.
bool holds(const Species_Key& key, const Structure_Atom_List_Type& atoms, Radiation rad) {
  const auto n = static_cast<std::size_t>(atom_count(atoms));
  const bool scattering = rad != Radiation::neutron;
  // The expected number of scatterer symbols is 0 for neutrons, matching the way species_key
  // builds the key.
  if (key.radiation != radiation_name(rad) || key.scatterers.size() != (scattering ? n : 0) ||
      key.elements.size() != n)
    return false;
  for (std::size_t i = 0; i < n; ++i)
    if (key.elements[i] != atoms.atom[i].chem_symbol ||
        (scattering && key.scatterers[i] != atoms.atom[i].scatterer_symbol))
      return false;
  return true;
}

bool holds(const Operators_Key& key, const Group_Symmetry_Type& group) {
  const int n = std::max(summed_operators(group), 0);
  // Both ranges are given with their ends, so a different number of operators counts as a
  // mismatch. Only the summed operators are compared; later ones in the group have no influence.
  return key.centro_code == group.Centro_Code && key.lattice_translations == group.Num_Latt &&
         std::equal(key.operators.begin(), key.operators.end(), group.SymOp.begin(), group.SymOp.begin() + n);
}

bool holds(const Reflections_Key& key, const Hkl_List_Type& reflections) {
  const auto m = static_cast<std::size_t>(reflection_count(reflections));
  if (key.hkl.size() != m || key.s.size() != m) return false;
  // Stl is compared exactly, so recomputing it with even a slight difference in rounding causes
  // the tables to be treated as foreign.
  for (std::size_t r = 0; r < m; ++r)
    if (key.hkl[r] != reflections.Ref[r].Hkl || key.s[r] != reflections.Ref[r].Stl) return false;
  return true;
}

}  // namespace detail

namespace {

using detail::atom_count;
using detail::reflection_count;

// The species of a structure: X-ray table row of each atom (0 none), the rows
// in order of first appearance with their first atom, and the symbol of the
// first atom without a row.
struct Species_Collection {
  std::vector<int> row_of_atom;
  // Runs parallel to first_atom: entry k of both describes the same species. The first atom
  // supplies the symbol and anomalous terms shown in the reports.
  std::vector<int> rows;
  std::vector<int> first_atom;
  std::optional<std::string> missing;
};

// Builds the X-ray table (the caller releases it).
Species_Collection collect_species(const Structure_Atom_List_Type& atoms) {
  // The table stays allocated on return because rows are referred to by number. Every caller has
  // to free it on each of its exits, after the last use of xray_row.
  sc::fill_xray_ff_table();
  Species_Collection sp;
  const int n = atom_count(atoms);
  sp.row_of_atom.assign(static_cast<std::size_t>(n), 0);
  for (int i = 1; i <= n; ++i) {
    const std::string key =
        text::pad_to(string_utilities::l_case(at1(atoms.atom, i).scatterer_symbol), sc::xray_ff_symbol_width);
    const int row = sc::xray_ff_row_of(key);
    at1(sp.row_of_atom, i) = row;
    // Only the first missing symbol is kept for the message, but the loop goes on, so the species
    // that were found are complete and can still be reported.
    if (row == 0) {
      if (!sp.missing) sp.missing = key;
      continue;
    }
    bool known = false;
    for (int r : sp.rows) known = known || r == row;
    if (!known) {
      sp.rows.push_back(row);
      sp.first_atom.push_back(i);
    }
  }
  return sp;
}

// The reference points into the shared table and is valid only until that table is freed. Row 0
// means no entry and must not be passed.
const sc::Xray_Ff_Row_Type& xray_row(int row) { return at1(sc::xray_ff_table, row); }

// Takes s itself, which four_gaussian_value squares, while electron_value below takes the square
// already formed.
float row_value(const sc::Xray_Ff_Row_Type& r, float s) { return four_gaussian_value(s, r.a, r.b, r.c); }

float electron_value(const sc::Xray_Ff_Row_Type& r, float s2, float fx) {
  return detail::electron_factor(static_cast<float>(r.z), fx, s2, r.a, r.b);
}

void zero_atom_tables(int n) {
  AFP.assign(static_cast<std::size_t>(n), 0.0f);
  AFPP.assign(static_cast<std::size_t>(n), 0.0f);
}

// f' and f'' of the nearest K-alpha1 line; none when every line is 1000
// angstrom or more away.
void set_anomalous_terms(const Structure_Atom_List_Type& atoms, float wavelength) {
  const int column = sc::nearest_dispersion_column(wavelength);
  // Written as a negated comparison so that a NaN difference also returns. The per-atom terms then
  // keep the zeros set by the caller.
  if (!(std::fabs(wavelength - at1(sc::tool_dispersion_wavelengths, column)) < 1000.0f)) return;
  sc::fill_dispersion_table();
  for (int i = 1; i <= atom_count(atoms); ++i) {
    const std::string key = string_utilities::l_case(
        text::pad_to(at1(atoms.atom, i).chem_symbol, sc::dispersion_symbol_width));
    const int row = sc::dispersion_row_of(key);
    // An element without dispersion data is no error; its f' and f'' stay zero.
    if (row == 0) continue;
    const sc::Dispersion_Row_Type& d = at1(sc::dispersion_table, row);
    at1(AFP, i) = at1(d.f_prime, column);
    at1(AFPP, i) = at1(d.f_double_prime, column);
  }
  sc::free_dispersion_table();
}

void print_xray_title(int unit, bool with_wavelength) {
  write_record(unit, "");
  write_record(unit, "  INFORMATION FROM TABULATED X-RAY SCATTERING FACTORS");
  write_record(unit, "  ===================================================");
  write_record(unit, "");
  // The lines below are printed only when no wavelength was given, the case in which the callers
  // skip set_anomalous_terms.
  if (with_wavelength) return;
  write_record(unit, "  Missed lambda, anomalous dipersion corrections not applied   ");
  write_record(unit, "  The default wavelength is that of Cu-Kalpha1 spectral line  ");
}

void print_species_count(int unit, std::size_t count) {
  write_formatted(unit, "(A,I3)", "   Number of chemically different species: ", static_cast<int>(count));
  write_record(unit, "");
}

void print_closing(int unit) {
  for (int k = 0; k < 3; ++k) write_record(unit, "");
}

// Coefficients in the order a1 b1 a2 b2 a3 b3 a4 b4 c.
std::vector<float> interleaved(const sc::Xray_Ff_Row_Type& r) {
  std::vector<float> v;
  for (std::size_t j = 0; j < 4; ++j) {
    v.push_back(r.a[j]);
    v.push_back(r.b[j]);
  }
  v.push_back(r.c);
  return v;
}

std::string species_symbol(const Structure_Atom_List_Type& atoms, int atom) {
  return text::pad_to(at1(atoms.atom, atom).chem_symbol, sc::element_symbol_width);
}

// Prints f' and f'' before set_species_tables applies the group factor, so the report shows
// tabulated values. Both the X-ray table and AFP and AFPP must be filled by then.
void print_xray_block(int unit, const Structure_Atom_List_Type& atoms, const Species_Collection& sp) {
  write_record(unit, "");
  write_record(unit, "   ATOMIC SCATTERING FACTOR COEFFICIENTS: {A(i),B(i),I=1,4},C  Dfp  Dfpp ");
  write_record(unit, "");
  print_species_count(unit, sp.rows.size());
  write_record(unit, "   Atom     a1       b1       a2       b2       a3       b3       a4       b4        c      "
                     "Dfp     Dfpp");
  for (std::size_t k = 0; k < sp.rows.size(); ++k) {
    const int atom = sp.first_atom[k];
    // Nine interleaved coefficients and the two anomalous terms fill the eleven numeric fields, so
    // the format has to change with the length of that vector.
    write_formatted(unit, "(5X,A2,11F9.5)", species_symbol(atoms, atom), interleaved(xray_row(sp.rows[k])),
                    at1(AFP, atom), at1(AFPP, atom));
  }
  print_closing(unit);
}

// Lists the X-ray coefficients and the atomic number, the inputs from which electron factors are
// derived, not the electron factors themselves.
void print_electron_report(int unit, const Structure_Atom_List_Type& atoms, const Species_Collection& sp) {
  write_record(unit, "");
  write_record(unit, "  INFORMATION FROM TABULATED X-RAY SCATTERING FACTORS (For Electron Diffraction)");
  write_record(unit, "  " + std::string(78, '='));
  write_record(unit, "");
  write_record(unit, "");
  write_record(unit, "   ATOMIC SCATTERING FACTOR COEFFICIENTS: {A(i),B(i),I=1,4},C  and Atomic Number ");
  write_record(unit, "");
  print_species_count(unit, sp.rows.size());
  write_record(unit, "   Atom     a1       b1       a2       b2       a3       b3       a4       b4        c       Z");
  for (std::size_t k = 0; k < sp.rows.size(); ++k) {
    const sc::Xray_Ff_Row_Type& r = xray_row(sp.rows[k]);
    write_formatted(unit, "(5X,A2,9F9.5,I7)", species_symbol(atoms, sp.first_atom[k]), interleaved(r), r.z);
  }
  print_closing(unit);
}

void raise_missing_species(const std::string& symbol) {
  raise_error(err_sfac, err_sfac_mess, "The Species " + symbol + " was not found");
}

// AF0 of the list shape (reflections x atoms), reshaped when it has another.
void shape_af0(int m, int n) {
  // Contents survive when the shape already fits, so the caller must overwrite every element.
  if (AF0.rows != m || AF0.cols != n) AF0 = Matrix<float>(m, n);
}

}  // namespace

float four_gaussian_value(float s, const std::array<float, 4>& a, const std::array<float, 4>& b, float c) {
  return detail::four_gaussian_at(s * s, a, b, c);
}

// Stores coefficients per species and leaves evaluation at a given s2 to single_structure_factor.
// The list routines instead evaluate for each reflection at once.
void set_single_factor_table(const Structure_Atom_List_Type& atoms, std::optional<float> wavelength, bool electron,
                             std::optional<int> unit) {
  clear_error(err_sfac, err_sfac_mess);
  const Species_Collection sp = collect_species(atoms);
  // Returns before any stored table is changed, and frees the X-ray table that collect_species
  // left allocated.
  if (sp.missing) {
    raise_missing_species(*sp.missing);
    sc::free_xray_ff_table();
    return;
  }
  const int n = atom_count(atoms);
  species_count = static_cast<int>(sp.rows.size());
  sf_coef_a.assign(sp.rows.size(), {});
  sf_coef_b.assign(sp.rows.size(), {});
  sf_coef_c.assign(sp.rows.size(), 0.0f);
  sf_atomic_number.assign(sp.rows.size(), 0.0f);
  for (std::size_t k = 0; k < sp.rows.size(); ++k) {
    const sc::Xray_Ff_Row_Type& r = xray_row(sp.rows[k]);
    sf_coef_a[k] = r.a;
    sf_coef_b[k] = r.b;
    sf_coef_c[k] = r.c;
    sf_atomic_number[k] = static_cast<float>(r.z);
  }
  // Turns table rows into 1-based species numbers. Atoms on rows 30, 12 and 30 give the species
  // rows 30 and 12 and the numbers 1, 2 and 1.
  species_of_atom.assign(static_cast<std::size_t>(n), 0);
  for (int i = 1; i <= n; ++i)
    for (std::size_t k = 0; k < sp.rows.size(); ++k)
      if (sp.rows[k] == at1(sp.row_of_atom, i)) at1(species_of_atom, i) = one_based(k);
  zero_atom_tables(n);
  // Runs after the zeroing, since set_anomalous_terms writes only the atoms it finds data for.
  if (!electron && wavelength) set_anomalous_terms(atoms, *wavelength);
  if (unit) {
    if (electron) {
      print_electron_report(*unit, atoms, sp);
    } else {
      print_xray_title(*unit, wavelength.has_value());
      print_xray_block(*unit, atoms, sp);
    }
  }
  // Freed after the report, because print_xray_block and print_electron_report still read rows
  // from the table.
  sc::free_xray_ff_table();
}

void set_xray_factor_table(const Hkl_List_Type& reflections, const Structure_Atom_List_Type& atoms,
                           std::optional<float> wavelength, std::optional<int> unit) {
  clear_error(err_sfac, err_sfac_mess);
  const Species_Collection sp = collect_species(atoms);
  const int n = atom_count(atoms), m = reflection_count(reflections);
  zero_atom_tables(n);
  // Has to precede the loop over reflections, which adds AFP into every AF0 entry.
  if (wavelength) set_anomalous_terms(atoms, *wavelength);
  shape_af0(m, n);
  // An atom without a species has row 0, which is not a valid table row, so AF0 is not computed at
  // all when one is missing. The report still lists the species that were found.
  if (sp.missing) {
    raise_missing_species(*sp.missing);
  } else {
    for (int r = 1; r <= m; ++r) {
      const float s = at1(reflections.Ref, r).Stl;
      // f' does not vary with s and is folded into AF0, so the sums need only AF0 for the real
      // part.
      for (int i = 1; i <= n; ++i) AF0(r, i) = row_value(xray_row(at1(sp.row_of_atom, i)), s) + at1(AFP, i);
    }
  }
  if (unit) {
    print_xray_title(*unit, wavelength.has_value());
    print_xray_block(*unit, atoms, sp);
  }
  sc::free_xray_ff_table();
}

void set_electron_factor_table(const Hkl_List_Type& reflections, const Structure_Atom_List_Type& atoms,
                               std::optional<int> unit) {
  clear_error(err_sfac, err_sfac_mess);
  const Species_Collection sp = collect_species(atoms);
  const int n = atom_count(atoms), m = reflection_count(reflections);
  zero_atom_tables(n);
  shape_af0(m, n);
  if (sp.missing) {
    raise_missing_species(*sp.missing);
  } else {
    for (int r = 1; r <= m; ++r) {
      const float s = at1(reflections.Ref, r).Stl;
      for (int i = 1; i <= n; ++i) {
        const sc::Xray_Ff_Row_Type& row = xray_row(at1(sp.row_of_atom, i));
        // AFP has just been zeroed and is not filled for electrons, so the value passed on is the
        // plain X-ray factor at this s.
        AF0(r, i) = electron_value(row, s * s, row_value(row, s) + at1(AFP, i));
      }
    }
  }
  if (unit) print_electron_report(*unit, atoms, sp);
  sc::free_xray_ff_table();
}

// The length is looked up by chemical symbol and stored per atom in AFP; AFPP stays zero. Values
// are unscaled here and the caller applies the group factor.
void set_fermi_length_table(const Structure_Atom_List_Type& atoms, std::optional<int> unit) {
  clear_error(err_sfac, err_sfac_mess);
  const int n = atom_count(atoms);
  zero_atom_tables(n);
  std::vector<std::string> symbols;
  std::vector<float> lengths;
  for (int i = 1; i <= n; ++i) {
    const auto& atom = at1(atoms.atom, i);
    // Starts at zero so that a lookup that leaves it untouched is recognised as not found below.
    float b = 0.0f;
    sc::neutron_fermi_length(string_utilities::u_case(text::pad_to(atom.chem_symbol, sc::element_symbol_width)), b);
    const std::string symbol = text::pad_to(atom.scatterer_symbol, sc::xray_ff_symbol_width);
    // The magnitude is tested, so negative lengths such as -0.37 pass. Anything below 0.0001
    // counts as not found, and the negated form catches NaN too. Atoms before the failing one
    // already have their lengths stored.
    if (!(std::fabs(b) >= 1.0e-4f)) {
      raise_error(err_sfac, err_sfac_mess, "The Fermi Length of Species " + symbol + " was not found");
      return;
    }
    at1(AFP, i) = b;
    bool known = false;
    // Species are told apart by scatterer symbol, though the length comes from the element. Two
    // symbols of one element therefore give two report lines with equal lengths.
    for (const std::string& s : symbols) known = known || s == symbol;
    if (!known) {
      symbols.push_back(symbol);
      lengths.push_back(b);
    }
  }
  // AFP is complete at this point; everything below only writes the report.
  if (!unit) return;
  write_record(*unit, "");
  write_record(*unit, "  INFORMATION FROM TABULATED NEUTRON SCATTERING FACTORS");
  write_record(*unit, "  ===================================================");
  write_record(*unit, "");
  write_record(*unit, "  FERMI LENGTHS ");
  print_species_count(*unit, symbols.size());
  write_record(*unit, "   Atom     Fermi Length [10^(-12) cm]");
  for (std::size_t k = 0; k < symbols.size(); ++k) write_formatted(*unit, "(5X,A4,F15.6)", symbols[k], lengths[k]);
  print_closing(*unit);
}

}  // namespace tlvr::structure_factors
