// The reflection list of a pattern made again from the parameters of a
// cycle: which reflections a phase has, where each lies and the factors
// taken at its position (Lorentz, polarisation and absorption, d^4 or d^2,
// the instrumental resolution) follow the refined cell, wavelength, zero and
// widths as the set-up would take them from those values, so that the
// calculation of a cycle is a function of its parameters alone. A list made
// from its phases' cells alone is a function of what it is made from: made
// again from the same values, it is the list these made, which is kept
// beside what made it and put back in its place.
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "tlvr_engine_data.h"
#include "tlvr_engine_profile.h"
#include "tlvr_engine_profile_internal.h"
#include "tlvr_engine_state.h"
#include "tlvr_one_based.h"
#include "tlvr_reflections_utilities.h"

namespace tlvr::engine {

namespace pi = profile_internal;

namespace {

constexpr int profile_columns = 6;

// What the generated lists of a pattern are made from: the pattern's flags,
// points, global values (but the background's, slots above 13) and excluded
// regions, and of each phase its flags, symmetry, block, commands and
// special reflections, its profile values (but the scale and the overall B,
// which only a phase of profile matching takes) and cell in the pattern.
// Equal inputs make equal lists.
struct List_Inputs {
  Dimension_Limits_Type limits;
  int phases = 0;
  Pattern_Flags_Type pattern;
  Measured_Pattern_Type measured;
  float first_x = 0.0f, last_x = 0.0f;
  std::vector<float> globals, excluded, profile, cells;
  std::array<float, 4> dtt{};
  std::array<float, 10> absorption{};
  std::vector<Phase_Flags_Type> flags;
  std::vector<Phase_Pattern_Flags_Type> in_pattern;
  std::vector<Phase_Symmetry_Type> symmetry;
  std::vector<Phase_Block_Type> blocks;
  std::vector<Phase_Commands_Type> commands;
  std::vector<std::array<int, 4>> special;
  std::vector<int> first_free_slot;
  std::vector<std::array<float, 6>> phase_cells;
  bool operator==(const List_Inputs&) const = default;
};

// The list of each pattern as its generated phases last made it, with what
// made it; emptied by Forget_Made_Reflection_Lists.
struct Made_List {
  List_Inputs inputs;
  std::optional<pi::Reflection_List_Copy> list;
};
std::array<Made_List, Max_Patterns> made_lists = Data_Record(made_lists);

template <class T>
std::vector<T> copied(std::span<const T> values) {
  return std::vector<T>(values.begin(), values.end());
}

List_Inputs inputs_of(int p) {
  List_Inputs in;
  const int nph = std::min(Run_Flags.Nph, Max_Phases);
  in.limits = Dimension_Limits;
  in.phases = nph;
  in.pattern = Pattern_Slot(p);
  in.measured = at1(Measured_Patterns, p);
  const int npts = std::min(in.measured.NPTS, Pattern_Points.TXV.allocated() ? Pattern_Points.TXV.extent(0) : 0);
  if (npts >= 1) {
    in.first_x = Pattern_Points.TXV(1, p);
    in.last_x = Pattern_Points.TXV(npts, p);
  }
  const Global_Parameters_Type& G = Global_Parameters;
  const std::span<const float> globals = G.Global_Value.slice(p);
  in.globals.assign(globals.begin(), globals.begin() + std::min<std::size_t>(globals.size(), Ratio_Slot));
  in.dtt = {at1(G.Effective_Dtt1, p), at1(G.Effective_Dtt2, p), at1(G.Effective_Dtt1t, p), at1(G.Effective_Dtt2t, p)};
  in.absorption = at1(G.Tof_Absorption_Coefficients, p);
  in.excluded = copied(std::span<const float>(Background_Points.Excluded_Low.slice(p)));
  const std::span<const float> high = Background_Points.Excluded_High.slice(p);
  in.excluded.insert(in.excluded.end(), high.begin(), high.end());
  const Profile_Parameters_Type& P = Profile_Parameters;
  if (P.Profile_Value.allocated()) {
    in.profile = copied(std::span<const float>(P.Profile_Value.slice(p)));
    // The slice runs the phase fastest: slot s of phase ph at (ph - 1) + (s - 1) Max_Phases.
    for (std::size_t ph = 0; ph < Max_Phases && Max_Phases + ph < in.profile.size(); ++ph)
      for (std::size_t slot : {std::size_t{1}, std::size_t{2}}) in.profile[ph + (slot - 1) * Max_Phases] = 0.0f;
  }
  if (P.Phase_Pattern_Cell.allocated()) in.cells = copied(std::span<const float>(P.Phase_Pattern_Cell.slice(p)));
  for (int ph = 1; ph <= nph; ++ph) {
    in.flags.push_back(at1(Phase_Flags, ph));
    in.in_pattern.push_back(Phase_Pattern(ph, p));
    in.symmetry.push_back(at1(Phase_Symmetry, ph));
    in.blocks.push_back(at1(Phase_Blocks, ph));
    in.commands.push_back(at1(Phase_Commands, ph));
    in.first_free_slot.push_back(at1(Profile_Parameters.First_Free_Slot, ph));
    const crystal_metrics::Cell_Type& cell = at1(Phase_Cell, ph);
    in.phase_cells.push_back({cell.Lengths[0], cell.Lengths[1], cell.Lengths[2], cell.Angles[0], cell.Angles[1],
                              cell.Angles[2]});
    for (int q = 1; q <= std::min(Phase_Pattern(ph, p).Nsp_Ref, Special_Reflections.Capacity()); ++q)
      in.special.push_back(Special_Reflections.Rows(q, ph, p));
  }
  return in;
}

// The list of pattern p made again, in phase order (below).
void make_list_again(int p, int nph);

// Whether the list of pattern p is made from its phases' cells alone: every
// phase's list generated, no phase of profile matching (whose entries keep
// the intensities the list holds).
bool made_from_cells_alone(int p) {
  for (int ph = 1; ph <= std::min(Run_Flags.Nph, Max_Phases); ++ph) {
    if (Reflection_List_Origin(ph, p) != Reflection_List_Source::generated) return false;
    const int jbt = std::abs(at1(Phase_Flags, ph).Jbt);
    if (jbt == 2 || jbt == 3) return false;
  }
  return true;
}

// The factors, instrumental parts and position columns of the entries
// first .. last of pattern p that belong to a phase whose list was read from
// a file, each at its position from the current parameters (the phase's
// cell in the pattern among them); an entry that
// no longer has a place (beyond 2theta 180) keeps its values. A phase of
// type 3 keeps the factor its intensities were divided by when they were
// read: its peaks keep the integrated intensities of the file.
void refresh_read_entries(int p, int first, int last) {
  Reflection_Arrays_Type& R = Reflection_Arrays;
  const int nph = std::min(Run_Flags.Nph, Max_Phases);
  std::vector<std::optional<Reflection_List_Constants>> constants(static_cast<std::size_t>(nph) + 1);
  std::vector<std::optional<crystal_metrics::Cell_Type>> cells(static_cast<std::size_t>(nph) + 1);
  for (int n = first; n <= last; ++n) {
    const Reflection_Code code = Unpack_Reflection_Code(R.IREFS(n, p));
    const int ph = code.phase;
    if (ph < 1 || ph > nph || Reflection_List_Origin(ph, p) != Reflection_List_Source::read) continue;
    std::optional<Reflection_List_Constants>& c = constants[static_cast<std::size_t>(ph)];
    if (!c) c = Prepare_Reflection_List_Constants(p, ph, 1.0f, 0.0f);
    std::optional<crystal_metrics::Cell_Type>& cell = cells[static_cast<std::size_t>(ph)];
    if (!cell) cell = Phase_Cell_In_Pattern(ph, p);
    std::array<float, 3> H = {static_cast<float>(code.hkl[0]), static_cast<float>(code.hkl[1]),
                              static_cast<float>(code.hkl[2])};
    const std::vector<std::array<float, 3>>& k = at1(Phase_Blocks, ph).K_Vector;
    const int kv = R.IHKL(n, p);
    if (kv >= 1 && kv <= static_cast<int>(k.size()))
      for (std::size_t i = 0; i < 3; ++i) H[i] += at1(k, kv)[i];
    const float s = reflections_utilities::hs_r({H[0], H[1], H[2]}, *cell);
    const float factor = R.REFS(n, 3, p);
    if (const std::optional<Reflection_Entry_Place> e = Reflection_Entry_Position(*c, n, code.wavelength, H, s))
      Set_Reflection_Entry_Factors(*c, *e, n);
    if (at1(Phase_Flags, ph).Jbt == 3) R.REFS(n, 3, p) = factor;
  }
}

}  // namespace

pi::Reflection_List_Copy::Reflection_List_Copy(int p, int count) : pattern_(p) {
  Reflection_Arrays_Type& R = Reflection_Arrays;
  for (int ph = 1; ph <= Max_Phases; ++ph) at1(counts_, ph) = Phase_Reflection_Count(ph, p);
  For_Each_Engine_Array([&](std::string_view, Array_Shape shape, int, auto& array) {
    if (shape != Array_Shape::reflections && shape != Array_Shape::reflection_slots) return;
    if (!array.allocated() || p > array.upper(1) || array.extent(0) < count) return;
    const auto column = array.slice(p);
    using Value = std::remove_const_t<typename std::decay_t<decltype(column)>::value_type>;
    auto saved = std::make_shared<std::vector<Value>>(column.begin(), column.begin() + count);
    copies_.push_back([&array, saved, p](int from, int to) {
      array.slice(p)[static_cast<std::size_t>(to - 1)] = (*saved)[static_cast<std::size_t>(from - 1)];
    });
    restores_.push_back([&array, saved, p] { std::copy(saved->begin(), saved->end(), array.slice(p).begin()); });
  });
  if (R.REFS.allocated() && p <= R.REFS.upper(2) && R.REFS.extent(0) >= count) {
    const std::size_t rows = static_cast<std::size_t>(R.REFS.extent(0));
    const auto block = R.REFS.slice(p);
    auto saved = std::make_shared<std::vector<float>>(block.begin(), block.end());
    copies_.push_back([saved, rows, p](int from, int to) {
      const auto refs = Reflection_Arrays.REFS.slice(p);
      for (std::size_t c = 0; c < profile_columns; ++c)
        refs[c * rows + static_cast<std::size_t>(to - 1)] = (*saved)[c * rows + static_cast<std::size_t>(from - 1)];
    });
    restores_.push_back([saved, p] { std::copy(saved->begin(), saved->end(), Reflection_Arrays.REFS.slice(p).begin()); });
  }
}

void pi::Reflection_List_Copy::copy(int from, int to) const {
  for (const auto& c : copies_) c(from, to);
}

void pi::Reflection_List_Copy::restore() const {
  for (const auto& r : restores_) r();
  for (int ph = 1; ph <= Max_Phases; ++ph) Phase_Reflection_Count(ph, pattern_) = at1(counts_, ph);
}

Reflection_Block Phase_Reflection_Block(int ph, int n) {
  int before = 0;
  for (int q = 1; q < ph; ++q) before += std::max(0, Phase_Reflection_Count(q, n));
  return {before + 1, before + std::max(0, Phase_Reflection_Count(ph, n))};
}

void Fold_Multiplicities(int ph, int n) {
  Reflection_Arrays_Type& R = Reflection_Arrays;
  if (!R.REFS.allocated()) return;
  const Reflection_Block block = Phase_Reflection_Block(ph, n);
  const int last = std::min(block.last, R.REFS.upper(0));
  for (int i = block.first; i <= last; ++i) {
    const float m = static_cast<float>(R.MLT(i, n));
    R.REFS(i, 3, n) *= m;
    R.Factor_Multiplier(i, n) *= m;
  }
}

void Forget_Made_Reflection_Lists() {
  for (Made_List& m : made_lists) m = {};
}

void Rebuild_Reflection_List(int p) {
  Reflection_Arrays_Type& R = Reflection_Arrays;
  const int nph = std::min(Run_Flags.Nph, Max_Phases);
  if (!R.REFS.allocated() || p < 1 || p > R.REFS.upper(2)) return;
  // A list of the cells alone made before from what it would be made from
  // now is that list: it is put back.
  std::optional<List_Inputs> inputs;
  Made_List& made = at1(made_lists, p);
  if (made_from_cells_alone(p)) {
    inputs = inputs_of(p);
    if (made.list && made.inputs == *inputs) {
      made.list->restore();
      return;
    }
  }
  make_list_again(p, nph);
  if (!inputs) {
    made = {};
    return;
  }
  // Kept with the entry after the last one, which the generation may have
  // begun and left: the list is put back as the generation leaves it.
  int count = 0;
  for (int ph = 1; ph <= nph; ++ph) count += std::max(0, Phase_Reflection_Count(ph, p));
  made.list.reset();
  made.inputs = std::move(*inputs);
  made.list.emplace(p, std::min(count + 1, R.REFS.extent(0)));
}

namespace {

void make_list_again(int p, int nph) {
  Reflection_Arrays_Type& R = Reflection_Arrays;
  int total = 0;
  bool generated = false, kept = false;
  for (int ph = 1; ph <= nph; ++ph) {
    total += std::max(0, Phase_Reflection_Count(ph, p));
    const Reflection_List_Source source = Reflection_List_Origin(ph, p);
    generated = generated || source == Reflection_List_Source::generated;
    kept = kept || (source != Reflection_List_Source::generated && Phase_Reflection_Count(ph, p) > 0);
  }
  total = std::min(total, R.REFS.extent(0));
  if (!generated) {
    // Lists that are not generated keep their entries where they stand; the
    // factors of those read from files follow their positions.
    refresh_read_entries(p, 1, total);
    if (nph == 1 && Reflection_List_Origin(1, p) == Reflection_List_Source::read)
      Sort_Reflections(p, Dimension_Limits.MaxREFLX, 1);
    return;
  }

  // The entries as they stand: the values of those that are not generated,
  // the phase of each, and the intensities of the profile-matching phases
  // by their codes.
  std::optional<pi::Reflection_List_Copy> before;
  if (kept) before.emplace(p, total);
  std::vector<int> phase_of(static_cast<std::size_t>(total) + 1, 0);
  pi::Earlier_Entries intensities;
  for (int n = 1; n <= total; ++n) {
    const int ph = Unpack_Reflection_Code(R.IREFS(n, p)).phase;
    phase_of[static_cast<std::size_t>(n)] = ph;
    const int jbt = ph >= 1 && ph <= nph ? std::abs(at1(Phase_Flags, ph).Jbt) : 0;
    if (jbt == 2 || jbt == 3) intensities.keep(R.IREFS(n, p), R.IHKL(n, p), R.FF(n, p));
  }

  // The phases in order, each list after those of the phases before it: a
  // generated list generated again, any other copied with its entries in
  // the order they had, those read from files with their factors at their
  // new positions.
  int made = 0;
  for (int ph = 1; ph <= nph; ++ph) {
    if (Reflection_List_Origin(ph, p) == Reflection_List_Source::generated) {
      pi::Generate_Phase_Reflections(p, Dimension_Limits.MaxREFLX, ph, &intensities);
      Fold_Multiplicities(ph, p);
    } else if (before) {
      int count = 0;
      for (int n = 1; n <= total; ++n)
        if (phase_of[static_cast<std::size_t>(n)] == ph) before->copy(n, made + ++count);
      Phase_Reflection_Count(ph, p) = count;
      if (Reflection_List_Origin(ph, p) == Reflection_List_Source::read) {
        refresh_read_entries(p, made + 1, made + count);
        Sort_Reflections(p, Dimension_Limits.MaxREFLX, ph);
      }
    }
    made += Phase_Reflection_Count(ph, p);
  }
}

}  // namespace

}  // namespace tlvr::engine
