// Options 1 and 6 of the Space Groups menu: the complete report of a group,
// and its Laue class and point group as stored and as derived again.
#include <array>

#include "crystal_calculator_internal.h"

namespace crystal_calculator {

void Space_Group_Information() {
  const std::string rule = rule_line(3, 66);
  const std::array<std::string_view, 2> head = {"     Space Groups Information (Complete information on the Screen)", rule};
  while (true) {
    write_screen_head(head, 19);
    // The group is declared inside the loop, so each pass starts from a fresh one and nothing of
    // the previous report carries over.
    cs::Group_Symmetry_Type group;
    const Answer answer = ask_space_group(group);
    if (answer == Answer::leave) return;
    if (answer == Answer::again) continue;
    cs::write_spacegroup(group, screen_unit, true);
    write_free_line(" ");
    pause();
  }
}

void Laue_Class_And_Point_Group() {
  const std::string rule = rule_line(1, 55);
  const std::array<std::string_view, 2> head = {"     Determination of the Laue class and Point Group ", rule};
  while (true) {
    write_screen_head(head);
    cs::Group_Symmetry_Type group;
    const Answer answer = ask_space_group(group);
    if (answer == Answer::leave) return;
    if (answer == Answer::again) continue;
    std::string laue;
    std::string point_group;
    // The class and point group are derived into separate strings, leaving the stored ones in
    // group untouched for the comparison.
    cs::get_laue_pg(group, laue, point_group);
    write_line(" ");
    write_line(" ");
    write_line("             Table                       Calculated");
    write_line("    Laue Group   Point Group       Laue Group   Point Group");
    write_line(rule_line(3, 57));
    // On failure the error text takes the place of the result row, under headings that are already
    // written.
    if (cs::symm_error)
      write_line(trimmed(cs::symm_error_text));
    else
      write_line(laue_result_line(group.Laue_Class, group.Point_Group, laue, point_group));
    write_free_line(" ");
    pause();
  }
}

// Padding every symbol to 5 characters keeps the columns fixed whatever the symbol's length: the
// table's pair starts in columns 7 and 22, the calculated pair in columns 40 and 55. A symbol such
// as "m-3" is filled up with two blanks.
std::string laue_result_line(std::string_view table_laue, std::string_view table_pg, std::string_view laue,
                             std::string_view pg) {
  return fio::fmt("(6X,A,10X,A,13X,A,10X,A)", pad_to(table_laue, 5), pad_to(table_pg, 5), pad_to(laue, 5),
                  pad_to(pg, 5));
}

}  // namespace crystal_calculator
