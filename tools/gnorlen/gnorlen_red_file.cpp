// The `.red` input file of norlen: the cleared record, the reader (keys on
// five upper-cased letters, the twin-law block on eight letters with case)
// and the writer (which replaces a file whole or leaves it as it was).
#include <cstdio>  // snprintf
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "gnorlen.h"
#include "tlvr_fixed_text.h"
#include "tlvr_front_ends.h"
#include "tlvr_fortran_io.h"
#include "tlvr_message_boxes.h"
#include "tlvr_string_utilities.h"
#include "tlvr_system_helpers.h"

namespace tlvr::gnorlen {

namespace {

namespace fio = tlvr::fortran_io;
namespace fs = std::filesystem;
using message_boxes::show_error_box;

constexpr std::size_t line_width = 132;

std::string left_adjust(std::string_view s) {
  std::size_t b = 0;
  while (b < s.size() && s[b] == ' ') ++b;
  return std::string(text::trimmed(s.substr(b)));
}

// The text from character `first` (from 1) on, or blank when the line is shorter.
std::string_view from_character(std::string_view line, std::size_t first) {
  // The size test must come first, since substr throws when its start lies past the end. The
  // result is a view into `line`, so the line has to outlive it. With `first` 6, "KVEC 0.5 0 0.5"
  // gives "0.5 0 0.5".
  return line.size() >= first ? line.substr(first - 1) : std::string_view();
}

// The text after the first blank of the line, left-adjusted and trimmed.
std::string after_first_blank(std::string_view line) {
  // Counting from the blank rather than from a fixed column lets a keyword be longer than its five
  // key letters: "INPFI a.hkl" and "INPFIL a.hkl" both give "a.hkl".
  std::size_t blank = line.find(' ');
  return blank == std::string_view::npos ? std::string() : left_adjust(line.substr(blank + 1));
}

// A number list written by its descriptors, its trailing blanks removed.
template <class... Args>
std::string numbers(std::string_view format, const Args&... items) {
  return std::string(text::trimmed(fio::fmt(format, items...)));
}

// Reads `values` free-format; true when every value was there and read.
template <class T>
bool read_values(std::string_view text, T& values) {
  return fio::read_list(text, values) == 0;
}

// The message of a line whose numbers cannot be read.
std::string line_error(const std::string& file_name, std::size_t line_number, const std::string& what) {
  return "Error in line " + std::to_string(line_number) + " of the file " + std::string(text::trimmed(file_name)) +
         ": " + what;
}

// Callers still have to return by themselves. The message loop takes a status of -1 after a menu
// command as the order to close, so open_job sets it back to 0 once a file has been refused.
void fail(const std::string& message) {
  show_error_box(message);
  Command_Status = -1;
}

// The whole file as lines (each cut to the reader's buffer); false when it
// cannot be read.
bool file_lines(const std::string& name, std::vector<std::string>& lines) {
  // Binary mode hands the carriage returns over unchanged on every platform; the loop below
  // removes the one that ends a line.
  std::ifstream in(name, std::ios::binary);
  if (!in) return false;
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return false;
  std::size_t start = 0;
  // A last line without a line feed counts like the others, and a closing line feed adds no empty
  // line: "a\nb" and "a\nb\n" both give two lines. An empty file gives none and still counts as
  // read.
  while (start < all.size()) {
    std::size_t end = all.find('\n', start);
    if (end == std::string::npos) end = all.size();
    std::string line = all.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() > line_width) line.resize(line_width);
    lines.push_back(std::move(line));
    start = end + 1;
  }
  return true;
}

}  // namespace

// The index is the HKL_T value itself, so the order is part of the file format. The reader refuses
// values outside 0 to 9, which keeps them within these ten entries.
const std::array<std::string, 10> hkl_format_texts{
    "h, k, l, F^2, sigma(F^2) (Shelx Format, HKL_T=0)",
    "h, k, l, Int, Sigma (Free Format, HKL_T=1)",
    "Numor, h, k, l, Int, Sigma, Gamma, Nu, Phi (C5 - KL5,Two lines/reflection, HKL_T=2)",
    "h, k, l, Int, Sigma, Code, 2Theta, Omega, Chi, Phi (Pradex,HKL_T=3)",
    "Numor, h, k, l, Int, Sigma, Theta, Omega, Chi, Phi (VEDRO5 - hkl Integers, HKL_T=4)",
    "Numor, h, k, l, Int, Sigma, Theta, Omega, Chi, Phi (VEDRO5 - hkl reals, HKL_T=5)",
    "Numor, h, k, l, Int, Sigma, Theta, Omega, Chi, Phi (VEDRO5 - HF5, HKL_T=6)",
    "h, k, l, F^2, Sigma(F^2), Code,  Lambda, 2Theta, Absorpt, Tbar (SXD-ISIS, HKL_T=7)",
    "Flipping Ratios - KF6 (HKL_T=8)",
    "Numor,h,k,l,F2,SF2,Gamma,Omega,Chi,Phi (Orvid, HKL_T=9)",
};

