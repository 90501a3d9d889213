// Option 9 of the Space Groups menu: a group from a line of generators,
// shown in the standard setting and then in a setting the user gives.
#include <array>

#include "crystal_calculator_internal.h"
#include "tlvr_one_based.h"

namespace crystal_calculator {

using tlvr::text::cut_to;

namespace {

constexpr std::size_t generator_line_width = 200;
constexpr std::size_t setting_text_width = 90;
// This must be written without blanks, because it is compared with the user's text after packing.
constexpr std::string_view identity_setting = "a,b,c;0,0,0";

void write_nonstandard_head() {
  const std::string rule = rule_line(1, 74);
  const std::array<std::string_view, 4> head = {
      "                Generation of Non-standard Space Groups     ",
      "     Provided generators should be in string form separated by ';' and",
      " Tranformations in form: m1a+m2b+m3c, m4a+m5b+m6c, m7a+m8b+m9c ; t1,t2,t3", rule};
  write_screen_head(head, 18);
}

// The transformed group: its setting, its centring vectors and every
// operator with its symbol.
void write_transformed_group(const cs::Real_Operator_Group_Type& transformed) {
  write_line(" => Setting: " + std::string(trimmed(transformed.Setting_Type)));
  // The first entry is passed over and the numbers shown are one lower, so entry 2 appears as # 1.
  // The second bound keeps at1 inside the vector should Num_Latt exceed what is stored.
  for (int k = 2; k <= transformed.Num_Latt && k <= static_cast<int>(transformed.Latt_trans.size()); ++k) {
    const std::string vector = su::frac_trans_2dig(tlvr::at1(transformed.Latt_trans, k));
    write_line(fio::fmt("(A,I3,A,A)", "   Lattice centring vector # ", k - 1, "   ", trimmed(vector)));
  }
  for (int j = 1; j <= transformed.Multiplicity && j <= static_cast<int>(transformed.SymopSymb.size()); ++j) {
    const std::string& op_text = tlvr::at1(transformed.SymopSymb, j);
    bool valid = false;
    std::string symbol;
    cs::check_generator(op_text, valid, symbol);
    // The symbol is worked out only for an operator check_generator accepts; otherwise the line
    // shows whatever that call left in symbol.
    if (valid) symbol = cs::symmetry_symbol_xyz(op_text);
    write_line(nonstandard_operator_line(j, op_text, symbol));
  }
}

}  // namespace

// Any error goes back to the generator line, even one in the setting, so the group is then built
// anew. One completed group, transformed or not, ends the option.
void Nonstandard_Group_From_Generators() {
  while (true) {
    write_nonstandard_head();
    const std::string line = ask(" Give the string with generators: ", generator_line_width);
    if (trimmed(line).empty()) return;
    // Left-adjusting first keeps leading blanks from using up the first generator's limited width.
    const std::vector<std::string> generators = split_generator_line(su::left_adjusted(line));
    cs::Group_Symmetry_Type group;
    cs::set_spacegroup("  ", group, generators, static_cast<int>(generators.size()), "GEN");
    if (cs::symm_error) {
      show_message_and_pause(cs::symm_error_text);
      continue;
    }
    cs::write_spacegroup(group, screen_unit, true);
    pause();

    std::string setting = ask(" Give the string with setting transformation: ", setting_text_width);
    // A blank answer stands for the identity, which the test below then recognises.
    if (trimmed(setting).empty()) setting = identity_setting;
    setting = std::string(trimmed(su::pack_string(setting)));
    // The group is already on the screen in this setting, so there is nothing to transform.
    if (setting == identity_setting) {
      pause();
      return;
    }
    cs::Mat3<float> matrix{};
    cs::Vec3<float> origin{};
    su::get_transf(setting, matrix, origin);
    if (su::string_error) {
      show_message_and_pause(su::string_error_message);
      continue;
    }
    cs::Real_Operator_Group_Type transformed;
    cs::setting_change_nonconv(matrix, origin, group, transformed);
    if (cs::symm_error) {
      show_message_and_pause(cs::symm_error_text);
      continue;
    }
    write_transformed_group(transformed);
    pause();
    return;
  }
}

// "-x,-y,z;x,-y,-z" gives two generators. An empty piece before a semicolon is kept as an entry of
// its own, while a blank piece after the last one is dropped, so a closing semicolon adds nothing.
// Once max_generators is reached, the rest of the line is ignored.
std::vector<std::string> split_generator_line(std::string_view line) {
  std::vector<std::string> generators;
  std::string_view rest = line;
  while (static_cast<int>(generators.size()) < max_generators) {
    const std::size_t semicolon = rest.find(';');
    if (semicolon == std::string_view::npos) {
      if (!trimmed(rest).empty()) generators.push_back(cut_to(rest, nonstandard_generator_width));
      break;
    }
    generators.push_back(cut_to(rest.substr(0, semicolon), nonstandard_generator_width));
    // The extra 1 steps over the semicolon itself; without it the next search would stop at the
    // same place.
    rest.remove_prefix(semicolon + 1);
  }
  return generators;
}

// The tab stops fix the columns: the number and colon end in column 11, as in "SymmOp   5:", the
// operator starts in column 14 and the symbol's label in column 62.
std::string nonstandard_operator_line(int j, std::string_view op_text, std::string_view symbol) {
  return fio::fmt("(A,I4,A,T14,A,T62,A,A)", "SymmOp", j, ":", pad_to(op_text, cs::symop_symb_width), "Symbol: ",
                  trimmed(symbol));
}

}  // namespace crystal_calculator
