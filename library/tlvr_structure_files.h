// Structure files: text files held as lines, the phases of CIF and control
// files, and the module's error state shared by its readers and writers.
#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tlvr::structure_files {

// ---------------------------------------------------------------------------
// Module error state: set by every reader and writer of the module that
// fails; the caller tests the flag after the call.
inline bool structure_error = false;
inline std::string structure_error_message;  // at most 150 characters

void init_err_structure_files();

// ---------------------------------------------------------------------------
// A text file in memory: nlines lines, numbered 1..nlines, each at most
// file_lines_width characters (longer lines are cut), trailing blanks
// dropped. line[zero_based(i)] (or at1(line, i)) is line i.
inline constexpr std::size_t file_lines_width = 256;

struct File_Lines_Type {
  int nlines = 0;
  std::vector<std::string> line;
};

// Reads the whole file into the record, which is emptied first. An empty or
// missing file leaves it empty with "The file <name> contains nothing" (the
// flag is raised, never cleared here).
void file_to_lines(std::string_view filename, File_Lines_Type& lines);

// ---------------------------------------------------------------------------
// Phase listings. A phase occupies the lines range[0] (first) to range[1]
// (last) of its file, numbered from 1.
using Phase_Line_Range = std::array<int, 2>;

// The phases of a CIF (extension starting "cif", any case) or a control file
// ("pcr"): their count, names and line ranges. The capacity is the smaller
// of names.size() and ranges.size(); phases beyond it are not listed. On
// entry the error state is cleared, the count set to 0, every name blanked
// and every range set to 0.
//     std::array<std::string, 10> names;
//     std::array<Phase_Line_Range, 10> ranges;
//     int n = 0;
//     count_phases_in_file("quartz.cif", n, names, ranges);
//     if (structure_error) ... structure_error_message ...
void count_phases_in_file(std::string_view filename, int& nphases, std::span<std::string> names,
                          std::span<Phase_Line_Range> ranges);

// Data blocks "data_<name>" of a CIF (lower case as written; data_global is
// not a phase). Each block ends on the line before the next one, the last on
// the last line of the file.
void count_phases_in_cif(std::string_view filename, int& nphases, std::span<std::string> names,
                         std::span<Phase_Line_Range> ranges);

// Phases of a control file: the count from its phase-number line, each phase
// named by the first line not starting with "!" after its "Data for PHASE"
// line, where its range starts. Each phase ends on the line before the next
// one's name line, the last on the last line of the file.
void count_phases_in_pcr(std::string_view filename, int& nphases, std::span<std::string> names,
                         std::span<Phase_Line_Range> ranges);

}  // namespace tlvr::structure_files
