/*
 * Runs two small calculators: the volume of a unit cell and the weight of a molecule. For the
 * volume, uc_volume has the six cell values entered into the shared vp.unit_cell, computes the
 * volume from that record, stores it there and prints the record in a message box, so the order of
 * these steps matters. For the weight, molecular_weight opens a scrolling text window and passes a
 * write and a read callback to a dialogue that gathers the atom kinds, totals them and writes a
 * report. Labels become 1-based slots of one atomic table built on first use, with 0 meaning no
 * match.
 */
#include "cell_calculators.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <string>
#include <vector>

#include "program_dialogs.h"
#include "reflection_list_generator.h"
#include "small_routines.h"
#include "menus_and_toolbars.h"
#include "tlvr_crystal_metrics.h"
#include "tlvr_fortran_io.h"
#include "tlvr_realwin.h"
#include "tlvr_scattering_chemistry.h"
#include "vantor_kit.h"
#include "vantor_params.h"

namespace vantor {

namespace rw = tlvr::realwin;
namespace fio = tlvr::fortran_io;
namespace cm = tlvr::crystal_metrics;

namespace {

// The six values of the program's cell in dialog order: a, b, c, alpha,
// beta, gamma.
float& cell_value(int i) {
  // Returns a reference into the shared cell, so the dialog both fills its fields and stores its
  // answers through this one function. The index must be 0 to 5; 4, for example, gives angle[1],
  // which is beta.
  Unit_Cell_Record& cell = vp.unit_cell;
  return i < 3 ? cell.length[static_cast<std::size_t>(i)] : cell.angle[static_cast<std::size_t>(i - 3)];
}

}  // namespace

// ---- cell volume

bool get_unit_cell_parameters() {
  // Returns true only when all six values were read and accepted; callers must not calculate after
  // a false.
  static const std::array<const char*, 6> labels{"a (A):",       "b (A):",       "c (A):",
                                                 "alpha (deg):", "beta (deg) :", "gamma (deg):"};
  std::array<rw::Dialog_t, 14> items;
  for (int i = 0; i < 6; ++i) {
    // Value i takes the items 2i (label) and 2i + 1 (edit field), and the reading loops below rely
    // on this pairing. Beta, i = 4, gives column 1 and y = 10 + 11 * 1 = 21, with its label in
    // item 8 and its field in item 9; the buttons follow in 12 and 13.
    const int column = i / 3;  // lengths left, angles right
    const int y = 10 + 11 * (i % 3);
    const std::string value = adjustl(fio::fmt(column == 0 ? "(F10.5)" : "(F10.3)", cell_value(i)));
    rw::set_dialog_item(items[static_cast<std::size_t>(2 * i)],
                        {.kind = rw::DI_STATIC, .label = labels[static_cast<std::size_t>(i)],
                         .x = column == 0 ? 10 : 100, .y = y, .width = 100, .font = vp.dialog_box_font});
    rw::set_dialog_item(items[static_cast<std::size_t>(2 * i + 1)],
                        {.kind = rw::DI_EDIT, .text = value, .x = column == 0 ? 35 : 150, .y = y, .width = 50,
                         .font = vp.dialog_box_font});
  }
  rw::set_dialog_item(items[12], {.kind = rw::DI_OK, .label = "OK", .x = 66, .y = 54, .width = 30});
  rw::set_dialog_item(items[13], {.kind = rw::DI_CANCEL, .label = "Cancel", .x = 133, .y = 54, .width = 30});
  const int code = show_dialog(items, "Enter unit cell parameters:", menu_module().fenetre_principale, 0.3f, 0.3f, 0);
  if (code != rw::IDOK) return false;
  // Empty fields are looked for in a pass of their own before anything is stored, so one blank
  // leaves the whole cell as it was.
  for (int i = 0; i < 6; ++i)
    if (trimmed(items[static_cast<std::size_t>(2 * i + 1)].text).empty()) return false;
  for (int i = 0; i < 6; ++i) {
    float value = 0.0f;
    if (!read_real(items[static_cast<std::size_t>(2 * i + 1)].text, value)) return false;
    cell_value(i) = value;
    // Written as a negated comparison so that a NaN is refused together with zero, negative and
    // tiny values.
    if (!(value >= 1.0e-6f)) return false;
  }
  // The next reflection list starts from this cell.
  for (int i = 0; i < 6; ++i) hkl_gen_module().hkl_cell[static_cast<std::size_t>(i)] = cell_value(i);
  return true;
}

// Leaves the stored volume unchanged when it returns false.
bool volume_calculation() {
  const Unit_Cell_Record& u = vp.unit_cell;
  // The library reports failure through a shared flag, so it is cleared before the call to keep an
  // older error from being taken for this one, and again after a failure so that it does not reach
  // the next user of the library.
  cm::init_err_crys();
  cm::Cell_Type cell;
  cm::set_crystal_cell(u.length, u.angle, cell);
  if (cm::crys_error || !(cell.Dir_Vol > 0.0f)) {
    cm::init_err_crys();
    return false;
  }
  vp.unit_cell.volume = cell.Dir_Vol;
  return true;
}

// Prints the stored volume without calculating it, so volume_calculation must have succeeded for
// the present lengths and angles first.
std::string volume_box_text() {
  const Unit_Cell_Record& u = vp.unit_cell;
  const std::string pad15(15, ' ');
  std::string text = std::string(25, ' ') + "--------- Unit cell volume calculation ---------------\n\n";
  static const std::array<const char*, 3> lengths{"     a (A) = ", "     b (A) = ", "     c (A) = "};
  static const std::array<const char*, 3> angles{"alpha (deg) = ", "beta  (deg) = ", "gamma (deg) = "};
  for (std::size_t i = 0; i < 3; ++i)
    text += pad15 + lengths[i] + fio::fmt("(F12.5)", u.length[i]) + pad15 + angles[i] +
            fio::fmt("(F12.3)", u.angle[i]) + "\n";
  text += "\n" + std::string(30, ' ') + "           >>>> VOLUME (A3) = " + fio::fmt("(F15.3)", u.volume);
  return text;
}

// A cancelled or refused entry ends silently; only angles and lengths that give no volume bring up
// a message.
void uc_volume() {
  if (!get_unit_cell_parameters()) return;
  if (!volume_calculation()) {
    // No volume exists for angles that cannot close a cell: say so rather
    // than show the root of a negative number.
    message_box(" These angles do not form a unit cell: no volume can be calculated.", "Vantor message:");
    return;
  }
  message_box(volume_box_text(), "");
}

// ---- atomic table

namespace {

// Atomic weights (g/mol) of the elements 1 to 103, as the program has
// always used them: its molecular weights must not move with newer tables.
constexpr std::array<float, 103> element_weights{
    1.0079f,   4.0026f,   6.941f,    9.01218f,  10.81f,    12.011f,   14.0067f,  15.9994f,  18.998403f, 20.179f,
    22.98977f, 24.305f,   26.98154f, 28.0855f,  30.97376f, 32.06f,    35.453f,   39.9484f,  39.0983f,   40.08f,
    44.9559f,  47.905f,   50.9415f,  51.996f,   54.938f,   55.847f,   58.9332f,  58.70f,    63.546f,    65.38f,
    69.72f,    72.59f,    74.9216f,  78.96f,    79.904f,   83.80f,    85.4678f,  87.62f,    88.9059f,   91.22f,
    92.9064f,  95.94f,    98.0f,     101.07f,   102.9055f, 106.4f,    107.868f,  112.41f,   114.82f,    118.69f,
    121.75f,   127.60f,   126.9045f, 131.30f,   132.9024f, 137.33f,   138.9055f, 140.12f,   140.9077f,  144.24f,
    145.0f,    150.4f,    151.96f,   157.25f,   158.9254f, 162.50f,   164.9304f, 167.26f,   168.9342f,  173.04f,
    174.967f,  178.49f,   180.9479f, 183.85f,   186.207f,  190.2f,    192.22f,   195.09f,   196.9665f,  200.59f,
    204.37f,   207.2f,    208.9804f, 209.0f,    210.0f,    222.0f,    223.0f,    226.0f,    227.0278f,  232.0381f,
    231.0359f, 238.029f,  237.0482f, 244.0f,    243.0f,    247.0f,    247.0f,    251.0f,    252.0f,     257.0f,
    258.0f,    259.0f,    260.0f};
constexpr float deuterium_weight = 2.0158f;

// First letter capital, second small, the rest as given.
std::string table_case(std::string s) {
  // The cast to unsigned char is needed because toupper and tolower are undefined for negative
  // char values. "FE" and "fe" both become "Fe".
  if (!s.empty()) s[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(s[0])));
  if (s.size() > 1) s[1] = static_cast<char>(std::tolower(static_cast<unsigned char>(s[1])));
  return s;
}

// Slot n sits at index n - 1. The elements fill the slots by atomic number, deuterium takes slot
// 201, and the symbols of the other slots stay blank so that a search passes over them.
Atomic_Table build_table() {
  Atomic_Table t;
  t.symbols.fill("  ");
  // The symbols are the library's chemical table's, by atomic number.
  for (std::size_t z = 1; z <= element_weights.size(); ++z) {
    std::string symbol = table_case(std::string(tlvr::scattering_chemistry::element_rows[z - 1].symbol));
    // Symbols are padded to two characters, "H" becoming "H ", which is why the readers of the
    // table trim them.
    symbol.resize(2, ' ');
    t.symbols[z - 1] = symbol;
    t.weights[z - 1] = element_weights[z - 1];
  }
  // This replaces the symbol set by the loop, so slot 103 is found under "Lw" only.
  t.symbols[102] = "Lw";  // element 103 as the program has always written it
  t.symbols[200] = "D ";
  t.weights[200] = deuterium_weight;
  return t;
}

}  // namespace

