// Copying and removing a pattern across the fixed per-pattern tables and the
// dynamic pattern columns.
#include <algorithm>  // copy, max
#include <array>
#include <cstddef>
#include <cstdint>  // int8_t
#include <string>
#include <type_traits>
#include <utility>  // as_const, move

#include "tlvr_engine_messages.h"  // Write_Screen_Line
#include "tlvr_engine_pattern_room.h"
#include "tlvr_engine_state.h"

namespace tlvr::engine {

namespace {

// Copies pattern slot `from` of a fixed table into slot `to` (1..80), the
// whole slot whatever its counts say.
struct Slot_Copy {
  int from;
  int to;
  template <class T>
  void operator()(std::array<T, Max_Patterns>& table) const {
    at1(table, to) = at1(table, from);
  }
  template <class T, std::size_t Rank>
  void operator()(Engine_Array<T, Rank>& table) const {
    constexpr std::size_t last = Rank - 1;
    if (!table.allocated() || from > table.upper(last) || to > table.upper(last)) return;
    const std::span<const T> source = std::as_const(table).slice(from);
    std::copy(source.begin(), source.end(), table.slice(to).begin());
  }
};

// Puts pattern slot `to` of a fixed table back to its blank value, and the
// slice `to` of a dynamic table to zero (Code_ph, the phase code of a
// reflection, to 1 as the reset gives it).
struct Slot_Clear {
  int to;
  template <class T>
  void operator()(std::array<T, Max_Patterns>& table) const {
    at1(table, to) = T{};
  }
  template <class T, std::size_t Rank>
  void operator()(Engine_Array<T, Rank>& table) const {
    constexpr std::size_t last = Rank - 1;
    if (!table.allocated() || to > table.upper(last)) return;
    const std::span<T> slice = table.slice(to);
    if constexpr (std::is_same_v<T, std::int8_t>)
      std::fill(slice.begin(), slice.end(), std::int8_t{1});
    else
      std::fill(slice.begin(), slice.end(), T{});
  }
};

// Gives a table sized by NPATT (the profile tables) at least `count`
// pattern slices, the held ones unchanged; false when the memory cannot be
// had, the table then unchanged.
template <class T, std::size_t Rank>
bool hold_patterns(Engine_Array<T, Rank>& table, int count) {
  constexpr std::size_t last = Rank - 1;
  if (!table.allocated() || table.extent(last) >= count) return true;
  typename Engine_Array<T, Rank>::Index extents{}, lower{};
  for (std::size_t d = 0; d < Rank; ++d) {
    extents[d] = table.extent(d);
    lower[d] = table.lower(d);
  }
  extents[last] = count;
  Engine_Array<T, Rank> grown;
  if (!grown.allocate(extents, lower)) return false;
  for (int p = table.lower(last); p <= table.upper(last); ++p) {
    const std::span<const T> source = std::as_const(table).slice(p);
    std::copy(source.begin(), source.end(), grown.slice(p).begin());
  }
  table = std::move(grown);
  return true;
}

}  // namespace

bool Hold_Profile_Patterns(int count) {
  Profile_Parameters_Type& P = Profile_Parameters;
  return hold_patterns(P.Profile_Value, count) && hold_patterns(P.Profile_Code, count) &&
         hold_patterns(P.Profile_Number, count) && hold_patterns(P.Phase_Pattern_Cell, count) &&
         hold_patterns(P.Phase_Cell_Sigma, count) && hold_patterns(P.Phase_Volume_Terms, count);
}

bool Copy_Pattern(int n) {
  const int npatt = Dimension_Limits.NPATT;
  if (npatt > Max_Patterns - 1) {
    Write_Screen_Line(" => Error copying the Pattern. You already have the maximum number of patterns allowed!");
    return false;
  }
  if (n < 1 || n > npatt) {
    Write_Screen_Line(" => Error copying the Pattern. There is no pattern number " + std::to_string(n));
    return false;
  }
  const int slot = npatt + 1;
  // Room first, so that a failure leaves every table as it was; slots and
  // records beyond NPATT are never read.
  Engine_Array<Weight_Scheme_Type, 1>& schemes = Reflection_Arrays.WGHT;
  const int records = std::max(slot, schemes.allocated() ? schemes.extent(0) : 0);
  if (!Hold_Profile_Patterns(slot) || !Resize_Weight_Schemes(records)) {
    Write_Screen_Line(" => Error Allocating the incremented Pattern Arrays");
    return false;
  }
  if (!Increase_Patterns()) return false;
  For_Each_Pattern_Table(Slot_Copy{n, slot});
  schemes(slot) = schemes(n);
  For_Each_Engine_Array([&](std::string_view, Array_Shape shape, int, auto& array) {
    if (Has_Pattern_Columns(shape)) Slot_Copy{n, slot}(array);
  });
  return true;
}

bool Clear_Pattern(int n) {
  if (n < 1 || n > Max_Patterns) {
    Write_Screen_Line(" => Error clearing the Pattern. There is no pattern slot " + std::to_string(n));
    return false;
  }
  For_Each_Pattern_Table(Slot_Clear{n});
  For_Each_Engine_Array([&](std::string_view, Array_Shape shape, int, auto& array) {
    if (Has_Pattern_Columns(shape)) Slot_Clear{n}(array);
  });
  // The values other than zero or blank that the reset gives the slot.
  const Pattern_Flags_Table fresh_patterns = Fresh_Pattern_Flags();
  const Phase_Pattern_Flags_Table fresh_phases = Fresh_Phase_Pattern_Flags();
  at1(Pattern_Flags, n) = at1(fresh_patterns, n);
  at1(Phase_Pattern_Flags, n) = at1(fresh_phases, n);
  if (n <= Profile_Parameters.Patterns())
    for (int phase = 1; phase <= Max_Phases; ++phase) Put_Profile_Defaults(Profile_Parameters, phase, n);
  return true;
}

bool Delete_Pattern(int n) {
  const int npatt = Dimension_Limits.NPATT;
  if (npatt >= 1 && (n < 1 || n > npatt)) {
    Write_Screen_Line(" => Error deleting the Pattern. There is no pattern number " + std::to_string(n));
    return false;
  }
  // The dynamic columns first: when they cannot be reshaped nothing has
  // moved, and the caller keeps NPATT.
  if (!Decrease_Patterns(n)) return false;
  for (int p = n; p < npatt; ++p) {
    For_Each_Pattern_Table(Slot_Copy{p + 1, p});
    if (Reflection_Arrays.WGHT.allocated() && p + 1 <= Reflection_Arrays.WGHT.extent(0))
      Reflection_Arrays.WGHT(p) = Reflection_Arrays.WGHT(p + 1);
  }
  return true;
}

}  // namespace tlvr::engine
