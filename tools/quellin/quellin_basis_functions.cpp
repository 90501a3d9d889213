// The basis functions of the irreps of G_k contained in the representation
// of a site: the projection operators of each irrep applied to the unit
// vectors along a, b and c on the first atom, the non-null and independent
// results rescaled to simple numbers, their listing as atomic components
// BsV(n,j), and the entry of each irrep in the block file.
#include <algorithm>  // max, min
#include <cmath>      // abs, cos, sin, lround
#include <complex>
#include <vector>

#include "quellin.h"
#include "quellin_internal.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_math_general.h"

namespace quellin {

namespace fio = tlvr::fortran_io;
namespace mg = tlvr::math_general;
using tlvr::text::pad_to;
using tlvr::text::trimmed;

namespace {

constexpr double two_pi = 6.283185307179586;
// Tolerance of the integer tests from the first basis-function step on; it
// stays in force for every later site.
constexpr float basis_tolerance = 0.002f;
constexpr float null_limit = 0.002f;

void listing(std::string_view text) { fio::write_record(listing_unit, text); }
void console(std::string_view text) { fio::write_record(console_unit, text); }
void block(std::string_view text) { fio::write_record(block_unit, text); }

int component_count(int site) { return 3 * site_n_atoms(site); }

std::vector<float> real_parts(std::span<const std::complex<float>> x) {
  std::vector<float> parts;
  for (const auto& z : x) parts.push_back(z.real());
  return parts;
}
std::vector<float> imaginary_parts(std::span<const std::complex<float>> x) {
  std::vector<float> parts;
  for (const auto& z : x) parts.push_back(z.imag());
  return parts;
}

std::vector<std::complex<float>> basis_column(int n, int count) {
  std::vector<std::complex<float>> column;
  for (int m = 1; m <= count; ++m) column.push_back(basis_vec(m, n));
  return column;
}

// The projection of irrep nu, element (a, b), on the unit vector e_t at atom 1.
std::vector<std::complex<double>> projected(int nu, int a, int b, int t, int count) {
  std::vector<std::complex<double>> proj(static_cast<std::size_t>(count));
  for (int g = 1; g <= n_ops; ++g) {
    const int p = atom_image(g, 1);
    const float phase = atom_phase(g, 1) + irrep_phase(a, b, nu, g);
    const double phi = -two_pi * static_cast<double>(phase);
    const std::complex<float> f(static_cast<float>(std::cos(phi)), static_cast<float>(std::sin(phi)));
    for (int i = 1; i <= 3; ++i) {
      const float value = irrep_module(a, b, nu, g) * static_cast<float>(vec_rep(g)[zero_based(i)][zero_based(t)]);
      proj[zero_based(3 * (p - 1) + i)] += std::complex<double>(f * value);
    }
  }
  return proj;
}

// Singular values of the unit-scaled set up to this count as zero: the
// projections carry the rounding of their single-precision phases and
// matrices (about 1e-7 of their size), while independent basis functions of
// a crystal differ by far more.
constexpr double relative_dependence_tolerance = 1.0e-5;

// Stores the vector when it is independent of those already stored, judged
// in double precision on the projections as made; false when it is
// independent but no column is left.
bool store_if_independent(const std::vector<std::complex<double>>& v, bool has_imag, int count,
                          std::vector<std::vector<std::complex<double>>>& accepted) {
  bool dependent = false;
  if (n_basis > 0) {
    mg::Matrix<std::complex<double>> stored(count, n_basis);
    for (int m = 1; m <= count; ++m)
      for (int n = 1; n <= n_basis; ++n) stored(m, n) = accepted[zero_based(n)][zero_based(m)];
    mg::Linear_DependentC(v, count, stored, count, n_basis, dependent, relative_dependence_tolerance);
    if (mg::mathgen_error) {
      console(pad_to(mg::mathgen_error_message, 150));
      mg::init_err_mathgen();
    }
  }
  if (dependent) return true;
  if (n_basis == max_basis) return false;
  ++n_basis;
  accepted.push_back(v);
  for (int m = 1; m <= count; ++m) basis_vec(m, n_basis) = std::complex<float>(v[zero_based(m)]);
  basis_has_imag(n_basis) = has_imag;
  return true;
}

void warn_at_limit(const std::string& text) {
  console(text);
  listing(text);
}

// Projects, selects, rescales and collects the constants of irrep nu.
void build_basis(int site, int nu) {
  const int count = component_count(site);
  const int d = irrep_dim(nu);
  std::vector<std::vector<std::complex<double>>> accepted;
  // Projects on e_t for every element (a, b); false once no column is left.
  auto project_all = [&]() {
    for (int a = 1; a <= d; ++a)
      for (int b = 1; b <= d; ++b)
        for (int t = 1; t <= 3; ++t) {
          const std::vector<std::complex<double>> proj = projected(nu, a, b, t, count);
          double s1 = 0.0;
          double s2 = 0.0;
          for (const auto& z : proj) {
            s1 += std::abs(z);
            s2 += std::abs(z.imag());
          }
          if (!(s1 > null_limit || s2 > null_limit)) continue;
          if (!store_if_independent(proj, s2 > null_limit, count, accepted)) return false;
        }
    return true;
  };
  if (!project_all())
    warn_at_limit(fio::fmt("(a,i2,a,i2,a)", " => Warning! IRrep(", nu,
                           ") has more independent basis vectors than the limit of ", max_basis,
                           ": the remaining ones are dropped"));
  for (int n = 1; n <= n_basis; ++n) {
    std::vector<std::complex<float>> x = basis_column(n, count);
    rescale_basis_vector(x);
    for (int m = 1; m <= count; ++m) basis_vec(m, n) = x[zero_based(m)];
    if (!collect_constants(x)) {
      warn_at_limit(fio::fmt("(a,i2,a,i2,a)", " => Warning! IRrep(", nu, ") needs more real constants than the limit of ",
                             max_constants, ": its basis vectors from this one on are dropped"));
      for (int dropped = n; dropped <= n_basis; ++dropped)
        for (int m = 1; m <= count; ++m) basis_vec(m, dropped) = {};
      n_basis = n - 1;
      break;
    }
  }
}

std::string contained_line(int nu) {
  return fio::fmt("(3(a,i2),a)", " => Basis functions of Representation IRrep(", nu, ") of dimension ", irrep_dim(nu),
                  " contained", n_nu_vec(nu), " times in GAMMA");
}

void write_block_entry(int site, int nu) {
  if (nu == 1) {
    block(fio::fmt("(a,i2)", "                 X       Y       Z           for site: ", site));
    for (int j = 1; j <= site_n_atoms(site); ++j) {
      const Vec3f& x = site_atom_pos(j, site);
      block(fmt_readable("(a,a8,a,3f8.4,2a)", " -> ", pad_to(site_atom_name(j, site), 8), ": ", x[0], x[1], x[2],
                         "  : ", pad_to(site_atom_op(j, site), 60)));
    }
  }
  block("");
  block(contained_line(nu));
  block(fio::fmt("(2(a,i2))", "    Representation number    : ", nu, " for Site: ", site));
  block(fio::fmt("(a,i2)", "    Number of basis functions: ", n_basis));
}

void check_count(int nu) {
  if (full_group_irreps) return;
  const int expected = n_nu_vec(nu) * irrep_dim(nu);
  if (n_basis > expected) {
    const std::string_view text = " => Warning! more basis functions than allowed! Look for linear dependencies ...";
    console(text);
    listing("");
    listing(text);
    block(text);
  } else if (n_basis < expected) {
    const std::string_view text = " => Warning! less basis functions than expected ... continue ...";
    console(text);
    listing("");
    listing(text);
    block(" => Warning! less basis functions than allowed! ");
  }
}

// The atomic components of the basis vectors, four atoms to a group.
void write_components(int site) {
  const int n_atoms = site_n_atoms(site);
  const int count = component_count(site);
  const int groups = std::max(1, (n_atoms + 3) / 4);
  for (int group = 0; group < groups; ++group) {
    const int j1 = 4 * group + 1;
    const int j2 = std::min(n_atoms, j1 + 3);
    std::string symm = "              SYMM  ";
    std::string atoms = "              Atoms:    ";
    for (int j = j1; j <= j2; ++j) {
      symm += std::string(trimmed(site_atom_xyz(j, site))) + "   ";
      atoms += "  " + pad_to(site_atom_name(j, site), 8) + std::string(8, ' ');
    }
    listing(symm);
    listing(atoms);
    for (int n = 1; n <= n_basis; ++n) {
      const std::vector<std::complex<float>> x = basis_column(n, count);
      const bool integer_real = mg::zbelongv(real_parts(x));
      const bool integer_imag = mg::zbelongv(imaginary_parts(x));
      std::string re = fio::fmt("(3(a,i2),a)", " BsV(", n, ",", j1, ":", j2, "):Re ");
      std::string im = "               Im ";
      for (int j = j1; j <= j2; ++j) {
        const std::complex<float>* c = &x[zero_based(3 * (j - 1) + 1)];
        if (integer_real)
          re += fio::fmt("(a,3i5,a)", "(", std::lround(c[0].real()), std::lround(c[1].real()), std::lround(c[2].real()),
                         ") ");
        else
          re += fio::fmt("(a,3f5.2,a)", "(", c[0].real(), c[1].real(), c[2].real(), ") ");
        if (integer_imag)
          im += fio::fmt("(a,3i5,a)", "(", std::lround(c[0].imag()), std::lround(c[1].imag()), std::lround(c[2].imag()),
                         ") ");
        else
          im += fio::fmt("(a,3f5.2,a)", "(", c[0].imag(), c[1].imag(), c[2].imag(), ") ");
      }
      listing(re);
      if (basis_has_imag(n)) listing(im);
    }
    listing(" ");
  }
}

}  // namespace

void Basis_Functions_Projection(int site) {
  fio::write_formatted(listing_unit, "(/,a)", std::string(80, '-'));
  fio::write_formatted(listing_unit, "(/,a)",
                       " => Atomic components of the BASIS FUNCTIONS using PROJECTION OPERATORS: ");
  listing(fio::fmt("(a,i2)", "                    Calculation for SITE number: ", site));
  fio::write_formatted(listing_unit, "(a,/)", "                (Only non-null functions are written) ");
  mg::set_epsg(basis_tolerance);
  for (int nu = 1; nu <= n_irreps; ++nu) {
    if (n_nu_vec(nu) == 0) continue;
    mg::init_err_mathgen();
    basis_vec.fill({});
    basis_has_imag.fill(false);
    const_values.fill(0.0f);
    n_basis = 0;
    n_const = 0;
    build_basis(site, nu);
    const std::string pluses = "   " + std::string(87, '+');
    listing("");
    listing(pluses);
    listing(contained_line(nu));
    listing(pluses);
    listing("");
    write_block_entry(site, nu);
    check_count(nu);
    write_components(site);
    Write_Fourier_Coefficients(site);
  }
  listing(std::string(80, '-'));
}

void rescale_basis_vector(std::span<std::complex<float>> x) {
  bool sixths = true;
  for (const auto& z : x) sixths = sixths && mg::zbelongn(6.0f * z.real()) && mg::zbelongn(6.0f * z.imag());
  float divisor = 1.0f;
  if (sixths) {
    float smallest = 0.0f;
    float largest = 0.0f;
    for (const auto& z : x)
      for (float part : {std::abs(z.real()), std::abs(z.imag())}) {
        largest = std::max(largest, part);
        if (part > 0.02f && (smallest == 0.0f || part < smallest)) smallest = part;
      }
    divisor = smallest > 0.0f ? smallest : largest;
  } else {
    for (const auto& z : x)
      for (float part : {z.real(), z.imag()})
        if (mg::zbelongn(part)) divisor = std::max(divisor, std::abs(part));
  }
  if (divisor == 0.0f || divisor == 1.0f) return;
  for (auto& z : x) z /= divisor;
}

bool collect_constants(std::span<const std::complex<float>> x) {
  std::vector<float> parts = real_parts(x);
  for (float p : imaginary_parts(x)) parts.push_back(p);
  for (float part : parts) {
    if (mg::zbelongn(part)) continue;
    const float v = std::abs(part);
    bool known = false;
    for (int m = 1; m <= n_const && !known; ++m) known = std::abs(v - const_values(m)) < 0.001f;
    if (known) continue;
    if (n_const == max_constants) return false;
    const_values(++n_const) = v;
  }
  return true;
}

}  // namespace quellin
