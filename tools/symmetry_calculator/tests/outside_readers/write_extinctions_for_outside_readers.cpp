// Prints symmetry_calculator's "Systematic Extinctions" report of groups as
// the form builds them, for an outside reader to check against its own
// absences (check_extinctions.py): every setting of the table typed by its
// Hermann-Mauguin symbol, every group typed by its number, and groups moved
// to settings of the user's. Each case is written as
//
//   CASE <what was typed>|<setting>|<Hall symbol of the group as typed>
//   <the report's lines>
//   END
#include <iostream>
#include <string>
#include <vector>

#include "symmetry_calculator.h"
#include "tlvr_fixed_text.h"
#include "tlvr_symmetry_tables.h"

namespace {

namespace sc = tlvr::symmetry_calculator;
namespace cs = tlvr::crystallographic_symmetry;

// Groups in settings of the user's: axes permuted (a six-fold along a or b,
// a four-fold along a), origins moved, cells centred otherwise and
// monoclinic cells chosen otherwise.
const std::vector<std::pair<std::string, std::string>> moved_groups = {
    {"F d d 2", "c,a,b;1/8,1/8,0"},        {"F d d 2", "b,c,a;0,0,0"},
    {"R -3 m", "a,b,c;0,0,1/2"},           {"R -3 c", "a,b,c;1/3,2/3,1/6"},
    {"P 61 2 2", "b,c,a;0,0,0"},           {"P 61 2 2", "b,c,a;1/8,0,1/3"},
    {"P 41", "b,c,a;0,0,0"},               {"P 31", "c,a,b;0,0,0"},
    {"P 63", "b,c,a;0,0,0"},               {"P 63/m m c", "c,a,b;0,0,0"},
    {"P -3 c 1", "b,c,a;0,0,0"},           {"P 31 2 1", "b,c,a;0,0,0"},
    {"P 62 2 2", "c,a,b;0,0,1/4"},         {"R 3 c", "a,b,c;0,0,1/4"},
    {"P 1 21/c 1", "c,a,b;0,0,0"},         {"P 1 21/c 1", "a,b,c;1/4,1/4,0"},
    {"P 1 21/c 1", "-a-c,b,a;0,0,0"},      {"C 1 2/c 1", "-a-c,b,a;0,0,0"},
    {"C 1 2/c 1", "a,b,c;1/4,1/4,0"},      {"P 21 21 21", "b,c,a;1/3,0,0"},
    {"P n m a", "b,c,a;0,0,0"},            {"P b c a", "c,a,b;1/2,0,0"},
    {"C m c e", "b,c,a;0,0,0"},            {"A b a 2", "b,c,a;0,0,0"},
    {"F d d d", "a,b,c;1/8,1/8,1/8"},      {"I 41/a m d", "c,a,b;0,0,0"},
    {"I 41/a m d", "a,b,c;0,1/4,1/8"},     {"P 42/n b c", "b,c,a;0,0,0"},
    {"P 4 21 2", "a-b,a+b,c;0,0,0"},       {"P 4/n c c", "a+b,-a+b,c;0,0,0"},
    {"I 4 c m", "b,c,a;0,0,0"},            {"I -4 2 d", "c,a,b;1/4,0,0"},
    {"P 43 3 2", "a,b,c;1/4,0,0"},         {"I a -3 d", "a,b,c;1/8,1/8,1/8"},
    {"F d -3 m", "a,b,c;1/8,1/8,1/8"},     {"P 42 3 2", "b,c,a;1/2,0,0"},
};

void print_case(const std::string& typed, std::string setting) {
  sc::Group_Symmetry_Type group;
  bool built = false;
  if (sc::Box_Message box = sc::build_from_symbol(typed, group, built); box || !built) {
    std::cout << "REFUSED " << typed << ": " << box.text << "\n";
    return;
  }
  const std::string hall(tlvr::text::stripped(group.Hall_Symbol));
  const std::string asked = setting;
  if (sc::Box_Message box = sc::apply_setting(setting, group)) {
    std::cout << "REFUSED " << typed << " in " << asked << ": " << box.text << "\n";
    return;
  }
  std::cout << "CASE " << typed << "|" << asked << "|" << hall << "\n";
  for (const std::string& line : sc::extinction_lines(group)) std::cout << line << "\n";
  std::cout << "END\n";
}

}  // namespace

int main() {
  cs::Group_Symmetry_Type first;
  cs::set_spacegroup("P 1", first);
  const std::string standard(sc::standard_setting);
  for (int number = 1; number <= 230; ++number) print_case(std::to_string(number), standard);
  for (const auto& row : tlvr::symmetry_tables::spgr_info)
    print_case(std::string(tlvr::text::stripped(row.hm_symbol)), standard);
  for (const auto& [typed, setting] : moved_groups) print_case(typed, setting);
  return 0;
}
