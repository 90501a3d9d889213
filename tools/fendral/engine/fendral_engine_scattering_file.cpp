// The scattering-factor file: the species of the model and their records
// (X-ray coefficients, neutron scattering length, atomic number), and the
// listing of the atom types the file offers.
//
// Record layout (120 columns): 1-4 the atom type; 5-103 nine reals of 11
// columns with 6 decimals, a1, b1, a2, b2, a3, b3, a4, b4, f0; 104-114 the
// neutron scattering length in the same form; 115-117 the atomic number.
#include <string>
#include <string_view>

#include "fendral_engine.h"
#include "fendral_engine_internal.h"
#include "tlvr_fixed_text.h"         // pad_to
#include "tlvr_fortran_io.h"
#include "tlvr_string_utilities.h"   // u_case

namespace tlvr::fendral {

using detail::print_formatted;

namespace {

constexpr std::size_t record_width = 120;
constexpr std::size_t type_width = 4;

// The last column each radiation reads: the nine coefficients, the neutron
// length, the atomic number.
constexpr std::size_t xray_last_column = 103;
constexpr std::size_t neutron_last_column = 114;
constexpr std::size_t electron_last_column = 117;

// The first record of the species entries.
constexpr std::string_view first_species_record = "H   ";

std::string file_name(const Engine_Data& e) {
  return e.scattering_file_name.substr(0, static_cast<std::size_t>(Name_Length(e.scattering_file_name, 256)));
}

// An atom type as it is compared: four characters, upper case.
std::string species_key(std::string_view name) { return string_utilities::u_case(text::pad_to(name, type_width)); }

int species_number(const Engine_Data& e, int count, std::string_view key) {
  for (int s = 1; s <= count; ++s)
    if (e.species[static_cast<std::size_t>(s - 1)].name == key) return s;
  return 0;
}

// Decodes the columns that the radiation needs from a matching record; false
// when the record stops short of them or a field is not a number.
bool decode_record(int radiation, std::string_view record, Species& s) {
  const auto& c = s.xray_coefficients;
  std::array<double, 9> coefficients = c;
  if (radiation == radiation_neutron) {
    if (record.size() < neutron_last_column) return false;
    return fortran_io::read_formatted(record, "(103X,F11.6)", s.neutron_length) == 0;
  }
  if (radiation == radiation_electron) {
    if (record.size() < electron_last_column) return false;
    if (fortran_io::read_formatted(record, "(4X,9F11.6,11X,I3)", coefficients, s.z) != 0) return false;
  } else {
    if (record.size() < xray_last_column) return false;
    if (fortran_io::read_formatted(record, "(4X,9F11.6)", coefficients) != 0) return false;
  }
  s.xray_coefficients = coefficients;
  return true;
}

// One line of the listing: ten names of seven characters in 80 columns,
// behind two blanks.
void print_listing_line(std::string_view names) { engine_print("  " + text::pad_to(names, 80)); }

}  // namespace

bool Read_Scattering_Factors(Engine_Data& e) {
  const std::string name = file_name(e);
  engine_print(" => Reading scattering factor datafile'" + name + "'. . .");
  for (Species& s : e.species) s = Species{};

  int count = 0;
  for (int j = 1; j <= e.actual_layer_count && j <= max_layer_types; ++j)
    for (Layer_Atom& atom : e.actual_layers[static_cast<std::size_t>(j - 1)].atoms) {
      const std::string key = species_key(atom.type_name);
      int s = species_number(e, count, key);
      if (s == 0) {
        if (count == max_species) {
          print_formatted("(A,I2)", "  => There are too many types of atoms in layer ", j);
          engine_print("  => Atoms recorded so far are:");
          for (int m = 1; m <= max_species; ++m)
            print_formatted("(A,I2,2A)", "        Atom type ", m, "   ", e.species[static_cast<std::size_t>(m - 1)].name);
          print_formatted("(A,I2)", "  => Maximum number of types allowed is ", max_species);
          return false;
        }
        s = ++count;
        e.species[static_cast<std::size_t>(s - 1)].name = key;
      }
      atom.species = s;
    }
  e.species_count = count;

  const int unit = e.scattering_unit;
  int found = 0;
  std::string line;
  while (true) {
    const int status = fortran_io::read_record(unit, line);
    if (status < 0) break;
    if (status > 0) {
      engine_print(" => Scattering factor file '" + name + "' DEFECTIVE.");
      fortran_io::close_unit(unit);
      return false;
    }
    if (found == count) break;
    const std::string_view record = std::string_view(line).substr(0, record_width);
    const int s = species_number(e, count, species_key(record.substr(0, type_width)));
    if (s == 0) continue;
    Species& species = e.species[static_cast<std::size_t>(s - 1)];
    if (species.found) continue;
    species.found = true;
    ++found;
    if (!decode_record(e.radiation_type, record, species)) {
      engine_print(" => ERROR reading scattering factor data.");
      fortran_io::close_unit(unit);
      return false;
    }
  }
  if (fortran_io::close_unit(unit) != 0) {
    engine_print(" => Unable to close scattering factor file '" + name + "'.");
    return false;
  }
  for (int s = 1; s <= count; ++s) {
    const Species& species = e.species[static_cast<std::size_t>(s - 1)];
    if (species.found) continue;
    engine_print("  => ERROR: Data for atom '" + species.name + "' NOT FOUND IN FILE '" + name + "'");
    ATOMS(e);
  }
  if (found < count) return false;
  engine_print(" => Scattering factor data read in.");
  return true;
}

void ATOMS(Engine_Data& e) {
  const std::string name = file_name(e);
  const int unit = e.scattering_unit;
  if (fortran_io::open_unit(unit, name, fortran_io::Open_Mode::read, fortran_io::File_Status::old) != 0) return;
  engine_print(" Legal atom types are: ");
  std::string line;
  while (fortran_io::read_record(unit, line) == 0) {
    if (line.substr(0, type_width) != first_species_record) continue;
    if (fortran_io::backspace_unit(unit) != 0) {
      engine_print("ERROR in ATOMS: Unable to backspace scattering factor file '" + name + "'.");
      fortran_io::close_unit(unit);
      return;
    }
    break;
  }
  // From the first species on: every record's type, ten to a line; the
  // names after the last full line are listed too.
  std::string names;
  int listed = 0;
  while (fortran_io::read_record(unit, line) == 0) {
    names += "'" + text::pad_to(line, type_width) + "' ";
    if (++listed % 10 == 0) {
      print_listing_line(names);
      names.clear();
    }
  }
  if (!names.empty()) print_listing_line(names);
  if (fortran_io::close_unit(unit) != 0)
    engine_print("ERROR in ATOMS: Unable to close scattering factor file '" + name + "'.");
}

}  // namespace tlvr::fendral
