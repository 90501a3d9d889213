// What a space group does to one position: the site it is taken on, its
// stabiliser, its multiplicity in the cell, its orbit, the splitting of its
// orbit by a subgroup, and the orbit of a point given as a coordinate-triplet
// text.
//
// One rule decides the site of a position for all of them: a position whose
// coordinates lie within site_tolerance of a special position is taken as on
// it; or, for a position known to the allowances its file's digits give,
// within those allowances and the rounding of single precision, found
// once. A position beyond max_site_coordinate is on none. The stabiliser is
// the group of the operators that fix that special position, the
// multiplicity the number of operators over the stabiliser's order, and the
// orbit has one point for each coset of the stabiliser, so the three agree
// at any offset from the site.
#include <algorithm>  // min, max, sort, lower_bound
#include <array>
#include <cmath>  // fabs, nearbyint
#include <cstdint>
#include <limits>
#include <string>
#include <utility>  // pair, move
#include <vector>

#include "tlvr_crystallographic_symmetry.h"
#include "tlvr_crystallographic_symmetry_internal.h"
#include "tlvr_fixed_text.h"
#include "tlvr_math_general.h"  // modulo_lat
#include "tlvr_one_based.h"

namespace tlvr::crystallographic_symmetry {

namespace {

constexpr int max_stabilizer = 48;
// The rounding of an image in single precision, for coordinates of a few
// cells.
constexpr double rounding_slack = 2.0e-5;
// Two operators of one rotation are the same when their translations agree
// within this, modulo whole cells.
constexpr double same_translation = 2.0e-4;

using Vec3d = std::array<double, 3>;

int operator_count(const Group_Symmetry_Type& g) {
  return std::min<int>(g.Multiplicity, static_cast<int>(g.SymOp.size()));
}

// x + 10 less its floor. For y = x + 10 from 0 below 2^23 the truncation is
// the floor and exact, which spares the general floor in the orbit loops; y
// is never -0, being a sum with 10.
float fraction_of(float x) {
  const float y = x + 10.0f;
  const float whole = y >= 0.0f && y < 8388608.0f ? static_cast<float>(static_cast<int>(y)) : std::floor(y);
  return y - whole;
}

double off_integer(double w) { return std::fabs(w - std::nearbyint(w)); }

Vec3d in_double(const Vec3<float>& x) {
  return {static_cast<double>(x[0]), static_cast<double>(x[1]), static_cast<double>(x[2])};
}

// The product a b of two operators (b applied first) given by their
// rotations and translations.
void compose(const Mat3<int>& ra, const Vec3d& ta, const Mat3<int>& rb, const Vec3d& tb, Mat3<int>& r, Vec3d& t) {
  for (int i = 0; i < 3; ++i) {
    t[i] = ta[i];
    for (int k = 0; k < 3; ++k) r[i][k] = 0;
    for (int j = 0; j < 3; ++j) {
      t[i] += ra[i][j] * tb[j];
      for (int k = 0; k < 3; ++k) r[i][k] += ra[i][j] * rb[j][k];
    }
  }
}

Vec3d translation_of(const Seitz_Operator_Type& s) { return in_double(s.Translation); }

// Number of operators whose images build the orbit: modulo the centring, the
// operators after the first block give points already met.
int orbit_operator_count(const Group_Symmetry_Type& group, bool with_centring) {
  int n = operator_count(group);
  if (with_centring && group.Num_Latt > 1) n = std::min(n, group.Multiplicity / group.Num_Latt);
  return n;
}

// An operator of the group with the whole-cell shift that brings its image
// of a position nearest the position, as the affine map x -> r x + t (the
// shift in t).
struct Site_Operator {
  int op = 0;  // position in SymOp, from 0
  Mat3<int> r{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  Vec3d t{};
  Vec3<float> shift{};
};

// How far a position may be taken from where it is onto a special
// position, coordinate by coordinate, the rounding allowed beside it, and
// how near its site a position stays where it is.
struct Site_Bound {
  Vec3d allowance{};
  double slack = 0.0;
  Vec3d stays{};
};

// The one rule of the routines that take a position without its precision:
// a position on its site within the rounding of its own coordinates stays.
Site_Bound tolerance_bound(const Vec3<float>& x) {
  const double t = site_tolerance;
  const double rounding = 4.0 * std::numeric_limits<float>::epsilon() *
                          std::max({1.0, std::fabs(static_cast<double>(x[0])), std::fabs(static_cast<double>(x[1])),
                                    std::fabs(static_cast<double>(x[2]))});
  return {{t, t, t}, rounding_slack, {rounding, rounding, rounding}};
}

// The spacing of single-precision reals at v: a coordinate read into single
// precision lies within half of it of its digits, and the site it is
// compared with is held within half of it too.
double held_rounding(float v) {
  const float a = std::fabs(v);
  return static_cast<double>(std::nextafter(a, std::numeric_limits<float>::infinity())) - a;
}

// Whether the position is one whose site may be sought (a finite position
// within max_site_coordinate cells of the origin in every coordinate).
bool searchable(const Vec3<float>& x) {
  return std::fabs(x[0]) <= max_site_coordinate && std::fabs(x[1]) <= max_site_coordinate &&
         std::fabs(x[2]) <= max_site_coordinate;
}

// A translation of an operator as the fraction it stands for: within the
// rounding of single precision of a multiple of 1/48 (halves, thirds,
// quarters, sixths, eighths, twelfths, twenty-fourths), that multiple
// exactly; any other as it is held.
double exact_translation(float t) {
  const double held = t;
  const double multiple = std::nearbyint(held * 48.0) / 48.0;
  const double rounding = 2.0 * std::numeric_limits<float>::epsilon() * std::max(1.0, std::fabs(held));
  return std::fabs(held - multiple) <= rounding ? multiple : held;
}

// The operators that may fix a special position p within the bound of x,
// the identity first. One that fixes p moves x by (r - 1)(x - p), so
// coordinate i of its image lies within the sum over row i of |r - 1|
// times the allowance of each coordinate.
std::vector<Site_Operator> near_fixers(const Vec3<float>& x, const Group_Symmetry_Type& group, const Site_Bound& bound) {
  std::vector<Site_Operator> found(1);
  const Vec3d xd = in_double(x);
  const int n = operator_count(group);
  for (int k = 1; k < n; ++k) {
    const Seitz_Operator_Type& s = group.SymOp[static_cast<std::size_t>(k)];
    Site_Operator c{k, s.Rotation, {}, {}};
    bool near = true;
    for (int i = 0; i < 3 && near; ++i) {
      const double translation = exact_translation(s.Translation[i]);
      double y = translation;
      double spread = 0.0;
      for (int j = 0; j < 3; ++j) {
        y += s.Rotation[i][j] * xd[j];
        spread += std::fabs(static_cast<double>(s.Rotation[i][j] - (i == j ? 1 : 0))) * bound.allowance[j];
      }
      const double shift = std::nearbyint(xd[i] - y);
      c.t[i] = translation + shift;
      c.shift[i] = static_cast<float>(shift);
      near = std::fabs(y + shift - xd[i]) <= spread + bound.slack;
    }
    if (near) found.push_back(c);
  }
  return found;
}

// The near fixer that is the product a b, or -1 when it is none of them.
int product_among(const std::vector<Site_Operator>& fixers, const Site_Operator& a, const Site_Operator& b) {
  Mat3<int> r{};
  Vec3d t{};
  compose(a.r, a.t, b.r, b.t, r, t);
  for (std::size_t m = 0; m < fixers.size(); ++m) {
    const Site_Operator& f = fixers[m];
    if (f.r == r && std::fabs(f.t[0] - t[0]) <= same_translation && std::fabs(f.t[1] - t[1]) <= same_translation &&
        std::fabs(f.t[2] - t[2]) <= same_translation)
      return static_cast<int>(m);
  }
  return -1;
}

// The group the near fixers `generators` generate, as numbers of near fixers
// with the identity first; empty when a product is no near fixer (they fix
// no common point near the position).
std::vector<int> generated(const std::vector<Site_Operator>& fixers, const std::vector<int>& generators) {
  std::vector<int> members{0};
  std::vector<char> member(fixers.size(), 0);
  member[0] = 1;
  for (std::size_t e = 0; e < members.size(); ++e)
    for (int g : generators) {
      const int p = product_among(fixers, fixers[static_cast<std::size_t>(members[e])],
                                  fixers[static_cast<std::size_t>(g)]);
      if (p < 0) return {};
      if (member[static_cast<std::size_t>(p)]) continue;
      member[static_cast<std::size_t>(p)] = 1;
      members.push_back(p);
    }
  return members;
}

// The mean of the images of x under the members: the point of their common
// fixed set nearest x in every metric they keep, where x is placed.
Vec3d mean_image(const std::vector<Site_Operator>& fixers, const std::vector<int>& members, const Vec3d& x) {
  Vec3d sum{};
  for (int m : members) {
    const Site_Operator& f = fixers[static_cast<std::size_t>(m)];
    for (int i = 0; i < 3; ++i) sum[i] += f.r[i][0] * x[0] + f.r[i][1] * x[1] + f.r[i][2] * x[2] + f.t[i];
  }
  const double n = static_cast<double>(members.size());
  return {sum[0] / n, sum[1] / n, sum[2] / n};
}

double largest_component(const Vec3d& v) { return std::max({std::fabs(v[0]), std::fabs(v[1]), std::fabs(v[2])}); }

// How far the members would move x: the largest coordinate difference
// between x and the mean of its images under them. The members are
// isometries, so that mean is the point of their common fixed set nearest x
// in the crystal's own metric, the point x is placed at.
double offset_from_fixed_set(const std::vector<Site_Operator>& fixers, const std::vector<int>& members,
                             const Vec3d& x) {
  const Vec3d p = mean_image(fixers, members, x);
  return largest_component({x[0] - p[0], x[1] - p[1], x[2] - p[2]});
}

// Whether the members move x onto their fixed set by no more than the
// bound allows each coordinate.
bool placed_within(const std::vector<Site_Operator>& fixers, const std::vector<int>& members, const Vec3d& x,
                   const Site_Bound& bound) {
  const Vec3d p = mean_image(fixers, members, x);
  for (int i = 0; i < 3; ++i)
    if (std::fabs(x[i] - p[i]) > bound.allowance[i] + bound.slack) return false;
  return true;
}

// The site of a position: the special position it is taken on (the
// position itself where there is none) and the operators that fix it, the
// identity first, then by their whole-cell shift (each component from -1 up,
// the first slowest) and their place in the group.
struct Site {
  Vec3<float> position{};
  std::vector<Site_Operator> stabilizer;
};

// The largest group of near fixers that moves x by at most the bound in
// each coordinate onto their common fixed set, built from the near fixers
// one by one, each taken when the group it makes with the ones taken still
// does, the one that alone moves x least first; x is placed at the mean of
// its images under that group.
Site nearest_site(const Vec3<float>& x, const Group_Symmetry_Type& group, const Site_Bound& bound) {
  std::vector<Site_Operator> fixers = near_fixers(x, group, bound);
  if (fixers.size() == 1) return {x, std::move(fixers)};
  const Vec3d xd = in_double(x);
  struct Ranked {
    double offset;
    int fixer;
  };
  std::vector<Ranked> ranked;
  for (int m = 1; m < static_cast<int>(fixers.size()); ++m) {
    const std::vector<int> alone = generated(fixers, {m});
    if (!alone.empty()) ranked.push_back({offset_from_fixed_set(fixers, alone, xd), m});
  }
  std::sort(ranked.begin(), ranked.end(), [](const Ranked& a, const Ranked& b) {
    return a.offset != b.offset ? a.offset < b.offset : a.fixer < b.fixer;
  });
  std::vector<int> generators;
  std::vector<int> members{0};
  std::vector<char> member(fixers.size(), 0);
  member[0] = 1;
  for (bool grown = true; grown;) {
    grown = false;
    for (const Ranked& r : ranked) {
      if (member[static_cast<std::size_t>(r.fixer)]) continue;
      std::vector<int> trial = generators;
      trial.push_back(r.fixer);
      std::vector<int> larger = generated(fixers, trial);
      if (larger.empty() || !placed_within(fixers, larger, xd, bound)) continue;
      generators = std::move(trial);
      members = std::move(larger);
      for (int m : members) member[static_cast<std::size_t>(m)] = 1;
      grown = true;
    }
  }
  Site site{x, {}};
  if (members.size() > 1) {
    // A position on its site within the bound's rounding of its own
    // coordinates stays as it is, so that placing a placed position changes
    // nothing; any other is placed, and said by the caller.
    const Vec3d p = mean_image(fixers, members, xd);
    bool stays = true;
    for (int i = 0; i < 3; ++i) stays = stays && std::fabs(p[i] - xd[i]) <= bound.stays[i];
    if (!stays) site.position = {static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2])};
  }
  for (int m : members) site.stabilizer.push_back(fixers[static_cast<std::size_t>(m)]);
  std::sort(site.stabilizer.begin() + 1, site.stabilizer.end(), [](const Site_Operator& a, const Site_Operator& b) {
    return a.shift != b.shift ? a.shift < b.shift : a.op < b.op;
  });
  return site;
}

// The site of x, taken again from the special position found until it
// stays: the position it gives is then its own site, so that a position
// once placed on its site keeps that site.
Site site_of(const Vec3<float>& x, const Group_Symmetry_Type& group) {
  if (!searchable(x)) return {x, std::vector<Site_Operator>(1)};
  Site site = nearest_site(x, group, tolerance_bound(x));
  for (int pass = 0; pass < 4 && site.stabilizer.size() > 1; ++pass) {
    Site again = nearest_site(site.position, group, tolerance_bound(site.position));
    const bool same = again.position == site.position && again.stabilizer.size() == site.stabilizer.size();
    site = std::move(again);
    if (same) break;
  }
  return site;
}

// The operators of a group by rotation, to find the one a product is.
class Operator_Table {
 public:
  Operator_Table(const Group_Symmetry_Type& group, bool with_centring) : group_(group) {
    const int n = operator_count(group);
    by_rotation_.reserve(static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k) by_rotation_.emplace_back(group.SymOp[static_cast<std::size_t>(k)].Rotation, k);
    std::sort(by_rotation_.begin(), by_rotation_.end());
    centring_.push_back({0.0, 0.0, 0.0});
    if (with_centring)
      for (int l = 1; l < std::min<int>(group.Num_Latt, static_cast<int>(group.Latt_trans.size())); ++l)
        centring_.push_back(in_double(group.Latt_trans[static_cast<std::size_t>(l)]));
  }
  // The first operator (from 0) of rotation r whose translation equals t
  // modulo whole cells and the centring vectors taken, or -1.
  int find(const Mat3<int>& r, const Vec3d& t) const {
    auto at = std::lower_bound(by_rotation_.begin(), by_rotation_.end(), std::pair<Mat3<int>, int>(r, -1));
    for (; at != by_rotation_.end() && at->first == r; ++at) {
      const Vec3<float>& u = group_.SymOp[static_cast<std::size_t>(at->second)].Translation;
      for (const Vec3d& c : centring_)
        if (off_integer(u[0] - t[0] - c[0]) <= same_translation && off_integer(u[1] - t[1] - c[1]) <= same_translation &&
            off_integer(u[2] - t[2] - c[2]) <= same_translation)
          return at->second;
    }
    return -1;
  }

