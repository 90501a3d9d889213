// The size and strain files of a phase (<code>_size_<p>.siz and
// <code>_strain_<p>.str): the apparent size (angstrom) or maximum strain
// (10^-4) that the phase's refined models give for every direction of the
// upper half-space on a grid of whole degrees, with standard deviations
// propagated from those of the refined parameters, followed by the diagrams
// of the normalised table.
#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <string_view>

#include "tlvr_engine_messages.h"
#include "tlvr_engine_output.h"
#include "tlvr_engine_output_final_internal.h"
#include "tlvr_engine_output_mic_internal.h"
#include "tlvr_engine_profile_models.h"
#include "tlvr_engine_profile_peak_shapes.h"
#include "tlvr_engine_state.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_math_general.h"

namespace tlvr::engine {

namespace fio = fortran_io;
using detail::diagram_phis;
using detail::diagram_thetas;
using detail::Direction_Table;
using detail::mic_unit;

namespace {

// 1/sqrt(pi/ln 2) - 1/pi: the derivative of the breadth denominator by eta.
constexpr float breadth_eta_factor = 0.15140873f;

// The stem of the file names: the code, the kind's infix and the phase
// number; in runs of several patterns also "_" and the pattern, so that
// each pattern keeps its own files.
std::string file_stem(std::string_view infix, int phase, int pattern) {
  std::string stem = std::string(text::trimmed(Control_Code)) + std::string(infix) + std::to_string(phase);
  if (Dimension_Limits.NPATT > 1) stem += "_" + std::to_string(pattern);
  return stem;
}

// The profile slot's standard deviation (0 when it is not refined) and the
// name of its parameter (20 blanks when it is not refined).
float slot_sigma(int phase, int slot, int pattern) {
  const int n = Profile_Parameters.Profile_Number(phase, slot, pattern);
  const auto& sv = Parameter_Vector.SVALX;
  if (n <= 0 || !sv.allocated() || !sv.contains({n})) return 0.0f;
  return sv(n);
}
std::string slot_name(int phase, int slot, int pattern) {
  const int n = Profile_Parameters.Profile_Number(phase, slot, pattern);
  const auto& names = Parameter_Vector.NAMPAR;
  if (n <= 0 || !names.allocated() || !names.contains({n})) return std::string(parameter_name_width, ' ');
  return text::pad_to(names(n), parameter_name_width);
}

// Opens the file on the microstructure unit; a failure ends the run with the
// file's name.
void open_table_file(const std::string& name) {
  int status = 0;
  {
    const fio::Runtime_Error_Kept kept;
    status = fio::open_unit(mic_unit, name, fio::Open_Mode::write, fio::File_Status::unknown);
  }
  if (status != 0) {
    Open_File_Name = name;
    Report_Open_Error(mic_unit);
    Stop_On_Output_Open_Error();
  }
}

// What both files share: the phase's metric, the matrix from Cartesian to
// reciprocal components and the walk over the directions.
struct Direction_Scan {
  int phase;
  int pattern;
  Metric_Coefficients metric{};
  crystal_metrics::Mat3<float> M{};

  Direction_Scan(int ph, int p) : phase(ph), pattern(p), metric(detail::Phase_Metric_Of(ph, p)) {
    const crystal_metrics::Cell_Type cell = Phase_Cell_In_Pattern(ph, p);
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) {
        float s = 0.0f;
        for (int k = 0; k < 3; ++k) s += cell.GD[i][k] * cell.Orth_Cr_cel[k][j];
        M[i][j] = s;
      }
  }
  float value(int slot) const { return Profile_Parameters.Profile_Value(phase, slot, pattern); }

