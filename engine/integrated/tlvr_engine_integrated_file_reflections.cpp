// The reflection lines of an integrated-intensity file: each kept
// reflection's packed indices, observation, codes and the factors its
// calculation needs later (Lorentz-polarisation and absorption of powder
// clusters, extinction prefactor and Becker-Coppens coefficients, the
// flipping-ratio geometry), the checks that end the list, and the small angle
// functions used for them.
#include <algorithm>  // any_of, max, min
#include <array>
#include <climits>  // INT_MAX
#include <cmath>  // abs, asin, exp, sin, sqrt
#include <string>
#include <vector>

#include "tlvr_engine_data.h"  // Pack_Reflection_Code
#include "tlvr_engine_integrated.h"
#include "tlvr_engine_integrated_internal.h"
#include "tlvr_engine_messages.h"
#include "tlvr_engine_state.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_math_general.h"
#include "tlvr_one_based.h"
#include "tlvr_reflections_utilities.h"

namespace tlvr::engine {

namespace fio = tlvr::fortran_io;
namespace mg = tlvr::math_general;
namespace ru = tlvr::reflections_utilities;
using detail::integrated_file_unit;
using detail::integrated_listing;
using detail::Integrated_File_Header;
using detail::Integrated_File_Place;
using detail::Stop_On_Integrated_File;
using detail::Usable_Observation;

float Bc_Lorentz_Coef_A(float u) { return 0.285f * u + 0.025f; }
float Bc_Lorentz_Coef_B(float u) { return u > 0.0f ? 0.15f - 0.2f * (0.75f - u) * (0.75f - u) : -0.45f * u; }
float Bc_Gauss_Coef_A(float u) { return (0.24f * u + 0.48f) * u + 0.58f; }
float Bc_Gauss_Coef_B(float u) { return 0.02f - 0.025f * u; }

float Powder_Lp_Absorption(int jtyp, float m, float k, float mur, float sin2_theta, float cos_theta) {
  const float s2 = sin2_theta;
  const float a = std::exp(((0.375f * s2 + 0.0927f) * mur - (1.7133f - 0.0368f * s2)) * mur);
  float lpa = a / (2.0f * s2 * cos_theta);
  if (jtyp == 0 || jtyp == 2) {
    const float c2 = (1.0f - 2.0f * s2) * (1.0f - 2.0f * s2);
    lpa *= k > 0.0f ? 1.0f - k + k * c2 : 1.0f + m * c2;
  }
  return lpa;
}

namespace {

constexpr std::size_t reflection_line_chars = 200;
constexpr int largest_code = 24;
constexpr int largest_flipping_code = 6;
constexpr int laue_range_unit = 10;  // Uni of a Laue pattern: its range in sin(theta)/lambda

// One reflection line as its format reads it.
struct Reflection_Line {
  std::array<int, 3> hkl{};
  int nvk = 0;
  std::array<float, 2> observation{};  // G and sigma(G)
  int cod = 0;
  std::vector<float> x;  // x1 .. xm
  float xi(int i) const { return at1(x, i); }
};

// The columns of a reflection line's fields up to its code as the file's
// own format places them (written once with the line's items). A line is a
// record of its full width: it holds its fields up to and including the
// code, and the reals after the code that it leaves out are blank columns,
// read as 0 (the writers of the format write none, some or all of them).
struct Line_Fields {
  std::vector<fio::Item_Field> fields;
  std::vector<std::string> names;
  std::size_t sigma = 0;  // index of the sigma field
};

// What stays the same for every line of the phase.
struct Phase_Reading {
  int n = 0, k = 0;
  bool with_vectors = false;  // the phase has propagation vectors
  int jtyp = 0, jbt = 0;
  int max_reflx = 0;
  int observed_before = 0;   // reflections of phases 1 .. k - 1 kept at the top
  int generated_before = 0;  // generated reflections of phases 1 .. k - 1 from slot 1
  bool domain_code_in_use = false;  // the phase's parameter 35
  bool absent_calculated_magnetic = false;
  float volume = 0.0f;
  // The codes a single-crystal line may give: the domains of a phase with
  // domains, else the scale factors its scale line declares (Num_ScaleFact,
  // at least one); flipping ratios take scale factors 1 to 6 only.
  int largest_scale_code = 1;
  std::string scale_codes;  // what they are, for the refusal of another code
  Line_Fields line;  // where the file's format puts the fields of a line
};

[[noreturn]] void stop_on_reflection(const Integrated_File_Header& h, const Reflection_Line& r, std::string_view what) {
  Stop_On_Integrated_File(" Error in the list of reflections ",
                          Integrated_File_Place(h, h.line) + ", reflection " + fio::fmt("(3I5)", r.hkl) + ": " +
                              std::string(what));
}

[[noreturn]] void stop_on_line(const Integrated_File_Header& h, std::string_view what) {
  Stop_On_Integrated_File(" Error in the list of reflections ",
                          Integrated_File_Place(h, h.line) + ": " + std::string(what));
}

// The values of a line that read: the observation and its standard
// deviation the least squares can square, the reals after the code finite.
void check_line_values(const Integrated_File_Header& h, const Reflection_Line& r) {
  const auto shown = [](float v) { return std::string(text::stripped(fio::fmt("(G13.5)", v))); };
  constexpr std::string_view beyond = " is no finite number within 1.8E+19 (the least squares square it)";
  if (!Usable_Observation(r.observation[0]))
    stop_on_reflection(h, r, "the observation " + shown(r.observation[0]) + std::string(beyond));
  if (!Usable_Observation(r.observation[1]))
    stop_on_reflection(h, r, "the standard deviation " + shown(r.observation[1]) + std::string(beyond));
  if (r.observation[1] < 0.0f)
    stop_on_reflection(h, r, "the standard deviation " + shown(r.observation[1]) + " is below zero");
  for (std::size_t c = 0; c < r.x.size(); ++c)
    if (!std::isfinite(r.x[c]))
      stop_on_reflection(h, r, "the real x" + std::to_string(c + 1) + " after the code is no finite number");
}

Line_Fields line_fields(const Integrated_File_Header& h, const Phase_Reading& ph, Reflection_Line r) {
  Line_Fields l;
  {
    const fio::Runtime_Error_Kept kept;
    if (ph.with_vectors)
      fio::fmt_fields(h.file_format, l.fields, r.hkl, r.nvk, r.observation, r.cod);
    else
      fio::fmt_fields(h.file_format, l.fields, r.hkl, r.observation, r.cod);
  }
  l.names = {"h", "k", "l"};
  if (ph.with_vectors) l.names.emplace_back("nvk");
  l.sigma = l.names.size() + 1;
  for (const char* name : {"the observation", "its sigma", "the code"}) l.names.emplace_back(name);
  return l;
}

std::string columns_of(const fio::Item_Field& f) {
  return "columns " + std::to_string(f.column + 1) + "-" + std::to_string(f.column + f.width);
}

// Whether the columns of a field hold a value: a digit or a letter among
// them (a field of blanks, or of a sign or a point alone, reads as 0 and
// gives none; a word such as "nan" is a value the checks of the line
// refuse in their own words).
bool field_holds_a_value(std::string_view line, const fio::Item_Field& f) {
  if (f.column >= line.size()) return false;
  const std::string_view columns = line.substr(f.column, f.width);
  return std::any_of(columns.begin(), columns.end(), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  });
}

// The fields up to and including the code stand on every line: a line that
// ends inside or before one of them is cut short (a code lost would exclude
// the reflection without a word), and one of them whose columns hold no
// number (an observation, a sigma or a code left blank, the columns kept)
// is refused as well: read as 0, it would be an observation of 0, a weight
// of its own or an excluded reflection without a word. A line of zero
// indices ends the list: it needs its indices whole only.
void check_cut_line(const Integrated_File_Header& h, const Phase_Reading& ph, const std::string& line,
                    bool last_line) {
  const Line_Fields& l = ph.line;
  const std::size_t code = l.sigma + 1;
  const std::size_t needed = last_line ? l.sigma - 2 : code;
  const std::size_t length = text::trimmed_length(line);
  const std::string format(text::trimmed(h.file_format));
  for (std::size_t k = 0; k < l.fields.size() && k < l.names.size() && k <= needed; ++k) {
    const fio::Item_Field& f = l.fields[k];
    if (f.record != 0) break;
    if (length < f.column + f.width)
      stop_on_line(h, "the line ends at column " + std::to_string(length) + ", inside or before the field of " +
                          l.names[k] + " (" + columns_of(f) + " of the format " + format + "): it is cut short");
    if (!field_holds_a_value(line, f))
      stop_on_line(h, "the field of " + l.names[k] + " (" + columns_of(f) + " of the format " + format +
                          ") holds no number");
  }
}

// -1 at the end of the file, 0 a comment or blank line, 1 a reflection line
// read. A line that does not read by the file's format, or whose values are
// no usable numbers, ends the run naming the file and the line: the
// reflections after it are never dropped without a word.
int read_reflection_line(Integrated_File_Header& h, const Phase_Reading& ph, std::string& line, Reflection_Line& r) {
  int status = 0;
  {
    const fio::Runtime_Error_Kept kept;
    status = fio::read_record(integrated_file_unit, line);
  }
  if (status != 0) return -1;
  ++h.line;
  line = line.substr(0, std::min(line.size(), reflection_line_chars));
  if (!line.empty() && (line[0] == '!' || line[0] == '#')) return 0;
  if (text::trimmed_length(line) == 0) return 0;
  r.nvk = 0;
  std::string message;
  {
    const fio::Runtime_Error_Kept kept;
    fio::init_err_fortran_io();
    const std::string_view text(line);
    status = ph.with_vectors ? fio::read_formatted(text, h.format, r.hkl, r.nvk, r.observation, r.cod, r.x)
                             : fio::read_formatted(text, h.format, r.hkl, r.observation, r.cod, r.x);
    message = fio::fortran_io_error_message;
  }
  // A line shorter than the format reads blanks: the reals after its code
  // it leaves out are 0, a field before them cut short is refused below; a
  // format with fewer fields than a line must give reads none of it.
  if (status > 0)
    stop_on_line(h, "the line does not read by the format " + std::string(text::trimmed(h.format)) + ": " +
                        std::string(text::trimmed(message)));
  if (status < 0)
    stop_on_line(h, "the format " + std::string(text::trimmed(h.format)) + " gives fewer than the " +
                        std::to_string(r.x.size()) + " reals a line needs after its code");
  const bool last_line = r.hkl == std::array<int, 3>{} && r.nvk == 0;
  check_cut_line(h, ph, line, last_line);
  if (!last_line) check_line_values(h, r);
  return 1;
}

// The stop of reflections that do not fit, with the line of the dimension
// file whose limit would hold them.
[[noreturn]] void stop_on_too_many(const Integrated_File_Header& h, Dimension_Limit limit, long long needed) {
  const int max_reflx = Dimension_Limits.MaxREFLX;
  integrated_listing("(a,i4)", " -> Too many reflections!!! More than :", max_reflx);
  Write_Message_Value(" Too many reflections, more than :", max_reflx, 0.0f, 1);
  for (const std::string& line : Dimension_Limit_Advice(limit, needed)) {
    integrated_listing("(a)", line);
    Write_Screen_Line(line);
  }
  Stop_On_Integrated_File(" Too many reflections ", Integrated_File_Place(h, h.line) +
                                                        ": the reflection arrays are full");
}

// The code of the reflection as stored in ICOD.
int reflection_code(const Phase_Reading& ph, const Reflection_Line& r, int cod) {
  if (ph.with_vectors) return cod;
  const crystallographic_symmetry::Group_Symmetry_Type& group = at1(Phase_Space_Group, ph.k);
  if (!ru::hkl_absenti(r.hkl, group) || (ph.jbt != 0 && ph.jbt != 10 && ph.jbt != 4)) return cod;
  if (ph.absent_calculated_magnetic) return -cod;
  integrated_listing("(a,3i4,a,i2,a)", " -> Reflection: (", r.hkl, ")  of domain ", cod, " is forbidden (excluded)");
  return 0;
}

// The geometry and extinction factors of a single-crystal reflection.
void prepare_single_crystal(const Phase_Reading& ph, const Integrated_File_Header& h, const Reflection_Line& r,
                            const std::array<float, 3>& real_hkl, float s, int i) {
  Reflection_Arrays_Type& R = Reflection_Arrays;
  const int n = ph.n;
  const auto refs = [&](int slot) -> float& { return R.REFS(i, slot, n); };
  const int ext_model = at1(Phase_Flags, ph.k).Ext_Model;
  if (h.itypdata == 2 && !ph.with_vectors) {
    // Flipping ratios: q = sin^2 of the angle between the scattering vector
    // and the polarisation, then the extinction terms (with the nuclear
    // structure factor first when the file gives it).
    int next = 1;
    if (h.ub_mat == 1) {
      const crystal_metrics::Mat3<float>& ub = at1(Phase_Blocks, ph.k).Reflection_Matrix;
      std::array<float, 3> v{};
      for (int a = 0; a < 3; ++a)
        for (int b = 0; b < 3; ++b) v[static_cast<std::size_t>(a)] += ub[static_cast<std::size_t>(a)][static_cast<std::size_t>(b)] * real_hkl[static_cast<std::size_t>(b)];
      const float length2 = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
      R.GAM(i, n) = length2 > 0.0f ? 1.0f - v[2] * v[2] / length2 : 0.0f;
    } else {
      R.GAM(i, n) = r.xi(1);
      next = 2;
    }
    if (h.nuclear_sf_given != 0) {
      refs(5) = r.xi(next);
      refs(6) = r.xi(next + 1);
      next += 2;
    }
    for (int slot = 1; slot <= 3; ++slot) refs(slot) = r.xi(next + slot - 1);
  } else if (ph.jtyp == -1) {
    // Time of flight: x1 the wavelength, x2 the 2 theta of the reflection.
    const float lambda = r.xi(1);
    const float two_theta = r.xi(2);
    refs(5) = lambda;
    if (!ph.with_vectors) refs(6) = r.xi(3);
    const float sin_half = mg::sind_sp(two_theta / 2.0f);
    refs(1) = r.xi(4) * 1000.0f * lambda * lambda * lambda * lambda / (ph.volume * ph.volume * sin_half * sin_half);
    const float u = mg::cosd_sp(two_theta);
    if (ext_model == 2) {
      refs(2) = Bc_Gauss_Coef_A(u);
      refs(3) = Bc_Gauss_Coef_B(u);
    } else if (ext_model == 3) {
      refs(2) = Bc_Lorentz_Coef_A(u);
      refs(3) = Bc_Lorentz_Coef_B(u);
    }
  } else {
    for (int slot = 1; slot <= 3; ++slot) refs(slot) = r.xi(slot);
  }
  // The prefactor and Becker-Coppens coefficients of the header's
  // extinction type; a reflection that the wavelength cannot reach keeps the
  // values of its line (its correction is fixed to 1 in the calculation).
  if (ph.with_vectors || h.header_ext_type == 0 || ph.jtyp == -1) return;
  const float sin_theta = s * h.lambda;
  if (!(sin_theta <= 1.0f)) return;
  const float sin_2theta = std::sin(2.0f * std::asin(sin_theta));
  const float lambda = h.lambda;
  refs(1) = 2000.0f * lambda * lambda * lambda / (ph.volume * ph.volume * sin_2theta);
  const float u = std::sqrt(std::abs(1.0f - sin_2theta * sin_2theta));
  if (std::abs(h.header_ext_type) == 1) {
    refs(2) = Bc_Gauss_Coef_A(u);
    refs(3) = Bc_Gauss_Coef_B(u);
  } else if (std::abs(h.header_ext_type) == 2) {
    refs(2) = Bc_Lorentz_Coef_A(u);
    refs(3) = Bc_Lorentz_Coef_B(u);
  }
}

// The factors of a powder peak cluster.
void prepare_powder(const Phase_Reading& ph, const Integrated_File_Header& h, const Reflection_Line& r,
                    const std::array<float, 3>& real_hkl, float s, int cod, int i) {
  Reflection_Arrays_Type& R = Reflection_Arrays;
  const int n = ph.n;
  R.ICOD(i, n) = 1;
  if (h.ipow == -2) {
    R.REFS(i, 1, n) = 1.0f;
    return;
  }
  if (h.ipow != 2) return;
  R.MLT(i, n) = ph.with_vectors ? cod : ru::hkl_multi(r.hkl, at1(Phase_Space_Group, ph.k), true);
  const float sin2_theta = h.lambda * h.lambda * s * s;
  if (sin2_theta > 1.0f) {
    const std::string text =
        fio::fmt("(a,3f6.2)", " Error in the list of reflections (sin^2(Theta) > 1, Check unit cell!)  Reflection:",
                 real_hkl);
    integrated_listing("(a)", " -> " + text);
    Write_Screen_Line(text);
    Stop_On_Integrated_File(" Error in the list of reflections ",
                            Integrated_File_Place(h, h.line) + ": sin^2(theta) above 1");
  }
  R.REFS(i, 1, n) = static_cast<float>(R.MLT(i, n)) *
                    Powder_Lp_Absorption(ph.jtyp, h.cos2_monochromator, h.polarisation_constant, h.mur, sin2_theta,
                                         std::sqrt(1.0f - sin2_theta));
}

Phase_Reading phase_reading(int n, int k) {
  Phase_Reading ph;
  ph.n = n;
  ph.k = k;
  const Phase_Flags_Type& flags = at1(Phase_Flags, k);
  ph.with_vectors = flags.Nvk != 0;
  ph.jtyp = Phase_Pattern(k, n).Jtyp;
  ph.jbt = flags.Jbt;
  ph.max_reflx = Dimension_Limits.MaxREFLX;
  for (int q = 1; q < k; ++q) {
    ph.observed_before += Phase_Pattern(q, n).NRefl_Obs;
    ph.generated_before += std::max(0, Phase_Reflection_Count(q, n));
  }
  const Profile_Parameters_Type& P = Profile_Parameters;
  ph.domain_code_in_use =
      P.Profile_Value(k, 35, n) > 1.0e-4f || P.Profile_Number(k, 35, n) != 0 || P.Profile_Code(k, 35, n) != 0.0f;
  const Phase_Symmetry_Type& sym = at1(Phase_Symmetry, k);
  ph.absent_calculated_magnetic = sym.Centring_Count == 1 || sym.MagMat != 0;
  ph.volume = Phase_Cell_In_Pattern(k, n).Dir_Vol;
  const std::string phase = "phase " + std::to_string(k);
  if (flags.N_Domains > 0) {
    ph.largest_scale_code = std::min(flags.N_Domains, largest_code);
    ph.scale_codes = phase + " has " + std::to_string(ph.largest_scale_code) + " domain" +
                     (ph.largest_scale_code == 1 ? "" : "s");
  } else {
    ph.largest_scale_code = std::clamp(Phase_Pattern(k, n).Num_ScaleFact, 1, largest_code);
    ph.scale_codes = phase + " declares " + std::to_string(ph.largest_scale_code) + " scale factor" +
                     (ph.largest_scale_code == 1 ? "" : "s") + " in pattern " + std::to_string(n) +
                     " (Num_ScaleFact on its scale line)";
  }
  return ph;
}

// A single-crystal reflection's code names the scale factor (or domain) it
// is calculated with: a code the control file gives no scale for would be
// calculated with a scale of 0 (the batch numbers of a SHELX file read as
// codes, say), so it is refused naming the file and line.
void check_scale_code(const Phase_Reading& ph, const Integrated_File_Header& h, const Reflection_Line& r) {
  const int largest = h.itypdata == 2 ? std::min(ph.largest_scale_code, largest_flipping_code) : ph.largest_scale_code;
  if (r.cod <= largest) return;
  const bool beyond_flipping = h.itypdata == 2 && r.cod <= ph.largest_scale_code;
  stop_on_reflection(h, r, "its code " + std::to_string(r.cod) + " names " +
                               (at1(Phase_Flags, ph.k).N_Domains > 0 ? "domain " : "scale factor ") +
                               std::to_string(r.cod) + ", but " +
                               (beyond_flipping ? "flipping ratios take scale factors 1 to 6" : ph.scale_codes));
}

}  // namespace