 private:
  const Group_Symmetry_Type& group_;
  std::vector<std::pair<Mat3<int>, int>> by_rotation_;
  std::vector<Vec3d> centring_;
};

// The orbit of x on its site: column 1 x, then the image of x under the
// first operator of each further coset of the site's stabilizer (with
// centring, of the stabilizer and the centring translations), in the order
// of the operators; makers numbers the operator of each point (from 1) and
// point_of, when asked for, gives for each of the first operators the point
// (from 0) it maps the site onto, -1 for one no coset holds.
void orbit_on_site(const Vec3<float>& x, const Group_Symmetry_Type& group, const Site& site, bool with_centring,
                   std::vector<Vec3<float>>& orbit, std::vector<int>* makers, std::vector<int>* point_of = nullptr) {
  const int n = orbit_operator_count(group, with_centring);
  orbit.assign(1, x);
  if (makers) makers->assign(1, 1);
  if (point_of) point_of->assign(static_cast<std::size_t>(std::max(n, 1)), -1);
  if (n < 1) return;
  if (site.stabilizer.size() == 1 && !point_of) {
    // No two images of a position off every special position coincide.
    for (int k = 1; k < n; ++k) {
      orbit.push_back(math_general::modulo_lat(applyso(group.SymOp[static_cast<std::size_t>(k)], x)));
      if (makers) makers->push_back(k + 1);
    }
    return;
  }
  const Operator_Table table(group, with_centring);
  std::vector<int> point(static_cast<std::size_t>(n), -1);
  for (int k = 0; k < n; ++k) {
    if (point[static_cast<std::size_t>(k)] >= 0) continue;
    const int here = k == 0 ? 0 : static_cast<int>(orbit.size());
    if (k > 0) {
      orbit.push_back(math_general::modulo_lat(applyso(group.SymOp[static_cast<std::size_t>(k)], x)));
      if (makers) makers->push_back(k + 1);
    }
    point[static_cast<std::size_t>(k)] = here;
    const Seitz_Operator_Type& g = group.SymOp[static_cast<std::size_t>(k)];
    for (const Site_Operator& h : site.stabilizer) {
      Mat3<int> r{};
      Vec3d t{};
      compose(g.Rotation, translation_of(g), h.r, h.t, r, t);
      const int m = table.find(r, t);
      if (m >= 0 && m < n && point[static_cast<std::size_t>(m)] < 0) point[static_cast<std::size_t>(m)] = here;
    }
  }
  if (point_of) *point_of = std::move(point);
}

// The last of the kept operators of each rotation key, in an open-addressed
// table of at least twice as many slots as operators can be kept; slots of
// an earlier orbit are told apart by their stamp, so a new orbit clears
// nothing.
class Key_Chains {
 public:
  void start(std::size_t capacity) {
    std::size_t size = 64;
    while (size < 2 * (capacity + 1)) size *= 2;
    if (size > slots_.size()) {
      slots_.assign(size, Slot{});
      stamp_ = 0;
    }
    if (++stamp_ == 0) {
      for (Slot& s : slots_) s.stamp = 0;
      stamp_ = 1;
    }
  }
  // The last operator filed under key, or -1.
  int last(std::int64_t key) const {
    const Slot& s = slots_[find(key)];
    return s.stamp == stamp_ ? s.last : -1;
  }
  // Files operator e under key and gives the one filed before it, or -1.
  int link(std::int64_t key, int e) {
    Slot& s = slots_[find(key)];
    const int before = s.stamp == stamp_ ? s.last : -1;
    s = Slot{key, e, stamp_};
    return before;
  }

