// The atom lines of the magnetic phases: the magnetic layout of four lines
// per atom, the nuclear-and-magnetic layout (types 10 and -10) with its
// moment, beta and form-factor lines and the multipolar records, and the
// layout of types 15 and -15 with further moment sets. Every atom's matrix
// set and propagation vector are checked against the tables they index, and
// the vectors the atoms use are marked.
#include <algorithm>  // max
#include <cmath>      // fabs
#include <cstdlib>    // abs
#include <string>
#include <string_view>
#include <vector>

#include "tlvr_engine_control_file_internal.h"
#include "tlvr_engine_state.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_string_utilities.h"

namespace tlvr::engine::detail {

namespace fio = tlvr::fortran_io;
namespace su = tlvr::string_utilities;

namespace {

// The propagation vectors an atom may name: those of the phase, and 1 for a
// phase without vectors.
int vector_limit(int phase) { return std::max(at1(Phase_Flags, phase).Nvk, 1); }

// Fresh tables of the vectors used, one entry per vector and entry 0.
void start_vector_tables(int phase, bool further_sets) {
  Phase_Block_Type& block = at1(Phase_Blocks, phase);
  const auto entries = static_cast<std::size_t>(vector_limit(phase)) + 1;
  block.K_Used.assign(entries, 0);
  block.K_Used_Dep.clear();
  if (further_sets) {
    block.K_Used_Dep.assign(entries, 0);
    block.K_Used_Dep[0] = 1;
  }
}

bool refuse_index(int atom, std::string_view what, int value, int lowest, int limit) {
  Set_Reader_Error(100, {Atom_Error_Text(atom) + ": " + std::string(what) + " =" + fio::fmt("(I6)", value) +
                         " is outside " + std::to_string(lowest) + " .." + fio::fmt("(I4)", limit)});
  return false;
}

// Mag and Vek of the atom within the magnetic matrix sets and the phase's
// propagation vectors: Vek 0 every vector, n vector n, -n vector n and its
// opposite; the vector of a further moment set (Dvek) is one vector, 0 .. n.
bool check_matrix_set_and_vector(int phase, int atom, std::string_view set_name, int set, std::string_view vector_name,
                                 int vector, bool with_opposite = true) {
  if (set < 0 || set > Max_Operator_Matrices)
    return refuse_index(atom, "the magnetic matrix set " + std::string(set_name), set, 0, Max_Operator_Matrices);
  const int limit = vector_limit(phase);
  const int lowest = with_opposite ? -limit : 0;
  if (vector < lowest || vector > limit)
    return refuse_index(atom, "the propagation vector " + std::string(vector_name), vector, lowest, limit);
  return true;
}

// A magnetic atom marks the vector it names (vector 1 when it names none).
void mark_vector_used(int phase, int atom) {
  const std::size_t i = zero_based(atom);
  if (Atom_Parameters.Mag[i] == 0) return;
  const int k = Atom_Parameters.Vek[i] == 0 ? 1 : std::abs(Atom_Parameters.Vek[i]);
  at1(Phase_Blocks, phase).K_Used[static_cast<std::size_t>(k)] = 1;
}

void moment_warnings(int atom) {
  for (int k = 6; k <= 11; ++k)
    if (std::fabs(Atom_Parameters.Atom_Value(atom, k)) > 14.0f)
      Warn_Atom(" Warning!!, Some magnetic moment component of atom ", atom, " exceeds 14 muB!");
}

void store_label_and_type(int atom, const std::string& label, const std::string& type) {
  at1(Atom_Parameters.Atom_Label, atom) = text::cut_to(label, atom_label_width);
  at1(Atom_Parameters.Atom_Type, atom) = text::cut_to(type, atom_type_width);
}

// The second value line (or its codeword line) of the magnetic layout:
// slots 9-11, 13-15, then 12.
bool read_second_magnetic_line(int atom, bool codes) {
  std::array<float, 7> v{};
  if (!Read_Data_Record({.fields = "fffffff",
                         .what = std::string(codes ? "the codewords of " : "") + "the second line of a magnetic atom",
                         .labels = "Ix Iy Iz beta11 beta22 beta33 MagPh"},
                        v))
    return false;
  auto& table = codes ? Atom_Parameters.Atom_Code : Atom_Parameters.Atom_Value;
  constexpr std::array<int, 7> slot = {9, 10, 11, 13, 14, 15, 12};
  for (std::size_t k = 0; k < v.size(); ++k) table(atom, slot[k]) = v[k];
  return true;
}

bool is_multipolar_type(std::string_view type) {
  return type == "MULT" || type == "DIPO" || type == "QUAD" || type == "HXAP" || type == "DISP";
}

// The value-and-codeword pairs of the form factor of a nuclear-and-magnetic
// atom by its type, with the values of each line (the last line of a
// multipolar or orbital model holds what its model has left).
std::vector<int> form_factor_lines(std::string_view type) {
  if (type == "MULT") return {7, 7, 7, 7, 4};
  if (type == "HXAP") return {7, 7, 1};
  if (type == "QUAD") return {7, 4};
  if (type == "DISP") return {7, 3};
  return {7, 7};
}

// The exponents and radial-model numbers of a multipolar or orbital model:
// the line gives at least these, and up to six (the others read as typed).
int exponent_count(std::string_view type) {
  if (type == "MULT") return 6;
  if (type == "DISP") return 3;
  return 2;
}

// The exponent line and the frame line of a multipolar atom. The frame is an
// angle and an axis ("ffff") or, when the line does not read so, two integers
// and the four atoms that span it ("ii6666"), kept as text.
bool read_multipole_record(int atom) {
  Multipole_Record_Type record;
  const int exponents = exponent_count(at1(Atom_Parameters.Atom_Type, atom));
  if (!Read_Data_Record({.fields = "iiiiii",
                         .what = "the exponent line of a multipolar atom (" + std::to_string(exponents) + " integers)",
                         .least = exponents},
                        record.Exponents))
    return false;
  std::array<float, 4> frame{};
  if (Read_Data_Record({.fields = "ffff", .what = "the frame line of a multipolar atom", .labels = "Angle Ax Ay Az"},
                       frame)) {
    record.Frame_Angle = frame[0];
    record.Frame_Axis = {frame[1], frame[2], frame[3]};
  } else {
    Give_Back_Line();
    su::findfmt_status = 0;
    su::findfmt_messages = su::Message_Lines_Type{};
    std::string line;
    std::array<int, 2> indices{};
    std::array<std::string, 4> atoms;
    if (!Read_Data_Record_With_Line({.fields = "ii6666", .what = "the frame line of a multipolar atom",
                                     .labels = "N1 N2 Atom1 Atom2 Atom3 Atom4"},
                                    line, indices, atoms))
      return false;
    record.Frame_By_Atoms = true;
    record.Frame_Text = text::cut_to(text::stripped(line), atom_remark_width);
  }
  const auto& axis = record.Frame_Axis;
  if (std::fabs(axis[0]) + std::fabs(axis[1]) + std::fabs(axis[2]) <= 1e-7f) record.Frame_Axis = {0.0f, 0.0f, 1.0f};
  Multipole_Records.push_back(record);
  at1(Atom_Parameters.Spc, atom) = static_cast<int>(Multipole_Records.size());
  return true;
}

// The numbers of a magnetic atom line after its label and type, before its
// moments: the matrix set and the propagation vector, then the position.
constexpr std::string_view magnetic_atom_numbers = "Mag, Vek, x, y, z, Biso and Occ";

}  // namespace

bool Read_Magnetic_Atoms(int phase, int first_atom, int atoms) {
  auto& A = Atom_Parameters;
  const Phase_Flags_Type& flags = at1(Phase_Flags, phase);
  start_vector_tables(phase, false);
  for (int n = first_atom; n < first_atom + atoms; ++n) {
    if (!Atom_Line_Ahead(phase, n - first_atom, atoms)) return false;
    const std::size_t i = zero_based(n);
    A.N_t[i] = 1;
    std::string line, label, type;
    std::array<float, 8> values{};
    const Line_Kind atom_line{.fields = "44iiffffffff",
                              .what = "the atom line",
                              .labels = "Atom Typ Mag Vek X Y Z Biso Occ Rx Ry Rz",
                              .least = 1};
    if (!Read_Data_Record_With_Line(atom_line, line, label, type, A.Mag[i], A.Vek[i], values)) return false;
    store_label_and_type(n, label, type);
    if (!Atom_Line_Complete(phase, n, line, 7, magnetic_atom_numbers) || !Atom_Line_Whole(atom_line)) return false;
    for (int k = 0; k < 8; ++k) A.Atom_Value(n, k + 1) = values[static_cast<std::size_t>(k)];
    Keep_Atom_Remark(n, line);
    if (flags.Nvk == 0) A.Vek[i] = 0;
    if (!check_matrix_set_and_vector(phase, n, "Mag", A.Mag[i], "Vek", A.Vek[i])) return false;
    if (!Read_Atom_Slots(n, 1, 8, true) || !read_second_magnetic_line(n, false) || !read_second_magnetic_line(n, true))
      return false;
    mark_vector_used(phase, n);
    Coordinate_And_Thermal_Warnings(phase, n, false);
    if (flags.Jbt == 1) moment_warnings(n);
    for (int k = 13; k <= 18; ++k)
      if (std::fabs(A.Atom_Value(n, k)) > 0.5f) Warn_Atom(" Warning!!, Some anisotropic Beta of atom ", n, " exceeds 0.5!");
  }
  return true;
}

bool Read_Multipolar_Atoms(int phase, int first_atom, int atoms) {
  auto& A = Atom_Parameters;
  start_vector_tables(phase, false);
  for (int n = first_atom; n < first_atom + atoms; ++n) {
    if (!Atom_Line_Ahead(phase, n - first_atom, atoms)) return false;
    const std::size_t i = zero_based(n);
    std::string line, label, type;
    std::array<float, 5> values{};
    const Line_Kind atom_line{.fields = "44iifffffii",
                              .what = "the atom line",
                              .labels = "Atom Typ Mag Vek X Y Z Biso Occ N_type Spc",
                              .least = 1};
    if (!Read_Data_Record_With_Line(atom_line, line, label, type, A.Mag[i], A.Vek[i], values, A.N_t[i], A.Spc[i]))
      return false;
    store_label_and_type(n, label, type);
    if (!Atom_Line_Complete(phase, n, line, 7, magnetic_atom_numbers) || !Atom_Line_Whole(atom_line)) return false;
    for (int k = 0; k < 5; ++k) A.Atom_Value(n, k + 1) = values[static_cast<std::size_t>(k)];
    if (at1(Phase_Flags, phase).Nvk == 0) A.Vek[i] = 0;
    Keep_Atom_Remark(n, line);
    if (!check_matrix_set_and_vector(phase, n, "Mag", A.Mag[i], "Vek", A.Vek[i])) return false;
    Coordinate_And_Thermal_Warnings(phase, n, true);
    if (!Read_Atom_Slots(n, 1, 5, true)) return false;
    const int nt = A.N_t[i];
    if (nt == 1 || nt == 3) {
      if (!Read_Atom_Slots(n, 6, 7, false) || !Read_Atom_Slots(n, 6, 7, true)) return false;
    }
    if ((nt == 2 || nt == 3) && !Read_Betas(n, 7)) return false;
    if (nt == 4 || nt == 5 || nt == -5) {
      const std::string& typ = A.Atom_Type[i];
      const std::vector<int> lines = form_factor_lines(typ);
      for (int p = 1; p <= static_cast<int>(lines.size()); ++p) {
        const int values = lines[static_cast<std::size_t>(p - 1)];
        if (!Read_Atom_Slots(n, 12 + 7 * p, 7, false, values) || !Read_Atom_Slots(n, 12 + 7 * p, 7, true, values))
          return false;
      }
      if (typ == "SASH") {
        if (!Read_Sash_Record(n)) return false;
      } else if (is_multipolar_type(typ)) {
        if (!read_multipole_record(n)) return false;
      }
      if (nt == 5 && !Read_Betas(n, 6)) return false;
    }
    mark_vector_used(phase, n);
  }
  return true;
}

bool Read_Moment_Set_Atoms(int phase, int first_atom, int atoms) {
  auto& A = Atom_Parameters;
  start_vector_tables(phase, true);
  for (int n = first_atom; n < first_atom + atoms; ++n) {
    if (!Atom_Line_Ahead(phase, n - first_atom, atoms)) return false;
    const std::size_t i = zero_based(n);
    std::string line, label, type;
    std::array<float, 5> values{};
    const Line_Kind atom_line{.fields = "44iifffffii",
                              .what = "the atom line",
                              .labels = "Atom Typ Mag Vek X Y Z Biso Occ N_type Nki",
                              .least = 1};
    if (!Read_Data_Record_With_Line(atom_line, line, label, type, A.Mag[i], A.Vek[i], values, A.N_t[i], A.Nki[i]))
      return false;
    store_label_and_type(n, label, type);
    if (!Atom_Line_Complete(phase, n, line, 7, magnetic_atom_numbers) || !Atom_Line_Whole(atom_line)) return false;
    for (int k = 0; k < 5; ++k) A.Atom_Value(n, k + 1) = values[static_cast<std::size_t>(k)];
    Keep_Atom_Remark(n, line);
    if (!check_matrix_set_and_vector(phase, n, "Mag", A.Mag[i], "Vek", A.Vek[i])) return false;
    const int nt = A.N_t[i];
    const int sets = A.Nki[i];
    if (sets > Max_Further_Moment_Sets) {
      Set_Reader_Error(100, {Atom_Error_Text(n) + ": Nki =" + fio::fmt("(I6)", sets) +
                             " further moment sets, at most" + fio::fmt("(I2)", Max_Further_Moment_Sets) + " fit"});
      return false;
    }
    // The further sets take the slots of the form factor.
    if ((nt == 4 || nt == 5) && sets > 0) {
      Set_Reader_Error(100, {Atom_Error_Text(n) + ": a form factor (N_t =" + fio::fmt("(I2)", nt) +
                             ") and further moment sets cannot be given together"});
      return false;
    }
    Coordinate_And_Thermal_Warnings(phase, n, false);
    if (!Read_Atom_Slots(n, 1, 5, true)) return false;
    mark_vector_used(phase, n);
    if (nt == 4 || nt == 5) {
      if (!Read_Form_Factor_Lines(n)) return false;
      if (nt == 5 && !Read_Betas(n, 6)) return false;
    } else if (nt == 2) {
      if (!Read_Betas(n, 6)) return false;
    } else if (nt != 0) {
      if (!Read_Atom_Slots(n, 6, 7, false)) return false;
      moment_warnings(n);
      if (!Read_Atom_Slots(n, 6, 7, true)) return false;
    }
    for (int j = 1; j <= sets; ++j) {
      std::array<float, 7> set_values{};
      int dep = 0, dvek = 0;
      if (!Read_Data_Record({.fields = "fffffffii",
                             .what = "further moment set " + std::to_string(j) + " (Nki = " + std::to_string(sets) + ")",
                             .labels = "Rx Ry Rz Ix Iy Iz MagPh Dep Dvek"},
                            set_values, dep, dvek))
        return false;
      if (!check_matrix_set_and_vector(phase, n, "Dep", dep, "Dvek", dvek, false)) return false;
      for (int k = 0; k < 7; ++k) A.Atom_Value(n, 12 + 7 * j + k) = set_values[static_cast<std::size_t>(k)];
      A.Dep[i][static_cast<std::size_t>(j - 1)] = dep;
      A.Dvek[i][static_cast<std::size_t>(j - 1)] = dvek;
      if (!Read_Atom_Slots(n, 12 + 7 * j, 7, true)) return false;
      if (dep != 0) at1(Phase_Blocks, phase).K_Used_Dep[static_cast<std::size_t>(dvek)] = 1;
    }
  }
  return true;
}

}  // namespace tlvr::engine::detail