namespace detail {

void Read_Integrated_Reflections(int n, int k, Integrated_File_Header& h) {
  Phase_Reading ph = phase_reading(n, k);
  Reflection_Arrays_Type& R = Reflection_Arrays;
  Pattern_Flags_Type& pattern = Pattern_Slot(n);
  const Phase_Pattern_Flags_Type& pp = Phase_Pattern(k, n);
  const crystal_metrics::Cell_Type cell = Phase_Cell_In_Pattern(k, n);
  const std::vector<std::array<float, 3>>& vectors = at1(Phase_Blocks, k).K_Vector;
  const int nvk_in_use = at1(Phase_Flags, k).Nvk;
  const float dmin = pp.dlim;

  Reflection_Line r;
  r.x.assign(static_cast<std::size_t>(Reflection_Line_Reals(ph.jtyp, h, ph.with_vectors)), 0.0f);
  ph.line = line_fields(h, ph, r);
  std::string line;
  int kept = 0;
  for (;;) {
    std::fill(r.x.begin(), r.x.end(), 0.0f);
    const int got = read_reflection_line(h, ph, line, r);
    if (got < 0) break;
    if (got == 0) continue;
    if (r.hkl == std::array<int, 3>{} && r.nvk == 0) break;
    for (int index : r.hkl)
      if (std::abs(index) > Max_Packed_Index)
        stop_on_reflection(h, r, "an index outside -" + std::to_string(Max_Packed_Index) + ".." +
                                     std::to_string(Max_Packed_Index));
    if (ph.with_vectors && (r.nvk < 0 || r.nvk > nvk_in_use || static_cast<std::size_t>(r.nvk) > vectors.size()))
      stop_on_reflection(h, r, "propagation vector " + std::to_string(r.nvk) + " of a phase with " +
                                   std::to_string(nvk_in_use));

    // Step 2: the reflection's sin(theta)/lambda and the d limit.
    std::array<float, 3> real_hkl = {static_cast<float>(r.hkl[0]), static_cast<float>(r.hkl[1]),
                                     static_cast<float>(r.hkl[2])};
    if (r.nvk != 0)
      for (std::size_t c = 0; c < 3; ++c) real_hkl[c] += vectors[static_cast<std::size_t>(r.nvk - 1)][c];
    const float s = ru::hs_r(real_hkl, cell);
    if (dmin > 0.5f / s) continue;

    // Step 3: the slot, the codes and the observation.
    ++kept;
    const int t = ph.observed_before + kept;
    if (t + ph.generated_before > ph.max_reflx) stop_on_too_many(h, Dimension_Limit::MaxREFLX, t + ph.generated_before);
    const int i = ph.max_reflx - t + 1;
    if (std::abs(h.ipow) < 2) check_scale_code(ph, h, r);
    int cod = r.cod;
    if (!ph.with_vectors && h.ipow == 2 && cod == 0) cod = 1;
    if (cod < 0 || (cod > largest_code && h.ipow != 2)) cod = 0;
    R.IREFS(i, n) = Pack_Reflection_Code(k, 1, r.hkl).value_or(0);
    R.FOBS(i, n) = r.observation[0];
    R.ICOD(i, n) = reflection_code(ph, r, cod);
    R.IHKL(i, n) = ph.with_vectors ? r.nvk : 0;
    R.extraSXinfo(i, n) = h.rest_column <= static_cast<int>(line.size())
                              ? text::cut_to(std::string_view(line).substr(zero_based(h.rest_column)),
                                             reflection_info_width)
                              : std::string();
    int iww = 0;
    if (!ph.with_vectors && ph.domain_code_in_use) {
      const std::array<int, 3> doubled = {2 * r.hkl[0], 2 * r.hkl[1], 2 * r.hkl[2]};
      const bool doubled_absent = ru::hkl_absenti(doubled, at1(Phase_Space_Group, k));
      iww = doubled_absent && (ph.jbt == 0 || ph.jbt == 10) ? 0 : cod;
    }
    R.IWW(i, n) = iww;
    float sigma = r.observation[1];
    if (sigma < 1.0e-8f) sigma = ph.with_vectors ? 0.001f : 2.0f;
    R.SIGM(i, n) = sigma;
    Add_Integrated_Observation(n, k, R.FOBS(i, n), sigma, R.IHKL(i, n), R.ICOD(i, n),
                               Integrated_Reader::intensity_file);
    for (int slot = 1; slot <= Profile_Values_Per_Reflection; ++slot) R.REFS(i, slot, n) = 0.0f;
    R.GAM(i, n) = 0.0f;
    R.MLT(i, n) = 0;
    R.REFS(i, 4, n) = s;
    if (pp.Irf == -4) {
      R.ASFA(i, n) = r.xi(1);
      R.BSFA(i, n) = r.xi(2);
    }
    // A Laue pattern's range is in sin(theta)/lambda and takes in its
    // reflections; the range of another pattern is in its own unit
    // (degrees) and stays as the control file gave it.
    if (pattern.Int && pattern.Uni == laue_range_unit && !ph.with_vectors) {
      pattern.Thmin = std::min(pattern.Thmin, s);
      pattern.Thmax = std::max(pattern.Thmax, s);
    }

    // Steps 4 and 5: the prepared factors.
    if (std::abs(h.ipow) < 2)
      prepare_single_crystal(ph, h, r, real_hkl, s, i);
    else
      prepare_powder(ph, h, r, real_hkl, s, cod, i);
  }

  // Steps 6 to 9: the counts, the statistics, the file closed.
  Phase_Pattern(k, n).NRefl_Obs = kept;
  const int observed = ph.observed_before + kept;
  const int points = at1(Measured_Patterns, n).NPTS;
  // The point rows hold the pattern's points beside its reflections: a
  // standard MaxPOINT grows to them.
  const long long rows = static_cast<long long>(points) - ph.generated_before - observed + ph.max_reflx;
  if (rows > Dimension_Limits.MaxPOINT && rows <= INT_MAX && !Limit_From_Dimension_File(Dimension_Limit::MaxPOINT))
    Grow_Point_Arrays(static_cast<int>(rows));
  if (rows > Dimension_Limits.MaxPOINT) stop_on_too_many(h, Dimension_Limit::MaxPOINT, rows);
  if (observed == 0) {
    Write_Screen_Line(" No reflection read: Probably the format given in the INT file is wrong");
    Write_Screen_Line(" The used format is: " + std::string(text::trimmed(h.format)));
    Write_Screen_Line(
        " Remember that, even if not given, the program expect to read four real numbers after  F^2  & Sigma(F^2)");
    Write_Screen_Line(
        " In the case of flipping ratio data, the program expect to read five/six real numbers after  F^2  & "
        "Sigma(F^2)");
    Stop_On_Integrated_File(" Zero reflections!! ", Integrated_File_Place(h, h.line) + ": no reflection was read");
  }
  Close_Integrated_Stats(n, k, ph.max_reflx - observed + 1, kept, Integrated_Reader::intensity_file);
  Report_Integrated_Stats(n, k);
  fio::close_unit(integrated_file_unit);
}

}  // namespace detail

}  // namespace tlvr::engine
