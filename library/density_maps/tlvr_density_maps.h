// The density-map module: scattering or electron densities sampled on a
// periodic grid over one unit cell. Statistics and the symmetry-aware peak
// search (tlvr_density_maps_peaks.cpp); iso-surface meshes for display
// (tlvr_density_maps_mesh.cpp, its case table in
// tlvr_density_maps_mesh_table_data.cpp); contour segments of 2-D arrays,
// sections and resampled boxes of maps, and the interpolation formulas
// (tlvr_density_maps_sections.cpp); the binary map files of the Fourier-map
// programs (tlvr_density_maps_bin_file.cpp).
//
// Grid: element (i, j, k) of a map, each index from 1, is the density at the
// fractional coordinates ((i - 1)/nx, (j - 1)/ny, (k - 1)/nz). The map is
// periodic: index i and i + nx (or i - nx) denote the same grid point.
// Arithmetic is single precision.
//
//     Density_Map rho(48, 48, 48);          // filled by the caller
//     float dmax, dmin, mean, sigma;
//     Map_Statistics(rho, dmax, dmin, mean, sigma);
//     if (Err_Maps) ... Err_Maps_Message ...
//     int npeaks = 20;
//     math_general::Matrix<float> peaks;
//     Search_Peaks_Map(rho, group, cell, npeaks, peaks, true);
//
// Only Map_Statistics sets the error state; Map_Statistics and
// Search_Peaks_Map clear it on entry. Nothing here prints.
#pragma once

#include <array>
#include <cstddef>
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
#include "tlvr_math_general.h"  // Matrix

namespace tlvr::density_maps {

using math_3d::Vec3;
using math_general::Matrix;

// ---- Module state -----------------------------------------------------------

inline bool Err_Maps = false;
inline std::string Err_Maps_Message;  // at most 150 characters

// Sets Err_Maps false and blanks the message.
void Init_Err_Maps();

// ---- Maps -------------------------------------------------------------------

// A three-dimensional array numbered (i, j, k) from 1, the first index
// running fastest in storage. Extents below 0 are taken as 0. Elements are
// read and written unchecked: indices lie in 1..nx, 1..ny, 1..nz.
template <class T>
class Grid_3D {
 public:
  Grid_3D() = default;
  Grid_3D(int nx, int ny, int nz, T value = T{})
      : nx_(nx > 0 ? nx : 0),
        ny_(ny > 0 ? ny : 0),
        nz_(nz > 0 ? nz : 0),
        values_(static_cast<std::size_t>(nx_) * static_cast<std::size_t>(ny_) * static_cast<std::size_t>(nz_),
                value) {}

  int nx() const { return nx_; }
  int ny() const { return ny_; }
  int nz() const { return nz_; }
  std::size_t size() const { return values_.size(); }

  T& operator()(int i, int j, int k) { return values_[offset(i, j, k)]; }
  const T& operator()(int i, int j, int k) const { return values_[offset(i, j, k)]; }

  // All elements in storage order.
  std::span<T> values() { return values_; }
  std::span<const T> values() const { return values_; }

 private:
  std::size_t offset(int i, int j, int k) const {
    return static_cast<std::size_t>(i - 1) +
           static_cast<std::size_t>(nx_) *
               (static_cast<std::size_t>(j - 1) + static_cast<std::size_t>(ny_) * static_cast<std::size_t>(k - 1));
  }

