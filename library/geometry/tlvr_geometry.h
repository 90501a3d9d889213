// Geometry of atoms: distances in fractional, Cartesian and spherical
// coordinates, angles and torsion angles, elementary rotations and Euler
// angles, the axis and angle of a rotation, local frames on three atoms,
// reductions of angles and coordinates, counted lists of named points
// (tlvr_geometry_kernels.cpp); the neighbour table and the distance and angle
// listing through the space group (_distances.cpp), with the search by cells
// that every neighbour listing and table below shares (_neighbours.cpp); distances and angles with
// standard deviations (_sigmas.cpp) and the restraint-help file and CIF
// loops they write (_restraints.cpp); distances in a whole cell (_cell.cpp);
// point lists in a new cell and their orbits (_points.cpp); the change of
// setting of a structure (_setting.cpp).
//
// Representation: vectors are math_3d::Vec3<float>, matrices
// math_3d::Mat3<float> stored by rows (element (i, j), numbered from 1, is
// m[i-1][j-1]). Fractional coordinates are in cell units, Cartesian ones and
// distances in angstroms. An angle-unit code whose first character is 'D' or
// 'd' means degrees; an empty code (absent) or any other means radians.
#pragma once

#include <iosfwd>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tlvr_atom_lists.h"
#include "tlvr_crystal_metrics.h"
#include "tlvr_crystallographic_symmetry.h"
#include "tlvr_math_3d.h"

