// The atom lines of a rigid-body phase: free atoms (labels without a digit
// 1..9) with their betas and form factors, the first atom of each body with
// its orientation, origin and the body's DEG and KIND, the further atoms of
// the body with their internal coordinates, and the conversion of the
// internal coordinates and angles that a negative KIND or DEG asks for.
#include <array>
#include <cmath>  // fabs
#include <string>
#include <string_view>
#include <vector>

#include "tlvr_engine_control_file.h"
#include "tlvr_engine_control_file_internal.h"
#include "tlvr_engine_state.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_math_3d.h"

namespace tlvr::engine::detail {

namespace fio = tlvr::fortran_io;

namespace {

namespace m3 = tlvr::math_3d;
constexpr float to_degrees = 57.29578f;
// The values of a body line up to its orientation angle CHI: the three
// internal coordinates of the first atom, the centre X0, Y0, Z0 and CHI.
constexpr int body_placement_fields = 7;

// The first word of the atom line, at most seven characters: the text the
// label tests classify.
std::string first_word(std::string_view line) {
  const std::size_t b = line.find_first_not_of(' ');
  if (b == std::string_view::npos) return {};
  const std::size_t e = line.find_first_of(" ,\t", b);
  std::string word(line.substr(b, e == std::string_view::npos ? std::string_view::npos : e - b));
  if (word.size() > 7) word.resize(7);
  return word;
}

// Slots 9..11 converted in place for a KIND below 0: -(10 from + to) with
// the kinds 0 spherical, 1 Cartesian, 2 cylindrical.
void convert_internal_coordinates(int atom, int kind, int deg) {
  auto& v = Atom_Parameters.Atom_Value;
  const std::string_view unit = deg >= 1 ? "D" : "";
  const float a = v(atom, 9), b = v(atom, 10), c = v(atom, 11);
  m3::Vec3f x{};
  float p = 0, q = 0, r = 0;
  switch (kind) {
    case -1:
      m3::get_cart_from_spher(a, b, c, x, unit);
      p = x[0], q = x[1], r = x[2];
      break;
    case -2:
      m3::get_cart_from_spher(a, b, c, x, unit);
      m3::get_cylindr_coord(x, p, q, r, unit);
      break;
    case -10:
      m3::get_spheric_coord(m3::Vec3f{a, b, c}, p, q, r, unit);
      break;
    case -12:
      m3::get_cylindr_coord(m3::Vec3f{a, b, c}, p, q, r, unit);
      break;
    case -20:
      m3::get_cart_from_cylin(a, b, c, x, unit);
      m3::get_spheric_coord(x, p, q, r, unit);
      break;
    case -21:
      m3::get_cart_from_cylin(a, b, c, x, unit);
      p = x[0], q = x[1], r = x[2];
      break;
    default:
      return;
  }
  v(atom, 9) = p;
  v(atom, 10) = q;
  v(atom, 11) = r;
}

// The angle slots of the internal coordinates once converted: 10 and 11 of
// the spherical and Z-matrix kinds, 10 of the cylindrical one.
std::vector<int> angle_slots(int kind) {
  switch (kind) {
    case -20:
    case -10:
    case 0:
    case 3:
      return {10, 11};
    case -12:
    case -2:
    case 2:
      return {10};
    default:
      return {};
  }
}

// The kind a negative KIND was converted to.
int converted_kind(int kind) {
  switch (kind) {
    case -1:
    case -21:
      return 1;
    case -10:
    case -20:
      return 0;
    case -2:
    case -12:
      return 2;
    default:
      return kind;
  }
}

// Reads a line of `fields` reals and keeps the first `kept` in the atom's Par
// (or Code) slots from `first` on; the line holds those at least (the
// writer writes those alone).
bool read_kept(int atom, int first, std::size_t fields, std::size_t kept, bool codes) {
  std::vector<float> v(fields, 0.0f);
  if (!Read_Data_Record({.fields = std::string(fields, 'f'),
                         .what = std::string(codes ? "the codewords of " : "the values of ") + "slots " +
                                 std::to_string(first) + " to " + std::to_string(first + static_cast<int>(kept) - 1),
                         .least = static_cast<int>(kept)},
                        v))
    return false;
  auto& table = codes ? Atom_Parameters.Atom_Code : Atom_Parameters.Atom_Value;
  for (std::size_t k = 0; k < kept; ++k) table(atom, first + static_cast<int>(k)) = v[k];
  return true;
}

// Why the engine cannot place a body whose KIND is `kind`, blank when it
// can: it places the kinds 0 (spherical), 1 (Cartesian) and 2 (cylindrical)
// and takes the conversions to them; a body given by distances, bond
// angles and torsion angles (KIND 3) it builds as a Z-matrix only for a
// molecule (P6 4 or -4 on the body's first atom line, whose atom lines name
// the reference atoms), and does not build for any other body.
// The first line names the atom; the second says what to give instead.
std::vector<std::string> kind_refusal(int kind, bool molecule) {
  switch (kind) {
    case 0: case 1: case 2: case -1: case -2: case -10: case -12: case -20: case -21: return {};
    case 3:
      if (molecule) return {};
      return {"its rigid body is a Z-matrix (KIND 3), which the engine places only for a molecule (P6 4)",
              " Give P6 4 on the body's first atom line (as tesklar writes a Z-matrix), or the atoms as KIND 0 "
              "(spherical), 1 (Cartesian) or 2 (cylindrical)"};
    default:
      return {"KIND " + std::to_string(kind) + " of its rigid body is none the engine places",
              " KIND is 0 (spherical), 1 (Cartesian), 2 (cylindrical), 3 (a Z-matrix molecule), or one of the "
              "conversions -1, -2, -10, -12, -20, -21"};
  }
}

}  // namespace

bool Read_Rigid_Body_Atoms(int phase, int first_atom, int atoms) {
  auto& A = Atom_Parameters;
  int body_first = 0;  // the first atom of the body opened last, 0 before any
  for (int n = first_atom; n < first_atom + atoms; ++n) {
    if (!Atom_Line_Ahead(phase, n - first_atom, atoms)) return false;
    const std::size_t i = zero_based(n);
    A.N_t[i] = 0;
    std::string line, label, type;
    std::array<float, 8> values{};
    const Line_Kind atom_line{.fields = "64ffffffffi",
                              .what = "the atom line",
                              .labels = "Atom Typ x y z B Occ P6 THETA PHI Spc",
                              .least = 1};
    if (!Read_Data_Record_With_Line(atom_line, line, label, type, values, A.Spc[i])) return false;
    A.Atom_Label[i] = text::cut_to(label, atom_label_width);
    A.Atom_Type[i] = text::cut_to(type, atom_type_width);
    if (!Atom_Line_Complete(phase, n, line, 5) || !Atom_Line_Whole(atom_line)) return false;
    for (int k = 0; k < 8; ++k) A.Atom_Value(n, k + 1) = values[static_cast<std::size_t>(k)];
    Keep_Atom_Remark(n, line);
    const std::string word = first_word(line);
    const bool free_atom = Has_No_Digit(word);
    if (free_atom) {
      A.N_t[i] = Nint(A.Atom_Value(n, 6));
      if (!read_kept(n, 1, 6, 5, true)) return false;
      const int nt = A.N_t[i];
      if (nt == 2 && !Read_Betas(n, 6)) return false;
      if (magnitude(nt) == 4 || magnitude(nt) == 5) {
        if (!Read_Form_Factor_Lines(n)) return false;
        if (A.Atom_Type[i] == "SASH" && !Read_Sash_Record(n)) return false;
        if (nt == 5 && !Read_Betas(n, 6)) return false;
      }
      A.Mag[i] = 0;
      A.Vek[i] = 0;
    } else if (Label_Number_Is_One(word)) {
      body_first = n;
      if (!Read_Atom_Slots(n, 1, 8, true)) return false;
      std::array<float, 8> body{};
      std::string body_line;
      const Line_Kind body_kind{.fields = "ffffffffii",
                                .what = "the body line",
                                .labels = "c1 c2 c3 X0 Y0 Z0 CHI Connectiv DEG KIND",
                                .least = 1};
      if (!Read_Data_Record_With_Line(body_kind, body_line, body, A.Vek[i], A.Mag[i])) return false;
      // A body line that stops before its centre and orientation is the line
      // of internal coordinates of a further atom whose label restarts at 1
      // (C1 ... C10, N1): read with zeros it would place the body wrongly.
      const int held = Values_Of_Line_Read(body_kind);
      if (held < body_placement_fields) {
        Set_Reader_Error(100, {Atom_Error_Text(n) + ": a label numbered 1 opens a new rigid body; its body line holds " +
                                   std::to_string(held) + " of the 7 values c1 c2 c3 X0 Y0 Z0 CHI",
                               " The atoms of one body are numbered on from its first atom (number 1); a further "
                               "atom of it needs another number",
                               " => Please check your input file at line: " + fio::fmt("(I6)", Control_Line_Count()) +
                                   " !"});
        return false;
      }
      if (!Atom_Line_Whole(body_kind)) return false;
      const bool molecule = std::abs(Nint(A.Atom_Value(n, 6))) == 4;  // P6 of the body's first atom
      if (const std::vector<std::string> refusal = kind_refusal(A.Mag[i], molecule); !refusal.empty()) {
        Set_Reader_Error(100, {Atom_Error_Text(n) + ": " + refusal[0], refusal[1],
                               " => Please check your input file at line: " + fio::fmt("(I6)", Control_Line_Count()) +
                                   " !"});
        return false;
      }
      for (int k = 0; k < 8; ++k) A.Atom_Value(n, 9 + k) = body[static_cast<std::size_t>(k)];
      if (!Read_Atom_Slots(n, 9, 7, true)) return false;
    } else {
      if (body_first == 0) {
        Set_Reader_Error(100, {Atom_Error_Text(n) + ": a further atom of a rigid body before the first atom (number 1)"
                                                    " of any body of its phase",
                               " => Please check your input file at line: " + fio::fmt("(I6)", Control_Line_Count()) +
                                   " !"});
        return false;
      }
      A.Vek[i] = A.Vek[zero_based(body_first)];
      A.Mag[i] = A.Mag[zero_based(body_first)];
      if (!read_kept(n, 1, 8, 5, true) || !read_kept(n, 9, 8, 3, false) || !read_kept(n, 9, 7, 3, true)) return false;
    }
    Coordinate_And_Thermal_Warnings(phase, n, false);
    if (free_atom) continue;
    const int kind = A.Mag[i], deg = A.Vek[i];
    if (kind < 0) convert_internal_coordinates(n, kind, deg);
    if (deg < 0) {
      if (n == body_first)
        for (int slot : {7, 8, 15}) A.Atom_Value(n, slot) *= to_degrees;
      for (int slot : angle_slots(kind)) A.Atom_Value(n, slot) *= to_degrees;
    }
  }
  for (int n = first_atom; n < first_atom + atoms; ++n) {
    const std::size_t i = zero_based(n);
    A.Vek[i] = magnitude(A.Vek[i]);
    A.Mag[i] = converted_kind(A.Mag[i]);
  }
  return true;
}

}  // namespace tlvr::engine::detail
