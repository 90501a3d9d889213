// Listing of an atom list with its anisotropic table and ellipsoids.
#include "tlvr_atom_lists.h"

#include <algorithm>  // min
#include <cmath>      // sqrt
#include <string>

#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_math_3d.h"  // matrix_diageigen
#include "tlvr_math_general.h"  // eight_pi2_v

namespace tlvr::atom_lists {

namespace fio = fortran_io;
namespace cm = crystal_metrics;

namespace {

using math_3d::Mat3f;

// The two leading blanks separate the text from the multiplicity printed just before it.
std::string info_tail(const Structure_Atom_Type& a) { return "  " + std::string(text::trimmed(a.info)); }

// Principal axes of the displacement ellipsoid of the betas b.
void ellipsoid(const Tensor6& b, const cm::Cell_Type& cell, int unit) {
  // The factor is 8 pi^2 / 4, about 19.739, so a beta term of 0.19739 becomes 0.01.
  const float f = math_general::eight_pi2_v<float> / 4.0f;  // U = beta / (2 pi^2) in the metric
  Mat3f m{};
  // The six values come in the order 11, 22, 33, 12, 13, 23, as in the table heading, and each
  // off-diagonal one fills both symmetric places.
  m[0][0] = b[0] / f;
  m[1][1] = b[1] / f;
  m[2][2] = b[2] / f;
  m[0][1] = m[1][0] = b[3] / f;
  m[0][2] = m[2][0] = b[4] / f;
  m[1][2] = m[2][1] = b[5] / f;
  const Mat3f& q = cell.Cr_Orth_cel;
  // The two loops form Q m Q^T, which carries the tensor into the orthogonal system. Both matrices
  // start at zero because the products are summed into them.
  Mat3f qm{}, u{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) qm[i][j] += q[i][k] * m[k][j];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) u[i][j] += qm[i][k] * q[j][k];
  Vec3f values{};
  Mat3f vectors{};
  math_3d::matrix_diageigen(u, values, vectors);
  fio::write_record(unit, "               U-Eigen Value(A**2) ----       Eigen vector(Orth. syst.)     R.M.S (Angstroms)");
  for (int k = 0; k < 3; ++k) {
    // Eigenvector k is column k of the matrix, so the row index runs here.
    const Vec3f v{vectors[0][k], vectors[1][k], vectors[2][k]};
    // A negative eigenvalue has no real square root, so that axis gets a warning instead of an
    // r.m.s. value; zero is accepted and prints 0.
    if (values[k] < 0.0f)
      fio::write_formatted(unit, "(T16,F10.5,A,3(1X,F10.5),A)", values[k], "          --- ", v,
                           "   -> Matrix U non-positive definite!");
    else
      fio::write_formatted(unit, "(T16,F10.5,A,3(1X,F10.5),A,F14.5)", values[k], "          ---(", v, ")",
                           std::sqrt(values[k]));
  }
  // The mean of the eigenvalues equals a third of the trace. Values 0.01, 0.02 and 0.03 give Ueq
  // 0.02, and Beq is 8 pi^2 times that, about 1.579. Negative eigenvalues enter the mean
  // unchanged.
  const float ueq = (values[0] + values[1] + values[2]) / 3.0f;
  fio::write_readable(unit, "(A,F8.4)", "               Isotropic temperature factor Uequiv(A**2): ", ueq);
  fio::write_readable(unit, "(A,F8.4)", "               Isotropic temperature factor Bequiv(A**2): ",
                      math_general::eight_pi2_v<float> * ueq);
  fio::write_record(unit, "");
}

// The stored tensor is printed first in its own convention, then in the other two, and the
// ellipsoid last. Without a cell the output stops before the first conversion that needs one. An
// aniso_kind other than the three tested prints nothing.
void aniso_lines(const Structure_Atom_Type& a, const cm::Cell_Type* cell, int unit) {
  const char* first = "(T5,A,T16,A,6F12.6)";
  const char* more = "(T16,A,6F12.6)";
  const std::string label = text::padded(a.label, atom_label_width);
  if (a.aniso_kind == "beta") {
    fio::write_readable(unit, first, label, a.aniso_kind, a.u);
    // Both conversions from betas take the cell, so without one only the stored values appear.
    if (cell == nullptr) return;
    fio::write_readable(unit, more, "U_ij", cm::convert_betas_u(a.u, *cell));
    fio::write_readable(unit, more, "B_ij", cm::convert_betas_b(a.u, *cell));
    ellipsoid(a.u, *cell, unit);
  } else if (a.aniso_kind == "u_ij") {
    fio::write_readable(unit, first, label, a.aniso_kind, a.u);
    // U and B are converted without the cell, so this line comes before the null test and is
    // printed either way.
    fio::write_readable(unit, more, "B_ij", cm::convert_u_b(a.u));
    if (cell == nullptr) return;
    // ellipsoid expects betas, so the tensor is converted once and used for both the printed row
    // and the axes.
    const Tensor6 beta = cm::convert_u_betas(a.u, *cell);
    fio::write_readable(unit, more, "Beta", beta);
    ellipsoid(beta, *cell, unit);
  } else if (a.aniso_kind == "b_ij") {
    fio::write_readable(unit, first, label, a.aniso_kind, a.u);
    fio::write_readable(unit, more, "U_ij", cm::convert_b_u(a.u));
    if (cell == nullptr) return;
    // The same step as for u_ij: betas are needed for the table row and as input to ellipsoid.
    const Tensor6 beta = cm::convert_b_betas(a.u, *cell);
    fio::write_readable(unit, more, "Beta", beta);
    ellipsoid(beta, *cell, unit);
  }
}

}  // namespace