// Matrix3 holds its elements by columns, (r, c) at 3 * c + r, while the file and the form give
// them by rows. A matrix stored as 1 4 7 2 5 8 3 6 9 comes out as 1 2 3 4 5 6 7 8 9.
std::array<float, 9> matrix_by_rows(const Matrix3& m) {
  std::array<float, 9> rows{};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) rows[static_cast<std::size_t>(3 * r + c)] = m[static_cast<std::size_t>(3 * c + r)];
  return rows;
}

// The inverse of matrix_by_rows; every matrix read from a file passes through it, so the two must
// change together.
Matrix3 matrix_from_rows(const std::array<float, 9>& rows) {
  Matrix3 m{};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) m[static_cast<std::size_t>(3 * c + r)] = rows[static_cast<std::size_t>(3 * r + c)];
  return m;
}

std::string Date_Text() {
  // A source that has been set replaces the clock, which lets the tests fix the date. Without one
  // the text is day/month/year.
  if (Date_Source) return text::cut_to(Date_Source(), 20);
  const auto v = system_helpers::date_time_values();
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%02d/%02d/%04d", v[2], v[1], v[0]);
  return buffer;
}

// This goes further than Clear_Red_Data: the directories, the system code and the date source go
// too. A caller that wants a fixed date has to set Date_Source again afterwards.
void Reset_Gnorlen_State() {
  Red_Data = Red_Input_Type{};
  Code.clear();
  File_Name.clear();
  Working_Directory.clear();
  Start_Directory.clear();
  Pradex_Directory.clear();
  Os_Code.clear();
  Separator = '/';
  Command_Status = 0;
  Date_Source = nullptr;
}

// The working directory stays, so a new job begins in the folder of the one before it.
void Clear_Red_Data() {
  Code.clear();
  File_Name.clear();
  Red_Data = Red_Input_Type{};  // blanks, zeros, Friedel law true, every flag false
}

// On entry `line_index` is the line after TWIN; on success it is the line after TWIN_end, or the
// end of the lines when the block is not closed. On false the message has been shown and `r` may
// be half filled, so the caller drops it.
bool Read_Twin_Law(const std::vector<std::string>& lines, std::size_t& line_index, Red_Input_Type& r,
                   const std::string& file_name) {
  // A second TWIN block in a file starts its domains afresh instead of adding to those of the
  // first.
  r.n_domains = 0;
  // Nine reals by rows from the item's value; false with the item's message.
  auto matrix = [](std::string_view value, Matrix3& m, const char* item) {
    std::array<float, 9> rows{};
    if (!read_values(value, rows)) {
      fail(std::string("Error reading the TWIN law file, item: ") + item);
      return false;
    }
    m = matrix_from_rows(rows);
    return true;
  };
  // Lines with an unknown item are passed over, and that includes the main keywords: a CELL line
  // before TWIN_end has no effect.
  for (; line_index < lines.size(); ++line_index) {
    const std::string line = left_adjust(lines[line_index]);
    if (line.empty() || line[0] == '!' || line[0] == '#') continue;
    // A remark after the value is cut off here, so "TWIN_typ 2 ! rotation" is read as "TWIN_typ
    // 2". Without a "!" find gives npos and the whole line is kept.
    const std::string item(text::trimmed(std::string_view(line).substr(0, line.find('!'))));
    const std::string key = item.substr(0, 8);
    const std::string_view value = from_character(item, 9);
    if (key == "TWIN_nam") {
      // The name keeps a "!" of its own: it is taken from the whole line.
      r.twin_name = text::cut_to(left_adjust(from_character(line, 9)), 80);
    } else if (key == "TWIN_typ") {
      int type = 0;
      if (fio::read_list(value, type) != 0) {
        fail("Error reading the TWIN law file, item: TWIN_typ");
        return false;
      }
      if (type < 1 || type > 3) {
        fail("Illegal TWIN_typ: It should be 1,2 or 3!");
        return false;
      }
      r.twin_type = type;
    } else if (key == "TWIN_trf") {
      r.has_twin_transformation = true;
      if (!matrix(value, r.twin_transformation, "TWIN_trf")) return false;
    } else if (key == "TWIN_mat") {
      // The count is tested before it grows, because the matrix goes to index n_domains - 1: the
      // first TWIN_mat fills index 0, and the last one allowed fills max_domains - 1.
      if (r.n_domains == max_domains) {
        fail(line_error(file_name, line_index + 1, "more than " + std::to_string(max_domains) + " TWIN_mat lines!"));
        return false;
      }
      ++r.n_domains;
      if (!matrix(value, r.twin_matrices[static_cast<std::size_t>(r.n_domains - 1)], "TWIN_mat")) return false;
    } else if (key == "TWIN_ubm") {
      r.has_ub_matrix = true;
      if (!matrix(value, r.ub_matrix, "TWIN_ubm")) return false;
    } else if (key == "TWIN_mac") {
      r.diffractometer = text::cut_to(left_adjust(value), 20);
    } else if (key == "TWIN_spg") {
      r.has_twin_space_group = true;
      r.twin_space_group = text::cut_to(left_adjust(value), 40);
    } else if (key == "TWIN_end") {
      ++line_index;
      return true;
    }
  }
  // A file that ends inside the block is accepted with the items read so far.
  return true;
}

