// Atom records and lists: allocation, clearing, copying, release and the
// equivalent isotropic U of the records of a list.
#include "tlvr_atom_lists.h"

#include <algorithm>  // min
#include <new>        // bad_alloc

#include "tlvr_error_state.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"

namespace tlvr::atom_lists {

namespace {

// Number of records a routine may touch: natoms, never past the array.
std::size_t records_in_use(int natoms, std::size_t size) {
  // The sign is tested before the cast, since a negative count turned into size_t would become
  // huge and select the whole array. A count of 5 over 3 records gives 3.
  return natoms <= 0 ? 0 : std::min(static_cast<std::size_t>(natoms), size);
}

// Makes the array hold `count` default records (the defaults are those of
// the clear routines); false when the storage cannot be obtained, the array
// then being empty.
template <class Record>
bool make_records(std::vector<Record>& records, int count) {
  // Swapping with an empty vector gives the storage back, which clear() need not do. It also makes
  // the resize below build every record anew; otherwise old records would survive with their
  // values.
  std::vector<Record>().swap(records);
  try {
    records.resize(count > 0 ? static_cast<std::size_t>(count) : 0);
  } catch (const std::bad_alloc&) {
    std::vector<Record>().swap(records);
    return false;
  }
  return true;
}

}  // namespace

void init_err_atom_lists() { clear_error(err_atom_lists, err_atom_lists_text); }

void Allocate_Atom_List(int n, Structure_Atom_List_Type& list, bool* err) {
  list.natoms = n;
  if (err != nullptr) *err = false;
  if (!make_records(list.atom, n)) {
    list.natoms = 0;
    if (err != nullptr) *err = true;
  }
}

void Clear_Structure_Atom(Structure_Atom_Type& atom) { atom = Structure_Atom_Type{}; }

// natoms may stay positive after this, but loops bounded by records_in_use then run zero times
// because the array is empty.
void Free_Atom_List(Structure_Atom_List_Type& list) { std::vector<Structure_Atom_Type>().swap(list.atom); }

// Source and target must be different lists, because the target is emptied before the source is
// read.
void Duplicate_Atom_List(const Structure_Atom_List_Type& source, Structure_Atom_List_Type& target) {
  Free_Atom_List(target);
  target.natoms = 0;
  const std::size_t n = records_in_use(source.natoms, source.atom.size());
  if (!make_records(target.atom, static_cast<int>(n))) return;
  std::copy_n(source.atom.begin(), n, target.atom.begin());
  // A positive count is cut to the number of records copied, while zero or a negative count is
  // carried over unchanged: 5 over 3 records becomes 3, and -2 stays -2.
  target.natoms = source.natoms > 0 ? static_cast<int>(n) : source.natoms;
}

void Compute_List_Ueq(const crystal_metrics::Cell_Type& cell, Structure_Atom_List_Type& list) {
  const std::size_t n = records_in_use(list.natoms, list.atom.size());
  // The kind named by aniso_kind is not looked at and no conversion is made, so u must already
  // hold values of the kind u_equiv takes.
  for (std::size_t k = 0; k < n; ++k) list.atom[k].ueq = crystal_metrics::u_equiv(cell, list.atom[k].u);
}

std::vector<std::string> Overfull_Site_Warnings(const Structure_Atom_List_Type& list, int general_multiplicity) {
  std::vector<std::string> warnings;
  // Guards the division by the general multiplicity below.
  if (general_multiplicity < 1) return warnings;
  // Factors written with four or five decimals (0.3333 for 1/3) are not a
  // site more than full.
  constexpr float relative_slack = 1.0e-3f;
  const std::size_t n = records_in_use(list.natoms, list.atom.size());
  for (std::size_t k = 0; k < n; ++k) {
    const Structure_Atom_Type& atom = list.atom[k];
    if (atom.mult < 1) continue;
    const float full = static_cast<float>(atom.mult) / static_cast<float>(general_multiplicity);
    // For a site of 1/24 = 0.041667 the limit is about 0.041708, so a factor written as 0.0417
    // passes. The negated form also skips a factor that is not a number.
    if (!(atom.occ > full * (1.0f + relative_slack))) continue;
    // The format pads to ten columns; the blanks are stripped because the number goes into the
    // middle of a sentence.
    const auto number = [](float x) { return std::string(text::stripped(fortran_io::fmt("(F10.5)", x))); };
    warnings.push_back("Atom " + std::string(text::trimmed(atom.label)) + ": occupancy factor " + number(atom.occ) +
                       " exceeds m/M = " + number(full) + " (" + std::to_string(atom.mult) + "/" +
                       std::to_string(general_multiplicity) +
                       ") of its site, which is then more than full (the factor is the chemical occupancy times m/M)");
  }
  return warnings;
}

Site_Occupancy_Reading Occupancies_As_Site_Factors(Structure_Atom_List_Type& list, int general_multiplicity) {
  Site_Occupancy_Reading reading;
  reading.lines = Overfull_Site_Warnings(list, general_multiplicity);
  // With no factor above its m/M the list is taken to follow the convention already and is
  // returned untouched.
  if (reading.lines.empty()) return reading;
  constexpr float slack = 1.0e-3f;
  const std::size_t n = records_in_use(list.natoms, list.atom.size());
  bool chemical = general_multiplicity >= 1;
  for (std::size_t k = 0; k < n; ++k) {
    const Structure_Atom_Type& a = list.atom[k];
    // The decision covers the whole list: a single record without multiplicity, with a negative
    // factor or with one above 1.001 keeps every record from being converted.
    chemical = chemical && a.mult >= 1 && a.occ >= 0.0f && a.occ <= 1.0f + slack;
  }
  if (!chemical) {
    reading.overfull = true;
    return reading;
  }
  reading.converted = true;
  // Replaces the warnings gathered above, which no longer apply once the factors are converted.
  reading.lines = {"Occupancy factors above m/M of their sites are read as chemical occupancies (1 for a full site) "
                   "and multiplied by m/M:"};
  const auto number = [](float x) { return std::string(text::stripped(fortran_io::fmt("(F10.5)", x))); };
  // Every record is scaled, also those that gave no warning: 0.5 on a 4/192 site becomes 0.01042,
  // and an atom on a general position keeps its value because m/M is 1. Occupancies up to 1 end at
  // or below m/M, so a second call does not scale them again.
  for (std::size_t k = 0; k < n; ++k) {
    Structure_Atom_Type& a = list.atom[k];
    const float full = static_cast<float>(a.mult) / static_cast<float>(general_multiplicity);
    const float factor = a.occ * full;
    reading.lines.push_back("    Atom " + std::string(text::trimmed(a.label)) + ": " + number(a.occ) + " x " +
                            std::to_string(a.mult) + "/" + std::to_string(general_multiplicity) + " = " +
                            number(factor));
    // Stored only after the line is built, since that line quotes the factor as it was given.
    a.occ = factor;
  }
  return reading;
}

void Allocate_Magnetic_Atom_List(int n, Magnetic_Atom_List_Type& mlist, std::optional<int> code,
                                 const std::optional<Vec3f>& axis) {
  // The optional fields are reset before the allocation, so a reused list keeps no earlier code or
  // axis. If the allocation fails, the code and axis passed in are not recorded.
  mlist.natoms = n;
  mlist.given = false;
  mlist.given_value = 0;
  mlist.axis = {0.0f, 0.0f, 1.0f};
  if (!make_records(mlist.atom, n)) {
    mlist.natoms = 0;
    return;
  }
  // The separate flag tells a given code of 0 from no code, as given_value is 0 in both cases.
  if (code) {
    mlist.given = true;
    mlist.given_value = *code;
  }
  if (axis) mlist.axis = *axis;
}

void Clear_Magnetic_Atom(Magnetic_Atom_Type& matom) { matom = Magnetic_Atom_Type{}; }

void Free_Magnetic_Atom_List(Magnetic_Atom_List_Type& mlist) { std::vector<Magnetic_Atom_Type>().swap(mlist.atom); }

}  // namespace tlvr::atom_lists
