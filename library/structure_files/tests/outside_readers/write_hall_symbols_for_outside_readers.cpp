// Writes the Hall symbols the library gives groups in settings no table
// holds, for an outside reader to check that each symbol is read as the
// same group:
//     write_hall_symbols_for_outside_readers > symbols.txt
// The settings are those of the library's setting sweep (seeded random
// changes of basis and origin shifts of all 230 groups, group_settings.h):
// each group is closed from a few of its operators and moved by the change
// of setting, and every Hall symbol either gives is written. One line a
// symbol: the symbol, a bar, and the group's operators separated by ";".
#include <cstdio>
#include <random>
#include <string>

#include "group_settings.h"
#include "tlvr_crystallographic_symmetry.h"

namespace {

namespace cs = tlvr::crystallographic_symmetry;
namespace ts = tlvr::test_support;

void write_symbol(const cs::Group_Symmetry_Type& group) {
  if (!group.Hall_Symbol.empty()) std::printf("%s|%s\n", group.Hall_Symbol.c_str(), ts::operator_list(group).c_str());
}

}  // namespace

int main() {
  std::mt19937 random(218);
  const auto sweep = [&](unsigned seed, int count, bool shifts_only, bool twelfths) {
    for (const ts::Group_Setting& s : ts::random_settings(seed, count, shifts_only, twelfths)) {
      cs::Group_Symmetry_Type g;
      cs::set_spacegroup(std::to_string(s.number), g);
      const std::vector<std::string> generators = ts::random_generators(ts::operators_in_setting(g, s), random);
      cs::Group_Symmetry_Type closed, moved;
      cs::set_spacegroup(" ", closed, generators, static_cast<int>(generators.size()), "GEN");
      if (!cs::symm_error) write_symbol(closed);
      cs::similar_transf_sg(s.matrix(), s.origin(), g, moved, "IT");
      write_symbol(moved);
    }
  };
  sweep(2024, 300, false, true);
  sweep(2025, 230, false, false);
  sweep(2026, 460, true, true);
  sweep(2027, 300, true, false);
  return 0;
}