  int nx_ = 0;
  int ny_ = 0;
  int nz_ = 0;
  std::vector<T> values_;
};

using Density_Map = Grid_3D<float>;
// The map scaled to whole numbers in -1000..1000, as the peak search works on it.
using Scaled_Map = Grid_3D<int>;

// ---- Statistics and peaks ---------------------------------------------------

// Maximum, minimum, average and standard deviation of all grid values (sums
// in single precision; sigma 0 when the variance is not above 1.0e-4). A map
// without points raises "Some dimension on Rho is zero" and leaves the four
// outputs as they were.
void Map_Statistics(const Density_Map& rho, float& maximum, float& minimum, float& average, float& sigma);

// Symmetry-unique maxima of the map, at most `npeaks` of them (at least 1
// wanted); `npeaks` comes back as the number found. Column n of `peaks` is
// peak n: rows 1 to 3 its fractional x, y, z in [0, 1), moved into the
// asymmetric unit of the group, row 4 the density at its grid point. Every
// element of `peaks` is set to 0 first; a list with fewer than 4 rows or
// `npeaks` columns is made 4 x npeaks.
//
// The map is scaled to whole numbers: nint(rho * 1000 / max(max, |min|)),
// made positive when `absolute` is true (minima are then found like maxima
// and keep their negative density). Grid points of the asymmetric-unit box
// that are local maxima over their 6 face and 12 edge neighbours (strictly
// above the neighbours before them in storage order, at least equal to those
// after) are taken in bands of 10 scaled units from the top, within a band
// in storage order (z slowest); each is refined by Fit_Peak_Centre and kept
// unless it lies within 0.25 angstrom of a symmetry image of a peak kept
// before. A map that is zero everywhere, or a wanted number below 1, gives
// no peak. No error is raised.
void Search_Peaks_Map(const Density_Map& rho, const crystallographic_symmetry::Group_Symmetry_Type& group,
                      const crystal_metrics::Cell_Type& cell, int& npeaks, Matrix<float>& peaks,
                      bool absolute = false);

// Refined fractional position of a peak at grid point (i, j, k) of a scaled
// map: the least-squares quadratic through ln(max(1, value)) at the point
// and its 18 face and edge neighbours gives the offset to its stationary
// point, kept when no component exceeds one grid step (otherwise, and for a
// singular fit, the grid position). Coordinates are brought into [0, 1) and
// those within 0.001 of 0 or 1 are set to 0. Neighbour indices wrap around
// the map; (i, j, k) itself need not lie in the map's range.
Vec3<float> Fit_Peak_Centre(const Scaled_Map& map, int i, int j, int k);

// Moves the point (x, y, z, density) into the asymmetric unit (the first
// symmetry image inside the group's box, lower bounds exact, upper ones with
// a tolerance of 1.0e-5; the last operator's image when none is) and appends
// it as column count + 1 of `peaks` unless it lies within 0.25 angstrom of
// an image of a stored peak (no lattice translation is tried). The list is
// extended when it has no room. A group without operators acts as P1.
void Add_Map_Peak(const std::array<float, 4>& point, const crystallographic_symmetry::Group_Symmetry_Type& group,
                  const crystal_metrics::Cell_Type& cell, int& count, Matrix<float>& peaks);

// ---- Iso-surface mesh -------------------------------------------------------

// Room of the vertex list.
inline constexpr int max_mesh_vertices = 150000;

// One row of the case table: its groups of edge numbers, all of one type.
//   type 1: 3 vertices, a triangle
//   type 2: 4 vertices, a quadrilateral
//   type 3: 7 vertices, a triangle then a quadrilateral
//   type 4: 10 vertices, two triangles then a quadrilateral
//   type 5: 4 vertices
//   type 6: 7 vertices
// An empty row has 0 groups and type 0.
struct Mesh_Case_Row {
  int groups = 0;
  int type = 0;
  std::array<int, 12> edges{};  // the groups' edge numbers one after another, 0 after them
};

// Vertices of a group of the type (0 for type 0 or an unknown type).
int mesh_group_size(int type);

// Rows 0 to 255 by case index. Every row uses exactly the cell edges whose
// two corners lie on different sides of the level; rows 0 and 255 are empty.
// Rows 0 to 127 (the default mode) hold polygon groups, rows 128 to 255 (the
// "TR" mode) one to four triangles.
//
// Cell corners and edges (offsets in steps of the cell):
//   corner 1 (0,0,0)  2 (1,0,0)  3 (1,1,0)  4 (0,1,0)
//          5 (0,0,1)  6 (1,0,1)  7 (1,1,1)  8 (0,1,1)
//   edge 1: 1-2   2: 2-3   3: 3-4   4: 4-1   5: 5-6   6: 6-7
//        7: 7-8   8: 8-5   9: 1-5  10: 2-6  11: 4-8  12: 3-7
extern const std::array<Mesh_Case_Row, 256> Mesh_Case_Table;

// Case index sum flag(k) 2^(k-1) of the eight corner flags (corner 1 first;
// a flag other than 0 counts as 1), folded onto the rows of the mode: with
// `triangles` an index below 128 becomes 255 - index, without it an index of
// 128 or more does.
int Corner_Flags_To_Case(const std::array<int, 8>& flags, bool triangles);

// The eight corner flags of a case index: element k is bit k - 1 (of the
// index's lowest eight bits).
std::array<int, 8> Case_To_Corner_Flags(int index);

// Midpoint of cell edge 1..12 in the unit cube; (0, 0, 0) for any other number.
Vec3<float> Edge_Midpoint(int edge);

// Point of cell edge 1..12 where the density, linear between the edge's two
// corner values (corner 1 first in `corners`), reaches the level: the two
// fixed coordinates as in the edge table, the third measured from the
// edge's end at 0; the middle of the edge when the two values differ by at
// most 1.0e-5. (0, 0, 0) for any other edge number.
Vec3<float> Edge_Crossing_Point(int edge, float level, const std::array<float, 8>& corners);

// The surfaces on which the map equals each level, as groups of vertices at
// the midpoints of the crossed cell edges, for display.
//
// The cells run over the box (pairs (x1, x2), (y1, y2), (z1, z2) in either
// order; absent: the unit cell) with a margin: along x from nint(xmin nx) - 1
// to nint(xmax nx) + 1 in steps of sx grid steps (steps absent: 1, 1, 1);
// x outermost, z innermost, levels one after another. Corner values come
// from the grid, indices wrapped; a corner at or above the level is inside.
// The mode, after its leading blanks, starting "TR" or "tr" takes the
// triangle rows of the case table, anything else the polygon rows.
//
// `vertices` gets columns 1, 2, ...: rows 1 to 3 a vertex's fractional
// x, y, z (not brought into the cell: margin cells lie outside 0..1), row 4
// the type of its group. counts[l - 1] is the number of vertices of level l.
// A list with fewer than 4 rows or max_mesh_vertices columns is made
// 4 x max_mesh_vertices. A group that would take the list beyond
// max_mesh_vertices is dropped with the rest of its cell; later, smaller
// groups may still be stored; a caller tells a full list by its counts.
// Nothing is stored when nlevels is below 1 (counts then untouched), when
// the grid size does not lie within the map's extents or a step is below 1;
// only the levels the span holds are taken.
void Calc_Isosurface_Mesh(const Density_Map& rho, int nx, int ny, int nz, int nlevels, std::span<const float> levels,
                          std::string_view mode, std::vector<int>& counts, Matrix<float>& vertices,
                          const std::optional<std::array<float, 6>>& box = std::nullopt,
                          const std::optional<std::array<int, 3>>& steps = std::nullopt);

// ---- Contours, sections and interpolation -----------------------------------

// Room of the contour point list.
inline constexpr int max_contour_points = 150000;

// Contour segments of the 2-D array d at the levels z(1..nc) (increasing).
// d(i, j) for i = ilb..iub, j = jlb..jub is element (i - ilb + 1, j - jlb + 1)
// of the matrix; x[i - ilb] and y[j - jlb] are the coordinates of column i
// and row j. Each cell (j from jub - 1 down to jlb, i from ilb up to iub - 1)
// with a level between its smallest and largest corner value (bounds
// included) is cut into four triangles about its centre, and the level's
// straight pieces through them are appended to `points` from column count + 1
// on: two columns per segment, rows 1 to 3 holding x, y and the level's
// number k. A segment is dropped when count already exceeds
// max_contour_points - 2; a list with fewer than 3 rows or
// max_contour_points columns is extended to 3 x max_contour_points, keeping
// its columns. Nothing is done when the arrays are smaller than the bounds.
void Contour_Segments_2D(const Matrix<float>& d, int ilb, int iub, int jlb, int jub, std::span<const float> x,
                         std::span<const float> y, std::span<const float> z, int nc, int& count,
                         Matrix<float>& points);

// (h(q) c(p) - h(p) c(q)) / (h(q) - h(p)): where the line through
// (c(p), h(p)) and (c(q), h(q)) reaches 0, for vertices p and q (numbered
// from 0) whose values differ. 0 when p or q lies outside the arrays.
float Segment_Crossing(int p, int q, std::span<const float> h, std::span<const float> c);

// Section of the map over the grid size nx, ny, nz: axis 1 the (x, y)
// plane at z index `layer`, axis 2 the (y, z) plane at x index `layer`, axis
// 3 the (z, x) plane at y index `layer` (layers 1..n + 1, n + 1 the same
// plane as 1). ni x nj points from (ua, va) to (ub, vb) (limits in the
// order ua, va, ub, vb, fractional, wrapped into [0, 1)), each bilinear
// between its four grid neighbours. `section` is made ni x nj when smaller
// and set to 0 first; it stays 0 for an axis other than 1, 2, 3, fewer than
// two points in a direction, or a grid size beyond the map's extents.
void Map_Section_2D(const Density_Map& rho, int nx, int ny, int nz, int axis, int layer,
                    const std::array<float, 4>& limits, int ni, int nj, Matrix<float>& section);

// The map over the grid size nx, ny, nz resampled over the box (x1, x2, y1,
// y2, z1, z2; fractional, within -1..2) at nx + 1, ny + 1, nz + 1 points,
// trilinear between grid points. The box starts at x1 (y1, z1) and extends
// by |x2 - x1|; the unit cell gives the map closed by its first planes.
// `out` is made (nx + 1) x (ny + 1) x (nz + 1); it is left empty when the
// grid size does not lie within the map's extents.
void Resample_Map_Box(const Density_Map& rho, int nx, int ny, int nz, const std::array<float, 6>& box,
                      Density_Map& out);

// (1 - t) f0 + t f1.
float Interpolate_Linear(float t, float f0, float f1);

// The bilinear interpolant of the four values fab at t = a, u = b.
float Interpolate_Bilinear(float t, float u, float f00, float f01, float f10, float f11);

// The trilinear interpolant of the eight values cabc at t = a, u = b, w = c.
float Interpolate_Trilinear(float t, float u, float w, float c000, float c001, float c010, float c011, float c100,
                            float c101, float c110, float c111);


// ---- Binary map files (tlvr_density_maps_bin_file.cpp) -----------------------
// The map files of the suite's Fourier-map programs: a stream of fields
// without record marks, four-byte little-endian integers and reals, texts
// as bytes. In file order: the title (80 bytes), the version (5 bytes), the
// cell record of write_bin_crystal_cell, the group block of
// write_bin_spacegroup, the atom-list block of Save_Atom_List_Binary, the
// file block (four 150-byte texts, nine integers, one integer, three reals),
// the variables (two reals, one integer, three reals, the peak count), the
// grid (the points along x, y and z, the smallest and the largest value,
// the ranges from-to of x, y and z, the three steps), two further reals and
// the values in storage order: x fastest, then y, z slowest (the order the
// map viewer reads, whoever wrote the file). The
// peak count is the number of peaks whose block follows the values; the
// reader reads no peak block.
inline constexpr std::string_view bin_map_version = "04.06";
inline constexpr std::size_t bin_map_title_width = 80;
inline constexpr std::size_t bin_map_file_text_width = 150;

struct Bin_Map_File {
  std::string Title;
  std::string Version{bin_map_version};
  crystal_metrics::Cell_Type Cell{};
  crystallographic_symmetry::Group_Symmetry_Type Group{};
  atom_lists::Structure_Atom_List_Type Atoms{};
  std::array<std::string, 4> File_Texts{};
  std::array<int, 9> File_Integers{};
  int File_Integer = 0;
  std::array<float, 3> File_Reals{};
  std::array<float, 2> Variable_Reals{};
  int Variable_Integer = 0;
  std::array<float, 3> Variable_Range{};
  int Peaks = 0;
  std::array<int, 3> Points{};
  float Minimum = 0.0f, Maximum = 0.0f;
  std::array<float, 6> Ranges{};  // x from, x to, y from, y to, z from, z to
  std::array<float, 3> Steps{};
  std::array<float, 2> Tail{};
  Density_Map Values;  // Points(1) x Points(2) x Points(3)
};

// Writes the file's fields; the values come from `Values` whatever `Points`
// says. Failures show on the stream's state.
void write_bin_map_file(const Bin_Map_File& map, std::ostream& out);
// The same with the values of another map (`map.Values` is not used), for a
// writer that keeps its map elsewhere and should not copy it.
void write_bin_map_file(const Bin_Map_File& map, const Density_Map& values, std::ostream& out);
// Reads a file written by write_bin_map_file. ok is false when a block is
// cut short or damaged, or when the points promise more values than the
// stream holds (the fields read before keep their values).
void read_bin_map_file(Bin_Map_File& map, std::istream& in, bool& ok);

}  // namespace tlvr::density_maps
