// The irreducible representations of the little group G_k constructed along
// its chain of generators: each step extends the irreps of H that are
// equivalent to their conjugates under the next generator g, and induces the
// orbits of the others, to the irreps of G = H + gH (+ g^2 H).
//
// Phases here are counted in units of pi/12 in [0, 24); a matrix element is
// a module and a phase. A lattice translation tau acts as exp(+2 pi i k.tau)
// and D(gh) = D(g) D(h).
#include <algorithm>  // clamp, max, swap
#include <cmath>      // acos, cos, fmod, lround, sin, sqrt
#include <complex>
#include <string>

#include "quellin.h"
#include "quellin_internal.h"

namespace quellin {

namespace {

using Complex = std::complex<float>;

constexpr float pi_over_12 = 0.2617994f;
constexpr float phase_tolerance = 1.0e-4f;
constexpr float zero_tolerance = 1.0e-6f;

Complex from_module_phase(float module, float phase) {
  return {module * std::cos(phase * pi_over_12), module * std::sin(phase * pi_over_12)};
}

// Real and imaginary parts below 1e-6 in magnitude set to 0.
Complex cleaned(Complex z) {
  return {std::fabs(z.real()) < zero_tolerance ? 0.0f : z.real(),
          std::fabs(z.imag()) < zero_tolerance ? 0.0f : z.imag()};
}

// The remainder on division by 24 of a phase that may lie a turn away.
float phase_mod_24(float p) { return static_cast<float>(std::fmod(p, 24.0f)); }

// The element of H (slots 1 .. n_h of the list) with the rotation of x, the
// last that matches; 0 when there is none.
int element_with_rotation(const Seitz_List& ops, int n_h, const Seitz_Matrix& x) {
  int found = 0;
  for (int k = 1; k <= n_h; ++k)
    if (same_rotation(ops[static_cast<std::size_t>(k)], x)) found = k;
  return found;
}

// g^-1: rotation adj(R) / det(R), translation -R^-1 (24 t).
Seitz_Matrix inverse_seitz(const Seitz_Matrix& g) {
  const Mat3i r = rotation_of(g);
  const int det = r[0][0] * (r[1][1] * r[2][2] - r[1][2] * r[2][1]) -
                  r[0][1] * (r[1][0] * r[2][2] - r[1][2] * r[2][0]) +
                  r[0][2] * (r[1][0] * r[2][1] - r[1][1] * r[2][0]);
  Seitz_Matrix inv{};
  if (det == 0) return inv;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      // Cofactor of element (j, i) of R.
      const int a = (j + 1) % 3, b = (j + 2) % 3, c = (i + 1) % 3, d = (i + 2) % 3;
      inv[i][j] = (r[a][c] * r[b][d] - r[a][d] * r[b][c]) / det;
    }
  for (int i = 0; i < 3; ++i) {
    int t = 0;
    for (int j = 0; j < 3; ++j) t -= inv[i][j] * g[j][3];
    inv[i][3] = t;
  }
  inv[3][3] = 1;
  return inv;
}

// The two buffers of the construction, the one of H and the one of G.
struct Step {
  int o = 1;  // buffer of H
  int w = 2;  // buffer of G
};

// Module and phase of a complex number into the workspace.
void store(Complex z, float& module, float& phase) { Complex_To_Module_Phase(z, module, phase); }

}  // namespace

void Complex_To_Module_Phase(Complex z, float& rho, float& phi) {
  const float x = z.real();
  const float y = z.imag();
  rho = std::sqrt(x * x + y * y);
  if (rho == 0.0f) {
    phi = 0.0f;
    return;
  }
  float c = x / rho;
  if (std::fabs(c) > 1.0f) c = c < 0.0f ? -1.0f : 1.0f;
  phi = std::acos(c) / pi_over_12;
  phi = static_cast<float>(std::fmod(static_cast<long double>(phi) + 24.0L, 24.0L));
  if (std::fabs(rho * std::sin(phi * pi_over_12) - y) > 0.1f) phi = 24.0f - phi;
}

float Translation_Phase_Difference(const Vec3f& k, const Seitz_Matrix& a, const Seitz_Matrix& b) {
  long double s = 0.0L;
  for (int l = 0; l < 3; ++l)
    s += static_cast<long double>(static_cast<float>(a[l][3] - b[l][3])) * static_cast<long double>(k[l]);
  float x = static_cast<float>(std::fmod(s, 24.0L));
  if (x < 0.0f) x = static_cast<float>(x + 24.0f);
  return 24.0f - x < phase_tolerance ? 0.0f : x;
}