 private:
  struct Slot {
    std::int64_t key = 0;
    int last = -1;
    unsigned stamp = 0;
  };
  // The slot of key, or the free slot where it goes.
  std::size_t find(std::int64_t key) const {
    const std::size_t mask = slots_.size() - 1;
    std::size_t h = static_cast<std::size_t>((static_cast<std::uint64_t>(key) * 0x9E3779B97F4A7C15u) >> 40) & mask;
    while (slots_[h].stamp == stamp_ && slots_[h].key != key) h = (h + 1) & mask;
    return h;
  }
  std::vector<Slot> slots_;
  unsigned stamp_ = 0;
};


}  // namespace

Vec3<float> get_site_position(const Vec3<float>& x, const Group_Symmetry_Type& group) {
  return site_of(x, group).position;
}

namespace {

// The rounding of an image of a position, computed in double precision
// from the translations as the fractions they stand for (exact_translation).
constexpr double image_rounding = 1.0e-12;

// The bound of a position known to within `allowance` in each coordinate:
// that allowance and the half spacing of single precision by which the
// coordinate read may lie from its digits, and never less than the spacing
// itself, the precision the coordinate is held in (a position placed on a
// site is held within half of it of the site, in each coordinate it
// shares); with the rounding of the images beside. With `digits_alone`,
// the allowance alone.
Site_Bound allowance_bound(const Vec3<float>& x, const Vec3<double>& allowance, bool digits_alone = false) {
  Site_Bound bound{{}, image_rounding, {}};
  for (std::size_t k = 0; k < 3; ++k) {
    const double held = held_rounding(x[k]);
    const double given = std::max(allowance[k], 0.0);
    bound.allowance[k] = digits_alone ? given : std::max(given + 0.5 * held, held);
    bound.stays[k] = held;
  }
  return bound;
}

// The site of x within the allowances of its coordinates, as
// allowance_bound gives them, found once; a position beyond
// max_site_coordinate is on none.
Site site_within_allowance(const Vec3<float>& x, const Group_Symmetry_Type& group, const Vec3<double>& allowance) {
  if (!searchable(x)) return {x, std::vector<Site_Operator>(1)};
  return nearest_site(x, group, allowance_bound(x, allowance));
}

}  // namespace

