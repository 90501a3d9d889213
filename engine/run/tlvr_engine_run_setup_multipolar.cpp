// The local axes of the atoms whose density is a multipolar or orbital
// model, from a rotation about an axis or from two directions through four
// atoms of the phase, and the listing of their initial form factors.
#include <algorithm>  // any_of
#include <array>
#include <charconv>
#include <cmath>  // sqrt
#include <cstdlib>  // abs
#include <string>
#include <string_view>
#include <vector>

#include "tlvr_crystal_metrics.h"
#include "tlvr_engine_magnetic.h"
#include "tlvr_engine_run_setup.h"
#include "tlvr_engine_run_setup_listing_internal.h"
#include "tlvr_engine_state.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_math_3d.h"
#include "tlvr_string_utilities.h"

namespace tlvr::engine {

namespace fio = tlvr::fortran_io;
namespace cm = tlvr::crystal_metrics;
using detail::to_listing;

namespace {

// Gives atoms with a multipolar or orbital density their local axes and lists starting form
// factors for them. Set_Local_Axes finds the multipole record of an atom through Spc and fills its
// Local_Axes, either from an axis and angle or, through Set_Rotation_Matrix, from a text line
// naming two axes and four atoms. A line that cannot be used leads to a warning and the unit
// matrix, so the record still receives a usable frame. Set_Initial_Multipolar_Form_Factors works
// separately and tabulates the first form-factor value over a fixed grid, for MPOL atoms too.
constexpr float shortest = 1.0e-7f;
constexpr int definition_words = 6;  // two axis codes and four labels
// Must stay a multiple of ten, because values are written only in full rows of ten; 105 points
// would lose the last five. The listing's heading also states 100 as fixed text.
constexpr int form_factor_points = 100;

bool has_local_axes(std::string_view type) {
  return type == "MULT" || type == "DIPO" || type == "QUAD" || type == "HXAP" || type == "DISP";
}

cm::Mat3<float> unit_matrix() { return {{{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}}}; }

// The whole word has to be a number: an empty word, "2x" or "+1" is refused, as from_chars takes
// no plus sign.
bool axis_code(std::string_view word, int& code) {
  const std::string_view w = text::trimmed(word);
  const auto [end, error] = std::from_chars(w.data(), w.data() + w.size(), code);
  return error == std::errc{} && end == w.data() + w.size();
}

cm::Vec3<float> times(const cm::Mat3<float>& m, const cm::Vec3<float>& v) {
  cm::Vec3<float> r{};
  for (int i = 0; i < 3; ++i)
    r[static_cast<std::size_t>(i)] = m[static_cast<std::size_t>(i)][0] * v[0] + m[static_cast<std::size_t>(i)][1] * v[1] +
                                     m[static_cast<std::size_t>(i)][2] * v[2];
  return r;
}

float length(const cm::Vec3<float>& v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

// The rotation the line defines, or nothing when it cannot be used.
bool rotation_from_line(int atoms_before, int phase, std::string_view line, cm::Mat3<float>& r) {
  std::array<std::string, 10> words;
  int count = 0;
  string_utilities::getword(line, words, count);
  if (count < definition_words) return false;
  int i1 = 0, i2 = 0;
  if (!axis_code(text::cut_to(words[0], atom_label_width), i1) || !axis_code(text::cut_to(words[1], atom_label_width), i2))
    return false;
  // The two axes must differ, or two directions would be written to the same column and the third
  // axis would have no number of its own.
  if (i1 < 1 || i1 > 3 || i2 < 1 || i2 > 3 || i1 == i2) return false;
  // The axis numbers add up to 6, so what remains is the third one: axes 1 and 3 leave 2.
  const int i3 = 6 - i1 - i2;
  const Atom_Parameters_Type& A = Atom_Parameters;
  const int atoms = std::clamp(at1(Phase_Flags, phase).Nat, 0, Max_Atoms - atoms_before);
  std::array<cm::Vec3<float>, 4> point{};
  for (std::size_t k = 0; k < 4; ++k) {
    // The wanted label and the stored one are brought to the same width before comparing, so
    // blanks around a label do not matter. If a label occurs twice in the phase, the first atom is
    // taken.
    const std::string wanted = text::pad_to(text::stripped(text::cut_to(words[k + 2], atom_label_width)), atom_label_width);
    bool found = false;
    for (int j = 1; j <= atoms && !found; ++j) {
      const int atom = atoms_before + j;
      if (text::pad_to(at1(A.Atom_Label, atom), atom_label_width) != wanted) continue;
      point[k] = {A.Atom_Value(atom, 1), A.Atom_Value(atom, 2), A.Atom_Value(atom, 3)};
      found = true;
    }
    // A label of no atom of the phase gives no point to span the axes.
    if (!found) return false;
  }
  const cm::Cell_Type cell = Phase_Reference_Cell(phase);
  // Differences of cell coordinates have to be made Cartesian first; lengths and cross products
  // taken directly on fractional values would be wrong in a cell that is not cubic.
  const cm::Mat3<float>& m = cell.Cr_Orth_cel;
  const auto difference = [](const cm::Vec3<float>& a, const cm::Vec3<float>& b) {
    return cm::Vec3<float>{a[0] - b[0], a[1] - b[1], a[2] - b[2]};
  };
  cm::Vec3<float> u = times(m, difference(point[1], point[0]));
  cm::Vec3<float> v = times(m, difference(point[3], point[2]));
  const float lu = length(u);
  // The first two atoms practically coincide, so there is no direction to normalize.
  if (lu < shortest) return false;
  for (float& c : u) c /= lu;
  cm::Vec3<float> w = math_3d::cross_product_sp(u, v);
  const float lw = length(w);
  // The cross product vanishes when the two directions are parallel or the last two atoms
  // coincide; either way no plane is defined.
  if (lw < shortest) return false;
  for (float& c : w) c /= lw;
  // The second direction is replaced by its part perpendicular to the first, so it fixes only the
  // plane. With u = (1,0,0) and v = (1,1,0), w is (0,0,1) and v becomes (0,1,0), already of unit
  // length.
  v = math_3d::cross_product_sp(w, u);
  for (int i = 0; i < 3; ++i) {
    // Each axis fills a column of the matrix, not a row: u goes to column i1, v to i2 and the
    // normal w to i3.
    r[static_cast<std::size_t>(i)][static_cast<std::size_t>(i1 - 1)] = u[static_cast<std::size_t>(i)];
    r[static_cast<std::size_t>(i)][static_cast<std::size_t>(i2 - 1)] = v[static_cast<std::size_t>(i)];
    r[static_cast<std::size_t>(i)][static_cast<std::size_t>(i3 - 1)] = w[static_cast<std::size_t>(i)];
  }
  return true;
}

}  // namespace

// The result goes to a separate matrix first, so r is the unit matrix whenever the line is
// rejected.
void Set_Rotation_Matrix(int atoms_before, int phase, std::string_view line, cm::Mat3<float>& r) {
  r = unit_matrix();
  cm::Mat3<float> found = unit_matrix();
  if (rotation_from_line(atoms_before, phase, line, found)) {
    r = found;
    return;
  }
  to_listing("");
  to_listing("  => WARNING! The given atom information cannot be used for calculating the rotation matrix");
  to_listing("     The input line is:" + std::string(text::trimmed(line)) +
             " -> The rotation matrix is fixed to be the unit matrix");
  to_listing("");
}

void Set_Local_Axes(int ph) {
  const int first = detail::first_atom_of(ph);
  const cm::Cell_Type cell = Phase_Reference_Cell(ph);
  const Atom_Parameters_Type& A = Atom_Parameters;
  for (int j = 0; j < detail::atom_count(ph); ++j) {
    const int atom = first + j;
    const std::string type(text::trimmed(at1(A.Atom_Type, atom)));
    if (!has_local_axes(type)) continue;
    const int record = at1(A.Spc, atom);
    // An atom without a valid record number is passed over silently and gets no matrix in the
    // listing.
    if (record < 1 || record > static_cast<int>(Multipole_Records.size())) continue;
    Multipole_Record_Type& m = at1(Multipole_Records, record);
    // The atom search needs the number of atoms before the phase, hence first - 1. In the other
    // case the frame angle is passed on with its sign reversed.
    if (m.Frame_By_Atoms)
      Set_Rotation_Matrix(first - 1, ph, m.Frame_Text, m.Local_Axes);
    else
      m.Local_Axes = cm::rot_matrix(m.Frame_Axis, -m.Frame_Angle, &cell);
    to_listing("");
    to_listing(" => Rotation matrix to local cartesian axis for atom: " + text::pad_to(at1(A.Atom_Label, atom), atom_label_width) +
               "  " + text::pad_to(type, atom_type_width));
    // Prints the matrix by columns, so for a frame built from atoms each line holds the Cartesian
    // components of one local axis.
    for (std::size_t c = 0; c < 3; ++c)
      to_listing(fio::fmt_apart("(3F12.4)", m.Local_Axes[0][c], m.Local_Axes[1][c], m.Local_Axes[2][c]));
    to_listing("");
  }
}

void Set_Initial_Multipolar_Form_Factors(int ph, int n) {
  const int first = detail::first_atom_of(ph);
  const Atom_Parameters_Type& A = Atom_Parameters;
  for (int j = 0; j < detail::atom_count(ph); ++j) {
    const int atom = first + j;
    const std::string type(text::trimmed(at1(A.Atom_Type, atom)));
    const bool radial = type == "MPOL";
    if (!radial && !has_local_axes(type)) continue;
    // The exponents are checked before any value is computed; a fault is put in the listing as
    // well as in the stop message.
    if (const std::string fault = Model_Exponent_Fault(atom); !fault.empty()) {
      to_listing(fault);
      Stop_Warning_Box(fault, 1);
    }
    to_listing("");
    to_listing(" => Initial magnetic form-factor for atom: " + text::pad_to(at1(A.Atom_Label, atom), atom_label_width) + "  " +
               text::pad_to(type, atom_type_width));
    to_listing("    100 values starting at sinTheta/Lambda=0.01 and ending at sinTheta/Lambda=1.00 (step=0.01): ");
    to_listing("");
    std::vector<float> values;
    for (int k = 1; k <= form_factor_points; ++k) {
      // s runs from 0.01 to 1.00, and both form-factor routines are given its square: point 50 has
      // s = 0.5 and passes 0.25.
      const float s = 0.01f * static_cast<float>(k);
      float F1 = 0.0f, F2 = 0.0f;
      if (radial)
        Mpol_Form_Factor(n, std::abs(Atom_Species(atom, 2, n)), atom, s * s, F1, F2);
      else
        Multipole_Type_Dispatch(n, atom, s * s, {1.0f, 0.0f, 0.0f}, F1, F2);
      values.push_back(F1);
      if (values.size() == 10) {
        to_listing(fio::fmt_apart("(10F12.5)", values));
        values.clear();
      }
    }
  }
}

}  // namespace tlvr::engine
