// The run-level and phase-level echo of the run set-up: search counts,
// linear restraints and the run-summary keyword block, the output options,
// instrument, cycles and scattering data, and for every phase its header,
// kind of refinement, symmetry, atom tables, site symmetry and cell content.
//
// Units: the listing 7, the summary 8, the symmetry file 3, the run-summary
// file 2. Fatal conditions end the program through Stop_Warning_Box with
// its stop flag set.
#pragma once

#include <string>

namespace tlvr::engine {

// Listing units of the set-up.
inline constexpr int listing_unit = 7;
inline constexpr int summary_unit = 8;
inline constexpr int symmetry_unit = 3;
inline constexpr int run_summary_unit = 2;

// The run's title as the listings show it: without a leading "COMM", trimmed.
std::string Listed_Title();

// ------------------------------------------------------ run-level echo
// The parameter count of a Monte Carlo search (Cry 2), the global linear
// restraints and the count of a simulated annealing (Cry 3); a search of
// either kind (|Cry| 2 or 3) with Nre 0 is refused. Then opens the symmetry
// file (Sym > 0) and the run-summary file (Rpa > 0), writes the options
// header, the title to the symmetry file (Sym 1) and appends the keyword
// block to the run-summary file.
void Echo_Search_Counts();

// The output options, data formats and instruments of the patterns, the
// number of cycles (forced to 1 for calculations and searches), the
// relaxation factors, the convergence value, the low-angle scale factor, the
// background points (fixing those in excluded regions) and the excluded
// regions, the scattering factors or lengths of the control file (settled
// for the radiation of each pattern), the resolution echo and the number of
// refined parameters.
void Echo_Run_Options();

// --------------------------------------------------------- phase echo
// The header of phase ph and, for each pattern it contributes to, the kind
// of data, the kind of refinement with its checks, the profile function and
// the preferred-orientation vector.
void Echo_Phase_Header(int phase);
// The texts of the kind of refinement of phase ph in pattern n, with the stop
// on |Jbt| 3 without Irf 2, the divergence-stop switch cleared by profile
// matching with a fixed scale and Str cleared by |Irf| 4.
void Echo_Refinement_Kind(int phase, int pattern);
// " =>-------> Data for PHASE:", the counts of atoms and constraints, the
// symmetry echo with the space-group report, and with Sym 1 the phase's
// symmetry header in the symmetry file.
void Echo_Phase_Data(int phase);
// The atoms of phase ph: covalent radii, the atom table (with the
// site-symmetry blocks), the cell content, ATZ and density. The library's
// tolerance is 0.001 meanwhile and its default afterwards. Phases with no
// atoms to list (|Jbt| 3, |Jbt| 2 with no atoms) are left untouched.
void Echo_Phase_Atoms(int phase);

// Pieces of the phase echo: the phase's symmetry header in the symmetry
// file (with the symmetry echo and the full group report), the three counts
// of a magnetic phase, and the note on the structure file the phase's second
// flag line asks for (More not 0).
void Write_Phase_Symmetry_Header(int phase);
void Write_Magnetic_Counts(int phase);
void Write_Structure_File_Note(int phase);

// The symmetry under which phase ph is treated, written to `unit`: the
// operators read from the control file or the group built from the symbol,
// each operator with its number in the tables of m-3m or 6/mmm, its symbol,
// rotation part and translation, and the moment or displacement triplets or
// the basis vectors of magnetic phases. An illegal group symbol ends the run.
void Echo_Symmetry(int phase, int unit);

// The entry (1..48 cubic, 1..24 hexagonal) of the operation tables that an
// operator number of a phase's symmetry stands for: cubic numbers are 1..48
// with -k for k + 24; hexagonal ones are stored as 24 + n, -k standing for
// k - 12. 0 when the number names no entry.
int Operator_Table_Entry(int number, bool hexagonal);

// The table of initial atom parameters of phase ph in the layout of its kind
// (Jbt, Isy, Hel). Sets each atom's Mult and its relative occupancy in
// Relative_Occupancy for the nuclear tables, writes the site-symmetry
// blocks to the symmetry file (Sym 1), and marks the propagation vectors
// that magnetic atoms use.
void Echo_Atom_Table(int phase);

// The site-symmetry block of atom `atom` (numbered over all phases) of phase
// ph, written to the symmetry file: position and multiplicity, the site
// point group with its symmetry elements, the constraint codes (Aut) and the
// orbit.
void Write_Site_Symmetry(int phase, int atom);

// The mass of the cell content of phase ph from its atoms' multiplicities
// and occupancies: S in atomic mass units and f^2 S (f the first-site
// factor). Stores f, the multiplicities and the occupation numbers divided by
// f; with `print` writes the atom lines to the listing.
void List_Atom_Masses(int phase, float& cell_mass, float& atz, bool print);

}  // namespace tlvr::engine