// The table is built at the first call and lives to the end of the program, so callers may keep
// the reference.
const Atomic_Table& definition_data() {
  static const Atomic_Table table = build_table();
  return table;
}

// The comparison is case-sensitive: "Fe" gives 26 while "fe" gives 0. Typed text therefore has to
// pass through atom_label first.
int atom_slot(std::string_view label) {
  const std::string want = trimmed(label);
  if (want.empty()) return 0;
  const Atomic_Table& t = definition_data();
  for (int slot = 1; slot <= atom_table_slots; ++slot) {
    const std::string& s = t.symbols[static_cast<std::size_t>(slot - 1)];
    if (trimmed(s).empty()) continue;  // an empty slot never matches
    if (trimmed(s) == want) return slot;
  }
  return 0;
}

std::string atom_label(std::string_view answer) {
  // The first free-format item: up to a blank or a comma, quotes removed.
  std::size_t i = answer.find_first_not_of(" \t");
  // An empty result means that nothing was typed, and the dialogue then asks for the label again.
  if (i == std::string_view::npos) return {};
  std::string item;
  if (answer[i] == '\'' || answer[i] == '"') {
    const char q = answer[i];
    // Without a closing quote the item runs to the end of the answer.
    const std::size_t end = answer.find(q, i + 1);
    item = std::string(answer.substr(i + 1, end == std::string_view::npos ? std::string_view::npos : end - i - 1));
  } else {
    // A slash ends the item as well. The answer "fe, 2" gives "fe", returned as "Fe"; one that
    // starts with a comma or slash gives an empty label.
    const std::size_t end = answer.find_first_of(" \t,/", i);
    item = std::string(answer.substr(i, end == std::string_view::npos ? std::string_view::npos : end - i));
  }
  if (item.size() > 4) item.resize(4);
  return table_case(item);
}

