// Asymmetric units of reciprocal space by Laue class: the region tests, the
// equivalent of a reflection inside the region and the printed region.
#include <algorithm>
#include <array>
#include <initializer_list>
#include <string>
#include <string_view>

#include "tlvr_error_state.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_reflections_utilities.h"
#include "tlvr_reflections_utilities_internal.h"
#include "tlvr_string_utilities.h"  // l_case

namespace tlvr::reflections_utilities {

namespace {

// The Laue-class regions; none when the class is not known.
enum class Region {
  none, triclinic, mono_a, mono_b, mono_c, orthorhombic, tetra_4m, tetra_4mmm, trig_3, trig_3m, trig_31m,
  hexa_6m, hexa_6mmm, cubic_m3, cubic_m3m
};

constexpr Vec3<int> zero{0, 0, 0};

// H or -H, whichever has the first non-zero index, in the order of the three
// positions (numbered from 0), positive.
Vec3<int> normalised(const Vec3<int>& h, int p1, int p2, int p3) {
  for (int p : {p1, p2, p3}) {
    if (h[static_cast<std::size_t>(p)] > 0) return h;
    if (h[static_cast<std::size_t>(p)] < 0) return {-h[0], -h[1], -h[2]};
  }
  return h;
}

// The class text as the tests compare it: left-adjusted, lower case, no
// trailing blanks.
std::string class_text(std::string_view text) { return std::string(text::stripped(string_utilities::l_case(text))); }

Region monoclinic_region(char letter) {
  switch (letter) {
    case 'c': return Region::mono_c;
    case 'a': return Region::mono_a;
    default: return Region::mono_b;
  }
}

Region region_of_number(int n, std::string_view setting) {
  if (n <= 2) return Region::triclinic;
  if (n <= 15) return monoclinic_region(detail::unique_axis_letter(setting));
  if (n <= 74) return Region::orthorhombic;
  if (n <= 88) return Region::tetra_4m;
  if (n <= 142) return Region::tetra_4mmm;
  if (n <= 148) return Region::trig_3;
  switch (n) {
    case 149: case 151: case 153: case 157: case 159: case 162: case 163: return Region::trig_31m;
    default: break;
  }
  if (n <= 167) return Region::trig_3m;
  if (n <= 176) return Region::hexa_6m;
  if (n <= 194) return Region::hexa_6mmm;
  if (n <= 206) return Region::cubic_m3;
  return Region::cubic_m3m;
}

// A group built from operators (number outside 1..230) by its Laue class; the
// class "-31m" that such groups may carry has its own region, and "-3m1",
// the name the symmetry tables give the class of P 3 2 1 and P -3 m 1 (an
// origin shifted keeps it), is "-3m".
Region region_of_class(std::string_view laue) {
  const std::string_view t = text::trimmed(laue);
  struct Row { std::string_view text; Region region; };
  static constexpr std::array<Row, 13> rows{{{"-1", Region::triclinic},   {"2/m", Region::mono_b},
                                             {"mmm", Region::orthorhombic}, {"4/m", Region::tetra_4m},
                                             {"4/mmm", Region::tetra_4mmm}, {"-3", Region::trig_3},
                                             {"-3m", Region::trig_3m},      {"-3m1", Region::trig_3m},
                                             {"-31m", Region::trig_31m},
                                             {"6/m", Region::hexa_6m},      {"6/mmm", Region::hexa_6mmm},
                                             {"m-3", Region::cubic_m3},     {"m-3m", Region::cubic_m3m}}};
  for (const Row& r : rows)
    if (r.text == t) return r.region;
  return Region::none;
}

Region region_of(const Group_Symmetry_Type& spg) {
  if (spg.Spg_Number >= 1 && spg.Spg_Number <= 230) return region_of_number(spg.Spg_Number, spg.Setting_Choice);
  return region_of_class(spg.Laue_Class);
}

Vec3<int> test_triclinic(const Vec3<int>& h) { return normalised(h, 2, 0, 1); }

Vec3<int> test_mono_b(const Vec3<int>& h) {
  const Vec3<int> n = normalised(h, 2, 1, 0);
  if ((n[2] != 0 && n[1] >= 0) || (n[2] == 0 && n[0] >= 0)) return n;
  return zero;
}

Vec3<int> test_mono_c(const Vec3<int>& h) {
  const Vec3<int> n = normalised(h, 2, 1, 0);
  if ((n[1] > 0 && n[2] >= 0) || (n[1] == 0 && n[0] >= 0)) return n;
  return zero;
}

// Unique axis a: the two-fold sends (h, k, l) to (h, -k, -l) and the mirror to
// (-h, k, l). With h made non-negative first, a pair with h > 0 keeps the
// member with l > 0 (or l = 0, k >= 0); the zone h = 0 is settled by the
// normalisation over l then k.
Vec3<int> test_mono_a(const Vec3<int>& h) {
  const Vec3<int> n = normalised(h, 0, 2, 1);
  if (n[0] == 0 || n[2] > 0 || (n[2] == 0 && n[1] >= 0)) return n;
  return zero;
}

Vec3<int> test_region(const Vec3<int>& h, Region region) {
  if (region == Region::triclinic) return test_triclinic(h);
  if (region == Region::mono_b) return test_mono_b(h);
  if (region == Region::mono_c) return test_mono_c(h);
  if (region == Region::mono_a) return test_mono_a(h);
  const Vec3<int> n = normalised(h, 0, 1, 2);
  const int a = n[0], b = n[1], c = n[2];
  bool in = false;
  switch (region) {
    case Region::orthorhombic: in = a >= 0 && b >= 0 && c >= 0; break;
    case Region::tetra_4m:
    case Region::hexa_6m: in = (a == 0 && b >= 0 && c >= 0) || (a > 0 && b > 0 && c >= 0); break;
    case Region::tetra_4mmm: in = a >= 0 && b >= 0 && c >= 0 && a >= b; break;
    case Region::trig_3: in = (a == 0 && b == 0 && c > 0) || (a + b > 0 && c > 0) || (a > 0 && b >= 0 && c == 0); break;
    case Region::trig_3m: in = (b >= 0 && b <= a) || (a >= 0 && b > 0 && c > 0) || (a == b && a >= 0 && c >= 0); break;
    case Region::trig_31m: in = (a >= b && b > 0) || (b == 0 && a >= 0 && c >= 0); break;
    case Region::hexa_6mmm: in = b >= 0 && b <= a && c >= 0; break;
    case Region::cubic_m3: in = c >= 0 && ((b == c && c <= a) || (c < a && c < b)); break;
    case Region::cubic_m3m: in = c >= 0 && c <= b && b <= a; break;
    default: break;
  }
  return in ? n : zero;
}

// Rhombohedral axes: the regions above are drawn for hexagonal axes, so the
// region is made of the largest member (in the order of h, then k, then l) of
// each set of equivalents and Friedel mates. H or -H is returned when it is
// that member.
Vec3<int> test_largest_member(const Vec3<int>& h, const Group_Symmetry_Type& spg) {
  Vec3<int> largest = h;
  const std::size_t n = std::min(static_cast<std::size_t>(std::max(spg.Multiplicity, 0)), spg.SymOp.size());
  for (std::size_t i = 0; i < n; ++i) {
    const Vec3<int> k = hr_i(h, spg.SymOp[i]);
    largest = std::max({largest, k, Vec3<int>{-k[0], -k[1], -k[2]}});
  }
  if (largest == h) return h;
  if (largest == Vec3<int>{-h[0], -h[1], -h[2]}) return largest;
  return zero;
}

// The test of the class named by the text among the classes of one family.
struct Named_Class {
  std::string_view text;
  Region region;
};
Vec3<int> test_named_class(const Vec3<int>& h, std::string_view laue, std::initializer_list<Named_Class> classes) {
  const std::string t = class_text(laue);
  for (const Named_Class& c : classes)
    if (c.text == t) return test_region(h, c.region);
  return zero;
}

std::string_view region_description(Region region) {
  switch (region) {
    case Region::triclinic: return "hkl: l >=0    hk0: h >=0    0k0: k >=0";
    case Region::mono_b: return "hkl: k >=0, l >=0   hk0: h >=0";
    case Region::mono_c: return "hkl: k >=0, l >=0   h0l: h >=0";
    case Region::mono_a: return "hkl: h >=0, l >=0   0kl: l >=0";
    case Region::orthorhombic: return "hkl: h >=0, k >=0, l >=0";
    case Region::tetra_4m: return "hkl: h >=0, l >=0 with k >=0 if h =0 and k >0 if h >0";
    case Region::tetra_4mmm: return "hkl: h >=0, k >=0, l >=0 and h >=k";
    case Region::trig_3: return "hkl: h+k>0, l>0    hk0: h>0, k>=0";
    case Region::trig_31m: return "hkl: h >=0, h >=k >0   and  h0l: h >=0, l >=0";
    case Region::trig_3m: return "hkl: h >=0  h >=k  and   hhl: h >=0, l >=0 ";
    case Region::hexa_6m: return "hkl: h > 0, k > 0, l >=0   and  0kl: k >=0, l >=0 ";
    case Region::hexa_6mmm: return "hkl: h >=0, k >=0, l >=0 with h >=k";
    case Region::cubic_m3: return "hkl: h > l, k > l, l >=0  and   hkk: k >=0, h >=k";
    case Region::cubic_m3m: return "hkl: h >=0, k >=0, l >=0 with h >=k  and k >=l";
    case Region::none: break;
  }
  return {};
}

}  // namespace

bool detail::group_has_asymmetric_unit(const Group_Symmetry_Type& spg) { return region_of(spg) != Region::none; }

char detail::unique_axis_letter(std::string_view setting) {
  std::string two(text::stripped(setting.substr(0, std::min<std::size_t>(2, setting.size()))));
  if (!two.empty() && two[0] == '-') two.erase(0, 1);
  return two.empty() ? ' ' : two[0];
}

bool detail::rhombohedral_axes(const Group_Symmetry_Type& spg) {
  switch (spg.Spg_Number) {
    case 146: case 148: case 155: case 160: case 161: case 166: case 167:
      return spg.Latt_Letter == 'P' || spg.Latt_Letter == 'p';
    default: return false;
  }
}

// The generators' loops start at 0 where the region above is cut at 0.
Vec3<int> detail::unique_minima(const Group_Symmetry_Type& spg, const Vec3<int>& m) {
  const int n = spg.Spg_Number;
  if (n < 1 || n > 230) {
    if (text::trimmed(spg.Laue_Class) == "-31m") return {0, 0, -m[2]};
    return {-m[0], -m[1], 0};
  }
  if (rhombohedral_axes(spg)) return {0, -m[1], -m[2]};
  if (n <= 2) return {-m[0], -m[1], 0};
  if (n <= 15) return unique_axis_letter(spg.Setting_Choice) == 'a' ? Vec3<int>{0, -m[1], 0} : Vec3<int>{-m[0], 0, 0};
  if (n >= 143 && n <= 148) return {0, -m[1], 0};
  switch (n) {
    case 149: case 151: case 153: case 157: case 159: case 162: case 163: return {0, 0, -m[2]};
    default: return {0, 0, 0};
  }
}

detail::Asu_Filter detail::asu_filter(const Group_Symmetry_Type& spg) {
  return {static_cast<int>(region_of(spg)), rhombohedral_axes(spg)};
}

bool detail::in_asu(const Asu_Filter& filter, const Vec3<int>& h, const Group_Symmetry_Type& spg) {
  if (filter.rhombohedral) return test_largest_member(h, spg) == h;
  return test_region(h, static_cast<Region>(filter.region)) == h;
}

Vec3<int> asu_hkl(const Vec3<int>& h, const Group_Symmetry_Type& spg) {
  if (detail::rhombohedral_axes(spg)) return test_largest_member(h, spg);
  return test_region(h, region_of(spg));
}

Vec3<int> asu_hkl_triclinic(const Vec3<int>& h) { return test_triclinic(h); }

Vec3<int> asu_hkl_monoclinic(const Vec3<int>& h, std::optional<std::string_view> axis) {
  const std::string letter = axis ? class_text(*axis) : std::string();
  if (letter.empty() || letter == "b") return test_mono_b(h);
  if (letter == "c") return test_mono_c(h);
  if (letter == "a") return test_mono_a(h);
  return zero;
}

Vec3<int> asu_hkl_orthorhombic(const Vec3<int>& h) { return test_region(h, Region::orthorhombic); }

Vec3<int> asu_hkl_tetragonal(const Vec3<int>& h, std::string_view laue) {
  return test_named_class(h, laue, {{"4/m", Region::tetra_4m}, {"4/mmm", Region::tetra_4mmm}});
}

Vec3<int> asu_hkl_trigonal(const Vec3<int>& h, std::string_view laue) {
  return test_named_class(h, laue, {{"-3", Region::trig_3}, {"-3m", Region::trig_3m}, {"-31m", Region::trig_31m}});
}

Vec3<int> asu_hkl_hexagonal(const Vec3<int>& h, std::string_view laue) {
  return test_named_class(h, laue, {{"6/m", Region::hexa_6m}, {"6/mmm", Region::hexa_6mmm}});
}

Vec3<int> asu_hkl_cubic(const Vec3<int>& h, std::string_view laue) {
  return test_named_class(h, laue, {{"m-3", Region::cubic_m3}, {"m-3m", Region::cubic_m3m}});
}

// The member the unique lists hold: accepted by asu_hkl (the same region,
// rhombohedral axes included) and inside the index ranges the generators
// loop over, since the -3m region accepts two members of some sets when l
// may be negative.
Vec3<int> get_hequiv_asu(const Vec3<int>& h, const Group_Symmetry_Type& spg) {
  const Vec3<int> floor = detail::unique_minima(spg, {1, 1, 1});  // 0 where the loops start at 0
  auto in_loops = [&floor](const Vec3<int>& v) {
    for (std::size_t i = 0; i < 3; ++i)
      if (floor[i] == 0 && v[i] < 0) return false;
    return true;
  };
  Vec3<int> k = h, first = zero;
  const std::size_t n = std::min(static_cast<std::size_t>(std::max(spg.Num_Reduced, 0)), spg.SymOp.size());
  for (std::size_t i = 0; i < n; ++i) {
    k = hr_i(h, spg.SymOp[i]);
    const Vec3<int> a = asu_hkl(k, spg);
    if (a == zero) continue;
    if (in_loops(a)) return a;
    if (first == zero) first = a;
  }
  return first != zero ? first : k;
}

void write_asu(const Group_Symmetry_Type& spg, int lun) {
  const Region region = spg.Spg_Number >= 1 && spg.Spg_Number <= 230
                            ? region_of_number(spg.Spg_Number, spg.Setting_Choice)
                            : region_of_class(spg.Laue_Class);
  if (region == Region::none) {
    raise_error(refl_error, refl_error_text, " SpaceGroup Laue Wrong");
    return;
  }
  const std::string body = " [" + text::pad_to(spg.Laue_Class, 5) + "]  " + text::pad_to(region_description(region), 110);
  fortran_io::write_record(lun, " => Reciprocal Asymmetric Unit ");
  fortran_io::write_record(lun, "   " + body);
}

}  // namespace tlvr::reflections_utilities
