// The reset of the engine's data before a control file is read: every data
// record fresh through the records' own registration, the few values that the
// reader has already set for this reading kept, the allocated dynamic arrays
// cleared over their extents.
#include <algorithm>  // clamp
#include <array>
#include <cstdint>
#include <string>
#include <type_traits>

#include "tlvr_engine_state.h"

namespace tlvr::engine {

namespace {

// Phase 1 in pattern 1 starts with a scale (slot 1), widths U, V, W (slots 3
// to 5) and X (slot 15); every other profile value starts at 0.
struct Slot_Default {
  int slot;
  float value;
};
constexpr std::array<Slot_Default, 5> profile_defaults = {
    {{1, 0.001f}, {3, 0.004133f}, {4, -0.007618f}, {5, 0.006255f}, {15, 0.018961f}}};
constexpr int cell_values = 6;

// Every allocated dynamic array back to its empty contents: zero, false and
// blank texts, and Code_ph 1. WGHT keeps the defaults of its allocation.
void clear_engine_arrays() {
  For_Each_Engine_Array([](std::string_view, Array_Shape, int, auto& array) {
    using T = typename std::remove_reference_t<decltype(array)>::value_type;
    if (!array.allocated()) return;
    if constexpr (std::is_same_v<T, std::int8_t>)
      array.fill(1);
    else if constexpr (!std::is_same_v<T, Weight_Scheme_Type>)
      array.fill(T{});
  });
}

}  // namespace

Profile_Parameters_Type::Profile_Parameters_Type(int patterns)
    : Profile_Value({Max_Phases, Profile_Parameter_Slots, patterns}),
      Profile_Code({Max_Phases, Profile_Parameter_Slots, patterns}),
      Profile_Number({Max_Phases, Profile_Parameter_Slots, patterns}),
      Phase_Pattern_Cell({Max_Phases, cell_values, patterns}),
      Phase_Cell_Sigma({Max_Phases, cell_values, patterns}),
      Phase_Volume_Terms({Max_Phases, 3, patterns}) {
  First_Free_Slot.fill(First_Free_Slot_Default);
  Put_Profile_Defaults(*this, 1, 1);
}

void Put_Profile_Defaults(Profile_Parameters_Type& tables, int phase, int pattern) {
  if (phase != 1 || pattern != 1 || tables.Patterns() < 1) return;
  for (const Slot_Default& d : profile_defaults) tables.Profile_Value(phase, d.slot, pattern) = d.value;
}

void Reset_Engine_Data() {
  // What the reader has read of this control file before the reset: the
  // title, the layout, the patterns in use with their weights, Opt and Aut
  // and the Chi2 an earlier run named. The limits and the dynamic arrays
  // sized for this reading are arrays records, which the reset clears.
  struct Read_Before_Reset {
    std::string title = Pcr_Title;
    bool old_layout = Old_Layout;
    bool opt = Run_Flags.Opt;
    bool aut = Run_Flags.Aut;
    float chi2 = Refinement_Control.Current_Global_Chi2;
    float chi2_half_unit = Refinement_Control.Named_Chi2_Half_Unit;
    std::array<int, Max_Patterns> refined{};
    std::array<float, Max_Patterns> weights{};
  } kept;
  for (int p = 1; p <= Max_Patterns; ++p) {
    at1(kept.refined, p) = Pattern_Slot(p).Pattern_Refined;
    at1(kept.weights, p) = Pattern_Slot(p).W_PAT;
  }
  if (Special_Reflections.Rows.allocated())
    Allocated_Memory -= static_cast<std::int64_t>(Special_Reflections.Rows.size() * sizeof(std::array<int, 4>));

  Reset_Records(Record_Scope::data);

  Pcr_Title = kept.title;
  Old_Layout = kept.old_layout;
  Run_Flags.Opt = kept.opt;
  Run_Flags.Aut = kept.aut;
  Refinement_Control.Current_Global_Chi2 = kept.chi2;
  Refinement_Control.Named_Chi2_Half_Unit = kept.chi2_half_unit;
  for (int p = 1; p <= Max_Patterns; ++p) {
    Pattern_Slot(p).Pattern_Refined = at1(kept.refined, p);
    Pattern_Slot(p).W_PAT = at1(kept.weights, p);
  }
  // Pattern 1's data file may come from the command line, the file selection
  // or the sequential driver; the names of the other files come from the
  // control file alone.
  for (int p = 2; p <= Max_Patterns; ++p) {
    at1(Data_Codes, p).clear();
    at1(Data_Extensions, p).clear();
  }
  Profile_Parameters = Profile_Parameters_Type(std::clamp(Dimension_Limits.NPATT, 1, Max_Patterns));
  clear_engine_arrays();
}

}  // namespace tlvr::engine
