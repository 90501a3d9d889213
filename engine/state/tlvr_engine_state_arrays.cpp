// The engine's 53 dynamic arrays: their allocation from NPATT and the four
// limits in one fixed order, the count of the bytes they hold, the annealing
// shape of the observed profile, their release, and the report of a failed
// allocation that ends the program.
#include <algorithm>  // max
#include <array>
#include <limits>
#include <string>
#include <unistd.h>  // sysconf: the machine's memory

#include "tlvr_engine_run.h"  // Write_Screen_Line, Stop_Program
#include "tlvr_engine_state.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"

namespace tlvr::engine {

namespace {

// What each allocated array added to Allocated_Memory, so that its release
// takes back exactly that; and the bytes the arrays really hold, which may
// not pass the machine's memory.
struct Array_Account {
  std::int64_t counted = 0;
  std::int64_t held = 0;
};
std::array<Array_Account, 53> accounts{};
std::int64_t bytes_held = 0;

// Positions of the arrays in allocation order (the accounts' index).
enum Array_Number : int {
  a_NAMPAR, a_ILI, a_NUMPAR, a_JPOUT, a_IANA, a_SHF, a_VLIM1, a_VLIM2, a_VL_Ch, a_DERIV, a_VX, a_DVX, a_VALX,
  a_SVALX, a_RJAC, a_TANN, a_TANN2, a_HSS, a_DERSTO, a_SOLUC, a_SPEC_REF, a_IREFS, a_extraSXinfo, a_WGHT, a_MLT,
  a_ICOD, a_IHKL, a_Code_ph, a_FF, a_FHASEN, a_HALFL, a_HALFG, a_GAM, a_GGI, a_CCI, a_ALFI, a_BETI, a_SL_I,
  a_DL_I, a_ASFA, a_BSFA, a_FOBS, a_SIGM, a_CORR, a_REFS, a_Mhv, a_TXV, a_Y, a_VAR, a_YC, a_BK, a_KR, a_IWW,
};

// The sixteen real per-reflection arrays, FF to CORR, in allocation order.
struct Real_Reflection_Array {
  Array_Number number;
  Engine_Array<float, 2> Reflection_Arrays_Type::*member;
  const char* name;
};
constexpr std::array<Real_Reflection_Array, 16> real_reflection_arrays = {{
    {a_FF, &Reflection_Arrays_Type::FF, "FF"},       {a_FHASEN, &Reflection_Arrays_Type::FHASEN, "FHASEN"},
    {a_HALFL, &Reflection_Arrays_Type::HALFL, "HALFL"}, {a_HALFG, &Reflection_Arrays_Type::HALFG, "HALFG"},
    {a_GAM, &Reflection_Arrays_Type::GAM, "GAM"},    {a_GGI, &Reflection_Arrays_Type::GGI, "GGI"},
    {a_CCI, &Reflection_Arrays_Type::CCI, "CCI"},    {a_ALFI, &Reflection_Arrays_Type::ALFI, "ALFI"},
    {a_BETI, &Reflection_Arrays_Type::BETI, "BETI"}, {a_SL_I, &Reflection_Arrays_Type::SL_I, "SL_I"},
    {a_DL_I, &Reflection_Arrays_Type::DL_I, "DL_I"}, {a_ASFA, &Reflection_Arrays_Type::ASFA, "ASFA"},
    {a_BSFA, &Reflection_Arrays_Type::BSFA, "BSFA"}, {a_FOBS, &Reflection_Arrays_Type::FOBS, "FOBS"},
    {a_SIGM, &Reflection_Arrays_Type::SIGM, "SIGM"}, {a_CORR, &Reflection_Arrays_Type::CORR, "CORR"},
}};

// The machine's physical memory in bytes (no bound when it cannot be told).
// An array that would pass it is refused at once: granted by the system's
// overcommit, it would end the program when its elements are first written.
std::int64_t machine_memory_bytes() {
  const long pages = ::sysconf(_SC_PHYS_PAGES);
  const long page_size = ::sysconf(_SC_PAGE_SIZE);
  if (pages <= 0 || page_size <= 0) return std::numeric_limits<std::int64_t>::max();
  std::int64_t bytes = 0;
  if (__builtin_mul_overflow(static_cast<std::int64_t>(pages), static_cast<std::int64_t>(page_size), &bytes))
    return std::numeric_limits<std::int64_t>::max();
  return bytes;
}

// The byte column of the allocation: a product of the limits as they stand
// (not clamped), held at the bounds of 64 bits.
std::int64_t counted_bytes(std::initializer_list<std::int64_t> factors) {
  std::int64_t product = 1;
  for (std::int64_t f : factors)
    if (__builtin_mul_overflow(product, f, &product))
      return (product < 0) == (f < 0) ? std::numeric_limits<std::int64_t>::max()
                                      : std::numeric_limits<std::int64_t>::min();
  return product;
}

void add_to_count(std::int64_t bytes) {
  if (__builtin_add_overflow(Allocated_Memory, bytes, &Allocated_Memory))
    Allocated_Memory = bytes > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
}

// Allocates one array of the table, or ends the program with the array's
// name. Extents below 1 give an empty array.
template <class T, std::size_t Rank>
void allocate_array(Array_Number number, Engine_Array<T, Rank>& array, std::string_view name,
                    const typename Engine_Array<T, Rank>::Index& extents, std::int64_t counted,
                    const typename Engine_Array<T, Rank>::Index& lower = Engine_Array<T, Rank>::ones()) {
  const std::optional<std::int64_t> bytes = Engine_Array<T, Rank>::byte_size(extents);
  std::int64_t total = 0;
  const bool fits = bytes && !__builtin_add_overflow(bytes_held, *bytes, &total) && total <= machine_memory_bytes();
  if (!fits || !array.allocate(extents, lower)) Allocation_Error_Stop(name, Allocated_Memory);
  accounts[number] = {counted, *bytes};
  bytes_held += *bytes;
  add_to_count(counted);
}

template <class T, std::size_t Rank>
void release_array(Array_Number number, Engine_Array<T, Rank>& array) {
  if (!array.allocated()) return;
  array.release();
  add_to_count(-accounts[number].counted);
  bytes_held -= accounts[number].held;
  accounts[number] = {};
}

}  // namespace

void Allocate_Engine_Arrays() {
  const Dimension_Limits_Type& L = Dimension_Limits;
  const std::int64_t npatt = L.NPATT;
  const std::int64_t point = L.MaxPOINT;
  const std::int64_t reflx = L.MaxREFLX;
  const std::int64_t param = L.MaxPARAM;
  const std::int64_t overl = L.MaxOVERL;
  const int var_columns = std::max(L.NPATT, 2);

  Parameter_Vector_Type& P = Parameter_Vector;
  allocate_array(a_NAMPAR, P.NAMPAR, "NAMPAR", {L.MaxPARAM}, counted_bytes({20, param}));
  allocate_array(a_ILI, P.ILI, "ILI", {L.MaxPARAM}, counted_bytes({4, param}));
  allocate_array(a_NUMPAR, P.NUMPAR, "NUMPAR", {L.MaxPARAM}, counted_bytes({4, param}));
  allocate_array(a_JPOUT, P.JPOUT, "JPOUT", {L.MaxPARAM}, counted_bytes({4, param}));
  allocate_array(a_IANA, P.IANA, "IANA", {L.MaxPARAM}, counted_bytes({4, param}));
  allocate_array(a_SHF, P.SHF, "SHF", {L.MaxPARAM}, counted_bytes({4, param}));
  allocate_array(a_VLIM1, P.VLIM1, "VLIM1", {L.MaxPARAM}, counted_bytes({4, param}));
  allocate_array(a_VLIM2, P.VLIM2, "VLIM2", {L.MaxPARAM}, counted_bytes({4, param}));
  allocate_array(a_VL_Ch, P.VL_Ch, "VL_Ch", {L.MaxPARAM}, counted_bytes({1, param}));
  allocate_array(a_DERIV, P.DERIV, "DERIV", {L.MaxPARAM}, counted_bytes({4, param}));
  allocate_array(a_VX, P.VX, "VX", {L.MaxPARAM}, counted_bytes({4, param}));
  allocate_array(a_DVX, P.DVX, "DVX", {L.MaxPARAM}, counted_bytes({4, param}));
  // VALX and SVALX run from 0, one element more than the count says.
  const int from_zero = L.MaxPARAM < 0 ? 1 : L.MaxPARAM + 1;
  allocate_array(a_VALX, P.VALX, "VALX", {from_zero}, counted_bytes({4, param}), {0});
  allocate_array(a_SVALX, P.SVALX, "SVALX", {from_zero}, counted_bytes({4, param}), {0});
  allocate_array(a_RJAC, P.RJAC, "RJAC", {L.MaxPARAM, L.MaxPARAM}, counted_bytes({4, param, param}));
  allocate_array(a_TANN, P.TANN, "TANN", {L.MaxOVERL}, counted_bytes({4, overl}));
  allocate_array(a_TANN2, P.TANN2, "TANN2", {L.MaxOVERL}, counted_bytes({4, overl}));
  allocate_array(a_HSS, P.HSS, "HSS", {L.MaxOVERL}, counted_bytes({4, overl}));
  allocate_array(a_DERSTO, P.DERSTO, "DERSTO", {L.MaxOVERL, L.MaxPARAM}, counted_bytes({4, overl, param}));
  allocate_array(a_SOLUC, P.SOLUC, "SOLUC", {L.MaxPARAM, Max_Solutions}, counted_bytes({40, param}));

  Reflection_Arrays_Type& R = Reflection_Arrays;
  const std::int64_t per_pattern = counted_bytes({4, reflx, npatt});
  allocate_array(a_SPEC_REF, R.SPEC_REF, "SPEC_REF", {L.MaxREFLX, L.NPATT}, per_pattern);
  allocate_array(a_IREFS, R.IREFS, "IREFS", {L.MaxREFLX, L.NPATT}, per_pattern);
  allocate_array(a_extraSXinfo, R.extraSXinfo, "extraSXinfo", {L.MaxREFLX, L.NPATT}, counted_bytes({60, reflx, npatt}));
  allocate_array(a_WGHT, R.WGHT, "WGHT", {L.NPATT}, counted_bytes({25, npatt}));
  R.WGHT.fill(Weight_Scheme_Type{});
  allocate_array(a_MLT, R.MLT, "MLT", {L.MaxREFLX, L.NPATT}, per_pattern);
  allocate_array(a_ICOD, R.ICOD, "ICOD", {L.MaxREFLX, L.NPATT}, per_pattern);
  allocate_array(a_IHKL, R.IHKL, "IHKL", {L.MaxREFLX, L.NPATT}, per_pattern);
  allocate_array(a_Code_ph, R.Code_ph, "Code_ph", {L.MaxREFLX, Max_Patterns}, counted_bytes({Max_Patterns, reflx}));
  for (const Real_Reflection_Array& real : real_reflection_arrays)
    allocate_array(real.number, R.*real.member, real.name, {L.MaxREFLX, L.NPATT}, per_pattern);
  allocate_array(a_REFS, R.REFS, "REFS", {L.MaxREFLX, Profile_Values_Per_Reflection, L.NPATT},
                 counted_bytes({24, reflx, npatt}));
  allocate_array(a_Mhv, R.Mhv, "Mhv", {3, L.MaxREFLX}, counted_bytes({12, reflx}));

  Pattern_Points_Type& Q = Pattern_Points;
  const std::int64_t per_point = counted_bytes({4, point, npatt});
  allocate_array(a_TXV, Q.TXV, "TXV", {L.MaxPOINT, L.NPATT}, per_point);
  allocate_array(a_Y, Q.Y, "Y", {L.MaxPOINT, L.NPATT}, per_point);
  allocate_array(a_VAR, Q.VAR, "VAR", {L.MaxPOINT, var_columns}, counted_bytes({4, point, var_columns}));
  allocate_array(a_YC, Q.YC, "YC", {L.MaxPOINT, L.NPATT}, per_point);
  allocate_array(a_BK, Q.BK, "BK", {L.MaxPOINT, L.NPATT}, per_point);
  allocate_array(a_KR, Q.KR, "KR", {L.MaxPOINT, L.NPATT}, per_point);
  allocate_array(a_IWW, Q.IWW, "IWW", {L.MaxPOINT, L.NPATT}, per_point);
}

void Allocate_Annealing_Arrays() {
  Engine_Array<float, 2>& Y = Pattern_Points.Y;
  if (Y.allocated()) {
    // The plain shape's bytes leave the count; the annealing shape is not
    // counted, so its release takes nothing back.
    add_to_count(-counted_bytes({4, Dimension_Limits.MaxPOINT, Dimension_Limits.NPATT}));
    accounts[a_Y].counted = 0;
    Y.release();
    bytes_held -= accounts[a_Y].held;
    accounts[a_Y].held = 0;
  }
  const Engine_Array<float, 2>::Index extents = {Dimension_Limits.MaxPOINT, 2};
  const std::optional<std::int64_t> bytes = Engine_Array<float, 2>::byte_size(extents);
  std::int64_t total = 0;
  const bool fits = bytes && !__builtin_add_overflow(bytes_held, *bytes, &total) && total <= machine_memory_bytes();
  if (!fits || !Y.allocate(extents)) Allocation_Error_Stop("Y_SimAnneal", Allocated_Memory);
  accounts[a_Y] = {0, *bytes};
  bytes_held += *bytes;
}

void Deallocate_Engine_Arrays() {
  Parameter_Vector_Type& P = Parameter_Vector;
  release_array(a_NAMPAR, P.NAMPAR);
  release_array(a_ILI, P.ILI);
  release_array(a_NUMPAR, P.NUMPAR);
  release_array(a_JPOUT, P.JPOUT);
  release_array(a_IANA, P.IANA);
  release_array(a_SHF, P.SHF);
  release_array(a_VLIM1, P.VLIM1);
  release_array(a_VLIM2, P.VLIM2);
  release_array(a_VL_Ch, P.VL_Ch);
  release_array(a_DERIV, P.DERIV);
  release_array(a_VX, P.VX);
  release_array(a_DVX, P.DVX);
  release_array(a_VALX, P.VALX);
  release_array(a_SVALX, P.SVALX);
  release_array(a_RJAC, P.RJAC);
  release_array(a_TANN, P.TANN);
  release_array(a_TANN2, P.TANN2);
  release_array(a_HSS, P.HSS);
  release_array(a_DERSTO, P.DERSTO);
  release_array(a_SOLUC, P.SOLUC);

  Reflection_Arrays_Type& R = Reflection_Arrays;
  release_array(a_SPEC_REF, R.SPEC_REF);
  release_array(a_IREFS, R.IREFS);
  release_array(a_extraSXinfo, R.extraSXinfo);
  release_array(a_MLT, R.MLT);
  release_array(a_ICOD, R.ICOD);
  release_array(a_IHKL, R.IHKL);
  release_array(a_Code_ph, R.Code_ph);
  for (const Real_Reflection_Array& real : real_reflection_arrays) release_array(real.number, R.*real.member);
  release_array(a_REFS, R.REFS);
  release_array(a_Mhv, R.Mhv);

  Pattern_Points_Type& Q = Pattern_Points;
  release_array(a_TXV, Q.TXV);
  release_array(a_Y, Q.Y);
  release_array(a_VAR, Q.VAR);
  release_array(a_YC, Q.YC);
  release_array(a_BK, Q.BK);
  release_array(a_KR, Q.KR);
  release_array(a_IWW, Q.IWW);
  release_array(a_WGHT, R.WGHT);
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
