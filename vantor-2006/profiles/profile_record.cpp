// The profile record's helpers: the vector table, the packed reflection code
// and the labels of the reflection marks.
#include "profile_record.h"

#include <cstdint>
#include <cstdlib>  // abs
#include <stdexcept>

#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"

namespace vantor2006 {

namespace {
namespace fio = tlvr::fortran_io;
// The packing is done in 64 bits. The phase part is at most 8 * 2^27 = 2^30, so with the lower
// fields the magnitude still fits an int and the sign is free to mark phases 9 to 16.
constexpr std::int64_t phase_unit = std::int64_t{1} << 27;
constexpr std::int64_t wavelength_unit = std::int64_t{1} << 24;
constexpr int index_offset = 128;
constexpr int phases_per_sign = 8;
}  // namespace

// Negative extents become 0, and values is sized from the clamped members, which works because
// kmax and nphases are declared before it. An empty table refuses any index.
Vector_Table::Vector_Table(int kmax_, int nphases_)
    : kmax(kmax_ > 0 ? kmax_ : 0),
      nphases(nphases_ > 0 ? nphases_ : 0),
      values(static_cast<std::size_t>(3) * static_cast<std::size_t>(kmax) * static_cast<std::size_t>(nphases), 0.0f) {}

float& Vector_Table::operator()(int c, int k, int p) {
  if (c < 1 || c > 3 || k < 1 || k > kmax || p < 1 || p > nphases)
    throw std::out_of_range("propagation vector (" + std::to_string(c) + "," + std::to_string(k) + "," +
                            std::to_string(p) + ") outside the table");
  // With kmax 1, element (3,1,2) stands at 2 + 3 * (0 + 1 * 1) = 5, the last of six values.
  return values[static_cast<std::size_t>(c - 1) +
                3 * (static_cast<std::size_t>(k - 1) + static_cast<std::size_t>(kmax) * static_cast<std::size_t>(p - 1))];
}

float Vector_Table::operator()(int c, int k, int p) const { return const_cast<Vector_Table&>(*this)(c, k, p); }

Decoded_Reflection decode_reflection_code(int code) {
  Decoded_Reflection r;
  // Phase 11 is packed as -3, and 8 - (-3) gives it back; a right shift in place of the division
  // would round to -4.
  const int v = code / static_cast<int>(phase_unit);  // truncated toward zero
  r.phase = v >= 0 ? v : phases_per_sign - v;
  // Widened before abs, since the magnitude of the smallest int does not fit an int.
  const std::int64_t a = std::abs(static_cast<std::int64_t>(code));
  r.hkl = {static_cast<int>((a / 65536) % 256) - index_offset, static_cast<int>((a / 256) % 256) - index_offset,
           static_cast<int>(a % 256) - index_offset};
  return r;
}

int encode_reflection_code(int phase, const std::array<int, 3>& hkl, int wavelength) {
  const bool negative = phase > phases_per_sign;
  const std::int64_t p = negative ? phase - phases_per_sign : phase;
  // Phase 1 with indices 0 0 0 and wavelength 1 gives 159416448. An index outside -128 to 127
  // would carry into the neighbouring field.
  const std::int64_t magnitude = p * phase_unit + wavelength * wavelength_unit +
                                 (std::int64_t{hkl[0]} + index_offset) * 65536 +
                                 (std::int64_t{hkl[1]} + index_offset) * 256 + (std::int64_t{hkl[2]} + index_offset);
  return static_cast<int>(negative ? -magnitude : magnitude);
}

std::string reflection_label(const std::array<int, 3>& hkl, int phase, const std::array<float, 3>* vector) {
  std::string label = fio::fmt("(A,3I3,A,I2)", " (", hkl, ") ph:", phase);
  if (vector != nullptr) label += fio::fmt("(A,3F7.4,A)", ", nvk[", *vector, "]");
  return tlvr::text::cut_to(label, reflection_label_width);
}

std::string pair_label(float distance, std::string_view pair_name, int multiplicity) {
  const std::string label = fio::fmt("(A,F8.4,A,A,A,I4)", " d=", distance, " ", std::string(pair_name), " mult=",
                                     multiplicity);
  // The fixed parts take 22 characters, so a pair name longer than 38 pushes the end of the
  // multiplicity past the cut.
  return tlvr::text::cut_to(label, reflection_label_width);
}

}  // namespace vantor2006
