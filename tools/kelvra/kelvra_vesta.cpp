// The scene file of a map run: the generated CIF and the map's grid, the
// drawing box, the bond searches and the species drawn as polyhedra.
#include <algorithm>
#include <string>
#include <vector>

#include "kelvra.h"
#include "kelvra_internal.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_string_utilities.h"

namespace kelvra {

namespace fio = tlvr::fortran_io;
namespace su = tlvr::string_utilities;
using tlvr::text::pad_to;
using tlvr::text::trimmed;

// Turns the stored PXT_CMD commands and the run state into a text scene file named from Run.code.
// The commands are sorted first into a box, bond searches and polyhedron species, and only then is
// the unit opened and the records written in their fixed order. The species must all be known
// before the SBOND block, because each search there is marked by a look through the whole list.
// The CIF and the grid are only named in the records, not opened here. When no unit can be opened,
// the console gets a message and the caller gets no sign of it.
void Write_Kelvra_Vesta(int pxt_count) {
  // A negative count reads no command, and one above the size of the list stops at its end.
  const int count = std::clamp<int>(pxt_count, 0, static_cast<int>(Run.pxt_cmd.size()));
  std::string box;
  bool box_seen = false;
  std::vector<std::string> searches;  // the text of each bond search
  std::vector<std::string> polyhedra; // 2 characters each, case of the file
  for (int k = 0; k < count; ++k) {
    const std::string command = pad_to(Run.pxt_cmd[static_cast<std::size_t>(k)], command_width);
    const std::string upper = su::u_case(command);
    // The words are sought in the upper-cased copy but the text is cut from the original, so
    // species keep their case. The first BOX wins, even an empty one.
    if (const std::size_t p = upper.find("BOX"); !box_seen && p != std::string::npos) {
      box_seen = true;
      box = std::string(trimmed(text_from(command, p + 3)));
    }
    // A command holding both words counts as a bond search only.
    if (const std::size_t p = upper.find("CONN"); p != std::string::npos)
      searches.push_back(std::string(tlvr::text::stripped(text_from(command, p + 4))));
    else if (const std::size_t q = upper.find("POLY"); q != std::string::npos)
      polyhedra.push_back(pad_to(tlvr::text::stripped(text_from(command, q + 4)), 2));
  }
  // A BOX command with nothing after the word leaves the default box.
  if (tlvr::text::trimmed_length(box) == 0) box.clear();

  int unit = 0;
  su::get_logunit(unit);
  const std::string name = Run.code + "_str.vesta";
  // A unit still below 1 counts as a failure, and the open is then not tried.
  if (unit < 1 || fio::open_unit(unit, name, fio::Open_Mode::write, fio::File_Status::replace) != 0) {
    fio::write_record(console_unit, " => The file " + name + " cannot be written");
    return;
  }
  fio::write_record(unit, "#VESTA_FORMAT_VERSION 3.1.9");
  fio::write_record(unit, " ");
  fio::write_record(unit, " ");
  fio::write_record(unit, "CRYSTAL");
  fio::write_record(unit, "TITLE");
  fio::write_record(unit, "  " + std::string(trimmed(Run.title)));
  fio::write_record(unit, " ");
  fio::write_record(unit, "IMPORT_STRUCTURE");
  fio::write_record(unit, Run.code + "_gen.cif");
  fio::write_record(unit, " ");
  fio::write_record(unit, "IMPORT_DENSITY 1");
  // The sum map goes first, so at most one grid is named; with neither flag set the block has no
  // grid line.
  if (Run.sum_map)
    fio::write_record(unit, "+1.000000E+000 " + Run.code + "_bvs.pgrid");
  else if (Run.energy_map)
    fio::write_record(unit, "+1.000000E+000 " + Run.code + "_bvel.pgrid");
  fio::write_record(unit, " ");
  fio::write_record(unit, "BOUND");
  fio::write_record(unit, box.empty() ? "    -0.1      1.1      -0.1      1.1      -0.1     1.1 " : box);
  fio::write_record(unit, "  0   0   0   0  0");
  fio::write_record(unit, "SBOND");
  for (std::size_t k = 0; k < searches.size(); ++k) {
    // The first word is padded to two characters to compare equal with the polyhedra: "O Si 0.0
    // 1.8" gives "O ". Case matters, so "SI" does not match a polyhedron "Si".
    const std::string species = pad_to(searches[k].substr(0, searches[k].find(' ')), 2);
    int mark = 0;
    for (const std::string& p : polyhedra)
      if (p == species) mark = 1;
    // With POLY Si, a first search "Si O 0.0 1.8" is written as number 1, the text, then 0 1 1 0
    // 1; without it the middle figure is 0.
    fio::write_formatted(unit, "(i3,2x,a,5i3)", static_cast<int>(k + 1), std::string(trimmed(searches[k])), 0, 1, mark,
                         0, 1);
  }
  fio::write_record(unit, "  0 0 0 0");
  fio::write_record(unit, " ");
  fio::write_record(unit, "STYLE");
  fio::write_record(unit, "MODEL   2  1  0");
  fio::write_record(unit, "SURFS   0  1  1");
  fio::write_record(unit, "SECTS  96  0");
  fio::write_formatted(unit, "(a,i1)", "POLYS  ", polyhedra.empty() ? 0 : 1);
  fio::close_unit(unit);
}

}  // namespace kelvra
