// The conversion of the molecules read: each framed molecule placed by its
// frame (centre P3, z along P1 - P3, x in the plane of P2), made in the four
// coordinate forms, listed and written as rigid-body blocks; a molecule
// without frame converted and listed only.
#include <algorithm>  // max
#include <array>
#include <cmath>      // isfinite
#include <string>

#include "tesklar.h"
#include "tesklar_internal.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_geometry.h"
#include "tlvr_math_3d.h"
#include "tlvr_one_based.h"

namespace tesklar {

namespace fio = tlvr::fortran_io;
namespace mc = tlvr::molecular_crystals;
namespace m3 = tlvr::math_3d;
using tlvr::at1;
using tlvr::text::trimmed;

namespace {

// Why a frame fixes no axes: P1 or P2 on P3, or the three points on one
// line; empty when it is a frame. NaN points count as coincident.
std::string frame_fault(const Vec3f& p1, const Vec3f& p2, const Vec3f& p3, const Mat3f& m) {
  const Vec3f z = m3::times(m, m3::difference(p1, p3));
  const Vec3f u = m3::times(m, m3::difference(p2, p3));
  const float z_length = m3::euclidean_length(z);
  if (!(z_length > mc::frame_min_distance)) return "The frame points P1 and P3 coincide: no frame for this molecule";
  if (!(m3::euclidean_length(u) > mc::frame_min_distance))
    return "The frame points P2 and P3 coincide: no frame for this molecule";
  // Distance of P2 from the line through P3 and P1.
  if (!(m3::euclidean_length(m3::cross_product(z, u)) / z_length > mc::frame_min_distance))
    return "The frame points P1, P2 and P3 lie on one line: no frame for this molecule";
  return {};
}

void write_frame_listing(int n, const Mat3f& m) {
  const int u = Output_Unit;
  fio::write_record(u, "");
  fio::write_formatted(u, "(A,I2)", " => INPUT MOLECULE #", n);
  fio::write_record(u, "  Conversion of Fractional coordinates to internal coordinates given P1,P2,P3");
  fio::write_record(u, "  z//P1-P3, x within the plane (P1-P3,P2-P3), y completes the direct frame ");
  fio::write_record(u, "");
  fio::write_record(u, " => Euler Matrix (get_euler_from_fract)                      "
                       "Input Points                      Fractional to Cartesian");
  const std::array<const Vec3f*, 3> points{&at1(Xyz_P1, n), &at1(Xyz_P2, n), &at1(Xyz_P3, n)};
  for (int k = 1; k <= 3; ++k)
    fio::write_formatted(u, "(3(10X,3F10.5))", at1(Local_Axes, k), *at1(points, k), at1(m, k));
}

// One conversion with a clear error state; its failure marks its form.
template <class Conversion>
void convert(int form, Conversion conversion) {
  mc::Init_Err_Molec();
  conversion();
  if (mc::mol_error) Failed_Form = form;
}

// The other three forms of the molecule from its own, in the order that
// decides which failure Failed_Form keeps. Returns the message of a failed
// fractional conversion (whose record may then hold other coordinates),
// empty when the fractional form was made.
std::string make_forms(Molecule& mol) {
  Failed_Form = no_failure;
  std::string fractional_failure;
  const auto fractional = [&](auto conversion) {
    convert(fractional_form, conversion);
    if (mc::mol_error) fractional_failure = std::string(trimmed(mc::mol_error_message));
  };
  const std::string& kind = mol.coord_type;
  if (kind == "F") {
    Mol_Fractional = mol;
    convert(spherical_form, [&] { mc::Fractional_to_Spherical(mol, Cell, &Mol_Spherical); });
    // The Cartesian form of a fractional molecule comes from its spherical form.
    convert(cartesian_form, [&] { mc::Spherical_to_Cartesian(Mol_Spherical, &Mol_Cartesian); });
    convert(zmatrix_form, [&] { mc::Fractional_to_Zmatrix(mol, Cell, &Mol_Zmatrix); });
  } else if (kind == "C") {
    Mol_Cartesian = mol;
    convert(spherical_form, [&] { mc::Cartesian_to_Spherical(mol, &Mol_Spherical); });
    fractional([&] { mc::Cartesian_to_Fractional(mol, Cell, &Mol_Fractional); });
    convert(zmatrix_form, [&] { mc::Cartesian_to_Zmatrix(mol, &Mol_Zmatrix); });
  } else if (kind == "S") {
    Mol_Spherical = mol;
    fractional([&] { mc::Spherical_to_Fractional(mol, Cell, &Mol_Fractional); });
    convert(cartesian_form, [&] { mc::Spherical_to_Cartesian(mol, &Mol_Cartesian); });
    convert(zmatrix_form, [&] { mc::Spherical_to_ZMatrix(mol, &Mol_Zmatrix); });
  } else {
    Mol_Zmatrix = mol;
    convert(spherical_form, [&] { mc::Zmatrix_to_Spherical(mol, &Mol_Spherical); });
    fractional([&] { mc::Zmatrix_to_Fractional(mol, Cell, &Mol_Fractional); });
    convert(cartesian_form, [&] { mc::Zmatrix_to_Cartesian(mol, &Mol_Cartesian); });
  }
  return fractional_failure;
}

// The first value of a record that is not finite, named by its atom; empty
// when every coordinate, B, occupancy, the centre and the angles are finite.
std::string non_finite_value(const Molecule& m) {
  const auto finite = [](const Vec3f& v) { return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]); };
  if (!finite(m.centre) || !finite(m.angles)) return "the centre or the orientation";
  for (const Vec3f& row : m.orient_matrix)
    if (!finite(row)) return "the orientation matrix";
  for (std::size_t i = 0; i < static_cast<std::size_t>(std::max(m.n_atoms, 0)) && i < m.atom_coord.size(); ++i)
    if (!finite(m.atom_coord[i]) || !std::isfinite(m.atom_biso[i]) || !std::isfinite(m.atom_occ[i]))
      return "atom " + std::string(trimmed(m.atom_label[i]));
  return {};
}

