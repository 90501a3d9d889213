// The numbered data files of a series and the outputs each run leaves.
#include <algorithm>  // clamp, min
#include <cstdint>    // uintmax_t
#include <filesystem>
#include <fstream>
#include <iterator>   // istreambuf_iterator
#include <string>
#include <system_error>
#include <utility>  // move
#include <vector>

#include "tlvr_engine_messages.h"
#include "tlvr_engine_sequential.h"
#include "tlvr_engine_state.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_one_based.h"
#include "tlvr_string_utilities.h"

namespace tlvr::engine {

namespace fio = tlvr::fortran_io;
namespace fs = std::filesystem;

namespace {

// The widest number of a series written with leading zeros.
constexpr int widest_number = 8;

bool file_exists(const std::string& name) {
  std::error_code ec;
  return fs::exists(name, ec);
}

// Makes one run of the series. A run that stops on an error (a data line
// that does not read, a fault of the control file) ends that run only: its
// listing and summary are closed with what was written, its failed writes
// said, and the run is marked failed with the stop's reason, so that the
// series goes on with the next file. A stop the user asked for through the
// run-request file ends the program.
void run_stopping_on_error(const std::function<void()>& run_refinement) {
  try {
    Last_Message_Line.clear();
    run_refinement();
  } catch (const Program_Stop& stop) {
    if (text::stripped(stop.text) == Stop_Request_Text) throw;
    fio::close_unit(7);
    fio::close_unit(8);
    Report_Failed_Writes();
    Note_Run_Failure("the run stopped: " + Stop_Reason(stop.text));
  }
}

// What stood under the name of one of the run's listings before the run: a
// file the run did not write is not the run's to remove.
struct Listing_Before {
  std::string name;
  bool existed = false;
  fs::file_time_type written{};
  std::uintmax_t size = 0;

  explicit Listing_Before(std::string file) : name(std::move(file)) {
    std::error_code ec;
    existed = fs::exists(fs::symlink_status(name, ec));
    if (!existed) return;
    written = fs::last_write_time(name, ec);
    size = fs::is_regular_file(name, ec) ? fs::file_size(name, ec) : 0;
  }
  // Removes the listing when the run wrote it: a plain file (never a link,
  // a folder or a device under that name) that is new or changed by the run.
  // A file the run could not open, read-only say, stays as it was.
  void remove_when_written() const {
    std::error_code ec;
    if (!fs::is_regular_file(fs::symlink_status(name, ec))) return;
    if (existed && fs::last_write_time(name, ec) == written && !ec && fs::file_size(name, ec) == size) return;
    Remove_Series_File(name);
  }
};

// Whether the series' latest run ended normally and so has results (its
// Chi2, its kept outputs, its .seq block). Set by Run_Series after each run;
// read by the run's lines.
bool run_gave_results = Run_Record(run_gave_results);

// What the code's .seq held before a run: a run that did not end normally
// leaves no block there, the block it appended (or the file it began) is
// taken back.
struct Results_File_Before {
  std::string name;
  bool existed = false;
  std::string text;