// ---- molecular weight

std::string formula_part(const std::string& symbol, float count) {
  // The count is rounded down for display only, so 2.5 atoms of C read "C2" while the weight uses
  // the full 2.5. A count of 1 is written out, as in "C1", and from 1000 on the symbol stands
  // alone.
  std::string part = trimmed(symbol);
  const double m = std::floor(static_cast<double>(count));
  if (m < 1000.0) part += std::to_string(static_cast<int>(std::max(0.0, m)));
  return part;
}

// Needs a valid slot of 1 or more and a positive count in each kind, as the dialogue ensures; slot
// 0 would index before the table. With H 2 and O 1 the weight is 2 * 1.0079 + 15.9994 = 18.0152,
// and H gets 66.67 atomic % and 11.19 weight %.
void molecule_totals(Molecule& molecule) {
  const Atomic_Table& t = definition_data();
  molecule.weight = 0.0;
  molecule.atoms = 0.0;
  for (const Atom_Kind& k : molecule.kinds) {
    molecule.weight += static_cast<double>(k.count) * t.weights[static_cast<std::size_t>(k.slot - 1)];
    molecule.atoms += k.count;
  }
  // The percentages need a second pass because they divide by the finished totals.
  for (Atom_Kind& k : molecule.kinds) {
    const double w = static_cast<double>(k.count) * t.weights[static_cast<std::size_t>(k.slot - 1)];
    k.weight_percent = static_cast<float>(w * 100.0 / molecule.weight);
    k.atomic_percent = static_cast<float>(k.count * 100.0 / molecule.atoms);
  }
}