// The intertwiner U of irrep nu (dimension d = 2 or 3) of H: U D(g^-1 h g) =
// D(h) U for the generators h of H, from the first null vector of the
// linear system; with the first non-zero element (r0, c0) of U^n and its
// phase.
void Solve_Intertwiner(int n_h_gen, int d, int nu, const std::array<int, 8>& gen_pos,
                       const Fixed_Array<int, 3, 24>& conj_index, const Fixed_Array<int, 3, 24>& conj_phase, int o,
                       Fixed_Array<float, 3, 3>& u_module, Fixed_Array<float, 3, 3>& u_phase, int& r0, int& c0,
                       float& power_phase, int n) {
  const int unknowns = d * d;
  const int rows = n_h_gen * unknowns;
  if (rows > 45) refuse_construction("the intertwiner would need more than 45 equations");
  if (rows == 0) refuse_construction("an irrep of dimension above 1 of a group without generators");
  std::array<std::array<Complex, 9>, 45> a{};
  for (int t = 1; t <= n_h_gen; ++t) {
    const int e = gen_pos[static_cast<std::size_t>(t)];
    const int ce = conj_index(2, e);
    Complex x[3][3];
    Complex y[3][3];
    for (int r = 1; r <= d; ++r)
      for (int c = 1; c <= d; ++c) {
        const float p = phase_mod_24(irrep_work_phase(r, c, nu, ce, o) + static_cast<float>(conj_phase(2, e)) + 24.0f);
        x[r - 1][c - 1] = cleaned(from_module_phase(irrep_work_module(r, c, nu, ce, o), p));
        y[r - 1][c - 1] = cleaned(from_module_phase(irrep_work_module(r, c, nu, e, o), irrep_work_phase(r, c, nu, e, o)));
      }
    // Row (t-1) d^2 + (a-1) d + b: sum_c U(a,c) X(c,b) - sum_c Y(a,c) U(c,b) = 0.
    for (int ra = 0; ra < d; ++ra)
      for (int b = 0; b < d; ++b) {
        auto& row = a[static_cast<std::size_t>((t - 1) * unknowns + ra * d + b)];
        for (int c = 0; c < d; ++c) {
          row[static_cast<std::size_t>(ra * d + c)] += x[c][b];
          row[static_cast<std::size_t>(c * d + b)] -= y[ra][c];
        }
      }
  }

  // Gauss-Jordan elimination with scaled partial pivoting.
  std::array<double, 45> scale{};
  for (int r = 0; r < rows; ++r) {
    float largest = 0.0f;
    for (int c = 0; c < unknowns; ++c)
      largest = std::max(largest, static_cast<float>(std::abs(std::complex<double>(a[r][c]))));
    scale[r] = largest > 0.0f ? 1.0 / largest : 1.0;
  }
  std::array<int, 9> pivot_column{};
  std::array<bool, 9> free_unknown{};
  int rank = 0;
  auto subtract_row = [&](int target, int source, Complex factor) {
    for (int c = 0; c < unknowns; ++c) a[target][c] = cleaned(a[target][c] - factor * a[source][c]);
  };
  for (int col = 0; col < unknowns; ++col) {
    int best = -1;
    double best_value = 0.0;
    for (int r = rank; r < rows; ++r) {
      const double v = static_cast<float>(std::abs(std::complex<double>(a[r][col]))) * scale[r];
      if (v > best_value) {
        best = r;
        best_value = v;
      }
    }
    if (best < 0 || best_value < zero_tolerance) {
      free_unknown[col] = true;
      continue;
    }
    std::swap(a[best], a[rank]);
    std::swap(scale[best], scale[rank]);
    const Complex reciprocal = 1.0f / a[rank][col];
    for (int c = 0; c < unknowns; ++c) a[rank][c] = cleaned(a[rank][c] * reciprocal);
    for (int r = rank + 1; r < rows; ++r) subtract_row(r, rank, a[r][col]);
    pivot_column[rank] = col;
    ++rank;
  }
  for (int p = rank - 1; p >= 0; --p)
    for (int r = 0; r < p; ++r) subtract_row(r, p, a[r][pivot_column[p]]);

  int first_free = -1;
  for (int c = 0; c < unknowns && first_free < 0; ++c)
    if (free_unknown[c]) first_free = c;
  if (first_free < 0) refuse_construction("the system of the intertwiner has no free unknown");
  std::array<Complex, 9> u{};
  u[first_free] = -1.0f;
  for (int p = 0; p < rank; ++p) u[pivot_column[p]] = a[p][first_free];
  float norm2 = 0.0f;
  for (int c = 0; c < d; ++c) norm2 += std::norm(u[c]);
  const float norm = std::sqrt(norm2);
  if (norm >= zero_tolerance)
    for (Complex& z : u) z /= norm;

  // U^n and its first non-zero element.
  auto at = [&](const std::array<Complex, 9>& m, int r, int c) { return m[static_cast<std::size_t>(r * d + c)]; };
  std::array<Complex, 9> power = u;
  for (int s = 2; s <= n; ++s) {
    std::array<Complex, 9> next{};
    for (int r = 0; r < d; ++r)
      for (int c = 0; c < d; ++c) {
        Complex sum = 0.0f;
        for (int l = 0; l < d; ++l) sum += at(power, r, l) * at(u, l, c);
        next[static_cast<std::size_t>(r * d + c)] = cleaned(sum);
      }
    power = next;
  }
  r0 = 0;
  for (int r = 0; r < d && r0 == 0; ++r)
    for (int c = 0; c < d && r0 == 0; ++c)
      if (at(power, r, c) != Complex(0.0f, 0.0f)) {
        r0 = r + 1;
        c0 = c + 1;
        // The phase of that element by the rule of Complex_To_Module_Phase, in double precision.
        const std::complex<double> z(at(power, r, c));
        const double rho = std::abs(z);
        double cosine = std::clamp(z.real() / rho, -1.0, 1.0);
        double phi = std::fmod(std::acos(cosine) / static_cast<double>(pi_over_12) + 24.0, 24.0);
        if (std::fabs(rho * std::sin(phi * static_cast<double>(pi_over_12)) - z.imag()) > 0.1) phi = 24.0 - phi;
        power_phase = static_cast<float>(phi);
      }
  if (r0 == 0) refuse_construction("no element of the power of the intertwiner is non-zero");
  for (int r = 1; r <= d; ++r)
    for (int c = 1; c <= d; ++c) {
      float m = 0.0f;
      float p = 0.0f;
      Complex_To_Module_Phase(at(u, r - 1, c - 1), m, p);
      u_module(r, c) = m;
      u_phase(r, c) = p;
    }
}