Site_Within site_within(const Vec3<float>& x, const Group_Symmetry_Type& group, const Vec3<double>& allowance) {
  if (operator_count(group) < 1) return {x, 1};
  const Site site = site_within_allowance(x, group, allowance);
  Site_Within within{site.position, operator_count(group) / static_cast<int>(site.stabilizer.size())};
  // An allowance below the precision the coordinate is held in: the site
  // of that precision, and whether the digits alone would give another.
  bool finer = false;
  for (std::size_t k = 0; k < 3; ++k) finer = finer || std::max(allowance[k], 0.0) < held_rounding(x[k]);
  if (finer && searchable(x)) {
    const Site alone = nearest_site(x, group, allowance_bound(x, allowance, true));
    within.held_precision_decides = alone.stabilizer.size() != site.stabilizer.size();
  }
  return within;
}

void get_orbit(const Vec3<float>& x, const Group_Symmetry_Type& group, const Vec3<double>& allowance, int& mult,
               std::vector<Vec3<float>>& orbit, std::vector<int>* op_index, bool primitive, bool centred_box) {
  orbit_on_site(x, group, site_within_allowance(x, group, allowance), primitive, orbit, op_index);
  mult = static_cast<int>(orbit.size());
  if (centred_box)
    for (auto& p : orbit)
      for (float& c : p)
        if (c >= 0.5f) c -= 1.0f;
}

