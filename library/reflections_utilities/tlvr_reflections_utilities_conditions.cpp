// Reports of the reflection conditions of a group: integral conditions of
// centred lattices, zonal conditions of glide planes and serial conditions of
// screw axes, each found by asking the absence test about the reflections
// that would violate it. The report is made as lines in memory.
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_reflections_utilities.h"

namespace tlvr::reflections_utilities {

namespace {

constexpr int index_range = 6;  // every free index runs from -6 to 6

// The 58 texts, numbered 1 to 58.
constexpr std::array<std::string_view, num_cond_texts> condition_texts{
    "(h k l)    h+k=2n : xy0 centred face (C)",
    "(h k l)    k+l=2n : 0yz centred face (A)",
    "(h k l)    h+l=2n : x0z centred face (B)",
    "(h k l)  h+k+l=2n : body centred (I)",
    "(h k l)  h,k,l same parity: all-face centred (F)",
    "(h k l) -h+k+l=3n : rhombohedrally centred (R)",
    "(  0  k  l)     k=2n : (100) glide plane with b/2 translation (b)",
    "(  0  k  l)     l=2n : (100) glide plane with c/2 translation (c)",
    "(  0  k  l)   k+l=2n : (100) glide plane with b/2 + c/2 translations (n)",
    "(  0  k  l)   k+l=4n : (100) glide plane with b/4 +- c/4 translations (d)",
    "(  h  0  l)     h=2n : (010) glide plane with a/2 translation (a)",
    "(  h  0  l)     l=2n : (010) glide plane with c/2 translation (c)",
    "(  h  0  l)   l+h=2n : (010) glide plane with c/2 + a/2 translations (n)",
    "(  h  0  l)   l+h=4n : (010) glide plane with c/4 +- a/4 translations (d)",
    "(  h  k  0)     h=2n : (001) glide plane with a/2 translation (a)",
    "(  h  k  0)     k=2n : (001) glide plane with b/2 translation (b)",
    "(  h  k  0)   h+k=2n : (001) glide plane with a/2 + b/2 translations (n)",
    "(  h  k  0)   h+k=4n : (001) glide plane with a/4 +- b/4 translations (d)",
    "(  h  -h   0 l) l=2n : (11-20) glide plane with c/2 translation (c)",
    "(  0   k  -k l) l=2n : (-2110) glide plane with c/2 translation (c)",
    "( -h   0   h l) l=2n : (1-210) glide plane with c/2 translation (c)",
    "(  h   h -2h l) l=2n : (1-100) glide plane with c/2 translation (c)",
    "(-2h   h   h l) l=2n : (01-10) glide plane with c/2 translation (c)",
    "(  h -2h   h l) l=2n : (-1010) glide plane with c/2 translation (c)",
    "(  h  h  l)     l=2n : (1-10) glide plane with c/2 translation (c,n)",
    "(  h  k  k)     h=2n : (01-1) glide plane with a/2 translation (a,n)",
    "(  h  k  h)     k=2n : (-101) glide plane with b/2 translation (b,n)",
    "(  h  h  l)     l=2n : (1-10) glide plane with c/2 translation (c,n)",
    "(  h  h  l)  2h+l=4n : (1-10) glide plane with a/4 +- b/4 +- c/4 translation (d)",
    "(  h -h  l)     l=2n : (110)  glide plane with c/2 translation (c,n)",
    "(  h -h  l)  2h+l=4n : (110)  glide plane with a/4 +- b/4 +- c/4 translation (d)",
    "(  h  k  k)     h=2n : (01-1) glide plane with a/2 translation (a,n)",
    "(  h  k  k)  2k+h=4n : (01-1) glide plane with +-a/4 + b/4 +- c/4 translation(d)",
    "(  h  k -k)     h=2n : (011)  glide plane with a/2 translation (a,n)",
    "(  h  k -k)  2k+h=4n : (011)  glide plane with +-a/4 + b/4 +- c/4 translation(d)",
    "(  h  k  h)     k=2n : (-101) glide plane with b/2 translation (b,n)",
    "(  h  k  h)  2h+k=4n : (-101) glide plane with +-a/4 +- b/4 + c/4 translation(d)",
    "( -h  k  h)     k=2n : (101)  glide plane with b/2 translation (b,n)",
    "( -h  k  h)  2h+k=4n : (101)  glide plane with +-a/4 +- b/4 + c/4 translation(d)",
    "(h 0 0)      h=2n : screw axis // [100] with  a/2 translation (21)",
    "(h 0 0)      h=2n : screw axis // [100] with 2a/4 translation (42)",
    "(h 0 0)      h=4n : screw axis // [100] with  a/4 translation (41)",
    "(h 0 0)      h=4n : screw axis // [100] with 3a/4 translation (43)",
    "(0 k 0)      k=2n : screw axis // [010] with  b/2 translation (21)",
    "(0 k 0)      k=2n : screw axis // [010] with 2b/4 translation (42)",
    "(0 k 0)      k=4n : screw axis // [010] with  b/4 translation (41)",
    "(0 k 0)      k=4n : screw axis // [010] with 3b/4 translation (43)",
    "(0 0 l)      l=2n : screw axis // [00l] with  c/2 translation (21)",
    "(0 0 l)      l=2n : screw axis // [00l] with 2c/4 translation (42)",
    "(0 0 l)      l=4n : screw axis // [00l] with  c/4 translation (41)",
    "(0 0 l)      l=4n : screw axis // [00l] with 3c/4 translation (43)",
    "(0 0 0 l)    l=2n : screw axis // [00l] axis with 3c/6 translation (63)",
    "(0 0 0 l)    l=3n : screw axis // [00l] axis with  c/3 translation (31)",
    "(0 0 0 l)    l=3n : screw axis // [00l] axis with 2c/3 translation (32)",
    "(0 0 0 l)    l=3n : screw axis // [00l] axis with 2c/6 translation (62)",
    "(0 0 0 l)    l=3n : screw axis // [00l] axis with 4c/6 translation (64)",
    "(0 0 0 l)    l=6n : screw axis // [00l] axis with  c/6 translation (61)",
    "(0 0 0 l)    l=6n : screw axis // [00l] axis with 5c/6 translation (65)",
};

bool odd(int n) { return n % 2 != 0; }
bool not_multiple(int n, int m) { return n % m != 0; }

// Which groups a condition is tested for.
enum Tested_For : unsigned {
  every = 0, mono = 1, ortho = 2, tetra = 4, cubic = 8, hex_family = 16, laue_6m = 32
};

bool tested(const Group_Symmetry_Type& spg, unsigned mask) {
  if (mask == every) return true;
  const std::string_view s = spg.Cryst_System;
  if ((mask & mono) && s.substr(0, 10) == "Monoclinic") return true;
  if ((mask & ortho) && s.substr(0, 12) == "Orthorhombic") return true;
  if ((mask & tetra) && s.substr(0, 10) == "Tetragonal") return true;
  if ((mask & cubic) && s.substr(0, 5) == "Cubic") return true;
  if (mask & hex_family) {
    const bool family = !spg.Latt_Symbol.empty() && spg.Latt_Symbol[0] == 'h';
    if (!(mask & laue_6m)) return family;
    return family && spg.Laue_Class.substr(0, 3) == "6/m";
  }
  return false;
}

// A condition holds when every violator of the set is absent.
bool holds(const Group_Symmetry_Type& spg, const std::vector<Vec3<int>>& violators) {
  for (const Vec3<int>& h : violators)
    if (!hkl_absenti(h, spg)) return false;
  return true;
}

using Zone = std::function<Vec3<int>(int, int)>;
using Rule = std::function<bool(int, int)>;

std::vector<Vec3<int>> zone_violators(const Zone& zone, const Rule& violates) {
  std::vector<Vec3<int>> v;
  for (int a = -index_range; a <= index_range; ++a)
    for (int b = -index_range; b <= index_range; ++b) {
      const Vec3<int> h = zone(a, b);
      if (h != Vec3<int>{0, 0, 0} && violates(a, b)) v.push_back(h);
    }
  return v;
}

std::string condition_line(int number) {
  return fortran_io::fmt("(5X,'#',I2,': ',A)", number, text::pad_to(condition_texts[number - 1], cond_text_width));
}

void section_header(std::vector<std::string>& lines, std::string_view title, std::size_t dashes) {
  lines.push_back(fortran_io::list_record(" "));
  lines.push_back(fortran_io::list_record(title));
  lines.push_back(fortran_io::list_record(std::string(dashes, '-')));
  lines.push_back(fortran_io::list_record(" "));
}

std::vector<std::string> integral_lines(const Group_Symmetry_Type& spg) {
  std::vector<std::string> lines;
  section_header(lines, " >>> Integral reflections conditions for centred lattices:", 58);
  using Full = std::function<bool(int, int, int)>;
  const std::array<Full, 6> rules{
      [](int h, int k, int) { return odd(h + k); },
      [](int, int k, int l) { return odd(k + l); },
      [](int h, int, int l) { return odd(h + l); },
      [](int h, int k, int l) { return odd(h + k + l); },
      [](int h, int k, int l) { return odd(h + k) || odd(k + l); },
      [](int h, int k, int l) { return not_multiple(-h + k + l, 3); },
  };
  bool any = false;
  for (int c = 0; c < 6; ++c) {
    std::vector<Vec3<int>> v;
    for (int h = -index_range; h <= index_range; ++h)
      for (int k = -index_range; k <= index_range; ++k)
        for (int l = -index_range; l <= index_range; ++l)
          if (rules[static_cast<std::size_t>(c)](h, k, l)) v.push_back({h, k, l});
    if (holds(spg, v)) {
      lines.push_back(condition_line(c + 1));
      any = true;
    }
  }
  if (!any) lines.push_back(fortran_io::list_record("     =====>>> no general reflection condition"));
  return lines;
}

struct Zonal_Condition {
  int number;
  Zone zone;
  Rule violates;
  unsigned tested_for;
};

std::vector<std::string> glide_lines(const Group_Symmetry_Type& spg) {
  std::vector<std::string> lines;
  section_header(lines, " >>> Zonal reflections conditions for glide planes:", 51);
  const Zone zero_k_l = [](int k, int l) { return Vec3<int>{0, k, l}; };
  const Zone h_zero_l = [](int h, int l) { return Vec3<int>{h, 0, l}; };
  const Zone h_k_zero = [](int h, int k) { return Vec3<int>{h, k, 0}; };
  const Zone h_mh_l = [](int h, int l) { return Vec3<int>{h, -h, l}; };
  const Zone h_h_l = [](int h, int l) { return Vec3<int>{h, h, l}; };
  const Zone m2h_h_l = [](int h, int l) { return Vec3<int>{-2 * h, h, l}; };
  const Zone h_m2h_l = [](int h, int l) { return Vec3<int>{h, -2 * h, l}; };
  const Zone h_k_k = [](int h, int k) { return Vec3<int>{h, k, k}; };
  const Zone h_k_h = [](int h, int k) { return Vec3<int>{h, k, h}; };
  const Zone h_k_mk = [](int h, int k) { return Vec3<int>{h, k, -k}; };
  const Zone mh_k_h = [](int h, int k) { return Vec3<int>{-h, k, h}; };
  const Rule first_odd = [](int a, int) { return odd(a); };
  const Rule second_odd = [](int, int b) { return odd(b); };
  const Rule sum_odd = [](int a, int b) { return odd(a + b); };
  const Rule sum_not_4n = [](int a, int b) { return not_multiple(a + b, 4); };
  const Rule twice_first_plus_second_not_4n = [](int a, int b) { return not_multiple(2 * a + b, 4); };
  const Rule twice_second_plus_first_not_4n = [](int a, int b) { return not_multiple(2 * b + a, 4); };
  const unsigned motc = mono | ortho | tetra | cubic, oc = ortho | cubic, tc = tetra | cubic;
  const std::vector<Zonal_Condition> conditions{
      {7, zero_k_l, first_odd, motc},   {8, zero_k_l, second_odd, motc},   {9, zero_k_l, sum_odd, motc},
      {10, zero_k_l, sum_not_4n, oc},   {11, h_zero_l, first_odd, motc},   {12, h_zero_l, second_odd, motc},
      {13, h_zero_l, sum_odd, motc},    {14, h_zero_l, sum_not_4n, oc},    {15, h_k_zero, first_odd, motc},
      {16, h_k_zero, second_odd, motc}, {17, h_k_zero, sum_odd, motc},     {18, h_k_zero, sum_not_4n, oc},
      {19, h_mh_l, second_odd, hex_family}, {20, zero_k_l, second_odd, hex_family},
      {21, h_zero_l, second_odd, hex_family}, {22, h_h_l, second_odd, hex_family},
      {23, m2h_h_l, second_odd, hex_family}, {24, h_m2h_l, second_odd, hex_family},
      {25, h_h_l, second_odd, every},   {26, h_k_k, first_odd, every},      {27, h_k_h, second_odd, every},
      {28, h_h_l, second_odd, tc},      {29, h_h_l, twice_first_plus_second_not_4n, tc},
      {30, h_mh_l, second_odd, tc},     {31, h_mh_l, twice_first_plus_second_not_4n, tc},
      {32, h_k_k, first_odd, cubic},    {33, h_k_k, twice_second_plus_first_not_4n, cubic},
      {34, h_k_mk, first_odd, cubic},   {35, h_k_mk, twice_second_plus_first_not_4n, cubic},
      {36, h_k_h, second_odd, cubic},   {37, h_k_h, twice_first_plus_second_not_4n, cubic},
      {38, mh_k_h, second_odd, cubic},  {39, mh_k_h, twice_first_plus_second_not_4n, cubic},
  };
  bool any = false;
  for (const Zonal_Condition& c : conditions) {
    if (!tested(spg, c.tested_for)) continue;
    if (holds(spg, zone_violators(c.zone, c.violates))) {
      lines.push_back(condition_line(c.number));
      any = true;
    }
  }
  if (!any) lines.push_back(fortran_io::list_record("     =====>>> no zonal reflection condition"));
  return lines;
}

struct Serial_Condition {
  int number;
  int axis;          // 0 (h 0 0), 1 (0 k 0), 2 (0 0 l)
  int modulus;       // violators: index not a multiple of it
  unsigned tested_for;
  std::vector<int> printed_with;   // conditions printed right after this one
  std::vector<int> printed_for_6m; // printed after it only in Laue class 6/m...
};

std::vector<std::string> screw_lines(const Group_Symmetry_Type& spg) {
  std::vector<std::string> lines;
  section_header(lines, " >>> Serial reflections conditions for screw axes:", 51);
  const unsigned motc = mono | ortho | tetra | cubic, moc = mono | ortho | cubic, tc = tetra | cubic;
  const std::vector<Serial_Condition> conditions{
      {40, 0, 2, motc, {}, {}},        {41, 0, 2, cubic, {}, {}},       {42, 0, 4, cubic, {43}, {}},
      {44, 1, 2, motc, {}, {}},        {45, 1, 2, cubic, {}, {}},       {46, 1, 4, cubic, {47}, {}},
      {48, 2, 2, moc, {}, {}},         {49, 2, 2, tc, {}, {}},          {50, 2, 4, tc, {51}, {}},
      {52, 2, 2, hex_family, {}, {}},  {53, 2, 3, hex_family, {54}, {55, 56}},
      {57, 2, 6, hex_family | laue_6m, {58}, {}},
  };
  const bool class_6m = spg.Laue_Class.substr(0, 3) == "6/m";
  bool any = false;
  for (const Serial_Condition& c : conditions) {
    if (!tested(spg, c.tested_for)) continue;
    std::vector<Vec3<int>> v;
    for (int n = -index_range; n <= index_range; ++n) {
      if (n == 0 || !not_multiple(n, c.modulus)) continue;
      Vec3<int> h{0, 0, 0};
      h[static_cast<std::size_t>(c.axis)] = n;
      v.push_back(h);
    }
    if (!holds(spg, v)) continue;
    any = true;
    lines.push_back(condition_line(c.number));
    for (int p : c.printed_with) lines.push_back(condition_line(p));
    if (class_6m)
      for (int p : c.printed_for_6m) lines.push_back(condition_line(p));
  }
  if (!any) lines.push_back(fortran_io::list_record("     =====>>> no serial reflection condition"));
  return lines;
}

void ensure_texts() {
  if (!Cond_Texts_Set) {
    init_ref_cond();
    Cond_Texts_Set = true;
  }
}

void write_lines(int lun, const std::vector<std::string>& lines) {
  for (const std::string& line : lines) fortran_io::write_record(lun, line);
}

std::vector<std::string> report_lines(const Group_Symmetry_Type& spg) {
  std::vector<std::string> all = integral_lines(spg);
  for (auto part : {glide_lines(spg), screw_lines(spg)}) all.insert(all.end(), part.begin(), part.end());
  return all;
}

}  // namespace

void init_ref_cond() {
  for (std::size_t i = 0; i < Integral_Cond_Text.size(); ++i)
    Integral_Cond_Text[i] = text::pad_to(condition_texts[i], cond_text_width);
  for (std::size_t i = 0; i < Glide_Cond_Text.size(); ++i)
    Glide_Cond_Text[i] = text::pad_to(condition_texts[6 + i], cond_text_width);
  for (std::size_t i = 0; i < Screw_Cond_Text.size(); ++i)
    Screw_Cond_Text[i] = text::pad_to(condition_texts[39 + i], cond_text_width);
}

void search_extinctions_iunit(const Group_Symmetry_Type& spg, std::optional<int> lun) {
  ensure_texts();
  integral_conditions(spg, lun);
  glide_planes_conditions(spg, lun);
  screw_axis_conditions(spg, lun);
}

void search_extinctions_file(const Group_Symmetry_Type& spg, int& n_lines, std::vector<std::string>& lines) {
  n_lines = 0;
  for (std::string& line : lines) line.clear();
  ensure_texts();
  const std::vector<std::string> report = report_lines(spg);
  if (lines.size() < report.size()) lines.resize(report.size());
  for (const std::string& line : report) {
    lines[static_cast<std::size_t>(n_lines)] = std::string(text::trimmed(std::string_view(line).substr(0, 132)));
    ++n_lines;
  }
}

void integral_conditions(const Group_Symmetry_Type& spg, std::optional<int> lun) {
  const std::vector<std::string> lines = integral_lines(spg);
  if (lun) write_lines(*lun, lines);
}

void glide_planes_conditions(const Group_Symmetry_Type& spg, std::optional<int> lun) {
  const std::vector<std::string> lines = glide_lines(spg);
  if (lun) write_lines(*lun, lines);
}

void screw_axis_conditions(const Group_Symmetry_Type& spg, std::optional<int> lun) {
  const std::vector<std::string> lines = screw_lines(spg);
  if (lun) write_lines(*lun, lines);
}

}  // namespace tlvr::reflections_utilities