  explicit Results_File_Before(std::string file) : name(std::move(file)) {
    std::error_code ec;
    existed = fs::is_regular_file(name, ec);
    if (!existed) return;
    std::ifstream in(name, std::ios::binary);
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  void put_back() const {
    if (!is_file()) return;
    const std::string now = current();
    const std::string kept = kept_before(now);
    if (now == kept) return;
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out << kept;
  }
  // Puts `lines` before the block the run wrote (appended to what stood
  // there, or the file begun anew); false when the run wrote none.
  bool put_before_new_block(const std::vector<std::string>& lines) const {
    if (!is_file()) return false;
    const std::string now = current();
    const std::string kept = kept_before(now);
    if (now == kept) return false;
    std::string marks;
    for (const std::string& line : lines) marks += line + "\n";
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out << kept << marks << now.substr(kept.size());
    return true;
  }

 private:
  bool is_file() const {
    std::error_code ec;
    return fs::is_regular_file(name, ec);
  }
  std::string current() const {
    if (!is_file()) return {};
    std::ifstream in(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  // What of the file the run kept: all that stood there when the run
  // appended to it, nothing when it began the file anew.
  std::string kept_before(const std::string& now) const {
    return existed && now.starts_with(text) ? text : std::string();
  }
};

// The calculated patterns (<data file>.calc) the run wrote beside the data
// files of its patterns since `started`.
void remove_calculated_patterns(fs::file_time_type started) {
  const int patterns = std::clamp(Dimension_Limits.NPATT, 1, Max_Patterns);
  for (int p = 1; p <= patterns; ++p) {
    const std::string name = std::string(text::trimmed(at1(Data_Codes, p))) + ".calc";
    std::error_code ec;
    if (fs::is_regular_file(fs::symlink_status(name, ec)) && fs::last_write_time(name, ec) >= started && !ec)
      Remove_Series_File(name);
  }
}

}  // namespace

bool Selects_Sequential_Mode(std::string_view word) {
  const std::string keyword = string_utilities::l_case(word);
  return keyword == "seq" || keyword == "cyc";
}

std::string Series_File_Code(const Sequential_Series_Type& series, int n) {
  const std::string stem(text::trimmed(series.Series_Code));
  std::string format;
  int digits = 0;
  Int_Format(n, format, digits);
  if (series.Number_Width <= 0 || digits > series.Number_Width) return fio::fmt(format, stem, n);
  return stem + fio::fmt("(I" + std::to_string(series.Number_Width) + "." + std::to_string(series.Number_Width) + ")", n);
}

std::optional<int> Find_Number_Width(const Sequential_Series_Type& series, bool any_file) {
  if (any_file) return 0;
  const long long smallest = std::min(series.First, series.Last), largest = std::max(series.First, series.Last);
  if (smallest < 0) return std::nullopt;
  const std::string extension(text::trimmed(series.Extension));
  Sequential_Series_Type trial = series;
  for (long long n = smallest; n <= largest; ++n) {
    const int number = static_cast<int>(n);
    trial.Number_Width = 0;
    if (file_exists(Series_File_Code(trial, number) + extension)) return 0;
    std::string format;
    int digits = 0;
    Int_Format(number, format, digits);
    for (int width = widest_number; width > digits; --width) {
      trial.Number_Width = width;
      if (file_exists(Series_File_Code(trial, number) + extension)) return width;
    }
  }
  return std::nullopt;
}

void Remove_Series_File(const std::string& name) {
  std::error_code ec;
  fs::remove(name, ec);
  if (ec) Write_Screen_Line(" => Warning: the file " + name + " could not be removed: " + ec.message());
}

bool Copy_Series_File(const std::string& source, const std::string& destination) {
  std::error_code ec;
  // Only a file the run wrote is kept: a folder of its name is not the run's.
  if (!fs::is_regular_file(source, ec)) return true;
  if (fs::equivalent(source, destination, ec)) return true;
  ec.clear();
  fs::copy_file(source, destination, fs::copy_options::overwrite_existing, ec);
  if (!ec) return true;
  Write_Screen_Line(" => Warning: the file " + source + " could not be copied to " + destination + ": " +
                    ec.message());
  return false;
}

void Keep_Series_Outputs(const Sequential_Series_Type& series, const std::string& code, const std::string& file) {
  // A kept output that cannot be written is lost to the user: the run fails
  // under the kept file's name.
  const auto keep = [](const std::string& source, const std::string& destination) {
    if (!Copy_Series_File(source, destination))
      Note_Run_Failure("the output " + destination + " could not be written (a copy of " + source + ")");
  };
  const int phases = std::clamp(Run_Flags.Nph, 0, Max_Phases);
  const int patterns = std::clamp(Dimension_Limits.NPATT, 0, Max_Patterns);
  auto pattern_file = [](int ip) { return std::string(text::trimmed(at1(Data_Codes, ip))); };
  if (series.Keep_Prf_Files) {
    if (Multi_Pattern_Run) {
      for (int ip = 1; ip <= patterns; ++ip)
        if (!pattern_file(ip).empty())
          keep(code + "_" + std::to_string(ip) + ".prf", pattern_file(ip) + ".prf");
    } else {
      keep(code + ".prf", file + ".prf");
    }
  }
  if (series.Keep_Hkl_Files) {
    if (Multi_Pattern_Run) {
      for (int ip = 1; ip <= patterns; ++ip)
        for (int j = 1; j <= phases; ++j)
          if (!pattern_file(ip).empty())
            keep(code + std::to_string(j) + "_" + std::to_string(ip) + ".hkl",
                             pattern_file(ip) + "_" + std::to_string(j) + ".hkl");
    } else {
      for (int j = 1; j <= phases; ++j)
        keep(code + std::to_string(j) + ".hkl", file + "_" + std::to_string(j) + ".hkl");
    }
  }
  if (series.Keep_Mic_Files) {
    for (int j = 1; j <= phases; ++j) {
      const std::string p = std::to_string(j);
      keep(code + p + ".mic", file + "_" + p + ".mic");
      keep(code + "_strain_" + p + ".str", file + "_strain_" + p + ".str");
      keep(code + "_size_" + p + ".siz", file + "_size_" + p + ".siz");
    }
  }
  if (series.Keep_Dis_Files)
    for (int j = 1; j <= phases; ++j) {
      const std::string p = std::to_string(j);
      keep(code + "_" + p + ".dis", file + "_" + p + ".dis");
    }
}

std::vector<Series_Run_Failure> Run_Series(const Sequential_Series_Type& series, const std::string& code,
                                           const std::function<void()>& run_refinement,
                                           const std::function<void(const std::string& file)>& report_run,
                                           const std::function<void(std::string_view line)>& log_line,
                                           const std::function<bool(const std::string& file)>& go_on) {
  const long long step = series.Last < series.First ? -1 : 1;
  const long long count = (static_cast<long long>(series.Last) - series.First) / step + 1;
  const std::string extension(text::trimmed(series.Extension));
  std::vector<Series_Run_Failure> failures;
  const bool failed_before = Run_Failed;
  // Whether the runs write the code's .seq is known from the first run that
  // read its control file as far as Rpa; whether a run of this series has
  // put its block there yet decides where a failed run's mark goes. The
  // mark of a run that failed before either was known (its data file
  // missing at the head of the series), or while the file is still to be
  // begun anew (Rpa -3), waits for the block of the next run that ends
  // normally, before which it is put, or for the end of the series: every
  // failed run has its one line in its place.
  bool runs_write_seq = false;
  bool seq_begun = false;
  std::vector<std::string> waiting_marks;
  for (long long k = 0; k < count; ++k) {
    const int n = static_cast<int>(series.First + k * step);
    const std::string current = Series_File_Code(series, n);
    at1(Data_Codes, 1) = text::cut_to(current, file_name_width);
    at1(Data_Extensions, 1) = extension;
    if (go_on && !go_on(current + extension)) break;

    Temperature_File_Failure.clear();
    Run_Failed = false;
    Run_Failure_Reason.clear();
    const Listing_Before listing(code + ".out"), summary(code + ".sum");
    const Results_File_Before results(code + ".seq");
    const fs::file_time_type started = fs::file_time_type::clock::now();
    if (!Multi_Pattern_Run && !file_exists(current + extension)) {
      // A file of the series that is missing is a run that could not be
      // made, in whichever place of the series it stands.
      Note_Run_Failure("the data file " + current + extension + " does not exist" +
                       (series.Extension_Given ? std::string()
                                               : " (a series given without an extension reads .dat files: give "
                                                 "the extension with the code of the data files, e.g. " +
                                                     std::string(text::trimmed(series.Series_Code)) + ".xy)"));
    } else {
      run_stopping_on_error(run_refinement);
    }
    ++Numfile;
    listing.remove_when_written();
    summary.remove_when_written();
    // A run that did not end normally gives no result: no Chi2 on its line,
    // no output under its data file's name (what it left under the code may
    // be an earlier run's, and the calculated pattern it wrote beside its
    // data file is removed) and no block in the code's .seq, where its mark
    // stands instead. A copy of a kept output that fails after a run that
    // ended normally fails the run all the same, its results kept.
    run_gave_results = !Run_Failed;
    if (run_gave_results)
      Keep_Series_Outputs(series, code, Multi_Pattern_Run ? std::string(text::trimmed(at1(Data_Codes, 1))) : current);
    else
      remove_calculated_patterns(started);
    report_run(current + extension);
    // A run that stopped before its control file was read as far as Rpa is
    // marked in the file the runs before it wrote.
    runs_write_seq = runs_write_seq || Run_Flags.Rpa < -1;
    if (run_gave_results && runs_write_seq) {
      if (!waiting_marks.empty() && results.put_before_new_block(waiting_marks)) waiting_marks.clear();
      seq_begun = true;
    }
    if (Run_Failed) {
      if (runs_write_seq && !run_gave_results) results.put_back();
      const std::string why = Run_Failure_Reason.empty() ? std::string("the run failed") : Run_Failure_Reason;
      failures.push_back({current + extension, why});
      log_line(" => The run on " + current + extension + " did not end normally: " + why);
      waiting_marks.push_back("ABNORMAL_END  " + current + extension + ": " + why);
      const bool seq_to_begin = !seq_begun && Run_Flags.Rpa == -3;
      if (runs_write_seq && !seq_to_begin) {
        Write_Output_Lines(code + ".seq", waiting_marks, true);
        waiting_marks.clear();
      }
    }
    log_line(std::string(80, '-'));
  }
  // Marks still waiting: no run after them put a block in the file, which
  // they begin anew when the runs begin it (Rpa -3).
  if (runs_write_seq && !waiting_marks.empty())
    Write_Output_Lines(code + ".seq", waiting_marks, seq_begun || Run_Flags.Rpa != -3);
  Run_Failed = failed_before || !failures.empty();
  return failures;
}

std::vector<std::string> Series_End_Lines(const std::vector<Series_Run_Failure>& failures, const std::string& code) {
  std::vector<std::string> lines;
  if (Numfile == 0) lines.push_back(" => No file processed! Check the input code for data files! ");
  lines.push_back(fio::fmt("(A,I5)", " => Number of processed files: ", Numfile));
  const std::string details = "...Details in " + code + ".log file";
  if (failures.empty()) {
    lines.push_back(" => Normal end" + details);
    return lines;
  }
  std::string files;
  for (const Series_Run_Failure& f : failures) files += (files.empty() ? "" : ", ") + f.file;
  lines.push_back(" => Abnormal end: " + std::to_string(failures.size()) + " of the " + std::to_string(Numfile) +
                  " runs did not end normally (" + files + ")" + details);
  return lines;
}

std::vector<std::string> Series_Run_Lines(const std::string& file) {
  const float chi2 = at1(Refinement_Control.Pattern_Chi2, 1);
  // A run that did not end normally (one that stopped before it had a Chi2
  // among them) gives no result: it is listed without a Chi2.
  const bool has_chi2 = run_gave_results;
  std::vector<std::string> lines;
  if (Multi_Pattern_Run)
    lines.push_back(has_chi2 ? fio::fmt("(T6,A,I3,T72,A,E12.3)",
                                        " ## Pradex processing sequential multi_pattern file number: ", Numfile,
                                        ": Chi2 = ", chi2)
                             : fio::fmt("(T6,A,I3,T72,A)", " ## Pradex processing sequential multi_pattern file number: ",
                                        Numfile, ": no Chi2"));
  else
    lines.push_back(has_chi2 ? fio::fmt("(T6,A,T60,A,E12.3)", " ## Pradex processing " + file, ": Chi2 = ", chi2)
                             : fio::fmt("(T6,A,T60,A)", " ## Pradex processing " + file, ": no Chi2"));
  if (!Temperature_File_Failure.empty()) lines.push_back(Temperature_File_Failure);
  if (Run_Failed)
    lines.push_back("      => The run did not end normally: " +
                    (Run_Failure_Reason.empty() ? std::string("the run failed") : Run_Failure_Reason));
  return lines;
}

std::string_view After_First_Word(std::string_view text) {
  const std::size_t blank = text.find(' ');
  return blank == std::string_view::npos ? std::string_view() : text::stripped(text.substr(blank));
}

char Take_Option_Character(std::string_view& rest) {
  if (rest.empty()) return ' ';
  const char c = rest.front();
  rest = text::stripped(rest.substr(1));
  return c;
}

bool Option_Is_Yes(char c) { return c == 'y' || c == 'Y'; }

void Take_Series_Options(std::string_view& rest, Sequential_Series_Type& series) {
  series.Keep_Prf_Files = Option_Is_Yes(Take_Option_Character(rest));
  series.Keep_Hkl_Files = Option_Is_Yes(Take_Option_Character(rest));
  series.Keep_Mic_Files = Option_Is_Yes(Take_Option_Character(rest));
  series.Keep_Dis_Files = Option_Is_Yes(Take_Option_Character(rest));
  Save_Calc_Files = Option_Is_Yes(Take_Option_Character(rest));
}

void Take_Temperature_File(std::string_view rest) {
  const std::size_t temp = rest.find("-temp");
  if (temp == std::string_view::npos) return;
  Temperature_File_Name = text::cut_to(text::stripped(rest.substr(temp + 5)), file_name_width);
  Use_Temperature_File = true;
}

}  // namespace tlvr::engine
