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
#include "tlvr_powder_patterns.h"  // Begins_As_Number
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
  std::string last_fields;  // the fields of the data line read last
  bool can_give_back = false;
  bool given_back = false;  // the next read returns last_line
  int listing_unit = 0;     // debug_unit while the listing is open
};
Line_Reader_State reader = Run_Record(reader);

// What is being read, innermost last (Reading_Context).
std::vector<std::string> reading_contexts = Run_Record(reading_contexts);

// The texts of the real values read whose single-precision copy rounds
// them, by the place in the engine's data each was read into, with the copy
// (Text_Read_For).
std::map<const void*, Value_Text> texts_read = Run_Record(texts_read);

// The places of the reader's own stack: every place below the address kept
// when a reading starts, with room above it for the frames of the reading's
// entry, is a variable of a reader routine (the stack grows downwards from
// the reading's entry), never a place of the engine's data. A value read
// there keeps no text: its place is used again by other variables.
std::uintptr_t reading_stack_top = Run_Record(reading_stack_top);
constexpr std::uintptr_t reading_entry_frames = 64 * 1024;

bool is_comment_or_blank(std::string_view line) {
  return text::trimmed_length(line) == 0 || line[0] == '!' || line[0] == '#';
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

using detail::Check_Line_Text;
using detail::Line_Kind;

// The values of a data line, as blanks separate them, up to its end or its
// remark: the first word that begins with "!" or "#", and, after the `most`
// values of a line whose last value is a number, the first word that does
// not begin as a number does ("<-MagPar", "Propagation Vector 1": the texts
// the writer puts after the numbers of some lines). A word after them that
// begins as a number is a value too many. Where the line's fields are known,
// a sign within the word of a number (not that of an exponent) begins the
// next number, as the fields are read: "0.0375-102" holds two values.
struct Line_Values {
  std::vector<std::string> words;
  std::size_t remark = std::string::npos;  // the column the remark begins at
};
bool numeric_field(char code) { return std::string_view("iIfF").find(code) != std::string_view::npos; }
// The length of the first number of a word, up to a sign that begins the
// next one.
std::size_t first_number_length(std::string_view word) {
  for (std::size_t k = 1; k < word.size(); ++k) {
    const char c = word[k];
    if (c != '+' && c != '-') continue;
    const char before = word[k - 1];
    if (std::string_view("eEdD+-").find(before) == std::string_view::npos) return k;
  }
  return word.size();
}
Line_Values values_of(std::string_view line, std::string_view fields = {}, std::size_t most = std::string::npos,
                      bool text_after = false) {
  Line_Values values;
  std::size_t at = 0;
  while ((at = line.find_first_not_of(' ', at)) != std::string_view::npos) {
    const std::size_t end = std::min(line.find(' ', at), line.size());
    std::string_view word = line.substr(at, end - at);
    if (word[0] == '!' || word[0] == '#' ||
        (text_after && values.words.size() >= most && !powder_patterns::Begins_As_Number(word))) {
      values.remark = at;
      break;
    }
    for (;;) {
      const std::size_t k = values.words.size();
      const bool numeric = !fields.empty() && numeric_field(k < fields.size() ? fields[k] : fields.back());
      const std::size_t length = numeric ? first_number_length(word) : word.size();
      values.words.emplace_back(word.substr(0, length));
      if (length == word.size()) break;
      word.remove_prefix(length);
    }
    at = end;
  }
  return values;
}

// The values of the line by its kind: after its last field, text may follow
// a number.
Line_Values values_of(std::string_view line, const Line_Kind& kind, int most) {
  const std::size_t last = std::min(static_cast<std::size_t>(std::max(most, 0)), kind.fields.size());
  const bool text_after = last > 0 && numeric_field(kind.fields[last - 1]);
  return values_of(line, kind.fields, static_cast<std::size_t>(most), text_after);
}

// A line that leaves out fields it may leave out, followed by a remark: the
// remark is blanked, so that those fields read as 0 or blank and not as the
// remark.
void blank_remark_of_short_line(const Line_Kind& kind, const Line_Values& values, std::string& line) {
  if (values.remark == std::string::npos || values.words.size() >= kind.fields.size()) return;
  std::fill(line.begin() + static_cast<std::ptrdiff_t>(values.remark), line.end(), ' ');
}

// "the 2nd", "the 11th".
std::string ordinal(int n) {
  const int last = n % 10, tens = n % 100;
  const char* suffix = tens >= 11 && tens <= 13 ? "th" : last == 1 ? "st" : last == 2 ? "nd" : last == 3 ? "rd" : "th";
  return std::to_string(n) + suffix;
}

std::string count_of_values(int n) { return std::to_string(n) + (n == 1 ? " value" : " values"); }

// "R_at, R_an and R_pr".
std::string listed(const std::vector<std::string>& names) {
  std::string text;
  for (std::size_t k = 0; k < names.size(); ++k)
    text += (k == 0 ? "" : k + 1 == names.size() ? " and " : ", ") + names[k];
  return text;
}

// What the line was read as: its kind, within what the reader is reading.
std::string read_as(const Line_Kind& kind) {
  const std::string context = reading_contexts.empty() ? std::string() : reading_contexts.back();
  if (kind.what.empty()) return context.empty() ? expected_line(kind.fields) : context;
  return context.empty() ? kind.what : kind.what + " (" + context + ")";
}

// The lines of a refusal, each within the width of a stored error line.
void add_refusal(const std::string& text) {
  constexpr std::size_t width = su::message_line_width - 2;
  std::string rest = text;
  bool first = true;
  while (!rest.empty()) {
    const std::string lead = first ? "" : "    ";
    std::size_t cut = rest.size();
    if (lead.size() + rest.size() > width) {
      cut = rest.rfind(' ', width - lead.size());
      if (cut == std::string::npos || cut == 0) cut = width - lead.size();
    }
    su::add_message_line(su::findfmt_messages, lead + rest.substr(0, cut));
    rest = std::string(text::stripped(rest.substr(cut)));
    first = false;
  }
}

void start_refusal() {
  su::findfmt_status = 100;
  su::findfmt_messages = su::Message_Lines_Type{};
}

// The refusal of a line that ends before the values it must hold.
void report_line_cut_short(const Line_Kind& kind, std::string_view as_read, const Line_Values& values, int least) {
  const int held = static_cast<int>(values.words.size());
  const int line = reader.line_count;
  const std::vector<std::string> labels = values_of(kind.labels).words;
  std::string text = " Line " + std::to_string(line) + " ends ";
  if (values.remark != std::string::npos) {
    const std::string remark(text::trimmed(as_read.substr(values.remark)));
    text += "at its remark \"" + (remark.size() > 24 ? remark.substr(0, 24) + " ..." : remark) + "\" ";
  }
  text += held == 0 ? "before its first value" : "after " + count_of_values(held);
  text += ", where " + read_as(kind) + " holds " +
          (least < static_cast<int>(kind.fields.size()) ? "at least " : "") + count_of_values(least);
  if (static_cast<int>(labels.size()) >= least) {
    text += " (" + kind.labels + ")";
    const std::vector<std::string> missing(labels.begin() + held, labels.begin() + least);
    text += ": " + listed(missing) + (missing.size() == 1 ? " is" : " are") + " missing";
  }
  start_refusal();
  add_refusal(text);
  su::add_message_line(su::findfmt_messages, " => A value left out is not read as 0: give every value of the line");
  su::add_message_line(su::findfmt_messages, Check_Line_Text(line));
}

// The refusal of a line that holds a value more than it may.
void report_value_too_many(const Line_Kind& kind, const Line_Values& values, int most) {
  const int held = static_cast<int>(values.words.size());
  const int line = reader.line_count;
  std::string text = " Line " + std::to_string(line) + " holds " + count_of_values(held) + ", where " + read_as(kind) +
                     " holds " + count_of_values(most);
  if (static_cast<int>(values_of(kind.labels).words.size()) == most) text += " (" + kind.labels + ")";
  text += ": its " + ordinal(most + 1) + " value, \"" + values.words[static_cast<std::size_t>(most)] +
          "\", is one too many";
  start_refusal();
  add_refusal(text);
  su::add_message_line(su::findfmt_messages, " => A remark after the values begins with \"!\"");
  su::add_message_line(su::findfmt_messages, Check_Line_Text(line));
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

bool Read_Data_Line(const Line_Kind& kind, std::string& line, std::string& format) {
  for (;;) {
    if (!Read_Text_Line(line)) {
      report_end_of_file_by_findfmt(kind.fields);
      // The line the file ends with, and the record that was to follow it.
      const int last = reader.line_count;
      const std::string within = reading_contexts.empty() ? std::string() : " (" + reading_contexts.back() + ")";
      su::add_message_line(su::findfmt_messages, " => The control file ends at line " + std::to_string(last) + ": " +
                                                     expected_line(kind.fields) + within + " was expected after it");
      su::add_message_line(su::findfmt_messages, Check_Line_Text(last + 1));
      return false;
    }
    if (!is_comment_or_blank(line)) break;
  }
  const int fields = static_cast<int>(kind.fields.size());
  const int least = kind.least < 0 ? fields : std::min(kind.least, fields);
  // A line may hold values beyond its fields where its kind says so (the
  // fraction of the last domain, which the others give): they are not read.
  const int most = kind.most < 0 ? fields : kind.most;
  const Line_Values values = values_of(line, kind, most);
  const int held = static_cast<int>(values.words.size());
  if (held < least) {
    report_line_cut_short(kind, line, values, least);
    return false;
  }
  blank_remark_of_short_line(kind, values, line);
  // findfmt counts the line it is given.
  su::findfmt_line_number = reader.line_count - 1;
  su::findfmt(0, line, kind.fields, format, 0);
  if (su::findfmt_status != 0) return false;
  if (held > most) {
    report_value_too_many(kind, values, most);
    return false;
  }
  reader.last_fields = kind.fields;
  return true;
}

int Values_Of_Line_Read(const Line_Kind& kind) {
  const int fields = static_cast<int>(kind.fields.size());
  return static_cast<int>(values_of(reader.last_line, kind, kind.most < 0 ? fields : kind.most).words.size());
}

void Refuse_Line_Cut_Short(const Line_Kind& kind, int least) {
  const int fields = static_cast<int>(kind.fields.size());
  report_line_cut_short(kind, reader.last_line, values_of(reader.last_line, kind, kind.most < 0 ? fields : kind.most),
                        least);
}

void Refuse_Value_Too_Many(const Line_Kind& kind, int most) {
  report_value_too_many(kind, values_of(reader.last_line, kind, most), most);
}

// Keeps the text of a real word for its place, when the single-precision
// copy of the word rounds it; a place read again forgets its text first.
void keep_text(const void* place, const std::string& word) {
  texts_read.erase(place);
  if (word.find_first_of(".eEdD") == std::string::npos) return;
  double value = 0.0;
  if (!Real_Number_Word(word, value)) return;
  const float copy = static_cast<float>(value);
  if (!std::isfinite(copy) || static_cast<double>(copy) == value) return;
  texts_read[place] = Value_Text{word, copy};
}

void Keep_Texts_Read(const std::string& line, std::string_view fields, const std::vector<const void*>& places,
                     const std::vector<bool>& single_reals) {
  if (reading_stack_top == 0) return;
  const char here = 0;
  const std::uintptr_t stack_low = reinterpret_cast<std::uintptr_t>(&here);
  const std::uintptr_t stack_high = reading_stack_top + reading_entry_frames;
  const std::vector<std::string> words = values_of(line, fields).words;
  for (std::size_t k = 0; k < places.size() && k < words.size(); ++k) {
    const void* place = places[k];
    if (place == nullptr || !single_reals[k]) continue;
    const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(place);
    if (at >= stack_low && at <= stack_high) continue;
    keep_text(place, words[k]);
  }
}

void Keep_Text_Of_Value(std::size_t value, const float& place) {
  if (reading_stack_top == 0) return;
  const std::vector<std::string> words = values_of(reader.last_line, reader.last_fields).words;
  if (value < words.size())
    keep_text(&place, words[value]);
  else
    texts_read.erase(&place);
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
  const char here = 0;
  reading_stack_top = reinterpret_cast<std::uintptr_t>(&here);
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

std::map<const void*, Value_Text>& Texts_Read() { return texts_read; }

}  // namespace detail

std::optional<std::string> Text_Read_For(const void* place, float value) {
  const auto at = texts_read.find(place);
  if (at == texts_read.end() || at->second.copy != value) return std::nullopt;
  return at->second.text;
}

}  // namespace tlvr::engine