// Two atoms of the molecule at one place (closer than 0.01 angstrom in its
// Cartesian form), as a doubled atom line gives: their names, or empty. Such
// a molecule has no frame of its first atoms and no Z-matrix.
std::string coincident_atoms(const Molecule& cartesian) {
  constexpr float closest = 0.01f;
  const auto n = static_cast<std::size_t>(std::max(cartesian.n_atoms, 0));
  for (std::size_t i = 0; i < n && i < cartesian.atom_coord.size(); ++i)
    for (std::size_t j = i + 1; j < n && j < cartesian.atom_coord.size(); ++j)
      if (m3::euclidean_length(m3::difference(cartesian.atom_coord[i], cartesian.atom_coord[j])) < closest)
        return "atoms " + std::to_string(i + 1) + " (" + std::string(trimmed(cartesian.atom_label[i])) + ") and " +
               std::to_string(j + 1) + " (" + std::string(trimmed(cartesian.atom_label[j])) + ")";
  return {};
}

// The four work records with their form codes, names and the error line of
// an empty one (the fractional form has none: without it nothing is written).
struct Form_Record {
  int form;
  const Molecule& record;
  const char* name;
  const char* empty_message;
};
const std::array<Form_Record, 4>& form_records() {
  static const std::array<Form_Record, 4> records{{
      {fractional_form, Mol_Fractional, "fractional", nullptr},
      {spherical_form, Mol_Spherical, "spherical", "The SPHERICAL form is empty: no spherical block"},
      {cartesian_form, Mol_Cartesian, "Cartesian", "The CARTESIAN form is empty: no Cartesian block"},
      {zmatrix_form, Mol_Zmatrix, "Z-matrix", "The Z-MATRIX form is empty: no Z-matrix block"},
  }};
  return records;
}

// The blocks are written only from finite values: a NaN (two atoms at one
// place, for instance) would reach the control file as text its reader
// refuses. The message of the first record that holds one.
std::string non_finite_block_value(int failed_form) {
  for (const Form_Record& f : form_records()) {
    if (f.form == failed_form || !has_block_values(f.record)) continue;
    if (const std::string where = non_finite_value(f.record); !where.empty())
      return std::string("the ") + f.name + " form has a value that is not a finite number at " + where +
             " (two atoms at one place?)";
  }
  return {};
}

// The blocks of the molecule need its fractional form, and each block its
// own; what cannot be written is said in the error lines.
void report_missing_blocks(int n, int failed_form) {
  if (!has_block_values(Mol_Fractional)) {
    write_error_lines(n, "The FRACTIONAL form is empty: no rigid-body block for this molecule");
    return;
  }
  for (const Form_Record& f : form_records())
    if (f.empty_message && f.form != failed_form && !has_block_values(f.record)) write_error_lines(n, f.empty_message);
}

// The labels of the molecule that would break its rigid body in the control
// file, and the names its blocks give the atoms instead, on the console and
// in the ".tpcr" file before the blocks.
void tell_renamed_labels(int n, const Molecule& mol) {
  const Body_Labels b = body_labels(Mol_Fractional);
  if (b.breaking.empty()) return;
  std::string listed;
  for (const std::string& label : b.breaking) listed += " " + label;
  const std::string what = fio::fmt("(A,I2)", " => Molecule #", n) + " (" + std::string(trimmed(mol.mol_name)) +
                           "): labels that would break its rigid body in the control file:" + listed;
  const std::string then = b.renamed ? "    its blocks name the atoms " + b.labels.front() + " to " + b.labels.back() +
                                           ", in the order of the molecule"
                                     : "    and there are too many atoms to number them in four columns: "
                                       "the blocks keep the labels";
  for (const int unit : {Output_Unit, console_unit}) {
    fio::write_record(unit, "");
    fio::write_record(unit, what);
    fio::write_record(unit, then);
  }
}

