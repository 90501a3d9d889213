// Magnetisation-density maps of the model atoms of a phase: the density of
// each orbital, sp-hybrid and multipole atom on a grid over the unit cell,
// spread over the cell by the operators of the phase's space group, closed
// periodically and written as a binary map of the Fourier-map programs, a
// VTK structured grid and a stream grid.
#include <algorithm>  // clamp, max, min
#include <array>
#include <cmath>  // abs, cos, exp, lround, sin, sqrt, trunc
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tlvr_atom_lists.h"
#include "tlvr_crystal_metrics.h"
#include "tlvr_crystallographic_symmetry.h"
#include "tlvr_density_maps.h"
#include "tlvr_engine_magnetic.h"
#include "tlvr_engine_magnetic_models_internal.h"
#include "tlvr_engine_messages.h"
#include "tlvr_engine_state.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_message_boxes.h"
#include "tlvr_spherical_harmonics.h"
#include "tlvr_viewer_export.h"

namespace tlvr::engine {

namespace {

namespace sh = spherical_harmonics;
namespace fio = fortran_io;
using density_maps::Density_Map;
using magnetic_internal::Model_Record_Exponent;
using magnetic_internal::Orbital_Harmonic;
using magnetic_internal::Real_Factorial;

constexpr float y00 = 0.28209478f;
constexpr float per_degree = 0.017453292f;
constexpr float points_per_angstrom = 5.0f;
constexpr int fewest_points = 32, most_points = 61;
constexpr int listing_unit = 7;

// The informational messages of the densities: the error box, echoed to the
// run's listing.
void density_message(std::string_view text) {
  Error_Message_Box(text);
  if (fio::is_unit_open(listing_unit)) message_boxes::echo_error_lines(listing_unit, text, std::nullopt, false);
}

// Integer power by repeated multiplication.
float power(float x, int n) {
  float r = 1.0f;
  for (int i = 0; i < n; ++i) r *= x;
  return r;
}

// The geometry of the grid points of one atom: for each point of the block
// (0 .. N-2 on every axis) the vector from the atom to the point's nearest
// image in the atom's local frame, and its length; the value the caller
// forms is added at (i+1, j+1, k+1).
struct Grid_Walk {
  int phase = 0, atom = 0;
  std::array<float, 2> xlim{}, ylim{}, zlim{};
  int nx = 0, ny = 0, nz = 0;
};

template <class Value>
void walk_grid(const Grid_Walk& g, Density_Map& rho, const Value& value) {
  if (g.nx < 2 || g.ny < 2 || g.nz < 2 || rho.nx() < g.nx || rho.ny() < g.ny || rho.nz() < g.nz) return;
  const Atom_Parameters_Type& A = Atom_Parameters;
  const crystal_metrics::Cell_Type cell = Phase_Reference_Cell(g.phase);
  crystal_metrics::Mat3<float> L{{{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}}};
  const int record = at1(A.Spc, g.atom);
  if (record >= 1 && record <= static_cast<int>(Multipole_Records.size())) L = at1(Multipole_Records, record).Local_Axes;
  // The cell's orthogonalisation followed by the local frame, once.
  crystal_metrics::Mat3<float> T{};
  for (std::size_t r = 0; r < 3; ++r)
    for (std::size_t c = 0; c < 3; ++c)
      for (std::size_t s = 0; s < 3; ++s) T[r][c] += L[r][s] * cell.Cr_Orth_cel[s][c];
  const std::array<float, 3> x = {A.Atom_Value(g.atom, 1), A.Atom_Value(g.atom, 2), A.Atom_Value(g.atom, 3)};
  const auto fraction = [](const std::array<float, 2>& lim, int i, int n, float x0) {
    float u = lim[0] + (lim[1] - lim[0]) * static_cast<float>(i) / static_cast<float>(n - 1) - x0;
    if (u >= 0.5f)
      u -= 1.0f;
    else if (u < -0.5f)
      u += 1.0f;
    return u;
  };
  for (int k = 0; k <= g.nz - 2; ++k) {
    const float w = fraction(g.zlim, k, g.nz, x[2]);
    for (int j = 0; j <= g.ny - 2; ++j) {
      const float v = fraction(g.ylim, j, g.ny, x[1]);
      for (int i = 0; i <= g.nx - 2; ++i) {
        const float u = fraction(g.xlim, i, g.nx, x[0]);
        const std::array<float, 3> l = {T[0][0] * u + T[0][1] * v + T[0][2] * w, T[1][0] * u + T[1][1] * v + T[1][2] * w,
                                        T[2][0] * u + T[2][1] * v + T[2][2] * w};
        const float r = std::sqrt(l[0] * l[0] + l[1] * l[1] + l[2] * l[2]);
        rho(i + 1, j + 1, k + 1) += value(l, r);
      }
    }
  }
}

// The orbital Slater function: its normalisation sqrt((2 zeta)^(2N+3) /
// (2N+2)!) formed once.
struct Slater_Orbital {
  int n = 0;
  float zeta = 0.0f, norm = 0.0f;
  Slater_Orbital(int power_n, float z) : n(power_n), zeta(z) {
    norm = std::sqrt(power(2.0f * z, 2 * n + 3) / Real_Factorial(2 * n + 2));
  }
  float operator()(float r) const { return norm * power(r, n) * std::exp(-zeta * r); }
};

// The radial part of an orbital by its code: Slater (< 0), none (0 .. l),
// hydrogen-like (> l).
struct Orbital_Radial {
  enum class Kind { none, slater, hydrogen } kind = Kind::none;
  Slater_Orbital slater{0, 0.0f};
  int n = 0, l = 0;
  float zeff = 0.0f;
  Orbital_Radial(int code, int l_, float z) : slater(code < 0 ? -code : 0, z), n(code), l(l_), zeff(z) {
    if (code < 0) kind = Kind::slater;
    if (code > l_) kind = Kind::hydrogen;
  }
  float operator()(float r) const {
    switch (kind) {
      case Kind::slater: return slater(r);
      case Kind::hydrogen: return Hydrogen_Radial_Value(l, n, zeff, r);
      default: return 0.0f;
    }
  }
};

// An orbital's amplitudes normalised, with the cosines and sines of their
// phases; empty (count 0) for a zero orbital.
struct Orbital_Amplitudes {
  std::vector<Orbital_Harmonic> harmonics;
  std::vector<float> re, im;  // A cos(Phi), A sin(Phi); the first amplitude real
};

Orbital_Amplitudes orbital_amplitudes(int atom, int l) {
  Atom_Parameters_Type& A = Atom_Parameters;
  Orbital_Amplitudes o;
  const std::vector<Orbital_Harmonic> h = magnetic_internal::Orbital_Amplitude_Harmonics(l);
  float norm2 = 0.0f;
  for (std::size_t a = 0; a < h.size(); ++a) {
    const float v = A.Atom_Value(atom, a == 0 ? 20 : 19 + 2 * static_cast<int>(a));
    norm2 += v * v;
  }
  const float norm = std::sqrt(norm2);
  if (norm < 1.0e-5f) return o;
  o.harmonics = h;
  for (std::size_t a = 0; a < h.size(); ++a) {
    const float v = A.Atom_Value(atom, a == 0 ? 20 : 19 + 2 * static_cast<int>(a)) / norm;
    const float phi = a == 0 ? 0.0f : A.Atom_Value(atom, 20 + 2 * static_cast<int>(a)) * per_degree;
    o.re.push_back(v * std::cos(phi));
    o.im.push_back(v * std::sin(phi));
  }
  return o;
}

// Re and Im of sum A exp(i Phi) y on the direction l / r (fixed values at the
// atom).
void orbital_value(const Orbital_Amplitudes& o, const std::array<float, 3>& l, float r, float& re, float& im) {
  if (r <= 1.0e-5f) {
    re = y00;
    im = 0.0f;
    return;
  }
  const std::array<float, 3> u = {l[0] / r, l[1] / r, l[2] / r};
  re = im = 0.0f;
  for (std::size_t a = 0; a < o.harmonics.size(); ++a) {
    const Orbital_Harmonic& h = o.harmonics[a];
    const float y = sh::tesseral_harmonic_vector(h.L, h.M, h.P, u);
    re += o.re[a] * y;
    im += o.im[a] * y;
  }
}

void orbital_density(int l, int phase, int atom, const std::array<float, 2>& xlim, const std::array<float, 2>& ylim,
                     const std::array<float, 2>& zlim, int nx, int ny, int nz, Density_Map& rho) {
  const Atom_Parameters_Type& A = Atom_Parameters;
  const Orbital_Amplitudes o = orbital_amplitudes(atom, l);
  if (o.harmonics.empty()) return;
  const float occ = A.Atom_Value(atom, 19);
  if (l == 1 && std::abs(occ) <= 1.0e-15f) density_message("    P-orbital without occupacy");
  const Orbital_Radial radial(Model_Record_Exponent(atom, 1), l, A.Atom_Value(atom, 19 + 2 * (2 * l + 1)));
  const float factor = A.Atom_Value(atom, 5) * occ;
  walk_grid({phase, atom, xlim, ylim, zlim, nx, ny, nz}, rho, [&](const std::array<float, 3>& v, float r) {
    float re = 0.0f, im = 0.0f;
    orbital_value(o, v, r, re, im);
    const float R = radial(r);
    return factor * R * R * (re * re + im * im);
  });
}

}  // namespace

float Hydrogen_Radial_Value(int l, int n, float Zeff, float r) {
  if (n <= l || l < 0) return 0.0f;
  constexpr float a0 = magnetic_internal::bohr_radius;
  const float rho = 2.0f * Zeff * r / (static_cast<float>(n) * a0);
  const int m = n - l - 1;
  float sum = 0.0f;
  for (int k = 0; k <= m; ++k)
    sum += power(-rho, k) / (Real_Factorial(k) * Real_Factorial(2 * l + 1 + k) * Real_Factorial(m - k));
  // The normalisation in inverse angstrom^(3/2): the function of r in units of
  // the Bohr radius divided by a0^(3/2), so that its square integrates to 1
  // over r^2 dr in angstrom, as the Slater functions do.
  const float bohr_units = 2.0f * Zeff * std::sqrt(Real_Factorial(m) * Real_Factorial(n + l) * Zeff) /
                           static_cast<float>(n * n);
  return bohr_units / std::sqrt(a0 * a0 * a0) * std::exp(-rho / 2.0f) * power(rho, l) * sum;
}

void Orbital_Density_P(int phase, int atom, const std::array<float, 2>& xlim, const std::array<float, 2>& ylim,
                       const std::array<float, 2>& zlim, int nx, int ny, int nz, Density_Map& rho) {
  orbital_density(1, phase, atom, xlim, ylim, zlim, nx, ny, nz, rho);
}
void Orbital_Density_D(int phase, int atom, const std::array<float, 2>& xlim, const std::array<float, 2>& ylim,
                       const std::array<float, 2>& zlim, int nx, int ny, int nz, Density_Map& rho) {
  orbital_density(2, phase, atom, xlim, ylim, zlim, nx, ny, nz, rho);
}
void Orbital_Density_F(int phase, int atom, const std::array<float, 2>& xlim, const std::array<float, 2>& ylim,
                       const std::array<float, 2>& zlim, int nx, int ny, int nz, Density_Map& rho) {
  orbital_density(3, phase, atom, xlim, ylim, zlim, nx, ny, nz, rho);
}

void Sp_Hybrid_Density(int phase, int atom, const std::array<float, 2>& xlim, const std::array<float, 2>& ylim,
                       const std::array<float, 2>& zlim, int nx, int ny, int nz, Density_Map& rho) {
  const Atom_Parameters_Type& A = Atom_Parameters;
  const float occ = A.Atom_Value(atom, 19);
  if (std::abs(occ) <= 1.0e-15f) density_message("    S-P hybrid without occupacy");
  const int code = Model_Record_Exponent(atom, 2);
  if (code == 0 || code == 1) {
    density_message("    Radial part taken from ITB not accounted in the density");
    return;
  }
  const std::array<float, 4> amplitude = {A.Atom_Value(atom, 20), A.Atom_Value(atom, 21), A.Atom_Value(atom, 23),
                                          A.Atom_Value(atom, 25)};
  const float norm = std::sqrt(amplitude[0] * amplitude[0] + amplitude[1] * amplitude[1] +
                               amplitude[2] * amplitude[2] + amplitude[3] * amplitude[3]);
  if (norm < 1.0e-5f) return;
  const float a11p = amplitude[0] / norm, a11m = amplitude[1] / norm, a10 = amplitude[2] / norm,
              a00 = amplitude[3] / norm;
  const float p11m = A.Atom_Value(atom, 22) * per_degree, p10 = A.Atom_Value(atom, 24) * per_degree,
              p00 = A.Atom_Value(atom, 26) * per_degree;
  const float c11m = std::cos(p11m), s11m = std::sin(p11m), c10 = std::cos(p10), s10 = std::sin(p10);
  constexpr float sqrt_four_pi = 3.5449078f;
  const float s_re = a00 * std::cos(p00) / sqrt_four_pi, s_im = a00 * std::sin(p00) / sqrt_four_pi;
  const float zp = A.Atom_Value(atom, 27), zs = A.Atom_Value(atom, 28);
  std::optional<Slater_Orbital> sp, ss;
  if (code < 0) {
    sp.emplace(std::abs(Model_Record_Exponent(atom, 0)), zp);
    ss.emplace(std::abs(Model_Record_Exponent(atom, 1)), zs);
  }
  const float factor = A.Atom_Value(atom, 5) * occ;
  walk_grid({phase, atom, xlim, ylim, zlim, nx, ny, nz}, rho, [&](const std::array<float, 3>& l, float r) {
    float pre = y00, pim = 0.0f;
    if (r > 1.0e-5f) {
      const std::array<float, 3> u = {l[0] / r, l[1] / r, l[2] / r};
      const float y11p = sh::tesseral_harmonic_vector(1, 1, 1, u);
      const float y11m = sh::tesseral_harmonic_vector(1, 1, 0, u);
      const float y10 = sh::tesseral_harmonic_vector(1, 0, 1, u);
      pre = a11p * y11p + a11m * c11m * y11m + a10 * c10 * y10;
      pim = a11m * s11m * y11m + a10 * s10 * y10;
    }
    const float Rp = code < 0 ? (*sp)(r) : Hydrogen_Radial_Value(1, code, zp, r);
    const float Rs = code < 0 ? (*ss)(r) : Hydrogen_Radial_Value(0, code, zs, r);
    const float re = Rp * pre + Rs * s_re, im = Rp * pim + Rs * s_im;
    return factor * (re * re + im * im);
  });
}

void Multipole_Density(int phase, int atom, const std::array<float, 2>& xlim, const std::array<float, 2>& ylim,
                       const std::array<float, 2>& zlim, int nx, int ny, int nz, Density_Map& rho) {
  const Atom_Parameters_Type& A = Atom_Parameters;
  // The normalisations zeta^(n+3)/(n+2)! of the terms whose power is above 0.
  struct Term {
    bool used = false;
    int l = 0, n = 0, first = 0;
    float zeta = 0.0f, norm = 0.0f;
  };
  std::array<Term, 6> terms{};
  for (std::size_t t = 0; t < magnetic_internal::multipole_terms.size(); ++t) {
    const magnetic_internal::Multipole_Term& d = magnetic_internal::multipole_terms[t];
    Term& term = terms[t];
    term.l = d.l;
    term.first = d.first;
    term.n = Model_Record_Exponent(atom, d.power);
    term.zeta = A.Atom_Value(atom, d.exponent);
    term.used = term.n >= 1;
    if (term.used) term.norm = power(term.zeta, term.n + 3) / Real_Factorial(term.n + 2);
  }
  const float occupancy = A.Atom_Value(atom, 5);
  walk_grid({phase, atom, xlim, ylim, zlim, nx, ny, nz}, rho, [&](const std::array<float, 3>& l, float r) {
    const bool at_atom = r <= 1.0e-5f;
    const std::array<float, 3> u = at_atom ? std::array<float, 3>{0.0f, 0.0f, 1.0f}
                                           : std::array<float, 3>{l[0] / r, l[1] / r, l[2] / r};
    float value = 0.0f;
    for (const Term& t : terms) {
      if (!t.used) continue;
      float angular = 0.0f;
      if (at_atom) {
        angular = y00;
      } else if (t.l == 0) {
        angular = A.Atom_Value(atom, t.first) * y00;
      } else {
        // The coefficients of order l from m = -l (sine) to +l (cosine).
        for (int m = -t.l; m <= t.l; ++m)
          angular += A.Atom_Value(atom, t.first + t.l + m) * sh::tesseral_harmonic_vector(t.l, std::abs(m), m < 0 ? 0 : 1, u);
      }
      value += t.norm * power(r, t.n) * std::exp(-t.zeta * r) * angular;
    }
    return occupancy * value;
  });
}

void Magnetization_Density_Maps(int phase, int atom_offset, int atoms, std::optional<std::array<int, 3>> dimensions) {
  const Atom_Parameters_Type& A = Atom_Parameters;
  const crystal_metrics::Cell_Type cell = Phase_Reference_Cell(phase);
  const crystallographic_symmetry::Group_Symmetry_Type& group = at1(Phase_Space_Group, phase);

  // The grid: given, or 5 points per angstrom within 32 .. 61.
  std::array<int, 3> n{};
  for (std::size_t a = 0; a < 3; ++a) {
    if (dimensions) {
      n[a] = std::max((*dimensions)[a], 2);
    } else {
      const int points = static_cast<int>(std::trunc(points_per_angstrom * cell.Lengths[a]));
      n[a] = std::max(fewest_points, std::min(most_points, points));
    }
  }
  const int nx = n[0], ny = n[1], nz = n[2];
  Density_Map density(nx, ny, nz), map(nx, ny, nz);

  // The model atoms: listed in the file's atom block, their densities added.
  atoms = std::clamp(atoms, 0, Max_Atoms - std::clamp(atom_offset, 0, Max_Atoms));
  atom_offset = std::clamp(atom_offset, 0, Max_Atoms);
  std::vector<int> model_atoms;
  for (int a = atom_offset + 1; a <= atom_offset + atoms; ++a) {
    const std::string_view type = text::trimmed(at1(A.Atom_Type, a));
    if (type == "DIPO" || type == "QUAD" || type == "HXAP" || type == "OCTU" || type == "DISP" || type == "MULT" ||
        type == "MPOL")
      model_atoms.push_back(a);
  }
  density_maps::Bin_Map_File file;
  atom_lists::Allocate_Atom_List(static_cast<int>(model_atoms.size()), file.Atoms);
  const std::array<float, 2> whole = {0.0f, 1.0f};
  for (std::size_t m = 0; m < model_atoms.size(); ++m) {
    const int a = model_atoms[m];
    atom_lists::Structure_Atom_Type& record = file.Atoms.atom[m];
    record.label = text::pad_to(text::cut_to(at1(A.Atom_Label, a), atom_label_width), 20);
    record.x = {A.Atom_Value(a, 1), A.Atom_Value(a, 2), A.Atom_Value(a, 3)};
    const std::string_view type = text::trimmed(at1(A.Atom_Type, a));
    if (type == "DIPO") Orbital_Density_P(phase, a, whole, whole, whole, nx, ny, nz, density);
    if (type == "QUAD") Orbital_Density_D(phase, a, whole, whole, whole, nx, ny, nz, density);
    if (type == "HXAP") Orbital_Density_F(phase, a, whole, whole, whole, nx, ny, nz, density);
    if (type == "DISP") Sp_Hybrid_Density(phase, a, whole, whole, whole, nx, ny, nz, density);
    if (type == "MULT") Multipole_Density(phase, a, whole, whole, whole, nx, ny, nz, density);
  }

  // Spread over the cell: every operator of the group moves each point of
  // the block, its translation by whole grid steps of 1/24 of the cell.
  const int operators = std::clamp(group.Multiplicity, 0, static_cast<int>(group.SymOp.size()));
  const auto reduce = [](int i, int period) {
    const int r = i % period;
    return r < 0 ? r + period : r;
  };
  for (int s = 0; s < operators; ++s) {
    const crystallographic_symmetry::Seitz_Operator_Type& op = group.SymOp[static_cast<std::size_t>(s)];
    std::array<int, 3> shift{};
    for (std::size_t a = 0; a < 3; ++a)
      shift[a] = static_cast<int>(std::lround(24.0f * op.Translation[a])) * (n[a] - 1) / 24;
    const auto& R = op.Rotation;
    for (int k = 0; k <= nz - 2; ++k)
      for (int j = 0; j <= ny - 2; ++j)
        for (int i = 0; i <= nx - 2; ++i) {
          const int i2 = reduce(R[0][0] * i + R[0][1] * j + R[0][2] * k + shift[0], nx - 1);
          const int j2 = reduce(R[1][0] * i + R[1][1] * j + R[1][2] * k + shift[1], ny - 1);
          const int k2 = reduce(R[2][0] * i + R[2][1] * j + R[2][2] * k + shift[2], nz - 1);
          map(i2 + 1, j2 + 1, k2 + 1) += density(i + 1, j + 1, k + 1);
        }
  }
  // The far faces repeat the index-0 faces, edges and corners included.
  for (int k = 1; k <= nz; ++k)
    for (int j = 1; j <= ny; ++j) map(nx, j, k) = map(1, j, k);
  for (int k = 1; k <= nz; ++k)
    for (int i = 1; i <= nx; ++i) map(i, ny, k) = map(i, 1, k);
  for (int j = 1; j <= ny; ++j)
    for (int i = 1; i <= nx; ++i) map(i, j, nz) = map(i, j, 1);

  // The binary map.
  file.Title = text::pad_to(" Magnetization Density map", density_maps::bin_map_title_width);
  file.Cell = cell;
  file.Group = group;
  for (std::string& t : file.File_Texts) t = std::string(density_maps::bin_map_file_text_width, ' ');
  file.File_Integers.fill(0);
  file.File_Integer = 0;
  // The variables of the Fourier program's header, as this map fixes them.
  file.File_Reals = {2.0f, 2.0f, 0.0f};
  file.Variable_Reals = {0.0f, 0.0f};
  file.Variable_Integer = 1;
  file.Variable_Range = {0.0f, 1.0f, 2.0f};
  file.Peaks = 0;
  file.Points = n;
  file.Minimum = 1.0f;
  file.Maximum = points_per_angstrom;
  file.Ranges = {0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f};
  file.Steps = {1.0f / static_cast<float>(nx - 1), 1.0f / static_cast<float>(ny - 1), 1.0f / static_cast<float>(nz - 1)};
  file.Tail = {points_per_angstrom, 0.0f};
  file.Values = map;

  const std::string stem = std::string(text::trimmed(Control_Code)) + "_dens_" + std::to_string(phase);
  const auto report = [](const std::string& text) {
    Write_Screen_Line(text);
    if (fio::is_unit_open(listing_unit)) fio::write_record(listing_unit, text);
  };
  {
    const std::string name = stem + ".bin";
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    if (!out) {
      report("Error opening the file: " + name);
      Note_Output_Not_Opened(name);
    } else {
      density_maps::write_bin_map_file(file, out);
      out.close();
      if (!out) fio::note_failed_write(name);
    }
  }
  // The grid files of the viewer: one that does not open, or is not written
  // whole, fails the run as the map does.
  const auto grid_file_failed = [&report] {
    if (!viewer_export::viewer_export_error) return;
    report(viewer_export::viewer_export_error_message);
    Note_Output_Not_Opened_In(viewer_export::viewer_export_error_message);
  };
  const viewer_export::Grid_View grid{n, file.Values.values()};
  viewer_export::export_grid_vts(grid, cell, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f, stem);
  grid_file_failed();
  viewer_export::export_grid_stream(grid, cell, text::pad_to(Pcr_Title, 150), stem, "P");
  grid_file_failed();
}

}  // namespace tlvr::engine
