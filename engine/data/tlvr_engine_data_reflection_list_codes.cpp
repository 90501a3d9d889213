// The packed code of a reflection-list entry: phase, wavelength and the
// three indices of the progenitor reflection in one integer, phases 9..16
// negative.
#include <cstdlib>

#include "tlvr_engine_data.h"

namespace tlvr::engine {

namespace {
// Bits 27 to 30 hold the phase 1..8, bits 24 to 26 the wavelength, and three bytes the indices,
// each shifted by 128 to be non-negative.
constexpr int phase_unit = 1 << 27;
constexpr int wavelength_unit = 1 << 24;
constexpr int index_offset = 128;
constexpr int phases_per_sign = 8;
}  // namespace

std::optional<int> Pack_Reflection_Code(int phase, int wavelength, const std::array<int, 3>& hkl) {
  if (phase < 1 || phase > 2 * phases_per_sign || wavelength < 1 || wavelength > 2) return std::nullopt;
  for (int i : hkl)
    if (std::abs(i) > Max_Packed_Index) return std::nullopt;
  const int sign = phase > phases_per_sign ? -1 : 1;
  const int ph = phase > phases_per_sign ? phase - phases_per_sign : phase;
  // Phase 9, wavelength 1, (1 0 -2) packs phase 1 and bytes 129, 128, 126, giving -159481982. The
  // largest phase, 8, adds 2^30, so the sum stays within a 32-bit int.
  const int magnitude = ph * phase_unit + wavelength * wavelength_unit + ((hkl[0] + index_offset) << 16) +
                        ((hkl[1] + index_offset) << 8) + (hkl[2] + index_offset);
  return sign * magnitude;
}

// Does not check its input: code 0, which packing never yields, gives phase 0 and indices of -128.
Reflection_Code Unpack_Reflection_Code(int code) {
  const bool negative = code < 0;
  // Negating in unsigned arithmetic stays defined even for the lowest int.
  const unsigned magnitude = negative ? 0u - static_cast<unsigned>(code) : static_cast<unsigned>(code);
  Reflection_Code r;
  r.phase = static_cast<int>(magnitude >> 27) + (negative ? phases_per_sign : 0);
  r.wavelength = static_cast<int>((magnitude >> 24) & 7u);
  r.hkl = {static_cast<int>((magnitude >> 16) & 255u) - index_offset,
           static_cast<int>((magnitude >> 8) & 255u) - index_offset, static_cast<int>(magnitude & 255u) - index_offset};
  return r;
}

}  // namespace tlvr::engine
