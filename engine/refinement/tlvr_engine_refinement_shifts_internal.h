// Machinery shared by the units of the family updates of a cycle.
#pragma once

#include <string_view>

#include "tlvr_engine_state.h"

namespace tlvr::engine::shifts_detail {

inline constexpr int listing_unit = 7;
inline constexpr int summary_unit = 8;

// VALX and SVALX of a parameter whose recording item a guard repaired.
void Rerecord_Guarded_Item(int number, float value, float sigma);
// A guard's warning: one line on the screen, one on the listing.
void Guard_Warning(std::string_view screen_text, std::string_view listing_text);
inline void Guard_Warning(std::string_view text) { Guard_Warning(text, text); }

}  // namespace tlvr::engine::shifts_detail
