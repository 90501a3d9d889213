// The profile list: the 2000 slots and the record operations over them.
#include "profile_list.h"

#include <algorithm>  // max
#include <utility>    // swap, move
#include <vector>

#include "tlvr_one_based.h"

namespace vantor2006 {

namespace {

// The slots, made on first use (2000 pairs of empty records).
std::vector<Powder_Pattern_Type>& patterns() {
  static std::vector<Powder_Pattern_Type> slots(MAX_PROFILES);
  return slots;
}
std::vector<Profile_Type>& records() {
  static std::vector<Profile_Type> slots(MAX_PROFILES);
  return slots;
}

template <class T>
void free_array(std::vector<T>& v) {
  std::vector<T>().swap(v);
}

template <class T>
void resize_kept(std::vector<T>& v, bool allocated, int npts) {
  if (allocated) v.resize(static_cast<std::size_t>(std::max(npts, 0)), T{});
}

}  // namespace

Powder_Pattern_Type& Profile_Pattern(int slot) { return tlvr::at1(patterns(), slot); }
Profile_Type& Profile_Record(int slot) { return tlvr::at1(records(), slot); }

void Reset_Profile(Profile_Type& profile) {
  profile.file_name.clear();
  profile.file_dir.clear();
  profile.kind.clear();
  profile.data_format.clear();
  profile.nphases = 0;
  profile.nref = 0;
  profile.nexcl = 0;
  profile.excl_min.fill(0.0f);
  profile.excl_max.fill(0.0f);
  profile.nvk.reset();
  profile.vk.reset();
  profile.refl_code.reset();
  profile.refl_vk.reset();
  profile.refl_phase.reset();
  profile.refl_pos.reset();
  profile.refl_label.reset();
}

// Every field starts anew but the per-point status and merge-count arrays:
// a slot read again after a reset or a removal, by a reader that sets its
// fields one by one, holds nothing of its former profile (the axis legend
// of a space that profile was converted to, its temperature, its monitor).
void Reset_Pattern(Powder_Pattern_Type& pattern) {
  std::vector<int> status = std::move(pattern.status), merged = std::move(pattern.merged_count);
  const bool status_allocated = pattern.alloc_status;
  pattern = Powder_Pattern_Type{};
  pattern.status = std::move(status);
  pattern.merged_count = std::move(merged);
  pattern.alloc_status = status_allocated;
}

void Realloc_Pattern(Powder_Pattern_Type& pattern) {
  resize_kept(pattern.x, pattern.alloc_x, pattern.npoints);
  resize_kept(pattern.y, pattern.alloc_y, pattern.npoints);
  resize_kept(pattern.calc, pattern.alloc_calc, pattern.npoints);
}

// The records hold their arrays by value (vectors and optionals of vectors),
// so that assignment copies every array with its extents and the two records
// share nothing afterwards.
void Copy_Profile(const Profile_Type& source, Profile_Type& target) {
  if (&source == &target) return;
  Reset_Profile(target);
  target = source;
}

void Copy_DiffPattern(const Powder_Pattern_Type& source, Powder_Pattern_Type& target) {
  if (&source == &target) return;
  target = Powder_Pattern_Type{};
  target = source;
}

void Move_Profile(Profile_Type& a, Profile_Type& b) { std::swap(a, b); }
void Move_Pattern(Powder_Pattern_Type& a, Powder_Pattern_Type& b) { std::swap(a, b); }

void Sort_Profiles(int mode, std::vector<float>& keys) {
  if (mode != 1 && mode != 2) return;
  const int n = std::min<int>(nperfiles, static_cast<int>(keys.size()));
  for (int pass = 1; pass <= n; ++pass)
    for (int j = 1; j < n; ++j) {
      const float a = keys[static_cast<std::size_t>(j - 1)], b = keys[static_cast<std::size_t>(j)];
      if (mode == 1 ? !(a > b) : !(b > a)) continue;
      Move_Pattern(Profile_Pattern(j), Profile_Pattern(j + 1));
      Move_Profile(Profile_Record(j), Profile_Record(j + 1));
      std::swap(keys[static_cast<std::size_t>(j - 1)], keys[static_cast<std::size_t>(j)]);
    }
}

}  // namespace vantor2006
