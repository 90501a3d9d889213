// The Atomistics menu and the current structure: the multiplicity of a
// position, a structure read from a QZF or CIF file, and the structure shown
// with its charge totals.
#include <array>
#include <cmath>       // fabs
#include <filesystem>  // exists

#include "crystal_calculator_internal.h"
#include "tlvr_structure_files.h"

namespace crystal_calculator {

namespace cm = tlvr::crystal_metrics;
namespace sf = tlvr::structure_files;

namespace {

// A longer path is cut to this width by ask before it is looked up, so the name checked and opened
// is at most 256 characters long.
constexpr std::size_t file_name_width = 256;
constexpr std::size_t group_text_width = 30;
// Also sizes the number arrays of Position_Multiplicity: a number and its separator take at least
// two characters, so 30 characters hold at most 15 numbers.
constexpr std::size_t position_width = 30;
// An atom whose charge is above this is a cation.
constexpr float cation_charge = 0.01f;

// run_menu puts the title line in place of the empty second entry, so a line meant to stay blank
// must be " " and not "".
constexpr auto atomistics_menu_lines = std::to_array<std::string_view>({
    " ",
    "",
    " ",
    "     Atomistic Calculations ",
    " ==============================",
    " ",
    " ",
    " [0] Back...",
    " ",
    " [1] Multiplicity of an atom position",
    " [2] Read a QZF or CIF file to load a crystal structure",
    " [3] Show current structure information",
    " [4] Calculate Ionic Dipolar moment & polarisation of a symmetrized single unit cell",
    " "});

// The head of the screens that read and show the current structure.
void write_structure_head(std::string_view what) {
  clear_screen();
  write_line(" ");
  write_line(title_line());
  write_line(" ");
  write_line("     Atomistic Calculations ");
  write_line(rule_line(1, 32));
  write_line(what);
  write_line(" ");
}

}  // namespace

void Atomistics_Menu() {
  static constexpr std::array<Menu_Choice, 4> choices = {{{"1", Position_Multiplicity},
                                                          {"2", Load_Structure},
                                                          {"3", Show_Structure},
                                                          {"4", Ionic_Polarisation}}};
  run_menu(atomistics_menu_lines, choices);
}

// The text is looked for anywhere in the name and in lower case only: "nacl.cif.old" gives "CIF"
// and "NACL.CIF" gives "". Load_Structure refuses a name with an empty kind before it touches the
// disk.
std::string structure_file_kind(std::string_view name) {
  if (name.find(".cif") != std::string_view::npos) return "CIF";
  if (name.find(".qzf") != std::string_view::npos) return "QZF";
  return "";
}

// Both totals restart from zero, so a second load does not add to the first. With atoms of
// multiplicity 4 and charges +1 and -1, Positive_Charge and Negative_Charge both become 4.
void set_charge_totals() {
  Positive_Charge = 0.0f;
  Negative_Charge = 0.0f;
  // The smaller of the stated count and the list's real length bounds the loop, so the index stays
  // inside the list even when the two differ.
  const int n = std::min(Structure_Atoms.natoms, static_cast<int>(Structure_Atoms.atom.size()));
  for (int k = 0; k < n; ++k) {
    const auto& atom = Structure_Atoms.atom[static_cast<std::size_t>(k)];
    if (atom.charge > cation_charge)
      Positive_Charge += static_cast<float>(atom.mult) * atom.charge;
    else
      Negative_Charge += static_cast<float>(atom.mult) * std::fabs(atom.charge);
  }
}

// Asks again after each refused or failed file and returns after a successful read or a blank
// name. The end of input gives a blank name too, so the loop cannot run on without answers.
void Load_Structure() {
  while (true) {
    write_structure_head(" Reading a QZF or CIF file ...");
    // The answer arrives padded to 256 characters; both the leading blanks and the padding must
    // go, or they would become part of the file name.
    const std::string name(trimmed(su::left_adjusted(ask(" => Enter the full name of the file: ", file_name_width))));
    if (name.empty()) return;
    const std::string kind = structure_file_kind(name);
    if (kind.empty()) {
      write_line(" => Illegal File name: " + name);
      pause();
      continue;
    }
    // With an error code passed, exists returns false on a file system error instead of throwing,
    // so a path that cannot be examined gets the same message as a missing file.
    std::error_code ignored;
    if (!std::filesystem::exists(name, ignored)) {
      write_line(" => File: " + name + "  does not exist!");
      pause();
      continue;
    }
    // Read into records of its own: a failed read leaves the current
    // structure as it was.
    cm::Cell_Type cell;
    cs::Group_Symmetry_Type group;
    tlvr::atom_lists::Structure_Atom_List_Type atoms;
    sf::read_structure_file(name, cell, group, atoms, kind);
    if (sf::structure_error) {
      show_message_and_pause(sf::structure_error_message);
      continue;
    }
    // The state is replaced only after the error flag has been tested. The group and atoms are
    // moved out of the local records, which must not be read after this point.
    Structure_Cell = cell;
    Structure_Group = std::move(group);
    Structure_Atoms = std::move(atoms);
    Structure_Loaded = true;
    // Must follow the assignment of Structure_Atoms, because it sums over that global list and not
    // over the local one.
    set_charge_totals();
    // What the reader passed over (atoms without position) is said.
    for (const std::string& note : sf::structure_notes) write_line(" => " + note);
    write_line(" => File: " + name + " successfully read!");
    pause();
    return;
  }
}

// Shows three screens, the cell, the space group and the atoms, each held by a pause before
// clear_screen removes it. The charges come from the totals stored at load time and are not
// computed again here.
void Show_Structure() {
  write_structure_head(" Showing Cell, Space Group and Atom positions ...");
  if (!Structure_Loaded) {
    write_line(no_structure_text);
    pause();
    return;
  }
  write_line(" ");
  write_line(" => UNIT CELL information: ");
  write_line(" ");
  cm::write_crystal_cell(Structure_Cell, screen_unit);
  pause();
  clear_screen();
  write_line(" ");
  write_line(" => SPACE GROUP information: ");
  write_line(" ");
  cs::write_spacegroup(Structure_Group, screen_unit, true);
  pause();
  clear_screen();
  write_line(" ");
  write_line(" => ATOMS information: ");
  write_line(" ");
  tlvr::atom_lists::Print_Atom_List(Structure_Atoms, 1, screen_unit);
  write_line(" ");
  write_line(fio::fmt("(A,F8.4)", " => Total positive charge per unit cell: ", Positive_Charge));
  // Negative_Charge is stored as a magnitude, so the sign is put back for display: a stored 4 is
  // shown as -4.0000.
  write_line(fio::fmt("(A,F8.4)", " => Total negative charge per unit cell: ", -Negative_Charge));
  write_line(" ");
  pause();
}

// The outer loop builds a group and the inner one takes any number of positions for it. A blank
// position goes back to the group question, and a blank group leaves the option, so at the end of
// input both loops end in turn.
void Position_Multiplicity() {
  const std::string outer_rule = rule_line(1, 32);
  const std::array<std::string_view, 2> outer_head = {"     Space Groups Information ", outer_rule};
  const std::array<std::string_view, 2> inner_head = {"     Multiplicity and Occupancy of Position ",
                                                      "   ==========================================="};
  while (true) {
    write_screen_head(outer_head);
    cs::Group_Symmetry_Type group;
    const Answer answer = ask_space_group(group, group_text_width);
    if (answer == Answer::leave) return;
    if (answer == Answer::again) continue;
    while (true) {
      write_screen_head(inner_head, 7);
      const std::string line = su::left_adjusted(ask(" Position: ", position_width));
      if (trimmed(line).empty()) break;
      // Room for every number of the line, so that exactly three are told
      // from more.
      std::array<float, position_width / 2> values{};
      std::array<int, position_width / 2> integers{};
      int count = 0;
      su::getnum(line, values, integers, count);
      // Any other count of numbers draws the position screen again without a message; the group is
      // kept.
      if (count != 3) continue;
      const int m = cs::get_multip_pos({values[0], values[1], values[2]}, group);
      // Both counts are converted first, since an integer division would give 0 for every special
      // position. A position of multiplicity 4 in a group of Multiplicity 8 gives 0.5, and a
      // general position gives 1.
      const float occupancy = static_cast<float>(m) / static_cast<float>(group.Multiplicity);
      write_line(" ");
      write_line(fio::fmt("(A,I4,A,F7.4)", " Multiplicity: ", m, "     Occupancy(SHELX/Pradex) proportional to: ",
                          occupancy));
      pause();
    }
  }
}

}  // namespace crystal_calculator
