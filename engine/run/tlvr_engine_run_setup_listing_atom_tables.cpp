// The table of initial atom parameters of a phase, in the layout of its kind:
// ordinary nuclear phases, modulated phases and the descriptions of magnetic
// structures. The nuclear tables also give every atom its multiplicity and
// its occupancy relative to the general position.
#include <algorithm>  // clamp, min
#include <array>
#include <optional>
#include <cstdlib>  // abs
#include <string>
#include <string_view>
#include <vector>

#include "tlvr_crystallographic_symmetry.h"
#include "tlvr_engine_run_setup.h"
#include "tlvr_engine_messages.h"  // Write_Screen_Line
#include "tlvr_engine_run_setup_listing_internal.h"
#include "tlvr_engine_state.h"
#include "tlvr_engine_structure_factors.h"  // Rigid_Body_Positions
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"

namespace tlvr::engine {

namespace fio = tlvr::fortran_io;
namespace cs = tlvr::crystallographic_symmetry;

namespace {

using detail::listing_unit;
using detail::Listing_Row;

constexpr std::string_view lead = "                 ";  // 17 blanks before the label of a following line
constexpr int wave_parameters = 7;
// The slots of wave k start at 19 + 7 (k - 1): wave 1 fills 19 to 25, wave 2 fills 26 to 32, wave
// 3 starts at 33. The Formf lines of an atom with N_t 4 print the slots 19 to 32 too.
constexpr int first_wave_parameter = 19;
constexpr int sash_terms_per_line = 12;

enum class Layout { ordinary, rigid_body, crystal_magnetic, modulated, magnetic };

// An empty heading means that no title and no column lines are written, and an empty columns2 that
// the titles take one line. The views point at string literals, so a returned choice stays valid
// for the whole run.
struct Table_Choice {
  Layout layout = Layout::magnetic;
  std::string_view heading;
  std::string_view columns1;
  std::string_view columns2;
};

constexpr std::string_view initial_parameters = " => Initial parameters ==>";

// The tests run from the first to the last and their order decides: Isy 2 gives the ordinary table
// whatever Jbt is, so a phase with Jbt 1 and Isy 2 never reaches the magnetic cases below. The
// layout picks the row function, while the texts differ between phases that share a layout.
Table_Choice choose_table(const Phase_Flags_Type& f) {
  const int jbt = std::abs(f.Jbt);
  if (f.Jbt == 0 || jbt == 2 || jbt == 6 || f.Isy == 2)
    return {Layout::ordinary, initial_parameters,
            " Atom    Ntyp                  X         Y         Z         B         occ.         in  fin  Spc  Mult",
            "                             B11       B22       B33       B12       B13       B23"};
  if (jbt == 4) return {Layout::rigid_body, {}, {}, {}};
  if (jbt == 10)
    return {Layout::crystal_magnetic, initial_parameters,
            " Atom    Ntyp  Imag  Ikv      x         y         z         B         occ.     Icod  Spc  Mult",
            {}};
  if (jbt == 15)
    return {Layout::modulated, initial_parameters,
            " Atom    Ntyp  Imag  Ikv      x         y         z         B         occ.     Icod   Mult ", {}};
  // This narrower case has to stand before the plain Jbt 1 test below, which would otherwise take
  // these phases and title the coefficients C1 to C9 as moment components. Hel 2 stands before the
  // plain Jbt -1 for the same reason.
  if (f.Jbt == 1 && f.Isy == -2)
    return {Layout::magnetic, " => Initial parameters (Ci-> Coefficients of basis vectors) ==>",
            " Atom    Ntyp   R-Mag          x         y         z         B      occ.       C1        C2        C3 ",
            "                              C4        C5        C6        C7        C8       C9     MagPhase"};
  if (f.Jbt == 1)
    return {Layout::magnetic, initial_parameters,
            " Atom    Ntyp   R-Mag          x         y         z         B      occ.      Mxr       Myr       Mzr",
            "                             Mxi       Myi       Mzi       b11       b22      b33    Magnetic Phase"};
  if (f.Jbt == -1 && f.Hel == 2)
    return {Layout::magnetic, initial_parameters,
            " Atom    Ntyp   R-Mag          x         y         z         B      occ.       Mr        Mi        Chi",
            "                            Phi       Theta    unused       b11       b22      b33    Mag-Phase"};
  if (f.Jbt == -1)
    return {Layout::magnetic, initial_parameters,
            " Atom    Ntyp   R-Mag          x         y         z         B      occ.      Momr     Phir     Thetr",
            "                             Moi       Phi       Thi       b11       b22      b33    Magnetic Phase"};
  if (jbt == 5)
    return {Layout::magnetic, initial_parameters,
            " Atom   Ntyp   R-Mag          x         y         z         B      occ.       Mom     Theta     Phase  ",
            "                            THETA       PHI       P11       P13       P14       P15       P12"};
  // A kind that no test above names still gets rows in the magnetic layout, but without titles.
  return {Layout::magnetic, {}, {}, {}};
}

// Values (or codewords, as the control file gives them) of the atom's
// parameters first..first+count-1.
std::vector<float> parameters(int atom, int first, int count, bool codes) {
  return detail::atom_parameters(atom, first, count, codes);
}

// Takes the slots in the order given, which lets a line print them out of numerical order, as the
// second line of a magnetic atom does.
std::vector<float> parameters(int atom, const std::vector<int>& slots, bool codes) {
  std::vector<float> v;
  for (int k : slots) v.push_back(codes ? detail::atom_codeword(atom, k) : Atom_Parameters.Atom_Value(atom, k));
  return v;
}

// The repeat count of the format comes from the number of values, so seven values with F10.5 are
// written with (7F10.5). The labels are 7 characters wide except "Mag Par ", which has 8; it gets
// one blank less, so that the numbers of both start after 24 characters.
void following_line(std::string_view label, const std::vector<float>& values, std::string_view edit) {
  const std::string_view spaces = label == "Mag Par " ? lead.substr(1) : lead;
  fio::write_record(listing_unit,
                    std::string(spaces) + std::string(label) +
                        Listing_Row("(" + std::to_string(values.size()) + std::string(edit) + ")", values));
}

std::string row_start(int atom) { return detail::atom_row_start(atom); }

// The multiplicity has to be stored first, because both the site-symmetry echo and the last column
// of the row read Mult. N_t then decides by its absolute value which further lines follow: 2 or 5
// the six values from slot 13, 4 the fourteen from slot 19 in two lines of seven.
void ordinary_row(int phase, int atom, int index) {
  const Atom_Parameters_Type& A = Atom_Parameters;
  detail::store_multiplicity(phase, atom, index);
  const std::size_t i = zero_based(atom);
  if (Run_Flags.Sym == 1)
    Echo_Site_Symmetry(phase, atom, A.Atom_Label[i], {A.Atom_Value(atom, 1), A.Atom_Value(atom, 2), A.Atom_Value(atom, 3)},
                       A.Mult[i]);
  fio::write_record(listing_unit, row_start(atom) + std::string(12, ' ') +
                                      Listing_Row("(5F10.5)", parameters(atom, 1, 5, false)) + std::string(7, ' ') +
                                      fio::fmt("(4I5)", A.In[i], A.Fin[i], A.Spc[i], A.Mult[i]));
  following_line("Codes: ", parameters(atom, 1, 5, true), "F10.5");
  const int icod = std::abs(A.N_t[i]);
  if (icod == 2 || icod == 5) {
    following_line("Betas: ", parameters(atom, 13, 6, false), "F10.5");
    following_line("Codes: ", parameters(atom, 13, 6, true), "F10.5");
  } else if (icod == 4) {
    following_line("Formf: ", parameters(atom, 19, 7, false), "F10.5");
    following_line("Codes: ", parameters(atom, 19, 7, true), "F10.5");
    following_line("Formf: ", parameters(atom, 26, 7, false), "F10.5");
    following_line("Codes: ", parameters(atom, 26, 7, true), "F10.5");
    // For a SASH atom the Spc column printed above is also the number of its harmonics record,
    // which is how the description finds its data.
    if (text::blank_padded_equal(A.Atom_Type[i], "SASH")) detail::write_sash_description(atom, "");
  }
}

void modulated_row(int phase, int atom, int index) {
  const Atom_Parameters_Type& A = Atom_Parameters;
  detail::store_multiplicity(phase, atom, index);
  const std::size_t i = zero_based(atom);
  // The clamp bounds the loop over the waves and thus the index into Wave_Integers. The row itself
  // prints Wave_Count as it was read, so the two can differ when the count exceeds
  // Max_Displacement_Waves.
  const int waves = std::clamp(A.Wave_Count[i], 0, Max_Displacement_Waves);
  fio::write_record(listing_unit, row_start(atom) + Listing_Row("(3X,I4,2X,I2,1X,5F10.5,2I4,I5)", A.Mag[i], A.Vek[i],
                                                                   parameters(atom, 1, 5, false), A.N_t[i],
                                                                   A.Wave_Count[i], A.Mult[i]));
  following_line("Codes: ", parameters(atom, 1, 5, true), "F10.2");
  // N_t is taken with its sign here, unlike in the ordinary table: values other than 4, 2 and 0,
  // negative ones included, print the seven parameters from slot 6 as magnetic ones.
  switch (A.N_t[i]) {
    case 4:
      following_line("Formf: ", parameters(atom, 19, 7, false), "F10.5");
      following_line("Codes: ", parameters(atom, 19, 7, true), "F10.5");
      following_line("Formf: ", parameters(atom, 26, 7, false), "F10.5");
      following_line("Codes: ", parameters(atom, 26, 7, true), "F10.5");
      break;
    case 2:
      following_line("Betas: ", parameters(atom, 13, 6, false), "F10.5");
      following_line("Codes: ", parameters(atom, 13, 6, true), "F10.2");
      break;
    case 0:
      break;
    default:
      following_line("Mag Par ", parameters(atom, 6, 7, false), "F10.5");
      following_line("Codes: ", parameters(atom, 6, 7, true), "F10.2");
      break;
  }
  // Wave 2, for example, prints the slots 26 to 32 followed by its pair of integers, which sits at
  // index 1 of Wave_Integers, and then the codes of the same slots.
  for (int k = 1; k <= waves; ++k) {
    const int first = first_wave_parameter + wave_parameters * (k - 1);
    const auto& w = A.Wave_Integers[i][static_cast<std::size_t>(k - 1)];
    fio::write_record(listing_unit,
                      std::string(lead) + "depla: " +
                          Listing_Row("(7F10.5,2I4)", parameters(atom, first, wave_parameters, false), w[0], w[1]));
    following_line("Codes: ", parameters(atom, first, wave_parameters, true), "F10.2");
  }
}

// This row stores no multiplicity, so the atom's entry in Relative_Occupancy keeps the zero it was
// given when the table was started. Apart from printing, it records which propagation vectors the
// phase uses.
void magnetic_row(int phase, int atom) {
  const Phase_Flags_Type& f = at1(Phase_Flags, phase);
  const Atom_Parameters_Type& A = Atom_Parameters;
  const std::size_t i = zero_based(atom);
  fio::write_record(listing_unit, row_start(atom) + Listing_Row("(3X,I4,2X,I2,1X,8F10.5)", A.Mag[i], A.Vek[i],
                                                                   parameters(atom, 1, 8, false)));
  following_line("Codes: ", parameters(atom, 1, 8, true), "F10.2");
  // The three prefixes are 7 characters wide like "Codes: ", which keeps the values above their
  // codewords. Isy -2 and Hel 2 are tested before |Jbt| 5 and win over it.
  const std::string_view prefix = f.Isy == -2 || f.Hel == 2 ? "       " : std::abs(f.Jbt) == 5 ? "P9-15->" : " Imm-> ";
  // Slot 12 goes last because the column titles end with the magnetic phase, after the three
  // values of slots 13 to 15.
  const std::vector<int> slots = {9, 10, 11, 13, 14, 15, 12};
  following_line(prefix, parameters(atom, slots, false), "F10.5");
  following_line("Codes: ", parameters(atom, slots, true), "F10.5");
  if (A.Mag[i] != 0) {
    std::vector<int>& used = at1(Phase_Atom_Summary, phase).Kvec_Used;
    const int vectors = std::max(0, f.Nvk);
    // The list grows to the number of vectors and is not shortened here, so marks set by earlier
    // atoms survive. With Nvk 2 and Vek 2 the second entry becomes 1; a Vek outside 1 to the size
    // of the list marks nothing.
    if (static_cast<int>(used.size()) < vectors) used.resize(static_cast<std::size_t>(vectors), 0);
    const int k = A.Vek[i];
    if (k >= 1 && k <= static_cast<int>(used.size())) at1(used, k) = 1;
  }
}

}  // namespace

std::string detail::atom_row_start(int atom) {
  return " " + text::pad_to(at1(Atom_Parameters.Atom_Label, atom), atom_label_width) + " " +
         text::pad_to(at1(Atom_Parameters.Atom_Type, atom), atom_type_width);
}

void detail::write_sash_description(int atom, std::string_view indent) {
  const int u = listing_unit;
  const int record = at1(Atom_Parameters.Spc, atom);
  // A record number outside the list ends the description before anything is written, so the
  // atom's row simply stands without one.
  if (record < 1 || record > static_cast<int>(Sash_Records.size())) return;
  const Sash_Record_Type& r = at1(Sash_Records, record);
  // The clamped count limits the reads from Terms, while the line below prints N_Terms as stored.
  const int terms = std::clamp(r.N_Terms, 0, Max_Sash_Terms);
  fio::write_formatted(u, "(4A,I3)", indent, "Symmetry Adapted Spherical Harmonics: ", text::pad_to(r.Sash_Type, 4),
                       "   Number of coefficients: ", r.N_Terms);
  fio::write_record(u, std::string(indent) + "Transformation matrix to local cartesian axes: ");
  // Frame holds the matrix row by row: element (row, column), both counted from 0, is at 3 * row +
  // column, so the last row is made of the entries 6, 7 and 8.
  for (int row = 0; row < 3; ++row)
    fio::write_formatted(u, "(15X,3F10.4)", r.Frame[static_cast<std::size_t>(3 * row)],
                         r.Frame[static_cast<std::size_t>(3 * row + 1)], r.Frame[static_cast<std::size_t>(3 * row + 2)]);
  const bool ylmp = text::blank_padded_equal(r.Sash_Type, "ylmp");
  const bool klj = text::blank_padded_equal(r.Sash_Type, "klj");
  // For other kinds the indices per term are not known here, so the description ends after the
  // matrix.
  if (!ylmp && !klj) return;
  std::vector<int> indices;
  for (int t = 0; t < terms; ++t)
    for (int k = 0; k < (ylmp ? 3 : 2); ++k) indices.push_back(r.Terms[static_cast<std::size_t>(t)][static_cast<std::size_t>(k)]);
  const std::string per_term = ylmp ? "3I3,2X" : "2I3,2X";
  std::string text = std::string(indent) + (ylmp ? "Indices of ylmp (l,m,p): " : "Indices of Klj (l,j): ");
  // The format, (12(3I3,2X)) for ylmp, holds twelve terms and then starts a new record. Fifteen
  // terms therefore come back as two lines, twelve terms and three, joined by a newline.
  if (!indices.empty()) text += fio::fmt("(" + std::to_string(sash_terms_per_line) + "(" + per_term + "))", indices);
  std::size_t start = 0;
  // The text is cut at the newlines and written one record at a time. The body runs at least once,
  // so the label appears even when there are no terms; continuation lines carry neither the label
  // nor the indent.
  while (true) {
    const std::size_t nl = text.find('\n', start);
    fio::write_record(u, std::string_view(text).substr(start, nl == std::string::npos ? std::string::npos : nl - start));
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
}

void detail::store_multiplicity(int phase, int atom, int index) {
  const Atom_Parameters_Type& A = Atom_Parameters;
  store_multiplicity(phase, atom, index, {A.Atom_Value(atom, 1), A.Atom_Value(atom, 2), A.Atom_Value(atom, 3)});
}

std::vector<std::array<float, 3>> detail::atom_positions(int phase) {
  const int first = first_atom_of(phase);
  const int atoms = atom_count(phase);
  // The last argument is the number of atom slots taken by the phases before this one, hence first
  // - 1.
  if (std::abs(at1(Phase_Flags, phase).Jbt) == 4) return Rigid_Body_Positions(phase, atoms, first - 1);
  const Atom_Parameters_Type& A = Atom_Parameters;
  std::vector<std::array<float, 3>> x;
  for (int a = first; a < first + atoms; ++a) x.push_back({A.Atom_Value(a, 1), A.Atom_Value(a, 2), A.Atom_Value(a, 3)});
  return x;
}

// The stored occupancy is the atom's occupancy divided by Mult / M, with M the multiplicity of the
// general position. An atom with occupancy 0.5 on a position of multiplicity 4 in a group with M 8
// has the ratio 0.5 and gets 1.0. Relative_Occupancy is indexed within the phase and must already
// be long enough for index.
void detail::store_multiplicity(int phase, int atom, int index, const std::array<float, 3>& x) {
  const cs::Group_Symmetry_Type& group = at1(Phase_Space_Group, phase);
  Atom_Parameters_Type& A = Atom_Parameters;
  const int mult = cs::get_multip_pos(x, group);
  at1(A.Mult, atom) = mult;
  const float ratio = group.Multiplicity > 0 ? static_cast<float>(mult) / static_cast<float>(group.Multiplicity) : 0.0f;
  // A group multiplicity or a position multiplicity of 0 makes the ratio 0, and the occupancy is
  // then set to 0 instead of being divided by it.
  at1(Relative_Occupancy, index) = ratio > 0.0f ? A.Atom_Value(atom, 5) / ratio : 0.0f;
}

// Reports the atoms whose Given_Position is set: the position printed first is the given one, the
// second is the current value of slots 1 to 3. Nothing is moved here, so the placing must have
// been done before the call.
void Echo_Atoms_Placed_On_Sites(int phase) {
  const int first = detail::first_atom_of(phase);
  const Atom_Parameters_Type& A = Atom_Parameters;
  for (int atom = first; atom < first + detail::atom_count(phase); ++atom) {
    const std::optional<std::array<float, 3>>& given = at1(A.Given_Position, atom);
    if (!given) continue;
    // The local variable named text does not get in the way of text::trimmed, since a name before
    // :: is looked up among namespaces and types and not among variables.
    const std::string text =
        " => Atom " + std::string(text::trimmed(at1(A.Atom_Label, atom))) + " of phase " + std::to_string(phase) +
        ", given at" + fio::fmt("(3F9.5)", (*given)[0], (*given)[1], (*given)[2]) + ", lies within " +
        std::string(text::stripped(fio::fmt("(F6.3)", cs::site_tolerance))) +
        " of a special position of its group: it is placed there, at" +
        fio::fmt("(3F9.5)", A.Atom_Value(atom, 1), A.Atom_Value(atom, 2), A.Atom_Value(atom, 3));
    detail::to_listing(text);
    Write_Screen_Line(text);
  }
}

void List_Initial_Atom_Parameters(int phase) {
  const Phase_Flags_Type& f = at1(Phase_Flags, phase);
  const int jbt = std::abs(f.Jbt);
  // Leaves before Relative_Occupancy is reset, so for these phases the values of the phase listed
  // before remain in it.
  if (jbt == 3 || (jbt == 2 && f.Nat == 0)) return;
  const int first = detail::first_atom_of(phase);
  const int atoms = detail::atom_count(phase);
  const Table_Choice table = choose_table(f);
  // Sized and zeroed before the rows, because store_multiplicity writes by index and does not
  // extend the list. It describes one phase at a time: the next listed phase overwrites it.
  Relative_Occupancy.assign(static_cast<std::size_t>(atoms), 0.0f);
  if (!table.heading.empty()) {
    fio::write_record(listing_unit, "");
    fio::write_record(listing_unit, table.heading);
    fio::write_record(listing_unit, table.columns1);
    if (!table.columns2.empty()) fio::write_record(listing_unit, table.columns2);
  }
  // The rows of rigid-body and crystal-and-magnetic phases are steps of their own.
  if (table.layout == Layout::rigid_body || table.layout == Layout::crystal_magnetic) return;
  // j counts within the phase and atom over all phases. If the phases before hold 5 atoms, j 1 is
  // atom 6; the parameters are read at 6 and the relative occupancy is stored at 1.
  for (int j = 1; j <= atoms; ++j) {
    const int atom = first + j - 1;
    switch (table.layout) {
      case Layout::ordinary: ordinary_row(phase, atom, j); break;
      case Layout::modulated: modulated_row(phase, atom, j); break;
      default: magnetic_row(phase, atom); break;
    }
  }
}

}  // namespace tlvr::engine
