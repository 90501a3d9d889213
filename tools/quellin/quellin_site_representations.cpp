// The representations of one site: how each operator of G_k permutes the
// atoms of the site with the returning lattice vectors and their phases, the
// axial or polar vector representation and the permutation character; then
// their decomposition into the irreps of G_k, with the exchange multiplets of
// magnetic moments, and the listing of both.
#include <cmath>  // cos, sin, fabs, lround
#include <complex>

#include "quellin.h"
#include "quellin_internal.h"
#include "tlvr_crystallographic_symmetry.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_math_general.h"

namespace quellin {

namespace fio = tlvr::fortran_io;
namespace cs = tlvr::crystallographic_symmetry;
namespace mg = tlvr::math_general;
using tlvr::text::pad_to;
using tlvr::text::trimmed;

namespace {

// A value in `width` columns with `decimals` decimals; one that does not fit
// (a character of -10 or below in four columns) takes the columns it needs
// after a blank of its own, so that no value is starred.
std::string fitted(float v, int width, int decimals) {
  for (int w = width; w <= width + 8; w += 2) {
    const std::string t = fio::fmt("(f" + std::to_string(w) + "." + std::to_string(decimals) + ")", v);
    if (t.find('*') == std::string::npos) return w == width ? t : " " + t;
  }
  return " " + fio::fmt("(es12.4)", v);
}

// A character's real and imaginary parts after a blank, each in four columns
// with one decimal.
std::string character_text(float re, float im) { return " " + fitted(re, 4, 1) + fitted(im, 4, 1); }

constexpr double two_pi = 6.283185307179586;
constexpr int atoms_per_group = 4;

void listing(std::string_view text) { fio::write_record(listing_unit, text); }
void console(std::string_view text) { fio::write_record(console_unit, text); }

// The atom lines of operator g, four atoms to a group of three lines.
void write_atom_groups(int g, int n) {
  const int further_groups = static_cast<int>(static_cast<float>(n) / 4.0001f);
  for (int group = 0; group <= further_groups; ++group) {
    const int first = group * atoms_per_group + 1;
    const int last = std::min(n, first + atoms_per_group - 1);
    std::string atoms = group == 0 ? "       Atoms:" : std::string(11, ' ');
    std::string phases = "       Phase:";
    std::string vectors = "      Vector:";
    for (int j = first; j <= last; ++j) {
      const bool leading = j == first;
      atoms += fio::fmt(leading ? (group == 0 ? "(i11)" : "(i13)") : "(i16)", atom_image(g, j));
      if (k_minus_k)
        phases += (leading ? std::string(10, ' ') : std::string(15, ' ')) + (atom_sign(j) == '\0' ? ' ' : atom_sign(j));
      else
        phases += fio::fmt("(f13.4,a)", atom_phase(g, j), "   ");
      const Vec3f& d = return_vec(g, j);
      vectors += fio::fmt("(a,3f4.1)", "    ", d[0], d[1], d[2]);
    }
    listing(atoms);
    listing(phases);
    listing(vectors);
  }
}

// The lattice translation that d stands for: each component rounded to the
// nearest whole number, or else to the nearest sixth (the centring
// translations of the conventional lattices are halves and thirds), when it
// lies that close; a component of another translation stays as it is.
Vec3f nearest_lattice_translation(const Vec3f& d) {
  constexpr double close = 0.002;
  Vec3f t = d;
  for (int i = 0; i < 3; ++i) {
    const double x = static_cast<double>(d[i]);
    const double whole = static_cast<double>(std::lround(x));
    const double sixth = static_cast<double>(std::lround(6.0 * x)) / 6.0;
    if (std::fabs(x - whole) <= close)
      t[i] = static_cast<float>(whole);
    else if (std::fabs(x - sixth) <= close)
      t[i] = static_cast<float>(sixth);
  }
  return t;
}

// The decomposition text of a set of multiplicities: "   1 Irep_k( 1) + 2 Irep_k( 3)".
std::string decomposition_text(const Fixed_Array<int, max_irreps>& m) {
  std::string text;
  for (int nu = 1; nu <= n_irreps; ++nu)
    if (m(nu) != 0) text += fio::fmt("(a,i2,a,i2,a)", " +", m(nu), " Irep_k(", nu, ")");
  if (text.size() >= 2) text[1] = ' ';
  return std::string(trimmed(text));
}

std::complex<double> irrep_character(int nu, int g) {
  return {static_cast<double>(irrep_char_re(nu, g)), static_cast<double>(irrep_char_im(nu, g))};
}
std::complex<double> perm_character(int g) {
  return {static_cast<double>(chi_perm_re(g)), static_cast<double>(chi_perm_im(g))};
}

// The operator headings "    G( 1)    G( 2) ..." after the label.
std::string operator_headings(std::string head) {
  for (int g = 1; g <= n_ops; ++g) head += fio::fmt("(a,i2,a)", "    G(", g, ")");
  return head;
}

}  // namespace

void Site_Representations(int site) {
  const int n = site_n_atoms(site);
  fio::write_formatted(listing_unit, "(/,/,a,i2,/)", "     CALCULATIONS FOR SITE :", site);
  const std::string equals(80, '=');
  listing(equals);
  listing("       Sym.Op.     Atoms Numbers, phases and returning Vectors");
  listing("      Vector Rep.    Character(V)    Character(Perm)(r,i)  ChM");
  listing(equals);
  for (int g = 1; g <= n_ops; ++g) {
    const Mat3i& r = op_rot(g);
    const std::string kov = cs::get_symkov(r);
    const int f = polar_flag == 0 ? op_det(g) : 1;
    Mat3i v{};
    for (int i = 0; i < 3; ++i)
      for (int c = 0; c < 3; ++c) v[i][c] = f * r[i][c];
    vec_rep(g) = v;
    chi_vec(g) = static_cast<float>(v[0][0] + v[1][1] + v[2][2]);
    const std::string vec_symbol = cs::decodmatmag(v);
    chi_perm_re(g) = 0.0f;
    chi_perm_im(g) = 0.0f;
    for (int j = 1; j <= n; ++j) {
      const Vec3f y = image_of(g, site_atom_pos(j, site));
      int image = 0;
      Vec3f d{};
      for (int b = 1; b <= n && image == 0; ++b) {
        d = difference(site_atom_pos(b, site), y);
        if (cs::lattice_trans(d, lattice_symbol)) image = b;
      }
      const bool image_found = image != 0;
      if (image == 0) {
        const std::string warning =
            fio::fmt("(a,3f8.4)", " => Warning! no returning vector found for atom at: ", y[0], y[1], y[2]);
        console(warning);
        listing(warning);
        listing(" subsequent calculations are wrong!!!");
        listing(" => Check the list of atoms in your input file!");
        image = n;
        d = difference(site_atom_pos(n, site), y);
      }
      atom_image(g, j) = image;
      // The returning vector is a lattice translation: its components are
      // whole numbers, or the sixths of a centring vector, up to the rounding
      // of coordinates such as 0.33333; the phase k.d is taken from the exact
      // translation.
      if (image_found) d = nearest_lattice_translation(d);
      return_vec(g, j) = d;
      const float phi = kvec[0] * d[0] + kvec[1] * d[1] + kvec[2] * d[2];
      atom_phase(g, j) = phi;
      const double angle = two_pi * static_cast<double>(phi);
      if (!k_minus_k) {
        if (image == j) {
          chi_perm_re(g) += static_cast<float>(std::cos(angle));
          chi_perm_im(g) += static_cast<float>(-std::sin(angle));
        }
      } else {
        const long c = std::lround(std::cos(angle));
        if (c > 0) atom_sign(j) = '+';
        if (c < 0) atom_sign(j) = '-';
        if (image == j) chi_perm_re(g) += static_cast<float>(c);
      }
    }
    listing(" " + pad_to(op_label(g), 10) + ": " + pad_to(op_symbol(g), 30) + " : " + pad_to(kov, 30));
    write_atom_groups(g, n);
    listing("      Vector Representation: " + pad_to(vec_symbol, 19));
    if (k_minus_k)
      listing("      Ch(V): " + fitted(chi_vec(g), 4, 1) + "  Chr(P): " + fitted(chi_perm_re(g), 4, 1) +
              "  Chr(T): " + fitted(chi_vec(g) * chi_perm_re(g), 4, 1));
    else
      listing("      Ch(V): " + fitted(chi_vec(g), 6, 3) + " Chr(P): " + fitted(chi_perm_re(g), 6, 3) +
              " Chi(P): " + fitted(chi_perm_im(g), 6, 3) + " Chr(T): " + fitted(chi_vec(g) * chi_perm_re(g), 6, 3) +
              " Chi(T): " + fitted(chi_vec(g) * chi_perm_im(g), 6, 3));
    listing(std::string(80, '-'));
  }
}

int rounded_multiplicity(std::complex<double> sum, int n, std::string_view what, std::string_view context) {
  const std::complex<double> value = sum / static_cast<double>(n);
  const float re = static_cast<float>(value.real());
  const float im = static_cast<float>(value.imag());
  if (!mg::zbelongn(re))
    fio::write_formatted(console_unit, "(a,f8.5)",
                         " => Warning! Non-integer " + std::string(what) + "!" + std::string(context) + " ->", re);
  if (std::abs(im) > 0.0002f)
    fio::write_formatted(console_unit, "(a,f8.5)",
                         " => Warning! Imaginary " + std::string(what) + "!" + std::string(context) + " ->", im);
  return static_cast<int>(std::lround(re));
}

void Decompose_Representations() {
  const int n = n_ops;
  for (int nu = 1; nu <= n_irreps; ++nu) {
    std::complex<double> vec_sum = 0.0;
    std::complex<double> perm_sum = 0.0;
    for (int g = 1; g <= n; ++g) {
      const std::complex<double> chi_conj = std::conj(irrep_character(nu, g));
      vec_sum += static_cast<double>(chi_vec(g)) * perm_character(g) * chi_conj;
      perm_sum += perm_character(g) * chi_conj;
    }
    n_nu_vec(nu) = rounded_multiplicity(vec_sum, n, "N_nu", "");
    n_nu_perm(nu) = rounded_multiplicity(perm_sum, n, "N_nu(Perm)", "");
  }

  listing("");
  listing(" => Decomposition of the Magnetic/Mechanic representation:");
  listing("");
  listing(" -> Characters of GAMMA and IRreps:");
  listing("");
  listing(operator_headings("  GAMMA   "));
  std::string values(10, ' ');
  for (int g = 1; g <= n; ++g) {
    const std::complex<double> gamma = static_cast<double>(chi_vec(g)) * perm_character(g);
    values += character_text(static_cast<float>(gamma.real()), static_cast<float>(gamma.imag()));
  }
  listing(values);
  for (int nu = 1; nu <= n_irreps; ++nu) {
    listing("");
    listing(operator_headings(fio::fmt("(a,i2,a)", "Irep_k(", nu, ")")));
    std::string chars(10, ' ');
    for (int g = 1; g <= n; ++g) chars += character_text(irrep_char_re(nu, g), irrep_char_im(nu, g));
    listing(chars);
  }
  listing("");
  listing((polar_flag == 0 ? " -> GAMMA(Magnetic):" : " -> GAMMA(Mechanic):") + decomposition_text(n_nu_vec));
  listing("  ");
  listing(std::string(80, '-'));
  listing("");
  listing(" => Decomposition of the Permutational Representation:");
  listing("");
  listing(" -> GAMMA(Permutation):" + decomposition_text(n_nu_perm));

  if (polar_flag == 0) {
    listing("");
    listing(" => Exchange multiplets: ");
    bool written = false;
    for (int nu = 1; nu <= n_irreps; ++nu) {
      if (n_nu_perm(nu) == 0) continue;
      Fixed_Array<int, max_irreps> product{};
      for (int mu = 1; mu <= n_irreps; ++mu) {
        std::complex<double> sum = 0.0;
        for (int g = 1; g <= n; ++g)
          sum += irrep_character(nu, g) * static_cast<double>(chi_vec(g)) * std::conj(irrep_character(mu, g));
        product(mu) = rounded_multiplicity(sum, n, "N_nu", " (In exchange Multiplets)");
      }
      const std::string text = decomposition_text(product);
      if (text.empty()) continue;
      listing("");
      listing(fio::fmt("(a,i2,a)", "    Representation Irep_k(", nu, ") x Axial:") + text);
      written = true;
    }
    if (!written) listing("    No mixing of representations allowed for isotropic exchange");
  }
  listing("  ");
  listing(std::string(80, '-'));
}

}  // namespace quellin
