// The program flow of pelvan: banner, code, input check, listing, the stages
// in their order, the CPU time and the wait for Enter that ends every run.
#include <algorithm>  // max
#include <filesystem>
#include <new>        // bad_alloc

#include "pelvan.h"
#include "pelvan_internal.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_one_based.h"
#include "tlvr_system_helpers.h"  // unreadable_input_message

namespace pelvan {

namespace fio = tlvr::fortran_io;
using tlvr::text::trimmed;

namespace {

constexpr std::string_view banner_format = "(/,/,6(A,/))";
constexpr std::string_view banner_lines[] = {
    "                      ------ PROGRAM: PELVAN ------",
    "                     ---- Version 0.2 October  2013----",
    "    **********************************************************************",
    "    *           Calculation of PDF patterns from *.QZF files             *",
    "    **********************************************************************",
    "    *         Pair distribution functions of crystal structures          *"};

void write_banner(int unit) {
  fio::write_formatted(unit, banner_format, banner_lines[0], banner_lines[1], banner_lines[2], banner_lines[3],
                       banner_lines[4], banner_lines[5]);
}

// The end of a run before anything was written to disk.
[[noreturn]] void abort_run(std::string_view message) {
  fio::write_formatted(console_unit, "(/,A)", " => " + std::string(trimmed(message)));
  fio::write_record(console_unit, " => Pelvan aborted! ");
  wait_for_enter();
  throw Run_Ended{1};
}

std::string code_from_console() {
  fio::write_text_no_advance(console_unit, " => Code of the file xx.qzf (give xx): ");
  fio::flush_unit(console_unit);
  std::string answer;
  if (fio::read_record(keyboard_unit, answer) != 0) answer.clear();
  // A code of any length the system takes names its file.
  return std::string(tlvr::text::stripped(answer));
}

void reset_module_data() {
  Pdf_Job_Settings = Pdf_Job_Settings_Type{};
  PDF_Pattern = PDF_Pattern_Type{};
  Pair_Kind_Table = Pair_Kind_Table_Type{};
  Lattice_Shell = Lattice_Shell_Type{};
  Pairs_PDF = Pairs_PDF_Type{};
}

// The results a run of the code writes beside its listing.
std::vector<std::string> result_files(const std::string& code) {
  return {code + ".prf", code + ".xys", code + "_pairs.lst"};
}

// `code` becomes the code of the run once its input is there and can be
// read: a refused run of it then leaves none of the results an earlier run
// wrote under the names it would have written.
void run(const std::vector<std::string>& args, std::string& input_code) {
  auto& job = Pdf_Job_Settings;
  auto& pattern = PDF_Pattern;
  const float start = cpu_seconds();
  write_banner(console_unit);

  std::string code;
  if (!args.empty()) {
    code = code_of_argument(args[0]);
  } else {
    code = code_from_console();
    if (code.empty()) abort_run("");
  }
  const std::string input_file = code + ".qzf";
  std::error_code ignored;
  if (!std::filesystem::exists(input_file, ignored)) abort_run(" File: " + input_file + " does'nt exist!");
  // One that is there but cannot be read is said to be so before anything
  // is written.
  if (const std::string refusal = tlvr::system_helpers::unreadable_input_message(input_file); !refusal.empty())
    abort_run(refusal);
  input_code = code;

  const std::string listing = code + "_pdf.out";
  if (fio::open_unit(job.out_unit, listing, fio::Open_Mode::write, fio::File_Status::replace) != 0) {
    fio::init_err_fortran_io();
    fatal_error("=> The listing file " + listing + " cannot be opened");
  }
  write_banner(job.out_unit);

  fio::write_record(console_unit, " => Reading the input file ...");
  Read_Pdf_Input(code, "QZF");
  fio::write_record(console_unit, " => Initializing and allocating resources...");
  Set_Radiation_Factors();

  if (pattern.ycalc.empty()) {
    pattern.xmin = 0.1f;
    pattern.step = 0.01f;
    pattern.xmax = 20.0f;
    Allocate_Pdf_Pattern(pattern, 1991);
    Set_Grid_Points(pattern);
  }
  job.write_pairs = true;
  job.pairs_file = code + "_pairs.lst";

  // The shell holds every pair whose peak reaches the curve.
  const Pair_Search_Limits limits = Pair_Search_Range();
  const auto& lengths = job.cell.Lengths;
  const float radius = std::max({lengths[0], lengths[1], lengths[2]}) + limits.hi;
  fio::write_record(console_unit, " => Setting initial indices within a spherical shell...");
  Set_Shell_Indices(job.cell, limits.lo, radius, Lattice_Shell);
  fio::write_formatted(console_unit, "(A,I7,A)", " => A total of ", Lattice_Shell.n_cells,
                       " unit cells will be considered");

  fio::write_record(console_unit, " => Calculating G(r)...");
  Compute_Pdf();
  // Without an observed pattern the profile file carries the calculated
  // curve in both columns; with one, its G and sigma and the input's name
  // its title.
  if (!job.use_observed) {
    std::copy_n(pattern.ycalc.begin(), std::min(pattern.ycalc.size(), pattern.yobs.size()), pattern.yobs.begin());
    job.observed_file = input_file;
  }
  if (job.write_pairs) Write_Pairs_List(Pairs_PDF);
  fio::write_record(console_unit, " => Writing the PRF file");
  Write_Pdf_Prf(code);
  Write_Pdf_Xys(code + ".xys");
  // The listing is complete: every file of the run is closed before the run
  // is said to end, and one that was not written whole ends it in error.
  fio::close_unit(job.out_unit);
  if (fio::report_failed_writes(console_unit)) fatal_error("=> Pelvan ends in error: the files above are incomplete");

  write_cpu_line(" => CPU-time used for everything: ", cpu_seconds() - start);
  fio::write_record(console_unit, " => End of Pelvan ");
  wait_for_enter();
}

}  // namespace

std::string code_of_argument(std::string_view argument) {
  std::string code(argument);
  const std::size_t separator = code.find_last_of("\\/");
  const std::size_t file_part = separator == std::string::npos ? 0 : separator + 1;
  const std::size_t point = code.rfind('.');
  if (point != std::string::npos && point >= file_part) code.erase(point);
  return code;
}

void wait_for_enter() {
  fio::write_formatted(console_unit, "(/,A)", " => Press <enter> to finish ");
  fio::flush_unit(console_unit);
  std::string answer;
  fio::read_record(keyboard_unit, answer);
}

void fatal_error(std::span<const std::string> lines) {
  // The console and, once it is open, the listing of the run say why it ends.
  for (const int unit : {console_unit, Pdf_Job_Settings.out_unit}) {
    if (unit != console_unit && !fio::is_unit_open(unit)) continue;
    fio::write_record(unit, "");
    for (const std::string& line : lines) fio::write_formatted(unit, "(T2,A)", line);
  }
  wait_for_enter();
  throw Run_Ended{1};
}

void fatal_error(const std::string& line) { fatal_error(std::span<const std::string>(&line, 1)); }

int Pdf_Main(const std::vector<std::string>& args) {
  reset_module_data();
  fio::take_failed_writes();
  int status = 0;
  std::string input_code;
  try {
    run(args, input_code);
  } catch (const Run_Ended& ended) {
    status = ended.status;
  } catch (const std::bad_alloc&) {
    try {
      fatal_error("=> Not enough memory for the job");
    } catch (const Run_Ended& ended) {
      status = ended.status;
    }
  }
  fio::close_unit(Pdf_Job_Settings.out_unit);
  // A write that failed on the way to a refusal is said as well; the files
  // stay as written, as the console says.
  const bool write_failed = fio::report_failed_writes(console_unit);
  if (write_failed && status == 0) status = 1;
  // A refused run leaves no result of an earlier run under its names as if
  // it were this run's (its listing says why there is none); a run whose
  // input is not there leaves the folder as it was.
  if (status != 0 && !write_failed && !input_code.empty())
    tlvr::system_helpers::remove_earlier_results(result_files(input_code));
  return status;
}

}  // namespace pelvan