  void cell_and_parameter_lines(std::string_view title) const {
    std::array<float, 6> cell{};
    for (int k = 1; k <= 6; ++k) cell[static_cast<std::size_t>(k - 1)] = Profile_Parameters.Phase_Pattern_Cell(phase, k, pattern);
    fio::write_record(mic_unit, "  ");
    fio::write_record(mic_unit, " => Unit cell parameters: ");
    fio::write_formatted(mic_unit, "(6F10.4)", cell);
    fio::write_record(mic_unit, title);
  }
  void parameter_rows(int first_slot, int count, std::array<float, Model_Derivative_Count>& sigma) const {
    sigma.fill(0.0f);
    for (int i = 1; i <= count; ++i) {
      const int slot = first_slot + i - 1;
      at1(sigma, i) = slot_sigma(phase, slot, pattern);
      fio::write_formatted(mic_unit, "(A,I2,A,F12.6,A,F12.6,A)", "             P(", i, ")  : ", value(slot), "   +/-",
                           at1(sigma, i), "    " + slot_name(phase, slot, pattern));
    }
  }
  void matrix_and_heading(std::string_view heading) const {
    fio::write_formatted(mic_unit, "(/,A)", "    Matrix converting Cartesian to Reciprocal components : ");
    for (int i = 0; i < 3; ++i) fio::write_formatted(mic_unit, "(5X,3F14.6)", M[i][0], M[i][1], M[i][2]);
    fio::write_formatted(mic_unit, "(/,A)", heading);
    fio::write_record(mic_unit, " " + std::string(92, '-'));
  }

  // Calls f(theta, phi, u, hkl) for theta = 0..90 (outer) and phi = 0..360.
  template <class F>
  void for_each_direction(F&& f) const {
    for (int it = 0; it < diagram_thetas; ++it) {
      const float theta = static_cast<float>(it);
      const float st = math_general::sind_sp(theta), ct = math_general::cosd_sp(theta);
      for (int ip = 0; ip < diagram_phis; ++ip) {
        // phi = 360 is the direction of phi = 0, to the last bit.
        const float phi = static_cast<float>(ip == 360 ? 0 : ip);
        const std::array<float, 3> u = {st * math_general::cosd_sp(phi), st * math_general::sind_sp(phi), ct};
        std::array<float, 3> hkl{};
        for (int i = 0; i < 3; ++i) hkl[static_cast<std::size_t>(i)] = M[i][0] * u[0] + M[i][1] * u[1] + M[i][2] * u[2];
        f(it, ip, u, hkl);
      }
    }
  }
};

// The sum over the model's entries of (derivative x parameter deviation)^2.
float model_variance(const Model_Derivatives& d, const std::array<float, Model_Derivative_Count>& sigma) {
  float v = 0.0f;
  for (int i = 0; i < Model_Derivative_Count; ++i) {
    const float t = d[static_cast<std::size_t>(i)] * sigma[static_cast<std::size_t>(i)];
    v += t * t;
  }
  return v;
}

// H, eta and their deviations from the Gaussian and Lorentzian widths and
// theirs; all 0 when both widths vanish.
struct Tch_Result {
  float h = 0.0f, eta = 0.0f, sh = 0.0f, seta = 0.0f;
};
Tch_Result tch_with_deviations(float hg, float hl, float shg, float shl) {
  Tch_Result r;
  if (std::fabs(hl) + std::fabs(hg) < 1.0e-6f) return r;
  Tch_Fwhm_Eta(hg, hl, r.h, r.eta);
  float dh_dhg = 0.0f, dh_dhl = 0.0f, deta_dhg = 0.0f, deta_dhl = 0.0f;
  Tch_Derivatives(hg, hl, r.h, dh_dhg, dh_dhl, deta_dhg, deta_dhl);
  r.sh = std::sqrt((dh_dhg * shg) * (dh_dhg * shg) + (dh_dhl * shl) * (dh_dhl * shl));
  r.seta = std::sqrt((deta_dhg * shg) * (deta_dhg * shg) + (deta_dhl * shl) * (deta_dhl * shl));
  return r;
}

float breadth_denominator(float eta) { return eta / detail::pi_f + (1.0f - eta) / detail::sqrt_pi_over_ln2; }

void direction_line(float theta, float phi, float value, float sigma, const std::array<float, 3>& hkl,
                    const std::array<float, 3>& u) {
  fio::write_formatted(mic_unit, "(2F8.2,2F10.4,3F8.3,6X,3F9.5)", theta, phi, value, sigma, hkl, u);
}

// Divides the table by 1.05 times its largest value when that is above 0.
void normalise(Direction_Table& table, float largest) {
  if (!(largest > 0.0f)) return;
  const float f = 1.05f * largest;
  for (float& v : table) v /= f;
}

// The table of the directions: each line with the value and deviation `at`
// gives for the direction's reciprocal components; then the file is closed
// and the table, normalised, drawn.
template <class F>
void table_and_diagrams(const Direction_Scan& scan, const std::string& stem, std::string_view kind, F&& at) {
  auto table = std::make_unique<Direction_Table>();
  float largest = 0.0f;
  scan.for_each_direction([&](int it, int ip, const std::array<float, 3>& u, const std::array<float, 3>& hkl) {
    const std::array<float, 2> v = at(hkl);
    direction_line(static_cast<float>(it), static_cast<float>(ip), v[0], v[1], hkl, u);
    (*table)[static_cast<std::size_t>(it * diagram_phis + ip)] = v[0];
    largest = std::max(largest, v[0]);
  });
  fio::close_unit(mic_unit);
  normalise(*table, largest);
  detail::Write_Size_Strain_Diagram(scan.phase, *table, stem, kind);
}

}  // namespace

