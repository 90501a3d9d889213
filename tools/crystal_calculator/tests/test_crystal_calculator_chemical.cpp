// The table of the elements: an element by its symbol or its atomic number,
// the two layouts of its block, and answers that name no element.
#include <gtest/gtest.h>

#include "crystal_calculator_testing.h"
#include "tlvr_fixed_text.h"

namespace {

using namespace crystal_calculator_testing;
namespace cc = crystal_calculator;

// The element block of a run, "" when none was shown.
std::string block_of(const std::string& out) {
  const std::size_t at = out.find("            Name: ");
  if (at == std::string::npos) return "";
  const std::size_t start = out.rfind('\n', at) + 1;
  const std::size_t end = out.find("Oxidation States: ", at);
  return out.substr(start, out.find('\n', end) - start + 1);
}

TEST(ElementTable, IronBySymbolAndByNumber) {
  // Iron: atomic weight 55.847, covalent radius 1.17, van der Waals radius
  // 2.44, oxidation states 2 and 3.
  const std::string by_symbol =
      "                 Name: Iron        \n"
      "               Symbol: FE\n"
      "        Atomic Number:  26\n"
      "        Atomic Weight:  55.8470\n"
      "      Covalent Radius:    1.170\n"
      "         Waals Radius:    2.440\n"
      "     Oxidation States:   2  3              \n";
  for (const std::string answer : {"fe", "FE", "Fe", " Fe", "Fe 26"})
    EXPECT_EQ(block_of(run_dialogue(cc::Element_Table, {answer, "", ""})), by_symbol) << answer;
  const std::string by_number =
      "                 Name: Iron        \n"
      "               Symbol: FE\n"
      "        Atomic Number:  26\n"
      "        Atomic Weight:   55.84700\n"
      "      Covalent Radius:  1.170\n"
      "         Waals Radius:  2.440\n"
      "     Oxidation States:   2  3              \n";
  EXPECT_EQ(block_of(run_dialogue(cc::Element_Table, {"26", "", ""})), by_number);
}

TEST(ElementTable, WhichElementAnAnswerNames) {
  struct Case {
    std::string answer;
    std::string name;  // "" for none
  };
  // KU (104) and HA (105) are rows of the table without an element's name
  // or data: no element is known by them.
  const Case cases[] = {{"1", "Hydrogen"}, {"D", "Deuterium"}, {"Iron", "Iridium"}, {"Carbon", "Calcium"},
                        {"26 8", ""},      {"0", ""},          {"200", ""},        {"Xx", ""},
                        {"999", ""},       {"-3", ""},         {"104", ""},        {"ku", ""}};
  for (const Case& c : cases) {
    const std::string out = run_dialogue(cc::Element_Table, {c.answer, "", ""});
    const std::string block = block_of(out);
    if (c.name.empty()) {
      EXPECT_EQ(block, "") << c.answer;
      EXPECT_NE(out.find(" => No element of the table is known by '" + std::string(tlvr::text::stripped(c.answer)) +
                         "': give its chemical symbol or its atomic number (1 to 103)\n"),
                std::string::npos)
          << c.answer << out;
    } else {
      EXPECT_NE(block.find("Name: " + c.name), std::string::npos) << c.answer << out;
    }
  }
}

TEST(ElementTable, OxidationStateText) {
  EXPECT_EQ(cc::oxidation_state_text({2, 3, 0, 0, 0}), tlvr::text::pad_to("  2  3", 20));
  EXPECT_EQ(cc::oxidation_state_text({-1, 0, 0, 0, 0}), tlvr::text::pad_to(" -1", 20));
  EXPECT_EQ(cc::oxidation_state_text({0, 0, 0, 0, 0}), std::string(20, ' '));
  // The first k states, k the number of non-zero ones, whatever they are.
  EXPECT_EQ(cc::oxidation_state_text({2, 0, 4, 0, 0}), tlvr::text::pad_to("  2  0", 20));
}

}  // namespace