void get_orbit(const Vec3<float>& x, const Group_Symmetry_Type& group, int& mult, std::vector<Vec3<float>>& orbit,
               std::vector<int>* op_index, bool primitive, bool centred_box) {
  orbit_on_site(x, group, site_of(x, group), primitive, orbit, op_index);
  mult = static_cast<int>(orbit.size());
  if (centred_box)
    for (auto& p : orbit)
      for (float& c : p)
        if (c >= 0.5f) c -= 1.0f;
}

void get_stabilizer(const Vec3<float>& x, const Group_Symmetry_Type& group, int& order, std::vector<int>& op_index,
                    std::vector<Vec3<float>>& lattice_shift) {
  op_index.assign(std::max<std::size_t>(op_index.size(), max_stabilizer), 0);
  lattice_shift.assign(std::max<std::size_t>(lattice_shift.size(), max_stabilizer), {0.0f, 0.0f, 0.0f});
  const Site site = site_of(x, group);
  order = 0;
  for (const Site_Operator& s : site.stabilizer) {
    if (order >= static_cast<int>(op_index.size())) break;
    op_index[static_cast<std::size_t>(order)] = s.op + 1;
    lattice_shift[static_cast<std::size_t>(order)] = s.shift;
    ++order;
  }
}

int get_multip_pos(const Vec3<float>& x, const Group_Symmetry_Type& group) {
  return operator_count(group) / static_cast<int>(site_of(x, group).stabilizer.size());
}

