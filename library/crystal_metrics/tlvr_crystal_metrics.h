// Unit cells of the library: the cell record with its metrics, orthogonalisation
// and Busing-Levy matrices, its printed report and binary record
// (tlvr_crystal_metrics_cell.cpp); conversions of displacement parameters,
// Cartesian vectors, rotations and derivatives of the orthogonalisation matrix
// (tlvr_crystal_metrics_thermal.cpp); Niggli reduction, primitive cells and
// transformation search (tlvr_crystal_metrics_niggli.cpp); lattice two-fold
// axes, conventional cells, crystal families and zone bases
// (tlvr_crystal_metrics_conventional.cpp).
//
// Representation: vectors are math_3d::Vec3, matrices math_3d::Mat3 stored by
// rows (element (i, j), numbered from 1, is m[i-1][j-1]). A cell-transformation
// matrix has the new axes as its rows: a' = T(1,1) a + T(1,2) b + T(1,3) c.
// Cell quantities are single precision; angles are in degrees.
#pragma once

#include <array>
#include <cstddef>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

#include "tlvr_math_3d.h"

namespace tlvr::crystal_metrics {

using math_3d::Mat3;
using math_3d::Vec3;

// ---- Module state -------------------------------------------------------------

// Error state: set by a failing routine together with its message (at most
// 150 characters); callers test the flag after the call.
inline bool crys_error = false;
inline std::string crys_error_text;

// Clears the flag and blanks the message.
void init_err_crys();

// ---- The cell record -----------------------------------------------------------

struct Cell_Type {
  Vec3<float> Lengths{};      // a, b, c (angstrom)
  Vec3<float> Angles{};       // alpha, beta, gamma (degrees)
  Vec3<float> Lengths_Sig{};  // standard deviations of the lengths, 0 when not given
  Vec3<float> Angles_Sig{};   // standard deviations of the angles, 0 when not given
  Vec3<float> Rec_Lengths{};  // a*, b*, c* (1/angstrom)
  Vec3<float> Rec_Angles{};   // alpha*, beta*, gamma* (degrees)
  Mat3<float> GD{};           // direct metric tensor
  Mat3<float> GR{};           // reciprocal metric tensor
  Mat3<float> Cr_Orth_cel{};  // fractional to Cartesian; its columns are a, b, c
  Mat3<float> Orth_Cr_cel{};  // Cartesian to fractional
  Mat3<float> BL_M{};         // Busing-Levy matrix: Hc = BL_M (h, k, l)
  Mat3<float> BL_Minv{};      // inverse of BL_M
  float Dir_Vol = 0.0f;       // direct cell volume
  float Rec_Vol = 0.0f;       // reciprocal cell volume
  char Cart_Frame = 'C';      // 'A' or 'a': x along a; any other: z along c
  bool operator==(const Cell_Type&) const = default;
};

// Size of the binary cell record: 74 four-byte reals and the frame character.
inline constexpr std::size_t bin_cell_record_size = 297;

// The cell a file may give: lengths above 0 and below largest_cell_length
// angstrom, angles above 0 and below 180 degrees, every one a finite number.
// The index of the first value that is not (0..2 a, b, c; 3..5 alpha, beta,
// gamma), nothing when the six are a cell. Readers of outside files refuse
// such a cell naming the value, before any arithmetic on it.
inline constexpr float largest_cell_length = 10000.0f;
std::optional<std::size_t> cell_value_out_of_range(const Vec3<float>& lengths, const Vec3<float>& angles);
// The words of such a refusal for value k named `item`: "the cell value
// -1e+38 of a is not a cell length (above 0 and below 10000 angstrom)".
std::string cell_value_refusal(float value, std::size_t k, std::string_view item);

// The square of the volume of the cell of unit edges with these angles:
// 1 - cos^2 alpha - cos^2 beta - cos^2 gamma + 2 cos alpha cos beta cos gamma,
// in double precision, formed as 4 sin s sin(s - alpha) sin(s - beta)
// sin(s - gamma) with s the half sum of the angles, which keeps its digits
// at small angles (1 1 1.5 degrees: 9.132e-8) and is exactly 0 for flat
// angles (60 60 120). At most smallest_volume_factor, the angles close no
// cell (90 90 180, 170 170 170, 10 10 100).
inline constexpr double smallest_volume_factor = 0.0;
double cell_volume_factor(const Vec3<float>& angles);
// Why lengths and angles make no cell, for a program's message
// (" Bad cell parameters: the angles 170 170 170 enclose no volume"); empty
// when they make one: every value a finite number, the lengths above 0, the
// angles (one below 1e-5 taken as 90) below 180 degrees and closing a cell.
std::string no_cell_reason(const Vec3<float>& lengths, const Vec3<float>& angles);
// True when the record was built from a cell: its parameters make one and
// its volume is a positive number.
bool is_a_cell(const Cell_Type& cell);
// Why set_crystal_cell refused the record's parameters, for a program's
// message: no_cell_reason of its lengths and angles, else the error text
// (a singular matrix); empty when it is a cell.
std::string cell_refusal(const Cell_Type& cell);

// The whole cells of the lattice that a sphere of the radius (angstrom) about
// a point of the cell reaches: the product over the axes of 2 r / d + 3, d
// the spacing of the lattice planes across the axis (1/a*, 1/b*, 1/c*).
// Searches over the cells within a distance are bounded by it before they
// allocate anything: above most_cells_within_reach a search would take hours
// or more memory than a machine has. Infinity when the radius or the record
// (one that is no cell) gives no finite count; 1 for a radius below 0.
inline constexpr double most_cells_within_reach = 1.0e6;
double cells_within_reach(const Cell_Type& cell, double radius);

// Builds the whole record from lengths and angles (an angle below 1e-5 is
// taken as 90). The frame code's first character chooses the Cartesian frame
// (absent: z along c, frame 'C'). The sigmas are kept only when both are given.
// Parameters that make no cell (no_cell_reason) set " Bad cell parameters "
// and leave every derived field zero, the volumes included; a singular
// orthogonalisation or Busing-Levy matrix sets it too and leaves the fields
// that could not be formed zero.
void set_crystal_cell(const Vec3<float>& lengths, const Vec3<float>& angles, Cell_Type& cell,
                      std::optional<std::string_view> frame = std::nullopt,
                      const std::optional<Vec3<float>>& lengths_sig = std::nullopt,
                      const std::optional<Vec3<float>>& angles_sig = std::nullopt);
// The record set_crystal_cell builds, built without the module's error
// state: true for a cell, false where set_crystal_cell would set its error.
// Safe on any thread, so that work spread over threads may derive a cell.
bool crystal_cell_built(const Vec3<float>& lengths, const Vec3<float>& angles, Cell_Type& cell,
                        std::optional<std::string_view> frame = std::nullopt,
                        const std::optional<Vec3<float>>& lengths_sig = std::nullopt,
                        const std::optional<Vec3<float>>& angles_sig = std::nullopt);

// The Busing-Levy matrix of the cell's reciprocal lengths and angles, its
// alpha and c: rows (a*, b* cos gamma*, c* cos beta*),
// (0, b* sin gamma*, -c* sin beta* cos alpha), (0, 0, 1/c). x lies along a*,
// y in the (a*, b*) plane, z along c. The record's BL_M in a frame other than
// 'C'.
Mat3<float> busing_levy_matrix(const Cell_Type& cell);

// Fractional-to-Cartesian matrix of the cell: frame code 'A'/'a' puts x along
// a with y in the ab plane; any other code, or none, z along c with y in the
// bc plane.
void get_cryst_orthog_matrix(const Vec3<float>& lengths, const Vec3<float>& angles, Mat3<float>& matrix,
                             std::optional<std::string_view> frame = std::nullopt);

// Direct metric tensor of the parameters.
Mat3<float> metrics(const Vec3<float>& lengths, const Vec3<float>& angles);

// Reciprocal parameters and both volumes of the parameters as given.
void recip(const Vec3<float>& lengths, const Vec3<float>& angles, Vec3<float>& rec_lengths,
           Vec3<float>& rec_angles, float& volume, float& rec_volume);

// Volume and its standard deviation from parameters and their sigmas.
void volume_sigma_from_cell(const Vec3<float>& lengths, const Vec3<float>& angles, const Vec3<float>& lengths_sig,
                            const Vec3<float>& angles_sig, float& volume, float& volume_sigma);

// Standard deviation of the record's Dir_Vol from its sigmas.
float cell_volume_sigma(const Cell_Type& cell);

// New cell with metric R GD R^t, R the matrix (rows are the new axes), or its
// transpose when the convention text begins with "IT" or "it" (columns are
// the new axes). The new cell has frame 'C' and no sigmas.
void change_setting_cell(const Cell_Type& cell, const Mat3<float>& matrix, Cell_Type& new_cell,
                         std::optional<std::string_view> convention = std::nullopt);

// Prints the metric report of the cell on a unit of the text runtime.
void write_crystal_cell(const Cell_Type& cell, int unit = 6);

// The 297-byte binary record: little-endian four-byte reals Lengths, Angles,
// Lengths_Sig, Angles_Sig, Rec_Lengths, Rec_Angles, GD, GR, Cr_Orth_cel,
// Orth_Cr_cel, BL_M, BL_Minv (matrices column by column), Dir_Vol, Rec_Vol,
// then the frame character. No record framing: it is written into files
// opened for binary stream access, after the file's own header.
void write_bin_crystal_cell(const Cell_Type& cell, std::ostream& out);
// Reads the record back. ok is false on a read error or end of file; the
// fields read before the failure keep the values read.
void read_bin_crystal_cell(Cell_Type& cell, std::istream& in, bool& ok);

// ---- Displacement parameters and Cartesian vectors ------------------------------
// Six-component tensors in the order 11, 22, 33, 12, 13, 23.

using Tensor6 = std::array<float, 6>;

Tensor6 convert_b_u(const Tensor6& b);
Tensor6 convert_u_b(const Tensor6& u);
Tensor6 convert_b_betas(const Tensor6& b, const Cell_Type& cell);
Tensor6 convert_betas_b(const Tensor6& beta, const Cell_Type& cell);
Tensor6 convert_u_betas(const Tensor6& u, const Cell_Type& cell);
Tensor6 convert_betas_u(const Tensor6& beta, const Cell_Type& cell);
Tensor6 get_betas_from_biso(float biso, const Cell_Type& cell);
// Equivalent isotropic U of an anisotropic U.
float u_equiv(const Cell_Type& cell, const Tensor6& u);

// Cartesian components of a lattice vector. Codes (trailing blanks ignored):
// "d"/"D" direct components; "r"/"R" reciprocal components; "bl"/"BL"
// reciprocal components in the Busing-Levy frame; "bld"/"BLD" direct
// components in the Busing-Levy frame. Any other code gives (0, 0, 0).
Vec3<float> cart_vector(std::string_view code, const Vec3<float>& v, const Cell_Type& cell);
// The same vector scaled to unit length (a zero vector stays zero).
Vec3<float> cart_u_vector(std::string_view code, const Vec3<float>& v, const Cell_Type& cell);

// Right-handed rotation by phi degrees about the axis u (Cartesian, or
// direct-lattice components when the cell is given). A vanishing axis is
// taken as z.
Mat3<float> rot_matrix(const Vec3<float>& u, float phi, const Cell_Type* cell = nullptr);

// d[k-1] is the derivative of Cr_Orth_cel by cell parameter k (a, b, c,
// alpha, beta, gamma; angles per radian), for the frame of the code
// ('A'/'a': x along a; any other, or none: z along c).
using Orth_Derivs = std::array<Mat3<float>, 6>;
void get_deriv_orth_cell(const Cell_Type& cell, Orth_Derivs& d, std::optional<std::string_view> frame = std::nullopt);

// ---- Niggli reduction, primitive cells and transformation search ----------------

// Niggli matrix: row 1 (A, B, C) = (a^2, b^2, c^2); row 2 (b c cos alpha,
// a c cos beta, a b cos gamma). Niggli point: (A, B, xi, eta, zeta)/C of the
// reduced cell with xi = 2 b c cos alpha and so on.
using Niggli_Mat = std::array<std::array<float, 3>, 2>;
using Niggli_Point = std::array<float, 5>;

// Reduces the matrix in place (with the tolerance 1e-4 (A B C)^(1/6)). The
// point, the reduced cell and the transformation (rows are the new axes in
// terms of the input axes, the product of the reduction's own integer steps of
// determinant +1, so it maps the input onto the reduced cell whatever their
// distance; produced only together with the cell) are written when asked
// for. More than 100 passes fail with the module error.
void niggli_cell_nigglimat(Niggli_Mat& n_mat, Niggli_Point* point = nullptr, Cell_Type* cell = nullptr,
                           Mat3<float>* trans = nullptr);
// From a, b, c, alpha, beta, gamma, overwritten with the reduced values.
void niggli_cell_abc(std::array<float, 6>& params, Niggli_Point* point = nullptr, Cell_Type* cell = nullptr,
                     Mat3<float>* trans = nullptr);
// From six parameters, refused when the angles cannot form a cell (each
// between 0 and 180 degrees, enclosing a volume however small); the
// parameters are overwritten with the reduced ones only when no cell is asked for.
void niggli_cell_params(float& a, float& b, float& c, float& alpha, float& beta, float& gamma,
                        Niggli_Point* point = nullptr, Cell_Type* cell = nullptr, Mat3<float>* trans = nullptr);
// From a cell record; without new_cell the reduced cell replaces the input.
void niggli_cell_type(Cell_Type& cell, Niggli_Point* point = nullptr, Cell_Type* new_cell = nullptr,
                      Mat3<float>* trans = nullptr);
// From three Cartesian basis vectors (refused when they are coplanar).
void niggli_cell_vect(const Vec3<float>& a, const Vec3<float>& b, const Vec3<float>& c,
                      Niggli_Point* point = nullptr, Cell_Type* cell = nullptr, Mat3<float>* trans = nullptr);

// Primitive cell of a centred cell of lattice letter A, B, C, I, R or F (first
// non-blank character, either case); any other letter gives a copy and the
// identity. trans has the primitive axes as rows in terms of the centred ones.
void get_primitive_cell(std::string_view lattice, const Cell_Type& centred, Cell_Type& primitive,
                        Mat3<float>& trans);

// First integer matrix (entries -2..2, determinant +1) that takes cell A to
// cell B within the tolerance (sum of length and angle differences, default
// 0.3). ok is false when there is none.
void get_transfm_matrix(const Cell_Type& cell_a, const Cell_Type& cell_b, Mat3<float>& trans, bool& ok,
                        std::optional<float> tol = std::nullopt);

// ---- Lattice two-fold axes, conventional cells and crystal families ---------------

inline constexpr int max_twofold_axes = 12;

// Two-fold axes of a lattice: directions [uvw] parallel, within Tol degrees,
// to a reciprocal row (hkl); sorted by length, shortest first. Axis k
// (numbered from 1) is entry k-1 of each array; entries beyond N_Axes are zero.
struct Lattice_Twofold_Type {
  int N_Axes = 0;
  float Tol = 3.0f;
  std::array<Vec3<float>, max_twofold_axes> Cart_Axes{};  // Cartesian direct vectors
  std::array<Vec3<int>, max_twofold_axes> Dir_Axes{};     // [u v w]
  std::array<Vec3<int>, max_twofold_axes> Rec_Axes{};     // (h k l)
  std::array<int, max_twofold_axes> Dot{};                // |u h + v k + w l|, 1 or 2
  std::array<float, max_twofold_axes> Angle{};            // between [uvw] and (hkl), degrees
  std::array<float, max_twofold_axes> Axis_Length{};      // angstrom
  Mat3<float> Cr_Orth{};                                  // the basis of the indices
};

// Two shortest lattice vectors perpendicular to a zone axis.
struct Uvw_Basis_Type {
  int Layer = 0;
  Vec3<int> Axis{};
  Vec3<int> Basis_1{};
  Vec3<int> Basis_2{};
};

void get_twofold_axes(const Cell_Type& cell, float tol, Lattice_Twofold_Type& axes);

// Conventional cell from the two-fold axes: the matrix (rows are the new axes
// in the basis of the cell the axes were found in), a text naming the lattice
// and a success flag. The message is cleared on entry.
void get_conventional_cell(const Lattice_Twofold_Type& axes, Cell_Type& cell, Mat3<int>& trans, std::string& message,
                           bool& ok, std::optional<float> length_tol = std::nullopt);

// Crystal family, its symbol and the crystal system from the cell parameters.
void get_cryst_family(const Cell_Type& cell, std::string& family, std::string& symbol, std::string& system);

// Shortest lattice vectors of the plane through the origin perpendicular to
// the zone axis: reciprocal vectors up to 1/d (or, with direct_plane, direct
// vectors up to d). ok is false for the zero axis and for axes with an
// index beyond 10000 in magnitude.
void get_basis_from_uvw(float d, const Vec3<int>& uvw, const Cell_Type& cell, Uvw_Basis_Type& zone, bool& ok,
                        bool direct_plane = false);

}  // namespace tlvr::crystal_metrics
