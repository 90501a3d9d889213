// SHELX instruction-file writer: a starting .ins file from a cell, a group
// and, for a refinement, the atoms.
#include <cmath>  // lround
#include <string>
#include <vector>

#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_one_based.h"
#include "tlvr_string_utilities.h"
#include "tlvr_structure_files.h"
#include "tlvr_structure_files_internal.h"

namespace tlvr::structure_files {

namespace su = tlvr::string_utilities;
namespace fio = tlvr::fortran_io;
using text::trimmed;

void write_shx_ins_file(std::string_view filename, int mode, std::string_view title, float wavelength, int z,
                        const Cell_Type& cell, const Group_Symmetry_Type& group, const Structure_Atom_List_Type& atoms) {
  const int lun = detail::open_for_writing(filename);
  if (lun == 0) return;
  fio::write_record(lun, "TITL " + std::string(trimmed(title)));
  // Angles take eight columns: 101.500 would touch its neighbour in seven.
  fio::write_formatted(lun, "(a,f8.5,3f9.4,3f8.3)", std::string("CELL "), wavelength, cell.Lengths[0],
                       cell.Lengths[1], cell.Lengths[2], cell.Angles[0], cell.Angles[1], cell.Angles[2]);
  fio::write_formatted(lun, "(a,i3,a,3f8.4,3f7.3)", std::string("ZERR "), z, std::string("     "),
                       cell.Lengths_Sig[0], cell.Lengths_Sig[1], cell.Lengths_Sig[2], cell.Angles_Sig[0],
                       cell.Angles_Sig[1], cell.Angles_Sig[2]);
  if (group.Centro_Code == 0) {
    fio::write_record(lun, " ERROR: Origin not at -1 ");
    fio::close_unit(lun);
    return;
  }
  const std::string letters = "PIRFABC";
  const std::size_t position = letters.find(group.Latt_Letter);
  int code = position == std::string::npos ? 1 : static_cast<int>(position) + 1;
  if (group.Centro_Code == 1) code = -code;
  fio::write_formatted(lun, "(a,i2)", std::string("LATT "), code);
  for (int k = 2; k <= group.Num_Reduced && k <= static_cast<int>(group.SymopSymb.size()); ++k)
    fio::write_record(lun, "SYMM " + su::u_case(text::pad_to(at1(group.SymopSymb, k), 50)));

  // Scattering types: the chemical symbols in order of first appearance,
  // with the number of atoms of each in the cell.
  std::vector<std::string> types;
  std::vector<float> in_cell;
  std::vector<int> type_of(static_cast<std::size_t>(std::max(atoms.natoms, 0)));
  for (int i = 1; i <= atoms.natoms; ++i) {
    const Structure_Atom_Type& a = at1(atoms.atom, i);
    const std::string symbol = su::u_case(trimmed(a.chem_symbol));
    std::size_t t = 0;
    while (t < types.size() && types[t] != symbol) ++t;
    if (t == types.size()) {
      types.push_back(symbol);
      in_cell.push_back(0.0f);
    }
    in_cell[t] += a.occ * static_cast<float>(group.Multiplicity);
    at1(type_of, i) = static_cast<int>(t) + 1;
  }
  std::string sfac = "SFAC", unit = "UNIT";
  for (std::size_t t = 0; t < types.size(); ++t) {
    sfac += " " + types[t];
    unit += " " + std::to_string(std::lround(in_cell[t]));
  }
  fio::write_record(lun, sfac);
  fio::write_record(lun, unit);
  if (mode == 0) fio::write_record(lun, "PATT ");
  if (mode == 1) fio::write_record(lun, "TREF ");
  if (mode == 2) {
    for (const char* l : {"L.S. 10", "FVAR 1.0", "WGHT 0.2", "FMAP 2"}) fio::write_record(lun, l);
    for (int i = 1; i <= atoms.natoms; ++i) {
      const Structure_Atom_Type& a = at1(atoms.atom, i);
      fio::write_formatted(lun, "(a4,i3,4f11.5)", text::pad_to(text::cut_to(a.label, 4), 4), at1(type_of, i),
                           a.x[0], a.x[1], a.x[2], a.occ + 10.0f);
    }
  }
  fio::write_record(lun, "HKLF 4");
  fio::write_record(lun, "END ");
  fio::close_unit(lun);
}

}  // namespace tlvr::structure_files