// False when the molecule cannot be given its blocks and the run must write
// nothing.
bool convert_framed_molecule(int n) {
  Molecule& mol = at1(Molecules, n);
  const Mat3f& m = Cell.Cr_Orth_cel;
  const std::string fault = frame_fault(at1(Xyz_P1, n), at1(Xyz_P2, n), at1(Xyz_P3, n), m);
  if (!fault.empty()) {
    write_error_lines(n, fault);
    return true;
  }
  float phi = 0.0f, theta = 0.0f, chi = 0.0f;
  namespace geo = tlvr::geometry;
  geo::init_err_geometry();
  geo::Get_Local_Frame(at1(Xyz_P1, n), at1(Xyz_P2, n), at1(Xyz_P3, n), m, phi, theta, chi, &Local_Axes, "D");
  if (geo::err_geometry) {
    write_error_lines(n, std::string(trimmed(tlvr::text::stripped(geo::err_geometry_text))) +
                             ": no frame for this molecule");
    geo::init_err_geometry();
    return true;
  }
  write_frame_listing(n, m);

  mol.angles = {phi, theta, chi};
  mol.centre = at1(Xyz_P3, n);
  mc::Euler_Rotation_Matrix(mol.rotation_kind, phi, theta, chi, Local_Axes);
  mol.orient_matrix = Local_Axes;
  mol.has_orient_matrix = true;
  mc::Print_Molecule(mol, Output_Unit);

  const std::string fractional_failure = make_forms(mol);
  if (mc::mol_error) write_error_lines(n, trimmed(mc::mol_error_message));
  // Every block takes its positions from the fractional form: without it the
  // molecule has no block, and a run that drops a framed molecule writes
  // nothing.
  if (!fractional_failure.empty()) {
    write_error_lines(n, "Molecule " + std::string(trimmed(mol.mol_name)) +
                             ": its fractional coordinates cannot be made (" + fractional_failure +
                             "), so it has no rigid-body block");
    return false;
  }

  fio::write_record(Output_Unit, "");
  fio::write_formatted(Output_Unit, "(A,I2)", " => OUTPUT MOLECULE #", n);
  for (const auto& [form, record] : {std::pair<int, const Molecule*>{spherical_form, &Mol_Spherical},
                                     {fractional_form, &Mol_Fractional},
                                     {cartesian_form, &Mol_Cartesian},
                                     {zmatrix_form, &Mol_Zmatrix}})
    if (form != Failed_Form) mc::Print_Molecule(*record, Output_Unit);

  if (const std::string pair = coincident_atoms(Mol_Cartesian); !pair.empty()) {
    write_error_lines(n, "Molecule " + std::string(trimmed(mol.mol_name)) + ": its " + pair +
                             " lie at one place (is an atom line doubled?)");
    return false;
  }
  report_missing_blocks(n, Failed_Form);
  if (const std::string fault = non_finite_block_value(Failed_Form); !fault.empty()) {
    write_error_lines(n, "Molecule " + std::string(trimmed(mol.mol_name)) + ": " + fault);
    return false;
  }
  tell_renamed_labels(n, mol);
  Write_Tpcr_Molecule(Failed_Form);
  return true;
}

// Converted and listed as it stands; its failures show only as empty
// records in the listing.
void convert_frameless_molecule(int n) {
  Molecule& mol = at1(Molecules, n);
  fio::write_list(console_unit, " => No XYZ_Frame instruction has been given for molecule #", n);
  if (Cell_Given) {
    fio::write_list(console_unit, " => Transformation to Z-matrix of molecule #", n);
    mc::Init_Err_Molec();
    mc::Fractional_to_Cartesian(mol, Cell, &Mol_Cartesian);
    mc::Init_Err_Molec();
    mc::Fractional_to_Zmatrix(mol, Cell, &Mol_Zmatrix);
    Mol_Fractional = mol;
    for (const Molecule* record : {&Mol_Fractional, &Mol_Cartesian, &Mol_Zmatrix})
      mc::Print_Molecule(*record, Output_Unit);
  } else {
    fio::write_list(console_unit, " => Transformation from Z-matrix to cartesian of molecule #", n);
    mc::Init_Err_Molec();
    mc::Zmatrix_to_Spherical(mol, &Mol_Spherical);
    mc::Init_Err_Molec();
    mc::Zmatrix_to_Cartesian(mol, &Mol_Cartesian);
    for (const Molecule* record : {&mol, &Mol_Spherical, &Mol_Cartesian}) mc::Print_Molecule(*record, Output_Unit);
  }
  mc::Init_Err_Molec();
}

}  // namespace

void write_error_lines(int n, std::string_view message) {
  const std::string heading = fio::fmt("(A,I2)", " => ERROR for Molecule #", n);
  const std::string text(trimmed(message));
  for (const int unit : {Output_Unit, console_unit}) {
    fio::write_record(unit, "");
    fio::write_record(unit, heading);
    fio::write_record(unit, (unit == console_unit ? "    " : "   ") + text);
    fio::write_record(unit, "");
  }
}

bool Convert_Molecules() {
  if (Cell_Given) tlvr::crystal_metrics::write_crystal_cell(Cell, Output_Unit);
  for (int n = 1; n <= N_Molecules; ++n) {
    if (!at1(Xyz_Given, n))
      convert_frameless_molecule(n);
    else if (!convert_framed_molecule(n))
      return false;
  }
  return true;
}

}  // namespace tesklar
