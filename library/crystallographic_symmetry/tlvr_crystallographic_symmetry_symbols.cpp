// Geometric symbols of symmetry operators: the kind of element, the sense of
// rotation, the intrinsic (screw or glide) translation and the location of
// the element, as the symmetry-operation listings give them.
#include <cmath>    // fabs, fmod
#include <cstdlib>  // abs
#include <string>
#include <utility>  // swap

#include "tlvr_crystallographic_symmetry.h"
#include "tlvr_crystallographic_symmetry_internal.h"  // rotation_product, rotated, without_blanks
#include "tlvr_fixed_text.h"                  // cut_to, trimmed
#include "tlvr_math_3d.h"                     // determ_a_r, resolv_sist_3x3
#include "tlvr_string_utilities.h"            // pack_string, get_fraction_2dig

namespace tlvr::crystallographic_symmetry {

namespace {

constexpr float tolerance = 0.0002f;

struct Solution {
  Vec3<float> particular{};
  Vec3<float> coefficients{};
  Vec3<int> indices{};
};

Mat3<int> minus_identity(Mat3<int> a) {
  for (int i = 0; i < 3; ++i) a[i][i] -= 1;
  return a;
}

// The system W X = t brought to rows with zeros by whole-number row
// operations, the same solutions: each pivot row (the one of smallest pivot
// in its column) clears its column from the rows below it. The solver takes
// two equations whose six coefficients are none of them zero for no case of
// its own; the element of a rotation about a general direction
// (-9x-16y-8z,4x+7y+4z,2x+4y+z) gives such rows.
void eliminated(Mat3<int>& w, Vec3<float>& t) {
  std::size_t row = 0;
  for (std::size_t col = 0; col < 3 && row < 3; ++col) {
    while (true) {
      std::size_t pivot = 3;
      for (std::size_t i = row; i < 3; ++i)
        if (w[i][col] != 0 && (pivot == 3 || std::abs(w[i][col]) < std::abs(w[pivot][col]))) pivot = i;
      if (pivot == 3) break;
      std::swap(w[row], w[pivot]);
      std::swap(t[row], t[pivot]);
      bool cleared = true;
      for (std::size_t i = row + 1; i < 3; ++i) {
        const int f = w[i][col] / w[row][col];
        if (f != 0) {
          for (std::size_t j = 0; j < 3; ++j) w[i][j] -= f * w[row][j];
          t[i] -= static_cast<float>(f) * t[row];
        }
        cleared = cleared && w[i][col] == 0;
      }
      if (cleared) {
        ++row;
        break;
      }
    }
  }
}

// A line of one free parameter taken along the coordinate whose slope is
// the smallest, so that the others' slopes are its multiples: a two-fold
// about (-4,2,1) is written "-4z...,2z...,z", not "x,-1/2x...,-1/4x...".
Solution whole_slopes(Solution s) {
  int k = 0;
  for (int i = 0; i < 3; ++i) {
    if (s.indices[i] == 0) continue;
    if (k != 0 && s.indices[i] != k) return s;
    k = s.indices[i];
  }
  if (k == 0) return s;
  int j = -1;
  for (int i = 0; i < 3; ++i)
    if (s.indices[i] == k && std::fabs(s.coefficients[i]) > tolerance &&
        (j < 0 || std::fabs(s.coefficients[i]) < std::fabs(s.coefficients[j])))
      j = i;
  if (j < 0 || j == k - 1) return s;
  Solution r;
  const float qj = s.coefficients[j], pj = s.particular[j];
  for (int i = 0; i < 3; ++i) {
    if (s.indices[i] == k) {
      r.coefficients[i] = s.coefficients[i] / qj;
      r.particular[i] = s.particular[i] - s.coefficients[i] * pj / qj;
      r.indices[i] = j + 1;
    } else {
      r.particular[i] = s.particular[i];
    }
  }
  r.particular[j] = 0.0f;
  r.coefficients[j] = 1.0f;
  return r;
}

// Solution of W X = -b.
Solution solve(const Mat3<int>& w, const Vec3<float>& b) {
  Solution s;
  math_3d::resolv_sist_3x3(w, {-b[0], -b[1], -b[2]}, s.particular, s.coefficients, s.indices);
  if (!math_3d::math3d_error) return s;
  Mat3<int> reduced = w;
  Vec3<float> t{-b[0], -b[1], -b[2]};
  eliminated(reduced, t);
  s = Solution{};
  math_3d::resolv_sist_3x3(reduced, t, s.particular, s.coefficients, s.indices);
  return whole_slopes(s);
}

// A vector as a plain fraction list "1/2,1/2,0".
std::string vector_text(const Vec3<float>& v) { return get_string_resolv(v, {0, 0, 0}, {0, 0, 0}); }

std::string location_text(const Solution& s) { return get_string_resolv(s.particular, s.coefficients, s.indices); }

// Determinant that decides the sense of a rotation about the axis solution.
float sense_determinant(const Mat3<int>& r, const Vec3<float>& t, const Solution& axis) {
  Vec3<float> p0{0, 0, 0}, p1{1, 1, 1};
  for (int i = 0; i < 3; ++i) {
    const int k = axis.indices[i];
    if (k == 0) {
      p0[i] = p1[i] = axis.particular[i];
    } else {
      p0[i] = axis.particular[i] + axis.coefficients[i] * p0[k - 1];
      p1[i] = axis.particular[i] + axis.coefficients[i] * p1[k - 1];
    }
  }
  Vec3<float> p2{0.5f, 0.7f, 0.3f};  // used only for an axis without free parameter
  if (p1[0] > 0.0f) {
    p2[2] = 0.5f * p1[2];
    p2[1] = 0.7f * p1[1];
    p2[0] = -(p1[1] * p2[1] + p1[2] * p2[2]) / p1[0];
  } else if (p1[1] > 0.0f) {
    p2[0] = 0.5f * p1[0];
    p2[2] = 0.7f * p1[2];
    p2[1] = -(p1[0] * p2[0] + p1[2] * p2[2]) / p1[1];
  } else if (p1[2] > 0.0f) {
    p2[0] = 0.5f * p1[0];
    p2[1] = 0.7f * p1[1];
    p2[2] = -(p1[0] * p2[0] + p1[1] * p2[1]) / p1[2];
  }
  constexpr float lift[3] = {0.5f, 1.0f, 1.5f};
  for (int j = 0; j < 3; ++j)
    if (std::fabs(p2[j] - p0[j]) <= tolerance) p2[j] = p2[j] * p2[j] + lift[j];
  const Vec3<float> image = detail::rotated(r, p2);
  Mat3<float> m{};
  for (int j = 0; j < 3; ++j) {
    m[0][j] = p1[j] - p0[j];
    m[1][j] = p2[j] - p0[j];
    m[2][j] = image[j] + t[j] - p0[j];
  }
  return math_3d::determ_a_r(m);
}

bool approximately(const Vec3<float>& a, const Vec3<float>& b) {
  for (int i = 0; i < 3; ++i)
    if (std::fabs(a[i] - b[i]) > tolerance) return false;
  return true;
}

// Letter of a glide plane with glide vector g.
char glide_letter(const Vec3<float>& g) {
  constexpr float h = 0.5f;
  char letter = 'g';
  if (approximately(g, {h, 0, 0})) letter = 'a';
  if (approximately(g, {0, h, 0})) letter = 'b';
  if (approximately(g, {0, 0, h})) letter = 'c';
  const Vec3<float> n_vectors[] = {{h, h, 0}, {0, h, h}, {h, 0, h}, {h, h, h}, {-h, h, h}, {h, -h, h}, {h, h, -h}};
  for (const Vec3<float>& v : n_vectors)
    if (approximately(g, v)) {
      letter = 'n';
      break;
    }
  Vec3<float> u{};
  for (int i = 0; i < 3; ++i) {
    u[i] = std::fmod(g[i] + 10.0f, 1.0f);
    if (u[i] > 0.5f) u[i] -= 1.0f;
  }
  // 'q' stands for a component whose magnitude is a quarter, 'p' for +1/4,
  // 'm' for -1/4, '0' for zero.
  const auto is = [&](int i, char c) {
    switch (c) {
      case 'p': return std::fabs(u[i] - 0.25f) <= tolerance;
      case 'm': return std::fabs(u[i] + 0.25f) <= tolerance;
      case 'q': return std::fabs(std::fabs(u[i]) - 0.25f) <= tolerance;
      default: return std::fabs(u[i]) <= tolerance;
    }
  };
  const char* d_patterns[] = {"pq0", "0pq", "q0p", "ppq", "qpp", "pqp", "mpq", "qmp", "pqm"};
  for (const char* pattern : d_patterns)
    if (is(0, pattern[0]) && is(1, pattern[1]) && is(2, pattern[2])) {
      letter = 'd';
      break;
    }
  return letter;
}

}  // namespace

std::string symmetry_symbol_str(const Mat3<int>& rotation, const Vec3<float>& translation, std::size_t width) {
  init_err_symm();
  const Mat3<int>& s = rotation;
  const Vec3<float>& t = translation;
  const int n = axes_rotation(s);
  if (n == 0 || !detail::has_order_of_kind(s, n)) return {};
  std::string symbol;
  if (n == 1) {
    if (std::fabs(t[0]) + std::fabs(t[1]) + std::fabs(t[2]) <= 0.0006f)
      symbol = "1";
    else
      symbol = "t (" + vector_text(t) + ")";
  } else if (n == -1) {
    symbol = "-1 " + vector_text({0.5f * t[0], 0.5f * t[1], 0.5f * t[2]});
  } else if (n > 1) {
    Vec3<float> v = t;
    Mat3<int> power = s;
    for (int k = 1; k < n; ++k) {
      const Vec3<float> pt = detail::rotated(power, t);
      for (int i = 0; i < 3; ++i) v[i] += pt[i];
      power = detail::rotation_product(power, s);
    }
    const bool screw = std::fabs(v[0]) > tolerance || std::fabs(v[1]) > tolerance || std::fabs(v[2]) > tolerance;
    Vec3<float> intrinsic{};
    Vec3<float> location = t;
    if (screw)
      for (int i = 0; i < 3; ++i) {
        intrinsic[i] = v[i] / static_cast<float>(n);
        location[i] = t[i] - intrinsic[i];
      }
    const Solution axis = solve(minus_identity(s), location);
    symbol = std::to_string(n);
    if (n != 2) symbol += sense_determinant(s, t, axis) > 0.0f ? "+" : "-";
    if (screw) symbol += " (" + vector_text(intrinsic) + ")";
    symbol += " " + location_text(axis);
  } else if (n == -2) {
    const Vec3<float> st = detail::rotated(s, t);
    const Vec3<float> w = {st[0] + t[0], st[1] + t[1], st[2] + t[2]};
    if (std::fabs(w[0]) <= tolerance && std::fabs(w[1]) <= tolerance && std::fabs(w[2]) <= tolerance) {
      symbol = "m " + location_text(solve(minus_identity(s), t));
    } else {
      const Vec3<float> g = {0.5f * w[0], 0.5f * w[1], 0.5f * w[2]};
      const Solution plane = solve(minus_identity(s), {t[0] - g[0], t[1] - g[1], t[2] - g[2]});
      const char letter = glide_letter(g);
      symbol = std::string(1, letter);
      if (letter == 'n' || letter == 'd' || letter == 'g') symbol += " (" + vector_text(g) + ")";
      symbol += " " + location_text(plane);
    }
  } else {
    const Solution point = solve(minus_identity(s), t);
    const Vec3<float> st = detail::rotated(s, t);
    const Solution axis = solve(minus_identity(detail::rotation_product(s, s)), {st[0] + t[0], st[1] + t[1], st[2] + t[2]});
    symbol = std::to_string(n) + (sense_determinant(s, t, axis) > 0.0f ? "-" : "+") + " " + location_text(axis) +
             "; " + location_text(point);
  }
  return text::cut_to(symbol, width);
}

std::string symmetry_symbol_op(const Seitz_Operator_Type& op, std::size_t width) {
  return symmetry_symbol_str(op.Rotation, op.Translation, width);
}

std::string symmetry_symbol_xyz(std::string_view text, std::size_t width) {
  Mat3<int> r{};
  Vec3<float> t{};
  read_xsym(text, 1, r, t);
  if (symm_error) return {};
  return symmetry_symbol_str(r, t, width);
}

std::string get_string_resolv(const Vec3<float>& particular, const Vec3<float>& coefficients,
                              const Vec3<int>& indices, std::size_t width) {
  using string_utilities::get_fraction_2dig;
  Vec3<float> q = coefficients;
  for (float c : coefficients)
    if (get_fraction_2dig(c).find("1/2") != std::string::npos) {
      for (float& e : q) e *= 2.0f;
      break;
    }
  constexpr char letters[3] = {'x', 'y', 'z'};
  std::string result;
  for (int j = 0; j < 3; ++j) {
    if (std::fabs(q[j]) <= tolerance) {
      std::string p = get_fraction_2dig(particular[j]);
      if (!p.empty() && p[0] == '+') p.erase(0, 1);
      result += p;
    } else {
      std::string c = get_fraction_2dig(q[j]);
      if (std::fabs(std::fabs(q[j]) - 1.0f) <= tolerance) {
        if (c.rfind("+1", 0) == 0)
          c.erase(0, 2);
        else if (c.rfind("-1", 0) == 0)
          c = "-" + c.substr(2);
      } else if (!c.empty() && c[0] == '+') {
        c.erase(0, 1);
      }
      result += c;
      if (indices[j] >= 1 && indices[j] <= 3) result += letters[indices[j] - 1];
      if (particular[j] != 0.0f) result += get_fraction_2dig(particular[j]);
    }
    if (j < 2) result += ", ";
  }
  return text::cut_to(std::string(text::trimmed(string_utilities::pack_string(result))), width);
}

}  // namespace tlvr::crystallographic_symmetry
