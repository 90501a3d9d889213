// The primary reflections of a phase of an integrated-intensity run, always
// in pattern 1: every reflection of the phase's Laue class within the
// sin(theta)/lambda range of the data and, for a phase with propagation
// vectors, its satellites (those of 000 first), equivalent satellites
// entered once. The list is built from slot 1 up, ordered by position and
// copied in reverse order to the top of the reflection arrays, where the
// integrated-intensity calculation reads it.
#include <algorithm>  // max, min
#include <cmath>      // abs, lround, sin
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "tlvr_crystallographic_symmetry.h"
#include "tlvr_engine_data.h"
#include "tlvr_engine_data_layout_reading.h"
#include "tlvr_engine_messages.h"
#include "tlvr_engine_state.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_math_general.h"
#include "tlvr_propagation_vectors.h"  // k_in_star
#include "tlvr_reflections_utilities.h"

namespace tlvr::engine {

namespace fio = tlvr::fortran_io;
namespace cs = tlvr::crystallographic_symmetry;
namespace ru = tlvr::reflections_utilities;

namespace {

using detail::write_listing;

[[noreturn]] void too_many_reflections(int max_reflx) {
  Write_Message_Value(" Too many reflections", max_reflx, 0.0f, 1);
  Stop_Warning_Box(" Too many reflections ", 1);
  Stop_Program(" Too many reflections ");
}

float sind_half(float two_theta) {
  return static_cast<float>(std::sin(static_cast<double>(two_theta) * std::numbers::pi / 360.0));
}

// The group of the generation: from the phase's symbol when Isy is not 0,
// else the phase's own group.
cs::Group_Symmetry_Type generation_group(int ph) {
  if (at1(Phase_Flags, ph).Isy == 0) return at1(Phase_Space_Group, ph);
  cs::Group_Symmetry_Type group;
  const std::string symbol = text::pad_to(at1(Phase_Symmetry, ph).Space_Group_Symbol, space_group_symbol_width);
  cs::set_spacegroup(symbol, group);
  if (cs::symm_error) {
    const std::string text = " Space group for the generation of reflections: " + std::string(text::trimmed(symbol)) +
                             " " + cs::symm_error_text;
    Stop_Warning_Box(text, 1);
    Stop_Program(text);
  }
  return group;
}

}  // namespace

void Generate_Integrated_Reflections(int nmax, int ph, const std::optional<crystal_metrics::Mat3<float>>& ub) {
  constexpr int p = 1;
  const int max_reflx = Dimension_Limits.MaxREFLX;
  const Pattern_Flags_Type& pattern = Pattern_Slot(p);
  const Phase_Flags_Type& flags = at1(Phase_Flags, ph);
  const float lambda = Single_Crystal_Control.Lambda > 0.0f ? Single_Crystal_Control.Lambda : pattern.Lambda[0];

  // 1. Limits.
  float s_min = std::max(sind_half(pattern.Thmin) / lambda, 0.001f);
  float s_max = sind_half(pattern.Thmax) / lambda;
  const float d_max = 0.5f / s_min;
  float d_min = 0.5f / s_max;
  const float dlim = Phase_Pattern(ph, p).dlim;
  if (dlim > 0.001f) {
    write_listing("(a,f14.6,a)", " => Generation of reflections limited by user to d > dmin: ", dlim, " Angstroms");
    s_max = std::min(s_max, 0.5f / dlim);
    d_min = 0.5f / s_max;
  }

  // 2. Symmetry.
  const cs::Group_Symmetry_Type group = generation_group(ph);
  write_listing("(a)", "");
  write_listing("(a,a5,a,i3)", " => Laue symmetry ", group.Laue_Class, " will be used to generate HKL for pattern# ", 1);

  // 3. Generation.
  const crystal_metrics::Cell_Type cell = Phase_Reference_Cell(ph);
  std::vector<ru::Hkl_Short_Type> generated(static_cast<std::size_t>(std::max(nmax, 0)));
  int n0 = 0;
  ru::init_err_refl();
  ru::hkl_gen(cell, group, true, s_min, s_max, n0, generated);
  n0 = std::clamp(n0, 0, static_cast<int>(generated.size()));
  write_listing("(a,f8.4,a,f8.4,a)", " => Reflections generated between S(1/d)min:", 1.0f / d_max, " A-1 and S(1/d)max:",
          1.0f / d_min, " A-1");
  write_listing("(a,f8.4,a,f8.4,a)", " =>                                    dmax:", d_max, " A   and      dmin:", d_min,
          " A");
  write_listing("(a,i6)", " => The number of primary reflections generated is: ", n0);
  write_listing("(a,f10.4)", " => The maximum sinTheta/Lambda (gen.ref.) is: ", s_max);
  write_listing("(a,f10.4)", " => The wavelength used for getting limits is: ", lambda);

  // 4. Acceptance.
  const int nvk = std::max(0, flags.Nvk);
  const std::vector<std::array<float, 3>>& k = at1(Phase_Blocks, ph).K_Vector;
  const int vectors = std::min(nvk, static_cast<int>(k.size()));
  const bool satellites_only = Phase_Pattern(ph, p).Irf == -1;
  const int origin_multiplicity = flags.Nvk_Minus == "Y" ? 1 : 2;
  Reflection_Arrays_Type& R = Reflection_Arrays;
  // The entries made so far, with their vectors (0 for none): an entry is
  // a duplicate of an equivalent one only when their vectors can give one
  // point, an image of one equivalent to the other by the rule of the kind
  // of a vector. Otherwise they are two points, however close: k within
  // 1e-4 of (1/2 0 0) and not equivalent to its opposite puts h - k and
  // (h - 1 0 0) + k 2e-5 apart.
  std::vector<std::array<float, 3>> store;
  std::vector<int> store_vector;
  const auto vector_point = [&](int t) {
    return t >= 1 && t <= vectors ? k[static_cast<std::size_t>(t - 1)] : std::array<float, 3>{};
  };
  std::vector<std::vector<char>> one_point(static_cast<std::size_t>(vectors + 1),
                                           std::vector<char>(static_cast<std::size_t>(vectors + 1), 0));
  for (int a = 0; a <= vectors; ++a)
    for (int b = 0; b <= vectors; ++b)
      one_point[static_cast<std::size_t>(a)][static_cast<std::size_t>(b)] =
          a == b || propagation_vectors::k_in_star(vector_point(a), vector_point(b), group) ? 1 : 0;
  // A vector of the reciprocal lattice enters as the zero vector: no
  // satellite of 000 and, when the reflections themselves are entered, no
  // satellites (they would fall on the reflections, which carry its
  // moments); with Irf -1 its satellites are the reflections themselves,
  // packed as the progenitor h - k.
  std::vector<bool> lattice(static_cast<std::size_t>(vectors));
  for (int t = 1; t <= vectors; ++t) lattice[static_cast<std::size_t>(t - 1)] = Lattice_Propagation_Vector(ph, t);
  int v = 0;
  bool phi = nvk == 0;
  // One pass over the terms first .. vectors + 1 of the reflection h with
  // sign sigma.
  const auto pass = [&](const ru::Hkl_Short_Type& g, int sigma, int first) {
    for (int t = first; t <= vectors + 1; ++t) {
      std::array<float, 3> u{};
      std::array<int, 3> shift = {0, 0, 0};  // taken from the packed indices
      if (t == 1) {
        if (!phi) continue;
        for (int i = 0; i < 3; ++i) u[static_cast<std::size_t>(i)] = static_cast<float>(sigma * g.Hkl[static_cast<std::size_t>(i)]);
      } else {
        const std::array<float, 3>& kv = k[static_cast<std::size_t>(t - 2)];
        const bool on_lattice = lattice[static_cast<std::size_t>(t - 2)];
        if (phi) {
          if (on_lattice && !satellites_only) continue;
          for (std::size_t i = 0; i < 3; ++i) {
            u[i] = static_cast<float>(sigma * g.Hkl[i]);
            if (on_lattice)
              shift[i] = static_cast<int>(std::lround(kv[i]));
            else
              u[i] += kv[i];
          }
        } else {
          if (on_lattice) continue;
          u = kv;
        }
      }
      if (phi && nvk != 0) {
        const std::vector<char>& can_be = one_point[static_cast<std::size_t>(t - 1)];
        bool equivalent = false;
        for (std::size_t n = store.size(); n > 0 && !equivalent; --n)
          equivalent = can_be[static_cast<std::size_t>(store_vector[n - 1])] != 0 &&
                       ru::hkl_equivr({u[0], u[1], u[2]}, {store[n - 1][0], store[n - 1][1], store[n - 1][2]}, group, false);
        if (equivalent) continue;
      }
      const float s = ru::hs_r({u[0], u[1], u[2]}, cell);
      if (phi) {
        if (s > s_max || s < s_min) continue;
        if (v > max_reflx / 2 - 2) too_many_reflections(max_reflx);
      }
      if (t == 1 && satellites_only) continue;
      std::array<int, 3> hkl = {0, 0, 0};
      if (phi)
        for (std::size_t i = 0; i < 3; ++i) hkl[i] = sigma * g.Hkl[i] - shift[i];
      const std::optional<int> code = Pack_Reflection_Code(ph, 1, hkl);
      if (!code) continue;  // indices beyond the packed range
      if (nvk != 0) {
        if (static_cast<int>(store.size()) > max_reflx) too_many_reflections(max_reflx);
        store.push_back(u);
        store_vector.push_back(t - 1);
      }
      ++v;
      R.IREFS(v, p) = *code;
      R.MLT(v, p) = phi ? g.Refl_Mult : origin_multiplicity;
      R.IHKL(v, p) = t - 1;
      R.REFS(v, 4, p) = s;
      R.REFS(v, 2, p) = 2.0f * math_general::asind_sp(s * lambda);
      float gam = 1.0f;
      if (ub) {
        std::array<double, 3> w{};
        for (std::size_t i = 0; i < 3; ++i)
          for (std::size_t j = 0; j < 3; ++j) w[i] += static_cast<double>((*ub)[i][j]) * u[j];
        const double norm = w[0] * w[0] + w[1] * w[1] + w[2] * w[2];
        if (norm > 0.0) gam = static_cast<float>(1.0 - w[2] * w[2] / norm);
      }
      R.GAM(v, p) = gam;
    }
  };
  for (int r = 0; r < n0; ++r) {
    const ru::Hkl_Short_Type& g = generated[static_cast<std::size_t>(r)];
    const bool zero_index = g.Hkl[0] == 0 || g.Hkl[1] == 0 || g.Hkl[2] == 0;
    if (!phi) {
      pass(g, 1, 1);  // the satellites of 000
      phi = true;
    }
    pass(g, 1, 1);
    if (zero_index && nvk != 0) pass(g, -1, 2);
  }

  // 5. Order by position; 6. the copy to the top.
  Phase_Reflection_Count(ph, p) = v;
  Sort_Reflections(p, max_reflx, ph);
  for (int j = 1; j <= v; ++j) {
    const int t = max_reflx + 1 - j;
    R.IREFS(t, p) = R.IREFS(j, p);
    for (int c = 1; c <= 4; ++c) R.REFS(t, c, p) = R.REFS(j, c, p);
    R.IHKL(t, p) = R.IHKL(j, p);
    R.GAM(t, p) = R.GAM(j, p);
    R.ICOD(t, p) = 1;
    R.SIGM(t, p) = 0.1f;
  }

  // 7. Counts and sums.
  write_listing("(a,i6)", " => The final number of reflections is: ", v);
  Integrated_Phase_Sums_Type& sums = at1(Integrated_Phase_Sums, ph);
  sums.Total_Reflections = v;
  sums.Summed_Reflections = v;
  sums.SumF = sums.SumF2 = sums.SumF2_Sigma = 1.0f;
}

}  // namespace tlvr::engine