float get_occ_site(const Vec3<float>& x, const Group_Symmetry_Type& group) {
  if (group.Multiplicity <= 0) return 0.0f;
  return static_cast<float>(get_multip_pos(x, group)) / static_cast<float>(group.Multiplicity);
}

void get_suborbits(const Vec3<float>& x, const Group_Symmetry_Type& group, std::span<const int> sub_ops, int& mult,
                   std::vector<Vec3<float>>& orbit, std::vector<int>& sub_index, bool conventional) {
  const bool with_centring = !conventional;
  std::vector<int> makers, point_of;
  orbit_on_site(x, group, site_of(x, group), with_centring, orbit, &makers, &point_of);
  mult = static_cast<int>(orbit.size());
  sub_index.assign(std::max(sub_index.size(), orbit.size()), 0);
  const int n = operator_count(group);
  const Operator_Table table(group, with_centring);
  int s = 1;
  for (int i = 0; i < mult; ++i) {
    if (sub_index[static_cast<std::size_t>(i)] != 0) continue;
    const Seitz_Operator_Type& g = group.SymOp[static_cast<std::size_t>(makers[static_cast<std::size_t>(i)] - 1)];
    for (int u : sub_ops) {
      if (u == 0) break;
      if (u < 1 || u > n) continue;
      const Seitz_Operator_Type& h = group.SymOp[static_cast<std::size_t>(u - 1)];
      Mat3<int> r{};
      Vec3d t{};
      compose(h.Rotation, translation_of(h), g.Rotation, translation_of(g), r, t);
      const int m = table.find(r, t);
      if (m < 0 || m >= static_cast<int>(point_of.size())) continue;
      const int j = point_of[static_cast<std::size_t>(m)];
      if (j >= 0 && sub_index[static_cast<std::size_t>(j)] == 0) sub_index[static_cast<std::size_t>(j)] = s;
    }
    ++s;
  }
}