// Reads the percentages and totals as they stand, so molecule_totals must have run before.
std::vector<std::string> molecule_report(const Molecule& molecule) {
  const Atomic_Table& t = definition_data();
  std::vector<std::string> lines{"", "", "    Atom   Atomic weight   Stoechiometry        % atomic        % weight", ""};
  for (const Atom_Kind& k : molecule.kinds) {
    std::string label = trimmed(k.label);
    if (label.size() < 8) label.insert(0, 8 - label.size(), ' ');
    lines.push_back(label + fio::fmt("(10X,F8.4,8X,F6.2,10X,F6.2,10X,F6.2)",
                                     t.weights[static_cast<std::size_t>(k.slot - 1)], k.count, k.atomic_percent,
                                     k.weight_percent));
  }
  const std::string formula = trimmed(molecule.formula);
  // The formula ends in column 49; a longer one is shown whole.
  const std::size_t blanks = formula.size() < 22 ? 22 - formula.size() : 0;
  lines.push_back("");
  lines.push_back(" >> Molecular formula   :  " + std::string(blanks, ' ') + formula);
  // The text before the value is 27 characters wide, as on the formula line, so the 22 wide number
  // also ends in column 49.
  lines.push_back(" >> Molecular weight (g):  " + fio::fmt("(F22.2)", molecule.weight));
  lines.push_back("");
  lines.push_back("   Press [return] key to exit");
  return lines;
}

