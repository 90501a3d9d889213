// Option 5 of the Space Groups menu: whether two sets of symmetry describe
// the same space group, generators against generators or against a group of
// the settings table.
#include <array>

#include "crystal_calculator_internal.h"
#include "tlvr_one_based.h"

namespace crystal_calculator {

using tlvr::at1;

namespace {

// Width of the typed text of the second group of comparison [2].
constexpr std::size_t table_group_text_width = 80;

void write_comparison_head() {
  const std::string rule = rule_line(3, 38);
  const std::array<std::string_view, 6> head = {"       Comparison of Two Space Groups", rule, " ", " ",
                                                " [1] Generators <-> Generators",
                                                " [2] Generators <-> International Tables"};
  write_screen_head(head);
}

// A group from one set of generators.
Answer group_of_set(const Generator_Entry_Texts& texts, cs::Group_Symmetry_Type& group) {
  Generator_Entry entry;
  const Answer answer = ask_generators(texts, entry);
  if (answer != Answer::given) return answer;
  return build_from_generators(entry, group) ? Answer::given : Answer::again;
}

// The second group of comparison [2], named by a number or a symbol of the
// settings table.
Answer group_of_table(cs::Group_Symmetry_Type& group) {
  const std::string text = ask(" Space Group SET2 (HM/Hall/Num): ", table_group_text_width);
  if (trimmed(text).empty()) return Answer::leave;
  const Table_Group named = table_group_of(su::left_adjusted(text));
  if (named.symbol.empty()) return Answer::again;  // nothing matched: the screen again, no message
  cs::set_spacegroup(named.symbol, group, {}, std::nullopt, named.mode);
  if (!cs::symm_error) return Answer::given;
  show_message_and_pause(cs::symm_error_text);
  return Answer::again;
}

}  // namespace

void Compare_Two_Groups() {
  while (true) {
    write_comparison_head();
    const std::string choice = ask(" OPTION: ", 1);
    if (choice == " ") return;
    if (choice != "1" && choice != "2") {
      write_free_line(" Wrong Option");
      continue;
    }
    cs::Group_Symmetry_Type first;
    cs::Group_Symmetry_Type second;
    write_free_line(" ");
    Answer answer = group_of_set(set_entry_texts[0], first);
    if (answer == Answer::leave) return;
    if (answer == Answer::again) continue;
    write_free_line(" ");
    answer = choice == "1" ? group_of_set(set_entry_texts[1], second) : group_of_table(second);
    if (answer == Answer::leave) return;
    if (answer == Answer::again) continue;
    write_free_line(" ");
    write_free_line(cs::spgr_equal(first, second) ? "  These Space Groups are EQUAL" : "  These Space Groups are NOT EQUAL");
    write_free_line(" ");
    pause();
  }
}

Table_Group table_group_of(std::string_view text) {
  if (st::spgr_info.empty()) st::set_spgr_info();
  // Room for every number the text can hold, so that the count tells one
  // number from several.
  std::array<float, table_group_text_width / 2> value{};
  std::array<int, table_group_text_width / 2> integer{};
  int count = 0;
  su::getnum(text, value, integer, count);
  if (count == 1) {
    const int row = st::first_row_of_number(integer[0]);
    if (row == 0) return {};
    return {at1(st::spgr_info, row).hm_symbol, "HMS"};
  }
  if (const int row = st::first_row_of_hm_symbol(tlvr::text::cut_to(text, st::hm_symbol_width)); row != 0) {
    const st::Setting_Row_Type& setting = at1(st::spgr_info, row);
    if (setting.hm_symbol.find(':') != std::string::npos) return {setting.hall_symbol, "HAL"};
    return {setting.hm_symbol, "HMS"};
  }
  if (const int row = st::first_row_of_hall_symbol(tlvr::text::cut_to(text, st::hall_symbol_width)); row != 0)
    return {at1(st::spgr_info, row).hall_symbol, "HAL"};
  return {};
}

}  // namespace crystal_calculator
