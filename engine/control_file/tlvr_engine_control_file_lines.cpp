// The line reader of the control file: unit 1 read line by line with one
// line of look-ahead that can be given back, the count of the lines consumed,
// the debug listing, and the reader's error state, which is the free-format
// reader's (findfmt_status and findfmt_messages).
#include <algorithm>  // max, min, replace
#include <cmath>    // isfinite
#include <cstdlib>  // strtod
#include <map>
#include <string>
#include <vector>

#include "tlvr_engine_control_file_internal.h"
#include "tlvr_engine_messages.h"  // Report_Output_Not_Opened
#include "tlvr_engine_state.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_string_utilities.h"

namespace tlvr::engine {

namespace fio = tlvr::fortran_io;
namespace su = tlvr::string_utilities;

namespace {

constexpr int control_unit = 1;
constexpr int debug_unit = 111;
constexpr const char* debug_listing_name = "debug_PCR.lst";

// The reader's state between its calls within one reading. A line given back
// was counted and echoed when it was read; it is counted again when it is
// read again, and not echoed twice.
struct Line_Reader_State {
  int line_count = 0;     // lines consumed
  std::string last_line;  // the line read last
  bool can_give_back = false;
  bool given_back = false;  // the next read returns last_line
  int listing_unit = 0;     // debug_unit while the listing is open
};
Line_Reader_State reader = Run_Record(reader);

// What is being read, innermost last (Reading_Context).
std::vector<std::string> reading_contexts = Run_Record(reading_contexts);

// The texts of the real values read whose single-precision copy rounds
// them, by that copy (Text_Read_For); an empty text marks a copy that two
// values share.
std::map<float, std::string> texts_read = Run_Record(texts_read);

// Keeps the text of every word of a data line that is a real number a float
// cannot hold exactly.
void keep_texts_of_reals(std::string_view line) {
  for (const std::string& word : detail::Data_Words(line)) {
    if (word.find_first_of(".eEdD") == std::string::npos) continue;
    double value = 0.0;
    if (!detail::Real_Number_Word(word, value)) continue;
    const float copy = static_cast<float>(value);
    if (!std::isfinite(copy) || static_cast<double>(copy) == value) continue;
    const auto [at, added] = texts_read.try_emplace(copy, word);
    if (added || at->second.empty()) continue;
    // The same copy from another value: neither text is the value's.
    if (std::strtod(at->second.c_str(), nullptr) != value) at->second.clear();
  }
}

bool is_comment_or_blank(std::string_view line) {
  return text::trimmed_length(line) == 0 || line[0] == '!' || line[0] == '#';
}

// A line of numbers alone (no text field) ends its values at a word that
// begins with "!": the remark after them is blanked, so that fields the line
// leaves out read as 0 and not as the remark, as on every line whose values
// the remark follows.
void blank_remark_of_numbers(std::string_view fields, std::string& line) {
  if (fields.find_first_not_of("iIfF") != std::string_view::npos) return;
  for (std::size_t at = line.find('!'); at != std::string::npos; at = line.find('!', at + 1))
    if (at == 0 || line[at - 1] == ' ' || line[at - 1] == '\t' || line[at - 1] == ',') {
      std::fill(line.begin() + static_cast<std::ptrdiff_t>(at), line.end(), ' ');
      return;
    }
}

// Lets findfmt meet the end of unit 1 itself, so that the end-of-file line is
// its own; the unit stays at its end.
void report_end_of_file_by_findfmt(std::string_view fields) {
  std::string line, format;
  su::findfmt_line_number = reader.line_count;
  su::findfmt(control_unit, line, fields.empty() ? "i" : fields, format, 0);
}

// What a template of fields asks for: "a line of 2 words, 5 reals and 4
// integers".
std::string expected_line(std::string_view fields) {
  int words = 0, reals = 0, integers = 0;
  for (char c : fields) {
    if (c == 'f' || c == 'F') ++reals;
    else if (c == 'i' || c == 'I') ++integers;
    else if (c >= '1' && c <= '9') ++words;
  }
  std::vector<std::string> parts;
  const auto part = [&](int n, std::string_view one) {
    if (n > 0) parts.push_back(std::to_string(n) + " " + std::string(one) + (n > 1 ? "s" : ""));
  };
  part(words, "word");
  part(reals, "real");
  part(integers, "integer");
  std::string text = "a line of ";
  for (std::size_t k = 0; k < parts.size(); ++k)
    text += (k == 0 ? "" : k + 1 == parts.size() ? " and " : ", ") + parts[k];
  return parts.empty() ? "a data line" : text;
}

}  // namespace

namespace detail {

bool Real_Number_Word(std::string_view word, double& value) {
  std::string number(word);
  std::replace(number.begin(), number.end(), 'D', 'E');
  std::replace(number.begin(), number.end(), 'd', 'e');
  if (number.find_first_of("0123456789") == std::string::npos) return false;
  char* end = nullptr;
  const double read = std::strtod(number.c_str(), &end);
  // A number below the normal doubles reads as the subnormal (or the zero)
  // it rounds to, with ERANGE set; only an overflow is no number.
  if (end != number.c_str() + number.size() || !std::isfinite(read)) return false;
  value = read;
  return true;
}

std::string Check_Line_Text(int line) {
  return " => Please check your input file at line: " + fio::fmt("(I6)", line) + " !";
}

Reading_Context::Reading_Context(std::string what) { reading_contexts.push_back(std::move(what)); }
Reading_Context::~Reading_Context() {
  if (!reading_contexts.empty()) reading_contexts.pop_back();
}
void Reading_Context::rename(std::string what) {
  if (!reading_contexts.empty()) reading_contexts.back() = std::move(what);
}

std::vector<std::string> Data_Words(std::string_view line) {
  std::vector<std::string> words;
  std::size_t at = 0;
  while ((at = line.find_first_not_of(" ,\t", at)) != std::string_view::npos) {
    const std::size_t end = std::min(line.find_first_of(" ,\t", at), line.size());
    words.emplace_back(line.substr(at, end - at));
    at = end;
  }
  return words;
}

std::string Count_Text(long long n, int width) {
  const std::string whole = std::to_string(n);
  const std::size_t w = static_cast<std::size_t>(std::max(width, 0));
  return whole.size() < w ? std::string(w - whole.size(), ' ') + whole : " " + whole;
}

bool Read_Text_Line(std::string& line) {
  if (reader.given_back) {
    reader.given_back = false;
    reader.can_give_back = true;
    ++reader.line_count;
    line = reader.last_line;
    return true;
  }
  std::string raw;
  if (fio::read_record(control_unit, raw) != 0) {
    reader.can_give_back = false;
    line.clear();
    return false;
  }
  line = text::cut_to(raw, control_line_width);
  // A tab is a blank wherever the line is split: one column, so that the
  // columns of the other characters stay where the user typed them.
  std::replace(line.begin(), line.end(), '\t', ' ');
  if (!is_comment_or_blank(line)) keep_texts_of_reals(line);
  reader.last_line = line;
  reader.can_give_back = true;
  ++reader.line_count;
  if (reader.listing_unit > 0) fio::write_record(reader.listing_unit, line);
  return true;
}

void Give_Back_Line() {
  if (!reader.can_give_back) return;
  reader.can_give_back = false;
  reader.given_back = true;
  --reader.line_count;
}

bool Read_Data_Line(std::string_view fields, std::string& line, std::string& format) {
  for (;;) {
    if (!Read_Text_Line(line)) {
      report_end_of_file_by_findfmt(fields);
      // The line the file ends with, and the record that was to follow it.
      const int last = reader.line_count;
      const std::string within = reading_contexts.empty() ? std::string() : " (" + reading_contexts.back() + ")";
      su::add_message_line(su::findfmt_messages, " => The control file ends at line " + std::to_string(last) + ": " +
                                                     expected_line(fields) + within + " was expected after it");
      su::add_message_line(su::findfmt_messages, Check_Line_Text(last + 1));
      return false;
    }
    if (!is_comment_or_blank(line)) break;
  }
  blank_remark_of_numbers(fields, line);
  // findfmt counts the line it is given.
  su::findfmt_line_number = reader.line_count - 1;
  su::findfmt(0, line, fields, format, 0);
  return su::findfmt_status == 0;
}

bool Peek_Data_Line(std::string& line) {
  for (;;) {
    if (!Read_Text_Line(line)) {
      line.clear();
      return false;
    }
    if (!is_comment_or_blank(line)) break;
  }
  Give_Back_Line();
  return true;
}

int Control_Line_Count() { return reader.line_count; }

void Set_Reader_Error(int code, std::initializer_list<std::string_view> lines) {
  su::findfmt_status = code;
  su::findfmt_messages = su::Message_Lines_Type{};
  for (std::string_view l : lines) su::add_message_line(su::findfmt_messages, l);
}

bool Count_Within(long long count, long long lo, long long hi, std::string_view what, std::string_view limit) {
  if (count >= lo && count <= hi) return true;
  Set_Reader_Error(100, {" " + std::string(what) + " " + std::to_string(count) + " outside " + std::to_string(lo) +
                             ".." + std::to_string(hi) + (limit.empty() ? std::string() : " (" + std::string(limit) + ")"),
                         Check_Line_Text(reader.line_count)});
  return false;
}

bool Reader_Failed() { return su::findfmt_status != 0 || Error_Flag; }

void Report_Line_Read_Error(bool end_of_file) {
  const int line_number = end_of_file ? reader.line_count + 1 : reader.line_count;
  if (end_of_file) {
    su::findfmt_messages = su::Message_Lines_Type{};
    report_end_of_file_by_findfmt("");
  } else {
    Set_Reader_Error(100, {});
  }
  su::add_message_line(su::findfmt_messages, Check_Line_Text(line_number));
}

void Report_Overflowing_Field(const std::string& line, std::size_t field) {
  const std::vector<std::string> words = Data_Words(line);
  const std::string shown = field < words.size() ? " (" + words[field] + ")" : std::string();
  Set_Reader_Error(100, {" Field " + std::to_string(field + 1) + " of the line" + shown +
                             " is beyond the range of a real number (about 3.4E+38 in magnitude)",
                         Check_Line_Text(reader.line_count)});
}

void Report_Field_Read_Error(const std::string& line, int status) {
  su::findfmt_status = -100 - status;
  su::findfmt_err(line, 0);
  su::add_message_line(su::findfmt_messages, Check_Line_Text(reader.line_count));
}

void Start_Line_Reader() {
  Close_Debug_Listing();
  reader = Line_Reader_State{};
  texts_read.clear();
}

void Open_Debug_Listing(std::string_view title) {
  Close_Debug_Listing();
  const fio::Runtime_Error_Kept kept;
  if (fio::open_unit(debug_unit, debug_listing_name, fio::Open_Mode::write, fio::File_Status::replace) != 0) {
    Report_Output_Not_Opened(debug_listing_name);
    return;
  }
  reader.listing_unit = debug_unit;
  fio::write_record(debug_unit, text::trimmed(title));
}

void Close_Debug_Listing() {
  if (reader.listing_unit == 0) return;
  fio::close_unit(reader.listing_unit);
  reader.listing_unit = 0;
}

bool Debug_Listing_On() { return reader.listing_unit > 0; }

void Write_Debug_Line(std::string_view line) {
  if (reader.listing_unit > 0) fio::write_record(reader.listing_unit, line);
}

std::map<float, std::string>& Texts_Read() { return texts_read; }

}  // namespace detail

std::optional<std::string> Text_Read_For(float value) {
  const auto at = texts_read.find(value);
  if (at == texts_read.end() || at->second.empty()) return std::nullopt;
  return at->second;
}

}  // namespace tlvr::engine
