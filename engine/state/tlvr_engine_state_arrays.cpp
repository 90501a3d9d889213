// The engine's 53 dynamic arrays: their allocation from NPATT and the four
// limits in the order of the array table, the count of the bytes they hold,
// the annealing shape of the observed profile, their release, and the report
// of a failed allocation that ends the program.
#include <unistd.h>  // sysconf: the machine's memory

#include <algorithm>  // max
#include <array>
#include <initializer_list>
#include <limits>
#include <map>
#include <stdexcept>
#include <string>

#include "tlvr_engine_run.h"  // Write_Screen_Line, Stop_Program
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
std::map<const void*, Array_Account> accounts;
std::int64_t bytes_held = 0;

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
