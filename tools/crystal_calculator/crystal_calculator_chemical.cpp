// The Chemical Information menu and its table of the elements: name,
// symbol, atomic number, weight, radii and oxidation states of an element
// chosen by its symbol or its atomic number.
#include <array>

#include "crystal_calculator_internal.h"
#include "tlvr_one_based.h"
#include "tlvr_scattering_chemistry.h"

namespace crystal_calculator {

namespace sc = tlvr::scattering_chemistry;

namespace {

// Half of this width, 10, is the room element_of gives to the numbers of an answer, as each needs
// a character and a separator.
constexpr std::size_t element_answer_width = 20;
constexpr std::size_t oxidation_text_width = 20;

constexpr auto chemical_menu_lines = std::to_array<std::string_view>({
    " ",           "", " ", "            Chemical Information ", "        ============================", " ", " ",
    " [0] Back...", " ", " [1] International Table",       " "});

// The seven lines of an element; the number layouts differ by the way it
// was chosen.
void write_element(const sc::Element_Row_Type& element, bool by_symbol) {
  write_line(fio::fmt("(5X,A,A)", "            Name: ", pad_to(element.name, sc::element_name_width)));
  write_line(fio::fmt("(5X,A,A)", "          Symbol: ", pad_to(element.symbol, sc::element_symbol_width)));
  write_line(fio::fmt("(5X,A,I3)", "   Atomic Number: ", element.atomic_number));
  // The same weight of 55.847 is written as " 55.8470" after a symbol and as "  55.84700" after an
  // atomic number.
  write_line(fio::fmt(by_symbol ? "(5X,A,F8.4)" : "(5X,A,F10.5)", "   Atomic Weight: ", element.atomic_weight));
  // The 2X of the first layout moves the radii two columns to the right when the element was
  // chosen by symbol.
  const std::string_view radius_format = by_symbol ? "(5X,A,2X,F6.3)" : "(5X,A,F6.3)";
  write_line(fio::fmt(radius_format, " Covalent Radius: ", element.covalent_radius));
  write_line(fio::fmt(radius_format, "    Waals Radius: ", element.van_der_waals_radius));
  write_line(fio::fmt("(5X,A,A)", "Oxidation States: ", oxidation_state_text(element.oxidation_states)));
}

}  // namespace

void Chemical_Menu() {
  static constexpr std::array<Menu_Choice, 1> choices = {{{"1", Element_Table}}};
  run_menu(chemical_menu_lines, choices);
}

// Counts the non-zero states and then writes that many entries from the front, so the table must
// hold its non-zero states first and fill up with zeros. For {2, 3, 0, 0, 0} the count is 2 and
// the text is "  2  3" padded to 20 characters. Five states take 15 columns, which fits.
std::string oxidation_state_text(const std::array<int, 5>& states) {
  int k = 0;
  for (int state : states) k += state != 0 ? 1 : 0;
  std::string text;
  for (int i = 0; i < k; ++i) text = std::string(trimmed(text)) + fio::fmt("(I3)", states[static_cast<std::size_t>(i)]);
  return pad_to(text, oxidation_text_width);
}

// Reads the answer as numbers first and turns to the symbol only when it does not hold exactly
// one. The table must have been filled before the call, which Element_Table does on entry.
Element_Choice element_of(std::string_view answer) {
  std::array<float, element_answer_width / 2> values{};
  std::array<int, element_answer_width / 2> integers{};
  int count = 0;
  su::getnum(answer, values, integers, count);
  const auto& table = sc::element_table;
  if (count == 1) {
    for (std::size_t k = 0; k < table.size(); ++k)
      if (table[k].atomic_number == integers[0]) return {tlvr::one_based(k), false};
    // A single number without a matching row ends the search here; it is not tried as a symbol.
    return {0, false};
  }
  // Upper case and padding to two characters make the comparison exact: "fe" becomes "FE", and "c"
  // becomes "C ", which cannot match a two-letter symbol beginning with C. Anything after the
  // second character is ignored.
  const std::string symbol = pad_to(su::u_case(answer.substr(0, std::min<std::size_t>(2, answer.size()))), 2);
  for (std::size_t k = 0; k < table.size(); ++k)
    if (pad_to(table[k].symbol, 2) == symbol) return {tlvr::one_based(k), true};
  return {0, true};
}

void Element_Table() {
  sc::fill_element_table();
  const std::string rule = rule_line(1, 36);
  const std::array<std::string_view, 2> head = {"     International Chemical Table ", rule};
  while (true) {
    write_screen_head(head);
    // Left-adjusting matters because element_of takes the first two characters as the symbol; a
    // typed "  Fe" would otherwise be looked up as blanks.
    const std::string answer =
        su::left_adjusted(ask(" => Enter chemical symbol or atomic number of the Element: ", element_answer_width));
    if (trimmed(answer).empty()) return;
    // Row 0 means nothing was found. The condition below tests it before calling at1, whose rows
    // count from 1.
    const Element_Choice choice = element_of(answer);
    // Rows without a name (KU, HA) hold no data of an element either.
    if (choice.row == 0 || trimmed(tlvr::at1(sc::element_table, choice.row).name).empty()) {
      write_line(" ");
      write_line(" => No element of the table is known by '" + std::string(trimmed(answer)) +
                 "': give its chemical symbol or its atomic number (1 to 103)");
      write_line(" ");
      pause();
      continue;
    }
    write_line(" ");
    write_line(" ");
    write_element(tlvr::at1(sc::element_table, choice.row), choice.by_symbol);
    write_line(" ");
    write_line(" ");
    pause();
  }
}

}  // namespace crystal_calculator