void Write_Size_File(int phase, int pattern) {
  const std::string stem = file_stem("_size_", phase, pattern);
  open_table_file(stem + ".siz");
  const Direction_Scan scan(phase, pattern);
  const float gau_siz = scan.value(34), Y = scan.value(16);
  const float sG = slot_sigma(phase, 34, pattern), sY = slot_sigma(phase, 16, pattern);
  const float k = 0.0087266462f / Pattern_Slot(pattern).Lambda[0];

  fio::write_record(mic_unit, "  FILE containing size/correlation length (Angstroms) along any direction in space");
  fio::write_record(mic_unit, "  " + std::string(80, '-'));
  scan.cell_and_parameter_lines(" => Size parameters:  ");
  fio::write_formatted(mic_unit, "(2(A,F10.6))", "        Isotropic   Gaussian size parameter: ", gau_siz, "   +/-", sG);
  fio::write_formatted(mic_unit, "(2(A,F10.6))", "        Isotropic Lorentzian size parameter: ", Y, "   +/-", sY);
  fio::write_record(mic_unit, "    Anisotropic size parameters  : ");
  std::array<float, Model_Derivative_Count> sigma{};
  scan.parameter_rows(51, 9, sigma);
  scan.matrix_and_heading("  Theta     Phi    Size       Sigma      h       k       l             Hc       Kc       Lc");

  const float hg = std::sqrt(std::fabs(gau_siz));
  const float shg = hg > 1.0e-9f ? 0.5f * sG / hg : 0.0f;
  float last_valid = 10.0f;
  Model_Derivatives d{};
  table_and_diagrams(scan, stem, "size", [&](const std::array<float, 3>& hkl) -> std::array<float, 2> {
    float f = 0.0f;
    Hkl_Condition_Broadening(pattern, 1, 1, hkl[0], hkl[1], hkl[2], phase, f, 1.0f, scan.metric, &d);
    if (f < 0.0f)
      f = last_valid;
    else
      last_valid = f;
    const float hl = f + Y;
    const float shl = std::sqrt(model_variance(d, sigma) + sY * sY);
    const Tch_Result t = tch_with_deviations(hg, hl, shg, shl);
    const float D = breadth_denominator(t.eta);
    const float beta = k * t.h / D;
    if (beta < 1.0e-5f) return {99999.0f, 0.0f};
    const float a = D / (k * t.h * t.h), b = breadth_eta_factor / (k * t.h);
    return {1.0f / beta, std::sqrt(t.sh * t.sh * a * a + t.seta * t.seta * b * b)};
  });
}

