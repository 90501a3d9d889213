// The Geometry menu and its current cell: the cell entered or shown, the
// zone axis of two planes, the cell in a new basis and the Cartesian frame
// of three Euler angles.
#include <algorithm>  // clamp
#include <array>
#include <cmath>  // fabs

#include "crystal_calculator_internal.h"
#include "tlvr_math_3d.h"
#include "tlvr_math_general.h"

namespace crystal_calculator {

namespace cm = tlvr::crystal_metrics;
namespace m3 = tlvr::math_3d;
namespace mg = tlvr::math_general;

namespace {

// A basis change whose determinant is below this gives no cell.
constexpr float singular_determinant = 1.0e-5f;

constexpr auto geometry_menu_lines = std::to_array<std::string_view>({
    " ",
    "",
    " ",
    "       Geometrical Calculations Menu ",
    "   ======================================",
    " ",
    " ",
    "  [0] Back...",
    "  ",
    "  [1] Enter unit cell parameters (or show current cell)",
    "  [2] Zone axis common to two planes",
    "  [3] Angle between two directions in direct space",
    "  [4] Angle between two directions in reciprocal space",
    "  [5] Angle between two directions one reciprocal space and the other in direct space",
    "  [6] Direction in direct space => unitary direction in reciprocal space",
    "  [7] Direction in reciprocal space => unitary direction in direct space",
    "  [8] Basis change matrix => get new unit cell parameters",
    "  [9] Zone axis: list of zone planes and angles,... special angles",
    " [10] Indexing edges of a trapezoidal plane",
    " [11] List of planes intersecting a given one at a particular Zone Axis",
    " [12] Get a new Cartesian system <u,v,w> entering Euler angles Chi, Phi, Theta",
    " "});

// The one entry "" marks where Cell_Menu writes title_line(); the entries " " are printed as they
// stand, so the two kinds of blank line cannot be swapped.
constexpr auto cell_menu_lines = std::to_array<std::string_view>({
    " ",
    "",
    " ",
    " [0] Back...",
    " ",
    " [1] Enter unit cell parameters ",
    " [2] Show current Cell type",
    " "});

// The cell entry of the cell submenu; false when its cell line is blank.
bool enter_cell() {
  // The answer field is one character wide, so only the first letter typed counts.
  const std::string choice =
      ask(" => Cartesian System choice (A-> x//a, C-> z//c), enter A or C: ", 1);
  const char c = choice[0];
  // Anything but A or C, a blank answer included, falls back to 'C', while a lower-case letter is
  // kept as typed. The choice is stored before the cell line is read, so it stays changed even
  // when that line is blank or the cell is refused.
  Cartesian_Choice = (c == 'A' || c == 'a' || c == 'C' || c == 'c') ? c : 'C';
  std::string line;
  // A blank line returns false, which makes Cell_Menu itself return; the error paths below return
  // true and so stay in the submenu.
  if (!ask_geometry_line(" => Enter a,b,c,alpha,beta,gamma: ", line)) return false;
  cs::Vec3<float> lengths{};
  cs::Vec3<float> angles{};
  // The six numbers fill the lengths first and then the angles: "5 5 5 90 90 120" gives lengths
  // (5, 5, 5) and angles (90, 90, 120).
  if (!read_values(line, lengths, angles)) {
    write_line(" -> Error in the unit cell parameters ... retry!");
    pause();
    return true;
  }
  // A cell the builder refuses leaves the previous cell and its flag.
  cm::Cell_Type cell;
  const std::string frame(1, Cartesian_Choice);
  cm::init_err_crys();
  cm::set_crystal_cell(lengths, angles, cell, frame);
  if (cm::crys_error) {
    write_line(trimmed(cm::crys_error_text));
  } else {
    // The cell and its flag change together and only after crys_error has been tested, because
    // require_cell looks at the flag alone and the other options then use Geometry_Cell without a
    // further check.
    Geometry_Cell = cell;
    Geometry_Cell_Given = true;
    cm::write_crystal_cell(Geometry_Cell, screen_unit);
  }
  end_of_result();
  return true;
}

// A line of three integers; false (after the message and pause) when it
// does not give them.
bool read_indices(std::string_view line, cs::Vec3<int>& h) {
  // The range is tested only once all three integers have been read, so h is never judged half
  // filled. Both failures end in the same message, and the caller starts its pass again.
  if (read_values(line, h) && indices_in_range(h)) return true;
  write_line(" -> Error in the indices ... retry!");
  pause();
  return false;
}

}  // namespace

bool ask_geometry_line(std::string_view prompt, std::string& line) {
  // The line is stored left-adjusted before the blank test, so the caller's string is overwritten
  // even when the result is false.
  line = su::left_adjusted(ask(prompt, geometry_line_width));
  return !trimmed(line).empty();
}

void end_of_result() {
  write_free_line(" ");
  pause();
}

// The limits themselves are accepted: 10000 and -10000 pass, 10001 does not. A cross product
// component is the difference of two products, so with these limits it is at most 2 x 10000 x
// 10000 = 200,000,000, well inside a 32-bit integer.
bool indices_in_range(const cs::Vec3<int>& h) {
  // Testing both bounds avoids taking an absolute value, which would overflow for the smallest
  // int.
  for (int c : h)
    if (c > largest_index || c < -largest_index) return false;
  return true;
}

// Callers return at once on false, and the pause leaves the message on the screen until the user
// has read it. It has to come before any use of Geometry_Cell.
bool require_cell() {
  if (Geometry_Cell_Given) return true;
  write_line(no_cell_text);
  pause();
  return false;
}

// Rounding can push the cosine of two parallel directions slightly past 1, for example to
// 1.0000001, where the arc cosine is undefined; the clamp turns that into 0 degrees, or 180 at the
// other end.
float angle_of_cosine(float cosine) { return mg::acosd_sp(std::clamp(cosine, -1.0f, 1.0f)); }

// The rows are u, v and w, the images of x, y and z under a turn by chi about z, then theta about
// y, then phi about z, with the axes held fixed. They are unit vectors at right angles to each
// other. Angles 0, 0, 90 give u = (0, 0, -1), v = (0, 1, 0) and w = (1, 0, 0); with theta 0, chi
// and phi simply add up to one turn about z.
std::array<cs::Vec3<float>, 3> euler_frame(float chi, float phi, float theta) {
  const float cc = mg::cosd_sp(chi), sc = mg::sind_sp(chi);
  const float cp = mg::cosd_sp(phi), sp = mg::sind_sp(phi);
  const float ct = mg::cosd_sp(theta), st = mg::sind_sp(theta);
  return {{{cp * ct * cc - sp * sc, sp * ct * cc + cp * sc, -st * cc},
           {-cp * ct * sc - sp * cc, cp * cc - sp * ct * sc, st * sc},
           {cp * st, sp * st, ct}}};
}

void Geometry_Menu() {
  // The keys must stay in step with the numbers shown in geometry_menu_lines, since nothing ties
  // the two tables together. They are strings because the options run to two digits.
  static constexpr std::array<Menu_Choice, 12> choices = {{{"1", Cell_Menu},
                                                           {"2", Zone_Axis_Of_Two_Planes},
                                                           {"3", Angle_Two_Direct},
                                                           {"4", Angle_Two_Reciprocal},
                                                           {"5", Angle_Reciprocal_Direct},
                                                           {"6", Direct_To_Reciprocal_Direction},
                                                           {"7", Reciprocal_To_Direct_Direction},
                                                           {"8", Basis_Change_Cell},
                                                           {"9", Zone_Planes_Special_Angles},
                                                           {"10", Index_Trapezoid_Edges},
                                                           {"11", Planes_At_Zone_Axis},
                                                           {"12", Euler_Cartesian_Frame}}};
  // A structure loaded before any cell was given lends its cell; a cell
  // given once is kept.
  if (Structure_Loaded && !Geometry_Cell_Given) {
    // This runs before the menu starts, so options that call require_cell already find the
    // structure's cell. The flag set here also stops a later entry to the menu from copying
    // Structure_Cell again.
    Geometry_Cell = Structure_Cell;
    Geometry_Cell_Given = true;
  }
  run_menu(geometry_menu_lines, choices);
}

void Cell_Menu() {
  while (true) {
    clear_screen();
    for (std::string_view line : cell_menu_lines) write_line(line.empty() ? title_line() : std::string(line));
    const std::string answer = ask(" OPTION: ", 1);
    // A blank answer leaves the submenu just as "0" does.
    if (answer == " " || answer == "0") return;
    if (answer == "1") {
      // enter_cell does its own pausing, so the loop continues directly; falling through to
      // end_of_result would ask the user to pause twice.
      if (!enter_cell()) return;
      continue;
    }
    if (answer == "2") {
      if (Geometry_Cell_Given)
        cm::write_crystal_cell(Geometry_Cell, screen_unit);
      else
        write_line(" -> You have to provide first the cell parameters!");
    }
    // Both outcomes of option 2 end here, and so does an unknown answer, which only pauses before
    // the menu is drawn again.
    end_of_result();
  }
}

void Zone_Axis_Of_Two_Planes() {
  static constexpr std::array<std::string_view, 2> head = {"          Zone axis common to two planes",
                                                           "    ==========================================="};
  while (true) {
    write_screen_head(head);
    std::string line;
    cs::Vec3<int> h1{};
    cs::Vec3<int> h2{};
    if (!ask_geometry_line(" => Enter the indices (hkl) of the  first plane (3 integers or <cr> for exit): ", line))
      return;
    // An unreadable line for either plane restarts the whole pass, so the first plane has to be
    // entered again after an error in the second.
    if (!read_indices(line, h1)) continue;
    if (!ask_geometry_line(" => Enter the indices (hkl) of the second plane (3 integers or <cr> for exit): ", line))
      return;
    if (!read_indices(line, h2)) continue;
    // The axis lies in both planes, hence the cross product of their indices: (1 0 0) and (0 1 0)
    // give [0 0 1]. Exchanging the planes reverses its sign.
    const cs::Vec3<int> axis = m3::cross_product_in(h1, h2);
    write_line("    (Indices) Plane1  (Indices) Plane2    [Zone Axis]   ");
    write_line("     ==============    ==============     ============ ");
    write_line(fio::fmt("(6X,3I4,6X,3I4,6X,3I4)", h1, h2, axis));
    end_of_result();
  }
}

void Basis_Change_Cell() {
  static constexpr std::array<std::string_view, 2> head = {
      "     Basis change matrix => get new unit cell parameters",
      " =========================================================="};
  while (true) {
    write_screen_head(head);
    if (!require_cell()) return;
    std::string line;
    if (!ask_geometry_line(" => Enter the transformation (<cr> for exit), e.g. 2a+b,c,-b: ", line)) return;
    // The symbol is read against the letters "abc", so upper-case input is lowered first.
    const std::string text = su::l_case(line);
    cs::Mat3<float> m{};
    // Each comma-separated part gives one row: "2a+b,c,-b" becomes (2 1 0), (0 0 1), (0 -1 0). Its
    // determinant is 2, so the new cell has twice the volume.
    su::get_mat_from_symb(text, m, "abc");
    if (su::string_error) {
      write_line(" => " + std::string(trimmed(su::string_error_message)));
      pause();
      continue;
    }
    write_line(" => Matrix corresponding to trasformation: " + std::string(trimmed(text)));
    for (const auto& row : m) write_line(fio::fmt("(9X,3F9.5)", row));
    // Rows that do not span space give a cell of no volume and no
    // reciprocal cell.
    if (std::fabs(m3::determ_a_r(m)) < singular_determinant) {
      write_line(" => The transformation matrix is singular: no new cell ... retry!");
      pause();
      continue;
    }
    cm::Cell_Type new_cell;
    // The result goes into a local cell that is only shown. Geometry_Cell stays as it was, so
    // every pass transforms the same current cell and changes do not accumulate.
    cm::change_setting_cell(Geometry_Cell, m, new_cell);
    write_line("");
    write_line(" ============================");
    write_line(" => New metric information <=");
    write_line(" ============================");
    cm::write_crystal_cell(new_cell, screen_unit);
    end_of_result();
  }
}

void Euler_Cartesian_Frame() {
  static constexpr std::array<std::string_view, 3> head = {
      "           Enter Euler angles to get new Cartesian system u,v,w",
      "    Calculate the angles of u,v,w with a direct and a reciprocal directions",
      "    ======================================================================="};
  struct Test_Space {
    std::string_view prompt;
    std::string_view code;
    std::string_view closing;
  };
  // The code letter tells cart_vector which space the components belong to, so one loop serves the
  // direct and then the reciprocal vector.
  static constexpr std::array<Test_Space, 2> spaces = {
      {{" => Enter the components of a direct space vector (<cr> for exit): ", "D", "] with vectors u,v & w are:"},
       {" => Enter the components of a reciprocal space vector (<cr> for exit): ", "R",
        "]* with vectors u,v & w are:"}}};
  static constexpr std::array<std::string_view, 3> angle_labels = {"    Angle(u,h) =", "    Angle(v,h) =",
                                                                   "    Angle(w,h) ="};
  while (true) {
    write_screen_head(head);
    std::string line;
    if (!ask_geometry_line(" => Enter the Angles Chi, Phi, Theta (<cr> for exit): ", line)) return;
    float chi = 0.0f, phi = 0.0f, theta = 0.0f;
    if (!read_values(line, chi, phi, theta)) {
      write_line(" -> Error in the angles ... retry!");
      pause();
      continue;
    }
    const std::array<cs::Vec3<float>, 3> frame = euler_frame(chi, phi, theta);
    write_line(" => The unit vectors of the reference system <u,v,w>,");
    write_line("    given in the Standard Cartesian system, are:");
    write_line(fio::fmt("(A,3F10.5,A)", " => u =(", frame[0], ")"));
    write_line(fio::fmt("(A,3F10.5,A)", " => v =(", frame[1], ")"));
    write_line(fio::fmt("(A,3F10.5,A)", " => w =(", frame[2], ")"));
    // The test directions need the cell's Cartesian frame.
    if (!require_cell()) return;
    for (const Test_Space& space : spaces) {
      cs::Vec3<float> h{};
      cs::Vec3<float> hc{};
      // An error repeats only this prompt and keeps the frame already worked out, whereas a blank
      // line leaves the whole option.
      while (true) {
        if (!ask_geometry_line(space.prompt, line)) return;
        if (!read_values(line, h)) {
          write_line(" -> Error in the components ... retry!");
          pause();
          continue;
        }
        hc = cm::cart_vector(space.code, h, Geometry_Cell);
        if (m3::euclidean_length(hc) < 1.0e-5f) {
          write_line(" -> The directions is [0 0 0] ... retry!");
          pause();
          continue;
        }
        break;
      }
      // The length has passed the test above, so the division never meets zero.
      const cs::Vec3<float> e = m3::scaled(hc, 1.0f / m3::euclidean_length(hc));
      write_line(fio::fmt("(A,3F10.5,A)", " => The angles of the direction [", h, space.closing));
      for (std::size_t k = 0; k < 3; ++k) {
        // Both vectors have unit length, so their dot product is already the cosine: 0.5 gives 60
        // degrees, with 120 shown beside it.
        const float angle = angle_of_cosine(m3::dot(frame[k], e));
        write_line(fio::fmt("(A,F10.5,A,F10.5)", angle_labels[k], angle, " Complementary:", 180.0f - angle));
      }
    }
    end_of_result();
  }
}

}  // namespace crystal_calculator
