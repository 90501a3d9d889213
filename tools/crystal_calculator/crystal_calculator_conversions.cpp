// Option 8 of the Space Groups menu: the operators of a group in the
// standard setting converted to four other tabulated notations.
#include <array>

#include "crystal_calculator_internal.h"

namespace crystal_calculator {

namespace {

// The notations in the order they are shown: Miller&Love, Kovalev, Zack, BC.
constexpr std::array<std::string_view, 4> notation_codes = {"ML", "KO", "ZA", "BC"};
constexpr std::size_t transformation_text_width = 35;

}  // namespace

void Convert_Operator_Notations() {
  st::set_spgr_info();
  const std::string rule = rule_line(1, 56);
  const std::array<std::string_view, 3> head = {"     Conversion of Symmetry Operators of Space Groups",
                                                "          ONLY CALCULATIONS ON SYMMETRY OPERATORS", rule};
  cs::Group_Symmetry_Type group;
  while (true) {
    write_screen_head(head);
    const Answer answer = ask_space_group(group);
    if (answer == Answer::leave) return;
    if (answer == Answer::given) break;
  }
  cs::write_spacegroup(group, screen_unit);
  write_free_line(" ");
  pause();
  for (std::string_view code : notation_codes) {
    write_free_line(" ");
    write_free_line(" IT -> " + std::string(code));
    // Every conversion starts again from the group as it was given.
    cs::Group_Symmetry_Type converted = group;
    std::string applied;
    std::string inverse;
    cs::setting_change_conv("IT", code, converted, applied, inverse);
    if (cs::symm_error) {
      write_line(trimmed(cs::symm_error_text));
    } else {
      write_free_line("            Applied Transformation: ", pad_to(applied, transformation_text_width));
      write_free_line(" Inverse of Applied Transformation: ", pad_to(inverse, transformation_text_width));
      cs::write_spacegroup(converted, screen_unit);
    }
    write_free_line(" ");
    pause();
  }
}

}  // namespace crystal_calculator
