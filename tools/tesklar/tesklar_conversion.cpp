// The conversion of the molecules read: each framed molecule placed by its
// frame (centre P3, z along P1 - P3, x in the plane of P2), made in the four
// coordinate forms, listed and written as rigid-body blocks; a molecule
// without frame converted and listed only.
#include <algorithm>  // max
#include <array>
#include <cmath>      // isfinite
#include <string>
#include <vector>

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
    // With the cell the Z-matrix frame's origin (the first atom) can lie
    // anywhere in the molecule's frame: the conversion moves the centre to it.
    convert(zmatrix_form, [&] { mc::Cartesian_to_Zmatrix(mol, &Mol_Zmatrix, Cell_Given ? &Cell : nullptr); });
  } else if (kind == "S") {
    Mol_Spherical = mol;
    fractional([&] { mc::Spherical_to_Fractional(mol, Cell, &Mol_Fractional); });
    convert(cartesian_form, [&] { mc::Spherical_to_Cartesian(mol, &Mol_Cartesian); });
    convert(zmatrix_form, [&] { mc::Spherical_to_ZMatrix(mol, &Mol_Zmatrix, Cell_Given ? &Cell : nullptr); });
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

// Farthest a block may put an atom from where the input has it (angstrom):
// the conversions run in single precision.
constexpr float placement_tolerance = 0.01f;

// Where the block of a work record puts its atoms, as the engine places a
// rigid body: the record's internal coordinates turned into fractional ones
// by its centre and orientation. False when the record cannot be placed.
bool block_positions(const Molecule& record, std::vector<Vec3f>& placed) {
  Molecule copy = record;
  Molecule fractional;
  mc::Init_Err_Molec();
  if (record.coord_type == "S") mc::Spherical_to_Fractional(copy, Cell, &fractional);
  else if (record.coord_type == "C") mc::Cartesian_to_Fractional(copy, Cell, &fractional);
  else if (record.coord_type == "Z") mc::Zmatrix_to_Fractional(copy, Cell, &fractional);
  else return false;
  const bool placed_ok = !mc::mol_error && fractional.coord_type == "F" && fractional.n_atoms == record.n_atoms;
  mc::Init_Err_Molec();
  if (placed_ok) placed.assign(fractional.atom_coord.begin(), fractional.atom_coord.begin() + record.n_atoms);
  return placed_ok;
}

// For each atom of a block's record, the atom of the input (of
// Mol_Fractional, from 0) that the block puts in its place: the one of the
// same species nearest to it, each taken once. The Z-matrix form may list
// the atoms in another order than the input. Empty when every atom lands
// within placement_tolerance of its input atom; else what is wrong.
std::string match_input_atoms(const Molecule& record, std::vector<int>& input_atom) {
  std::vector<Vec3f> placed;
  if (!block_positions(record, placed)) return "its atoms cannot be placed in the crystal";
  const Molecule& f = Mol_Fractional;
  const auto n = static_cast<std::size_t>(record.n_atoms);
  input_atom.assign(n, -1);
  std::vector<bool> taken(f.atom_coord.size(), false);
  for (std::size_t i = 0; i < n; ++i) {
    float nearest = 0.0f;
    for (std::size_t j = 0; j < f.atom_coord.size(); ++j) {
      if (taken[j] || f.atom_species[j] != record.atom_species[i]) continue;
      const float d = m3::euclidean_length(m3::times(Cell.Cr_Orth_cel, m3::difference(placed[i], f.atom_coord[j])));
      if (input_atom[i] < 0 || d < nearest) input_atom[i] = static_cast<int>(j), nearest = d;
    }
    if (input_atom[i] < 0 || !(nearest <= placement_tolerance))
      return "it puts atom " + std::to_string(i + 1) + " (" + std::string(trimmed(record.atom_label[i])) +
             ") where the input has no atom of its species";
    taken[static_cast<std::size_t>(input_atom[i])] = true;
  }
  return {};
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
  const std::string fault =
      Cell_Given ? frame_fault(at1(Xyz_P1, n), at1(Xyz_P2, n), at1(Xyz_P3, n), m)
                 : "No cell is given: the fractional frame points place nothing, no frame for this molecule";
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

  // The frame places the molecule in the crystal, whatever its block said:
  // its coordinates are taken in the frame (Cartesian, spherical, Z-matrix)
  // or give the frame's coordinates of each atom (fractional).
  mol.in_crystal = true;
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
  leave_out_misplacing_blocks(n, Failed_Form);
  tell_renamed_labels(n, mol);
  Write_Tpcr_Molecule(Failed_Form);
  return true;
}

// Converted and listed as it stands; its failures show only as empty
// records in the listing.
void convert_frameless_molecule(int n) {
  Molecule& mol = at1(Molecules, n);
  fio::write_list(console_unit, " => No XYZ_Frame instruction has been given for molecule #", n);
  // A block needs the molecule's place and orientation in the crystal, which
  // the frame line gives.
  const std::string why = "    Molecule " + std::string(trimmed(mol.mol_name)) +
                          " has no rigid-body block: an XYZ_FRAME line (P1 P2 P3, fractional) after its block "
                          "places it in the crystal";
  fio::write_record(console_unit, why);
  fio::write_record(Output_Unit, "");
  fio::write_record(Output_Unit, fio::fmt("(A,I2)", " => No rigid-body block for molecule #", n));
  fio::write_record(Output_Unit, why);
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

void leave_out_misplacing_blocks(int n, int failed_form) {
  struct Checked {
    int form;
    Molecule& record;
    std::vector<int>& input_atoms;
    const char* name;
  };
  for (const Checked& c : {Checked{spherical_form, Mol_Spherical, Spherical_Input_Atoms, "SPHERICAL"},
                           Checked{cartesian_form, Mol_Cartesian, Cartesian_Input_Atoms, "CARTESIAN"},
                           Checked{zmatrix_form, Mol_Zmatrix, Zmatrix_Input_Atoms, "Z-MATRIX"}}) {
    c.input_atoms.clear();
    if (c.form == failed_form || !has_block_values(c.record)) continue;
    if (const std::string fault = match_input_atoms(c.record, c.input_atoms); !fault.empty()) {
      write_error_lines(n, std::string("The ") + c.name + " form does not place the molecule as the input does: " +
                               fault + "; no block of this form");
      c.input_atoms.clear();
      mc::Clear_Molecule(c.record);
    }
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
