// The atoms of a whole cell: the cell-contents record with its neighbour
// tables and distinct distances, its conversions to and from atom lists, the
// label pairs of distinct distances, and the generation of the equivalent
// positions of every atom of an asymmetric unit (cell contents and site
// images).
#pragma once

#include <string>
#include <vector>

#include "tlvr_atom_lists.h"
#include "tlvr_crystal_metrics.h"
#include "tlvr_crystallographic_symmetry.h"

namespace tlvr::atom_lists {

// Atoms of a cell in array form. The atom arrays are sized at allocation for
// natoms atoms; the neighbour slots of each atom and the distinct distances
// grow as they are filled, up to `capacity` slots per atom and
// natoms x capacity distances, so that a large cell costs only what is found.
struct Cell_Contents_Type {
  int natoms = 0;
  int capacity = 0;                                     // neighbour slots per atom
  std::vector<std::string> labels;                      // 20 characters each
  std::vector<Vec3f> xyz;
  std::vector<float> charges;
  std::vector<float> moments;
  std::vector<std::array<float, 10>> var;
  std::vector<int> neighbour_count;
  std::vector<std::vector<int>> neighbour_index;        // per atom, per slot
  std::vector<std::vector<float>> neighbour_distance;   // per atom, per slot
  std::vector<std::vector<Vec3f>> neighbour_shift;      // per atom, per slot
  int distinct_count = 0;
  std::vector<float> distinct_distances;
  std::vector<std::string> pair_labels;                 // Label_Pair_Text of each distance
};

// natoms = nasym x nops and capacity = max(natoms, nint(0.74048 (dmax/1.1)^3));
// atom arrays not yet sized are sized for natoms atoms (sized ones keep
// their size), every entry cleared; distinct_count is kept.
void Allocate_Cell_Contents(int nasym, int nops, float dmax, Cell_Contents_Type& record);
// Releases every array; the counts are kept.
void Free_Cell_Contents(Cell_Contents_Type& record);

// Copies the atoms of the record into the list (label, first two label
// characters as chemical symbol, x, aux_values, charge, moment; occ 1,
// biso 0, mult 1, z 0). Records beyond either array are not touched.
void Cell_Contents_To_List(const Cell_Contents_Type& record, Structure_Atom_List_Type& list);
// Copies labels, coordinates and aux_values of the list into the record.
void List_To_Cell_Contents(const Structure_Atom_List_Type& list, Cell_Contents_Type& record);

// The base labels (before the first "_") of two atoms in one 8-character
// text: the first in columns 1-4, the second from column 5.
std::string Label_Pair_Text(const std::string& label1, const std::string& label2);
// True when the base labels of the two atoms are those of the pair text, in
// either order; false when a label has no "_".
bool Same_Label_Pair(const std::string& label1, const std::string& label2, const std::string& pair);

// Distinct equivalent positions of one atom with their labels.
struct Site_Images_Type {
  int mult = 0;
  std::string chem_symbol;
  std::vector<std::string> labels;
  std::vector<Vec3f> x;
};

struct Site_Images_Set_Type {
  int natoms = 0;
  std::vector<Site_Images_Type> atom;
};

// Stores every distinct position of every atom (the first as given, the
// others reduced into the cell) in cell_atoms with labels label_t, writes the
// multiplicity of each source atom, and lists them when print holds. The
// operators are the reduced set (doubled for a centre at the origin), or the
// whole general position when conventional holds. Positions beyond the
// record's arrays are not stored and set err_atom_lists.
void Print_Atoms_In_Cell(int unit, bool print, bool conventional,
                         const crystallographic_symmetry::Group_Symmetry_Type& group,
                         Structure_Atom_List_Type& atoms, Cell_Contents_Type& cell_atoms);

// Builds, per source atom, its distinct positions in the conventional cell
// (reduced into [0, 1), images one lattice vector apart counted once) with
// their labels, and lists them with Cartesian coordinates when unit > 0.
void Build_Site_Images(const crystallographic_symmetry::Group_Symmetry_Type& group,
                       const crystal_metrics::Cell_Type& cell, const Structure_Atom_List_Type& atoms,
                       Site_Images_Set_Type& equivalents, int unit = 0);

}  // namespace tlvr::atom_lists
