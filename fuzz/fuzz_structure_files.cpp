// The structure-file readers: the bytes are a CIF, a SHELX file, a QZF file
// or a control file (the first byte chooses), read from a file into a cell,
// a space group and an atom list, phase by phase as the file's phase listing
// gives them, and into a molecular crystal.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "tlvr_fuzz_input.h"
#include "tlvr_structure_files.h"

namespace sf = tlvr::structure_files;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text = tlvr::fuzz::as_text(data, size);
  static constexpr std::array<std::string_view, 4> modes{"cif", "shx", "qzf", "pcr"};
  const std::string_view mode = modes[tlvr::fuzz::take_choice(text, 4)];
  const tlvr::fuzz::Scratch_File file(text, "." + std::string(mode));

  int phases = 1;
  if (mode == "cif" || mode == "pcr") {
    std::array<std::string, 4> names;
    std::array<sf::Phase_Line_Range, 4> ranges{};
    sf::count_phases_in_file(file.name(), phases, names, ranges);
  }
  sf::File_Lines_Type lines;
  for (int phase = 1; phase <= std::max(1, std::min(phases, 4)); ++phase) {
    sf::Cell_Type cell;
    sf::Group_Symmetry_Type group;
    sf::Structure_Atom_List_Type atoms;
    sf::Job_Header_Type job;
    sf::init_err_structure_files();
    sf::read_structure_file(file.name(), cell, group, atoms, mode, phase, &job, &lines);
  }
  sf::Molecular_Structure_Type crystal;
  sf::init_err_structure_files();
  sf::read_structure_file_mol(file.name(), crystal, mode, std::nullopt, nullptr, &lines);
  sf::init_err_structure_files();
  return 0;
}
