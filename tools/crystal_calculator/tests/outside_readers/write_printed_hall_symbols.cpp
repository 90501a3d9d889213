// Writes every Hall symbol the calculator prints, by every option that
// prints one, with the operators of the group it was printed for, for an
// outside reader to check that each symbol is read as that group
// (library/structure_files/tests/outside_readers/check_hall_symbols.py):
//   - option 1 for every setting of the table, by its symbol, and for every
//     group by its number;
//   - option 4 on the table's generators of each group, on the operators
//     option 10 prints for each group moved to drawn bases and origins, and
//     on screw axes along a and b; the operators are those option 3 builds
//     from the same generators;
//   - option 10 itself, for each group in those drawn settings;
//   - options 3 and 9 on the table's generators of each group.
// One line a symbol: the symbol, a bar, and the operators separated by ";".
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "crystal_calculator_testing.h"
#include "tlvr_fixed_text.h"
#include "tlvr_symmetry_tables.h"

namespace {

using namespace crystal_calculator_testing;
namespace cc = crystal_calculator;
namespace cs = tlvr::crystallographic_symmetry;

void write_symbol(const std::string& symbol, const std::vector<std::string>& ops) {
  if (symbol.empty() || ops.empty()) return;
  std::string list;
  for (const std::string& op : ops) list += (list.empty() ? "" : ";") + op;
  std::printf("%s|%s\n", symbol.c_str(), list.c_str());
}

// A report of option 1, 3, 9 or 10: its Hall symbol and its operators.
void write_report(const std::string& report) { write_symbol(printed_after(report, hall_label), printed_operators(report)); }

// Option 4 on typed generators, with the operators option 3 builds.
void write_derived(const std::vector<std::string>& generators) {
  std::vector<std::string> answers = {"n", std::to_string(generators.size())};
  answers.insert(answers.end(), generators.begin(), generators.end());
  answers.push_back("");
  const std::string hall = printed_after(run_dialogue(cc::Hall_Symbol_From_Generators, answers), calculated_label);
  write_symbol(hall, printed_operators(run_dialogue(cc::Group_From_Generators, answers)));
}

}  // namespace

int main() {
  cs::Group_Symmetry_Type first;
  cs::set_spacegroup("P 1", first);
  for (const auto& row : tlvr::symmetry_tables::spgr_info)
    write_report(run_dialogue(cc::Space_Group_Information, {std::string(tlvr::text::trimmed(row.hm_symbol)), "", ""}));
  for (int number = 1; number <= 230; ++number) {
    const std::string n = std::to_string(number);
    write_report(run_dialogue(cc::Space_Group_Information, {n, "", ""}));
    const std::vector<std::string> table = {"y", n, ""};
    write_symbol(printed_after(run_dialogue(cc::Hall_Symbol_From_Generators, table), calculated_label),
                 printed_operators(run_dialogue(cc::Group_From_Generators, table)));
    write_report(run_dialogue(cc::Group_From_Generators, table));
    std::string generators(130, ' ');
    tlvr::symmetry_tables::get_generators(n, generators);
    write_report(run_dialogue(cc::Nonstandard_Group_From_Generators, {std::string(tlvr::text::trimmed(generators)), "", ""}));
  }
  // Screw axes along a and b, which the symbol writes with their axes.
  for (const char* screw : {"x+1/3,-z,y-z", "x+2/3,-z,y-z", "-x+z,y+1/3,-x", "x+1/4,-z,y", "x+3/4,-z,y",
                            "z,y+1/4,-x", "z,y+3/4,-x", "x+1/6,y-z,y", "x+5/6,y-z,y", "z,y+1/3,-x+z", "z,y+1/2,-x+z"})
    write_derived({screw});
  // Each group moved to drawn settings by option 10, and its printed
  // operators given to option 4 as generators.
  std::uint32_t seed = 2031u;
  for (int draw = 0; draw < 460; ++draw) {
    const int number = draw / 2 + 1;
    const Drawn_Setting s = drawn_setting(seed, draw % 2 == 1);
    const std::string moved = moved_by_option_10(number, s);
    write_report(moved);
    const std::vector<std::string> generators = generators_of(printed_operators(moved));
    if (!generators.empty() && generators.size() <= 10) write_derived(generators);
  }
  return 0;
}
