// Structure factors of a reflection list from prepared tables: set-up of the
// atomic-factor, h.R and h.t tables, the operator sums per atom and
// reflection, the final sums into the records, refreshes of listed atoms, one
// listed reflection with derivatives, and the listing of a list.
#include <algorithm>
#include <cmath>
#include <complex>
#include <cstddef>
#include <new>
#include <numeric>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tlvr_error_state.h"
#include "tlvr_fortran_io.h"
#include "tlvr_math_general.h"
#include "tlvr_one_based.h"
#include "tlvr_reflections_utilities.h"
#include "tlvr_string_utilities.h"
#include "tlvr_structure_factors.h"
#include "tlvr_structure_factors_internal.h"

namespace tlvr::structure_factors {

using detail::atom_count;
using detail::Atom_Factors;
using detail::Atom_Terms;
using detail::Radiation;
using detail::reflection_count;

namespace {

// Records the failure and nothing more, so each caller has to return by itself afterwards. It
// covers both a key mismatch and tables of the wrong shape.
void raise_foreign_tables() {
  raise_error(err_sfac, err_sfac_mess,
              "The structure-factor tables were not built for this reflection list, atom list, group and radiation");
}

// Takes float tables only; HR holds integer vectors, which is why its rows and columns are
// compared by hand wherever its shape matters.
bool has_shape(const Matrix<float>& t, int m, int n) { return t.rows == m && t.cols == n; }

// Allocates one table zeroed; false, with the error set, when memory fails.
template <class T>
bool allocate(Matrix<T>& table, int m, int n, std::string_view message) {
  try {
    // The old storage is dropped before the new one is requested, so the two are not held
    // together. If the request fails, the table is left empty, not in its former shape.
    table = Matrix<T>();
    table = Matrix<T>(m, n);
    return true;
  } catch (const std::bad_alloc&) {
    raise_error(err_sfac, err_sfac_mess, message);
    return false;
  }
}

bool allocate(std::vector<float>& table, int n, std::string_view message) {
  try {
    table.assign(static_cast<std::size_t>(n), 0.0f);
    return true;
  } catch (const std::bad_alloc&) {
    raise_error(err_sfac, err_sfac_mess, message);
    return false;
  }
}

// The wavelength the tables of a radiation are made with: X-rays only.
std::optional<float> wavelength_key(Radiation rad, std::optional<float> wavelength) {
  // Electron and neutron tables do not depend on a wavelength, so theirs is stored and compared as
  // empty. A caller passing 1.54 with neutrons therefore still matches tables made without one.
  return rad == Radiation::xray ? wavelength : std::nullopt;
}

// Whether the list tables were made from these inputs; without a wavelength,
// from whichever the tables were made with.
bool tables_made_from(const Hkl_List_Type& reflections, const Structure_Atom_List_Type& atoms,
                      const Group_Symmetry_Type& group, Radiation rad, std::optional<float> wavelength) {
  // Compares species, operators and reflections only. Positions, occupancies and displacement
  // parameters are left out because they enter TH, Aj and Bj, which are refreshed separately. For
  // X-ray tables made at 1.54, a call without a wavelength matches, while one with 0.71 does not.
  const List_Tables_Key& k = list_tables_key;
  return k.ready && detail::holds(k.species, atoms, rad) && detail::holds(k.group, group) &&
         detail::holds(k.reflections, reflections) && (!wavelength || k.wavelength == wavelength_key(rad, wavelength));
}

// Depends on the reflections and operators but on no atom, so the result stays valid while atoms
// move. HR and HTR must already be m by n_ops, with n_ops not negative.
void fill_hr_ht(const Hkl_List_Type& reflections, const Group_Symmetry_Type& group, int m, int n_ops) {
  for (int r = 1; r <= m; ++r) {
    const Vec3<int>& h = at1(reflections.Ref, r).Hkl;
    for (int p = 1; p <= n_ops; ++p) {
      const auto& op = at1(group.SymOp, p);
      HR(r, p) = reflections_utilities::hr_i(h, op);
      HTR(r, p) = detail::h_dot_t(h, op);
    }
  }
}

// Writes only the columns of the listed atoms, numbered from 0; the other columns keep their
// values. This is what lets an update touch a few atoms without recomputing the whole table.
void fill_th(const Hkl_List_Type& reflections, const Structure_Atom_List_Type& atoms, std::span<const int> listed) {
  std::vector<float> occ, biso;
  for (int i : listed) {
    occ.push_back(atoms.atom[static_cast<std::size_t>(i)].occ);
    biso.push_back(atoms.atom[static_cast<std::size_t>(i)].biso);
  }
  // With no atoms a row has no first element to point at, so the column count is tested as well.
  // The pointer taken below steps from atom to atom and relies on the values of one row being
  // adjacent.
  for (int r = 1; r <= TH.rows && TH.cols > 0; ++r) {
    const float s = at1(reflections.Ref, r).Stl;
    const float s2 = s * s;
    float* th = &TH(r, 1);
    // Occupancy times the isotropic damping. With occ 0.5, biso 2 and Stl 0.5, s2 is 0.25 and the
    // entry is 0.5 * exp(-0.5), about 0.303.
    for (std::size_t k = 0; k < listed.size(); ++k) th[listed[k]] = occ[k] * std::exp(-biso[k] * s2);
  }
}

// Aj and Bj of the listed atoms (numbered from 0), summed again over the
// operators.
void fill_ab(const Structure_Atom_List_Type& atoms, int n_ops, bool centric_origin, std::span<const int> listed) {
  // The parameters of the listed atoms are gathered into compact arrays indexed by k, the position
  // in the list, so the inner loop does not go back to the atom records.
  std::vector<math_3d::Vec3f> x;
  std::vector<std::array<float, 6>> beta;
  std::vector<char> aniso;
  for (int i : listed) {
    const auto& atom = atoms.atom[static_cast<std::size_t>(i)];
    x.push_back(atom.x);
    beta.push_back(atom.u);
    aniso.push_back(detail::is_aniso(atom) ? 1 : 0);
  }
  // With the inversion centre at the origin the sine parts of paired operators cancel, so Bj
  // becomes zero. The doubled cosine part is not added here; it comes from multiplicity_factor
  // through the scattering tables.
  const float keep_sine = centric_origin ? 0.0f : 1.0f;
  const std::size_t count = listed.size();
  std::vector<float> a(count), b(count);
  for (int r = 1; r <= Aj.rows && Aj.cols > 0; ++r) {
    std::fill(a.begin(), a.end(), 0.0f);
    std::fill(b.begin(), b.end(), 0.0f);
    for (int p = 1; p <= n_ops; ++p) {
      const Vec3<int> hp = HR(r, p);
      const float ht = HTR(r, p);
      for (std::size_t k = 0; k < count; ++k) {
        const float phi = detail::phase_angle(hp, x[k], ht);
        // The anisotropic factor depends on the rotated indices and so differs between operators.
        // It has to be applied inside this sum, unlike the isotropic factor, which is common to
        // all operators and sits in TH.
        const float tf = aniso[k] ? detail::aniso_factor(hp, beta[k]) : 1.0f;
        const float sn = std::sin(phi), cs = std::cos(phi);
        a[k] += tf * cs;
        b[k] += keep_sine * tf * sn;
      }
    }
    float* aj = &Aj(r, 1);
    float* bj = &Bj(r, 1);
    // Sums are stored only once complete, and by assignment. An atom listed twice is computed
    // twice and written twice with the same value, so repeats do not double its contribution.
    for (std::size_t k = 0; k < count; ++k) {
      aj[listed[k]] = a[k];
      bj[listed[k]] = b[k];
    }
  }
}

// Numbers run from 0 to n - 1, the form fill_th and fill_ab expect, not the 1-based numbers
// callers use for atoms.
std::vector<int> all_atoms(int n) {
  std::vector<int> v(static_cast<std::size_t>(n));
  std::iota(v.begin(), v.end(), 0);
  return v;
}

void write_record_of(reflections_utilities::Hkl_Record_Type& rec, float a, float b) {
  rec.F_Calc = std::sqrt(a * a + b * b);
  float phase = math_general::atan2d_sp(b, a);
  // Brings the phase in degrees into the range from 0 up to 360. For a = 0 and b = -2 the
  // amplitude is 2 and the phase goes from -90 to 270.
  if (phase < 0.0f) phase += 360.0f;
  rec.Phase = phase;
  rec.A_Part = a;
  rec.B_Part = b;
}

// Final sums for the radiation of the tables.
void sums_for(Radiation rad, Hkl_List_Type& reflections, const Structure_Atom_List_Type& atoms, int centro_code) {
  // Neutron sums take the scattering length from AFP, while the other two radiations read AF0 and
  // AFPP. The choice must agree with the radiation the tables were built for, since AF0 is not
  // filled for neutrons.
  if (rad == Radiation::neutron)
    ab_sums_neutron(reflections, atoms, centro_code);
  else
    ab_sums(reflections, atoms, centro_code);
}

// Checks only the tables both kinds of sum share. AF0 is tested separately in ab_sums because the
// neutron sums do not read it.
bool sums_tables_fit(const Hkl_List_Type& reflections, const Structure_Atom_List_Type& atoms) {
  const int m = reflection_count(reflections), n = atom_count(atoms);
  const bool fit = has_shape(TH, m, n) && has_shape(Aj, m, n) && has_shape(Bj, m, n) &&
                   AFP.size() == static_cast<std::size_t>(n) && AFPP.size() == static_cast<std::size_t>(n);
  if (!fit) raise_foreign_tables();
  return fit;
}

}  // namespace

// Allocates and fills what depends on species, reflections and operators. TH, Aj and Bj are only
// allocated and zeroed, so they must still be tabulated before sums mean anything.
void init_list_sf_tables(const Hkl_List_Type& reflections, const Structure_Atom_List_Type& atoms,
                         const Group_Symmetry_Type& group, std::optional<std::string_view> radiation,
                         std::optional<float> wavelength, std::optional<int> unit) {
  clear_error(err_sfac, err_sfac_mess);
  // The key is withdrawn before any table is touched, so every early return below leaves the
  // tables marked as not ready.
  list_tables_key.ready = false;
  detail::single_tables_key.ready = false;  // AFP and AFPP are shared with the single-reflection tables
  const Radiation rad = detail::radiation_of(radiation);
  // An absent code is read as X-rays, so an unknown radiation implies that a code was given and
  // the optional can be dereferenced.
  if (rad == Radiation::unknown) {
    detail::refuse_radiation(*radiation);
    return;
  }
  const int n_ops = detail::summed_operators(group);
  if (n_ops < 0) {
    raise_error(err_sfac, err_sfac_mess, "The group does not hold the operators its counts name");
    return;
  }
  const int m = reflection_count(reflections), n = atom_count(atoms);
  // The chain stops at the first table that cannot be allocated, and the message names that table.
  if (!allocate(AF0, m, n, "Error on memory for AF0") || !allocate(AFP, n, "Error on memory for AFP") ||
      !allocate(AFPP, n, "Error on memory for AFPP") || !allocate(HR, m, n_ops, "Error on memory for HR") ||
      !allocate(HTR, m, n_ops, "Error on memory for HTR") || !allocate(TH, m, n, "Error on memory for TH") ||
      !allocate(Aj, m, n, "Error in Memory for Aj(h)") || !allocate(Bj, m, n, "Error in Memory for Bj(h)"))
    return;
  // Passing the standard three-letter name makes the callee settle on the same radiation as here,
  // whatever case or trailing letters the caller used.
  set_species_tables(reflections, atoms, group, detail::radiation_name(rad), wavelength, unit);
  if (err_sfac) return;
  sf_tables_ready = true;
  // Copies of the inputs are kept only after every step has succeeded. Later calls compare their
  // arguments with these copies to decide whether the tables still apply.
  list_tables_key = {true, detail::species_key(atoms, rad), detail::operators_key(group),
                     detail::reflections_key(reflections), wavelength_key(rad, wavelength)};
}

// Fills HR, HTR and the scattering tables and multiplies the latter by the group factor. Folding
// the factor in here means the list sums need no further scaling.
void set_species_tables(const Hkl_List_Type& reflections, const Structure_Atom_List_Type& atoms,
                        const Group_Symmetry_Type& group, std::optional<std::string_view> radiation,
                        std::optional<float> wavelength, std::optional<int> unit) {
  clear_error(err_sfac, err_sfac_mess);
  const Radiation rad = detail::radiation_of(radiation);
  const int n_ops = detail::summed_operators(group);
  if (rad == Radiation::unknown) {
    detail::refuse_radiation(*radiation);
    return;
  }
  if (n_ops < 0) {
    raise_error(err_sfac, err_sfac_mess, "The group does not hold the operators its counts name");
    return;
  }
  const int m = reflection_count(reflections);
  // Existing storage is reused when the shape already fits, since fill_hr_ht overwrites every
  // element.
  if (HR.rows != m || HR.cols != n_ops) HR = Matrix<Vec3<int>>(m, n_ops);
  if (!has_shape(HTR, m, n_ops)) HTR = Matrix<float>(m, n_ops);
  fill_hr_ht(reflections, group, m, n_ops);
  const float fac = detail::multiplicity_factor(group);
  // For neutrons AFP itself is the scattering length, so it carries the factor. AF0 is not
  // involved.
  if (rad == Radiation::neutron) {
    set_fermi_length_table(atoms, unit);
    for (float& b : AFP) b *= fac;
    return;
  }
  if (rad == Radiation::xray)
    set_xray_factor_table(reflections, atoms, wavelength, unit);
  else
    set_electron_factor_table(reflections, atoms, unit);
  // AF0 already contains f' from AFP, so scaling AF0 covers both and AFP stays unscaled. AFPP is
  // used on its own in the sums and needs its own scaling. With Centro_Code 2 and Num_Latt 2 the
  // factor is 4.
  for (float& f : AF0.data) f *= fac;
  for (float& g : AFPP) g *= fac;
}

// Leaves TH ready, but Aj and Bj still zero; tabulate_ab has to run before the final sums.
void prepare_list_tables(const Hkl_List_Type& reflections, const Structure_Atom_List_Type& atoms,
                         const Group_Symmetry_Type& group, std::optional<std::string_view> radiation,
                         std::optional<float> wavelength, std::optional<int> unit) {
  init_list_sf_tables(reflections, atoms, group, radiation, wavelength, unit);
  if (!err_sfac) tabulate_th(reflections, atoms);
}

// Refills the two tables in place and does not resize them. A group with another number of summed
// operators is refused, not accommodated.
void tabulate_hr_ht(const Hkl_List_Type& reflections, const Group_Symmetry_Type& group) {
  clear_error(err_sfac, err_sfac_mess);
  const int m = reflection_count(reflections), n_ops = detail::summed_operators(group);
  if (n_ops < 0 || HR.rows != m || HR.cols != n_ops || !has_shape(HTR, m, n_ops)) {
    raise_foreign_tables();
    return;
  }
  fill_hr_ht(reflections, group, m, n_ops);
}

// Needed again after a change of occupancy or biso; positions and anisotropic terms do not enter
// this table.
void tabulate_th(const Hkl_List_Type& reflections, const Structure_Atom_List_Type& atoms) {
  clear_error(err_sfac, err_sfac_mess);
  const int m = reflection_count(reflections), n = atom_count(atoms);
  if (!has_shape(TH, m, n)) {
    raise_foreign_tables();
    return;
  }
  fill_th(reflections, atoms, all_atoms(n));
}

// Reads HR and HTR as they stand, so they must have been filled for this group first. The shape
// test can only compare sizes, not contents.
void tabulate_ab(const Hkl_List_Type& reflections, const Structure_Atom_List_Type& atoms,
                 const Group_Symmetry_Type& group) {
  clear_error(err_sfac, err_sfac_mess);
  const int m = reflection_count(reflections), n = atom_count(atoms), n_ops = detail::summed_operators(group);
  if (n_ops < 0 || HR.rows != m || HR.cols != n_ops || !has_shape(HTR, m, n_ops) || !has_shape(Aj, m, n) ||
      !has_shape(Bj, m, n)) {
    raise_foreign_tables();
    return;
  }
  fill_ab(atoms, n_ops, group.Centro_Code == 2, all_atoms(n));
}

void ab_sums(Hkl_List_Type& reflections, const Structure_Atom_List_Type& atoms, int centro_code) {
  clear_error(err_sfac, err_sfac_mess);
  if (!sums_tables_fit(reflections, atoms)) return;
  // The shared check has already tied TH to the list and atom counts, so matching AF0 to TH is
  // enough.
  if (!has_shape(AF0, TH.rows, TH.cols)) {
    raise_foreign_tables();
    return;
  }
  const std::size_t n = static_cast<std::size_t>(atom_count(atoms));
  const float* gpp = AFPP.data();
  for (int r = 1; r <= TH.rows; ++r) {
    float a = 0.0f, b = 0.0f;
    // Without atoms there is no first column to point at, and the record is written with zero
    // parts.
    if (n > 0) {
      const float *af0 = &AF0(r, 1), *th = &TH(r, 1), *aj = &Aj(r, 1), *bj = &Bj(r, 1);
      for (std::size_t i = 0; i < n; ++i) {
        const float f = af0[i] * th[i], g = gpp[i] * th[i];
        // The general branch expands (f + ig)(A + iB): with f = 3, g = 1, A = 2 and B = 1 it adds
        // 5 to both parts. For code 2 the B terms are zero, so the shorter branch leaves them out.
        if (centro_code == 2) {
          a += f * aj[i];
          b += g * aj[i];
        } else {
          a += f * aj[i] - g * bj[i];
          b += f * bj[i] + g * aj[i];
        }
      }
    }
    write_record_of(at1(reflections.Ref, r), a, b);
  }
}

// There is no imaginary scattering term here, so for code 2 the B part stays zero and F reduces to
// a signed real number. AFP already holds the group factor.
void ab_sums_neutron(Hkl_List_Type& reflections, const Structure_Atom_List_Type& atoms, int centro_code) {
  clear_error(err_sfac, err_sfac_mess);
  if (!sums_tables_fit(reflections, atoms)) return;
  const std::size_t n = static_cast<std::size_t>(atom_count(atoms));
  const float* fermi = AFP.data();
  for (int r = 1; r <= TH.rows; ++r) {
    float a = 0.0f, b = 0.0f;
    if (n > 0) {
      const float *th = &TH(r, 1), *aj = &Aj(r, 1), *bj = &Bj(r, 1);
      for (std::size_t i = 0; i < n; ++i) {
        const float f = fermi[i] * th[i];
        a += f * aj[i];
        if (centro_code != 2) b += f * bj[i];
      }
    }
    write_record_of(at1(reflections.Ref, r), a, b);
  }
}

void list_structure_factors(const Structure_Atom_List_Type& atoms, const Group_Symmetry_Type& group,
                            Hkl_List_Type& reflections, std::optional<std::string_view> radiation,
                            std::optional<float> wavelength) {
  clear_error(err_sfac, err_sfac_mess);
  const Radiation rad = detail::radiation_of(radiation);
  if (rad == Radiation::unknown) {
    detail::refuse_radiation(*radiation);
    return;
  }
  const int n = atom_count(atoms), n_ops = detail::summed_operators(group);
  if (n_ops < 0) {
    raise_error(err_sfac, err_sfac_mess, "The group does not hold the operators its counts name");
    return;
  }
  // The costly set-up is repeated only when species, group, reflections, radiation or a given
  // wavelength have changed.
  if (!tables_made_from(reflections, atoms, group, rad, wavelength)) {
    init_list_sf_tables(reflections, atoms, group, detail::radiation_name(rad), wavelength);
    if (err_sfac) return;
  }
  const std::vector<int> every = all_atoms(n);
  // TH, Aj and Bj are rebuilt on every call because the key does not record the atom parameters
  // they depend on. They come after the set-up, since fill_ab reads HR and HTR.
  fill_th(reflections, atoms, every);
  fill_ab(atoms, n_ops, group.Centro_Code == 2, every);
  sums_for(rad, reflections, atoms, group.Centro_Code);
}

// Expects tables already built for these inputs and does not build them. After refreshing the
// listed atoms it repeats the sums over all atoms for every reflection.
void update_structure_factors(Hkl_List_Type& reflections, const Structure_Atom_List_Type& atoms,
                              const Group_Symmetry_Type& group, std::span<const int> atom_numbers, int count,
                              std::optional<std::string_view> part, std::optional<std::string_view> radiation) {
  clear_error(err_sfac, err_sfac_mess);
  const Radiation rad = detail::radiation_of(radiation);
  if (rad == Radiation::unknown) {
    detail::refuse_radiation(*radiation);
    return;
  }
  const int n = atom_count(atoms), n_ops = detail::summed_operators(group);
  if (n_ops < 0 || !tables_made_from(reflections, atoms, group, rad, std::nullopt)) {
    raise_foreign_tables();
    return;
  }
  std::vector<int> listed;
  // A negative count is taken as 0 and a count beyond the span is cut to its length: 5 with three
  // numbers uses three.
  const std::size_t used = std::min(atom_numbers.size(), static_cast<std::size_t>(std::max(count, 0)));
  for (std::size_t k = 0; k < used; ++k) {
    const int i = atom_numbers[k];
    // All numbers are checked before any table changes, so a bad one leaves TH, Aj and Bj as they
    // were.
    if (i < 1 || i > n) {
      raise_error(err_sfac, err_sfac_mess, "Atom number " + std::to_string(i) + " is outside the atom list");
      return;
    }
    listed.push_back(static_cast<int>(zero_based(i)));
  }
  // "CO", also the default, refreshes Aj and Bj and so covers positions and anisotropic terms;
  // "TH" covers occupancy and biso. Any other code refreshes neither and only repeats the sums.
  const std::string code = part ? string_utilities::u_case(part->substr(0, 2)) : std::string("CO");
  if (code == "CO")
    fill_ab(atoms, n_ops, group.Centro_Code == 2, listed);
  else if (code == "TH")
    fill_th(reflections, atoms, listed);
  sums_for(rad, reflections, atoms, group.Centro_Code);
}

void list_reflection_structure_factor(std::string_view mode, std::string_view radiation, int n, float s2,
                                      const Structure_Atom_List_Type& atoms, const Group_Symmetry_Type& group,
                                      float& result, std::span<float> derivatives, std::complex<float>* complex_f) {
  clear_error(err_sfac, err_sfac_mess);
  // Outputs are cleared before any check, so a refused call returns zeros. The derivatives are not
  // cleared: values are added to what the span holds.
  result = 0.0f;
  if (complex_f) *complex_f = {0.0f, 0.0f};
  const Radiation rad = detail::radiation_of_letter(radiation);
  if (rad == Radiation::unknown) {
    detail::refuse_radiation(radiation);
    return;
  }
  const int na = atom_count(atoms), n_ops = detail::summed_operators(group);
  const List_Tables_Key& key = list_tables_key;
  // The list itself is not an argument, so n is checked against the number of reflections stored
  // in the key. The caller's s2 should belong to reflection n, because TH was made from the Stl of
  // that row.
  if (n_ops < 0 || !key.ready || !detail::holds(key.species, atoms, rad) || !detail::holds(key.group, group) || n < 1 ||
      n > static_cast<int>(key.reflections.hkl.size())) {
    raise_foreign_tables();
    return;
  }
  const bool centric_origin = group.Centro_Code == 2;
  std::vector<Atom_Factors> factors(static_cast<std::size_t>(na));
  std::vector<Atom_Terms> terms(static_cast<std::size_t>(na));
  for (int i = 1; i <= na; ++i) {
    const auto& atom = at1(atoms.atom, i);
    Atom_Factors& a = at1(factors, i);
    // These factors already include the group factor, so none is applied here.
    a.f = rad == Radiation::neutron ? at1(AFP, i) : AF0(n, i);
    a.g = at1(AFPP, i);
    a.p = TH(n, i);
    // The damping without occupancy is kept apart for the occupancy derivative; dividing TH by occ
    // would fail for an atom with zero occupancy.
    a.q = std::exp(-atom.biso * s2);
    // The trigonometric sums are formed afresh, not read from Aj and Bj, because derivatives need
    // more than those tables hold. The callback receives operators from 0 and shifts them to the
    // 1-based columns.
    at1(terms, i) = detail::atom_terms(
        atom, n_ops, [&](int p) { return std::pair{HR(n, p + 1), HTR(n, p + 1)}; }, centric_origin,
        !derivatives.empty());
  }
  detail::assemble_reflection(string_utilities::u_case(mode.substr(0, 1)) == "P", atoms, factors, terms, s2, result,
                              derivatives, complex_f);
}

// Prints what the records hold and computes no structure factor. The radiation code only selects
// the title.
void print_structure_factors(int unit, const Hkl_List_Type& reflections, std::optional<std::string_view> radiation) {
  using fortran_io::write_formatted;
  using fortran_io::write_record;
  clear_error(err_sfac, err_sfac_mess);
  const Radiation rad = detail::radiation_of(radiation);
  if (rad == Radiation::unknown) {
    detail::refuse_radiation(*radiation);
    return;
  }
  write_record(unit, "");
  write_record(unit, "");
  switch (rad) {
    case Radiation::neutron:
      write_record(unit, "    LIST OF REFLECTIONS AND STRUCTURE FACTORS(NEUTRONS)");
      write_record(unit, "    " + std::string(51, '='));
      break;
    case Radiation::electron:
      write_record(unit, "    LIST OF REFLECTIONS AND STRUCTURE FACTORS(ELECTRONS)");
      write_record(unit, "    " + std::string(52, '='));
      break;
    default:
      write_record(unit, "    LIST OF REFLECTIONS AND STRUCTURE FACTORS(X-RAYS)");
      write_record(unit, "    " + std::string(49, '='));
      break;
  }
  write_record(unit, "");
  write_record(unit, "    H   K   L   Mult    SinTh/Lda       dspc          |Fc|         Phase          F-Real        "
                     "F-Imag       |Fc|^2      Num");
  write_record(unit, "");
  for (int r = 1; r <= reflection_count(reflections); ++r) {
    const auto& rec = at1(reflections.Ref, r);
    const float f2 = rec.F_Calc * rec.F_Calc;
    // Since Stl is 1/(2d), the spacing is 0.5 / Stl: 0.25 gives 2.0. At Stl = 0 the spacing is
    // infinite, and 14 asterisks fill the same column width instead of a division by zero.
    if (rec.Stl == 0.0f)
      write_formatted(unit, "(3I4,I5,F14.5,A14,4F14.5,F14.3,I8)", rec.Hkl, rec.Refl_Mult, rec.Stl, std::string(14, '*'),
                      rec.F_Calc, rec.Phase, rec.A_Part, rec.B_Part, f2, r);
    else
      write_formatted(unit, "(3I4,I5,6F14.5,F14.3,I8)", rec.Hkl, rec.Refl_Mult, rec.Stl, 0.5f / rec.Stl, rec.F_Calc,
                      rec.Phase, rec.A_Part, rec.B_Part, f2, r);
  }
}

}  // namespace tlvr::structure_factors