// Red_Data is not touched here: the job is built in a record of its own and handed back, so a
// caller can still refuse it. Each failure shows one message, sets Command_Status to -1 and gives
// no record.
std::optional<Red_Input_Type> Read_Red_Job(const std::string& file_name) {
  const std::string name(text::trimmed(file_name));
  std::error_code ec;
  // With the error code passed, a path that cannot be examined counts as no file instead of
  // throwing. A directory is refused as well.
  if (name.empty() || !fs::is_regular_file(name, ec)) {
    fail("Cannot Found the Input Norlen File!" + (name.empty() ? std::string() : " (" + name + ")"));
    return std::nullopt;
  }
  std::vector<std::string> lines;
  if (!file_lines(name, lines)) {
    fail("Open procedure was impossible for the Input Norlen File!");
    return std::nullopt;
  }
  // The job of the file alone: what it gives, the cleared state for the rest.
  Red_Input_Type r;
  std::size_t i = 0;
  while (i < lines.size()) {
    const std::size_t number = i + 1;
    const std::string line = left_adjust(lines[i]);
    // The index moves on before the keyword is looked at, because Read_Twin_Law expects the line
    // after TWIN; `number` keeps the line's own place, from 1, for the messages.
    ++i;
    if (line.empty() || line[0] == '!') continue;
    // The padding lets a bare "twin" match "TWIN ", blank included. A twin item outside its block
    // has the key "TWIN_" and so matches nothing here.
    const std::string key = string_utilities::u_case(text::pad_to(line, 5));
    // Reads `values` from the text or stops the reading with the line's message.
    auto numbers_of = [&](std::string_view from, auto& values, const char* keyword, int count) {
      if (read_values(from, values)) return true;
      fail(line_error(name, number, std::string("the ") + keyword + " line needs " + std::to_string(count) +
                                  (count == 1 ? " number!" : " numbers!")));
      return false;
    };
    if (key == "TITLE") {
      r.title = text::cut_to(left_adjust(from_character(line, 6)), 80);
    } else if (key == "INPFI") {
      r.input_file = text::cut_to(after_first_blank(line), 256);
    } else if (key == "OUTFI") {
      r.output_code = text::cut_to(after_first_blank(line), 256);
    } else if (key == "KVEC ") {
      std::array<float, 3> k{};
      if (!read_values(from_character(line, 6), k)) {
        fail("Error reading the propagation vector!");
        return std::nullopt;
      }
      r.k_vector = k;
      r.has_k_vector = true;
    } else if (key == "TRANS") {
      std::array<float, 9> rows{};
      // The keyword may be TRANS or TRANSF, so a fixed column would not do: from character 6,
      // "TRANSF 0 1 0" would start with the letter F.
      if (!numbers_of(after_first_blank(line), rows, "TRANS", 9)) return std::nullopt;
      r.transformation = matrix_from_rows(rows);
      r.has_transformation = true;
    } else if (key == "SCALE") {
      if (!numbers_of(from_character(line, 7), r.scale, "SCALE", 1)) return std::nullopt;
      r.has_scale = true;
    } else if (key == "SPGR ") {
      r.space_group = text::cut_to(left_adjust(from_character(line, 6)), 60);
    } else if (key == "EPSIL") {
      if (!numbers_of(from_character(line, 7), r.epsilon, "EPSIL", 1)) return std::nullopt;
      r.has_epsilon = true;
    } else if (key == "NFRDL") {
      // The keyword alone carries the meaning; a file without it keeps the Friedel law true, as in
      // the cleared record.
      r.friedel = false;
    } else if (key == "CELL ") {
      std::array<float, 6> cell{};
      if (!numbers_of(from_character(line, 6), cell, "CELL", 6)) return std::nullopt;
      r.cell = cell;
      r.has_cell = true;
    } else if (key == "WAVE ") {
      if (!numbers_of(from_character(line, 6), r.wavelength, "WAVE", 1)) return std::nullopt;
      r.has_wavelength = true;
    } else if (key == "HKL_T") {
      int format = 0;
      if (!numbers_of(from_character(line, 6), format, "HKL_T", 1)) return std::nullopt;
      if (format < 0 || format > 9) {
        fail(line_error(name, number, "HKL_T should be 0 to 9!"));
        return std::nullopt;
      }
      r.hkl_format = format;
    } else if (key == "WARN ") {
      // The value follows the five characters "WARN ".
      if (!numbers_of(from_character(line, 6), r.warn_level, "WARN", 1)) return std::nullopt;
      r.has_warn_level = true;
    } else if (key == "POWDE") {
      r.powder = true;
    } else if (key == "TWIN ") {
      // `i` goes by reference, so the loop carries on behind the block and does not see its lines
      // again.
      if (!Read_Twin_Law(lines, i, r, name)) return std::nullopt;
      r.twin = true;
    } else if (key == "DOMAI") {
      r.average_domains = true;
    }
  }
  return r;
}

