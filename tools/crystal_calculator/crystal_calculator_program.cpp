// The principal menu of the calculator and the submenus it hands each
// choice to.
#include <array>

#include "crystal_calculator.h"

namespace crystal_calculator {

namespace {

// The keys must agree with the bracketed numbers in `principal_menu_lines`, so a new submenu needs
// an entry in both. [0] has no entry here.
constexpr std::array<Menu_Choice, 5> principal_choices = {{{"1", Space_Groups_Menu},
                                                           {"2", Reflections_Menu},
                                                           {"3", Atomistics_Menu},
                                                           {"4", Chemical_Menu},
                                                           {"5", Geometry_Menu}}};

constexpr auto principal_menu_lines = std::to_array<std::string_view>({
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
    " "});

}  // namespace

// Returns 0 once the menu loop has ended. The closing pause comes before the screen is cleared, so
// its text can be read, and the flush comes last to push out what is still buffered for the
// screen.
int Crystal_Calculator_Main() {
  run_menu(principal_menu_lines, principal_choices);
  pause(close_text);
  clear_screen();
  tlvr::fortran_io::flush_unit(screen_unit);
  return 0;
}

}  // namespace crystal_calculator
