// The intensity factor of one reflection from the atom-reflection table, by
// the phase type and without derivatives: the search forms of the nuclear,
// rigid-body, mode-displaced and magnetic structure factors, with magnetic
// domains and the two chiralities. The annealing cost and the simulation of
// single-crystal intensities both take their values from here.
#include <algorithm>  // clamp
#include <array>
#include <optional>

#include "tlvr_engine_integrated.h"
#include "tlvr_engine_integrated_internal.h"
#include "tlvr_engine_magnetic.h"
#include "tlvr_engine_state.h"
#include "tlvr_engine_structure_factors.h"
#include "tlvr_one_based.h"

namespace tlvr::engine::detail {

namespace {

constexpr int chiral_fraction_slot = 39;

enum class Family { helix, basis, symmetry };

float magnetic(const Table_Sf_Call& c, Family family, const Magnetic_Sf_Options& o = {}) {
  float value = 0.0f;
  switch (family) {
    case Family::helix:
      Magnetic_Sf_Helix(c.n, c.j, c.phase, c.nsym, c.nat, c.offset, c.cen, c.q, c.s2, value, o);
      break;
    case Family::basis:
      Magnetic_Sf_Basis_Search(c.n, c.top, c.j, c.phase, c.nsym, c.nat, c.offset, c.cen, c.q, c.s2, value, o);
      break;
    case Family::symmetry:
      Magnetic_Sf_Symmetry_Search(c.n, c.top, c.j, c.phase, c.nsym, c.nat, c.offset, c.cen, c.q, c.s2, value, o);
      break;
  }
  return value;
}

// The domains of the set, each its population times its intensity, and the
// second chiralities when asked and the set has them. The translation goes
// to whichever routine is used when the set carries translations; the "T"
// mode holds from the first twin set of the pass on.
float domain_sum(const Table_Sf_Call& c, Family family, const Magnetic_Domain_Set_Type& set, bool chirality,
                 Table_Sf_Pass& pass) {
  if (set.Twin) pass.Domain_Mode = 'T';
  const int nd = std::clamp(set.Domain_Count, 0, Max_Domains);
  Magnetic_Domain_Contributions& work = pass.Contributions;
  work.count = nd;
  work.chiral = chirality && set.Chirality;
  float sum = 0.0f;
  for (std::size_t d = 0; d < static_cast<std::size_t>(nd); ++d) {
    Magnetic_Sf_Options o;
    o.matrix = set.Domain_Rotation[d];
    if (set.Translated) o.shift = set.Domain_Translation[d];
    o.mode = pass.Domain_Mode;
    work.g1[d] = magnetic(c, family, o);
    sum += set.Population[d][0] * work.g1[d];
    if (work.chiral) {
      o.conjugate = true;
      work.g2[d] = magnetic(c, family, o);
      sum += set.Population[d][1] * work.g2[d];
    }
  }
  return sum;
}

// The full magnetic part (types 1, -1 and the satellites of 10, -10):
// domains, or the two chiralities mixed by the chiral fraction.
float full_magnetic_part(const Table_Sf_Call& c, const Phase_Flags_Type& f, Table_Sf_Pass& pass) {
  const Family family = f.Hel == 2 ? Family::helix : f.Isy == -2 ? Family::basis : Family::symmetry;
  if (const Magnetic_Domain_Set_Type* set = Phase_Domain_Set(c.phase)) return domain_sum(c, family, *set, true, pass);
  if (f.Chirality_Domains) {
    const float chi = Profile_Parameters.Profile_Value(c.phase, chiral_fraction_slot, c.n);
    return (1.0f - chi) * magnetic(c, family) + chi * magnetic(c, family, {.conjugate = true});
  }
  return magnetic(c, family);
}

// The reduced magnetic part of a fundamental reflection of types 10, -10:
// basis functions or symmetry operators, the domains' first chiralities.
float reduced_magnetic_part(const Table_Sf_Call& c, const Phase_Flags_Type& f, Table_Sf_Pass& pass) {
  const Family family = f.Isy == -2 ? Family::basis : Family::symmetry;
  if (const Magnetic_Domain_Set_Type* set = Phase_Domain_Set(c.phase)) return domain_sum(c, family, *set, false, pass);
  return magnetic(c, family);
}

void store_magnetic_part(int j, int n, float value) {
  Engine_Array<float, 2>& stored = Reflection_Arrays.Magnetic_FF;
  if (stored.contains({j, n})) stored(j, n) = value;
}

}  // namespace

std::optional<float> Table_Sf_Dispatch(const Table_Sf_Call& c, Table_Sf_Pass& pass) {
  const Phase_Flags_Type& f = at1(Phase_Flags, c.phase);
  const Phase_Symmetry_Type& sym = at1(Phase_Symmetry, c.phase);
  pass.Contributions = {};
  pass.Magnetic_Part = 0.0f;
  float value = 0.0f;
  switch (f.Jbt) {
    case 0:
      Annealing_Partial_Sf(c.n, c.top, c.j, c.phase, c.nsym, c.nat, c.offset, c.cen, c.q, c.s2, value);
      return value;
    case 4:
      Partial_Sf_Rigid_Body(c.n, c.j, c.phase, c.nsym, c.nat, c.offset, c.cen, c.q, c.s2, value);
      return value;
    case 6:
    case -6:
      Precompute_Moments(c.n, c.top, c.j, c.phase, c.nsym, c.nat, c.offset, c.cen, c.q, c.s2, value);
      return value;
    case 5:
    case -5:
      Magnetic_Sf_Conical(c.n, c.j, c.phase, c.nsym, c.nat, c.offset, c.cen, c.hkl, c.q, c.s2, value);
      store_magnetic_part(c.j, c.n, value);
      return value;
    case 1:
    case -1:
      value = full_magnetic_part(c, f, pass);
      store_magnetic_part(c.j, c.n, value);
      pass.Magnetic_Part = value;
      return value;
    case 10:
    case -10: {
      if (Phase_Pattern(c.phase, c.n).Itypdata == 2) {
        Multipole_Structure_Factor(c.n, c.j, c.phase, c.nsym, c.nat, c.offset, c.cen, c.q, c.s2, value);
        return value;
      }
      if (Reflection_Arrays.IHKL(c.j, c.n) != 0) {
        value = full_magnetic_part(c, f, pass);
        store_magnetic_part(c.j, c.n, value);
        pass.Magnetic_Part = value;
        return value;
      }
      Annealing_Partial_Sf(c.n, c.top, c.j, c.phase, c.nsym, c.nat, c.offset, c.cen, c.q, c.s2, value);
      if ((sym.MagMat > 0 && Fundamentals_Take_Moments(c.phase)) || (pass.Magnetic_Symmetry_Flag && sym.Mag_Below == 1)) {
        const float m = reduced_magnetic_part(c, f, pass);
        store_magnetic_part(c.j, c.n, m);
        pass.Magnetic_Part = m;
        value += m;
      }
      return value;
    }
    default: return std::nullopt;
  }
}

}  // namespace tlvr::engine::detail
