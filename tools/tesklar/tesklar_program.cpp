// The program shell of tesklar: file names from the command line or the
// prompts, the reading of molecules, frames and cell, the console listing
// and the order of the work.
#include <array>
#include <optional>
#include <cmath>       // isfinite
#include <filesystem>  // rename, remove, weakly_canonical

#include "tesklar.h"
#include "tesklar_internal.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_one_based.h"
#include "tlvr_string_utilities.h"
#include "tlvr_system_helpers.h"  // unreadable_input_message

namespace tesklar {

namespace fio = tlvr::fortran_io;
namespace mc = tlvr::molecular_crystals;
namespace cm = tlvr::crystal_metrics;
namespace su = tlvr::string_utilities;
using tlvr::at1;
using tlvr::text::trimmed;

namespace {

constexpr int keyboard_unit = 5;

constexpr std::string_view no_molecule_text = " => No molecule is loaded!... program interrupted!";
constexpr std::string_view no_cell_text = " => No cell given! ... program interrupted!";

// A prompt answered on its own line; the end of the input is an empty answer.
std::string ask(std::string_view prompt) {
  fio::write_text_no_advance(console_unit, prompt);
  fio::flush_unit(console_unit);
  std::string answer;
  if (fio::read_record(keyboard_unit, answer) != 0) answer.clear();
  return std::string(trimmed(answer));
}

// Position of the first character of the file part of a path.
std::size_t file_part_start(std::string_view path) {
  const std::size_t separator = path.find_last_of("\\/");
  return separator == std::string_view::npos ? 0 : separator + 1;
}

// The input line as the keyword tests see it: cut to the scanned width,
// without its leading blanks or tabs.
std::string scanned_line(std::string_view record) {
  const std::string line = tlvr::text::cut_to(record, line_width);
  const std::size_t start = line.find_first_not_of(" \t");
  return start == std::string::npos ? std::string() : line.substr(start);
}

bool begins_with(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// " in line 12 of benz.qzf", or " at the end of benz.qzf" for a fault past
// its last line.
std::string place_in_input(long long line) {
  if (line < 1) return " in " + Input_File;
  if (fio::record_number(Input_Unit) < line) return " at the end of " + Input_File;
  return " in line " + std::to_string(line) + " of " + Input_File;
}

// A fault of the input that ends the run: its message on the console.
struct Input_Fault {
  std::string message;
};

// The N numbers of a keyword line (its keyword the first word), by the one
// rule of every keyword reader: a line whose values do not read as the
// numbers it takes ends the run naming it, what it takes and what it holds
// (a frame or cell passed over would place another molecule).
template <std::size_t N>
std::array<float, N> numbers_of_line(const std::string& line, std::string_view keyword, std::string_view takes) {
  // The keyword ends at a blank, a tab or a comma alike.
  const std::string_view values = su::cut_keyword_line(line).rest;
  const su::Keyword_Numbers n = su::read_keyword_numbers(values, N, N);
  if (!n.read())
    throw Input_Fault{" => " + su::keyword_line_refusal(keyword, place_in_input(fio::record_number(Input_Unit)),
                                                        takes, n.refusal, line)};
  std::array<float, N> v{};
  for (std::size_t k = 0; k < N; ++k) v[k] = static_cast<float>(n.values[k]);
  return v;
}

// Whether a line reads as an atom line of a molecule block: a label, a
// species that is no number, and three to eight numbers.
bool reads_as_atom_line(const std::string& line) {
  const std::vector<std::string> words = su::keyword_value_words(line);
  if (words.size() < 5 || words.size() > 10 || su::keyword_number(words[0]) || su::keyword_number(words[1]))
    return false;
  for (std::size_t k = 2; k < words.size(); ++k)
    if (!su::keyword_number(words[k])) return false;
  return true;
}

// The frame line of molecule n, when the lines after its block hold one: the
// scan stops at the frame, at the next molecule block (left for the reader)
// or at the end of the file. An atom line right after the block is an atom
// its count leaves out: the block holds exactly the atoms it declares.
void read_frame(int n) {
  std::string record;
  bool first_data_line = true;
  while (fio::read_record(Input_Unit, record) == 0) {
    const std::string line = scanned_line(record);
    const std::string lower = su::l_case(line);
    if (first_data_line && !trimmed(line).empty() && line[0] != '!') {
      first_data_line = false;
      if (reads_as_atom_line(line))
        throw Input_Fault{" => The molecule block of " + std::string(trimmed(at1(Molecules, n).mol_name)) +
                          " declares " + std::to_string(at1(Molecules, n).n_atoms) + " atoms, but the line after them" +
                          place_in_input(fio::record_number(Input_Unit)) + " is one more atom: " +
                          std::string(trimmed(line))};
    }
    if (begins_with(lower, "xyz_frame")) {
      const std::array<float, 9> v = numbers_of_line<9>(line, "XYZ_FRAME",
                                                        "nine numbers (the points P1, P2 and P3 of the frame, "
                                                        "in fractions of the cell)");
      const Vec3f p1{v[0], v[1], v[2]}, p2{v[3], v[4], v[5]}, p3{v[6], v[7], v[8]};
      at1(Xyz_P1, n) = p1;
      at1(Xyz_P2, n) = p2;
      at1(Xyz_P3, n) = p3;
      at1(Xyz_Given, n) = true;
      return;
    }
    if (begins_with(lower, "mole")) {
      fio::backspace_unit(Input_Unit);
      return;
    }
  }
}

void read_molecules() {
  N_Molecules = 0;
  while (true) {
    if (++N_Molecules > max_molecules) {
      N_Molecules = max_molecules;  // blocks after the tenth are not read
      return;
    }
    Molecule& molecule = at1(Molecules, N_Molecules);
    mc::Parse_Molecule_File(Input_Unit, molecule);
    if (mc::mol_error) {
      // The end of the list of molecules is the end of the file (no further
      // block found). A block that cannot be read, the first or a later one,
      // ends the run naming it: the molecules before it are not the file's
      // whole list.
      const std::string message(trimmed(mc::mol_error_message));
      const std::string place = place_in_input(mc::mol_error_line);
      const bool end_of_list = N_Molecules > 1 && message == trimmed(mc::molecule_not_found_in_file);
      mc::Init_Err_Molec();
      mc::Clear_Molecule(molecule);
      --N_Molecules;
      if (end_of_list) return;
      const std::string said = "  Error in read_molecule: " + message + " (" + place.substr(1) + ")";
      if (N_Molecules > 0) throw Input_Fault{said};
      fio::write_record(console_unit, said);
      return;
    }
    read_frame(N_Molecules);
  }
}

// Every readable cell line, the last accepted one kept; a line the cell
// builder rejects ends the scan and leaves the cell of the lines before it.
void read_cell() {
  mc::Init_Err_Molec();
  fio::rewind_unit(Input_Unit);
  std::string record;
  while (fio::read_record(Input_Unit, record) == 0) {
    const std::string line = scanned_line(record);
    if (!begins_with(su::l_case(line), "cel")) continue;
    const std::array<float, 6> v =
        numbers_of_line<6>(line, "CELL", "six numbers (the cell edges a, b, c and the angles alpha, beta, gamma)");
    const Vec3f lengths{v[0], v[1], v[2]}, angles{v[3], v[4], v[5]};
    // A value no cell has (an angle of 0, which the cell builder would take
    // as 90), or angles that close no cell, end the run naming the line.
    static constexpr std::array<std::string_view, 6> items = {"a", "b", "c", "alpha", "beta", "gamma"};
    std::string why;
    if (const std::optional<std::size_t> k = cm::cell_value_out_of_range(lengths, angles))
      why = cm::cell_value_refusal(v[*k], *k, items[*k]);
    cm::Cell_Type cell;
    if (why.empty()) {
      cm::set_crystal_cell(lengths, angles, cell, "A");
      if (cm::crys_error) why = cm::cell_refusal(cell);
      cm::init_err_crys();
    }
    if (!why.empty())
      throw Input_Fault{" => " + su::keyword_line_refusal(
                                     "CELL", place_in_input(fio::record_number(Input_Unit)),
                                     "six numbers (the cell edges a, b, c and the angles alpha, beta, gamma)", why, line)};
    Cell = cell;
    Cell_Given = true;
  }
}

// Whether two names stand for the same file, existing or not.
bool same_file(const std::string& a, const std::string& b) {
  std::error_code error_a, error_b;
  const std::filesystem::path path_a = std::filesystem::weakly_canonical(a, error_a);
  const std::filesystem::path path_b = std::filesystem::weakly_canonical(b, error_b);
  if (error_a || error_b)
    return std::filesystem::path(a).lexically_normal() == std::filesystem::path(b).lexically_normal();
  return path_a == path_b;
}

void forget_what_was_read() {
  N_Molecules = 0;
  for (Molecule& m : Molecules) mc::Clear_Molecule(m);
  Xyz_Given = {};
  Xyz_P1 = Xyz_P2 = Xyz_P3 = {};
  Cell_Given = false;
  Cell = cm::Cell_Type{};
}

// Opens the file on a free unit; false, with the runtime's error state
// cleared, when it cannot be.
bool open_file(const std::string& name, fio::Open_Mode mode, fio::File_Status status, int& unit) {
  int free_unit = 0;
  su::get_logunit(free_unit);
  if (free_unit < 1 || fio::open_unit(free_unit, name, mode, status) != 0) {
    fio::init_err_fortran_io();
    return false;
  }
  unit = free_unit;
  return true;
}

bool any_frame() {
  for (int i = 1; i <= N_Molecules; ++i)
    if (at1(Xyz_Given, i)) return true;
  return false;
}

void write_console_listing() {
  write_program_banner(console_unit);
  fio::write_formatted(console_unit, "(A,I2)", " => Number of molecules read: ", N_Molecules);
  for (int i = 1; i <= N_Molecules; ++i) {
    const Molecule& m = at1(Molecules, i);
    fio::write_formatted(console_unit, "(A,I2,2A)", "        Name of molecule #", i, ": ",
                         std::string(trimmed(m.mol_name)));
    fio::write_record(console_unit, "        Type of coordinates : " + m.coord_type);
  }
}

// The end of an interrupted run.
int interrupted(std::string_view text) {
  fio::write_list(console_unit, text);
  Close_Files();
  return 1;
}

}  // namespace

void complete_file_names(std::string& input, std::string& output) {
  if (input.find('.', file_part_start(input)) == std::string::npos) input += ".qzf";
  if (trimmed(output).empty()) output = input;
  const std::size_t dot = output.find('.', file_part_start(output));
  if (dot == std::string::npos)
    output += ".tpcr";
  else
    output = output.substr(0, dot + 1) + "tpcr";
}

void Get_File_Names(const std::vector<std::string>& args) {
  Arg_Error = false;
  Input_File.clear();
  Output_File.clear();
  if (args.size() > 2) {
    Arg_Error = true;
    return;
  }
  if (args.empty()) {
    Input_File = ask(" =>  Input Data File (.qzf ): ");
    Output_File = ask(" => Output Data File (.tpcr): ");
  } else {
    Input_File = std::string(trimmed(args[0]));
    if (args.size() == 2) Output_File = std::string(trimmed(args[1]));
  }
  if (trimmed(Input_File).empty()) {
    Arg_Error = true;
    return;
  }
  complete_file_names(Input_File, Output_File);
}

std::string partial_output_name() { return Output_File + ".partial"; }

bool Read_Molecule_Frame() {
  forget_what_was_read();
  if (!open_file(Input_File, fio::Open_Mode::read, fio::File_Status::old, Input_Unit)) {
    // One that is there but cannot be read is said to be so, with the reason.
    const std::string refusal = tlvr::system_helpers::unreadable_input_message(Input_File);
    fio::write_record(console_unit,
                      refusal.empty() ? " => The input file " + Input_File + " cannot be opened" : " => " + refusal);
    return false;
  }
  // The blocks are written beside the output and take its name only when the
  // run ends well: a failed run leaves no output, and an earlier one stays.
  if (!open_file(partial_output_name(), fio::Open_Mode::write, fio::File_Status::replace, Output_Unit)) {
    fio::write_record(console_unit, " => The output file " + Output_File + " cannot be created");
    return false;
  }
  try {
    read_molecules();
    read_cell();
  } catch (const Input_Fault& fault) {
    fio::write_record(console_unit, fault.message);
    return false;
  }
  fio::close_unit(Input_Unit);
  Input_Unit = 0;
  return true;
}

bool Commit_Output() {
  if (Output_Unit == 0) return false;
  const bool written = fio::close_unit(Output_Unit) == 0;
  Output_Unit = 0;
  std::error_code error;
  if (written) std::filesystem::rename(partial_output_name(), Output_File, error);
  if (!written || error) {
    fio::init_err_fortran_io();
    std::filesystem::remove(partial_output_name(), error);
    fio::write_record(console_unit, " => The output file " + Output_File + " could not be written");
    return false;
  }
  return true;
}

void Close_Files() {
  if (Input_Unit != 0) fio::close_unit(Input_Unit);
  Input_Unit = 0;
  // An output that was not committed is a failed run's: it is removed.
  if (Output_Unit != 0) fio::close_unit(Output_Unit, true);
  Output_Unit = 0;
  fio::init_err_fortran_io();
}

namespace {

int run_tesklar(const std::vector<std::string>& args, bool& input_read) {
  Get_File_Names(args);
  if (Arg_Error) return interrupted(no_molecule_text);
  // Creating the output would empty the input before it is read.
  if (same_file(Input_File, Output_File)) {
    fio::write_record(console_unit, " => The output file " + Output_File +
                                        " would replace the input file ... program interrupted!");
    return 1;
  }
  input_read = tlvr::system_helpers::input_file_state(Input_File) == tlvr::system_helpers::Input_File_State::readable;
  if (!Read_Molecule_Frame()) {
    Close_Files();
    return 1;
  }
  if (N_Molecules == 0) return interrupted(no_molecule_text);
  if (!Cell_Given) {
    // A frame is placed in the cell: without one only frameless molecules
    // can go on, converted from their Z-matrix form.
    fio::write_record(console_unit, no_cell_text);
    if (any_frame()) {
      Close_Files();
      return 1;
    }
  }
  write_tpcr_header(Output_Unit);
  write_console_listing();
  if (!Convert_Molecules() || !Commit_Output()) {
    fio::write_record(console_unit, " => Nothing has been written: program interrupted!");
    Close_Files();
    return 1;
  }
  fio::write_record(console_unit, " => Program finished ... see output file: " + std::string(trimmed(Output_File)));
  Close_Files();
  return 0;
}

}  // namespace

int Tesklar_Main(const std::vector<std::string>& args) {
  bool input_read = false;
  const int status = run_tesklar(args, input_read);
  // A run refused on its input leaves no blocks of an earlier run under the
  // output's name, as if they were this input's; a run that read no input
  // (no file named, none found) leaves the folder as it was.
  if (status != 0 && input_read) tlvr::system_helpers::remove_earlier_results({Output_File});
  return status;
}

}  // namespace tesklar
