// The searched parameters and their places: the occurrence tables of a
// phase, the values gathered from and set into the model, the moves of the
// annealing (a shift applied to every place of one parameter, its undo, the
// trial draw with its boundary condition, the random start) and the
// real/imaginary switch moves; the search's random numbers.
#include <algorithm>  // clamp, min, max
#include <cmath>      // fabs, lround
#include <cstdlib>    // abs
#include <vector>

#include "tlvr_engine_search.h"
#include "tlvr_engine_search_internal.h"
#include "tlvr_engine_state.h"
#include "tlvr_one_based.h"
#include "tlvr_random_generators.h"

namespace tlvr::engine {

using namespace search_detail;

namespace {

// The halving of a domain move stops here: the shift is then left at 0.
constexpr int max_halvings = 64;

float lower_limit(int i) { return Parameter_Vector.VLIM1(Parameter_Vector.ILI(i)); }
float upper_limit(int i) { return Parameter_Vector.VLIM2(Parameter_Vector.ILI(i)); }

// The value of the first place of parameter number n (0 when none).
float first_place_value(int pattern, int phase, int offset, int nat, int n) {
  float value = 0.0f;
  bool found = false;
  For_Each_Place(pattern, phase, offset, nat, true, true, true, [&](const Place& p) {
    if (found || n == 0 || p.number != n) return;
    value = p.value;
    found = true;
  });
  return value;
}

}  // namespace

float Search_Random() {
  if (Search_Uniform_Source) return Search_Uniform_Source();
  return random_generators::random_uniform();
}

void Map_Searched_Parameters(int pattern, int phase, int nat, int offset, int np, Occurrence_Map& map) {
  Parameter_Vector_Type& V = Parameter_Vector;
  np = std::max(np, 0);
  map.atom.assign(static_cast<std::size_t>(np), 0);
  map.profile.assign(static_cast<std::size_t>(np), 0);
  map.domain.assign(static_cast<std::size_t>(np), 0);
  map.count.assign(static_cast<std::size_t>(np), 0);
  // The further places of all parameters follow entry np in one run, each
  // table taking its entry at the running position.
  const auto further = [&](std::vector<int>& table, int where) {
    for (std::vector<int>* t : {&map.atom, &map.profile, &map.domain}) t->push_back(0);
    table.back() = where;
  };
  for (int i = 1; i <= np; ++i) {
    const int n = V.ILI.contains({i}) ? V.ILI(i) : 0;
    int c = 0;
    const auto record = [&](std::vector<int>& table, const Place& p) {
      if (p.number != n || n == 0) return;
      if (c == 0)
        at1(table, i) = p.where;
      else
        further(table, p.where);
      ++c;
    };
    For_Each_Place(pattern, phase, offset, nat, true, false, false, [&](const Place& p) { record(map.atom, p); });
    if (c > 0) {
      at1(map.count, i) = c;
      continue;
    }
    For_Each_Place(pattern, phase, offset, nat, false, true, false, [&](const Place& p) { record(map.profile, p); });
    if (c == 0)
      For_Each_Place(pattern, phase, offset, nat, false, false, true, [&](const Place& p) { record(map.domain, p); });
    at1(map.count, i) = -c;
  }
}

void Gather_Phase_Parameters(int pattern, int phase, int offset, int nat) {
  Parameter_Vector_Type& V = Parameter_Vector;
  Clear_Marks();
  For_Each_Place(pattern, phase, offset, nat, true, true, true, [&](const Place& p) {
    if (!Has_Number(p.number) || V.IANA(p.number) != 0) return;
    V.DVX(p.number) = p.value;
    V.IANA(p.number) = 1;
  });
}

void Set_Parameter_Value(int pattern, int phase, int offset, int nat, int i, float value) {
  Parameter_Vector_Type& V = Parameter_Vector;
  const int n = V.ILI.contains({i}) ? V.ILI(i) : 0;
  if (!Has_Number(n)) return;
  Clear_Marks();
  For_Each_Place(pattern, phase, offset, nat, true, true, true, [&](const Place& p) {
    if (p.number != n) return;
    if (V.IANA(n) == 0) {
      V.DERIV(n) = p.value;
      V.SHF(n) = value - p.value;
      V.IANA(n) = 1;
      p.value = value;
    } else {
      p.value += p.multiplier * V.SHF(n);
    }
  });
}

void Annealing_Move(int pattern, int phase, int i, int& cursor, Occurrence_Map& map, float& shift, bool& halved) {
  map.before_last_move.clear();
  if (i < 1 || i > static_cast<int>(map.count.size())) return;
  const auto change = [&](float& place, float by) {
    map.before_last_move.emplace_back(&place, place);
    place += by;
  };
  const int count = at1(map.count, i);
  const int further = std::abs(count) - 1;
  // The places of parameter i: its first one at entry i, the further ones at
  // cursor + 1 .. cursor + further of the same table.
  const auto entries = [&](const std::vector<int>& table, auto&& apply) {
    apply(at1(table, i));
    for (int e = cursor + 1; e <= cursor + further; ++e)
      if (e >= 1 && e <= static_cast<int>(table.size())) apply(at1(table, e));
  };
  if (const int first = at1(map.atom, i); first != 0) {
    halved = false;
    Atom_Parameters_Type& A = Atom_Parameters;
    entries(map.atom, [&](int where) {
      const int a = where / atom_place_base, s = where % atom_place_base;
      if (!A.Atom_Value.contains({a, s})) return;
      change(A.Atom_Value(a, s), A.Atom_Code(a, s) * shift);
    });
  } else if (const int slot = at1(map.profile, i); slot != 0) {
    halved = false;
    Profile_Parameters_Type& P = Profile_Parameters;
    entries(map.profile, [&](int where) {
      if (!P.Profile_Value.contains({phase, where, pattern})) return;
      change(P.Profile_Value(phase, where, pattern), P.Profile_Code(phase, where, pattern) * shift);
    });
  } else if (const int d = at1(map.domain, i); d != 0) {
    halved = false;
    Magnetic_Domain_Set_Type* set = Domain_Set_Of(phase);
    if (set && Domain_Count_Of(*set) >= 1 && d <= 2 * Domain_Count_Of(*set)) {
      float* multiplier = nullptr;
      float& moved = Domain_Population(*set, d, multiplier);
      float& dependent = Dependent_Population(*set);
      const auto outside = [](float x) { return x < 0.0f || x > 1.0f; };
      if (outside(dependent)) {
        // No shift brings it inside: the move changes nothing.
        shift = 0.0f;
        halved = true;
      } else {
        float x = *multiplier * shift;
        for (int k = 0; outside(dependent - x); ++k) {
          halved = true;
          shift = k < max_halvings ? shift * 0.5f : 0.0f;
          x = *multiplier * shift;
        }
        change(dependent, -x);
        change(moved, x);
      }
    }
  }
  cursor += std::max(further, 0);
}

float Annealing_Trial(int pattern, int phase, int i, int& cursor, Occurrence_Map& map, float current, float step,
                      float& shift, bool& halved) {
  const Parameter_Vector_Type& V = Parameter_Vector;
  const float r = Search_Random();
  float trial = current + (2.0f * r - 1.0f) * step;
  const float low = lower_limit(i), high = upper_limit(i);
  if (V.JPOUT(i) == 0) {
    trial = std::min(high, std::max(low, trial));
  } else {
    // One wrap at most in each direction: a step above the range may leave
    // the value outside, equivalent for a coordinate or an angle.
    const float range = high - low;
    if (trial < low) trial += range;
    if (trial > high) trial -= range;
  }
  shift = trial - current;
  halved = false;
  Annealing_Move(pattern, phase, i, cursor, map, shift, halved);
  if (halved) trial = current + shift;
  return trial;
}

void Undo_Annealing_Move(int i, int& cursor, Occurrence_Map& map) {
  if (i < 1 || i > static_cast<int>(map.count.size())) return;
  cursor -= std::max(std::abs(at1(map.count, i)) - 1, 0);
  // Back in the opposite order: a place changed twice ends as it began.
  for (auto it = map.before_last_move.rbegin(); it != map.before_last_move.rend(); ++it) *it->first = it->second;
  map.before_last_move.clear();
}

void Annealing_Random_Start(int pattern, int phase, int offset, int nat, int n, std::vector<float>& trial) {
  Parameter_Vector_Type& V = Parameter_Vector;
  trial.assign(static_cast<std::size_t>(std::max(n, 0)), 0.0f);
  // A parameter whose value is not drawn starts from the model's value (the
  // steps in DVX are left alone).
  for (int i = 1; i <= n; ++i) at1(trial, i) = first_place_value(pattern, phase, offset, nat, V.ILI(i));
  const auto flagged = [&](int i) { return V.VX(i) > 0.01f; };

  Magnetic_Domain_Set_Type* set = Domain_Set_Of(phase);
  std::vector<int> flags;
  for (int i = 1; i <= n; ++i)
    if (flagged(i)) flags.push_back(i);
  if (set && Domain_Count_Of(*set) >= 1 && !flags.empty()) {
    std::vector<float> value;
    for (int i : flags) value.push_back(Search_Random() * (upper_limit(i) - lower_limit(i)) + lower_limit(i));
    const int last = flags.back();
    value.push_back(Search_Random() * (upper_limit(last) - lower_limit(last)) + lower_limit(last));
    float sum = 0.0f;
    for (float v : value) sum += v;
    if (sum != 0.0f)
      for (float& v : value) v /= sum;
    const int nd = Domain_Count_Of(*set);
    for (std::size_t j = 0; j < flags.size(); ++j) {
      const int number = V.ILI(flags[j]);
      bool carried = false;
      for (int d = 1; d <= nd; ++d)
        for (std::size_t c = 0; c < 2; ++c)
          if (at1(set->Population_Number, d)[c] == number) {
            at1(set->Population, d)[c] = value[j];
            carried = true;
          }
      if (carried) at1(trial, flags[j]) = value[j];
    }
    Dependent_Population(*set) = value.back();
  }
  for (int i = 1; i <= n; ++i)
    if (!flagged(i)) at1(trial, i) = Search_Random() * (upper_limit(i) - lower_limit(i)) + lower_limit(i);
  for (int i = 1; i <= n; ++i) Set_Parameter_Value(pattern, phase, offset, nat, i, at1(trial, i));
}

int Annealing_Switch_Move(int phase, int j) {
  const std::vector<int>& list = Search_Control.Switch_Coefficients;
  if (j < 1 || j > static_cast<int>(list.size())) return 0;
  const int m = at1(list, j);
  if (m < 1 || m > Max_Basis_Functions) return 0;
  int& kind = at1(at1(Phase_Symmetry, phase).Basis_Kind, m);
  const int old = kind;
  kind = Search_Random() < 0.5f ? 0 : 1;
  return old;
}

}  // namespace tlvr::engine
