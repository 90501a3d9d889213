// The Space Groups menu and the two ways its options ask for symmetry: the
// space-group question and the generator entry.
#include <array>

#include "crystal_calculator_internal.h"

namespace crystal_calculator {

namespace {

// The menu's lines: its head, then one label for each option in order.
constexpr auto space_groups_menu_lines = std::to_array<std::string_view>({
    "",  // the title line, with no blank line before it
    " ",
    "     Space Groups Menu ",
    " =========================",
    " ",
    " ",
    " [0] Back...",
    " ",
    " [ 1] Space Group Information (Complete information on the Screen)",
    " [ 2] List of the full list of Symmetry Operators (File/Screen)",
    " [ 3] Construct a Space Group from a set of Generators",
    " [ 4] Hall Symbol from a set of Generators",
    " [ 5] Comparison of Two Space Groups",
    " [ 6] Determination of the Laue class and Point Group",
    " [ 7] Determination of the Symbol for Symmetry Operators",
    " [ 8] Conversions: IT -> Kovalev, Miller&Love, Zack, etc...",
    " [ 9] Non-conventional space groups",
    " [10] Space Group in a new base and origin",
    " "});

// The keys carry no padding, so "1" belongs to the label "[ 1]". The label [0] has no entry here,
// which leaves going back to run_menu. A new option needs both a label above and an entry here, in
// the same order.
constexpr std::array<Menu_Choice, 10> space_group_options = {{
    {"1", Space_Group_Information},
    {"2", List_Symmetry_Operators},
    {"3", Group_From_Generators},
    {"4", Hall_Symbol_From_Generators},
    {"5", Compare_Two_Groups},
    {"6", Laue_Class_And_Point_Group},
    {"7", Symbols_Of_Operators},
    {"8", Convert_Operator_Notations},
    {"9", Nonstandard_Group_From_Generators},
    {"10", Group_In_New_Basis},
}};

// The generators of a standard group from the built-in table.
Answer generators_from_table(const Generator_Entry_Texts& texts, Generator_Entry& entry) {
  entry.symbol = ask(texts.symbol_question, texts.symbol_width);
  std::string list(generator_list_width, ' ');
  // The list goes in as a blank text of generator_list_width characters and comes back holding the
  // generators, separated by semicolons.
  st::get_generators(entry.symbol, list);
  // The error is looked at before the list is split, so a refused symbol leaves entry.generators
  // empty and the caller can ask again.
  if (st::tables_error) {
    write_line(" => " + pad_to(st::tables_error_text, 150));
    write_free_line(" ");
    pause();
    return Answer::again;
  }
  // The generators are kept in their padded form and then echoed, numbered from 1, so the user
  // sees what the table gave for the symbol.
  entry.generators = split_generator_list(list);
  for (std::size_t i = 0; i < entry.generators.size(); ++i)
    write_line(generator_line(static_cast<int>(i) + 1, entry.generators[i]));
  return Answer::given;
}

// Generators typed one by one.
Answer generators_typed(const Generator_Entry_Texts& texts, Generator_Entry& entry) {
  write_free_line(" ");
  int count = ask_count(texts.count_question);
  // A count of zero is the way out: no generator is asked for and the caller is told to leave.
  if (count == 0) return Answer::leave;
  // A larger count is cut to max_generators without a message, the same bound that
  // split_generator_list keeps for the table's list.
  if (count > max_generators) count = max_generators;
  for (int i = 1; i <= count; ++i)
    entry.generators.push_back(ask(" -> Give the generator number " + std::to_string(i) + ": ", generator_width));
  return Answer::given;
}

}  // namespace

void Space_Groups_Menu() {
  // The whole line is the answer: "10" is option 10, while "1 0" and "01"
  // name no option.
  run_menu(space_groups_menu_lines, space_group_options, true);
}

Answer ask_space_group(cs::Group_Symmetry_Type& group, std::size_t width, std::string_view prompt) {
  const std::string field = ask(prompt, width);
  // Blanks in front are moved to the end before trimming, so an indented answer reads like one
  // typed at the margin, and an answer of blanks alone becomes empty and means leave.
  const std::string text(trimmed(su::left_adjusted(field)));
  if (text.empty()) return Answer::leave;
  cs::set_spacegroup(text, group);
  if (cs::symm_error) {
    show_message_and_pause(cs::symm_error_text);
    return Answer::again;
  }
  return Answer::given;
}

// Only "Y" or "y" takes the generators from the table; another answer, a blank one included, leads
// to typing them.
Answer ask_generators(const Generator_Entry_Texts& texts, Generator_Entry& entry) {
  // The entry is cleared first because generators_typed only appends; without this, generators of
  // an earlier attempt would stay in the list.
  entry = Generator_Entry{};
  std::string yes_no = ask(texts.yes_no_question, 1);
  su::ucase(yes_no);
  if (yes_no == "Y") return generators_from_table(texts, entry);
  entry.symbol = std::string(texts.symbol_width, ' ');
  return generators_typed(texts, entry);
}

// Takes the text up to each semicolon as one generator: "x,y,z;-x,-y,z" gives two. An empty text
// gives one blank generator, and a semicolon at the end adds a blank one. Whatever follows the
// first max_generators items is dropped.
std::vector<std::string> split_generator_list(std::string_view list) {
  std::vector<std::string> generators;
  while (static_cast<int>(generators.size()) < max_generators) {
    const std::size_t semicolon = list.find(';');
    // Without a semicolon the position is npos, and substr then takes all the rest, so the last
    // generator needs no separator after it.
    generators.push_back(pad_to(list.substr(0, semicolon), generator_shown_width));
    if (semicolon == std::string_view::npos) break;
    list.remove_prefix(semicolon + 1);
  }
  return generators;
}

std::string generator_line(int i, std::string_view generator) {
  return fio::fmt("(A,I3,A,A)", "  => Generator #", i, ": ", shown_generator(generator));
}

// Builds the group from an entry filled by ask_generators, whichever way the generators came. On
// failure the message has already been shown when false is returned, so the caller need not report
// it.
bool build_from_generators(const Generator_Entry& entry, cs::Group_Symmetry_Type& group) {
  cs::set_spacegroup(trimmed(entry.symbol), group, entry.generators, static_cast<int>(entry.generators.size()), "GEN");
  if (!cs::symm_error) return true;
  show_message_and_pause(cs::symm_error_text);
  return false;
}

}  // namespace crystal_calculator
