// The program shell of kelvra: the code from the command line or the prompt,
// the choice of the input file, the listing, the order of the calculations
// and the ends of a run.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kelvra.h"
#include "tlvr_bond_valence_tables.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_geometry.h"
#include "tlvr_math_general.h"
#include "tlvr_one_based.h"
#include "tlvr_string_utilities.h"
#include "tlvr_system_helpers.h"  // unreadable_input_message

namespace kelvra {

namespace fio = tlvr::fortran_io;
namespace bv = tlvr::bond_valence;
namespace sf = tlvr::structure_files;
namespace geo = tlvr::geometry;
namespace su = tlvr::string_utilities;
using tlvr::at1;
using tlvr::text::pad_to;
using tlvr::text::trimmed;

namespace {

constexpr int message_width = 150;
constexpr std::string_view finished_in_error = " => PROGRAM KELVRA finished in error!";
constexpr std::string_view normal_end = " => Normal End of: PROGRAM KELVRA ";

constexpr std::array<std::string_view, 11> banner = {
    "",
    "",
    "                      ==============================",
    "                      ====== PROGRAM KELVRA ======",
    "                      ==============================",
    "    ***********************************************************************",
    "    * Distances, angles and Bond-Valence Sums from  *.qzf or *.cif files  *",
    "    *     Calculation of BVS and Bond-Valence Energy Landscape maps       *",
    "    ***********************************************************************",
    "                     (the kelvra developers, January 2015)",
    ""};

double cpu_seconds() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

void write_banner(int unit) {
  for (std::string_view line : banner) fio::write_record(unit, line);
}

// One line on the console and in the listing.
void both(std::string_view line) {
  fio::write_record(console_unit, line);
  fio::write_record(Listing_Unit, line);
}

template <class... Args>
void both_formatted(std::string_view format, const Args&... items) {
  fio::write_formatted(console_unit, format, items...);
  fio::write_formatted(Listing_Unit, format, items...);
}

// A stop on a species or table error: the message on the console and in the
// listing.
int stop_on_bond_valence_error(std::string_view heading) {
  const std::string message = std::string(heading) + std::string(trimmed(bv::err_bond_valence_text));
  fio::write_record(console_unit, "");
  fio::write_record(console_unit, message);
  fio::write_record(console_unit, finished_in_error);
  fio::write_record(console_unit, "");
  fio::write_record(Listing_Unit, "");
  fio::write_record(Listing_Unit, message);
  fio::write_record(Listing_Unit, finished_in_error);
  fio::close_unit(Listing_Unit);
  Listing_Unit = 0;
  return 1;
}

bool file_exists(const std::string& name) {
  std::error_code ignored;
  return std::filesystem::is_regular_file(name, ignored);
}

// The summary file on the console, byte for byte.
void show_summary(const std::string& name) {
  // Only the file as written: a name that leads to a device is not read.
  std::error_code ignored;
  if (!std::filesystem::is_regular_file(name, ignored)) return;
  std::ifstream in(name, std::ios::binary);
  if (!in) return;
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  fio::flush_unit(console_unit);
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

// The Morse parameters of every cation-anion pair, as the energy map uses
// them.
void list_energy_parameters(const bv::Bond_Valence_Config_Type& config) {
  const int u = Listing_Unit;
  fio::write_record(u, "");
  fio::write_record(u, " Bond-Valence Energy parameters (D0,Rmin,alpha) for Morse Potential:  D0*[{exp(alpha(dmin-d))-1}^2-1]");
  fio::write_record(u, "   (data read from internal table, provided by the user or calculated from softBVS parameters)");
  fio::write_record(u, "");
  if (Run.softbvs) {
    fio::write_record(u, " Morse parameters D0 and Rmin calculated from softBVS parameters");
    fio::write_record(u, "");
  }
  const int ns = std::min({config.num_species, static_cast<int>(config.species.size()),
                           static_cast<int>(config.radius.size()), bv::bvel_d0.rows, bv::bvel_d0.cols});
  for (int i = 1; i <= config.num_cations && i <= ns; ++i) {
    for (int j = 1; j <= config.num_anions && config.num_cations + j <= ns; ++j) {
      const int a = config.num_cations + j;
      const std::string cation = pad_to(at1(config.species, i), ion_width);
      const std::string anion = pad_to(at1(config.species, a), ion_width);
      const int ref = i <= bv::bv_ref.rows && a <= bv::bv_ref.cols ? bv::bv_ref(i, a) : 0;
      const std::string_view reference =
          ref >= 0 && ref < tlvr::bond_valence_tables::bv_reference_count
              ? tlvr::bond_valence_tables::bv_references[static_cast<std::size_t>(ref)]
              : std::string_view("Unknown");
      fio::write_formatted(u, "(a,i3,a,a4,a,i3,a,a4)", "   Type", i, ": ", cation, " with type", a, ": ", anion);
      fio::write_formatted(u, "(a,f9.5,a,f9.5,a,f9.5)", "    D0  =", bv::bvel_d0(i, a), "       Rmin =",
                           bv::bvel_rmin(i, a), "  Alpha =", bv::bvel_alpha(i, a));
      fio::write_formatted(u, "(a,f9.5,a,f9.5,a,f9.5,a,a)", "  Av. Coord.=", bv::bvel_nc(i, a), "    R0  =",
                           bv::bvel_r0(i, a), "   R-cutoff =", bv::bvel_rcut(i, a), "   => Reference: ",
                           std::string(trimmed(reference)));
      fio::write_formatted(u, "(a,a4,a,f6.3,a,a,a4,a,f6.3,a)", "   Cation (Eff. radius): ", cation, "(",
                           at1(config.radius, i), ")   ", "   Anion  (Eff. radius): ", anion, "(",
                           at1(config.radius, a), ")");
      fio::write_record(u, "");
    }
  }
}

// A line of the listing whose numbers are the user's values: each in its
// field, or as the shortest text of its value when it does not fit there
// (never a field of stars).
using fio::write_readable;

void sum_map_section(const bv::Bond_Valence_Config_Type& config,
                     const tlvr::crystallographic_symmetry::Group_Symmetry_Type& group,
                     const tlvr::crystal_metrics::Cell_Type& cell) {
  const int u = Listing_Unit;
  fio::write_record(u, "");
  fio::write_record(u, "    ----------------------------------------------------------");
  fio::write_record(u, "       Calculation of Bond-Valence Map with softBVS parameters");
  fio::write_record(u, "    ----------------------------------------------------------");
  fio::write_record(u, "");
  fio::write_record(u, "");
  write_readable(u, "(a,f10.4,a)", " => Global distance cutoff:", Run.drmax, " angstroms");
  if (Run.delta > 0.001f) {
    float volume = 0.0f;
    bv::BVS_Map_Grid(config, group, cell, Run.code, Run.na, Run.nb, Run.nc, Run.Test_Ion, Run.drmax, Run.delta,
                     &volume);
    if (bv::err_bond_valence) return;
    write_readable(u, "(a,f10.4,a)", " => Delta (Output for valence +/- delta):", Run.delta, " valence units");
    fio::write_formatted(u, "(a,f10.4,a)", " => Available volume for ion mobility in the unit cell:", volume,
                         " angstroms^3");
    fio::write_formatted(u, "(a,f10.2,a)", " => Volume  fraction for ion mobility in the unit cell:",
                         100.0f * volume / cell.Dir_Vol, " %");
  } else {
    bv::BVS_Map_Grid(config, group, cell, Run.code, Run.na, Run.nb, Run.nc, Run.Test_Ion, Run.drmax);
  }
}

void energy_map_section(const bv::Bond_Valence_Config_Type& config,
                        const tlvr::crystallographic_symmetry::Group_Symmetry_Type& group,
                        const tlvr::crystal_metrics::Cell_Type& cell) {
  const int u = Listing_Unit;
  fio::write_record(u, "");
  write_readable(u, "(a,f10.4,a)", " => Global distance cutoff:", Run.drmax, " angstroms");
  const std::optional<bool> form = Run.map_output ? std::optional<bool>(Run.map_gorv) : std::nullopt;
  if (Run.delta > 0.01f) {
    float volume = 0.0f, emin = 0.0f;
    int npix = 0;
    bv::BVEL_Map_Grid(config, group, cell, Run.code, Run.na, Run.nb, Run.nc, Run.Test_Ion, Run.drmax, Run.delta,
                      &volume, &emin, &npix, form);
    if (bv::err_bond_valence) return;
    fio::write_record(u, "");
    write_readable(u, "(a,f10.4,a)", " => Value of Delta (for volume calculation) :", Run.delta, " eV");
    fio::write_formatted(u, "(a,f10.4,a)", " => Available volume for ion mobility in the unit cell:", volume,
                         " angstroms^3");
    fio::write_formatted(u, "(a,f10.2,a)", " => Volume  fraction for ion mobility in the unit cell:",
                         100.0f * volume / cell.Dir_Vol, " %");
    fio::write_formatted(u, "(a,f10.4)", " => Minum Energy (in eV):", emin);
    fio::write_formatted(u, "(a,i8)", " => Number of pixels with Emin < Energy < Emin+Delta: ", npix);
  } else {
    bv::BVEL_Map_Grid(config, group, cell, Run.code, Run.na, Run.nb, Run.nc, Run.Test_Ion, Run.drmax, std::nullopt,
                      nullptr, nullptr, nullptr, form);
  }
}

// The code from the command line, or from the prompt; blank when none.
std::string take_code(const std::vector<std::string>& args) {
  if (!args.empty()) {
    Run.code_given = true;
    // A code of any length the system takes names its file.
    return std::string(trimmed(code_of_argument(args.front())));
  }
  fio::write_record(console_unit, " => Code of the file xx.qzf(cif) (give xx): ");
  fio::flush_unit(console_unit);
  std::string answer;
  // The end of the input is a blank answer.
  if (fio::read_record(keyboard_unit, answer) != 0) answer.clear();
  return answer;
}

}  // namespace

std::string code_of_argument(std::string_view argument) {
  std::string code(argument);
  if (const std::size_t p = code.find(".qzf"); p != std::string::npos) code.resize(p);
  if (const std::size_t p = code.find(".cif"); p != std::string::npos) code.resize(p);
  return code;
}

namespace {

// The result files a run of the code writes beside its listing, as its
// switches ask; all of them while the switches are not known or when `all`.
std::vector<std::string> result_files(const std::string& code, bool all_of_them = false) {
  const bool all = all_of_them || !Run.switches_known;
  const bool any_map = Run.sum_map || Run.energy_map;
  const bool sums = all || (Run.bond_valence_possible && !any_map);
  std::vector<std::string> files;
  if (sums) files.push_back(code + "_sum.bvs");
  if (all || Run.sum_map || (Run.energy_map && Run.map_output)) files.push_back(code + ".map");
  if (all || Run.sum_map) files.push_back(code + "_bvs.pgrid");
  if (all || (Run.energy_map && !Run.sum_map)) files.push_back(code + "_bvel.pgrid");
  if (all || any_map) files.push_back(code + "_str.vesta");
  if (all || Run.write_generated_cif) files.push_back(code + "_gen.cif");
  if (Run.switches_known && Run.restraints && !all_of_them) files.push_back("TLVR_Restraints.tpcr");
  return files;
}

// After a normal end the results of the code that this run did not write
// (a map, its grids and scene after a run of sums, the summary after a map
// run) are an earlier run's: removed, so that the scene, which imports the
// structure this run wrote, never stands over a map of another structure.
void remove_results_not_of_this_run(const std::string& code) {
  const std::vector<std::string> written = result_files(code);
  std::vector<std::string> stale;
  for (const std::string& file : result_files(code, true))
    if (std::find(written.begin(), written.end(), file) == written.end()) stale.push_back(file);
  tlvr::system_helpers::remove_earlier_results(stale);
}

// After a refused run no result of an earlier run of the code stays under
// the names this run would have written, as if it were this run's, nor a
// result this run left unfinished: the listing says why there is none. A run
// refused before it wrote its listing (a structure the reader refuses, a
// cell that is no cell) removes the earlier listing too, and, for a CIF, the
// QZF file an earlier run wrote from it; a run whose input is not there
// leaves the folder as it was.
void remove_results_of_refused_run(const std::string& code) {
  // All of them, whatever this run's lines asked for: a line refused (a MAP
  // line that does not read) would otherwise leave the map it asked for.
  std::vector<std::string> names = result_files(code, true);
  if (!Run.listing_opened) {
    names.push_back(code + ".bvs");
    if (Run.from_cif) names.push_back(generated_qzf_name(code));
  }
  tlvr::system_helpers::remove_earlier_results(names);
  if (Run.switches_known && Run.restraints) tlvr::system_helpers::remove_earlier_results({"TLVR_Restraints.tpcr"});
}

int run_kelvra(const std::vector<std::string>& args) {
  write_banner(console_unit);
  fio::write_record(console_unit, " ");
  tlvr::math_general::set_epsg(0.001f);

  Run.code = take_code(args);
  if (tlvr::text::trimmed_length(Run.code) == 0) return 0;
  Run.cpu_start = cpu_seconds();

  // The input: the code's .qzf, else its .cif.
  tlvr::crystal_metrics::Cell_Type cell;
  tlvr::crystallographic_symmetry::Group_Symmetry_Type group;
  tlvr::atom_lists::Structure_Atom_List_Type atoms;
  sf::File_Lines_Type lines;
  const std::string code = Run.code;
  Run.input_chosen = true;
  if (file_exists(code + ".qzf")) {
    sf::read_structure_file(code + ".qzf", cell, group, atoms, "QZF", std::nullopt, nullptr, &lines);
    Run.from_cif = false;
  } else if (file_exists(code + ".cif")) {
    sf::read_structure_file(code + ".cif", cell, group, atoms, "CIF", std::nullopt, nullptr, &lines);
    Run.from_cif = true;
  } else {
    Run.input_chosen = false;
    // A name that is there but cannot be read (a directory) is said to be so.
    for (const std::string& name : {code + ".qzf", code + ".cif"})
      if (const std::string refusal = tlvr::system_helpers::unreadable_input_message(name); !refusal.empty()) {
        fio::write_record(console_unit, " " + refusal);
        fio::write_record(console_unit, "");
        fio::write_record(console_unit, finished_in_error);
        return 1;
      }
    fio::write_record(console_unit, " File: " + code + ".qzf (or .cif) does'nt exist!");
    return 1;
  }
  if (sf::structure_error) {
    fio::write_record(console_unit, trimmed(sf::structure_error_message));
    fio::write_record(console_unit, "");
    fio::write_record(console_unit, finished_in_error);
    return 1;
  }
  // Every distance and sum is computed in the cell: one with a zero or
  // negative edge, or angles that enclose no volume, gives none.
  if (!tlvr::crystal_metrics::is_a_cell(cell)) {
    fio::write_formatted(console_unit, "(A,3F10.4,3F9.3)",
                         " => The cell of " + code + (Run.from_cif ? ".cif" : ".qzf") + " is no cell: ", cell.Lengths,
                         cell.Angles);
    fio::write_record(console_unit, "    (the edges must be above 0 and the angles must enclose a volume)");
    fio::write_record(console_unit, "");
    fio::write_record(console_unit, finished_in_error);
    return 1;
  }

  // The listing and the input echo.
  su::get_logunit(Listing_Unit);
  if (Listing_Unit < 1 ||
      fio::open_unit(Listing_Unit, code + ".bvs", fio::Open_Mode::write, fio::File_Status::replace) != 0) {
    fio::write_record(console_unit, " => The listing file " + code + ".bvs cannot be written");
    fio::write_record(console_unit, finished_in_error);
    Listing_Unit = 0;
    return 1;
  }
  Run.listing_opened = true;
  write_banner(Listing_Unit);
  fio::write_record(Listing_Unit, " ");
  fio::write_record(Listing_Unit, "");
  if (Run.from_cif) {
    fio::write_record(Listing_Unit, " => Data obtained from CIF file: " + code + ".cif");
    fio::write_record(Listing_Unit, "");
    Write_Qzf_From_Cif(cell, group, atoms);
  } else {
    fio::write_record(Listing_Unit, " => Content of the input file: ");
    fio::write_record(Listing_Unit, "");
    for (int i = 1; i <= lines.nlines && i <= static_cast<int>(lines.line.size()); ++i)
      fio::write_record(Listing_Unit, "          " + pad_to(at1(lines.line, i), line_width));
  }
  fio::write_record(Listing_Unit, " ");
  fio::write_record(Listing_Unit, "");
  tlvr::crystal_metrics::write_crystal_cell(cell, Listing_Unit);
  tlvr::crystallographic_symmetry::write_spacegroup(group, Listing_Unit, true);
  tlvr::atom_lists::Print_Atom_List(atoms, 0, Listing_Unit);
  // What the reader passed over (an atom without position) is said.
  for (const std::string& note : sf::structure_notes) both(" => " + note);
  // Occupancies are read as factors m/M: factors given as the chemical
  // occupancies of the sites are turned into them, as said; a site that
  // stays more than full would count its atoms more than once in every sum,
  // and the run stops.
  const tlvr::atom_lists::Site_Occupancy_Reading occupancies =
      tlvr::atom_lists::Occupancies_As_Site_Factors(atoms, group.Multiplicity);
  for (const std::string& line : occupancies.lines) both(" => Warning! " + line);
  if (occupancies.overfull) {
    both(" => A site more than full holds more atoms than it has places: give its occupancy factor as m/M times "
         "the chemical occupancy");
    both(finished_in_error);
    fio::close_unit(Listing_Unit);
    Listing_Unit = 0;
    return 1;
  }

  const int natoms = std::min<int>(atoms.natoms, static_cast<int>(atoms.atom.size()));
  for (int i = 1; i <= natoms; ++i)
    if (std::fabs(at1(atoms.atom, i).charge) <= 0.001f) Run.bond_valence_possible = false;

  Run.tol = 30.0f;
  if (Run.from_cif)
    Run.distances = true;
  else
    Scan_Kelvra_Keywords(lines);
  Run.switches_known = true;
  if (!Run.keyword_error.empty()) {
    both(Run.keyword_error);
    both(finished_in_error);
    fio::close_unit(Listing_Unit);
    Listing_Unit = 0;
    return 1;
  }
  for (const std::string& note : Run.keyword_notes) both(" => " + note);
  // The last map line decides the kind of map (the scan keeps one switch).
  if (Run.sum_map) Run.softbvs = true;
  const bool any_map = Run.sum_map || Run.energy_map;

  // The structure of this run as a CIF, which the scene imports: written on
  // every run of a QZF input and on every run that writes the scene, so that
  // the scene always shows the structure of its map.
  Run.write_generated_cif = !Run.from_cif || any_map;
  if (Run.write_generated_cif)
    sf::write_cif_submission_form(code + "_gen.cif", 2, Run.title, cell, group, atoms);

  // Distances: the neighbour table for everything that follows.
  geo::init_err_geometry();
  if (Run.restraints) {
    int restraint_unit = 0;
    su::get_logunit(restraint_unit);
    geo::Distances_Angles_With_Sigmas(Run.dmax, Run.dangle, cell, group, atoms, Listing_Unit, restraint_unit);
  } else if (Run.distances) {
    geo::Distances_Angles_With_Sigmas(Run.dmax, Run.dangle, cell, group, atoms, Listing_Unit);
  } else {
    geo::Distances_Angles_With_Sigmas(Run.dmax, Run.dangle, cell, group, atoms);
  }
  if (geo::err_geometry) {
    const std::string message = pad_to(geo::err_geometry_text, message_width);
    fio::write_record(Listing_Unit, "");
    fio::write_record(Listing_Unit, message);
    fio::write_record(console_unit, "");
    fio::write_record(console_unit, message);
    fio::write_record(console_unit, finished_in_error);
    fio::close_unit(Listing_Unit);
    Listing_Unit = 0;
    return 1;
  }

  Bonds_Distribution(atoms, Run.dmax, Listing_Unit);

  bv::Bond_Valence_Config_Type config;
  bv::init_err_bond_valence();
  if (Run.bond_valence_possible || Run.distortion || any_map) {
    tlvr::atom_lists::Structure_Atom_List_Type sized;
    sized.natoms = natoms + (any_map ? 1 : 0);
    bv::New_Bond_Valence_Config(sized, config);
    for (int i = 1; i <= natoms; ++i) at1(config.atom, i) = at1(atoms.atom, i);
    if (any_map) {
      // The test ion stands for a full general position, so that its
      // occupancy is 1 whatever the group.
      tlvr::atom_lists::Structure_Atom_Type& ion = at1(config.atom, natoms + 1);
      ion.label = Run.Test_Ion;
      ion.chem_symbol = Run.test_ion_symbol;
      ion.scatterer_symbol = Run.Test_Ion;
      ion.charge = Run.test_ion_valence;
      ion.mult = std::max(group.Multiplicity, 1);
      ion.occ = 1.0f;
    }
    if (Run.energy_map)
      bv::Collect_Species(config, group.Multiplicity, Run.tol, true, Run.softbvs);
    else
      bv::Collect_Species(config, group.Multiplicity, Run.tol);
    if (bv::err_bond_valence) return stop_on_bond_valence_error("    Species on list: ");
  }

  if (Run.distortion) Polyhedra_Distortion(config, group, cell, Listing_Unit);

  if (Run.bond_valence_possible) {
    if (Run.energy_map) {
      fio::write_record(Listing_Unit, "");
      fio::write_record(Listing_Unit, "    ---------------------------------------------------");
      fio::write_record(Listing_Unit, "       Calculation of Bond-Valence Energy Landscape Map");
      fio::write_record(Listing_Unit, "    ---------------------------------------------------");
      fio::write_record(Listing_Unit, "");
      bv::Set_Species_BVEL_Params(config, Run.bvelpar, Run.softbvs);
      // The user's lines replace the tables' values of the pairs they name.
      if (!bv::err_bond_valence && !Run.bvelpar.empty()) bv::Set_User_BVEL_Params(config, Run.bvelpar);
      if (!bv::err_bond_valence) list_energy_parameters(config);
    } else {
      bv::Set_Species_BV_Params(config, Run.bvpar, Run.softbvs);
      if (!bv::err_bond_valence && !Run.bvpar.empty()) bv::Set_User_BV_Params(config, Run.bvpar);
    }
    if (bv::err_bond_valence) return stop_on_bond_valence_error("    Setting Table: ");

    if (Run.sum_map)
      sum_map_section(config, group, cell);
    else if (Run.energy_map)
      energy_map_section(config, group, cell);
    else
      bv::Calc_BVS(config, Listing_Unit, {}, code);
  } else {
    fio::write_record(Listing_Unit, "");
    fio::write_record(Listing_Unit, " => Bond-Valence calculations imposible: ionic charges must be provided!");
  }
  // A sum or map that failed is the run's failure: it ends here, in error.
  if (bv::err_bond_valence) {
    const std::string message = pad_to(bv::err_bond_valence_text, message_width);
    fio::write_record(Listing_Unit, "");
    fio::write_record(Listing_Unit, message);
    fio::write_record(console_unit, "");
    fio::write_record(console_unit, message);
    both(finished_in_error);
    fio::close_unit(Listing_Unit);
    Listing_Unit = 0;
    bv::Free_Bond_Valence_Config(config);
    return 1;
  }

  // Every file of the run is written before the run is said to end
  // normally; one that was not written whole makes no normal end.
  if (any_map) Write_Kelvra_Vesta(static_cast<int>(Run.pxt_cmd.size()));
  fio::flush_unit(Listing_Unit);
  if (fio::report_failed_writes(console_unit)) {
    both(finished_in_error);
    fio::close_unit(Listing_Unit);
    Listing_Unit = 0;
    bv::Free_Bond_Valence_Config(config);
    return 2;
  }

  if (!Run.from_cif && Run.bond_valence_possible && !any_map) show_summary(code + "_sum.bvs");

  fio::write_record(console_unit, "");
  fio::write_record(console_unit, normal_end);
  fio::write_record(console_unit, " => Global results in File: " + code + ".bvs");
  if (Run.bond_valence_possible) {
    if (Run.sum_map) {
      both(" => Bond Valence Map in File: " + code + ".map");
    } else if (Run.energy_map) {
      both(" => Bond Valence Energy Landscape in File: " + code + "_bvel.pgrid");
      if (Run.map_output) both(" => Bond Valence Energy Landscape in File: " + code + ".map");
    } else {
      both(" => Summary of BVS in File: " + code + "_sum.bvs");
    }
  }
  if (any_map) both(" => VESTA File: " + code + "_str.vesta");

  const float elapsed = static_cast<float>(cpu_seconds() - Run.cpu_start);
  fio::write_record(Listing_Unit, "");
  fio::write_record(Listing_Unit, normal_end);
  both_formatted("(a,f8.4,a)", " => CPU-time: ", elapsed, " seconds");
  fio::close_unit(Listing_Unit);
  Listing_Unit = 0;
  bv::Free_Bond_Valence_Config(config);
  return 0;
}

}  // namespace

int Kelvra_Main(const std::vector<std::string>& args) {
  Run = Kelvra_Run_Flags{};
  Listing_Unit = 0;
  fio::take_failed_writes();
  int status = run_kelvra(args);
  if (Listing_Unit != 0) fio::close_unit(Listing_Unit);
  Listing_Unit = 0;
  // Status 2: a write failed and was said; the results stay as written.
  if (fio::report_failed_writes(console_unit)) {
    fio::write_record(console_unit, finished_in_error);
    status = 2;
  }
  if (status == 1 && Run.input_chosen) remove_results_of_refused_run(Run.code);
  if (status == 0 && Run.switches_known) remove_results_not_of_this_run(Run.code);
  return status == 0 ? 0 : 1;
}

}  // namespace kelvra
