// quorin's readers and computations: the input file and the plane file, the
// frame from Miller indices to Cartesian reciprocal space, the reflection
// lists of a plane and of the whole resolution sphere, the cell axes, and the
// observed points from diffractometer angles and electron-diffraction planes.
#pragma once

#include <istream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "quorin_param.h"

namespace quorin {

// Reads model.input_file from the working directory. On success the model
// holds the file; on any failure the error box names the fault, the console
// names the file and line, input_error is -1 and the model is as it was.
void READ_INPUT_FILE();

// Reads an electron-diffraction plane file from the stream into `ed`.
void READ_INPUT_ED(std::istream& in);

// The matrix from index vectors to the frame with H1 along x and H2 in the xy
// plane; sets model.base_radius.
void GET_RECIP_TO_CART(const Vec3f& h1, const Vec3f& h2, float d_min,
                       const tlvr::crystal_metrics::Cell_Type& cell, Mat3f& m);

void LIST_REFLEC_PLANE(const Vec3f& h1, const Vec3f& h2, float d_min);
void LIST_REFLEC_3D(const Mat3f* rotation = nullptr);
void REFLEC_OBS_LIMITS();
void RECIP_CELL_3D();
void REFLEC_ANG_3D(const Mat3f* rotation = nullptr);
void GEN_CARTESIAN_ED(std::array<ED_Plane_Type, max_ed_planes>& planes, int n, float d_min,
                      const Mat3f* rotation = nullptr);

// A cell from three reflections of known indices h1, h2, h3 whose reciprocal
// vectors have the lengths r1, r2, r3 (1/angstrom); angle1 lies between the
// third vector and the first, angle2 between the third and the Cartesian y
// axis, gamma between the first and the second (degrees). The first vector
// runs along x, the second in the xy plane. The lattice is reduced to its
// Niggli cell and, with two-fold axes within 3 degrees, to its conventional
// cell (length tolerance 0.3); trans takes the cell in which the reflections
// have the given indices to the result, text names the lattice. Coplanar
// indices or angles leaving the third vector no real z component give ok
// false and a text naming the fault, with nothing computed.
// Searches the cell that indexes the shown points of points_3d: short
// non-parallel spot and inter-spot vectors tried as reciprocal bases, each
// candidate reduced to its Niggli and conventional cell and ranked by its
// indexing R factor, all listed on the console. The best becomes cell 1,
// every point and measured plane is indexed and found is true; otherwise
// the model is unchanged and found is false.
void SEARCH_SHORTEST_VECTORS(bool& found);

// The fixed values of the cell search and its boundaries as its rules give
// them: a vector exactly 0.008 or exactly rmax long is taken; lengths that
// differ by exactly 0.008 are not averaged; two vectors exactly 5 degrees
// apart are not parallel, exactly 175 not antiparallel; volumes of exactly
// 40 and 8000 cubic angstrom are in the window; a volume exactly 5 per cent
// from an accepted one is no duplicate; R exactly 0.2 is accepted.
namespace cell_search {
inline constexpr float shortest_vector = 0.008f;  // 1/angstrom
inline constexpr float length_tolerance = 0.008f;
inline constexpr double parallel_angle = 5.0;  // degrees
inline constexpr double antiparallel_angle = 175.0;
inline constexpr float volume_min = 40.0f;  // cubic angstrom
inline constexpr float volume_max = 8000.0f;
inline constexpr double duplicate_percent = 5.0;
inline constexpr float r_limit = 0.2f;
inline constexpr int max_cells = 50;
inline constexpr float twofold_tolerance = 5.0f;  // degrees
inline constexpr float conventional_tolerance = 0.4f;
bool vector_taken(float length, float rmax);
bool same_length(float a, float b);
bool parallel(double angle);
bool antiparallel(double angle);
bool volume_in_window(float volume);
bool duplicate_volume(float volume, float accepted);
bool r_accepted(float r);
}  // namespace cell_search

// What the last call worked with: V (columns e1, e2, e3), H (columns h1,
// h2, h3), UB = V H^-1, the direct cell of UB, the Niggli cell with its
// transformation N, the two-fold axes, the conventional transformation C and
// T = C N.
struct Three_Reflection_Work {
  Mat3f v{};
  Mat3f h{};
  Mat3f ub{};
  std::array<float, 6> direct{};
  tlvr::crystal_metrics::Cell_Type niggli{};
  Mat3f n{};
  tlvr::crystal_metrics::Lattice_Twofold_Type twofold{};
  tlvr::math_3d::Mat3<int> c{};
  Mat3f t{};
};
inline Three_Reflection_Work cell3_work;

void GET_CELL_FROM_3REFLECTIONS(float r1, float r2, float r3, float angle1, float angle2, float gamma,
                                const Vec3<int>& h1, const Vec3<int>& h2, const Vec3<int>& h3,
                                tlvr::crystal_metrics::Cell_Type& cell, Mat3f& trans, bool& ok, std::string& text);

// ---- helpers shared by the units
// Rounds half away from zero.
int nint(double x);
// The first line (from 1) at or after `first` that, left-adjusted, begins with
// the keyword (letters compared without case) and is not a comment; 0 when
// none. `value` receives the text after the line's first word.
int find_key_line(const std::vector<std::string>& lines, int first, std::string_view keyword,
                  std::string& value);
// Up to `capacity` numbers of a text, as reals and as integers.
int read_numbers(std::string_view text, std::vector<float>& values, std::vector<int>& ints,
                 int capacity = 6);
// Fortran-like formats used by the console lists and the captions.
std::string format_f(double value, int width, int decimals);
std::string format_i(int value, int width);

}  // namespace quorin