std::optional<Molecule> molecular_weight_dialogue(const std::function<void(const std::string&)>& write,
                                                  const std::function<std::optional<std::string>()>& read) {
  // All input and output goes through the two callbacks, so the dialogue itself knows no window. A
  // read without a value means cancelled and ends it at any question with no molecule returned.
  const Atomic_Table& t = definition_data();
  const std::string rule = "     " + std::string(47, '-');
  write(rule);
  write("            Molecular weight calculation");
  write(rule);
  write("");
  write("   >> Enter number of different atoms in the molecule (max=10):");
  int kinds = 0;
  for (;;) {
    const std::optional<std::string> answer = read();
    if (!answer || trimmed(*answer).empty()) return std::nullopt;
    // An answer that is no number asks again, as the question stands.
    if (read_integer(*answer, kinds)) break;
  }
  // A number outside 1 to 10 ends the dialogue instead of asking again.
  if (kinds < 1 || kinds > 10) return std::nullopt;
  Molecule molecule;
  for (int i = 1; i <= kinds; ++i) {
    const std::string number = fio::fmt("(I2)", i);
    Atom_Kind kind;
    do {
      write("");
      write("  > Enter label for atom type #" + number + ":");
      const std::optional<std::string> answer = read();
      if (!answer) return std::nullopt;
      kind.label = atom_label(*answer);
    } while (kind.label.empty());
    for (;;) {
      write("");
      write("  > Enter number of atoms (integer value) for atom type #" + number + ":");
      const std::optional<std::string> answer = read();
      if (!answer) return std::nullopt;
      float n = 0.0f;
      // Zero, negative and unreadable counts ask again, which also keeps the divisors in
      // molecule_totals above zero.
      if (read_real(*answer, n) && n > 0.0f) {
        kind.count = n;
        break;
      }
    }
    kind.slot = atom_slot(kind.label);
    // An unknown symbol gives up the whole molecule, including the kinds already entered, after
    // one read that holds the message on screen.
    if (kind.slot == 0) {
      write("");
      write(" >>> incorrect atomic symbol !!");
      write(" Press [return] key to continue");
      read();
      return std::nullopt;
    }
    molecule.formula += formula_part(t.symbols[static_cast<std::size_t>(kind.slot - 1)], kind.count);
    if (molecule.formula.size() > 64) molecule.formula.resize(64);
    // Kinds are not merged: an element entered twice keeps two rows in the report and appears
    // twice in the formula, while the totals add both.
    molecule.kinds.push_back(kind);
  }
  molecule_totals(molecule);
  for (const std::string& line : molecule_report(molecule)) write(line);
  // The answer is ignored; the read only keeps the report visible until the user responds.
  read();
  return molecule;
}

// OK on an empty field returns an empty string, distinct from the missing value for Cancel or a
// closed window; the dialogue treats the two differently when it asks for a label.
std::optional<std::string> typed_line(int window, const std::string& title, const std::string& question) {
  if (!rw::window_exists(window)) return std::nullopt;
  std::array<rw::Dialog_t, 4> items;
  rw::set_dialog_item(items[0], {.kind = rw::DI_STATIC, .label = adjustl(question), .x = 10, .y = 10, .width = 280});
  rw::set_dialog_item(items[1], {.kind = rw::DI_EDIT, .x = 10, .y = 24, .width = 120});
  rw::set_dialog_item(items[2], {.kind = rw::DI_OK, .label = "OK", .x = 80, .y = 44, .width = 40});
  rw::set_dialog_item(items[3], {.kind = rw::DI_CANCEL, .label = "Cancel", .x = 160, .y = 44, .width = 40});
  const int code = show_dialog(items, title, window, 0.3f, 0.3f, 300);
  // A close of the window asked while the box was up is served first.
  rw::serve_pending_messages();
  if (code != rw::IDOK || !rw::window_exists(window)) return std::nullopt;
  return items[1].text;
}

void molecular_weight() {
  static const std::string title = "Molecular weight calculation:";
  definition_data();
  // A window left from an earlier run is destroyed first, so vp.mw_window refers to one window at
  // a time.
  if (vp.mw_window != 0 && rw::window_exists(vp.mw_window)) rw::destroy_window(vp.mw_window);
  const int font = rw::select_font("courier", 8);
  const int icon = rw::load_icon("vantor_icon");
  vp.mw_window = rw::create_window(title, rw::SCROLL_TEXT, 0.25f, 0.01f, 0.5f, 0.4f, font, icon);
  const int window = vp.mw_window;
  std::string question;
  // The last line that is not blank is kept as the question, so the input box repeats the prompt
  // just written to the window. Once the window is gone, writing does nothing.
  auto write = [&](const std::string& line) {
    if (!rw::window_exists(window)) return;
    rw::write_scroll_line(window, line);
    if (!trimmed(line).empty()) question = line;
  };
  // Cancel closes the window.
  auto read = [&]() { return typed_line(window, title, question); };
  molecular_weight_dialogue(write, read);
  // The user may have closed the window during the dialogue, hence the test before destroying it.
  // The handle then goes back to 0, which stands for no window at the next call.
  if (rw::window_exists(window)) rw::destroy_window(window);
  vp.mw_window = 0;
}

}  // namespace vantor
