// The structure factor of one reflection of integrated data by the phase's
// type: the nuclear routine of the type, the magnetic part by the phase's
// description (helix, basis functions or magnetic symmetry operators) with
// its magnetic domains and chiralities, and the flipping ratio of phases
// with model magnetisation densities. The magnetic part of each reflection
// is kept for the agreement factors; the first cycle lists the magnetic
// contribution of every domain in <code>_mdom.hkl.
#include <algorithm>  // clamp
#include <array>
#include <cmath>  // abs
#include <functional>
#include <vector>

#include "tlvr_engine_integrated.h"
#include "tlvr_engine_integrated_internal.h"
#include "tlvr_engine_magnetic.h"
#include "tlvr_engine_state.h"
#include "tlvr_engine_structure_factors.h"
#include "tlvr_fortran_io.h"
#include "tlvr_one_based.h"

namespace tlvr::engine {

namespace fio = fortran_io;

namespace {

constexpr int domain_contributions_unit = 30;  // <code>_mdom.hkl, opened by the run set-up
constexpr int chiral_fraction_slot = 39;

// The routine that gives the magnetic intensity of a phase.
enum class Magnetic_Routine { helix, basis, symmetry };

Magnetic_Routine full_routine(const Phase_Flags_Type& f) {
  if (f.Hel == 2) return Magnetic_Routine::helix;
  if (f.Isy == -2) return Magnetic_Routine::basis;
  return Magnetic_Routine::symmetry;
}

Magnetic_Routine reduced_routine(const Phase_Flags_Type& f) {
  return f.Isy == -2 ? Magnetic_Routine::basis : Magnetic_Routine::symmetry;
}

struct Call {
  int n, j, phase, nsym, nat, offset, cen;
  const std::array<float, 3>& q;
  float s2;
};

float magnetic(const Call& c, Magnetic_Routine routine, const Magnetic_Sf_Options& options = {}) {
  float intensity = 0.0f;
  switch (routine) {
    case Magnetic_Routine::helix:
      Magnetic_Sf_Helix(c.n, c.j, c.phase, c.nsym, c.nat, c.offset, c.cen, c.q, c.s2, intensity, options);
      break;
    case Magnetic_Routine::basis:
      Magnetic_Sf_Basis(c.n, c.j, c.phase, c.nsym, c.nat, c.offset, c.cen, c.q, c.s2, intensity, options);
      break;
    case Magnetic_Routine::symmetry:
      Magnetic_Sf_Symmetry(c.n, c.j, c.phase, c.nsym, c.nat, c.offset, c.cen, c.q, c.s2, intensity, options);
      break;
  }
  return intensity;
}

// The options of domain d (0-based) of the set: its matrix, the "T" mode of
// a twin set, and its translation for the symmetry operators of a MAGDOMT
// set; the second chirality when asked.
Magnetic_Sf_Options domain_options(const Magnetic_Domain_Set_Type& set, std::size_t d, Magnetic_Routine routine,
                                   bool second) {
  Magnetic_Sf_Options o;
  o.conjugate = second;
  o.matrix = set.Domain_Rotation[d];
  if (routine == Magnetic_Routine::symmetry && set.Translated) o.shift = set.Domain_Translation[d];
  o.mode = set.Twin ? 'T' : 'N';
  return o;
}

// The intensity of one call, its derivatives added to DERIV with the weight
// the call has in the mixed intensity (a domain's population, a chirality's
// fraction): the routines add theirs unweighted.
float weighted(float weight, const std::function<float()>& call) {
  Engine_Array<float, 1>& D = Parameter_Vector.DERIV;
  const int np = D.allocated() ? std::clamp(Run_Flags.Refined_Parameter_Count, 0, D.upper(0)) : 0;
  std::vector<float> before(static_cast<std::size_t>(np));
  for (int i = 1; i <= np; ++i) before[static_cast<std::size_t>(i - 1)] = D(i);
  const float value = call();
  for (int i = 1; i <= np; ++i) {
    const float b = before[static_cast<std::size_t>(i - 1)];
    D(i) = b + weight * (D(i) - b);
  }
  return value;
}

void add_derivative(int number, float value) {
  Parameter_Vector_Type& V = Parameter_Vector;
  if (number >= 1 && V.DERIV.contains({number})) V.DERIV(number) += value;
}

void store_magnetic_part(int j, int n, float value) {
  Engine_Array<float, 2>& stored = Reflection_Arrays.Magnetic_FF;
  if (stored.contains({j, n})) stored(j, n) = value;
}

// The two chiralities mixed by the chiral fraction, with the fraction's
// derivative.
float chiral_mixture(const Call& c, Magnetic_Routine routine) {
  const Profile_Parameters_Type& P = Profile_Parameters;
  const float fraction = P.Profile_Value(c.phase, chiral_fraction_slot, c.n);
  const float m1 = weighted(1.0f - fraction, [&] { return magnetic(c, routine); });
  const float m2 = weighted(fraction, [&] { return magnetic(c, routine, {.conjugate = true}); });
  add_derivative(P.Profile_Number(c.phase, chiral_fraction_slot, c.n), m2 - m1);
  return fraction * m2 + (1.0f - fraction) * m1;
}

// The phase types whose structure factor is one routine: the nuclear ones
// (0, rigid bodies 4, type 6) and the conical magnetic model (5), whose value
// is also the reflection's magnetic part. False for the other types.
bool nuclear_or_conical(const Call& c, int jbt, const std::array<int, 3>& hkl, float& result) {
  switch (jbt) {
    case 0: Structure_Factor(c.n, c.j, c.phase, c.nsym, c.nat, c.offset, c.cen, c.q, c.s2, result); return true;
    case 4: Strf_Rigid_Body(c.n, c.j, c.phase, c.nsym, c.nat, c.offset, c.cen, c.q, c.s2, result); return true;
    case 6:
    case -6: Structure_Factor_Jbt6(c.n, c.j, c.phase, c.nsym, c.nat, c.offset, c.cen, c.q, c.s2, result); return true;
    case 5:
    case -5:
      Magnetic_Sf_Conical(c.n, c.j, c.phase, c.nsym, c.nat, c.offset, c.cen, hkl, c.q, c.s2, result);
      store_magnetic_part(c.j, c.n, result);
      return true;
    default: return false;
  }
}

}  // namespace

namespace detail {

void Write_Domain_Contributions_Line(const Magnetic_Domain_Set_Type* set, int n, const std::array<float, 3>& q,
                                     float magnetic_part, const Magnetic_Domain_Contributions& work) {
  if (!set || Pattern_Slot(n).Hkl != 10 || Refinement_Control.Current_Cycle != 1 ||
      !fio::is_unit_open(domain_contributions_unit))
    return;
  std::vector<float> values = {q[0], q[1], q[2], magnetic_part};
  for (int i = 0; i < work.count; ++i) values.push_back(work.g1[static_cast<std::size_t>(i)]);
  if (work.chiral)
    for (int i = 0; i < work.count; ++i) values.push_back(work.g2[static_cast<std::size_t>(i)]);
  fio::write_formatted(domain_contributions_unit, "(3F7.2,48F10.4)", values);
}

float Magnetic_Part_Of_Domains(const Magnetic_Domain_Contributions_Call& call, Magnetic_Domain_Contributions& work) {
  const Magnetic_Domain_Set_Type& set = *call.set;
  const Call c{call.n, call.j, call.phase, call.nsym, call.nat, call.offset, call.cen, call.q, call.s2};
  const Magnetic_Routine routine = static_cast<Magnetic_Routine>(call.routine);
  const int nd = std::clamp(set.Domain_Count, 0, Max_Domains);
  work.count = nd;
  work.chiral = call.with_chirality && set.Chirality;
  float m = 0.0f;
  for (std::size_t i = 0; i < static_cast<std::size_t>(nd); ++i) {
    const float p1 = set.Population[i][0], p2 = set.Population[i][1];
    work.g1[i] = weighted(p1, [&] { return magnetic(c, routine, domain_options(set, i, routine, false)); });
    m += work.g1[i] * p1;
    if (work.chiral) {
      work.g2[i] = weighted(p2, [&] { return magnetic(c, routine, domain_options(set, i, routine, true)); });
      m += work.g2[i] * p2;
    }
  }
  if (!call.derivatives || nd == 0) return m;
  // The last population is the dependent one: with chiralities the second
  // population of the last domain, else the first one.
  const std::size_t last = static_cast<std::size_t>(nd - 1);
  if (work.chiral) {
    const float l = work.g2[last];
    for (std::size_t i = 0; i <= last; ++i) {
      add_derivative(set.Population_Number[i][0], work.g1[i] - l);
      if (i < last) add_derivative(set.Population_Number[i][1], work.g2[i] - l);
    }
  } else {
    const float l = work.g1[last];
    for (std::size_t i = 0; i < last; ++i) add_derivative(set.Population_Number[i][0], work.g1[i] - l);
  }
  return m;
}

}  // namespace detail

namespace {

// The full magnetic part: domains with their populations (and second
// chiralities), or the two chiralities mixed by the chiral fraction.
float full_magnetic_part(const Call& c, const Phase_Flags_Type& f, const Magnetic_Domain_Set_Type* set,
                         detail::Magnetic_Domain_Contributions& work) {
  const Magnetic_Routine routine = full_routine(f);
  if (set) {
    const detail::Magnetic_Domain_Contributions_Call call{
        c.n, c.j, c.phase, c.nsym, c.nat, c.offset, c.cen, c.q, c.s2, set, static_cast<int>(routine), true, true};
    return detail::Magnetic_Part_Of_Domains(call, work);
  }
  if (f.Chirality_Domains) return chiral_mixture(c, routine);
  return magnetic(c, routine);
}

}  // namespace

float Integrated_Sf_Dispatch(int n, int j, int phase, int nsym, int nat, int offset, int cen,
                             const std::array<int, 3>& hkl, const std::array<float, 3>& q, float s2) {
  const Phase_Flags_Type& f = at1(Phase_Flags, phase);
  const Phase_Symmetry_Type& sym = at1(Phase_Symmetry, phase);
  const Reflection_Arrays_Type& R = Reflection_Arrays;
  const Call c{n, j, phase, nsym, nat, offset, cen, q, s2};
  const Magnetic_Domain_Set_Type* set = detail::Phase_Domain_Set(phase);
  detail::Magnetic_Domain_Contributions work;
  float result = 0.0f;
  float magnetic_part = 0.0f;

  const auto chiral_mix = [&](Magnetic_Routine routine) { return chiral_mixture(c, routine); };
  const auto full_magnetic = [&] { return full_magnetic_part(c, f, set, work); };

  const int t = R.IHKL(j, n);
  if (nuclear_or_conical(c, f.Jbt, hkl, result)) {
    detail::Write_Domain_Contributions_Line(set, n, q, magnetic_part, work);
    return result;
  }
  switch (f.Jbt) {
    case 1:
    case -1:
      result = full_magnetic();
      store_magnetic_part(j, n, result);
      magnetic_part = result;
      break;
    case 10:
    case -10: {
      if (Phase_Pattern(phase, n).Itypdata == 2) {
        Multipole_Structure_Factor(n, j, phase, nsym, nat, offset, cen, q, s2, result);
        break;
      }
      if (t != 0) {
        magnetic_part = full_magnetic();
        store_magnetic_part(j, n, magnetic_part);
        result = magnetic_part;
        break;
      }
      float nuclear = 0.0f;
      if (R.ICOD(j, n) > 0 || R.IWW(j, n) > 0) Structure_Factor(n, j, phase, nsym, nat, offset, cen, q, s2, nuclear);
      if ((sym.MagMat >= 1 && Fundamentals_Take_Moments(phase)) || sym.Mag_Below == 1) {
        const Magnetic_Routine routine = reduced_routine(f);
        if (set) {
          const detail::Magnetic_Domain_Contributions_Call call{
              n, j, phase, nsym, nat, offset, cen, q, s2, set, static_cast<int>(routine), false, false};
          magnetic_part = detail::Magnetic_Part_Of_Domains(call, work);
        } else {
          magnetic_part = magnetic(c, routine);
        }
        store_magnetic_part(j, n, magnetic_part);
      }
      result = nuclear + magnetic_part;
      break;
    }
    case 15:
    case -15: {
      const Phase_Block_Type& block = at1(Phase_Blocks, phase);
      const auto flag = [&](const std::vector<int>& flags) {
        return t >= 0 && t < static_cast<int>(flags.size()) && flags[static_cast<std::size_t>(t)] == 1;
      };
      float nuclear = 0.0f;
      if (t == 0 || flag(block.K_Used_Dep)) Structure_Factor_Jbt15(n, j, phase, nsym, nat, offset, cen, q, s2, nuclear);
      if (flag(block.K_Used) && sym.MagMat >= 1) {
        if (f.Chirality_Domains) {
          magnetic_part = chiral_mix(Magnetic_Routine::symmetry);
        } else {
          magnetic_part = magnetic(c, Magnetic_Routine::symmetry);
        }
        store_magnetic_part(j, n, magnetic_part);
      }
      result = nuclear + magnetic_part;
      break;
    }
    default: result = 0.0f; break;
  }

  detail::Write_Domain_Contributions_Line(set, n, q, magnetic_part, work);
  return result;
}

float Intensity_Sf_Dispatch(int n, int j, int phase, int nsym, int nat, int offset, int cen,
                            const std::array<int, 3>& hkl, const std::array<float, 3>& q, float s2, int ivk) {
  const Phase_Flags_Type& f = at1(Phase_Flags, phase);
  const Phase_Symmetry_Type& sym = at1(Phase_Symmetry, phase);
  const Call c{n, j, phase, nsym, nat, offset, cen, q, s2};
  const Magnetic_Domain_Set_Type* set = detail::Phase_Domain_Set(phase);
  detail::Magnetic_Domain_Contributions work;
  float result = 0.0f;
  float magnetic_part = 0.0f;
  if (nuclear_or_conical(c, f.Jbt, hkl, result)) {
    detail::Write_Domain_Contributions_Line(set, n, q, magnetic_part, work);
    return result;
  }
  switch (f.Jbt) {
    case 10:
    case -10:
      if (ivk == 0) {
        // A fundamental reflection: the nuclear part, and the magnetic part
        // of a phase without vectors, of one with a vector of its reciprocal
        // lattice, or of a phase marked "Mag".
        float nuclear = 0.0f;
        Structure_Factor(n, j, phase, nsym, nat, offset, cen, q, s2, nuclear);
        if ((sym.MagMat > 0 && Fundamentals_Take_Moments(phase)) || sym.Mag_Below == 1)
          magnetic_part = full_magnetic_part(c, f, set, work);
        store_magnetic_part(j, n, magnetic_part);
        result = nuclear + magnetic_part;
        break;
      }
      [[fallthrough]];  // a satellite is purely magnetic
    case 1:
    case -1:
      magnetic_part = full_magnetic_part(c, f, set, work);
      store_magnetic_part(j, n, magnetic_part);
      result = magnetic_part;
      break;
    default: result = 0.0f; break;
  }
  detail::Write_Domain_Contributions_Line(set, n, q, magnetic_part, work);
  return result;
}

}  // namespace tlvr::engine