void wyckoff_orbit(const Group_Symmetry_Type& group, std::string_view position, int& count,
                   std::vector<std::string>& orbit) {
  if (orbit.empty()) orbit.resize(max_orbit_points);
  // The entries after the last point are left blank; those up to it are
  // written over.
  const auto blank_from = [&orbit](int first) {
    for (std::size_t e = static_cast<std::size_t>(first); e < orbit.size(); ++e)
      if (!orbit[e].empty()) orbit[e].clear();
  };
  count = 0;
  if (text::trimmed(position).empty()) {
    blank_from(0);
    return;
  }
  count = 1;
  orbit[0].assign(text::cut_to(text::stripped(position), orbit_text_width));
  Mat3<int> r0{};
  Vec3<float> t0{};
  read_xsym(position, 1, r0, t0, false);
  init_err_symm();
  const int nlatt = std::max(1, std::min<int>(group.Num_Latt, static_cast<int>(group.Latt_trans.size())));
  const int k_max = std::min<int>(group.Multiplicity / std::max(group.Num_Latt, 1), static_cast<int>(group.SymOp.size()));
  // Equal texts need equal rotations and translations within the last
  // written digit, so each kept text also keeps its operator: a candidate
  // whose operator is near none of them is new without writing its text, and
  // a near one is written and compared as text.
  // Equal rotations have equal keys (integer entries within -64..63 packed,
  // any other rotation the key -1), so only kept operators of the same key
  // are compared, and of those only the ones of key -1 entry by entry.
  struct Kept_Operator {
    Mat3<int> r;
    Vec3<float> u;
    std::int64_t key;
    int previous = -1;  // the kept operator of the same key before this one
  };
  // The key of a rotation: its entries shifted to 0..127 packed in base 128
  // when all lie within -64..63 (the sum stays below 2^63), else -1.
  // Written out entry by entry, the nine shifts are independent.
  const auto key_of = [](const Mat3<int>& r) -> std::int64_t {
    // v + 64 outside 0..127 sets bits above the seventh.
    const auto shifted = [](int v) { return static_cast<std::uint64_t>(static_cast<unsigned>(v) + 64u); };
    const std::uint64_t s0 = shifted(r[0][0]), s1 = shifted(r[0][1]), s2 = shifted(r[0][2]);
    const std::uint64_t s3 = shifted(r[1][0]), s4 = shifted(r[1][1]), s5 = shifted(r[1][2]);
    const std::uint64_t s6 = shifted(r[2][0]), s7 = shifted(r[2][1]), s8 = shifted(r[2][2]);
    if (((s0 | s1 | s2 | s3 | s4 | s5 | s6 | s7 | s8) >> 7) != 0) return -1;
    return static_cast<std::int64_t>((s0 << 56) | (s1 << 49) | (s2 << 42) | (s3 << 35) | (s4 << 28) | (s5 << 21) |
                                     (s6 << 14) | (s7 << 7) | s8);
  };
  const auto as_real = [](const Mat3<int>& r) {
    Mat3<float> f{};
    for (int a = 0; a < 3; ++a)
      for (int b = 0; b < 3; ++b) f[a][b] = static_cast<float>(r[a][b]);
    return f;
  };
  // The kept operators live as long as the thread, so that a call allocates
  // nothing for them once their storage has grown.
  thread_local std::vector<Kept_Operator> kept;
  thread_local Key_Chains chains;
  kept.clear();
  // At most one operator per image is kept.
  chains.start(std::min<std::size_t>(orbit.size(), static_cast<std::size_t>(std::max(k_max, 1))));
  const auto keep = [&](const Mat3<int>& r, const Vec3<float>& u, std::int64_t key) {
    const int e = static_cast<int>(kept.size());
    kept.push_back({r, u, key, chains.link(key, e)});
  };
  keep(r0, t0, key_of(r0));
  // Rotations of key -1 are compared as the reals the texts are written from.
  const auto near = [&](const Kept_Operator& k, const Mat3<int>& r, const Vec3<float>& u) {
    if (k.key < 0 && as_real(k.r) != as_real(r)) return false;
    for (int a = 0; a < 3; ++a)
      if (!(std::fabs(k.u[a] - u[a]) <= 1.0e-3f)) return false;
    return true;
  };
  // The text is a function of the operator alone, so an operator equal to a
  // kept one has its text without writing it; the first keeps the position
  // as given, compared once with the text its operator writes. written
  // receives the text of the operator when it had to be written.
  const auto same = [](const Kept_Operator& k, const Vec3<float>& u) {
    return k.u[0] == u[0] && k.u[1] == u[1] && k.u[2] == u[2];
  };
  // The texts written for comparison keep their storage from call to call.
  thread_local std::string first_written, text, centred_text;
  bool first_is_written = false;
  // Whether some kept operator makes the same text; the kept operators of
  // the key are those on its chain.
  auto present = [&](const Mat3<int>& r, std::int64_t key, const Vec3<float>& u, std::string& written) {
    for (int e = chains.last(key); e >= 0; e = kept[static_cast<std::size_t>(e)].previous) {
      const Kept_Operator& k = kept[static_cast<std::size_t>(e)];
      // An operator the same as a kept one is near it.
      const bool as_kept = key >= 0 && same(k, u);
      if (!as_kept && !near(k, r, u)) continue;
      if (as_kept) {
        if (e > 0) return true;
        if (!first_is_written) {
          detail::write_symsymbr(as_real(k.r), k.u, orbit_text_width, first_written);
          first_is_written = true;
        }
        if (text::blank_padded_equal(orbit[0], first_written)) return true;
        continue;
      }
      if (written.empty()) detail::write_symsymbr(as_real(r), u, orbit_text_width, written);
      if (text::blank_padded_equal(orbit[static_cast<std::size_t>(e)], written)) return true;
    }
    return false;
  };
  // The rotation of an image is R r0; a special position has few non-zero
  // entries in r0, and only those add to the product.
  struct Entry {
    int c, b, value;
  };
  std::array<Entry, 9> entries{};
  int n_entries = 0;
  for (int c = 0; c < 3; ++c)
    for (int b = 0; b < 3; ++b)
      if (r0[c][b] != 0) entries[static_cast<std::size_t>(n_entries++)] = {c, b, r0[c][b]};
  for (int j = 2; j <= k_max; ++j) {
    const auto& s = group.SymOp[zero_based(j)];
    Mat3<int> r{};
    for (int e = 0; e < n_entries; ++e) {
      const Entry& x = entries[static_cast<std::size_t>(e)];
      for (int a = 0; a < 3; ++a) r[a][x.b] += s.Rotation[a][x.c] * x.value;
    }
    Vec3<float> u{};
    for (int a = 0; a < 3; ++a) {
      const auto& row = s.Rotation[a];
      u[a] = fraction_of(static_cast<float>(row[0]) * t0[0] + static_cast<float>(row[1]) * t0[1] +
                         static_cast<float>(row[2]) * t0[2] + s.Translation[a]);
    }
    const std::int64_t key = key_of(r);
    text.clear();
    if (present(r, key, u, text)) continue;
    bool centred_copy = false;
    for (int v = 1; v < nlatt && !centred_copy; ++v) {
      Vec3<float> w{};
      for (int a = 0; a < 3; ++a) w[a] = fraction_of(u[a] + group.Latt_trans[v][a]);
      centred_text.clear();
      centred_copy = present(r, key, w, centred_text);
    }
    if (centred_copy) continue;
    if (count >= static_cast<int>(orbit.size())) break;
    // Only a kept image needs its text, written in its place.
    std::string& point = orbit[static_cast<std::size_t>(count++)];
    if (text.empty())
      detail::write_symsymbr(as_real(r), u, orbit_text_width, point);
    else
      point.swap(text);
    keep(r, u, key);
  }
  blank_from(count);
}

}  // namespace tlvr::crystallographic_symmetry
