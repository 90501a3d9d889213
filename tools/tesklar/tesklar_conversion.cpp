// The conversion of the molecules read: each framed molecule placed by its
// frame (centre P3, z along P1 - P3, x in the plane of P2), made in the four
// coordinate forms, listed and written as rigid-body blocks; a molecule
// without frame converted and listed only.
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
// decides which failure Failed_Form keeps.
void make_forms(Molecule& mol) {
  Failed_Form = no_failure;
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
    convert(fractional_form, [&] { mc::Cartesian_to_Fractional(mol, Cell, &Mol_Fractional); });
    convert(zmatrix_form, [&] { mc::Cartesian_to_Zmatrix(mol, &Mol_Zmatrix); });
  } else if (kind == "S") {
    Mol_Spherical = mol;
    convert(fractional_form, [&] { mc::Spherical_to_Fractional(mol, Cell, &Mol_Fractional); });
    convert(cartesian_form, [&] { mc::Spherical_to_Cartesian(mol, &Mol_Cartesian); });
    convert(zmatrix_form, [&] { mc::Spherical_to_ZMatrix(mol, &Mol_Zmatrix); });
  } else {
    Mol_Zmatrix = mol;
    convert(spherical_form, [&] { mc::Zmatrix_to_Spherical(mol, &Mol_Spherical); });
    convert(fractional_form, [&] { mc::Zmatrix_to_Fractional(mol, Cell, &Mol_Fractional); });
    convert(cartesian_form, [&] { mc::Zmatrix_to_Cartesian(mol, &Mol_Cartesian); });
  }
}

// The blocks of the molecule need its fractional form, and each block its
// own; what cannot be written is said in the error lines.
void report_missing_blocks(int n, int failed_form) {
  if (!has_block_values(Mol_Fractional)) {
    write_error_lines(n, "The FRACTIONAL form is empty: no rigid-body block for this molecule");
    return;
  }
  struct Block {
    int form;
    const Molecule& record;
    const char* message;
  };
  for (const Block& b : {Block{spherical_form, Mol_Spherical, "The SPHERICAL form is empty: no spherical block"},
                         Block{cartesian_form, Mol_Cartesian, "The CARTESIAN form is empty: no Cartesian block"},
                         Block{zmatrix_form, Mol_Zmatrix, "The Z-MATRIX form is empty: no Z-matrix block"}})
    if (b.form != failed_form && !has_block_values(b.record)) write_error_lines(n, b.message);
}

void convert_framed_molecule(int n) {
  Molecule& mol = at1(Molecules, n);
  const Mat3f& m = Cell.Cr_Orth_cel;
  const std::string fault = frame_fault(at1(Xyz_P1, n), at1(Xyz_P2, n), at1(Xyz_P3, n), m);
  if (!fault.empty()) {
    write_error_lines(n, fault);
    return;
  }
  float phi = 0.0f, theta = 0.0f, chi = 0.0f;
  namespace geo = tlvr::geometry;
  geo::init_err_geometry();
  geo::Get_Local_Frame(at1(Xyz_P1, n), at1(Xyz_P2, n), at1(Xyz_P3, n), m, phi, theta, chi, &Local_Axes, "D");
  if (geo::err_geometry) {
    write_error_lines(n, std::string(trimmed(tlvr::text::stripped(geo::err_geometry_text))) +
                             ": no frame for this molecule");
    geo::init_err_geometry();
    return;
  }
  write_frame_listing(n, m);

  mol.angles = {phi, theta, chi};
  mol.centre = at1(Xyz_P3, n);
  mc::Euler_Rotation_Matrix(mol.rotation_kind, phi, theta, chi, Local_Axes);
  mol.orient_matrix = Local_Axes;
  mol.has_orient_matrix = true;
  mc::Print_Molecule(mol, Output_Unit);

  make_forms(mol);
  if (mc::mol_error) write_error_lines(n, trimmed(mc::mol_error_message));

  fio::write_record(Output_Unit, "");
  fio::write_formatted(Output_Unit, "(A,I2)", " => OUTPUT MOLECULE #", n);
  for (const auto& [form, record] : {std::pair<int, const Molecule*>{spherical_form, &Mol_Spherical},
                                     {fractional_form, &Mol_Fractional},
                                     {cartesian_form, &Mol_Cartesian},
                                     {zmatrix_form, &Mol_Zmatrix}})
    if (form != Failed_Form) mc::Print_Molecule(*record, Output_Unit);

  report_missing_blocks(n, Failed_Form);
  Write_Tpcr_Molecule(Failed_Form);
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

void Convert_Molecules() {
  if (Cell_Given) tlvr::crystal_metrics::write_crystal_cell(Cell, Output_Unit);
  for (int n = 1; n <= N_Molecules; ++n) {
    if (at1(Xyz_Given, n))
      convert_framed_molecule(n);
    else
      convert_frameless_molecule(n);
  }
}

}  // namespace tesklar
