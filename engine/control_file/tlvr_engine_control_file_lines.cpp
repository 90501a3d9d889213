// The line reader of the control file: unit 1 read line by line with one
// line of look-ahead that can be given back, the count of the lines consumed,
// the debug listing, and the reader's error state, which is the free-format
// reader's (findfmt_status and findfmt_messages).
#include <string>

#include "tlvr_engine_control_file_internal.h"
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
Line_Reader_State reader;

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

}  // namespace

namespace detail {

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
      return false;
    }
    if (!is_comment_or_blank(line)) break;
  }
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
                         " => Please check your input file at line: " + fio::fmt("(I6)", reader.line_count) + " !"});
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
  su::add_message_line(su::findfmt_messages,
                       " => Please check your input file at line: " + fio::fmt("(I6)", line_number) + " !");
}

void Report_Field_Read_Error(const std::string& line, int status) {
  su::findfmt_status = -100 - status;
  su::findfmt_err(line, 0);
  su::add_message_line(su::findfmt_messages,
                       " => Please check your input file at line: " + fio::fmt("(I6)", reader.line_count) + " !");
}

void Start_Line_Reader() {
  Close_Debug_Listing();
  reader = Line_Reader_State{};
}

void Open_Debug_Listing(std::string_view title) {
  Close_Debug_Listing();
  const fio::Runtime_Error_Kept kept;
  if (fio::open_unit(debug_unit, debug_listing_name, fio::Open_Mode::write, fio::File_Status::replace) != 0) return;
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

}  // namespace detail

}  // namespace tlvr::engine