// The cell may be null; it matters only for the anisotropic part. A mode other than 0 or 1 prints
// no column heading and no atom rows, but the anisotropic table still follows.
void Print_Atom_List(const Structure_Atom_List_Type& list, int mode, int unit, const cm::Cell_Type* cell) {
  if (list.natoms == 0) {
    fio::write_record(unit, "");
    fio::write_record(unit, "  => No atoms provided!");
    fio::write_record(unit, "");
    return;
  }
  fio::write_record(unit, "");
  fio::write_record(unit, "        Atoms information:");
  fio::write_record(unit, "        ------------------");
  fio::write_record(unit, "");
  if (mode == 0) {
    fio::write_record(unit, "    Atom      Chem        x/a       y/b       z/c       Biso     Occ       Mult");
    fio::write_record(unit, "    " + std::string(75, '='));
  } else if (mode == 1) {
    fio::write_record(
        unit,
        "    Atom      Chem        x/a       y/b       z/c       Biso      Occ     Moment    Charge   Active   Mult");
    fio::write_record(unit, "    " + std::string(102, '='));
  }
  // A negative natoms passes the zero test above, so it is turned into 0 here before the unsigned
  // cast could make it huge. The list size is the other limit.
  const std::size_t n = list.natoms > 0 ? std::min<std::size_t>(static_cast<std::size_t>(list.natoms), list.atom.size()) : 0;
  bool any_aniso = false;
  for (std::size_t i = 0; i < n; ++i) {
    const Structure_Atom_Type& a = list.atom[i];
    // The flag is collected while the rows are printed, so the second table and its heading appear
    // only if at least one atom needs them.
    if (a.thermal_kind == "aniso") any_aniso = true;
    const std::string label = text::padded(a.label, atom_label_width);
    const std::string chem = text::pad_to(a.chem_symbol, chem_symbol_width);
    // A value too wide for its field is written whole, never as stars.
    if (mode == 0) {
      fio::write_readable(unit, "(T5,A,T16,A,T21,5F10.4,I9,A)", label, chem, a.x, a.biso, a.occ, a.mult,
                          info_tail(a));
    } else if (mode == 1) {
      // Column 96 holds "-" for an inactive atom and a blank for an active one, just ahead of the
      // multiplicity.
      fio::write_readable(unit, "(T5,A,T16,A,T21,7F10.4,T96,A,T97,I9,A)", label, chem, a.x, a.biso, a.occ,
                          a.moment, a.charge, a.active ? " " : "-", a.mult, info_tail(a));
    }
  }
  if (!any_aniso) return;
  fio::write_record(unit, "");
  fio::write_record(unit, "");
  fio::write_record(unit,
                    "    Atom       Type      T_11        T_22        T_33        T_12        T_13        T_23");
  fio::write_record(unit, "    " + std::string(85, '='));
  // The choice of atoms rests on thermal_kind, while aniso_lines chooses the convention by
  // aniso_kind, so both fields must be set for an atom to get a row.
  for (std::size_t i = 0; i < n; ++i)
    if (list.atom[i].thermal_kind == "aniso") aniso_lines(list.atom[i], cell, unit);
}

}  // namespace tlvr::atom_lists
