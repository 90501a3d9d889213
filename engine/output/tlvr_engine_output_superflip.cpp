// The Superflip input file of the first phase of a pattern, and the lines it
// shares with the EDMA input: title, cell, symmetry block and composition.
#include <cmath>
#include <cstdlib>
#include <string>
#include <string_view>

#include "tlvr_crystallographic_symmetry.h"
#include "tlvr_engine_control_file.h"  // Set_Phase_Lattice
#include "tlvr_engine_messages.h"
#include "tlvr_engine_output.h"
#include "tlvr_engine_output_final_internal.h"
#include "tlvr_engine_output_structure_inputs_internal.h"
#include "tlvr_engine_state.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_string_utilities.h"

namespace tlvr::engine {

namespace fio = tlvr::fortran_io;
namespace cs = tlvr::crystallographic_symmetry;

namespace structure_inputs {

std::string Title_Line() { return "title " + Run_Title_Text(); }

// Lengths come first, then angles, ten columns each with four decimals.
std::string Lower_Cell_Line(int pattern) {
  const crystal_metrics::Cell_Type cell = Phase_Cell_In_Pattern(1, pattern);
  return fio::fmt("(A,6F10.4)", "cell ", cell.Lengths[0], cell.Lengths[1], cell.Lengths[2], cell.Angles[0],
                  cell.Angles[1], cell.Angles[2]);
}

// Takes the operators from the group of phase 1 and writes one per line between "symmetry" and
// "endsymmetry". The unit must already be open.
void Write_Symmetry_Block(int unit) {
  const cs::Group_Symmetry_Type& g = at1(Phase_Space_Group, 1);
  fio::write_record(unit, "# Space group  " + std::string(text::trimmed(g.HM_Symbol)));
  fio::write_record(unit, "");
  fio::write_record(unit, "symmetry");
  // The multiplicity is capped by the number of stored symbols, so the loop cannot index past the
  // table.
  const int n = std::min<int>(g.Multiplicity, static_cast<int>(g.SymopSymb.size()));
  for (int i = 1; i <= n; ++i) {
    // Cut and padded to 48 characters before the commas are replaced, so each comma then lengthens
    // the line by one: "x,y,z" becomes "x  y  z" plus its padding.
    std::string line = text::pad_to(text::cut_to(text::trimmed(at1(g.SymopSymb, i)), 48), 48);
    std::string warning;
    string_utilities::sstring_replace(line, ",", "  ", warning);
    fio::write_record(unit, line);
  }
  fio::write_record(unit, "endsymmetry");
}

// The symbol is brought to exactly four characters first, which makes both substr calls valid even
// for an empty one. The result can keep trailing blanks, so the caller trims it before adding a
// count.
std::string Element_Name(std::string_view symbol) {
  const std::string s = text::pad_to(symbol, 4).substr(0, 4);
  if (string_utilities::pack_string(s).size() <= 1) return string_utilities::u_case(s);
  return string_utilities::u_case(s.substr(0, 1)) + string_utilities::l_case(s.substr(1));
}

std::string Composition_Line(int pattern) {
  // Has to come before First_Phase_Contents, which counts atoms with the lattice that is current.
  // It leaves phase 1 as the current lattice for whatever runs next.
  Set_Phase_Lattice(1);
  const Phase_Contents c = First_Phase_Contents(pattern);
  std::string composition;
  for (int k = 1; k <= static_cast<int>(c.species.size()); ++k) {
    const std::string count = std::to_string(Whole_Count(at1(c.contents, k)));
    // Each pass appends two blanks, the element name and its count, so FE with 2 atoms adds "Fe2".
    // The text is held to 80 characters, and entries beyond that are lost.
    composition = text::cut_to(std::string(text::trimmed(composition)) + "  " +
                                   std::string(text::trimmed(Element_Name(Species_Symbol(k, pattern)))) + count,
                               80);
  }
  // With no species found, the line starts with "#" like the file's other remarks, so it shows the
  // form of the entry without stating a composition.
  if (text::trimmed(composition).empty()) return "#composition C62 H46 N14 (cell content !)";
  return "composition " + std::string(text::trimmed(composition));
}

}  // namespace structure_inputs

// Writes the whole input in a fixed order: run settings, cell, symmetry, algorithm keywords,
// composition, then the reference to the reflections. The reflections are named by file and not
// copied in.
void Write_Superflip_Input(int pattern) {
  using namespace structure_inputs;
  Open_Run_File(25, 0, 0);
  Stop_On_Output_Open_Error();
  const int u = 31;
  // The lambda can use u without capturing it because u is a const int set from a constant; making
  // it a run-time value would need a capture.
  const auto put = [](std::string_view line) { fio::write_record(u, line); };
  put("# Superflip input file from Pradex");
  put("");
  put(Title_Line());
  for (const char* line : {"perform CF", "terminal yes", "# keywords describing the file output", "",
                           "outputfile superflip.xplor", "outputformat xplor", "",
                           "# keywords describing crystallographic data", "", "dimension 3", "realdimension 3",
                           "voxel  AUTO"})
    put(line);
  put(Lower_Cell_Line(pattern));
  put("");
  Write_Symmetry_Block(u);
  for (const char* line : {"", "# keywords influencing the algorithm", "", "derivesymmetry yes",
                           "searchsymmetry average", "delta AUTO", "weakratio   0.00", "biso        2.500",
                           "randomseed  AUTO", "maxcycles 10000", "normalize no"})
    put(line);
  put(Composition_Line(pattern));
  for (const char* line : {"polish yes", "coverage yes", "convergencemode normal       0.80", "expandedlog no",
                           "bestdensities 1", "repeatmode  1", "", "# Reflection list, as intensities (F**2)", "",
                           "dataformat shelx"})
    put(line);
  std::string name(text::trimmed(Control_Code));
  // The pattern number enters the name only in runs of several patterns: code "abc" gives abc.fou
  // for a single pattern and abc_2.fou for pattern 2 of several.
  if (Dimension_Limits.NPATT > 1) name += "_" + std::to_string(pattern);
  put("fbegin  " + name + ".fou");
  put("endf");
  fio::close_unit(u);
}

}  // namespace tlvr::engine
