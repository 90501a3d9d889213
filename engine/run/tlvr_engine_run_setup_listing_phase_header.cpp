// The introduction of every phase in the listing: its header and what it is
// in each pattern, its counts and symmetry, its atoms with their covalent
// radii, and the content of its cell with ATZ and the density. The mass of
// the cell content is also offered alone, for the end-of-run output.
#include <algorithm>  // clamp, max
#include <array>
#include <cmath>      // fabs
#include <cstdlib>    // abs
#include <string>
#include <vector>

#include "tlvr_crystallographic_symmetry.h"
#include "tlvr_engine_run_setup.h"
#include "tlvr_engine_run_setup_listing_internal.h"
#include "tlvr_engine_state.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_math_general.h"
#include "tlvr_scattering_chemistry.h"
#include "tlvr_string_utilities.h"

namespace tlvr::engine {

namespace fio = tlvr::fortran_io;
namespace cs = tlvr::crystallographic_symmetry;

namespace {

// Atomic mass units per cubic angstrom to grams per cubic centimetre.
constexpr float density_factor = 1.66058f;
// Compared with the sum of the three absolute coordinate differences when deciding whether the
// first two atoms share a site; List_Atom_Masses also sets it as the math library's tolerance
// while it runs.
constexpr float site_tolerance = 0.001f;
constexpr int terms_per_line = 10;
constexpr std::size_t shown_name_width = 70;

using detail::atom_count;
using detail::first_atom_of;
using detail::listing_unit;
using detail::summary_unit;
using detail::to_listing;

// Mult and occupancy / (Mult / M) of every atom of the phase, at the
// positions its atoms have (those a rigid body gives its atoms).
void occupation_numbers(int phase) {
  const int first = first_atom_of(phase);
  const int atoms = atom_count(phase);
  // Relative_Occupancy is shared and holds one phase at a time, indexed by the atom's place in the
  // phase and not by its run-wide number. Refilling it from zero removes the previous phase's
  // numbers, and an atom without a position keeps 0.
  Relative_Occupancy.assign(static_cast<std::size_t>(atoms), 0.0f);
  const std::vector<std::array<float, 3>> x = detail::atom_positions(phase);
  // The loop stops at the shorter of the two lists, so a position list smaller than the atom count
  // is never read past its end. Both indices are passed on: the run-wide one for Atom_Parameters
  // and j for the place in the phase.
  for (int j = 1; j <= atoms && j <= static_cast<int>(x.size()); ++j)
    detail::store_multiplicity(phase, first + j - 1, j, at1(x, j));
}

// n1, or n1 + n2 when the first two atoms share their site.
float first_site_factor(int phase) {
  const int atoms = atom_count(phase);
  // Zero stands for an empty phase as well as for an empty first site, so callers must deal with
  // it before dividing.
  if (atoms < 1) return 0.0f;
  // Relative_Occupancy must already hold this phase's numbers; nothing here fills it.
  float f = at1(Relative_Occupancy, 1);
  if (atoms >= 2) {
    const std::vector<std::array<float, 3>> x = detail::atom_positions(phase);
    if (x.size() < 2) return f;
    const cs::Vec3<float> a = at1(x, 1);
    const cs::Vec3<float> b = at1(x, 2);
    // Coordinates are compared as they stand, without lattice translations. For example (0.25,
    // 0.25, 0.25) and (0.25, 0.2504, 0.25) differ by 0.0004 in sum and share the site, so
    // occupations 0.3 and 0.7 give the factor 1.0.
    if (std::fabs(a[0] - b[0]) + std::fabs(a[1] - b[1]) + std::fabs(a[2] - b[2]) < site_tolerance)
      f += at1(Relative_Occupancy, 2);
  }
  return f;
}

// The element of an atom for its mass, and the factor its mass takes.
void element_of(int atom, std::string& element, float& factor) {
  const Atom_Parameters_Type& A = Atom_Parameters;
  // The padding guarantees the characters that the substr calls below take, even from a short type
  // name.
  const std::string species = text::pad_to(at1(A.Atom_Type, atom), atom_type_width);
  const int kind = at1(A.N_t, atom);
  factor = 1.0f;
  // For kind 1 the element starts at the second character of the type, so MFE3 gives FE.
  if (kind == 1) {
    element = species.substr(1, 2);
  } else if (kind == 4) {
    // Kind 4 takes the element from the atom's label because its type does not name one here. Its
    // mass is scaled by parameter 20 of the atom, unless the type is MULT, which keeps the factor
    // 1.
    element = text::pad_to(at1(A.Atom_Label, atom), atom_label_width).substr(0, 2);
    if (!text::blank_padded_equal(species, "MULT")) factor = A.Atom_Value(atom, 20);
  } else {
    element = species.substr(0, 2);
  }
  element = string_utilities::u_case(element);
  // A one-letter element must carry a blank in second place for the mass lookup: O1 or O- becomes
  // O followed by a blank, while FE stays as it is. The test covers capitals, so it has to follow
  // u_case.
  if (element[1] < 'A' || element[1] > 'Z') element[1] = ' ';
}

// Divides the occupation numbers by f and sums the mass of the cell, with
// the atom lines when asked.
float cell_mass(int phase, float f, bool print) {
  // Must follow occupation_numbers for the same phase, and f must not be zero.
  const int first = first_atom_of(phase);
  float mass_sum = 0.0f;
  for (int j = 1; j <= atom_count(phase); ++j) {
    const int atom = first + j - 1;
    // A reference, so the division changes the shared array: on return it holds the normalised
    // numbers that cell_content lists. A second call without refilling the array would divide by f
    // twice.
    float& n = at1(Relative_Occupancy, j);
    n /= f;
    std::string element;
    float factor = 1.0f;
    element_of(atom, element, factor);
    float mass = 0.0f;
    scattering_chemistry::atomic_mass_of(element, mass);
    mass *= factor;
    // An atom adds multiplicity times normalised occupation times mass: Mult 8 with n = 0.5 and a
    // mass of 16 adds 64.
    mass_sum += static_cast<float>(at1(Atom_Parameters.Mult, atom)) * n * mass;
    if (print)
      to_listing(fio::fmt_apart("(5A,F10.4)",
                                "      -> Atom: ", text::pad_to(at1(Atom_Parameters.Atom_Type, atom), atom_type_width),
                                ",  Chemical element: ", element, "  Atomic Mass: ", mass));
  }
  return mass_sum;
}

// Writes terms ten to a line.
void write_terms(const std::vector<std::string>& terms, std::string_view line_start) {
  std::string line(line_start);
  for (std::size_t k = 0; k < terms.size(); ++k) {
    line += terms[k];
    // The second condition writes out an incomplete last line: 23 terms give lines of 10, 10 and
    // 3. An empty list writes nothing.
    if ((k + 1) % terms_per_line == 0 || k + 1 == terms.size()) {
      to_listing(line);
      line = std::string(line_start);
    }
  }
}

// An empty first site would divide every occupation by zero: the
// occupations are then left as they are.
float usable_factor(int phase, float f) {
  if (f != 0.0f) return f;
  to_listing(fio::fmt_apart("(A,I2,A)", " => WARNING: the first site of phase", phase,
                            " is empty; the occupation numbers are not normalised"));
  // With 1 the division in cell_mass changes nothing, and the same 1 is what cell_content stores
  // as the phase's First_Site_Factor.
  return 1.0f;
}

void layered_coordinates(int phase) {
  const int layer = at1(Phase_Commands, phase).Layer_Kind;
  // Layer_Kind 1, 2 or 3 names the axis and is at the same time the column of the coordinate in
  // Atom_Value. Other values mean there is nothing to convert, and rigid-body phases (Jbt 4 or -4)
  // are left as they are.
  if (layer < 1 || layer > 3 || std::abs(at1(Phase_Flags, phase).Jbt) == 4) return;
  const float length = Phase_Reference_Cell(phase).Lengths[layer - 1];
  if (length == 0.0f) return;
  const int first = first_atom_of(phase);
  for (int j = 1; j <= atom_count(phase); ++j) Atom_Parameters.Atom_Value(first + j - 1, layer) /= length;
}

void cell_content(int phase) {
  Phase_Flags_Type& flags = at1(Phase_Flags, phase);
  const int atoms = atom_count(phase);
  const int first = first_atom_of(phase);
  // This factor and the mean below use Relative_Occupancy as it stands on entry, so the array must
  // already hold at least as many entries as the phase has atoms. They serve the messages about
  // the given occupations.
  float f = first_site_factor(phase);
  float mean = 0.0f;
  for (int j = 1; j <= atoms; ++j) mean += at1(Relative_Occupancy, j);
  to_listing("");
  to_listing(" => IT IS ASSUMED THAT THE FIRST GIVEN SITE IS FULLY OCCUPIED ");
  to_listing("    OR THE FIRST AND SECOND ATOMS ARE IN THE SAME SITE WITH TOTAL FULL OCCUPATION");
  to_listing(
      "  (If this is not the case, change the order of atoms to obtain correct values for the content of the unit "
      "cell)");
  // Keeps a phase without atoms from dividing by zero. A mean from 0.9999999 up to just below 1
  // gets no message, since it is neither clearly partial nor full.
  if (atoms > 0) {
    mean /= static_cast<float>(atoms);
    if (mean < 0.9999999f)
      to_listing("    The phase contains sites partially occupied");
    else if (mean >= 1.0f)
      to_listing(
          fio::fmt_apart("(A,F8.4)", "    The given occupation factors have been obtained mutiplying m/M by ", f));
  }
  // The conversion comes before occupation_numbers because multiplicities are worked out from the
  // positions, which have to be fractional by then.
  layered_coordinates(phase);
  f = first_site_factor(phase);
  occupation_numbers(phase);
  // A phase without atoms passes 1 directly, so it does not trigger the warning about an empty
  // first site.
  f = usable_factor(phase, atoms > 0 ? f : 1.0f);
  at1(Phase_Atom_Summary, phase).First_Site_Factor = f;
  const float mass_sum = cell_mass(phase, f, true);

  // The numbers in mass_sum were already divided by f, so the square leaves one factor f on the
  // undivided sum. With f = 0.5 and an undivided mass of 100, mass_sum is 200 and the result 0.25
  // * 200 = 50.
  const float calculated = f * f * mass_sum;
  // A value below 2 counts as not given, and with a nonzero Sequential_Mode the calculated value
  // replaces whatever was there. The flag is set before ATZ can be overwritten below; afterwards a
  // calculated value could not be told from a given one.
  flags.ATZ_Given = flags.ATZ >= 2.0f && Sequential_Mode == 0;
  if (flags.ATZ_Given) {
    to_listing(fio::fmt_apart("(A,F14.2,A,F14.2)", " => The given value of ATZ is", flags.ATZ,
                              " the program has calculated: ", calculated));
    to_listing("    The value of ATZ given in the input PCR file will be used for quantitative analysis");
  } else {
    flags.ATZ = calculated;
    to_listing(fio::fmt_apart("(A,F10.2)", " => The suggested value of ATZ is", calculated));
    to_listing("    This value will be used for quantitative analysis and ouput to the PCR/NEW file");
  }

  std::vector<std::string> content;
  std::vector<std::string> occupations;
  for (int j = 1; j <= atoms; ++j) {
    const int atom = first + j - 1;
    const bool last = j == atoms;
    const float n = at1(Relative_Occupancy, j);
    // Atoms per cell, as multiplicity times normalised occupation. The last term ends in blanks
    // instead of a plus sign.
    content.push_back(fio::fmt("(F8.4)", static_cast<float>(at1(Atom_Parameters.Mult, atom)) * n) + " " +
                      text::pad_to(at1(Atom_Parameters.Atom_Type, atom), atom_type_width) + (last ? "   " : " + "));
    occupations.push_back("     " + fio::fmt("(F8.4)", 100.0f * n) + " " +
                          text::pad_to(at1(Atom_Parameters.Atom_Label, atom), atom_label_width) + (last ? "   " : " : "));
  }
  to_listing(" => The chemical content of the unit cell is: ");
  write_terms(content, "     ");
  to_listing(" => The normalized site occupation numbers in % are: ");
  write_terms(occupations, "");
  const float volume = Phase_Reference_Cell(phase).Dir_Vol;
  // Uses the normalised mass without the f * f of ATZ. A mass of 240 in 100 cubic angstroms gives
  // 240 * 1.66058 / 100 = 3.985 g/cm3; a cell without volume is reported with density 0.
  const float density = volume > 0.0f ? mass_sum * density_factor / volume : 0.0f;
  to_listing(fio::fmt_apart("(A,F8.3,A)", " => The density (volumic mass) of the compound is: ", density, " g/cm3"));
  fio::write_formatted(summary_unit, "(A,I2,A,F8.3,A)", " => The density (volumic mass) of phase", phase, " is: ",
                       density, " g/cm3");
}

// True for crystal structures (0), rigid bodies (4), symmetry modes (6) and crystal plus magnetic
// phases (10), whatever the sign. Profile matching and purely magnetic phases get no content, ATZ
// or density.
bool has_chemical_content(const Phase_Flags_Type& f) {
  const int jbt = std::abs(f.Jbt);
  return f.Jbt == 0 || jbt == 4 || jbt == 6 || jbt == 10;
}

}  // namespace

void Echo_Phase_Header(int phase) {
  const std::string dashes = " " + std::string(80, '-');
  to_listing(dashes);
  to_listing(fio::fmt_apart("(A,I2)", " => Phase  No.", phase));
  to_listing("      " + text::pad_to(at1(Phase_Commands, phase).Phase_Name, shown_name_width));
  to_listing(dashes);
  detail::Write_Structure_File_Note(phase);
}

void Echo_Phase_Counts(int phase) {
  const Phase_Flags_Type& f = at1(Phase_Flags, phase);
  to_listing("");
  to_listing(fio::fmt_apart("(A,I2)", " =>-------> Data for PHASE:", phase));
  const int jbt = std::abs(f.Jbt);
  // Phases of type 1 and 5 get just the heading here; Echo_Magnetic_Counts writes their counts,
  // with moment constraints in place of angle constraints.
  if (jbt == 1 || jbt == 5) return;
  fio::write_formatted(listing_unit, "(A,I4)", " => Number of atoms: ", f.Nat);
  fio::write_formatted(listing_unit, "(A,I4)", " => Number of distance  constraints: ", f.Dis);
  fio::write_formatted(listing_unit, "(A,I4)", " => Number of angle     constraints: ", f.Ang);
}

void Echo_Space_Group(int phase) { cs::write_spacegroup(at1(Phase_Space_Group, phase), listing_unit); }

void Set_Covalent_Radii(int phase) {
  const Phase_Flags_Type& f = at1(Phase_Flags, phase);
  const int jbt = std::abs(f.Jbt);
  // Symmetry-mode phases (6) take part just when Jdi is 3 or 4; the other accepted types need no
  // further condition. For a rejected phase the stored radii stay untouched.
  if (!(f.Jbt == 0 || jbt == 4 || jbt == 10 || (jbt == 6 && (f.Jdi == 3 || f.Jdi == 4)))) return;
  const int first = first_atom_of(phase);
  for (int j = 1; j <= atom_count(phase); ++j) {
    const int atom = first + j - 1;
    const int kind = at1(Atom_Parameters.N_t, atom);
    // For these kinds the radius is looked up by the atom's label, for the others by its type.
    const bool by_label = kind == 1 || kind == 4 || kind == 5;
    scattering_chemistry::covalent_radius_of(
        by_label ? at1(Atom_Parameters.Atom_Label, atom) : at1(Atom_Parameters.Atom_Type, atom),
        at1(Atom_Parameters.Covalent_Radius, atom));
  }
}

void Echo_Cell_Content(int phase) {
  if (has_chemical_content(at1(Phase_Flags, phase))) cell_content(phase);
}

// Repeats the mass calculation of cell_content without changing the phase's own ATZ: the results
// go back through the two reference arguments. It does rewrite Relative_Occupancy and
// First_Site_Factor of the phase.
void List_Atom_Masses(int phase, float& cell_mass_sum, float& atz, bool print) {
  const float tolerance = math_general::epsg;
  // The library tolerance is global, so it is changed for this calculation and put back at the
  // end. A return added in between would leave the changed value in force for later code.
  math_general::set_epsg(site_tolerance);
  // The order matters: the numbers are filled, the factor is read from them, and cell_mass then
  // divides them by it.
  occupation_numbers(phase);
  const float f = first_site_factor(phase);
  // An empty first site falls back to 1 as in usable_factor, but without the warning line.
  const float used = f != 0.0f ? f : 1.0f;
  at1(Phase_Atom_Summary, phase).First_Site_Factor = used;
  cell_mass_sum = cell_mass(phase, used, print);
  atz = used * used * cell_mass_sum;
  math_general::set_epsg(tolerance);
}

}  // namespace tlvr::engine
