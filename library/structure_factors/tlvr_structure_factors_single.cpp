// The structure factor of one reflection: set-up of the per-atom and
// per-species tables, |F|^2 or its Friedel average with the complex F and the
// derivatives with respect to the refinable atom parameters.
#include <cmath>
#include <complex>
#include <cstddef>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tlvr_error_state.h"
#include "tlvr_one_based.h"
#include "tlvr_reflections_utilities.h"
#include "tlvr_string_utilities.h"
#include "tlvr_structure_factors.h"
#include "tlvr_structure_factors_internal.h"

namespace tlvr::structure_factors {

using detail::Atom_Factors;
using detail::Atom_Terms;
using detail::Radiation;

namespace detail {

namespace {

// derivatives(code) += sign x value, skipping codes outside the span.
void add_derivative(std::span<float> derivatives, int code, float multiplier, float value) {
  // A code is a 1-based position in the derivative vector. The range test also lets a caller pass
  // a short span and receive only the leading parameters.
  if (code < 1 || static_cast<std::size_t>(code) > derivatives.size()) return;
  // Only the sign of the multiplier is used: -0.5 with a value of 3 adds -3. Parameters sharing a
  // code accumulate in one element.
  derivatives[zero_based(code)] += (multiplier < 0.0f ? -1.0f : 1.0f) * value;
}

}  // namespace

// Works in two passes, since each derivative needs the totals over all atoms. Factors and terms
// must be in the order of the atom list, and the group factor must already be in f and g.
void assemble_reflection(bool powder, const Structure_Atom_List_Type& atoms, std::span<const Atom_Factors> factors,
                         std::span<const Atom_Terms> terms, float s2, float& result, std::span<float> derivatives,
                         std::complex<float>* complex_f) {
  // The products of the real factor k and the imaginary factor e with the cosine and sine sums are
  // kept in four totals. The powder result cannot be recovered from the combined parts alone.
  float skc = 0.0f, ses = 0.0f, sks = 0.0f, sec = 0.0f;
  for (std::size_t i = 0; i < factors.size(); ++i) {
    const float k = factors[i].p * factors[i].f, e = factors[i].p * factors[i].g;
    skc += k * terms[i].c;
    ses += e * terms[i].s;
    sks += k * terms[i].s;
    sec += e * terms[i].c;
  }
  const float re = skc - ses, im = sks + sec;
  // The powder value is the mean of |F|^2 for h and -h, where the sine totals change sign. With
  // skc = 3, ses = 1, sks = 2 and sec = 1 the two are 13 and 17, and the four squares add up to
  // their mean, 15.
  result = powder ? skc * skc + ses * ses + sks * sks + sec * sec : re * re + im * im;
  // F of h itself is returned in both modes, so in powder mode its squared modulus can differ from
  // the result.
  if (complex_f) *complex_f = {re, im};
  if (derivatives.empty()) return;

  for (std::size_t i = 0; i < factors.size(); ++i) {
    const auto& atom = atoms.atom[i];
    const Atom_Factors& a = factors[i];
    const Atom_Terms& t = terms[i];
    const float k = a.p * a.f, e = a.p * a.g;
    // dQ from the changes of K, E, C and S of this atom.
    auto dq = [&](float dk, float de, float dc, float ds) {
      // Product rule on k*C, e*S, k*S and e*C. Each caller passes zeros for the quantities its
      // parameter does not affect.
      const float dkc = dk * t.c + k * dc, des = de * t.s + e * ds;
      const float dks = dk * t.s + k * ds, dec = de * t.c + e * dc;
      if (powder) return 2.0f * (skc * dkc + ses * des + sks * dks + sec * dec);
      return 2.0f * (re * (dkc - des) + im * (dks + dec));
    };
    // A zero code marks a parameter that is not refined. Positions act only through the
    // trigonometric sums, so the changes of k and e are zero.
    for (std::size_t j = 0; j < 3; ++j)
      if (atom.x_code[j] != 0)
        add_derivative(derivatives, atom.x_code[j], atom.x_mult[j], dq(0.0f, 0.0f, t.dc_dx[j], t.ds_dx[j]));
    // Occupancy enters p linearly, so the derivative of p is q. Using q directly keeps the
    // derivative defined at zero occupancy.
    if (atom.occ_code != 0)
      add_derivative(derivatives, atom.occ_code, atom.occ_mult, dq(a.q * a.f, a.q * a.g, 0.0f, 0.0f));
    // Differentiating exp(-biso * s2) gives -s2 times the same factor, so k and e are simply
    // multiplied by -s2.
    if (atom.biso_code != 0) add_derivative(derivatives, atom.biso_code, atom.biso_mult, dq(-s2 * k, -s2 * e, 0.0f, 0.0f));
    if (!is_aniso(atom)) continue;
    for (std::size_t j = 0; j < 6; ++j)
      if (atom.u_code[j] != 0)
        add_derivative(derivatives, atom.u_code[j], atom.u_mult[j], dq(0.0f, 0.0f, t.dc_db[j], t.ds_db[j]));
  }
}

}  // namespace detail

void init_single_sf_tables(const Structure_Atom_List_Type& atoms, std::optional<std::string_view> radiation,
                           std::optional<float> wavelength, std::optional<int> unit) {
  clear_error(err_sfac, err_sfac_mess);
  // Both keys are withdrawn at the start, so a failure further down leaves neither set of tables
  // marked as usable.
  detail::single_tables_key.ready = false;
  list_tables_key.ready = false;  // AFP and AFPP are shared with the list tables
  const Radiation rad = detail::radiation_of(radiation);
  sf_mode = radiation ? string_utilities::u_case(radiation->substr(0, 3)) : std::string("XRA");
  const int n = detail::atom_count(atoms);
  // Memory failure is caught here and turned into an error naming the table. The routines called
  // below assign the same two vectors again at this size.
  try {
    AFP.assign(static_cast<std::size_t>(n), 0.0f);
  } catch (const std::bad_alloc&) {
    raise_error(err_sfac, err_sfac_mess, "Error on memory for AFP");
    return;
  }
  try {
    AFPP.assign(static_cast<std::size_t>(n), 0.0f);
  } catch (const std::bad_alloc&) {
    raise_error(err_sfac, err_sfac_mess, "Error on memory for AFPP");
    return;
  }
  // Electrons are given no wavelength, so they receive no anomalous terms. The unknown case arises
  // only from a code that was given, so the optional holds a value there.
  switch (rad) {
    case Radiation::xray: set_single_factor_table(atoms, wavelength, false, unit); break;
    case Radiation::electron: set_single_factor_table(atoms, std::nullopt, true, unit); break;
    case Radiation::neutron: set_fermi_length_table(atoms, unit); break;
    case Radiation::unknown: detail::refuse_radiation(*radiation); break;
  }
  if (err_sfac) return;
  sf_tables_ready = true;
  // Records species and radiation but no reflection or operator, because these tables serve any h
  // and any group.
  detail::single_tables_key = {true, detail::species_key(atoms, rad)};
}

// Computes one reflection directly from h and s2 without a list. init_single_sf_tables must have
// run for the same species and radiation; positions, occupancies and displacement parameters may
// change between calls.
void single_structure_factor(std::string_view mode, std::string_view radiation, const Vec3<int>& h, float s2,
                             const Structure_Atom_List_Type& atoms, const Group_Symmetry_Type& group, float& result,
                             std::span<float> derivatives, std::complex<float>* complex_f) {
  clear_error(err_sfac, err_sfac_mess);
  result = 0.0f;
  if (complex_f) *complex_f = {0.0f, 0.0f};
  const Radiation rad = detail::radiation_of_letter(radiation);
  if (rad == Radiation::unknown) {
    detail::refuse_radiation(radiation);
    return;
  }
  const int n = detail::atom_count(atoms);
  const std::size_t nz = static_cast<std::size_t>(n);
  const bool needs_species = rad != Radiation::neutron;
  // The key shows that the tables were made for these species, and the size tests guard the
  // per-atom lookups below. Wavelength is not compared, so the anomalous terms are those of the
  // last set-up.
  bool fits = detail::single_tables_key.ready && detail::holds(detail::single_tables_key.species, atoms, rad) &&
              AFP.size() == nz && AFPP.size() == nz;
  if (fits && needs_species) {
    fits = species_of_atom.size() == nz;
    // Each species number is later used as an index into the coefficients, so all must lie between
    // 1 and the species count. Neutrons skip this because they use neither table.
    for (int k : species_of_atom) fits = fits && k >= 1 && k <= static_cast<int>(sf_coef_c.size());
  }
  const int n_ops = detail::summed_operators(group);
  if (!fits || n_ops < 0) {
    raise_error(err_sfac, err_sfac_mess,
                !fits ? "The scattering tables were not built for this atom list and radiation"
                      : "The group does not hold the operators its counts name");
    return;
  }
  // The single-reflection tables are stored without the group factor, unlike the list tables, so
  // it is applied to f and g further down.
  const float fac = detail::multiplicity_factor(group);
  const bool centric_origin = group.Centro_Code == 2;

  // Species factors once per call.
  std::vector<float> fk;
  if (needs_species) {
    // Indexed by species, so atoms of one species share one evaluation of the Gaussians. For
    // neutrons the vector stays empty and is not read.
    fk.resize(sf_coef_c.size());
    for (std::size_t k = 0; k < fk.size(); ++k) {
      const float fx = detail::four_gaussian_at(s2, sf_coef_a[k], sf_coef_b[k], sf_coef_c[k]);
      // The electron factor is derived from the X-ray value at the same s2, so fx is needed for
      // both radiations.
      fk[k] = rad == Radiation::xray
                  ? fx
                  : detail::electron_factor(sf_atomic_number[k], fx, s2, sf_coef_a[k], sf_coef_b[k]);
    }
  }

  // h' and h . t of each operator, shared by the atoms.
  std::vector<std::pair<Vec3<int>, float>> ops;
  ops.reserve(static_cast<std::size_t>(n_ops));
  for (int p = 1; p <= n_ops; ++p) {
    const auto& op = at1(group.SymOp, p);
    ops.emplace_back(reflections_utilities::hr_i(h, op), detail::h_dot_t(h, op));
  }

  std::vector<Atom_Factors> factors(nz);
  std::vector<Atom_Terms> terms(nz);
  const bool with_derivatives = !derivatives.empty();
  for (int i = 1; i <= n; ++i) {
    const auto& atom = at1(atoms.atom, i);
    Atom_Factors& a = at1(factors, i);
    // Neutrons use the Fermi length held in AFP, X-rays add f' from AFP to the species value, and
    // electrons use the species value alone.
    switch (rad) {
      case Radiation::neutron: a.f = fac * at1(AFP, i); break;
      case Radiation::xray: a.f = fac * (at1(fk, at1(species_of_atom, i)) + at1(AFP, i)); break;
      default: a.f = fac * at1(fk, at1(species_of_atom, i)); break;
    }
    // AFPP is zero for electrons and neutrons, since their set-up zeroes it and adds nothing, so
    // one statement serves all three radiations.
    a.g = fac * at1(AFPP, i);
    a.q = std::exp(-atom.biso * s2);
    a.p = atom.occ * a.q;
    // The callback takes operators numbered from 0, which is how ops is stored. Derivative terms
    // are requested only when the caller supplied a span for them.
    at1(terms, i) = detail::atom_terms(
        atom, n_ops, [&](int p) { return ops[static_cast<std::size_t>(p)]; }, centric_origin, with_derivatives);
  }
  detail::assemble_reflection(string_utilities::u_case(mode.substr(0, 1)) == "P", atoms, factors, terms, s2, result,
                              derivatives, complex_f);
}

}  // namespace tlvr::structure_factors
