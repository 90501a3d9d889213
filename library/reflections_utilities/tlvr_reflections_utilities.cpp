// Single reflections: sin(theta)/lambda, operators acting on indices and
// phases, Cartesian directions, equality, list sizes and printed lists.
#include "tlvr_reflections_utilities.h"

#include <algorithm>
#include <cmath>  // sqrt, fmod, trunc
#include <limits>

#include "tlvr_error_state.h"
#include "tlvr_fortran_io.h"
#include "tlvr_math_general.h"  // pi
#include "tlvr_reflections_utilities_internal.h"  // row_times_rotation

namespace tlvr::reflections_utilities {

// Computes derived values for single index triplets, and allocates and prints record lists. The
// integer and real entry points come in pairs over shared helpers, so both kinds of index follow
// the same arithmetic. Operators act in two parts: the rotation gives the new indices, while the
// translation shifts the phase using the unrotated ones. Only init_err_refl touches the error
// state here; an excessive estimate is capped and a zero vector gives zeros, with no error raised.
void init_err_refl() { clear_error(refl_error, refl_error_text); }

namespace {

template <class T>
Vec3<float> unit_cart_of(const Vec3<T>& h, const Cell_Type& cell) {
  Vec3<float> v{};
  // GR times h gives components along the direct cell axes, which is the form Cr_Orth_cel needs in
  // the next product.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) v[i] += cell.GR[i][j] * static_cast<float>(h[j]);
  Vec3<float> c{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) c[i] += cell.Cr_Orth_cel[i][j] * v[j];
  const float length = std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
  // Without this exit (0, 0, 0) would divide zero by zero and return NaN components.
  if (length <= 0.0f) return {0.0f, 0.0f, 0.0f};
  return {c[0] / length, c[1] / length, c[2] / length};
}

// phase - 360 H.t reduced into [0, 360) whatever the size of H.t.
template <class T>
float shifted_phase(const Vec3<T>& h, float phase, const Seitz_Operator_Type& op) {
  double t = 0.0;
  for (int i = 0; i < 3; ++i) t += static_cast<double>(h[i]) * static_cast<double>(op.Translation[i]);
  // fmod keeps the sign of its first argument, hence the correction below. With phase 30 and H.t =
  // 0.5, 30 - 180 = -150 stays -150 and becomes 210.
  double p = std::fmod(static_cast<double>(phase) - 360.0 * t, 360.0);
  if (p < 0.0) p += 360.0;
  float result = static_cast<float>(p);
  if (result >= 360.0f) result = 0.0f;  // a tiny negative remainder rounds up to 360
  return result;
}

}  // namespace

float hs_i(const Vec3<int>& h, const Cell_Type& cell) { return detail::stl_of(h, cell); }
float hs_r(const Vec3<float>& h, const Cell_Type& cell) { return detail::stl_of(h, cell); }

Vec3<int> hr_i(const Vec3<int>& h, const Seitz_Operator_Type& op) { return detail::row_times_rotation(h, op); }
Vec3<float> hr_r(const Vec3<float>& h, const Seitz_Operator_Type& op) { return detail::row_times_rotation(h, op); }

Vec3<float> unit_cart_hkli(const Vec3<int>& h, const Cell_Type& cell) { return unit_cart_of(h, cell); }
Vec3<float> unit_cart_hklr(const Vec3<float>& h, const Cell_Type& cell) { return unit_cart_of(h, cell); }

bool hkl_equali(const Vec3<int>& h1, const Vec3<int>& h2) { return h1 == h2; }

// Being a tolerance test, this is not transitive: 0 matches 0.00015 and 0.00015 matches 0.0003,
// but 0 does not match 0.0003.
bool hkl_equalr(const Vec3<float>& h1, const Vec3<float>& h2) {
  for (int i = 0; i < 3; ++i)
    if (std::fabs(h1[i] - h2[i]) > hkl_tolerance) return false;
  return true;
}

// k must not be the same object as h, because k is written first and the phase still needs the
// original indices.
void hkl_rpi(const Vec3<int>& h, float phase, const Seitz_Operator_Type& op, Vec3<int>& k, float& phase_k) {
  k = hr_i(h, op);
  phase_k = shifted_phase(h, phase, op);
}

void hkl_rpr(const Vec3<float>& h, float phase, const Seitz_Operator_Type& op, Vec3<float>& k,
             float& phase_k) {
  k = hr_r(h, op);
  phase_k = shifted_phase(h, phase, op);
}

int get_maxnumref(float stl_max, float volume, std::optional<float> stl_min, std::optional<int> mult) {
  // The sphere's radius is 1/d = 2 stl_max, so its cube is 8 stl_max^3. For stl_max 0.5 and volume
  // 1000, v is 1.05 and the estimate is 4398.
  float v = 8.0f * stl_max * stl_max * stl_max * 1.05f;
  if (stl_min) v -= 8.0f * (*stl_min) * (*stl_min) * (*stl_min);
  // Estimates beyond the integer range are held at its top.
  const double estimate = std::trunc(static_cast<double>(v) * 4.0 * math_general::pi * static_cast<double>(volume) / 3.0);
  // The cap is half the integer maximum so that 2 * n below cannot overflow.
  int n = estimate >= static_cast<double>(std::numeric_limits<int>::max() / 2)
              ? std::numeric_limits<int>::max() / 2
              : static_cast<int>(std::max(estimate, 0.0));
  // Integer division drops the remainder: n = 4398 with mult 8 gives 8796 / 8 = 1099.
  if (mult) n = (2 * n) / std::max(*mult, 1);
  return n;
}

void init_reflist(Hkl_List_Type& list, std::optional<int> n) {
  list.Ref.clear();
  list.Ref.shrink_to_fit();
  list.Num_Refs = n.value_or(0);
  // Num_Refs keeps a negative n as given, so readers must clamp it. Returning here also stops it
  // from being cast to a huge size.
  if (list.Num_Refs <= 0) return;
  list.Ref.assign(static_cast<std::size_t>(list.Num_Refs), Hkl_Record_Type{});
}

void write_reflist_info(const Hkl_List_Type& list, int lun, std::optional<std::string_view> mode) {
  using fortran_io::write_record;
  if (!mode) {
    write_record(lun, "    LIST OF REFLECTIONS AND STRUCTURE FACTORS(X-RAYS)");
    write_record(lun, "    =================================================");
  } else {
    write_record(lun, "");
    write_record(lun, "");
    // Only the first three characters count, so "NUCLEAR" selects neutrons, while mixed case such
    // as "Nuc" falls to X-rays. A shorter mode is fine, since substr stops at its end.
    const std::string_view m = mode->substr(0, 3);
    if (m == "NUC" || m == "nuc") {
      write_record(lun, "    LIST OF REFLECTIONS AND STRUCTURE FACTORS(NEUTRONS)");
      write_record(lun, "    ===================================================");
    } else {
      write_record(lun, "    LIST OF REFLECTIONS AND STRUCTURE FACTORS(X-RAYS)");
      write_record(lun, "    =================================================");
    }
  }
  write_record(lun, "");
  write_record(lun, "   H   K   L   Mult  SinTh/Lda    |Fobs|      SFobs        |Fc|       Delta");
  write_record(lun, "");
  // Only the records in use count, also for the index ranges below.
  const std::size_t used = std::min(list.Ref.size(), static_cast<std::size_t>(std::max(list.Num_Refs, 0)));
  Vec3<int> hmax{}, hmin{};
  for (std::size_t i = 0; i < used; ++i) {
    const Hkl_Record_Type& r = list.Ref[i];
    fortran_io::write_formatted(lun, "(3I4,I5,5F12.5)", r.Hkl, r.Refl_Mult, r.Stl, r.F_Obs, r.Sigma_F_Obs,
                                r.F_Calc, r.F_Obs - r.F_Calc);
    for (int j = 0; j < 3; ++j) {
      // The first record seeds both ranges. Starting from zero would report a maximum of 0 for a
      // list whose h values are -5 and -2.
      hmax[j] = i == 0 ? r.Hkl[j] : std::max(hmax[j], r.Hkl[j]);
      hmin[j] = i == 0 ? r.Hkl[j] : std::min(hmin[j], r.Hkl[j]);
    }
  }
  write_record(lun, " ");
  write_record(lun, " ");
  fortran_io::write_formatted(lun, "(' => Number of Reflections: ',I6)", list.Num_Refs);
  fortran_io::write_formatted(lun, "(' => H_max: ',I4,3X,' K_max: ',I4,3X,' L_max: ',I4)", hmax);
  fortran_io::write_formatted(lun, "(' => H_min: ',I4,3X,' K_min: ',I4,3X,' L_min: ',I4)", hmin);
  write_record(lun, " ");
}

}  // namespace tlvr::reflections_utilities
