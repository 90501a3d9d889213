// The cell record: construction from lengths and angles, metrics, volumes and
// their sigmas, change of setting, the printed report and the binary record.
#include <array>
#include <cmath>  // sqrt, abs, isfinite
#include <cstdio>  // snprintf
#include <limits>
#include <string>

#include "tlvr_binary_records.h"
#include "tlvr_crystal_metrics.h"
#include "tlvr_crystal_metrics_internal.h"
#include "tlvr_error_state.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_math_general.h"

namespace tlvr::crystal_metrics {

using math_general::acosd_sp;
using math_general::cosd_sp;
using math_general::sind_sp;
using detail::transposed;

namespace {

constexpr std::string_view bad_cell = " Bad cell parameters ";

bool frame_along_a(std::optional<std::string_view> frame) {
  return frame && !frame->empty() && ((*frame)[0] == 'A' || (*frame)[0] == 'a');
}

bool all_finite(const Mat3<float>& m) {
  for (const auto& row : m)
    for (float x : row)
      if (!std::isfinite(x)) return false;
  return true;
}

// Symmetric metric tensor of three lengths and the cosines of their angles.
Mat3<float> metric_of(const Vec3<float>& l, float ca, float cb, float cg) {
  Mat3<float> g{};
  g[0][0] = l[0] * l[0];
  g[1][1] = l[1] * l[1];
  g[2][2] = l[2] * l[2];
  g[0][1] = g[1][0] = l[0] * l[1] * cg;
  g[0][2] = g[2][0] = l[0] * l[2] * cb;
  g[1][2] = g[2][1] = l[1] * l[2] * ca;
  return g;
}

std::string shown(float value) {
  std::array<char, 32> text{};
  std::snprintf(text.data(), text.size(), "%g", static_cast<double>(value));
  return text.data();
}

// sin x of an angle x in degrees, exactly 0 at 0 and 180: the sine of the
// angle's supplement above 90 degrees.
double sine_of_degrees(double x) {
  return x > 90.0 ? std::sin((180.0 - x) * math_general::to_rad) : std::sin(x * math_general::to_rad);
}

// The trigonometry of three cell angles in double, in forms that subtract
// no nearly equal numbers at any angles, small or flat: with s the half
// sum of the angles,
//   factor = 1 - cos^2 a - cos^2 b - cos^2 g + 2 cos a cos b cos g
//          = 4 sin s sin(s - a) sin(s - b) sin(s - g),
//   f[i] = cos a_i - cos a_j cos a_k = sin a_j sin a_k - 2 sin(s - a_j) sin(s - a_k).
// The half sum and its differences are exact in double for single angles,
// so the sign of the factor says exactly whether the angles close a cell.
struct Angle_Terms {
  std::array<double, 3> cos{}, sin{}, f{};
  double factor = 0.0;
};

constexpr int others[3][2] = {{1, 2}, {0, 2}, {0, 1}};

Angle_Terms angle_terms(const Vec3<float>& angles) {
  Angle_Terms t;
  std::array<double, 3> a{}, half{};
  for (std::size_t i = 0; i < 3; ++i) {
    a[i] = static_cast<double>(angles[i]);
    t.cos[i] = math_general::cosd_dp(a[i]);
    t.sin[i] = math_general::sind_dp(a[i]);
  }
  const double s = 0.5 * (a[0] + a[1] + a[2]);
  for (std::size_t i = 0; i < 3; ++i) half[i] = sine_of_degrees(s - a[i]);
  t.factor = 4.0 * sine_of_degrees(s) * half[0] * half[1] * half[2];
  for (std::size_t i = 0; i < 3; ++i) {
    const auto j = static_cast<std::size_t>(others[i][0]), k = static_cast<std::size_t>(others[i][1]);
    t.f[i] = t.sin[j] * t.sin[k] - 2.0 * half[j] * half[k];
  }
  return t;
}

// 1 - cos^2 alpha - cos^2 beta - cos^2 gamma + 2 cos alpha cos beta cos gamma,
// in single precision from the single cosines.
float single_volume_factor(const Vec3<float>& angles) {
  const float ca = cosd_sp(angles[0]);
  const float cb = cosd_sp(angles[1]);
  const float cg = cosd_sp(angles[2]);
  return 1.0f - ca * ca - cb * cb - cg * cg + 2.0f * ca * cb * cg;
}

// Whether the single-precision forms of the cell (the volume factor as a
// sum of cosine products, the reciprocal cosines as differences of them)
// keep their digits for these angles: their volume factor agrees with the
// half-angle one to 2^-20 of itself. They do for every cell but those of
// small or flat angles (2 2 3 degrees: 1 %), where the record is formed in
// double from the half-angle forms instead; elsewhere it keeps the values of
// single precision it always had. Angles that close no cell keep them too.
bool single_forms_hold(const Vec3<float>& angles, const Angle_Terms& t) {
  if (!(t.factor > 0.0)) return true;
  return std::abs(static_cast<double>(single_volume_factor(angles)) - t.factor) <= 0x1p-20 * t.factor;
}

// The fields of the binary cell record in file order, for both directions.
template <class Io, class Cell>
void cell_record_fields(Io& io, Cell& c) {
  using binary_records::by_columns;
  io.fields(c.Lengths, c.Angles, c.Lengths_Sig, c.Angles_Sig, c.Rec_Lengths, c.Rec_Angles, by_columns(c.GD),
            by_columns(c.GR), by_columns(c.Cr_Orth_cel), by_columns(c.Orth_Cr_cel), by_columns(c.BL_M),
            by_columns(c.BL_Minv), c.Dir_Vol, c.Rec_Vol, c.Cart_Frame);
}

}  // namespace

void init_err_crys() { clear_error(crys_error, crys_error_text); }

void get_cryst_orthog_matrix(const Vec3<float>& lengths, const Vec3<float>& angles, Mat3<float>& matrix,
                             std::optional<std::string_view> frame) {
  const Angle_Terms t = angle_terms(angles);
  matrix = {};
  if (single_forms_hold(angles, t)) {
    const float ca = cosd_sp(angles[0]), sa = sind_sp(angles[0]);
    const float cb = cosd_sp(angles[1]), sb = sind_sp(angles[1]);
    const float cg = cosd_sp(angles[2]), sg = sind_sp(angles[2]);
    const float a = lengths[0], b = lengths[1], c = lengths[2];
    if (frame_along_a(frame)) {
      const float cas = (cg * cb - ca) / (sg * sb);
      matrix[0][0] = a;
      matrix[0][1] = b * cg;
      matrix[1][1] = b * sg;
      matrix[0][2] = c * cb;
      matrix[1][2] = -c * sb * cas;
      matrix[2][2] = c * sb * std::sqrt(1.0f - cas * cas);
    } else {
      const float cgs = (ca * cb - cg) / (sa * sb);
      matrix[0][0] = a * sb * std::sqrt(1.0f - cgs * cgs);
      matrix[1][0] = -a * sb * cgs;
      matrix[2][0] = a * cb;
      matrix[1][1] = b * sa;
      matrix[2][1] = b * ca;
      matrix[2][2] = c;
    }
    return;
  }
  // In double, with the cosines of the reciprocal angles from the forms of
  // angle_terms: at small angles their numerators would lose their digits.
  const double a = lengths[0], b = lengths[1], c = lengths[2];
  if (frame_along_a(frame)) {
    const double cas = -t.f[0] / (t.sin[2] * t.sin[1]);
    matrix[0][0] = static_cast<float>(a);
    matrix[0][1] = static_cast<float>(b * t.cos[2]);
    matrix[1][1] = static_cast<float>(b * t.sin[2]);
    matrix[0][2] = static_cast<float>(c * t.cos[1]);
    matrix[1][2] = static_cast<float>(-c * t.sin[1] * cas);
    matrix[2][2] = static_cast<float>(c * t.sin[1] * std::sqrt(1.0 - cas * cas));
  } else {
    const double cgs = -t.f[2] / (t.sin[0] * t.sin[1]);
    matrix[0][0] = static_cast<float>(a * t.sin[1] * std::sqrt(1.0 - cgs * cgs));
    matrix[1][0] = static_cast<float>(-a * t.sin[1] * cgs);
    matrix[2][0] = static_cast<float>(a * t.cos[1]);
    matrix[1][1] = static_cast<float>(b * t.sin[0]);
    matrix[2][1] = static_cast<float>(b * t.cos[0]);
    matrix[2][2] = static_cast<float>(c);
  }
}

Mat3<float> metrics(const Vec3<float>& lengths, const Vec3<float>& angles) {
  return metric_of(lengths, cosd_sp(angles[0]), cosd_sp(angles[1]), cosd_sp(angles[2]));
}

void recip(const Vec3<float>& lengths, const Vec3<float>& angles, Vec3<float>& rec_lengths, Vec3<float>& rec_angles,
           float& volume, float& rec_volume) {
  const Angle_Terms t = angle_terms(angles);
  if (single_forms_hold(angles, t)) {
    const float ca = cosd_sp(angles[0]), sa = sind_sp(angles[0]);
    const float cb = cosd_sp(angles[1]), sb = sind_sp(angles[1]);
    const float cg = cosd_sp(angles[2]), sg = sind_sp(angles[2]);
    volume = lengths[0] * lengths[1] * lengths[2] * std::sqrt(std::abs(single_volume_factor(angles)));
    rec_volume = 1.0f / volume;
    rec_lengths = {lengths[1] * lengths[2] * sa / volume, lengths[2] * lengths[0] * sb / volume,
                   lengths[0] * lengths[1] * sg / volume};
    rec_angles = {acosd_sp((cb * cg - ca) / (sb * sg)), acosd_sp((ca * cg - cb) / (sa * sg)),
                  acosd_sp((ca * cb - cg) / (sa * sb))};
    return;
  }
  const double v = static_cast<double>(lengths[0]) * lengths[1] * lengths[2] * std::sqrt(std::abs(t.factor));
  volume = static_cast<float>(v);
  rec_volume = 1.0f / volume;
  for (std::size_t i = 0; i < 3; ++i) {
    const auto j = static_cast<std::size_t>(others[i][0]), k = static_cast<std::size_t>(others[i][1]);
    // Over the volume as stored: one beyond the single range leaves no
    // reciprocal cell a caller could take for the cell's.
    rec_lengths[i] = static_cast<float>(static_cast<double>(lengths[j]) * lengths[k] * t.sin[i] / volume);
    // cos alpha* = (cos beta cos gamma - cos alpha) / (sin beta sin gamma).
    rec_angles[i] = static_cast<float>(math_general::acosd_dp(-t.f[i] / (t.sin[j] * t.sin[k])));
  }
}

std::optional<std::size_t> cell_value_out_of_range(const Vec3<float>& lengths, const Vec3<float>& angles) {
  for (std::size_t k = 0; k < 3; ++k)
    if (!(std::isfinite(lengths[k]) && lengths[k] > 0.0f && lengths[k] < largest_cell_length)) return k;
  for (std::size_t k = 0; k < 3; ++k)
    if (!(std::isfinite(angles[k]) && angles[k] > 0.0f && angles[k] < 180.0f)) return k + 3;
  return std::nullopt;
}

std::string cell_value_refusal(float value, std::size_t k, std::string_view item) {
  return "the cell value " + shown(value) + " of " + std::string(item) + " is not " +
         (k < 3 ? "a cell length (above 0 and below " + std::to_string(static_cast<int>(largest_cell_length)) +
                      " angstrom)"
                : std::string("a cell angle (above 0 and below 180 degrees)"));
}

double cell_volume_factor(const Vec3<float>& angles) { return angle_terms(angles).factor; }

std::string no_cell_reason(const Vec3<float>& lengths, const Vec3<float>& angles) {
  // The words are made only for a refusal: the test of a cell allocates nothing.
  const auto head = [] { return std::string(text::trimmed(bad_cell)) + ": "; };
  for (std::size_t k = 0; k < 3; ++k) {
    if (!std::isfinite(lengths[k])) return head() + "the length " + shown(lengths[k]) + " is not a finite number";
    if (!std::isfinite(angles[k])) return head() + "the angle " + shown(angles[k]) + " is not a finite number";
  }
  for (std::size_t k = 0; k < 3; ++k)
    if (!(lengths[k] > 0.0f)) return head() + "the length " + shown(lengths[k]) + " is not above 0";
  Vec3<float> used = angles;
  for (float& a : used)
    if (a < 1.0e-5f) a = 90.0f;
  for (std::size_t k = 0; k < 3; ++k)
    if (!(used[k] < 180.0f)) return head() + "the angle " + shown(used[k]) + " is not below 180 degrees";
  if (!(cell_volume_factor(used) > smallest_volume_factor))
    return head() + "the angles " + shown(used[0]) + " " + shown(used[1]) + " " + shown(used[2]) +
           " enclose no volume";
  return {};
}

double cells_within_reach(const Cell_Type& cell, double radius) {
  constexpr double none = std::numeric_limits<double>::infinity();
  for (int m = 0; m < 3; ++m)
    if (!(std::isfinite(cell.Rec_Lengths[m]) && cell.Rec_Lengths[m] > 0.0f)) return none;
  if (!(radius >= 0.0)) return radius < 0.0 ? 1.0 : none;
  double cells = 1.0;
  for (int m = 0; m < 3; ++m) cells *= 2.0 * static_cast<double>(static_cast<float>(radius) * cell.Rec_Lengths[m]) + 3.0;
  return std::isfinite(cells) ? cells : none;
}

bool is_a_cell(const Cell_Type& cell) {
  return no_cell_reason(cell.Lengths, cell.Angles).empty() && std::isfinite(cell.Dir_Vol) && cell.Dir_Vol > 0.0f;
}

std::string cell_refusal(const Cell_Type& cell) {
  if (std::string why = no_cell_reason(cell.Lengths, cell.Angles); !why.empty()) return why;
  if (crys_error) return std::string(text::trimmed(crys_error_text));
  return is_a_cell(cell) ? std::string() : std::string(text::trimmed(bad_cell));
}

namespace {

// The record from lengths and angles as set_crystal_cell builds it, its
// matrices inverted by `invert` (true when it inverted); false where the
// parameters make no cell or a matrix is singular.
template <class Invert>
bool fill_crystal_cell(const Vec3<float>& lengths, const Vec3<float>& angles, Cell_Type& cell,
                       std::optional<std::string_view> frame, const std::optional<Vec3<float>>& lengths_sig,
                       const std::optional<Vec3<float>>& angles_sig, Invert invert) {
  if (lengths_sig && angles_sig) {
    cell.Lengths_Sig = *lengths_sig;
    cell.Angles_Sig = *angles_sig;
  } else {
    cell.Lengths_Sig = {};
    cell.Angles_Sig = {};
  }
  cell.Lengths = lengths;
  // An angle below 1e-5 stands for 90; one that is no number stays as given.
  for (int i = 0; i < 3; ++i) cell.Angles[i] = std::isfinite(angles[i]) && angles[i] < 1.0e-5f ? 90.0f : angles[i];
  // A cell without a volume (a length not above 0, angles that close no
  // cell, a value that is no number) gives no metric at all: nothing derived
  // from it may stand in the record, the volumes included. The programs say
  // why by no_cell_reason.
  if (!no_cell_reason(lengths, angles).empty()) {
    cell.Rec_Lengths = {};
    cell.Rec_Angles = {};
    cell.Dir_Vol = 0.0f;
    cell.Rec_Vol = 0.0f;
    cell.GD = cell.GR = cell.Cr_Orth_cel = cell.Orth_Cr_cel = cell.BL_M = cell.BL_Minv = {};
    cell.Cart_Frame = frame && !frame->empty() ? (*frame)[0] : 'C';
    return false;
  }

  recip(cell.Lengths, cell.Angles, cell.Rec_Lengths, cell.Rec_Angles, cell.Dir_Vol, cell.Rec_Vol);

  get_cryst_orthog_matrix(cell.Lengths, cell.Angles, cell.Cr_Orth_cel, frame);
  cell.Cart_Frame = frame && !frame->empty() ? (*frame)[0] : 'C';
  const bool finite = all_finite(cell.Cr_Orth_cel);
  if (!finite || !invert(cell.Cr_Orth_cel, cell.Orth_Cr_cel)) {
    // Angles that cannot close a cell leave no finite frame; nothing derived
    // from the frame may stand in the record.
    if (!finite) cell.Cr_Orth_cel = {};
    cell.Orth_Cr_cel = {};
    cell.GD = {};
    cell.GR = {};
    cell.BL_M = {};
    cell.BL_Minv = {};
    return false;
  }

  cell.GD = metrics(cell.Lengths, cell.Angles);
  cell.GR = metrics(cell.Rec_Lengths, cell.Rec_Angles);

  if (cell.Cart_Frame == 'C') {
    cell.BL_M = transposed(cell.Orth_Cr_cel);
    cell.BL_Minv = transposed(cell.Cr_Orth_cel);
    return true;
  }
  cell.BL_M = busing_levy_matrix(cell);
  if (!invert(cell.BL_M, cell.BL_Minv) || !all_finite(cell.BL_M)) {
    cell.BL_Minv = {};
    return false;
  }
  return true;
}

}  // namespace

void set_crystal_cell(const Vec3<float>& lengths, const Vec3<float>& angles, Cell_Type& cell,
                      std::optional<std::string_view> frame, const std::optional<Vec3<float>>& lengths_sig,
                      const std::optional<Vec3<float>>& angles_sig) {
  init_err_crys();
  const auto invert = [](const Mat3<float>& a, Mat3<float>& b) {
    int ifail = 0;
    math_3d::matrix_inverse(a, b, ifail);
    return ifail == 0;
  };
  if (!fill_crystal_cell(lengths, angles, cell, frame, lengths_sig, angles_sig, invert))
    raise_error(crys_error, crys_error_text, bad_cell);
}

bool crystal_cell_built(const Vec3<float>& lengths, const Vec3<float>& angles, Cell_Type& cell,
                        std::optional<std::string_view> frame, const std::optional<Vec3<float>>& lengths_sig,
                        const std::optional<Vec3<float>>& angles_sig) {
  return fill_crystal_cell(lengths, angles, cell, frame, lengths_sig, angles_sig, math_3d::inverted_matrix);
}

Mat3<float> busing_levy_matrix(const Cell_Type& cell) {
  const Vec3<float>& rl = cell.Rec_Lengths;
  const float cbs = cosd_sp(cell.Rec_Angles[1]), sbs = sind_sp(cell.Rec_Angles[1]);
  const float cgs = cosd_sp(cell.Rec_Angles[2]), sgs = sind_sp(cell.Rec_Angles[2]);
  return {{{rl[0], rl[1] * cgs, rl[2] * cbs},
           {0.0f, rl[1] * sgs, -rl[2] * sbs * cosd_sp(cell.Angles[0])},
           {0.0f, 0.0f, 1.0f / cell.Lengths[2]}}};
}

void volume_sigma_from_cell(const Vec3<float>& lengths, const Vec3<float>& angles, const Vec3<float>& lengths_sig,
                            const Vec3<float>& angles_sig, float& volume, float& volume_sigma) {
  const Angle_Terms t = angle_terms(angles);
  if (single_forms_hold(angles, t)) {
    const float ca = cosd_sp(angles[0]), cb = cosd_sp(angles[1]), cg = cosd_sp(angles[2]);
    const float d = single_volume_factor(angles);
    const float a = lengths[0], b = lengths[1], c = lengths[2];
    const float rd = std::sqrt(d);
    volume = a * b * c * rd;
    volume_sigma = 0.0f;
    const float sum_l = std::abs(lengths_sig[0]) + std::abs(lengths_sig[1]) + std::abs(lengths_sig[2]);
    const float sum_a = std::abs(angles_sig[0]) + std::abs(angles_sig[1]) + std::abs(angles_sig[2]);
    if (sum_l < 1.0e-5f && sum_a < 1.0e-5f) return;
    const float tl0 = lengths_sig[0] * b * c * rd, tl1 = lengths_sig[1] * a * c * rd, tl2 = lengths_sig[2] * a * b * rd;
    float s = tl0 * tl0 + tl1 * tl1 + tl2 * tl2;
    const float cs[3] = {ca, cb, cg};
    for (int i = 0; i < 3; ++i) {
      const float r = a * b * c * (sind_sp(angles[i]) / rd) * (cs[i] - cs[others[i][0]] * cs[others[i][1]]) *
                      angles_sig[i] * math_general::to_rad_v<float>;
      s += r * r;
    }
    volume_sigma = std::sqrt(s);
    return;
  }
  const double a = lengths[0], b = lengths[1], c = lengths[2];
  const double rd = std::sqrt(t.factor);
  volume = static_cast<float>(a * b * c * rd);
  volume_sigma = 0.0f;
  const float sum_l = std::abs(lengths_sig[0]) + std::abs(lengths_sig[1]) + std::abs(lengths_sig[2]);
  const float sum_a = std::abs(angles_sig[0]) + std::abs(angles_sig[1]) + std::abs(angles_sig[2]);
  if (sum_l < 1.0e-5f && sum_a < 1.0e-5f) return;
  const double tl[3] = {lengths_sig[0] * b * c * rd, lengths_sig[1] * a * c * rd, lengths_sig[2] * a * b * rd};
  double s = tl[0] * tl[0] + tl[1] * tl[1] + tl[2] * tl[2];
  // dV/d alpha_i = a b c sin alpha_i (cos alpha_i - cos alpha_j cos alpha_k) / sqrt(D).
  for (std::size_t i = 0; i < 3; ++i) {
    const double d = a * b * c * (t.sin[i] / rd) * t.f[i] * angles_sig[i] * math_general::to_rad;
    s += d * d;
  }
  volume_sigma = static_cast<float>(std::sqrt(s));
}

float cell_volume_sigma(const Cell_Type& cell) {
  const Vec3<float>& l = cell.Lengths;
  const Vec3<float>& sl = cell.Lengths_Sig;
  const Vec3<float>& sa = cell.Angles_Sig;
  const float sum_l = std::abs(sl[0]) + std::abs(sl[1]) + std::abs(sl[2]);
  const float sum_a = std::abs(sa[0]) + std::abs(sa[1]) + std::abs(sa[2]);
  if (sum_l < 1.0e-5f && sum_a < 1.0e-5f) return 0.0f;
  const Angle_Terms t = angle_terms(cell.Angles);
  if (single_forms_hold(cell.Angles, t)) {
    float s = 0.0f;
    for (int i = 0; i < 3; ++i) s += (sl[i] / l[i]) * (sl[i] / l[i]);
    if (sum_a > 1.0e-5f) {
      const float d = single_volume_factor(cell.Angles);
      const float cs[3] = {cosd_sp(cell.Angles[0]), cosd_sp(cell.Angles[1]), cosd_sp(cell.Angles[2])};
      for (int i = 0; i < 3; ++i) {
        const float sig = sa[i] * math_general::to_rad_v<float>;
        const float si = sind_sp(cell.Angles[i]);
        const float f = cs[i] - cs[others[i][0]] * cs[others[i][1]];
        // Relative contribution (dV/dangle / V)^2 = sig^2 sin^2 f^2 / D^2.
        s += (sig * sig / (d * d)) * si * si * f * f;
      }
    }
    return std::sqrt(s) * cell.Dir_Vol;
  }
  double s = 0.0;
  for (std::size_t i = 0; i < 3; ++i) s += (static_cast<double>(sl[i]) / l[i]) * (static_cast<double>(sl[i]) / l[i]);
  if (sum_a > 1.0e-5f) {
    for (std::size_t i = 0; i < 3; ++i) {
      const double r = static_cast<double>(sa[i]) * math_general::to_rad * t.sin[i] * t.f[i] / t.factor;
      s += r * r;
    }
  }
  return static_cast<float>(std::sqrt(s) * static_cast<double>(cell.Dir_Vol));
}

void detail::transformed_parameters(const Mat3<float>& gd, const Mat3<float>& r, Vec3<float>& lengths,
                                    Vec3<float>& angles) {
  Mat3<float> g{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      float s = 0.0f;
      for (int k = 0; k < 3; ++k)
        for (int l = 0; l < 3; ++l) s += r[i][k] * gd[k][l] * r[j][l];
      g[i][j] = s;
    }
  lengths = {std::sqrt(g[0][0]), std::sqrt(g[1][1]), std::sqrt(g[2][2])};
  angles = {acosd_sp(g[1][2] / (lengths[1] * lengths[2])), acosd_sp(g[0][2] / (lengths[0] * lengths[2])),
            acosd_sp(g[0][1] / (lengths[0] * lengths[1]))};
  for (float& x : angles)
    if (x < 1.0e-5f) x = 90.0f;
}

void change_setting_cell(const Cell_Type& cell, const Mat3<float>& matrix, Cell_Type& new_cell,
                         std::optional<std::string_view> convention) {
  const bool columns_are_axes =
      convention && convention->size() >= 2 && (convention->substr(0, 2) == "IT" || convention->substr(0, 2) == "it");
  Vec3<float> len, ang;
  detail::transformed_parameters(cell.GD, columns_are_axes ? transposed(matrix) : matrix, len, ang);
  set_crystal_cell(len, ang, new_cell);
}

void write_crystal_cell(const Cell_Type& cell, int unit) {
  using fortran_io::write_formatted;
  using fortran_io::write_record;
  write_record(unit, "");
  write_record(unit, "        Metric information:");
  write_record(unit, "        -------------------");
  write_record(unit, "");
  write_record(unit, " => Direct cell parameters:");
  write_record(unit, "");
  write_formatted(unit, "('         a = ',F12.4,'      b = ',F12.4,'      c = ',F12.4)", cell.Lengths);
  write_formatted(unit, "('     alpha = ',F12.3,'   beta = ',F12.3,'  gamma = ',F12.3)", cell.Angles);
  write_formatted(unit, "('                        Direct Cell Volume = ',F12.4)", cell.Dir_Vol);
  write_record(unit, "");
  write_record(unit, " => Reciprocal cell parameters:");
  write_record(unit, "");
  write_formatted(unit, "('         a*= ',F12.6,'      b*= ',F12.6,'      c*= ',F12.6)", cell.Rec_Lengths);
  write_formatted(unit, "('     alpha*= ',F12.3,'   beta*= ',F12.3,'  gamma*= ',F12.3)", cell.Rec_Angles);
  write_formatted(unit, "('                    Reciprocal Cell Volume = ',F12.8)", cell.Rec_Vol);
  write_record(unit, "");
  write_record(unit, " => Direct and Reciprocal Metric Tensors:");
  write_record(unit, "");
  write_record(unit, "                   GD                                       GR");
  for (int i = 0; i < 3; ++i) write_formatted(unit, "(3F12.4,6X,3F12.6)", cell.GD[i], cell.GR[i]);
  write_record(unit, "");
  if (cell.Cart_Frame == 'A' || cell.Cart_Frame == 'a')
    write_record(unit, " =>  Cartesian frame: x // a; y is in the ab-plane; z is x ^ y   ");
  else
    write_record(unit, " =>  Cartesian frame: z // c; y is in the bc-plane; x is y ^ z   ");
  write_record(unit, "");
  write_record(unit, "     Crystal_to_Orthonormal_Matrix              Orthonormal_to_Crystal Matrix");
  write_record(unit, "              Cr_Orth_cel                               Orth_Cr_cel  ");
  for (int i = 0; i < 3; ++i)
    write_formatted(unit, "(3F12.4,6X,3F12.6)", cell.Cr_Orth_cel[i], cell.Orth_Cr_cel[i]);
  write_record(unit, "");
  write_record(unit, "     Busing-Levy B-matrix: Hc=B.H            Inverse of the Busing-Levy B-matrix");
  write_record(unit, "                BL_M                                      BL_Minv  ");
  for (int i = 0; i < 3; ++i) write_formatted(unit, "(3F12.6,6X,3F12.4)", cell.BL_M[i], cell.BL_Minv[i]);
}

void write_bin_crystal_cell(const Cell_Type& cell, std::ostream& out) {
  binary_records::Record_Writer writer(out);
  cell_record_fields(writer, cell);
}

void read_bin_crystal_cell(Cell_Type& cell, std::istream& in, bool& ok) {
  binary_records::Record_Reader reader(in);
  cell_record_fields(reader, cell);
  ok = reader.good();
}

}  // namespace tlvr::crystal_metrics