namespace tlvr::geometry {

using math_3d::Mat3;
using math_3d::Mat3f;
using math_3d::Vec3;
using math_3d::Vec3f;

// ---- Module state -----------------------------------------------------------

// Error state: a failing routine sets the flag and its message (at most 150
// characters) and returns at once. Only the neighbour listings clear it on
// entry; other callers clear it before a call whose outcome they test.
inline bool err_geometry = false;
inline std::string err_geometry_text;

// Sets err_geometry false and blanks err_geometry_text.
void init_err_geometry();

// ---- Distances and angles ---------------------------------------------------

// Length of Cr_Orth_cel (x1 - x0); no reduction to the nearest image.
float Metric_Distance_Fract(const Vec3f& x0, const Vec3f& x1, const crystal_metrics::Cell_Type& cell);

// |x1 - x0| for Cartesian points (code empty, "C" or "c"); for spherical
// points (r, theta, phi) in degrees with code "S" or "s" the distance of their
// Cartesian images; 0 for any other code.
float Metric_Distance_Cart(const Vec3f& x0, const Vec3f& x1, std::string_view code = {});

// Angle in degrees, in [0, 180], between u and v (same length n); with the
// n x n metric g (by rows, empty for none) the lengths and the product are
// taken in that metric. Vectors of any length count by their directions; 0
// when a vector is zero.
float Vector_Angle(std::span<const float> u, std::span<const float> v, std::span<const float> g = {});
float Vector_Angle(std::span<const int> u, std::span<const int> v, std::span<const float> g = {});
float Vector_Angle(const Vec3f& u, const Vec3f& v, const Mat3f& g);
float Vector_Angle(const Vec3<int>& u, const Vec3<int>& v, const Mat3f& g);

// Torsion angle u-v-w-t in degrees, in [-180, 180), with the sign opposite
// to the usual chemical one, full precision also near 0 and 180; 0 when
// three consecutive points are collinear (the sine of their angle at most
// 1e-5, at any bond length).
float Torsion_Angle(const Vec3f& u, const Vec3f& v, const Vec3f& w, const Vec3f& t);
// The same from the three bond vectors b1 = v - u, b2 = w - v, b3 = t - w.
float Torsion_Angle_Vectors(const Vec3f& b1, const Vec3f& b2, const Vec3f& b3);

// ---- Rotations and Euler angles ---------------------------------------------

// Rz(phi) Ry(theta) Rz(chi).
Mat3f PhiTheChi_Matrix(float phi, float theta, float chi, std::string_view unit = {});

// Right-handed rotations about the Cartesian axes.
Mat3f Rotation_Matrix_X(float angle, std::string_view unit = {});
Mat3f Rotation_Matrix_Y(float angle, std::string_view unit = {});
Mat3f Rotation_Matrix_Z(float angle, std::string_view unit = {});

// Rx(a1) Ry(a2) Rz(a3), the three angles always in degrees.
void Rotation_Matrix_XYZ(const Vec3f& angles, Mat3f& r);

// The phi, theta, chi of an orthogonal matrix in the form of PhiTheChi_Matrix, theta in [0, 180], phi and chi in
// (-180, 180]; at theta 0 or 180 (sin theta within single rounding of 0) only phi + chi or phi - chi is defined and
// phi is 0. A matrix that is not orthogonal sets the error state and leaves the outputs as they were.
void Get_PhiTheChi(const Mat3f& m, float& phi, float& theta, float& chi, std::string_view unit = {});

// The omega, chi, phi of M = Omega(omega) Chi(chi) Phi(phi), where Omega and
// Phi have rows (c, s, 0), (-s, c, 0), (0, 0, 1) and Chi rows (c, 0, s),
// (0, 1, 0), (-s, 0, c) (passive rotations); chi in [0, 180], omega and phi
// in (-180, 180], and the angles rebuild M at every chi. At chi 0 or 180
// (sin chi within single rounding of 0) only omega + phi or phi - omega is
// defined and omega is 0. Same failure as Get_PhiTheChi.
void Get_OmegaChiPhi(const Mat3f& m, float& omega, float& chi, float& phi, std::string_view unit = {});

// The frame on three atoms: third axis from x3 towards x1, second normal to
// their plane, first in the plane (columns e2, e3, e1); m turns fractional
// differences into Cartesian ones. Built in double: orthonormal to single
// rounding for triangles of any size and for nearly collinear points.
// Returns its Euler angles through Get_PhiTheChi, and the frame itself when
// asked for.
void Get_Local_Frame(const Vec3f& x1, const Vec3f& x2, const Vec3f& x3, const Mat3f& m, float& phi, float& theta,
                     float& chi, Mat3f* frame = nullptr, std::string_view unit = {});

// The rotation taking the direction of u onto that of v, vectors of any
// length, about u x v by the angle between them: a proper rotation that
// turns u/|u| onto v/|v| to rounding at every angle. The axis u x v (not
// normalised) and the angle in degrees when asked for. Parallel vectors give
// the identity with angle 0; opposite directions a half turn about an axis
// normal to them (angle 180, that unit axis as the axis). A zero vector
// gives the identity with axis and angle 0.
void Rotation_Matrix_From_Vectors(const Vec3f& u, const Vec3f& v, Mat3f& mat, Vec3f* axis = nullptr,
                                  float* angle = nullptr);

// Angle (degrees, 0 to 180) and unit axis of a rotation, in the sense of rot_matrix, which rebuilds m from them.
void Rotation_Axis_Angle(const Mat3f& m, Vec3f& axis, float& angle);

// ---- Reductions -------------------------------------------------------------

// An angle in radians folded into (-pi, pi] (for a > -6 pi).
float Reduce_Angle_Pi(float a);
std::vector<float> Reduce_Angle_Pi(std::span<const float> a);

// x folded into [0, 1) (for x > -10).
float Fraction_In_Cell(float x);
std::vector<float> Fraction_In_Cell(std::span<const float> x);

// ---- Named points -----------------------------------------------------------

inline constexpr std::size_t point_label_width = 12;

// A counted list of named points, each with an integer flag; the arrays are
// sized together and owned by the record.
struct Named_Points_Type {
  int count = 0;
  std::vector<std::string> label;
  std::vector<int> flag;
  std::vector<Vec3f> x;
};

// Sizes the arrays that are not yet sized for n points and clears every
// entry; count becomes 0. status 1 for n <= 0 (nothing done), 1 when storage
// cannot be obtained, else 0.
void Allocate_Named_Points(int n, Named_Points_Type& list, int& status);
// Releases the arrays; count is left as it was.
void Free_Named_Points(Named_Points_Type& list);

// ---- Neighbour table --------------------------------------------------------

// Every neighbour search below refuses, with the error state and before it
// prints or writes anything of its atoms, a cell whose lengths or reciprocal
// lengths are not finite and positive (a cell edge 0), an atom with a
// coordinate that is not finite or beyond 10000 in size, and a distance limit
// that is not a number, reaches across more than a million cells or reaches
// more than four million images of the atoms. A limit below 0.001 finds
// nothing and is no error. The listing routines (Print_Distances_List and
// Distances_Angles_With_Sigmas) also refuse, before listing, limits that
// would give more than max_listed_distances distances or, with angles, more
// than max_listed_angles angles, saying how many they would give.
inline constexpr long long max_listed_distances = 1000000;
inline constexpr long long max_listed_angles = 1000000;

// Neighbours of every atom of the list last searched; atoms and slots keep
// their numbers from 1 through the accessors. Storage grows with the
// neighbours actually found (never natoms x capacity slots): per atom the
// slot arrays hold neighbour_count entries, in the order found (a search
// stopped by the capacity error leaves the current atom's slots stored while
// its count stays 0). capacity is the most slots an atom may fill.
struct Neighbour_Table_Type {
  int atom_count = 0;
  int capacity = 0;
  std::vector<int> neighbour_count;                            // per atom
  std::vector<std::vector<int>> neighbour_atom;                // per atom, per slot
  std::vector<std::vector<int>> neighbour_operator;            // per atom, per slot
  std::vector<std::vector<float>> neighbour_distance;          // per atom, per slot
  std::vector<std::vector<float>> neighbour_distance_sigma;    // per atom, per slot
  std::vector<std::vector<Vec3f>> neighbour_translation;       // per atom, per slot
};

inline Neighbour_Table_Type Neighbour_Table;

// Entries of slot s of atom i (both from 1); 0 (or a zero vector) for a slot
// or atom that holds nothing.
int neighbour_atom(int slot, int atom);
int neighbour_operator(int slot, int atom);
float neighbour_distance(int slot, int atom);
float neighbour_distance_sigma(int slot, int atom);
Vec3f neighbour_translation(int slot, int atom);

// Empties the table and makes it ready for the atoms of the list with
// capacity = max(natoms x multiplicity, trunc((dmax/0.4)^3)) slots per atom.
void Allocate_Neighbour_Table(const atom_lists::Structure_Atom_List_Type& atoms, int multiplicity, float dmax,
                              int& capacity);
// Releases the table; atom_count and capacity become 0.
void Free_Neighbour_Table();

// Finds for every atom all atoms of the crystal closer than dmax and stores
// them in Neighbour_Table; with a positive unit prints a distance block and,
// when dangl > 0.001, an angle block per atom. More neighbours than the
// table's capacity set the error state and end the search.
void Print_Distances_List(float dmax, float dangl, const crystal_metrics::Cell_Type& cell,
                          const crystallographic_symmetry::Group_Symmetry_Type& group,
                          const atom_lists::Structure_Atom_List_Type& atoms, int unit = 0);

// ---- Distances and angles with standard deviations ----------------------------

// Distance between two fractional points and its standard deviation from the
// coordinate sigmas s0, s1 and the cell's sigmas; derivatives are those of
// Cr_Orth_cel by the six cell parameters in the cell's own Cartesian frame.
void Metric_Distance_Sigma(const crystal_metrics::Cell_Type& cell, const crystal_metrics::Orth_Derivs& derivatives,
                           const Vec3f& x0, const Vec3f& x1, const Vec3f& s0, const Vec3f& s1, float& distance,
                           float& sigma);

// The lines the CIF output of Distances_Angles_With_Sigmas begins with (a
// blank line and the framed heading of the unit-cell items), which mark
// such a file as one of this routine's.
std::vector<std::string> Cif_Geometry_Head();

// Finds every neighbour of every atom up to dmax with operator, whole-cell
// shift, distance and standard deviation, and stores them in
// Neighbour_Table; with a listing unit of at least 1 lists them and, when
// dangl > 0.001, the angles between neighbours within dangl with their
// standard deviations. More neighbours than the table's capacity set the
// error state and end the search. With a restraint unit the routine opens
// restraint_file (default "TLVR_Restraints.tpcr"), replacing it, and writes
// the angle tables, the independent distances and their DFIX and AFIX lines;
// a file that cannot be opened sets the error state and is left out while
// the search goes on. With a CIF unit (opened by the caller, left open) it
// writes the symmetry header and the _geom_bond and _geom_angle loops, with
// the full atom labels.
void Distances_Angles_With_Sigmas(float dmax, float dangl, const crystal_metrics::Cell_Type& cell,
                                  const crystallographic_symmetry::Group_Symmetry_Type& group,
                                  const atom_lists::Structure_Atom_List_Type& atoms, int listing_unit = 0,
                                  std::optional<int> restraint_unit = std::nullopt,
                                  std::optional<int> cif_unit = std::nullopt,
                                  const std::optional<std::string>& restraint_file = std::nullopt);

// ---- Distances in a whole cell ------------------------------------------------

// Neighbours of every atom of a whole cell closer than dmax through the
// centring translations and whole-cell shifts only; stores them, and the
// distinct distances with their label pairs, in the record, and with a unit
// > 0 lists them with the matrix of contacts between atoms. More than
// 3 x nint(0.74048 (dmax/1.1)^3) neighbours of one atom set the error state.
void P1_dist(float dmax, const crystal_metrics::Cell_Type& cell,
             const crystallographic_symmetry::Group_Symmetry_Type& group, atom_lists::Cell_Contents_Type& record,
             int unit = 0);

// Lists the neighbours of every atom of the list through all operators,
// centring translations and whole-cell shifts; stores nothing.
void Print_Distances_Operators(int unit, float dmax, const crystal_metrics::Cell_Type& cell,
                               const crystallographic_symmetry::Group_Symmetry_Type& group,
                               const atom_lists::Structure_Atom_List_Type& atoms);

// ---- Neighbour table through all operators ------------------------------------

// Fills Neighbour_Table with the neighbours of every atom within dmax through
// every operator of the general position and whole-cell shifts (operator
// number and shift stored per slot). A table not sized for the list is sized
// first. capacity is the room the caller expects per pair; the lists grow
// past it. More neighbours than the table's capacity set the error state.
void Build_Neighbour_Table(int capacity, float dmax, const crystal_metrics::Cell_Type& cell,
                           const crystallographic_symmetry::Group_Symmetry_Type& group,
                           const atom_lists::Structure_Atom_List_Type& atoms);
// Recomputes atom ia (from 1) and every atom that was or has become its
// neighbour; the shifts of the recomputed slots keep their earlier values.
void Update_Neighbour_Table(int ia, int capacity, float dmax, const crystal_metrics::Cell_Type& cell,
                            const crystallographic_symmetry::Group_Symmetry_Type& group,
                            const atom_lists::Structure_Atom_List_Type& atoms);

// ---- Point lists in a new cell ---------------------------------------------------

// Expresses the points in the cell whose basis vectors are the rows of t (in
// the old basis) with origin o, with every copy the old lattice puts inside
// the new cell, named label_n. The target grows as needed. status 1 (target
// untouched) when t cannot be inverted.
void Get_Points_In_New_Cell(const Mat3f& t, const Vec3f& o, const Named_Points_Type& source,
                            Named_Points_Type& target, int& status);
// Sets every point's flag to the number of its orbit under the group,
// numbered from 1 in order of first appearance.
void Label_Point_Orbits(const crystallographic_symmetry::Group_Symmetry_Type& group, Named_Points_Type& list);

// ---- Change of setting -------------------------------------------------------------

// Re-expresses a structure, given as the positions of every atom in the old
// cell, in the cell whose basis vectors are the rows of trans (its columns
// with kind "it"/"IT") in old-cell units, with origin orig: one atom per
// orbit of the group in the new cell, with its base label (letters a, b, ...
// for further orbits of one old atom), multiplicity and occupancy
// mult / general multiplicity. With debug the points are listed on
// "similar_debug.lis" (a free unit, closed on every return). A singular
// matrix, no positions at all or storage that cannot be obtained set the
// error state and leave the list empty.
void Change_Setting_SG(const crystallographic_symmetry::Group_Symmetry_Type& group,
                       const atom_lists::Site_Images_Set_Type& orbits, const Mat3f& trans, const Vec3f& orig,
                       atom_lists::Structure_Atom_List_Type& list, std::string_view kind = {}, bool debug = false);

}  // namespace tlvr::geometry
