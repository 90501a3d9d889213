// The neighbour search by cells that the distance listings, the neighbour
// tables and the whole-cell distances share: images binned once into boxes
// of the cell, each centre searched in the boxes around it, the result put
// in the order of the search point by point.
#include <algorithm>  // sort, min, max
#include <cmath>      // floor, isfinite, fabs
#include <limits>
#include <span>
#include <string>
#include <utility>  // move
#include <vector>

#include "tlvr_error_state.h"
#include "tlvr_fortran_io.h"
#include "tlvr_geometry.h"
#include "tlvr_geometry_internal.h"

namespace tlvr::geometry::neighbour_search {

namespace {

// Coordinates beyond this size (in cell units) are refused: single precision
// no longer tells images 0.001 apart there.
constexpr float coordinate_limit = 1.0e4f;
// Most images within a centre's reach (the cells it spans are bounded by
// crystal_metrics::most_cells_within_reach): beyond them a search would take
// hours or more memory than a machine has (no crystal comes near: a
// 2,000-atom cell at 20 A has about 10^5).
constexpr double most_images_in_reach = 4.0e6;
// Shortest distance of an accepted neighbour.
constexpr float nearest = 0.001f;

int floor_div(int a, int b) {
  const int q = a / b;
  return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

bool finite_positive(float v) { return std::isfinite(v) && v > 0.0f; }

// A limit as the refusals name it: F12.4 after the word before it, or the
// shortest text of its value when it does not fit there (1e+09, never a
// field of stars).
std::string limit_text(float limit) {
  int unwritten = -1;
  const std::string text =
      fortran_io::fmt_free_read("(F12.4)", fortran_io::Free_Read_Numbers::readable, unwritten, limit);
  return text.starts_with(' ') ? text : " " + text;
}

}  // namespace

bool Cell_Search::prepare(const crystal_metrics::Cell_Type& cell, std::optional<Operators> ops,
                          std::span<const Vec3f> lattice, std::span<const Vec3f> points, float dmax,
                          const std::function<std::string(int)>& label_of) {
  cell_ = &cell;
  dmax_ = dmax;
  none_ = true;
  images_.clear();
  box_start_.assign(1, 0);
  if (points.empty()) return true;  // nothing to search

  bool usable_cell = true;
  for (int m = 0; m < 3; ++m) {
    usable_cell = usable_cell && finite_positive(cell.Lengths[m]) && finite_positive(cell.Rec_Lengths[m]);
    for (int n = 0; n < 3; ++n) usable_cell = usable_cell && std::isfinite(cell.Cr_Orth_cel[m][n]);
  }
  if (!usable_cell) {
    raise_error(err_geometry, err_geometry_text,
                " => The cell has a length, angle or reciprocal length that cannot be used: no neighbour search");
    return false;
  }
  float largest = 0.0f;
  for (std::size_t k = 0; k < points.size(); ++k)
    for (int m = 0; m < 3; ++m) {
      const float v = points[k][m];
      if (!(std::fabs(v) <= coordinate_limit)) {
        raise_error(err_geometry, err_geometry_text,
                    " => The coordinates of atom " + std::string(text::trimmed(label_of(static_cast<int>(k) + 1))) +
                        " cannot be used for a neighbour search");
        return false;
      }
      largest = std::max(largest, std::fabs(v));
    }
  if (!std::isfinite(dmax)) {
    raise_error(err_geometry, err_geometry_text, " => The distance limit is not a number: no neighbour search");
    return false;
  }
  if (dmax < nearest) return true;  // nothing can be accepted

  // The window of a centre along each axis: the plane-filter bound with a
  // margin for the rounding of the reduced positions.
  double margin = 0.0;
  for (int m = 0; m < 3; ++m) margin = std::max(margin, static_cast<double>(dmax * cell.Rec_Lengths[m]));
  if (!(crystal_metrics::cells_within_reach(cell, dmax) <= crystal_metrics::most_cells_within_reach)) {
    raise_error(err_geometry, err_geometry_text,
                " => The distance limit" + limit_text(dmax) +
                    " spans more than a million cells: no neighbour search");
    return false;
  }
  const double slack = 1.0e-5 * (3.0 + static_cast<double>(largest) + margin);
  for (int m = 0; m < 3; ++m) window_[m] = static_cast<double>(dmax * cell.Rec_Lengths[m]) + slack;
  double longest = 0.0;
  for (int m = 0; m < 3; ++m) longest += cell.Lengths[m];
  const double radius = static_cast<double>(dmax) * (1.0 + 1.0e-4) + slack * longest + 1.0e-4;
  radius2_ = static_cast<float>(radius * radius);

  // The images, point by point, operator by operator, centring by centring,
  // each with its box and its position reduced into the cell.
  const std::size_t nops = ops ? ops->size() : 1;
  if (nops == 0 || lattice.empty()) return true;
  double in_reach = static_cast<double>(points.size()) * static_cast<double>(nops) * static_cast<double>(lattice.size());
  for (int m = 0; m < 3; ++m) in_reach *= 2.0 * window_[m] + 1.0;
  if (!(in_reach <= most_images_in_reach)) {
    raise_error(err_geometry, err_geometry_text,
                " => The distance limit" + limit_text(dmax) +
                    " reaches more than 4000000 images of the atoms: no neighbour search");
    return false;
  }
  std::vector<Image> made;
  std::vector<Vec3f> reduced;
  made.reserve(points.size() * nops * lattice.size());
  reduced.reserve(made.capacity());
  for (std::size_t k = 0; k < points.size(); ++k)
    for (std::size_t j = 0; j < nops; ++j) {
      const Vec3f y = ops ? image_of((*ops)[j], points[k]) : points[k];
      for (std::size_t l = 0; l < lattice.size(); ++l) {
        Image e;
        e.atom = static_cast<int>(k) + 1;
        e.op = static_cast<int>(j) + 1;
        e.centring = static_cast<int>(l);
        e.y = y;
        e.c = lattice[l];
        Vec3f r{};
        for (int m = 0; m < 3; ++m) {
          const float z = y[m] + e.c[m];
          const float w = std::floor(z);
          e.whole[m] = static_cast<int>(w);
          r[m] = std::min(std::max(z - w, 0.0f), 1.0f);
        }
        made.push_back(e);
        reduced.push_back(r);
      }
    }

  // Boxes no thinner than the window, at most about four images' worth.
  for (int m = 0; m < 3; ++m)
    boxes_[m] = static_cast<int>(std::max(1.0, std::min(1.0e4, std::floor(1.0 / window_[m]))));
  const double most_boxes = std::max(64.0, 4.0 * static_cast<double>(made.size()));
  while (static_cast<double>(boxes_[0]) * boxes_[1] * boxes_[2] > most_boxes) {
    const int m = static_cast<int>(std::max_element(boxes_.begin(), boxes_.end()) - boxes_.begin());
    boxes_[m] = std::max(1, boxes_[m] * 3 / 4);
  }
  const int nboxes = boxes_[0] * boxes_[1] * boxes_[2];
  box_start_.assign(static_cast<std::size_t>(nboxes) + 1, 0);
  std::vector<int> box(made.size());
  for (std::size_t n = 0; n < made.size(); ++n) {
    std::array<int, 3> b{};
    for (int m = 0; m < 3; ++m)
      b[m] = std::min(boxes_[m] - 1, static_cast<int>(reduced[n][m] * static_cast<float>(boxes_[m])));
    box[n] = (b[0] * boxes_[1] + b[1]) * boxes_[2] + b[2];
    ++box_start_[static_cast<std::size_t>(box[n]) + 1];
  }
  for (int b = 0; b < nboxes; ++b) box_start_[static_cast<std::size_t>(b) + 1] += box_start_[static_cast<std::size_t>(b)];
  images_.resize(made.size());
  cx_.resize(made.size());
  cy_.resize(made.size());
  cz_.resize(made.size());
  std::vector<int> fill(box_start_.begin(), box_start_.end() - 1);
  const Mat3f& orth = cell.Cr_Orth_cel;
  for (std::size_t n = 0; n < made.size(); ++n) {
    const auto to = static_cast<std::size_t>(fill[static_cast<std::size_t>(box[n])]++);
    images_[to] = made[n];
    const Vec3f c = times(orth, reduced[n]);
    cx_[to] = c[0];
    cy_[to] = c[1];
    cz_[to] = c[2];
  }
  none_ = false;
  return true;
}

void Cell_Search::find(const Vec3f& xo, std::vector<Neighbour_Hit>& hits) {
  hits.clear();
  if (none_ || cell_ == nullptr) return;
  const crystal_metrics::Cell_Type& cell = *cell_;
  const Mat3f& orth = cell.Cr_Orth_cel;
  const Vec3f& rec = cell.Rec_Lengths;
  const float dmax = dmax_;

  // The centre in the cell, and the boxes (unwrapped: box u of cell L) its
  // window covers along each axis.
  std::array<int, 3> whole{}, lo{}, hi{};
  Vec3f reduced{};
  for (int m = 0; m < 3; ++m) {
    const float w = std::floor(xo[m]);
    if (!(std::fabs(w) <= coordinate_limit)) return;
    whole[m] = static_cast<int>(w);
    reduced[m] = xo[m] - w;
    lo[m] = static_cast<int>(std::floor((static_cast<double>(reduced[m]) - window_[m]) * boxes_[m]));
    hi[m] = static_cast<int>(std::floor((static_cast<double>(reduced[m]) + window_[m]) * boxes_[m]));
  }
  const Vec3f centre = times(orth, reduced);

  // The image as the point-by-point search makes it, x1 = y + t with t the
  // centring translation plus a whole-cell shift of its shift range, and its
  // plane filter and distance as that search computes them.
  const auto image_at = [&](const Image& e, const std::array<int, 3>& shift, Vec3f& t, Vec3f& x1) {
    for (int m = 0; m < 3; ++m) {
      t[m] = e.c[m] + static_cast<float>(shift[m]);
      x1[m] = e.y[m] + t[m];
    }
  };

  candidates_.clear();
  std::array<int, 3> cell_shift{}, b{};
  for (int u0 = lo[0]; u0 <= hi[0]; ++u0) {
    cell_shift[0] = floor_div(u0, boxes_[0]);
    b[0] = u0 - cell_shift[0] * boxes_[0];
    for (int u1 = lo[1]; u1 <= hi[1]; ++u1) {
      cell_shift[1] = floor_div(u1, boxes_[1]);
      b[1] = u1 - cell_shift[1] * boxes_[1];
      for (int u2 = lo[2]; u2 <= hi[2]; ++u2) {
        cell_shift[2] = floor_div(u2, boxes_[2]);
        b[2] = u2 - cell_shift[2] * boxes_[2];
        const Vec3f lattice_shift{static_cast<float>(cell_shift[0]), static_cast<float>(cell_shift[1]),
                                  static_cast<float>(cell_shift[2])};
        const Vec3f s = times(orth, lattice_shift);
        const float ox = s[0] - centre[0], oy = s[1] - centre[1], oz = s[2] - centre[2];
        const int box = (b[0] * boxes_[1] + b[1]) * boxes_[2] + b[2];
        const int end = box_start_[static_cast<std::size_t>(box) + 1];
        for (int n = box_start_[static_cast<std::size_t>(box)]; n < end; ++n) {
          const auto nn = static_cast<std::size_t>(n);
          const float dx = cx_[nn] + ox, dy = cy_[nn] + oy, dz = cz_[nn] + oz;
          if (dx * dx + dy * dy + dz * dz > radius2_) continue;
          const Image& e = images_[nn];
          Candidate c;
          bool inside = true;
          for (int m = 0; m < 3 && inside; ++m) {
            c.shift[m] = cell_shift[m] + whole[m] - e.whole[m];
            int first = 0, last = 0;
            inside = shift_range(xo[m], e.y[m], dmax, rec[m], first, last) && c.shift[m] >= first &&
                     c.shift[m] <= last;
          }
          if (!inside) continue;
          Vec3f t{}, x1{};
          image_at(e, c.shift, t, x1);
          bool outside = false;
          for (int m = 0; m < 3; ++m)
            if (rec[m] > 0.0f && std::fabs(x1[m] - xo[m]) / rec[m] > dmax) outside = true;
          if (outside) continue;
          c.d = cartesian_length(orth, {x1[0] - xo[0], x1[1] - xo[1], x1[2] - xo[2]});
          if (c.d > dmax || c.d < nearest) continue;
          c.atom_op = (static_cast<std::uint64_t>(e.atom) << 32) | static_cast<std::uint32_t>(e.op);
          c.centring = e.centring;
          c.image = n;
          candidates_.push_back(c);
        }
      }
    }
  }

  // The order of the point-by-point search, then its duplicate filter: an
  // image within 0.001 of xo or of an image of the same point accepted before.
  std::sort(candidates_.begin(), candidates_.end(), [](const Candidate& p, const Candidate& q) {
    if (p.atom_op != q.atom_op) return p.atom_op < q.atom_op;
    for (int m = 0; m < 3; ++m)
      if (p.shift[m] != q.shift[m]) return p.shift[m] < q.shift[m];
    return p.centring < q.centring;
  });
  hits.reserve(candidates_.size());
  const auto box_of = [](const Vec3f& x) {
    return std::array<std::int64_t, 3>{static_cast<std::int64_t>(std::floor(static_cast<double>(x[0]) * 500.0)),
                                       static_cast<std::int64_t>(std::floor(static_cast<double>(x[1]) * 500.0)),
                                       static_cast<std::int64_t>(std::floor(static_cast<double>(x[2]) * 500.0))};
  };
  accepted_.clear();
  int current = 0;
  for (const Candidate& c : candidates_) {
    const Image& e = images_[static_cast<std::size_t>(c.image)];
    Neighbour_Hit h{e.atom, e.op, {}, {}, c.d};
    image_at(e, c.shift, h.t, h.x1);
    if (e.atom != current) {
      current = e.atom;
      accepted_.clear();
    }
    bool seen = fractional_gap(xo, h.x1) <= 0.001f;
    const std::array<std::int64_t, 3> box = box_of(h.x1);
    // The image's own box first: the images of a point on a special position
    // fall together there.
    const auto look = [&](std::int64_t i, std::int64_t j, std::int64_t k) {
      const auto [from, to] = accepted_.equal_range({box[0] + i, box[1] + j, box[2] + k});
      for (auto a = from; a != to && !seen; ++a) seen = fractional_gap(hits[a->second].x1, h.x1) <= 0.001f;
    };
    if (!seen) look(0, 0, 0);
    for (std::int64_t i = -1; i <= 1 && !seen; ++i)
      for (std::int64_t j = -1; j <= 1 && !seen; ++j)
        for (std::int64_t k = -1; k <= 1 && !seen; ++k)
          if (i != 0 || j != 0 || k != 0) look(i, j, k);
    if (seen) continue;
    accepted_.emplace(box, hits.size());
    hits.push_back(h);
  }
}

bool find_listable(Cell_Search& search, std::span<const Vec3f> centres, float dmax, float angle_limit,
                   std::vector<std::vector<Neighbour_Hit>>& hits) {
  hits.assign(centres.size(), {});
  const bool angles = angle_limit > 0.001f;
  long long distances = 0, pairs = 0;
  std::vector<Neighbour_Hit> found;
  for (std::size_t i = 0; i < centres.size(); ++i) {
    search.find(centres[i], found);
    distances += static_cast<long long>(found.size());
    if (angles) {
      long long within = 0;
      for (const Neighbour_Hit& h : found) within += h.d >= 0.001f && h.d <= angle_limit ? 1 : 0;
      pairs += within * (within - 1) / 2;
    }
    // Counted to the end, kept only while the listing stays readable.
    if (distances <= max_listed_distances && pairs <= max_listed_angles) hits[i] = std::move(found);
  }
  const auto refuse = [&](const std::string& what, float limit, long long count, long long most) {
    hits.clear();
    raise_error(err_geometry, err_geometry_text,
                " => The " + what + " limit" + limit_text(limit) + " would list " +
                    std::to_string(count) + " " + what + "s, more than the " + std::to_string(most) +
                    " a listing holds: give a smaller limit");
    return false;
  };
  if (distances > max_listed_distances) return refuse("distance", dmax, distances, max_listed_distances);
  if (pairs > max_listed_angles) return refuse("angle", angle_limit, pairs, max_listed_angles);
  return true;
}

}  // namespace tlvr::geometry::neighbour_search
