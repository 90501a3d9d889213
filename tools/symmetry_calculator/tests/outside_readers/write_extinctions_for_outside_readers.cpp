// Prints symmetry_calculator's "Systematic Extinctions" report of groups as
// the form builds them, for an outside reader to check against its own
// absences (check_extinctions.py): every setting of the table typed by its
// Hermann-Mauguin symbol, every group typed by its number, groups moved to
// settings of the user's, every group in the settings that double or triple
// one axis (a cell centred by a translation no lattice letter names), and
// every group built from its tabulated generators with a translation that is
// no lattice vector of its cell added. Each case is written as
//
//   CASE <what was typed>|<setting>|<Hall symbol of the group as typed>|<generators, ";"-separated>
//   <the report's lines>
//   END
//
// or, for a multiplied cell the form refuses, one line "SKIPPED ...".
//
// with the Hall symbol empty for a group of generators and the generators
// empty for a group of a symbol.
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

// The settings that double or triple one axis of the cell.
const std::vector<std::string> multiplied_cells = {"2a,b,c;0,0,0", "a,2b,c;0,0,0", "a,b,2c;0,0,0",
                                                   "3a,b,c;0,0,0", "a,3b,c;0,0,0", "a,b,3c;0,0,0"};
// The translations added to the tabulated generators.
const std::vector<std::string> added_translations = {"x+1/2,y,z", "x,y,z+1/3"};

// A setting that doubles or triples an axis the group's rotations turn into
// another one (a of a tetragonal cell) gives rotations that are not whole:
// the form refuses it, and the case is written as skipped.
void print_case(const std::string& typed, std::string setting, bool from_generators = false,
                bool setting_may_be_refused = false) {
  sc::Group_Symmetry_Type group;
  bool built = false;
  sc::Box_Message box = from_generators ? sc::build_from_generators(typed, group, built)
                                        : sc::build_from_symbol(typed, group, built);
  if (box || !built) {
    std::cout << "REFUSED " << typed << ": " << box.text << "\n";
    return;
  }
  const std::string hall(from_generators ? "" : tlvr::text::stripped(group.Hall_Symbol));
  const std::string asked = setting;
  if (sc::Box_Message box = sc::apply_setting(setting, group)) {
    std::cout << (setting_may_be_refused ? "SKIPPED " : "REFUSED ") << typed << " in " << asked << ": " << box.text
              << "\n";
    return;
  }
  std::cout << "CASE " << typed << "|" << asked << "|" << hall << "|" << (from_generators ? typed : "") << "\n";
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
  for (int number = 1; number <= 230; ++number)
    for (const std::string& setting : multiplied_cells) print_case(std::to_string(number), setting, false, true);
  for (int number = 1; number <= 230; ++number) {
    std::string generators(130, ' ');
    tlvr::symmetry_tables::get_generators(std::to_string(number), generators);
    const std::string tabulated(tlvr::text::stripped(generators));
    for (const std::string& added : added_translations)
      print_case(tabulated.empty() ? added : tabulated + ";" + added, standard, true);
  }
  return 0;
}
