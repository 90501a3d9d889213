// The principal menu of the calculator and the submenus it hands each
// choice to.
#include <array>

#include "crystal_calculator.h"

namespace crystal_calculator {

namespace {

using Submenu = void (*)();

struct Principal_Choice {
  std::string_view answer;
  Submenu submenu;
};

void Reflections_Menu() { Unavailable_Menu("     Reflections Menu "); }
void Atomistics_Menu() { Unavailable_Menu("     Atomistics Calculations Menu "); }
void Chemical_Menu() { Unavailable_Menu("     Chemical Information Menu "); }
void Geometry_Menu() { Unavailable_Menu("     Geometry calculations Menu "); }

constexpr std::array<Principal_Choice, 5> principal_choices = {{{"1", Space_Groups_Menu},
                                                                {"2", Reflections_Menu},
                                                                {"3", Atomistics_Menu},
                                                                {"4", Chemical_Menu},
                                                                {"5", Geometry_Menu}}};

constexpr std::array<std::string_view, 15> principal_menu_lines = {
    " ",
    "",  // the title line
    " ",
    "     Principal Menu ",
    " ======================",
    " ",
    " ",
    " [0] Exit",
    " ",
    " [1] Space Groups",
    " [2] Reflections",
    " [3] Atomistics Calculations",
    " [4] Chemical Information",
    " [5] Geometry calculations",
    " "};

void write_principal_menu() {
  clear_screen();
  for (std::string_view line : principal_menu_lines) write_line(line.empty() ? title_line() : std::string(line));
}

}  // namespace

int Crystal_Calculator_Main() {
  while (true) {
    write_principal_menu();
    const std::string choice = menu_choice(ask(" OPTION: ", 2));
    if (choice.empty() || choice == "0") break;
    for (const Principal_Choice& c : principal_choices)
      if (choice == c.answer) c.submenu();
  }
  pause(close_text);
  clear_screen();
  tlvr::fortran_io::flush_unit(screen_unit);
  return 0;
}

void Unavailable_Menu(std::string_view heading) {
  const std::array<std::string_view, 2> head = {heading, " => This menu is not available in this build of the program"};
  write_screen_head(head);
  pause();
}

}  // namespace crystal_calculator
