// The program driver of fourier: defaults, command line and file names, the
// input and listing files, banner and end block, the order of the steps and
// the messages every step shares.
#include <algorithm>  // find
#include <ctime>  // clock
#include <filesystem>

#include "fourier.h"
#include "fourier_internal.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_message_boxes.h"
#include "tlvr_string_utilities.h"
#include "tlvr_system_helpers.h"
#include "tlvr_viewer_export.h"

namespace fourier {

namespace fio = tlvr::fortran_io;
namespace su = tlvr::string_utilities;
namespace mb = tlvr::message_boxes;
using tlvr::text::pad_to;
using tlvr::text::stripped;
using tlvr::text::trimmed;

namespace {

constexpr int console_unit = fio::stdout_unit;
constexpr int keyboard_unit = fio::stdin_unit;
constexpr std::size_t banner_middle_width = 63;
constexpr std::size_t time_column = 50;  // of the middle of the date line

constexpr std::string_view default_listing = "fourier.out";

// " !" + 75 asterisks + "!": the first and last line of the frames.
std::string asterisk_line() { return " !" + std::string(75, '*') + "!"; }

// A framed line of 78 characters around a middle of 63.
std::string framed(std::string_view middle) { return " !****  " + pad_to(middle, banner_middle_width) + "  ****!"; }

// "Date: dd/mm/yyyy" from the first column and "Time: hh:mm:ss" from the
// 50th, at the time of the call.
std::string date_time_middle() {
  const std::array<int, 8> now = tlvr::system_helpers::date_time_values();
  const std::string date = fio::fmt("(A,I2.2,'/',I2.2,'/',I4.4)", "Date: ", now[2], now[1], now[0]);
  const std::string time = fio::fmt("(A,I2.2,':',I2.2,':',I2.2)", "Time: ", now[4], now[5], now[6]);
  return pad_to(date, time_column - 1) + time;
}

constexpr std::array<std::string_view, 3> export_extensions = {".vts", ".pdb", ".pgrid"};

// The grid and structure files of the stem for outside viewers; each one
// written whole is added to `written`.
void write_exports(std::vector<std::string>& written) {
  namespace ve = tlvr::viewer_export;
  const Fourier_Job_Type& job = Fourier_Job;
  const Fourier_Map_Type& map = Fourier_Map;
  const ve::Grid_View grid{{map.rho.nx(), map.rho.ny(), map.rho.nz()}, map.rho.values()};
  const auto& limits = map.map_limits;
  const auto report = [&written](std::string_view extension) {
    if (!ve::viewer_export_error) {
      written.push_back(file_stem + std::string(extension));
      return;
    }
    fourier_error(ve::viewer_export_error_message);
    ve::viewer_export_error = false;
  };
  // A name that is a file of the run is not overwritten.
  const auto free_to_write = [](std::string_view extension) {
    const std::string name = file_stem + std::string(extension);
    if (!replaces_a_file_of_the_run(name)) return true;
    fourier_error("Error opening the file: " + name);
    return false;
  };
  if (free_to_write(".vts")) {
    ve::export_grid_vts(grid, job.cell, limits[0][0], limits[0][1], limits[1][0], limits[1][1], limits[2][0],
                        limits[2][1], file_stem);
    report(".vts");
  }
  if (free_to_write(".pdb")) {
    // The structure as given: each atom with the occupancy of the input,
    // not the site factor the listing shows.
    tlvr::atom_lists::Structure_Atom_List_Type structure = job.atoms;
    for (int i = 0; i < structure.natoms && static_cast<std::size_t>(i) < given_occupancies.size(); ++i)
      structure.atom[static_cast<std::size_t>(i)].occ = given_occupancies[static_cast<std::size_t>(i)];
    ve::export_pdb(job.cell, job.group, structure, file_stem);
    report(".pdb");
  }
  if (free_to_write(".pgrid")) {
    ve::export_grid_stream(grid, job.cell, job.title, file_stem, "P");
    report(".pgrid");
  }
}

// The results a run writes under the names of its job (peaks, binary map and
// the exports) that this run did not write: removed, unless the name is a
// file the run reads.
void remove_results_not_written(const std::vector<std::string>& written) {
  const Fourier_Job_Type& job = Fourier_Job;
  std::vector<std::string> names = {job.peaks_file, job.binary_file};
  for (const std::string_view extension : export_extensions) names.push_back(file_stem + std::string(extension));
  std::vector<std::string> stale;
  for (const std::string& name : names)
    if (!name.empty() && std::find(written.begin(), written.end(), name) == written.end() &&
        !replaces_a_file_of_the_run(name))
      stale.push_back(name);
  tlvr::system_helpers::remove_earlier_results(stale);
}

float processor_seconds() { return static_cast<float>(std::clock()) / static_cast<float>(CLOCKS_PER_SEC); }

// A prompt answered on its own line; the end of the input is an empty answer.
std::string ask(std::string_view prompt) {
  fio::write_text_no_advance(console_unit, prompt);
  fio::flush_unit(console_unit);
  std::string answer;
  if (fio::read_record(keyboard_unit, answer) != 0) answer.clear();
  return std::string(stripped(answer));
}

// The unit the messages of the steps go to.
int message_unit() { return listing_unit != 0 ? listing_unit : console_unit; }

}  // namespace

// ------------------------------------------------------------------ messages

void fourier_error(std::string_view message) {
  Fourier_Error = true;
  if (kept_messages != nullptr) {
    kept_messages->emplace_back(message);
    return;
  }
  mb::show_error_box(message, message_unit());
}

void fourier_console_error(std::string_view message) {
  Fourier_Error = true;
  mb::show_error_box(message, console_unit);
}

void fourier_info(std::string_view message) {
  if (kept_messages != nullptr) {
    kept_messages->emplace_back(message);
    return;
  }
  mb::show_info_box(message, message_unit());
}

void report_faulty_line(std::string_view file, int line_number, std::string_view line) {
  fourier_info(fio::fmt("(A,I0,3A)", "Line ", line_number, " of ", trimmed(file), ": ") +
               su::printable_excerpt(trimmed(line), 60));
}

// --------------------------------------------------------------- file names

bool file_exists(const std::string& name) {
  std::error_code ignored;
  return !name.empty() && std::filesystem::exists(name, ignored);
}

bool has_extension(std::string_view path) {
  const std::size_t separator = path.find_last_of("\\/");
  const std::size_t start = separator == std::string_view::npos ? 0 : separator + 1;
  return path.find('.', start) != std::string_view::npos;
}

std::string path_stem(std::string_view path) {
  const std::size_t separator = path.find_last_of("\\/");
  const std::size_t start = separator == std::string_view::npos ? 0 : separator + 1;
  return std::string(path.substr(0, path.find('.', start)));
}

bool replaces_a_file_of_the_run(const std::string& name) {
  const Fourier_Job_Type& job = Fourier_Job;
  for (const std::string* used : {&job.input_file, &job.listing_file, &job.reflection_file, &job.atoms_file,
                                  &job.mem_file}) {
    std::error_code ignored;
    if (file_exists(name) && file_exists(*used) && std::filesystem::equivalent(name, *used, ignored)) return true;
  }
  return false;
}

int open_for_reading(const std::string& name) {
  int unit = 0;
  su::get_logunit(unit);
  if (unit < 1 || fio::open_unit(unit, name, fio::Open_Mode::read, fio::File_Status::old) != 0) {
    fio::init_err_fortran_io();
    return 0;
  }
  return unit;
}

std::string opening_refusal(std::string_view what, const std::string& name) {
  const std::string refusal = tlvr::system_helpers::unreadable_input_message(name);
  return refusal.empty() ? std::string(what) + name : refusal;
}

int Numbered_Lines::next() {
  if (stream != nullptr) {
    if (!std::getline(*stream, record)) return stream->bad() ? 1 : -1;
    if (!record.empty() && record.back() == '\r') record.pop_back();
    ++line_number;
    return 0;
  }
  const int status = fio::read_record(unit, record);
  if (status >= 0) ++line_number;
  return status;
}

void close_and_forget(int& unit) {
  if (unit != 0) fio::close_unit(unit);
  unit = 0;
}

// ------------------------------------------------------------------- driver

void Init_Fourier_Data() {
  version_text = pad_to("(Version: Windows XP/Vista/7)", version_width);
  Fourier_Error = false;
  Reset_Fourier_Job();
  file_stem.clear();
  short_title.clear();
  cpu_start = cpu_end = 0.0f;
  reflections.assign(max_reflections, Hkl_Record_Type{});
  n_reflections = 0;
  index_range = {};
  Fourier_Map = Fourier_Map_Type{};
  peaks.clear();
  n_peaks_found = 0;
  given_occupancies.clear();
}

void Reset_Fourier_Job() {
  Fourier_Job = Fourier_Job_Type{};
  Fourier_Job.listing_file = std::string(default_listing);
  // Room for every atom the directives or the atoms file may give.
  tlvr::atom_lists::Allocate_Atom_List(max_atoms, Fourier_Job.atoms);
  Fourier_Job.atoms.natoms = 0;
}

void Get_Fourier_Command_Line(const std::vector<std::string>& args) {
  Fourier_Job_Type& job = Fourier_Job;
  std::string input;
  std::string listing;
  if (args.empty()) {
    Fourier_Banner(console_unit);
    input = ask(" Input Data File (.inp): ");
    if (input.empty()) {
      Fourier_Error = true;
      return;
    }
    listing = ask(" Output Data File (.out): ");
    if (listing.empty()) {
      Fourier_Error = true;
      return;
    }
  } else if (args.size() <= 2 && !stripped(args[0]).empty()) {
    input = std::string(trimmed(args[0]));
    if (args.size() == 2) listing = std::string(stripped(args[1]));
  } else {
    fourier_console_error("Wrong arguments in command line");
    return;
  }

  if (has_extension(input)) {
    file_stem = path_stem(input);
  } else {
    file_stem = input;
    input += ".inp";
  }
  job.input_file = input;
  if (listing.empty())
    job.listing_file = file_stem + ".fout";
  else if (!has_extension(listing))
    job.listing_file = listing + ".fout";
  else
    job.listing_file = listing;
  job.peaks_file = file_stem + ".pks";
  job.binary_file = file_stem + ".bin";
  job.reflection_file = file_stem + ".fou";
}

void Open_Fourier_Files() {
  Fourier_Error = false;
  const Fourier_Job_Type& job = Fourier_Job;
  if (!file_exists(job.input_file)) {
    fourier_console_error("Input Control File does not exist");
    return;
  }
  input_unit = open_for_reading(job.input_file);
  if (input_unit == 0) {
    fourier_console_error(opening_refusal("Opening the Input Control File: ", job.input_file));
    return;
  }
  int unit = 0;
  su::get_logunit(unit);
  if (unit < 1 || fio::open_unit(unit, job.listing_file, fio::Open_Mode::write, fio::File_Status::replace) != 0) {
    fio::init_err_fortran_io();
    fourier_console_error("Opening the Output File");
    return;
  }
  listing_unit = unit;
  Fourier_Banner(listing_unit);
}

void Close_Fourier_Files() {
  close_and_forget(input_unit);
  close_and_forget(reflection_unit);
  close_and_forget(atoms_unit);
  close_and_forget(listing_unit);
}

void Fourier_Banner(int unit) {
  fio::write_record(unit, asterisk_line());
  fio::write_record(unit, " !****  FOURIER MAPS CALCULATION PROGRAM " + version_text + "****!");
  fio::write_record(unit, framed(std::string(23, ' ') + "Release: " + release_text));
  fio::write_record(unit, framed(""));
  fio::write_record(unit, framed(date_time_middle()));
  fio::write_record(unit, asterisk_line());
  fio::write_record(unit, "");
}

void Fourier_End_Message(int unit) {
  if (Fourier_Error) Fourier_Banner(unit);
  fio::write_record(unit, "");
  fio::write_formatted(unit, "(7X,A,F8.2,A)", "Cpu Time: ", cpu_end - cpu_start, " secs");
  fio::write_record(unit, "");
  fio::write_formatted(unit, "(7X,A)",
                       Fourier_Error ? "Fourier Program finished in Error" : "Fourier Program finished OK");
  fio::write_record(unit, "");
  fio::write_record(unit, asterisk_line());
  fio::write_record(unit, framed(short_title));
  fio::write_record(unit, framed(date_time_middle()));
  fio::write_record(unit, framed(""));
  fio::write_record(unit, asterisk_line());
}

void Deallocate_Fourier_Arrays() {
  Fourier_Map.rho = tlvr::density_maps::Density_Map();
  peaks = std::vector<std::array<float, 5>>();
}

void Set_Short_Title() {
  const std::string& title = Fourier_Job.title;
  short_title = pad_to(title, 75);
  if (trimmed(title).size() > 72) short_title = short_title.substr(0, 72) + "..." + std::string(5, ' ');
}

int Fourier_Main(const std::vector<std::string>& args) {
  std::vector<std::string> written;  // the results this run wrote
  bool listing_opened = false;
  fio::take_failed_writes();
  Init_Fourier_Data();
  Get_Fourier_Command_Line(args);
  cpu_start = processor_seconds();
  if (!Fourier_Error) {
    Open_Fourier_Files();
    listing_opened = listing_unit != 0;
    if (!Fourier_Error) Read_Fourier_Input();
    if (!Fourier_Error) Read_Fourier_Reflections();
    if (!Fourier_Error) {
      if (Fourier_Job.use_mem_density)
        Read_Mem_Density();
      else
        Calc_Density_FFT();
    }
    if (!Fourier_Error && Fourier_Job.has_scan != 0) {
      Write_Peaks_File();
      if (!Fourier_Error) written.push_back(Fourier_Job.peaks_file);
    }
    if (!Fourier_Error) Write_Fourier_Listing(listing_unit);
    if (!Fourier_Error && Fourier_Job.write_binary != 0) {
      Write_Map_Binary();
      if (!Fourier_Error) written.push_back(Fourier_Job.binary_file);
    }
  }
  if (Fourier_Map.rho.size() > 0) write_exports(written);
  // A refused run leaves no result of an earlier run under its names beside
  // the listing that says why it has none; a run refused before its listing
  // was opened leaves every earlier file as it was.
  if (Fourier_Error && listing_opened) remove_results_not_written(written);
  Deallocate_Fourier_Arrays();
  cpu_end = processor_seconds();
  Fourier_End_Message(message_unit());
  Close_Fourier_Files();
  // A file of the run that was not written whole is no result: said on the
  // console, and the run ends in error.
  if (fio::report_failed_writes(console_unit)) {
    fio::write_formatted(console_unit, "(7X,A)", "Fourier Program finished in Error");
    return 1;
  }
  return Fourier_Error ? 1 : 0;
}

}  // namespace fourier
