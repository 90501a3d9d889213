// The engine's 54 dynamic arrays: their allocation from NPATT and the four
// limits in the order of the array table, the count of the bytes they hold,
// the annealing shape of the observed profile, their release, and the report
// of a failed allocation that ends the program.
#include <unistd.h>  // sysconf: the machine's memory

#include <algorithm>  // max
#include <array>
#include <initializer_list>
#include <limits>
#include <map>
#include <memory>  // make_shared
#include <optional>
#include <stdexcept>
#include <functional>
#include <string>
#include <vector>

#include "tlvr_engine_messages.h"  // Write_Screen_Line, Stop_Program
#include "tlvr_engine_state.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"

namespace tlvr::engine {

namespace {

// What each allocated array added to Allocated_Memory, so that its release
// takes back exactly that; and the bytes it really holds, which together may
// not pass the machine's memory. Keyed by the array.
struct Array_Account {
  std::int64_t counted = 0;
  std::int64_t held = 0;
};
std::map<const void*, Array_Account> accounts = Arrays_Record(accounts);
std::int64_t bytes_held = Arrays_Record(bytes_held);

constexpr std::int64_t int64_max = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t int64_min = std::numeric_limits<std::int64_t>::min();

// The machine's physical memory in bytes (no bound when it cannot be told).
// An array that would pass it is refused at once: granted by the system's
// overcommit, it would end the program when its elements are first written.
std::int64_t machine_memory_bytes() {
  const long pages = ::sysconf(_SC_PHYS_PAGES);
  const long page_size = ::sysconf(_SC_PAGE_SIZE);
  std::int64_t bytes = 0;
  if (pages <= 0 || page_size <= 0 ||
      __builtin_mul_overflow(static_cast<std::int64_t>(pages), static_cast<std::int64_t>(page_size), &bytes))
    return int64_max;
  return bytes;
}

// The extents of a shape, with its lower bounds and the factors its byte
// count multiplies: the limits as they stand, not clamped.
struct Shape_Extents {
  std::size_t rank = 1;
  std::array<int, 3> extent{};
  std::array<int, 3> lower{1, 1, 1};
  std::array<std::int64_t, 3> counted{1, 1, 1};
};

// A shape from index 1 whose count multiplies its extents.
Shape_Extents extents_of(std::initializer_list<int> extents) {
  Shape_Extents e;
  e.rank = extents.size();
  std::size_t d = 0;
  for (int x : extents) {
    e.extent[d] = x;
    e.counted[d] = x;
    ++d;
  }
  return e;
}

Shape_Extents shape_extents(Array_Shape shape, const Dimension_Limits_Type& L) {
  switch (shape) {
    case Array_Shape::parameters: return extents_of({L.MaxPARAM});
    case Array_Shape::parameters_from_zero: {
      // Elements 0 to MaxPARAM (none for a negative limit), counted as MaxPARAM.
      const bool largest = L.MaxPARAM == std::numeric_limits<int>::max();
      Shape_Extents e = extents_of({L.MaxPARAM < 0 ? 0 : (largest ? L.MaxPARAM : L.MaxPARAM + 1)});
      e.lower[0] = 0;
      e.counted[0] = L.MaxPARAM;
      return e;
    }
    case Array_Shape::normal_matrix: return extents_of({L.MaxPARAM, L.MaxPARAM});
    case Array_Shape::overlap: return extents_of({L.MaxOVERL});
    case Array_Shape::overlap_parameters: return extents_of({L.MaxOVERL, L.MaxPARAM});
    case Array_Shape::solutions: return extents_of({L.MaxPARAM, Max_Solutions});
    case Array_Shape::reflections: return extents_of({L.MaxREFLX, L.NPATT});
    case Array_Shape::patterns: return extents_of({L.NPATT});
    case Array_Shape::reflection_slots: return extents_of({L.MaxREFLX, Max_Patterns});
    case Array_Shape::reflection_profiles: return extents_of({L.MaxREFLX, Profile_Values_Per_Reflection, L.NPATT});
    case Array_Shape::magnetic_vectors: return extents_of({3, L.MaxREFLX});
    case Array_Shape::points: return extents_of({L.MaxPOINT, L.NPATT});
    case Array_Shape::points_with_spare: {
      // One x past the last point, counted as the other columns.
      Shape_Extents e = extents_of({L.MaxPOINT, L.NPATT});
      if (L.MaxPOINT >= 0 && L.MaxPOINT < std::numeric_limits<int>::max()) e.extent[0] = L.MaxPOINT + 1;
      return e;
    }
    case Array_Shape::variances: return extents_of({L.MaxPOINT, std::max(L.NPATT, 2)});
  }
  throw std::logic_error("unknown array shape");
}

// The byte column of the allocation: the element's bytes times the factors,
// held at the bounds of 64 bits.
std::int64_t counted_bytes(std::int64_t element_bytes, const std::array<std::int64_t, 3>& factors) {
  std::int64_t product = element_bytes;
  for (std::int64_t f : factors)
    if (__builtin_mul_overflow(product, f, &product)) return (product < 0) == (f < 0) ? int64_max : int64_min;
  return product;
}

void add_to_count(std::int64_t bytes) {
  if (__builtin_add_overflow(Allocated_Memory, bytes, &Allocated_Memory))
    Allocated_Memory = bytes > 0 ? int64_max : int64_min;
}

// Allocates one array, or ends the program with the name given. Extents
// below 1 give an empty array.
template <class T, std::size_t Rank>
void allocate_array(Engine_Array<T, Rank>& array, std::string_view name,
                    const typename Engine_Array<T, Rank>::Index& extents,
                    const typename Engine_Array<T, Rank>::Index& lower, std::int64_t counted) {
  const std::optional<std::int64_t> bytes = Engine_Array<T, Rank>::byte_size(extents);
  std::int64_t total = 0;
  const bool fits = bytes && !__builtin_add_overflow(bytes_held, *bytes, &total) && total <= machine_memory_bytes();
  if (!fits || !array.allocate(extents, lower)) Allocation_Error_Stop(name, Allocated_Memory);
  accounts[&array] = {counted, *bytes};
  bytes_held += *bytes;
  add_to_count(counted);
}

template <class T, std::size_t Rank>
void release_array(Engine_Array<T, Rank>& array) {
  if (!array.allocated()) return;
  array.release();
  const auto account = accounts.find(&array);
  if (account == accounts.end()) return;
  add_to_count(-account->second.counted);
  bytes_held -= account->second.held;
  accounts.erase(account);
}

}  // namespace

void Allocate_Engine_Arrays() {
  For_Each_Engine_Array([](std::string_view name, Array_Shape shape, int element_bytes, auto& array) {
    using Array = std::remove_reference_t<decltype(array)>;
    const Shape_Extents e = shape_extents(shape, Dimension_Limits);
    if (e.rank != Array::rank) throw std::logic_error("array " + std::string(name) + " of another rank");
    typename Array::Index extents{}, lower{};
    for (std::size_t d = 0; d < Array::rank; ++d) {
      extents[d] = e.extent[d];
      lower[d] = e.lower[d];
    }
    // A fresh WGHT record holds the scheme's defaults.
    allocate_array(array, name, extents, lower, counted_bytes(element_bytes, e.counted));
  });
}

void Allocate_Annealing_Arrays() {
  // The plain shape's bytes leave the count; the annealing shape is not
  // counted, so that its release takes nothing back.
  Engine_Array<float, 2>& Y = Pattern_Points.Y;
  release_array(Y);
  allocate_array(Y, "Y_SimAnneal", {Dimension_Limits.MaxPOINT, 2}, Engine_Array<float, 2>::ones(), 0);
}

namespace {

// Copies column `from` of one array into column `to` of another: as one
// block when their columns have the same extents, element by element over
// the rows both hold otherwise.
template <class T, std::size_t Rank>
void copy_column(const Engine_Array<T, Rank>& source, int from, Engine_Array<T, Rank>& target, int to) {
  bool same_rows = true;
  for (std::size_t d = 0; d + 1 < Rank; ++d) same_rows = same_rows && source.extent(d) == target.extent(d);
  if (same_rows) {
    const std::span<const T> s = source.slice(from);
    std::copy(s.begin(), s.end(), target.slice(to).begin());
    return;
  }
  if constexpr (Rank == 2) {
    for (int i = 1; i <= std::min(source.extent(0), target.extent(0)); ++i) target(i, to) = source(i, from);
  } else if constexpr (Rank == 3) {
    for (int j = 1; j <= std::min(source.extent(1), target.extent(1)); ++j)
      for (int i = 1; i <= std::min(source.extent(0), target.extent(0)); ++i) target(i, j, to) = source(i, j, from);
  }
}

// The new extents of a pattern-column array for `patterns` patterns (Y and
// VAR at least two columns).
Shape_Extents pattern_column_extents(std::string_view name, Array_Shape shape, int patterns) {
  Dimension_Limits_Type limits = Dimension_Limits;
  limits.NPATT = patterns;
  Shape_Extents e = shape_extents(shape, limits);
  const std::size_t last = e.rank - 1;
  if (name == "Y" && e.extent[last] < 2) e.extent[last] = e.counted[last] = 2;
  return e;
}

template <class Array>
typename Array::Index index_of(const Shape_Extents& e) {
  typename Array::Index extents{};
  for (std::size_t d = 0; d < Array::rank; ++d) extents[d] = e.extent[d];
  return extents;
}

// The new shape of one array in a reshape: its extents, and the bytes its
// account counts (nothing when the reshape leaves it alone).
struct New_Shape {
  Shape_Extents extents;
  std::int64_t counted = 0;
};
using Shape_Choice =
    std::function<std::optional<New_Shape>(std::string_view name, Array_Shape shape, int element_bytes,
                                           int last_extent, std::int64_t old_counted)>;

// Gives every array the choice picks its new shape, column j taking old
// column source(j) when the old array holds it (0: none; over the rows both
// hold). Allocated_Memory changes by `counted` when given, by the change of
// the accounts otherwise; the accounts change by the same sum, so that their
// release takes back what was counted. The new arrays must fit beside the
// held ones and are all obtained before any old one is let go; when they
// cannot be, `failure` is written and nothing changes.
bool reshape_arrays(const Shape_Choice& choice, const std::function<int(std::string_view, int)>& source,
                    std::optional<std::int64_t> counted, std::string_view failure) {
  std::int64_t held_after = bytes_held;
  bool fits = true;
  For_Each_Engine_Array([&](std::string_view name, Array_Shape shape, int element_bytes, auto& array) {
    using Array = std::remove_reference_t<decltype(array)>;
    if (!fits) return;
    const auto account = accounts.find(&array);
    const std::int64_t old_counted = account == accounts.end() ? 0 : account->second.counted;
    const int last = array.allocated() ? array.extent(Array::rank - 1) : 0;
    const std::optional<New_Shape> next = choice(name, shape, element_bytes, last, old_counted);
    if (!next) return;
    const std::optional<std::int64_t> bytes = Array::byte_size(index_of<Array>(next->extents));
    const std::int64_t old_held = account == accounts.end() ? 0 : account->second.held;
    fits = bytes && !__builtin_add_overflow(held_after, *bytes - old_held, &held_after);
  });
  if (!fits || held_after > machine_memory_bytes()) {
    Write_Screen_Line(failure);
    return false;
  }
  std::vector<std::function<void()>> commits;
  std::int64_t rule_change = 0;
  const void* first = nullptr;
  bool obtained = true;
  For_Each_Engine_Array([&](std::string_view name, Array_Shape shape, int element_bytes, auto& array) {
    using Array = std::remove_reference_t<decltype(array)>;
    if (!obtained) return;
    const auto old = accounts.find(&array);
    const std::int64_t old_counted = old == accounts.end() ? 0 : old->second.counted;
    const int last_extent = array.allocated() ? array.extent(Array::rank - 1) : 0;
    const std::optional<New_Shape> next = choice(name, shape, element_bytes, last_extent, old_counted);
    if (!next) return;
    const typename Array::Index extents = index_of<Array>(next->extents);
    auto fresh = std::make_shared<Array>();
    if (!fresh->allocate(extents)) {
      obtained = false;
      return;
    }
    const std::size_t last = Array::rank - 1;
    if (array.allocated())
      for (int j = 1; j <= fresh->extent(last); ++j) {
        const int from = source(name, j);
        if (from >= 1 && from <= array.extent(last)) copy_column(array, from, *fresh, j);
      }
    const Array_Account account{next->counted, *Array::byte_size(extents)};
    rule_change += account.counted - old_counted;
    if (first == nullptr) first = &array;
    commits.push_back([&array, fresh, account] {
      array = std::move(*fresh);
      accounts[&array] = account;
    });
  });
  if (!obtained) {
    Write_Screen_Line(failure);
    return false;
  }
  for (const auto& commit : commits) commit();
  bytes_held = held_after;
  // The pattern operations count their own figure per column; the first
  // array's account carries the difference to the allocation's figure.
  const std::int64_t change = counted.value_or(rule_change);
  if (first != nullptr) accounts[first].counted += change - rule_change;
  add_to_count(change);
  return true;
}

// Gives the 30 pattern-column arrays `patterns` columns, column j taking
// old column source(j), and changes Allocated_Memory by `counted`.
bool reshape_pattern_columns(int patterns, const std::function<int(std::string_view, int)>& source,
                             std::int64_t counted) {
  const Shape_Choice choice = [patterns](std::string_view name, Array_Shape shape, int element_bytes, int,
                                         std::int64_t) -> std::optional<New_Shape> {
    if (!Has_Pattern_Columns(shape)) return std::nullopt;
    const Shape_Extents e = pattern_column_extents(name, shape, patterns);
    return New_Shape{e, counted_bytes(element_bytes, e.counted)};
  };
  return reshape_arrays(choice, source, counted, " => Error Allocating the incremented Pattern Arrays");
}

bool is_point_shape(Array_Shape shape) {
  return shape == Array_Shape::points || shape == Array_Shape::points_with_spare || shape == Array_Shape::variances;
}

// The bytes the pattern operations count for one pattern column: a fixed
// figure per reflection slot and per point, VAR's column when it changes.
std::int64_t pattern_column_bytes(bool with_variance) {
  const Dimension_Limits_Type& L = Dimension_Limits;
  return 121 * static_cast<std::int64_t>(std::max(L.MaxREFLX, 0)) +
         (with_variance ? 28 : 24) * static_cast<std::int64_t>(std::max(L.MaxPOINT, 0));
}

}  // namespace

bool Grow_Point_Arrays(int points) {
  if (points <= Dimension_Limits.MaxPOINT) return true;
  Dimension_Limits_Type limits = Dimension_Limits;
  limits.MaxPOINT = points;
  // Every column stays (the annealing shape of Y its two, uncounted).
  const Shape_Choice choice = [&limits](std::string_view, Array_Shape shape, int element_bytes, int last_extent,
                                        std::int64_t old_counted) -> std::optional<New_Shape> {
    if (!is_point_shape(shape)) return std::nullopt;
    Shape_Extents e = shape_extents(shape, limits);
    if (last_extent > 0) e.extent[e.rank - 1] = last_extent;
    return New_Shape{e, old_counted == 0 ? 0 : counted_bytes(element_bytes, e.counted)};
  };
  if (!reshape_arrays(choice, [](std::string_view, int j) { return j; }, std::nullopt,
                      " => Error allocating the point arrays for " + std::to_string(points) + " points"))
    return false;
  Dimension_Limits.MaxPOINT = points;
  return true;
}

bool Increase_Patterns() {
  const int npatt = Dimension_Limits.NPATT;
  if (npatt > Max_Patterns - 1) {
    Write_Screen_Line(" => Error increasing the number of Patterns. You have the maximum possible!");
    return false;
  }
  return reshape_pattern_columns(npatt + 1, [](std::string_view, int j) { return j; },
                                 pattern_column_bytes(npatt > 1));
}

bool Decrease_Patterns(int k) {
  const int npatt = Dimension_Limits.NPATT;
  if (npatt <= 1) {
    Write_Screen_Line(" => Error decreasing the number of Patterns. You have 0 Patterns to delete!");
    return false;
  }
  if (k < 1 || k > npatt) {
    Write_Screen_Line(" => Error decreasing the number of Patterns. There is no pattern number " +
                      std::to_string(k));
    return false;
  }
  // With two patterns Y keeps both of its columns as they are.
  const auto source = [k, npatt](std::string_view name, int j) {
    if (name == "Y" && npatt == 2) return j;
    return j < k ? j : j + 1;
  };
  return reshape_pattern_columns(npatt - 1, source, -pattern_column_bytes(npatt > 2));
}

bool Resize_Weight_Schemes(int count) {
  Engine_Array<Weight_Scheme_Type, 1>& W = Reflection_Arrays.WGHT;
  Engine_Array<Weight_Scheme_Type, 1> fresh;
  if (!fresh.allocate({count})) return false;
  if (W.allocated())
    for (int i = 1; i <= std::min(count, W.extent(0)); ++i) fresh(i) = W(i);
  const auto account = accounts.find(&W);
  const Array_Account before = account == accounts.end() ? Array_Account{} : account->second;
  const Array_Account after{25 * static_cast<std::int64_t>(count),
                            Engine_Array<Weight_Scheme_Type, 1>::byte_size({count}).value_or(0)};
  W = std::move(fresh);
  accounts[&W] = after;
  bytes_held += after.held - before.held;
  add_to_count(after.counted - before.counted);
  return true;
}

void Deallocate_Engine_Arrays() {
  // In allocation order, the weighting schemes last.
  For_Each_Engine_Array([](std::string_view name, Array_Shape, int, auto& array) {
    if (name != "WGHT") release_array(array);
  });
  release_array(Reflection_Arrays.WGHT);
}

void Allocation_Error_Stop(std::string_view array_name, std::int64_t memory) {
  const std::string name(text::trimmed(array_name));
  Write_Screen_Line(" => Error allocating " + name);
  Write_Screen_Line("    Already allocated memory: " + fortran_io::fmt("(I10)", static_cast<long long>(memory)) +
                    " bytes");
  Write_Screen_Line("    Deallocation of memory and stop proceeds");
  Deallocate_Engine_Arrays();
  Stop_Program(" => Error allocating " + name);
}

}  // namespace tlvr::engine