// After a failure Red_Data is as before and Command_Status is -1, which Gnorlen_Main answers by
// closing the window and returning 1.
void Read_Red_File() {
  std::optional<Red_Input_Type> read = Read_Red_Job(File_Name);
  if (read) Red_Data = std::move(*read);
}

// Optional quantities are written when their flag is set, so reading the file back restores the
// flags too. The fixed formats limit the digits: a transformation element of 0.33333 is kept as
// 0.3333.
std::vector<std::string> Red_File_Lines() {
  const Red_Input_Type& r = Red_Data;
  std::vector<std::string> out;
  out.push_back("TITLE " + std::string(text::trimmed(r.title)));
  out.push_back("INPFIL " + std::string(text::trimmed(r.input_file)));
  // The name comes from Code, not from output_code; Write_Red_File brings output_code into line
  // once the file is written.
  out.push_back("OUTFIL " + std::string(text::trimmed(Code)));
  if (r.has_cell) out.push_back("CELL " + numbers("(3F12.6,3F12.4)", r.cell));
  if (!text::trimmed(r.space_group).empty()) out.push_back("SPGR " + std::string(text::trimmed(r.space_group)));
  if (r.has_wavelength) out.push_back("WAVE " + numbers("(F12.5)", r.wavelength));
  out.push_back("HKL_T " + fio::fmt("(I4)", r.hkl_format));
  if (r.has_transformation) out.push_back("TRANSF " + numbers("(9F12.4)", matrix_by_rows(r.transformation)));
  if (!r.friedel) out.push_back("NFRDL ");
  if (r.has_scale) out.push_back("SCALE " + fio::fmt("(G12.4)", r.scale));
  if (r.powder) out.push_back("POWDER ");
  if (r.has_epsilon) out.push_back("EPSIL " + fio::fmt("(F12.4)", r.epsilon));
  if (r.has_warn_level) out.push_back("WARN " + fio::fmt("(F12.4)", r.warn_level));
  if (r.has_k_vector) out.push_back("KVEC " + fio::fmt("(3F12.4)", r.k_vector));
  if (r.average_domains) out.push_back("DOMAIN ");
  // The block has to be closed by TWIN_end, since the reader takes whatever follows TWIN as twin
  // items until then.
  if (r.twin) {
    out.push_back("TWIN ");
    out.push_back("TWIN_nam " + std::string(text::trimmed(r.twin_name)));
    out.push_back("TWIN_typ " + fio::fmt("(I4)", r.twin_type));
    if (r.has_twin_transformation)
      out.push_back("TWIN_trf " + numbers("(9F12.4)", matrix_by_rows(r.twin_transformation)));
    // The second condition keeps the index inside twin_matrices whatever count the record holds.
    for (int i = 0; i < r.n_domains && i < max_domains; ++i)
      out.push_back("TWIN_mat " + numbers("(9F12.4)", matrix_by_rows(r.twin_matrices[static_cast<std::size_t>(i)])));
    if (r.has_ub_matrix) out.push_back("TWIN_ubm " + numbers("(9F12.4)", matrix_by_rows(r.ub_matrix)));
    out.push_back("TWIN_mac " + std::string(text::trimmed(r.diffractometer)));
    if (r.has_twin_space_group) out.push_back("TWIN_spg " + std::string(text::trimmed(r.twin_space_group)));
    out.push_back("TWIN_end ");
  }
  return out;
}

// A failed write is shown directly and not through fail, whose -1 would make the message loop
// close the program. Red_Data.output_code changes after a successful write, so the views of the
// outputs keep their names when a save fails.
bool Write_Red_File() {
  if (!front_ends::write_lines_replacing(std::string(text::trimmed(File_Name)), Red_File_Lines())) {
    // The form stays as it is: the user may save elsewhere.
    show_error_box("Save procedure was impossible for the Input Norlen File!");
    return false;
  }
  // The outputs norlen writes are named after the OUTFIL line just written.
  Red_Data.output_code = text::cut_to(Code, 256);
  return true;
}

}  // namespace tlvr::gnorlen
