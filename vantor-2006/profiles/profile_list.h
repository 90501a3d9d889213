// The profile list of vantor-2006: 2000 numbered slots, each the pair of the
// library's pattern record and the program's profile record with the same
// number, and the record operations every part of the program builds on:
// reset, deep copy, exchange and the re-sizing of a freshly loaded pattern.
// Records never share storage: every copy is a deep copy.
#pragma once

#include <vector>

#include "profile_record.h"

namespace vantor2006 {

inline constexpr int MAX_PROFILES = 2000;

// Slots 1 to nperfiles are in use, in display order.
inline int nperfiles = 0;

// The slot's records, numbered from 1 to MAX_PROFILES (checked: a number
// outside throws std::out_of_range).
Powder_Pattern_Type& Profile_Pattern(int slot);
Profile_Type& Profile_Record(int slot);

// Blanks the texts, zeroes the counts and the 200 bounds of the excluded
// regions, and frees the seven arrays.
void Reset_Profile(Profile_Type& profile);
// Blanks every text (title, scattering variable, axis legends, kind,
// instrument, file names); zeroes every number (the point count, the
// ranges, the five conversion constants, monitors, times, temperatures,
// step); frees x, y, ycalc, the variances and the background and clears
// their allocation flags and the other flags. The per-point status array and
// the merge counts stay.
void Reset_Pattern(Powder_Pattern_Type& pattern);
// Re-sizes x, y and ycalc (those allocated) to the point count, keeping the
// first values; new entries are 0.
void Realloc_Pattern(Powder_Pattern_Type& pattern);
// The target becomes an independent copy of the source, arrays included.
void Copy_Profile(const Profile_Type& source, Profile_Type& target);
void Copy_DiffPattern(const Powder_Pattern_Type& source, Powder_Pattern_Type& target);
// Reorders slots 1 to nperfiles and their keys (key k of profile k): mode 1
// ascending, 2 descending, any other mode nothing. Full passes of exchanges
// of neighbours; equal keys and keys that are not numbers never exchange,
// so the order of equal keys is kept.
void Sort_Profiles(int mode, std::vector<float>& keys);
// Exchange the complete contents of two records.
void Move_Profile(Profile_Type& a, Profile_Type& b);
void Move_Pattern(Powder_Pattern_Type& a, Powder_Pattern_Type& b);

}  // namespace vantor2006
