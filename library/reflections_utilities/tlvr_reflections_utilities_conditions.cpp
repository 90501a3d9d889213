// Reports of the reflection conditions of a group: integral conditions of
// centred lattices, zonal conditions of glide planes and serial conditions of
// the rows h00, 0k0 and 00l, each found by asking the absence test about the
// reflections that would violate it. The conditions are chosen by what the
// group's operators are (its crystal system, the elements that leave a row
// as it is), never by how the group was built or named, so that one group
// has one report. The report is made as lines in memory.
#include <algorithm>  // all_of, find, sort
#include <array>
#include <cmath>      // fabs, floor, round
#include <cstdlib>    // abs
#include <functional>
#include <numeric>    // gcd, lcm
#include <set>
#include <string>
#include <utility>    // pair
#include <vector>

#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_math_3d.h"  // determ_a_i
#include "tlvr_reflections_utilities.h"
#include "tlvr_string_utilities.h"  // frac_trans_2dig

namespace tlvr::reflections_utilities {

namespace {

constexpr int index_range = 6;  // every free index runs from -6 to 6

// The 58 texts, numbered 1 to 58.
constexpr std::array<std::string_view, num_cond_texts> condition_texts{
    "(h k l)    h+k=2n : xy0 centred face (C)",
    "(h k l)    k+l=2n : 0yz centred face (A)",
    "(h k l)    h+l=2n : x0z centred face (B)",
    "(h k l)  h+k+l=2n : body centred (I)",
    "(h k l)  h,k,l same parity: all-face centred (F)",
    "(h k l) -h+k+l=3n : rhombohedrally centred (R)",
    "(  0  k  l)     k=2n : (100) glide plane with b/2 translation (b)",
    "(  0  k  l)     l=2n : (100) glide plane with c/2 translation (c)",
    "(  0  k  l)   k+l=2n : (100) glide plane with b/2 + c/2 translations (n)",
    "(  0  k  l)   k+l=4n : (100) glide plane with b/4 +- c/4 translations (d)",
    "(  h  0  l)     h=2n : (010) glide plane with a/2 translation (a)",
    "(  h  0  l)     l=2n : (010) glide plane with c/2 translation (c)",
    "(  h  0  l)   l+h=2n : (010) glide plane with c/2 + a/2 translations (n)",
    "(  h  0  l)   l+h=4n : (010) glide plane with c/4 +- a/4 translations (d)",
    "(  h  k  0)     h=2n : (001) glide plane with a/2 translation (a)",
    "(  h  k  0)     k=2n : (001) glide plane with b/2 translation (b)",
    "(  h  k  0)   h+k=2n : (001) glide plane with a/2 + b/2 translations (n)",
    "(  h  k  0)   h+k=4n : (001) glide plane with a/4 +- b/4 translations (d)",
    "(  h  -h   0 l) l=2n : (11-20) glide plane with c/2 translation (c)",
    "(  0   k  -k l) l=2n : (-2110) glide plane with c/2 translation (c)",
    "( -h   0   h l) l=2n : (1-210) glide plane with c/2 translation (c)",
    "(  h   h -2h l) l=2n : (1-100) glide plane with c/2 translation (c)",
    "(-2h   h   h l) l=2n : (01-10) glide plane with c/2 translation (c)",
    "(  h -2h   h l) l=2n : (-1010) glide plane with c/2 translation (c)",
    "(  h  h  l)     l=2n : (1-10) glide plane with c/2 translation (c,n)",
    "(  h  k  k)     h=2n : (01-1) glide plane with a/2 translation (a,n)",
    "(  h  k  h)     k=2n : (-101) glide plane with b/2 translation (b,n)",
    "(  h  h  l)     l=2n : (1-10) glide plane with c/2 translation (c,n)",
    "(  h  h  l)  2h+l=4n : (1-10) glide plane with a/4 +- b/4 +- c/4 translation (d)",
    "(  h -h  l)     l=2n : (110)  glide plane with c/2 translation (c,n)",
    "(  h -h  l)  2h+l=4n : (110)  glide plane with a/4 +- b/4 +- c/4 translation (d)",
    "(  h  k  k)     h=2n : (01-1) glide plane with a/2 translation (a,n)",
    "(  h  k  k)  2k+h=4n : (01-1) glide plane with +-a/4 + b/4 +- c/4 translation(d)",
    "(  h  k -k)     h=2n : (011)  glide plane with a/2 translation (a,n)",
    "(  h  k -k)  2k+h=4n : (011)  glide plane with +-a/4 + b/4 +- c/4 translation(d)",
    "(  h  k  h)     k=2n : (-101) glide plane with b/2 translation (b,n)",
    "(  h  k  h)  2h+k=4n : (-101) glide plane with +-a/4 +- b/4 + c/4 translation(d)",
    "( -h  k  h)     k=2n : (101)  glide plane with b/2 translation (b,n)",
    "( -h  k  h)  2h+k=4n : (101)  glide plane with +-a/4 +- b/4 + c/4 translation(d)",
    "(h 0 0)      h=2n : screw axis // [100] with  a/2 translation (21)",
    "(h 0 0)      h=2n : screw axis // [100] with 2a/4 translation (42)",
    "(h 0 0)      h=4n : screw axis // [100] with  a/4 translation (41)",
    "(h 0 0)      h=4n : screw axis // [100] with 3a/4 translation (43)",
    "(0 k 0)      k=2n : screw axis // [010] with  b/2 translation (21)",
    "(0 k 0)      k=2n : screw axis // [010] with 2b/4 translation (42)",
    "(0 k 0)      k=4n : screw axis // [010] with  b/4 translation (41)",
    "(0 k 0)      k=4n : screw axis // [010] with 3b/4 translation (43)",
    "(0 0 l)      l=2n : screw axis // [00l] with  c/2 translation (21)",
    "(0 0 l)      l=2n : screw axis // [00l] with 2c/4 translation (42)",
    "(0 0 l)      l=4n : screw axis // [00l] with  c/4 translation (41)",
    "(0 0 l)      l=4n : screw axis // [00l] with 3c/4 translation (43)",
    "(0 0 0 l)    l=2n : screw axis // [00l] axis with 3c/6 translation (63)",
    "(0 0 0 l)    l=3n : screw axis // [00l] axis with  c/3 translation (31)",
    "(0 0 0 l)    l=3n : screw axis // [00l] axis with 2c/3 translation (32)",
    "(0 0 0 l)    l=3n : screw axis // [00l] axis with 2c/6 translation (62)",
    "(0 0 0 l)    l=3n : screw axis // [00l] axis with 4c/6 translation (64)",
    "(0 0 0 l)    l=6n : screw axis // [00l] axis with  c/6 translation (61)",
    "(0 0 0 l)    l=6n : screw axis // [00l] axis with 5c/6 translation (65)",
};

bool odd(int n) { return n % 2 != 0; }
bool not_multiple(int n, int m) { return n % m != 0; }

// Which groups a condition is tested for.
enum Tested_For : unsigned {
  every = 0, mono = 1, ortho = 2, tetra = 4, cubic = 8, hex_family = 16, laue_6m = 32
};

// The crystal system of the group's operators (the codes 1 to 7 of
// Crystal_System_Names), found from its proper rotations: the same for the
// group however it was built and on whatever axes, where the record's own
// texts may name the setting it was built in.
int system_of_operators(const Group_Symmetry_Type& spg) {
  using crystallographic_symmetry::Mat3;
  std::vector<Mat3<int>> proper;
  for (const Seitz_Operator_Type& op : spg.SymOp) {
    Mat3<int> r = op.Rotation;
    if (math_3d::determ_a_i(r) < 0)
      for (auto& row : r)
        for (int& e : row) e = -e;
    if (std::find(proper.begin(), proper.end(), r) == proper.end()) proper.push_back(r);
  }
  int code = 1;
  char letter = ' ';
  crystallographic_symmetry::get_crystal_system_r_op(proper, code, letter);
  const bool failed = crystallographic_symmetry::symm_error;
  crystallographic_symmetry::init_err_symm();
  return failed ? 1 : code;
}

bool tested(int system, unsigned mask) {
  if (mask == every) return true;
  if ((mask & mono) && system == 2) return true;
  if ((mask & ortho) && system == 3) return true;
  if ((mask & tetra) && system == 4) return true;
  if ((mask & cubic) && system == 7) return true;
  if (mask & hex_family) {
    const bool family = system == 5 || system == 6;
    if (!(mask & laue_6m)) return family;
    return system == 6;  // Laue class 6/m or 6/mmm: a six-fold rotation
  }
  return false;
}

// A condition holds when every violator of the set is absent.
bool holds(const Group_Symmetry_Type& spg, const std::vector<Vec3<int>>& violators) {
  for (const Vec3<int>& h : violators)
    if (!hkl_absenti(h, spg)) return false;
  return true;
}

// A plane of reflections, a u + b v for whole a and b; its free indices
// are a and b.
struct Zone {
  Vec3<int> u, v;
};
using Rule = std::function<bool(int, int)>;
// A test of a reflection: true when a condition makes it absent.
using Absence = std::function<bool(const Vec3<int>&)>;

Vec3<int> cross(const Vec3<int>& a, const Vec3<int>& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
int dot(const Vec3<int>& a, const Vec3<int>& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

Vec3<int> member(const Zone& z, int a, int b) {
  return {a * z.u[0] + b * z.v[0], a * z.u[1] + b * z.v[1], a * z.u[2] + b * z.v[2]};
}

// The free indices of a reflection of the zone; false when it is none.
bool free_indices(const Zone& z, const Vec3<int>& h, int& a, int& b) {
  const Vec3<int> w = cross(z.u, z.v);
  const int ww = dot(w, w);
  if (ww == 0 || dot(h, w) != 0) return false;
  const int an = dot(cross(h, z.v), w), bn = dot(cross(z.u, h), w);
  if (an % ww != 0 || bn % ww != 0) return false;
  a = an / ww;
  b = bn / ww;
  return true;
}

std::vector<Vec3<int>> zone_violators(const Zone& zone, const Rule& violates) {
  std::vector<Vec3<int>> v;
  for (int a = -index_range; a <= index_range; ++a)
    for (int b = -index_range; b <= index_range; ++b) {
      const Vec3<int> h = member(zone, a, b);
      if (h != Vec3<int>{0, 0, 0} && violates(a, b)) v.push_back(h);
    }
  return v;
}

std::string condition_line(int number) {
  return fortran_io::fmt("(5X,'#',I2,': ',A)", number, text::pad_to(condition_texts[number - 1], cond_text_width));
}

// A condition that no numbered text states, in the column of the texts.
std::string unnumbered_line(std::string_view text) { return std::string(10, ' ') + std::string(text); }

void section_header(std::vector<std::string>& lines, std::string_view title, std::size_t dashes) {
  lines.push_back(fortran_io::list_record(" "));
  lines.push_back(fortran_io::list_record(title));
  lines.push_back(fortran_io::list_record(std::string(dashes, '-')));
  lines.push_back(fortran_io::list_record(" "));
}

using Full = std::function<bool(int, int, int)>;

// The reflections the integral conditions 1 to 6 make absent.
const std::array<Full, 6>& integral_rules() {
  static const std::array<Full, 6> rules{
      [](int h, int k, int) { return odd(h + k); },
      [](int, int k, int l) { return odd(k + l); },
      [](int h, int, int l) { return odd(h + l); },
      [](int h, int k, int l) { return odd(h + k + l); },
      [](int h, int k, int l) { return odd(h + k) || odd(k + l); },
      [](int h, int k, int l) { return not_multiple(-h + k + l, 3); },
  };
  return rules;
}

// The integral conditions that hold, by their numbers.
std::vector<int> integral_conditions_held(const Group_Symmetry_Type& spg) {
  std::vector<int> held;
  for (int c = 0; c < 6; ++c) {
    std::vector<Vec3<int>> v;
    for (int h = -index_range; h <= index_range; ++h)
      for (int k = -index_range; k <= index_range; ++k)
        for (int l = -index_range; l <= index_range; ++l)
          if (integral_rules()[static_cast<std::size_t>(c)](h, k, l)) v.push_back({h, k, l});
    if (holds(spg, v)) held.push_back(c + 1);
  }
  return held;
}

struct Zonal_Condition {
  int number;
  Zone zone;
  Rule violates;
  unsigned tested_for;
};

// The numbered zonal conditions.
const std::vector<Zonal_Condition>& zonal_conditions() {
  static const std::vector<Zonal_Condition> conditions = [] {
    const Zone zero_k_l{{0, 1, 0}, {0, 0, 1}}, h_zero_l{{1, 0, 0}, {0, 0, 1}}, h_k_zero{{1, 0, 0}, {0, 1, 0}};
    const Zone h_mh_l{{1, -1, 0}, {0, 0, 1}}, h_h_l{{1, 1, 0}, {0, 0, 1}};
    const Zone m2h_h_l{{-2, 1, 0}, {0, 0, 1}}, h_m2h_l{{1, -2, 0}, {0, 0, 1}};
    const Zone h_k_k{{1, 0, 0}, {0, 1, 1}}, h_k_h{{1, 0, 1}, {0, 1, 0}};
    const Zone h_k_mk{{1, 0, 0}, {0, 1, -1}}, mh_k_h{{-1, 0, 1}, {0, 1, 0}};
    const Rule first_odd = [](int a, int) { return odd(a); };
    const Rule second_odd = [](int, int b) { return odd(b); };
    const Rule sum_odd = [](int a, int b) { return odd(a + b); };
    const Rule sum_not_4n = [](int a, int b) { return not_multiple(a + b, 4); };
    const Rule twice_first_plus_second_not_4n = [](int a, int b) { return not_multiple(2 * a + b, 4); };
    const Rule twice_second_plus_first_not_4n = [](int a, int b) { return not_multiple(2 * b + a, 4); };
    const unsigned motc = mono | ortho | tetra | cubic, oc = ortho | cubic, tc = tetra | cubic;
    return std::vector<Zonal_Condition>{
        {7, zero_k_l, first_odd, motc},   {8, zero_k_l, second_odd, motc},   {9, zero_k_l, sum_odd, motc},
        {10, zero_k_l, sum_not_4n, oc},   {11, h_zero_l, first_odd, motc},   {12, h_zero_l, second_odd, motc},
        {13, h_zero_l, sum_odd, motc},    {14, h_zero_l, sum_not_4n, oc},    {15, h_k_zero, first_odd, motc},
        {16, h_k_zero, second_odd, motc}, {17, h_k_zero, sum_odd, motc},     {18, h_k_zero, sum_not_4n, oc},
        {19, h_mh_l, second_odd, hex_family}, {20, zero_k_l, second_odd, hex_family},
        {21, h_zero_l, second_odd, hex_family}, {22, h_h_l, second_odd, hex_family},
        {23, m2h_h_l, second_odd, hex_family}, {24, h_m2h_l, second_odd, hex_family},
        {25, h_h_l, second_odd, every},   {26, h_k_k, first_odd, every},      {27, h_k_h, second_odd, every},
        {28, h_h_l, second_odd, tc},      {29, h_h_l, twice_first_plus_second_not_4n, tc},
        {30, h_mh_l, second_odd, tc},     {31, h_mh_l, twice_first_plus_second_not_4n, tc},
        {32, h_k_k, first_odd, cubic},    {33, h_k_k, twice_second_plus_first_not_4n, cubic},
        {34, h_k_mk, first_odd, cubic},   {35, h_k_mk, twice_second_plus_first_not_4n, cubic},
        {36, h_k_h, second_odd, cubic},   {37, h_k_h, twice_first_plus_second_not_4n, cubic},
        {38, mh_k_h, second_odd, cubic},  {39, mh_k_h, twice_first_plus_second_not_4n, cubic},
    };
  }();
  return conditions;
}

// ---- Elements of the group ------------------------------------------------------------
//
// A reflection h is absent when the centring makes it so, or when an
// operator (R, t) with h R = h has h . t not whole. The reflections a
// rotation R leaves as they are make a row (R a rotation, of one axis), a
// zone (R a reflection, of one plane) or nothing (R a rotoinversion). The
// translations of the operators of one R differ by the centring
// translations, so that of the reflections the centring leaves present each
// operator of R says the same; of them the one whose translation is simplest
// along the row or zone names the element.

using crystallographic_symmetry::Mat3;

constexpr int largest_row_index = 24;  // a row is tried up to 24 h0
constexpr int zone_reach = 12;         // a zone up to free indices of 12

// The order of a real modulo 1 (1 for a whole one): the least k for which
// k x is whole.
int order_of(double x) {
  for (int k = 1; k <= largest_row_index; ++k) {
    const double kx = static_cast<double>(k) * x;
    if (std::fabs(kx - std::round(kx)) <= static_cast<double>(k) * static_cast<double>(hkl_tolerance)) return k;
  }
  return largest_row_index;
}

double dot(const Vec3<int>& h, const Vec3<float>& t) {
  return static_cast<double>(h[0]) * t[0] + static_cast<double>(h[1]) * t[1] + static_cast<double>(h[2]) * t[2];
}

bool is_identity(const Mat3<int>& r) {
  for (std::size_t i = 0; i < 3; ++i)
    for (std::size_t j = 0; j < 3; ++j)
      if (r[i][j] != (i == j ? 1 : 0)) return false;
  return true;
}

// h R = h.
bool keeps(const Mat3<int>& r, const Vec3<int>& h) {
  for (std::size_t j = 0; j < 3; ++j)
    if (h[0] * r[0][j] + h[1] * r[1][j] + h[2] * r[2][j] != h[j]) return false;
  return true;
}

// The vector divided by the common factor of its components, its first
// component that is not 0 made positive.
Vec3<int> primitive(Vec3<int> u) {
  const int g = std::gcd(std::gcd(std::abs(u[0]), std::abs(u[1])), std::abs(u[2]));
  if (g == 0) return u;
  for (int& e : u) e /= g;
  for (int e : u)
    if (e != 0) {
      if (e < 0)
        for (int& f : u) f = -f;
      break;
    }
  return u;
}

// The smallest whole u with M u = 0 for a matrix of rank 2, or the one
// column of a matrix of rank 1 (as a direction).
Vec3<int> null_direction(const Mat3<int>& m) {
  for (int a = 0; a < 3; ++a)
    for (int b = a + 1; b < 3; ++b) {
      const Vec3<int> u = cross(m[static_cast<std::size_t>(a)], m[static_cast<std::size_t>(b)]);
      if (u != Vec3<int>{0, 0, 0}) return primitive(u);
    }
  return {0, 0, 0};
}

Mat3<int> transposed(const Mat3<int>& m) {
  Mat3<int> t{};
  for (std::size_t i = 0; i < 3; ++i)
    for (std::size_t j = 0; j < 3; ++j) t[i][j] = m[j][i];
  return t;
}

Mat3<int> plus_identity(Mat3<int> m, int sign) {
  for (std::size_t i = 0; i < 3; ++i) m[i][i] += sign;
  return m;
}

std::string indices_text(const Vec3<int>& u) {
  std::string text;
  for (int e : u) text += std::to_string(e);
  return text;
}

// An element that leaves a row or a zone as it is: its rotation, the
// operator of it whose translation is simplest there, that order.
struct Element {
  Mat3<int> rotation{};
  Vec3<float> translation{};
  int order = 1;           // along the row, or of the rule of the zone
  int rotation_order = 1;  // of the proper rotation: 2, 3, 4 or 6
  bool proper = true;
};

// A translation in 24ths of the cell edges, reduced into [0, 1): the key by
// which one of equally simple translations is chosen, so that the choice
// does not depend on the order of the operators.
Vec3<int> translation_key(const Vec3<float>& t) {
  Vec3<int> k{};
  for (std::size_t i = 0; i < 3; ++i) k[i] = ((static_cast<int>(std::lround(24.0 * t[i])) % 24) + 24) % 24;
  return k;
}

// The screw or glide part of an operator, (1/n) times the sum of R^k t over
// k = 0 .. n-1 for its order n.
Vec3<float> intrinsic_part(const Seitz_Operator_Type& op) {
  Vec3<double> sum{0.0, 0.0, 0.0}, term{op.Translation[0], op.Translation[1], op.Translation[2]};
  Mat3<int> power = op.Rotation;
  int n = 1;
  while (true) {
    for (std::size_t i = 0; i < 3; ++i) sum[i] += term[i];
    if (is_identity(power) || n == 6) break;
    Vec3<double> next{};
    for (std::size_t i = 0; i < 3; ++i)
      for (std::size_t j = 0; j < 3; ++j) next[i] += op.Rotation[i][j] * term[j];
    term = next;
    Mat3<int> p{};
    for (std::size_t i = 0; i < 3; ++i)
      for (std::size_t j = 0; j < 3; ++j)
        for (std::size_t k = 0; k < 3; ++k) p[i][j] += op.Rotation[i][k] * power[k][j];
    power = p;
    ++n;
  }
  return {static_cast<float>(sum[0] / n), static_cast<float>(sum[1] / n), static_cast<float>(sum[2] / n)};
}

// The group's operators, their rotations in increasing order and, of one
// rotation, the simplest screw or glide part first (the fewest components,
// then the smallest): the report takes them so, whatever order the group
// holds them in.
std::vector<Seitz_Operator_Type> sorted_operators(const Group_Symmetry_Type& spg) {
  struct Keyed {
    Seitz_Operator_Type op;
    std::array<int, 7> key;
  };
  std::vector<Keyed> keyed;
  for (const Seitz_Operator_Type& op : spg.SymOp) {
    const Vec3<int> w = translation_key(intrinsic_part(op)), t = translation_key(op.Translation);
    keyed.push_back({op, {(w[0] != 0) + (w[1] != 0) + (w[2] != 0), w[0], w[1], w[2], t[0], t[1], t[2]}});
  }
  std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& x, const Keyed& y) {
    if (x.op.Rotation != y.op.Rotation) return x.op.Rotation < y.op.Rotation;
    return x.key < y.key;
  });
  std::vector<Seitz_Operator_Type> ops;
  for (const Keyed& k : keyed) ops.push_back(k.op);
  return ops;
}

// The elements other than the identity that keep every reflection of a
// set (a row's first reflection, or a zone's two), one for each rotation,
// with the simplest of its operators by `order` (a translation's order).
std::vector<Element> elements_keeping(const Group_Symmetry_Type& spg, const std::vector<Vec3<int>>& kept,
                                      const std::function<int(const Vec3<float>&)>& order) {
  std::vector<Element> elements;
  for (const Seitz_Operator_Type& op : sorted_operators(spg)) {
    if (is_identity(op.Rotation)) continue;
    if (!std::all_of(kept.begin(), kept.end(), [&](const Vec3<int>& h) { return keeps(op.Rotation, h); })) continue;
    const int k = order(op.Translation);
    auto known = std::find_if(elements.begin(), elements.end(),
                              [&](const Element& e) { return e.rotation == op.Rotation; });
    if (known == elements.end()) {
      Element e;
      e.rotation = op.Rotation;
      e.translation = op.Translation;
      e.order = k;
      e.proper = math_3d::determ_a_i(op.Rotation) > 0;
      e.rotation_order = std::abs(crystallographic_symmetry::axes_rotation(op.Rotation));
      elements.push_back(e);
    } else if (k < known->order) {
      known->order = k;
      known->translation = op.Translation;
    }
  }
  return elements;
}

// The centring translations of the group (the null one not among them).
std::vector<Vec3<float>> centrings(const Group_Symmetry_Type& spg) {
  const int n = std::min(spg.Num_Latt, static_cast<int>(spg.Latt_trans.size()));
  std::vector<Vec3<float>> c;
  for (int l = 1; l < n; ++l) c.push_back(spg.Latt_trans[static_cast<std::size_t>(l)]);
  return c;
}

// ---- Texts of the elements --------------------------------------------------------------

constexpr std::array<char, 3> index_letters{'h', 'k', 'l'};
constexpr std::array<char, 3> axis_letters{'a', 'b', 'c'};

// The names of the screw axes of order n whose translation along the row
// has order m.
std::string screw_names(int n, int m) {
  const int k = n / m;
  if (n == 2) return "21";
  if (n == 3) return "31 or 32";
  if (n == 4) return k == 2 ? "42" : "41 or 43";
  if (k == 3) return "63";
  return k == 2 ? "62 or 64" : "61 or 65";
}

// A screw axis, with its translation along a cell edge (axis 0, 1 or 2)
// written as the numbered texts write theirs ("2a/4"), or along another row.
std::string screw_text(const Element& e, int axis, int m) {
  const int n = e.rotation_order;
  const std::string along = "screw axis // [" + indices_text(null_direction(plus_identity(e.rotation, -1))) + "]";
  if (axis < 0) return along + " (" + screw_names(n, m) + ")";
  const std::string edge(1, axis_letters[static_cast<std::size_t>(axis)]);
  if (m > n) {
    // A screw whose translation along the row is a finer part of the edge
    // than its order says (41 along c' = 2c: c'/8): that part, as it is.
    int p = static_cast<int>(std::lround(static_cast<double>(e.translation[static_cast<std::size_t>(axis)]) * m)) % m;
    if (p < 0) p += m;
    return along + " with " + (p == 1 ? std::string() : std::to_string(p)) + edge + "/" + std::to_string(m) +
           " translation (" + screw_names(n, m) + ")";
  }
  const int k = n / m;
  return along + " with " + (k == 1 ? " " : std::to_string(k)) + edge + "/" + std::to_string(n) + " translation (" +
         screw_names(n, m) + ")";
}

// The glide plane of a reflection (R, t): its Miller indices (the g with
// g R = -g), its glide and its letter where it has one. The glide (t + R t)/2
// is one modulo the parts (L + R L)/2 in the plane of the lattice
// translations L: the simplest of them is written (the fewest components,
// then the smallest), the same for the group on any origin.
std::string glide_text(const Element& e, const std::vector<Vec3<float>>& centring) {
  std::vector<Vec3<float>> lattice = {{0.0f, 0.0f, 0.0f}};
  lattice.insert(lattice.end(), centring.begin(), centring.end());
  std::array<float, 3> w{};
  std::array<int, 4> best_key{4, 0, 0, 0};
  for (const Vec3<float>& c : lattice)
    for (int l0 = -1; l0 <= 1; ++l0)
      for (int l1 = -1; l1 <= 1; ++l1)
        for (int l2 = -1; l2 <= 1; ++l2) {
          const Vec3<float> t{e.translation[0] + c[0] + static_cast<float>(l0), e.translation[1] + c[1] + static_cast<float>(l1),
                              e.translation[2] + c[2] + static_cast<float>(l2)};
          std::array<float, 3> g{};
          for (std::size_t i = 0; i < 3; ++i) {
            float rt = 0.0f;
            for (std::size_t j = 0; j < 3; ++j) rt += static_cast<float>(e.rotation[i][j]) * t[j];
            const float half = 0.5f * (t[i] + rt);
            g[i] = half - std::floor(half + 0.0002f);
          }
          const Vec3<int> k = translation_key(g);
          const std::array<int, 4> key{(k[0] != 0) + (k[1] != 0) + (k[2] != 0), k[0], k[1], k[2]};
          if (key < best_key) {
            best_key = key;
            w = g;
          }
        }
  int halves = 0, quarters = 0, others = 0, along = 0;
  for (int i = 0; i < 3; ++i) {
    const float v = w[static_cast<std::size_t>(i)];
    if (v <= 0.0002f) continue;
    if (std::fabs(v - 0.5f) <= 0.0002f) {
      ++halves;
      along = i;
    } else if (std::fabs(v - 0.25f) <= 0.0002f || std::fabs(v - 0.75f) <= 0.0002f) {
      ++quarters;
    } else {
      ++others;
    }
  }
  std::string letter;
  if (others == 0 && quarters == 0 && halves == 1) letter = std::string(1, axis_letters[static_cast<std::size_t>(along)]);
  if (others == 0 && quarters == 0 && halves > 1) letter = "n";
  if (others == 0 && halves == 0 && quarters > 1) letter = "d";
  return "glide plane (" + indices_text(null_direction(transposed(plus_identity(e.rotation, 1)))) +
         ") with translation " + string_utilities::frac_trans_2dig(w) + (letter.empty() ? "" : " (" + letter + ")");
}

std::string element_text(const Element& e, int axis, int m, const std::vector<Vec3<float>>& centring) {
  return e.proper ? screw_text(e, axis, m) : glide_text(e, centring);
}

// The centring by the integral conditions the group has: the letter of the
// lattice they describe, or none for a centring no letter names.
std::string centring_text(const std::vector<int>& integral) {
  const auto has = [&](int c) { return std::find(integral.begin(), integral.end(), c) != integral.end(); };
  for (const auto& [condition, letter] : {std::pair{5, 'F'}, {6, 'R'}, {4, 'I'}, {1, 'C'}, {2, 'A'}, {3, 'B'}})
    if (has(condition)) return std::string("centred lattice (") + letter + ")";
  return "centring translations of the lattice";
}

// A whole linear form of letters as an index of a pattern or the left side
// of a rule: "h", "-2h", "h+l", "0".
std::string linear_text(const std::vector<std::pair<int, char>>& terms) {
  std::string text;
  for (const auto& [c, letter] : terms) {
    if (c == 0) continue;
    if (c < 0) text += '-';
    else if (!text.empty()) text += '+';
    if (std::abs(c) != 1) text += std::to_string(std::abs(c));
    text += letter;
  }
  return text.empty() ? "0" : text;
}

// ---- Rows --------------------------------------------------------------------------------

// A row of reflections n h0 (h0 primitive) with the modulus of the n whose
// reflections are present.
struct Row {
  Vec3<int> h0;
  int modulus = 1;
  bool absent(const Vec3<int>& h) const {
    const Vec3<int> c = cross(h, h0);
    if (c != Vec3<int>{0, 0, 0} || h == Vec3<int>{0, 0, 0}) return false;
    const int i = h0[0] != 0 ? 0 : h0[1] != 0 ? 1 : 2;
    return (h[static_cast<std::size_t>(i)] / h0[static_cast<std::size_t>(i)]) % modulus != 0;
  }
};

// The least n > 0 whose reflection n h0 is present (0: none up to the
// largest index tried).
int row_modulus(const Group_Symmetry_Type& spg, const Vec3<int>& h0) {
  for (int n = 1; n <= largest_row_index; ++n)
    if (!hkl_absenti({n * h0[0], n * h0[1], n * h0[2]}, spg)) return n;
  return 0;
}

// The row as the report writes it: "(h 0 0)      h=2n" on the cell edges
// (00l as "(0 0 0 l)" on hexagonal axes), "(h -h 0)    h=2n" otherwise,
// named by the first index that is not 0.
std::string row_head(const Vec3<int>& h0, int m, bool hexagonal_axes) {
  const int first = h0[0] != 0 ? 0 : h0[1] != 0 ? 1 : 2;
  const char letter = index_letters[static_cast<std::size_t>(first)];
  std::string pattern;
  if (hexagonal_axes && h0 == Vec3<int>{0, 0, 1}) {
    pattern = "(0 0 0 l)";
  } else {
    for (int i = 0; i < 3; ++i) pattern += (i == 0 ? "(" : " ") + linear_text({{h0[static_cast<std::size_t>(i)], letter}});
    pattern += ")";
  }
  return text::pad_to(pattern, 13) + letter + "=" + std::to_string(m) + "n : ";
}

// The numbered texts that state the condition of a screw axis alone along
// a cell edge, by the edge, the order of the axis and the modulus; empty
// when none does.
std::vector<int> numbered_screw_texts(int axis, int n, int m, bool hexagonal_axes) {
  struct Entry {
    int axis, n, m;
    bool hexagonal;
    std::vector<int> numbers;
  };
  static const std::vector<Entry> entries = {
      {0, 2, 2, false, {40}},     {0, 4, 2, false, {41}},     {0, 4, 4, false, {42, 43}},
      {1, 2, 2, false, {44}},     {1, 4, 2, false, {45}},     {1, 4, 4, false, {46, 47}},
      {2, 2, 2, false, {48}},     {2, 4, 2, false, {49}},     {2, 4, 4, false, {50, 51}},
      {2, 6, 2, true, {52}},      {2, 3, 3, true, {53, 54}},  {2, 6, 3, true, {53, 54, 55, 56}},
      {2, 6, 6, true, {57, 58}},
  };
  for (const Entry& e : entries)
    if (e.axis == axis && e.n == n && e.m == m && (axis < 2 || e.hexagonal == hexagonal_axes)) return e.numbers;
  return {};
}

// The lines of a row's condition, named by the elements that give it: the
// centring when it alone does, else one screw axis or glide plane that does
// (screw axes first), else the centring with the elements it needs.
std::vector<std::string> row_lines(const Group_Symmetry_Type& spg, const Vec3<int>& h0, int m, int axis,
                                   bool hexagonal_axes, const std::vector<int>& integral) {
  const std::string head = row_head(h0, m, hexagonal_axes);
  int by_centring = 1;
  for (const Vec3<float>& c : centrings(spg)) by_centring = std::lcm(by_centring, order_of(dot(h0, c)));
  if (by_centring == m) return {unnumbered_line(head + centring_text(integral))};
  std::vector<Element> elements =
      elements_keeping(spg, {h0}, [&](const Vec3<float>& t) { return order_of(dot(h0, t)); });
  std::stable_sort(elements.begin(), elements.end(), [](const Element& x, const Element& y) {
    if (x.order != y.order) return x.order > y.order;
    if (x.proper != y.proper) return x.proper;
    if (x.rotation_order != y.rotation_order) return x.rotation_order > y.rotation_order;
    return x.rotation < y.rotation;
  });
  for (const bool proper : {true, false})
    for (const Element& e : elements) {
      if (e.order != m || e.proper != proper) continue;
      if (proper && axis >= 0)
        if (const std::vector<int> numbers = numbered_screw_texts(axis, e.rotation_order, m, hexagonal_axes);
            !numbers.empty()) {
          std::vector<std::string> lines;
          for (int number : numbers) lines.push_back(condition_line(number));
          return lines;
        }
      return {unnumbered_line(head + element_text(e, axis, m, centrings(spg)))};
    }
  std::string cause = by_centring > 1 ? centring_text(integral) : "";
  int reached = by_centring;
  for (const Element& e : elements) {
    if (reached == m) break;
    if (std::lcm(reached, e.order) == reached) continue;
    reached = std::lcm(reached, e.order);
    cause += (cause.empty() ? "" : " and ") + element_text(e, axis, e.order, centrings(spg));
  }
  return {unnumbered_line(head + cause)};
}

// ---- Zones of glide planes that no numbered condition names -----------------------------

// A zone of a reflection's plane written with the letters of two of its
// indices ("(h -2h l)", "(h k -h-k)"), the third one a form of them, and the
// rule of the element's translation over it ("2h+l=4n").
struct Written_Zone {
  std::string pattern;
  std::vector<std::array<int, 3>> forms;  // per index: the coefficients of the free letters
  std::array<char, 2> letters{};
};

// The zone {h : h . c = 0} of a plane whose normal c has a component 1 or
// -1 (the last such is solved for); false when c has none.
bool written_zone(const Vec3<int>& c, Written_Zone& z) {
  int solved = -1;
  for (int i = 0; i < 3; ++i)
    if (std::abs(c[static_cast<std::size_t>(i)]) == 1) solved = i;
  if (solved < 0) return false;
  const int f0 = solved == 0 ? 1 : 0, f1 = solved == 2 ? 1 : 2;
  z.letters = {index_letters[static_cast<std::size_t>(f0)], index_letters[static_cast<std::size_t>(f1)]};
  z.forms.assign(3, {0, 0, 0});
  z.forms[static_cast<std::size_t>(f0)] = {1, 0, 0};
  z.forms[static_cast<std::size_t>(f1)] = {0, 1, 0};
  const int cs = c[static_cast<std::size_t>(solved)];
  z.forms[static_cast<std::size_t>(solved)] = {-c[static_cast<std::size_t>(f0)] * cs, -c[static_cast<std::size_t>(f1)] * cs, 0};
  z.pattern = "(";
  for (int i = 0; i < 3; ++i) {
    const auto& f = z.forms[static_cast<std::size_t>(i)];
    z.pattern += (i == 0 ? "" : " ") + linear_text({{f[0], z.letters[0]}, {f[1], z.letters[1]}});
  }
  z.pattern += ")";
  return true;
}

// The rule of the zone for a translation: the coefficients of the free
// letters in h . t brought to one denominator N, "P h + Q l = N n"; N 1 when
// every reflection of the zone is left present.
struct Zone_Rule {
  std::array<int, 2> coefficients{};
  int modulus = 1;
};

Zone_Rule zone_rule(const Written_Zone& z, const Vec3<float>& t) {
  std::array<double, 2> s{};
  for (std::size_t f = 0; f < 2; ++f)
    for (std::size_t i = 0; i < 3; ++i) s[f] += static_cast<double>(z.forms[i][f]) * t[i];
  Zone_Rule r;
  r.modulus = std::lcm(order_of(s[0]), order_of(s[1]));
  for (std::size_t f = 0; f < 2; ++f) {
    int p = static_cast<int>(std::lround(s[f] * r.modulus)) % r.modulus;
    if (p < 0) p += r.modulus;
    if (2 * p > r.modulus) p -= r.modulus;
    r.coefficients[f] = p;
  }
  return r;
}

// ---- Centring translations and reflections of zones ------------------------------------

// The condition of a centring translation c on the reflections it leaves
// present, h . c whole: P h + Q k + R l = N n with N the least common
// denominator of c and P, Q, R its numerators (each in (-N/2, N/2]).
struct Centring_Rule {
  std::array<int, 3> coefficients{};
  int modulus = 1;
};

Centring_Rule centring_rule(const Vec3<float>& c) {
  Centring_Rule r;
  for (float x : c) r.modulus = std::lcm(r.modulus, order_of(x));
  for (std::size_t i = 0; i < 3; ++i) {
    int p = static_cast<int>(std::lround(static_cast<double>(c[i]) * r.modulus)) % r.modulus;
    if (p < 0) p += r.modulus;
    if (2 * p > r.modulus) p -= r.modulus;
    r.coefficients[i] = p;
  }
  return r;
}

// The group has a reflection (a mirror or glide) that leaves every
// reflection of the zone as it is: the plane the zone's condition names.
bool has_reflection_of_zone(const Group_Symmetry_Type& spg, const Zone& zone) {
  return std::any_of(spg.SymOp.begin(), spg.SymOp.end(), [&](const Seitz_Operator_Type& op) {
    return crystallographic_symmetry::axes_rotation(op.Rotation) == -2 && keeps(op.Rotation, zone.u) &&
           keeps(op.Rotation, zone.v);
  });
}

// ---- The whole report --------------------------------------------------------------------

// The condition lines of the three sections.
struct Condition_Lines {
  std::vector<std::string> integral, zonal, serial;
};

Condition_Lines condition_lines(const Group_Symmetry_Type& spg) {
  Condition_Lines out;
  const int system = system_of_operators(spg);
  const bool hexagonal_axes = system == 5 || system == 6;
  const std::vector<int> integral = integral_conditions_held(spg);
  for (int c : integral) out.integral.push_back(condition_line(c));

  // What the conditions written so far make absent.
  std::vector<Absence> written;
  for (int c : integral) {
    const Full& rule = integral_rules()[static_cast<std::size_t>(c - 1)];
    written.push_back([rule](const Vec3<int>& h) { return rule(h[0], h[1], h[2]); });
  }
  const auto explained = [&](const Vec3<int>& h) {
    return std::any_of(written.begin(), written.end(), [&](const Absence& a) { return a(h); });
  };

  // Each centring translation whose condition the lattice letters do not
  // state (a cell doubled along a, a centring of the user's generators).
  for (const Vec3<float>& c : centrings(spg)) {
    const Centring_Rule rule = centring_rule(c);
    if (rule.modulus <= 1) continue;
    const auto breaks = [rule](const Vec3<int>& h) {
      return (rule.coefficients[0] * h[0] + rule.coefficients[1] * h[1] + rule.coefficients[2] * h[2]) %
                 rule.modulus != 0;
    };
    bool adds = false;
    for (int h = -index_range; h <= index_range && !adds; ++h)
      for (int k = -index_range; k <= index_range && !adds; ++k)
        for (int l = -index_range; l <= index_range && !adds; ++l) adds = breaks({h, k, l}) && !explained({h, k, l});
    if (!adds) continue;
    const std::string text =
        linear_text({{rule.coefficients[0], 'h'}, {rule.coefficients[1], 'k'}, {rule.coefficients[2], 'l'}}) + "=" +
        std::to_string(rule.modulus) + "n";
    out.integral.push_back(unnumbered_line(text::pad_to("(h k l)", 13) + text + " : centring translation " +
                                           string_utilities::frac_trans_2dig(c)));
    written.push_back(breaks);
  }

  // The rows of the cell edges: every condition they have.
  std::vector<Vec3<int>> rows_written;
  for (int axis = 0; axis < 3; ++axis) {
    Vec3<int> h0{0, 0, 0};
    h0[static_cast<std::size_t>(axis)] = 1;
    const int m = row_modulus(spg, h0);
    if (m <= 1) continue;
    const std::vector<std::string> lines = row_lines(spg, h0, m, axis, hexagonal_axes, integral);
    out.serial.insert(out.serial.end(), lines.begin(), lines.end());
    const Row row{h0, m};
    written.push_back([row](const Vec3<int>& h) { return row.absent(h); });
    rows_written.push_back(h0);
  }

  // The numbered zonal conditions tested for the crystal system of the
  // operators; then each other one that holds and makes absent a reflection
  // that no condition written makes absent.
  std::vector<int> printed;
  for (const bool of_system : {true, false})
    for (const Zonal_Condition& c : zonal_conditions()) {
      if (tested(system, c.tested_for) != of_system) continue;
      // A condition names a glide plane: the group has a reflection of
      // its zone's plane, whose copies by the centring are its glides.
      if (!has_reflection_of_zone(spg, c.zone)) continue;
      const std::vector<Vec3<int>> violators = zone_violators(c.zone, c.violates);
      if (!holds(spg, violators)) continue;
      if (!of_system && std::all_of(violators.begin(), violators.end(), explained)) continue;
      printed.push_back(c.number);
      written.push_back([&c](const Vec3<int>& h) {
        int a = 0, b = 0;
        return free_indices(c.zone, h, a, b) && c.violates(a, b);
      });
    }
  std::sort(printed.begin(), printed.end());
  for (int number : printed) out.zonal.push_back(condition_line(number));

  // The zone of each glide plane that makes absent reflections no condition
  // written does (a glide plane whose zone no numbered text names).
  const std::vector<Seitz_Operator_Type> ops = sorted_operators(spg);
  std::vector<Mat3<int>> planes_seen;
  for (const Seitz_Operator_Type& op : ops) {
    const Mat3<int>& r = op.Rotation;
    if (crystallographic_symmetry::axes_rotation(r) != -2) continue;
    if (std::find(planes_seen.begin(), planes_seen.end(), r) != planes_seen.end()) continue;
    planes_seen.push_back(r);
    // h (R - I) = 0: h is normal to the one direction of the columns of
    // R - I.
    const Mat3<int> d = plus_identity(r, -1);
    Vec3<int> normal{0, 0, 0};
    for (std::size_t j = 0; j < 3 && normal == Vec3<int>{0, 0, 0}; ++j) normal = primitive({d[0][j], d[1][j], d[2][j]});
    Written_Zone z;
    if (!written_zone(normal, z)) continue;
    Zone_Rule best;
    best.modulus = largest_row_index + 1;
    Element e;
    for (const Seitz_Operator_Type& same : ops) {
      if (same.Rotation != r) continue;
      const Zone_Rule rule = zone_rule(z, same.Translation);
      if (rule.modulus < best.modulus) {
        best = rule;
        e.rotation = r;
        e.translation = same.Translation;
        e.proper = false;
      }
    }
    if (best.modulus <= 1) continue;
    const Zone zone{{z.forms[0][0], z.forms[1][0], z.forms[2][0]}, {z.forms[0][1], z.forms[1][1], z.forms[2][1]}};
    const auto breaks = [zone, best](const Vec3<int>& h) {
      int a = 0, b = 0;
      return free_indices(zone, h, a, b) && (best.coefficients[0] * a + best.coefficients[1] * b) % best.modulus != 0;
    };
    bool adds = false;
    for (int a = -zone_reach; a <= zone_reach && !adds; ++a)
      for (int b = -zone_reach; b <= zone_reach && !adds; ++b) {
        const Vec3<int> h = member(zone, a, b);
        adds = breaks(h) && !explained(h);
      }
    if (!adds) continue;
    const std::string rule =
        linear_text({{best.coefficients[0], z.letters[0]}, {best.coefficients[1], z.letters[1]}}) + "=" +
        std::to_string(best.modulus) + "n";
    out.zonal.push_back(unnumbered_line(text::pad_to(z.pattern, 13) + rule + " : " + glide_text(e, centrings(spg))));
    written.push_back(breaks);
  }

  // The row of each rotation axis off the cell edges whose reflections some
  // are absent that no condition written makes absent (a screw axis along a
  // face diagonal).
  for (const Seitz_Operator_Type& op : ops) {
    const Mat3<int>& r = op.Rotation;
    if (is_identity(r) || math_3d::determ_a_i(r) < 0) continue;
    // h (R - I) = 0: h is normal to the columns of R - I.
    const Vec3<int> h0 = null_direction(transposed(plus_identity(r, -1)));
    if (h0 == Vec3<int>{0, 0, 0} || std::find(rows_written.begin(), rows_written.end(), h0) != rows_written.end())
      continue;
    rows_written.push_back(h0);
    const int m = row_modulus(spg, h0);
    if (m <= 1) continue;
    const Row row{h0, m};
    bool adds = false;
    for (int n = 1; n <= largest_row_index && !adds; ++n) {
      const Vec3<int> h{n * h0[0], n * h0[1], n * h0[2]};
      adds = row.absent(h) && !explained(h);
    }
    if (!adds) continue;
    const std::vector<std::string> lines = row_lines(spg, h0, m, -1, hexagonal_axes, integral);
    out.serial.insert(out.serial.end(), lines.begin(), lines.end());
    written.push_back([row](const Vec3<int>& h) { return row.absent(h); });
  }
  return out;
}

// A section: its head, its lines or the line that says it has none.
std::vector<std::string> section(std::string_view title, std::size_t dashes, const std::vector<std::string>& found,
                                 std::string_view none) {
  std::vector<std::string> lines;
  section_header(lines, title, dashes);
  lines.insert(lines.end(), found.begin(), found.end());
  if (found.empty()) lines.push_back(fortran_io::list_record(none));
  return lines;
}

std::vector<std::string> integral_lines(const Condition_Lines& c) {
  return section(" >>> Integral reflections conditions for centred lattices:", 58, c.integral,
                 "     =====>>> no general reflection condition");
}
std::vector<std::string> glide_lines(const Condition_Lines& c) {
  return section(" >>> Zonal reflections conditions for glide planes:", 51, c.zonal,
                 "     =====>>> no zonal reflection condition");
}
std::vector<std::string> screw_lines(const Condition_Lines& c) {
  return section(" >>> Serial reflections conditions for screw axes:", 51, c.serial,
                 "     =====>>> no serial reflection condition");
}

void ensure_texts() {
  if (!Cond_Texts_Set) {
    init_ref_cond();
    Cond_Texts_Set = true;
  }
}

void write_lines(int lun, const std::vector<std::string>& lines) {
  for (const std::string& line : lines) fortran_io::write_record(lun, line);
}

std::vector<std::string> report_lines(const Group_Symmetry_Type& spg) {
  const Condition_Lines c = condition_lines(spg);
  std::vector<std::string> all = integral_lines(c);
  for (auto part : {glide_lines(c), screw_lines(c)}) all.insert(all.end(), part.begin(), part.end());
  return all;
}

}  // namespace

void init_ref_cond() {
  for (std::size_t i = 0; i < Integral_Cond_Text.size(); ++i)
    Integral_Cond_Text[i] = text::pad_to(condition_texts[i], cond_text_width);
  for (std::size_t i = 0; i < Glide_Cond_Text.size(); ++i)
    Glide_Cond_Text[i] = text::pad_to(condition_texts[6 + i], cond_text_width);
  for (std::size_t i = 0; i < Screw_Cond_Text.size(); ++i)
    Screw_Cond_Text[i] = text::pad_to(condition_texts[39 + i], cond_text_width);
}

void search_extinctions_iunit(const Group_Symmetry_Type& spg, std::optional<int> lun) {
  ensure_texts();
  integral_conditions(spg, lun);
  glide_planes_conditions(spg, lun);
  screw_axis_conditions(spg, lun);
}

void search_extinctions_file(const Group_Symmetry_Type& spg, int& n_lines, std::vector<std::string>& lines) {
  n_lines = 0;
  for (std::string& line : lines) line.clear();
  ensure_texts();
  const std::vector<std::string> report = report_lines(spg);
  if (lines.size() < report.size()) lines.resize(report.size());
  for (const std::string& line : report) {
    lines[static_cast<std::size_t>(n_lines)] = std::string(text::trimmed(std::string_view(line).substr(0, 132)));
    ++n_lines;
  }
}

void integral_conditions(const Group_Symmetry_Type& spg, std::optional<int> lun) {
  const std::vector<std::string> lines = integral_lines(condition_lines(spg));
  if (lun) write_lines(*lun, lines);
}

void glide_planes_conditions(const Group_Symmetry_Type& spg, std::optional<int> lun) {
  const std::vector<std::string> lines = glide_lines(condition_lines(spg));
  if (lun) write_lines(*lun, lines);
}

void screw_axis_conditions(const Group_Symmetry_Type& spg, std::optional<int> lun) {
  const std::vector<std::string> lines = screw_lines(condition_lines(spg));
  if (lun) write_lines(*lun, lines);
}

}  // namespace tlvr::reflections_utilities