void Construct_Little_Group_Irreps(const Vec3f& k, const std::array<int, 8>& gen_pos, int n_gen, int order,
                                   const Seitz_List& ops, int& order_built) {
  irrep_work_dim(1, 1) = 1;
  irrep_work_count(1) = 1;
  irrep_work_char_module(1, 1, 1) = 1.0f;
  irrep_work_char_phase(1, 1, 1) = 0.0f;
  irrep_work_current = 1;
  order_built = 1;
  if (n_gen == 0) return;
  if (n_gen > 7) refuse_construction("the chain has more than 7 generators");

  Fixed_Array<int, 3, 24> conj_index;
  Fixed_Array<int, 3, 24> conj_phase;
  Step step;
  for (int i = 1; i <= n_gen; ++i) {
    const int p = gen_pos[static_cast<std::size_t>(i)];
    const Seitz_Matrix g = ops[static_cast<std::size_t>(p)];
    const int n_h = p - 1;
    const int n_g = i == n_gen ? order : gen_pos[static_cast<std::size_t>(i + 1)] - 1;
    order_built = n_g;
    if (n_h < 1 || n_g % n_h != 0) refuse_construction("a step of the chain is no extension of its group");
    const int n = n_g / n_h;
    if (n != 2 && n != 3) refuse_construction("a step of the chain has the index " + std::to_string(n) + " (only 2 and 3 are handled)");
    if (i - 1 > 5) refuse_construction("a group of the chain has more than 5 generators");
    irrep_work_count(step.w) = 0;
    const Seitz_Matrix g_inverse = inverse_seitz(g);
    const int count_h = irrep_work_count(step.o);
    std::array<bool, 13> pending{};
    for (int nu = 1; nu <= count_h; ++nu) pending[static_cast<std::size_t>(nu)] = true;

    // Conjugation tables: g^-(c-1) h_j g^(c-1) is element conj_index(c,j) of
    // H with the lattice translation of phase conj_phase(c,j).
    const Seitz_Matrix g2 = seitz_product(g, g);
    const Seitz_Matrix g_inverse2 = seitz_product(g_inverse, g_inverse);
    for (int c = 2; c <= n; ++c)
      for (int j = 1; j <= n_h; ++j) {
        const Seitz_Matrix& h = ops[static_cast<std::size_t>(j)];
        const Seitz_Matrix x = c == 2 ? seitz_product(seitz_product(g_inverse, h), g)
                                      : seitz_product(seitz_product(g_inverse2, h), g2);
        const int e = element_with_rotation(ops, n_h, x);
        if (e == 0) refuse_construction("a conjugate of an element of H is not in H");
        conj_index(c, j) = e;
        conj_phase(c, j) =
            static_cast<int>(std::lround(Translation_Phase_Difference(k, x, ops[static_cast<std::size_t>(e)])));
      }

    // g^n and the element of H with its rotation.
    const Seitz_Matrix gn = n == 2 ? g2 : seitz_product(g, g2);
    const int kn = element_with_rotation(ops, n_h, gn);
    if (kn == 0) refuse_construction("the power of a generator is not in its group");
    const float phi_n = Translation_Phase_Difference(k, gn, ops[static_cast<std::size_t>(kn)]);

    for (int nu = 1; nu <= count_h; ++nu) {
      if (!pending[static_cast<std::size_t>(nu)]) continue;
      const int d = irrep_work_dim(nu, step.o);
      // The conjugates of nu under g, g^2: irreps of H of the same dimension
      // whose characters match.
      std::array<int, 4> orbit_partner{};
      for (int c = 2; c <= n; ++c)
        for (int nu2 = nu; nu2 <= count_h; ++nu2) {
          if (irrep_work_dim(nu2, step.o) != d) continue;
          bool same = true;
          auto test = [&](int e) {
            const int e1 = conj_index(c, e);
            const float a = irrep_work_char_module(nu, e1, step.o);
            const float b = irrep_work_char_module(nu2, e, step.o);
            if (std::fabs(a - b) >= phase_tolerance) return false;
            if (std::fabs(a) < phase_tolerance) return true;
            const float x =
                phase_mod_24(static_cast<float>(conj_phase(c, e)) + 24.0f + irrep_work_char_phase(nu, e1, step.o));
            const float x1 = 24.0f - x < phase_tolerance ? 0.0f : x;
            return std::fabs(x1 - irrep_work_char_phase(nu2, e, step.o)) < phase_tolerance;
          };
          if (d > 1) {
            for (int e = 1; e <= n_h && same; ++e) same = test(e);
          } else {
            for (int t = 0; t <= i - 1 && same; ++t) same = test(gen_pos[static_cast<std::size_t>(t)]);
          }
          if (same) {
            pending[static_cast<std::size_t>(nu2)] = false;
            orbit_partner[static_cast<std::size_t>(c)] = nu2;
          }
        }
      for (int c = 2; c <= n; ++c)
        if (orbit_partner[static_cast<std::size_t>(c)] == 0) refuse_construction("no conjugate of an irrep passes the orbit test");

      if (orbit_partner[2] == nu) {
        // Extension: n irreps of G of dimension d, D(g) = exp(i theta_m) U.
        Fixed_Array<float, 3, 3> u_module;
        Fixed_Array<float, 3, 3> u_phase;
        int r0 = 1;
        int c0 = 1;
        float power_phase = 0.0f;
        if (d == 1) {
          u_module(1, 1) = 1.0f;
          u_phase(1, 1) = 0.0f;
        } else {
          if (d > 3) refuse_construction("an irrep of dimension above 3 would need an intertwiner");
          Solve_Intertwiner(i - 1, d, nu, gen_pos, conj_index, conj_phase, step.o, u_module, u_phase, r0, c0,
                            power_phase, n);
        }
        for (int m = 1; m <= n; ++m) {
          const int q = irrep_work_count(step.w) + 1;
          if (q > max_work_irreps) refuse_construction("a step of the chain has more than 12 irreps");
          irrep_work_count(step.w) = q;
          irrep_work_dim(q, step.w) = d;
          const float theta = (irrep_work_phase(r0, c0, nu, kn, step.o) + 24.0f * static_cast<float>(m - 1) -
                               power_phase + phi_n) /
                              static_cast<float>(n);
          for (int j = 1; j <= n_h; ++j) {
            irrep_work_char_module(q, j, step.w) = irrep_work_char_module(nu, j, step.o);
            irrep_work_char_phase(q, j, step.w) = irrep_work_char_phase(nu, j, step.o);
            for (int a = 1; a <= d; ++a)
              for (int b = 1; b <= d; ++b) {
                irrep_work_module(a, b, q, j, step.w) = irrep_work_module(a, b, nu, j, step.o);
                irrep_work_phase(a, b, q, j, step.w) = irrep_work_phase(a, b, nu, j, step.o);
              }
            for (int s = 1; s <= n - 1; ++s) {
              const int slot = s * n_h + j;
              const int before = (s - 1) * n_h + j;
              Complex trace = 0.0f;
              for (int a = 1; a <= d; ++a)
                for (int b = 1; b <= d; ++b) {
                  Complex sum = 0.0f;
                  for (int l = 1; l <= d; ++l)
                    sum += from_module_phase(u_module(a, l), u_phase(a, l) + theta) *
                           from_module_phase(irrep_work_module(l, b, q, before, step.w),
                                             irrep_work_phase(l, b, q, before, step.w));
                  store(sum, irrep_work_module(a, b, q, slot, step.w), irrep_work_phase(a, b, q, slot, step.w));
                  if (a == b) trace += sum;
                }
              store(trace, irrep_work_char_module(q, slot, step.w), irrep_work_char_phase(q, slot, step.w));
            }
          }
        }
      } else {
        // Induction: the orbit of n irreps gives one irrep of dimension n d.
        if (d > 3) refuse_construction("an irrep of dimension above 3 would be induced");
        if (n * d > max_work_dim) refuse_construction("an induced irrep would have a dimension above 6");
        Complex gn_matrix[3][3];
        for (int a = 1; a <= d; ++a)
          for (int b = 1; b <= d; ++b)
            gn_matrix[a - 1][b - 1] =
                from_module_phase(irrep_work_module(a, b, nu, kn, step.o), irrep_work_phase(a, b, nu, kn, step.o) + phi_n);
        const int q = irrep_work_count(step.w) + 1;
        if (q > max_work_irreps) refuse_construction("a step of the chain has more than 12 irreps");
        irrep_work_count(step.w) = q;
        const int nd = n * d;
        irrep_work_dim(q, step.w) = nd;
        for (int j = 1; j <= n_h; ++j) {
          conj_index(1, j) = j;
          conj_phase(1, j) = 0;
        }
        for (int j = 1; j <= n_h; ++j) {
          for (int a = 1; a <= nd; ++a)
            for (int b = 1; b <= nd; ++b) {
              irrep_work_module(a, b, q, j, step.w) = 0.0f;
              irrep_work_phase(a, b, q, j, step.w) = 0.0f;
            }
          Complex trace = 0.0f;
          for (int s = 1; s <= n; ++s) {
            const int e = conj_index(s, j);
            for (int a = 1; a <= d; ++a)
              for (int b = 1; b <= d; ++b) {
                const int row = (s - 1) * d + a;
                const int col = (s - 1) * d + b;
                const float module = irrep_work_module(a, b, nu, e, step.o);
                const float phase =
                    phase_mod_24(irrep_work_phase(a, b, nu, e, step.o) + static_cast<float>(conj_phase(s, j)) + 24.0f);
                irrep_work_module(row, col, q, j, step.w) = module;
                irrep_work_phase(row, col, q, j, step.w) = phase;
                if (a == b) trace += from_module_phase(module, phase);
              }
          }
          store(trace, irrep_work_char_module(q, j, step.w), irrep_work_char_phase(q, j, step.w));
          for (int s = 1; s <= n - 1; ++s) {
            const int slot = s * n_h + j;
            const int before = (s - 1) * n_h + j;
            irrep_work_char_module(q, slot, step.w) = 0.0f;
            irrep_work_char_phase(q, slot, step.w) = 0.0f;
            // Block row b of D(g^(s-1) h_j) becomes block row b + 1; block
            // row n, times D_nu(g^n), becomes block row 1.
            for (int row = d + 1; row <= nd; ++row)
              for (int col = 1; col <= nd; ++col) {
                irrep_work_module(row, col, q, slot, step.w) = irrep_work_module(row - d, col, q, before, step.w);
                irrep_work_phase(row, col, q, slot, step.w) = irrep_work_phase(row - d, col, q, before, step.w);
              }
            for (int a = 1; a <= d; ++a)
              for (int col = 1; col <= nd; ++col) {
                Complex sum = 0.0f;
                for (int l = 1; l <= d; ++l)
                  sum += gn_matrix[a - 1][l - 1] * from_module_phase(irrep_work_module((n - 1) * d + l, col, q, before, step.w),
                                                                     irrep_work_phase((n - 1) * d + l, col, q, before, step.w));
                store(sum, irrep_work_module(a, col, q, slot, step.w), irrep_work_phase(a, col, q, slot, step.w));
              }
          }
        }
      }
    }
    irrep_work_current = irrep_work_current % 2 + 1;
    std::swap(step.o, step.w);
  }
}

}  // namespace quellin