void Write_Strain_File(int phase, int pattern) {
  const std::string stem = file_stem("_strain_", phase, pattern);
  open_table_file(stem + ".str");
  const Direction_Scan scan(phase, pattern);
  const int uni = Pattern_Slot(pattern).Uni;
  float G = 0.0f, sG = 0.0f, Kg = 0.0f, Ks = 0.0f, lor = 0.0f, s_lor = 0.0f;
  if (uni == 0) {
    G = scan.value(3), sG = slot_sigma(phase, 3, pattern), Kg = 1.0f, Ks = 21.816616f;
  } else if (uni == 1) {
    G = scan.value(4), sG = slot_sigma(phase, 4, pattern), Kg = 2.35482f, Ks = 1250.0f;
  }
  if (uni == 0) {
    lor = scan.value(15), s_lor = slot_sigma(phase, 15, pattern);
  } else {
    lor = scan.value(47) + scan.value(49);
    s_lor = Profile_Parameters.Profile_Number(phase, 49, pattern) != 0 ? slot_sigma(phase, 49, pattern)
                                                                      : slot_sigma(phase, 47, pattern);
  }
  const float xi = scan.value(33), s_xi = slot_sigma(phase, 33, pattern);

  fio::write_record(mic_unit, "  FILE containing strain along any direction in space");
  fio::write_record(mic_unit, "  " + std::string(51, '-'));
  scan.cell_and_parameter_lines(" => Strain parameters:  ");
  fio::write_formatted(mic_unit, "(2(A,F10.6))", "        Isotropic   Gaussian strain: ", G, "   +/-", sG);
  fio::write_formatted(mic_unit, "(2(A,F10.6))", "        Isotropic Lorentzian strain: ", lor, "   +/-", s_lor);
  fio::write_formatted(mic_unit, "(2(A,F10.6))", "    Anisotropic mixing parameter Xi: ", xi, "   +/-", s_xi);
  fio::write_record(mic_unit, "    Anisotropic strain parameters  : ");
  std::array<float, Model_Derivative_Count> sigma{};
  scan.parameter_rows(18, 15, sigma);
  scan.matrix_and_heading("  Theta     Phi    Strain      Sigma     h       k       l            Hc       Kc       Lc");

  const float one_xi = 1.0f - xi;
  Model_Derivatives d{};
  table_and_diagrams(scan, stem, "strain", [&](const std::array<float, 3>& hkl) -> std::array<float, 2> {
    float dst2 = 0.0f;
    STRAIN(pattern, 1, hkl[0], hkl[1], hkl[2], phase, dst2, 1.0f, scan.metric, &d);
    const float v = model_variance(d, sigma);
    const float vD = dst2 > 0.0f ? 0.25f * v / dst2 : 0.0f;
    const float ls = xi * std::sqrt(std::fabs(dst2)) + lor;
    const float gs = Kg * std::sqrt(std::fabs(one_xi * one_xi * dst2 + G));
    const float sls = std::sqrt(dst2 * s_xi * s_xi + s_lor * s_lor + vD * xi * xi);
    const float sgs =
        gs > 0.0f ? 0.5f * Kg *
                        std::sqrt((4.0f * dst2 * dst2 * s_xi * s_xi + vD * one_xi * one_xi) * one_xi * one_xi + sG * sG) /
                        gs
                  : 0.0f;
    const Tch_Result t = tch_with_deviations(gs, ls, sgs, sls);
    const float D = breadth_denominator(t.eta);
    const float a = Ks / D, b = breadth_eta_factor * Ks * t.h / (D * D);
    return {Ks * t.h / D, std::sqrt(a * a * t.sh * t.sh + b * b * t.seta * t.seta)};
  });
}

}  // namespace tlvr::engine
