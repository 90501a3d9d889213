// The atom rows of a crystal-and-magnetic phase (|Jbt| 10): coordinates with
// their codewords and, by the atom's Icod, its magnetic parameters,
// anisotropic betas, form-factor coefficients and the description of its
// aspherical density (spherical harmonics, multipolar development or an
// orbital, with the local axes it is written in).
#include <algorithm>  // clamp
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "tlvr_engine_run_setup.h"
#include "tlvr_engine_run_setup_listing_internal.h"
#include "tlvr_engine_state.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"

namespace tlvr::engine {

namespace fio = tlvr::fortran_io;
using detail::atom_parameters;
using detail::to_listing;

namespace {

// Indents the value and code rows so that their numbers line up below one another. The seven
// characters of "Codes: " bring the first number field to column 25.
constexpr std::string_view lead = "                 ";  // 17 blanks

// Builds the edit from the number of values: five values with F10.2 give "(5F10.2)". The caller
// therefore sets the row length only through the vector it passes.
void value_line(std::string_view label, const std::vector<float>& v, std::string_view edit, std::string_view spaces = lead) {
  to_listing(std::string(spaces) + std::string(label) +
             fio::fmt_apart("(" + std::to_string(v.size()) + std::string(edit) + ")", v));
}

// The fixed lines of a density model by its type, the last one without its
// numbers.
struct Model_Lines {
  // The views point to string literals, so a Model_Lines can be returned and copied without owning
  // any text.
  std::vector<std::string_view> lines;
  std::string_view numbers_text;
  int numbers = 0;  // integers of the last line (width 3)
};

// Matches the type exactly, so the caller trims it first. The integer count kept with each text
// must agree with the names in its last line, six for MULT and two for DISP. Another type gives an
// empty result.
Model_Lines model_lines(std::string_view type) {
  if (type == "MULT")
    return {{" Scattering density approximated by multipolar development ", " List of 32 coefficients read:",
             "     A(00+), Zed(s1), B(00+), Zed(s2), A(11+), A(11-), A(10+)",
             "     Zed(1),  A(22+), A(22-),  A(21+), A(21-), A(20+), Zed(2)",
             "     A(33+),  A(33-), A(32+),  A(32-), A(31+), A(31-), A(30-)",
             "     Zed(3),  A(44+), A(44-),  A(43+), A(43-), A(42+), A(42-)", "     A(41+),  A(41-), A(40+),  Zed(4)"},
            " Exponents of Slater Functions (ns1,ns2,n1,n2,n3,n4):",
            6};
  if (type == "DIPO")
    return {{" Scattering density from a p-orbital (l=1) ", " List of 6+1 coefficients read:",
             "     Occ, A(11+), A(11-), Phi(11-), A(10+), Phi(10+), Zeff"},
            " Radial Model (n):",
            1};
  if (type == "QUAD")
    return {{" Scattering density from a d-orbital (l=2) ", " List of 10+1 coefficients read:",
             "          Occ, A(22+),   A(22-), Phi(22-), A(21+), Phi(21+), A(21-)",
             "     Phi(21-), A(20+), Phi(20+), Zeff"},
            " Radial Model (n):",
            1};
  if (type == "HXAP")
    return {{" Scattering density from a f-orbital (l=3) ", " List of 14+1 coefficients read:",
             "     Occ,      A(33+),   A(33-), Phi(33-),   A(32+), Phi(32+),   A(32-)",
             "     Phi(32-), A(31+), Phi(31+),   A(31-), Phi(31-),   A(30+), Phi(30+)", "     Zeff"},
            " Radial Model (n):",
            1};
  if (type == "DISP")
    return {{" Scattering density from a hybrid sp-orbital ", " List of 8+1 coefficients read:",
             "          Occ,  A(11+),   A(11-), Phi(11-),   A(10+), Phi(10+),   A(00+)",
             "     Phi(00+), Zeff(p),  Zeff(s)"},
            " Radial Model (np, ns):",
            2};
  return {};
}

void density_model(int atom, std::string_view type) {
  const Model_Lines m = model_lines(type);
  const int record = at1(Atom_Parameters.Spc, atom);
  // Spc is a one-based record number. A value of 0 or one past the end selects a default record
  // instead of reading outside the table, and the fixed text of the model is still printed.
  const bool known = record >= 1 && record <= static_cast<int>(Multipole_Records.size());
  const Multipole_Record_Type r = known ? at1(Multipole_Records, record) : Multipole_Record_Type{};
  for (std::string_view line : m.lines) to_listing("  " + std::string(line));
  // Takes just the leading exponents the model uses, so the record must hold at least six for
  // MULT. The same count builds the edit, for example "(6I3)".
  const std::vector<int> numbers(r.Exponents.begin(), r.Exponents.begin() + m.numbers);
  to_listing("  " + std::string(m.numbers_text) + fio::fmt("(" + std::to_string(m.numbers) + "I3)", numbers));
  // The local axes are listed in one of two ways: the text naming the atoms that define them, or a
  // rotation angle and its axis.
  if (r.Frame_By_Atoms) {
    to_listing("   Local cartesian axes obtained from the following info: ");
    to_listing("   -> V1 V2  Atoms 1->4 : " + std::string(text::trimmed(r.Frame_Text)));
  } else {
    to_listing("   Rotation to local cartesian axes: ");
    to_listing(std::string(15, ' ') + fio::fmt_apart("(A,F8.4,A,3F8.4)", " -> Angle: ", r.Frame_Angle, "    -> Axis: ",
                                                     r.Frame_Axis[0], r.Frame_Axis[1], r.Frame_Axis[2]));
  }
}

// Here atom is the number in the whole atom list and index the position inside the phase, both
// from 1; i is the zero-based form for direct indexing. The multiplicity step comes first because
// the site-symmetry echo and the atom row both read Mult afterwards.
void crystal_magnetic_atom(int phase, int atom, int index) {
  const Atom_Parameters_Type& A = Atom_Parameters;
  const std::size_t i = zero_based(atom);
  detail::store_multiplicity(phase, atom, index);
  if (Run_Flags.Sym == 1)
    Echo_Site_Symmetry(phase, atom, A.Atom_Label[i], {A.Atom_Value(atom, 1), A.Atom_Value(atom, 2), A.Atom_Value(atom, 3)},
                       A.Mult[i]);
  // Icod decides which rows follow: 1 the magnetic parameters, 2 the betas, 3 both, 4 the form
  // factor, 5 the betas and the form factor. Any other value leaves the coordinates and their
  // codes alone.
  const int icod = A.N_t[i];
  to_listing(detail::atom_row_start(atom) + fio::fmt_apart("(3X,I4,2X,I2,1X,5F10.5,I8,2I5)", A.Mag[i], A.Vek[i],
                                                           atom_parameters(atom, 1, 5, false), icod, A.Spc[i],
                                                           A.Mult[i]));
  value_line("Codes: ", atom_parameters(atom, 1, 5, true), "F10.2");
  if (icod == 1 || icod == 3) {
    // This label is one character longer than "Codes: ", so one blank less is put before it: 16 +
    // 8 and 17 + 7 both make 24.
    value_line("Mag Par ", atom_parameters(atom, 6, 7, false), "F10.5", lead.substr(1));
    value_line("Codes: ", atom_parameters(atom, 6, 7, true), "F10.2");
  }
  if (icod == 2 || icod == 3 || icod == 5) {
    value_line("Betas: ", atom_parameters(atom, 13, 6, false), "F10.5");
    value_line("Codes: ", atom_parameters(atom, 13, 6, true), "F10.2");
  }
  if (icod != 4 && icod != 5) return;
  const std::string type(text::trimmed(A.Atom_Type[i]));
  // Each block is a row of seven parameters starting at number 19, right after the betas at 13 to
  // 18. MULT takes five rows, parameters 19 to 53; the other types take two, 19 to 32.
  const int blocks = type == "MULT" ? 5 : 2;
  for (int b = 1; b <= blocks; ++b) {
    value_line("Formf: ", atom_parameters(atom, 19 + 7 * (b - 1), 7, false), "F10.5");
    value_line("Codes: ", atom_parameters(atom, 19 + 7 * (b - 1), 7, true), "F10.5");
  }
  // The coefficient rows are already out at this point; a type not named here ends with them and
  // gets no description.
  if (type == "SASH")
    detail::write_sash_description(atom, "  ");
  else if (type == "MULT" || type == "DIPO" || type == "QUAD" || type == "HXAP" || type == "DISP")
    density_model(atom, type);
}

}  // namespace

// Turns positions inside the phase into numbers of the whole list: with first 11 and three atoms,
// the calls get atoms 11, 12, 13 and indices 1, 2, 3. A phase without atoms writes nothing.
void List_Crystal_Magnetic_Atoms(int phase) {
  const int first = detail::first_atom_of(phase);
  const int atoms = detail::atom_count(phase);
  // The heading is written by List_Initial_Atom_Parameters, which sizes the
  // occupation numbers of the phase.
  Relative_Occupancy.resize(static_cast<std::size_t>(atoms), 0.0f);
  for (int j = 1; j <= atoms; ++j) crystal_magnetic_atom(phase, first + j - 1, j);
}

}  // namespace tlvr::engine
