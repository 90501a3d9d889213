// Unit numbers of the Fortran-style text runtime: the program-wide table of
// connections to files, standard streams and in-memory text.
#include <sys/stat.h>  // stat: the device and inode of a file kept from writing

#include <algorithm>   // find
#include <filesystem>  // absolute, exists, remove
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <system_error>
#include <unordered_set>
#include <utility>  // exchange, pair
#include <vector>

#include "tlvr_error_state.h"
#include "tlvr_fortran_io.h"

namespace tlvr::fortran_io {

void init_err_fortran_io() { clear_error(fortran_io_error, fortran_io_error_message); }

// One connected unit. Exactly one of the owned streams, or a standard
// stream, stands behind `in` / `out`.
struct Unit_Connection {
  std::string file;  // as given to open_unit; empty for other connections
  std::unique_ptr<std::ifstream> file_in;
  std::unique_ptr<std::ofstream> file_out;
  std::unique_ptr<std::istringstream> memory_in;
  std::unique_ptr<std::ostringstream> memory_out;
  std::istream* in = nullptr;
  std::ostream* out = nullptr;
  std::streampos last_record_start = -1;  // for backspace_unit
  // The bytes read so far, the start of the next record: counted from the
  // records read (the files are binary), so that a read asks the system for
  // no position.
  std::streamoff position = 0;
  long long records_read = 0;              // record number of the last record read
  bool numbers_apart = false;              // formatted writes keep numbers apart
};

namespace {

// The unit table. Units 0, 5 and 6 start connected to the standard streams.
std::map<int, Unit_Connection>& unit_table() {
  static std::map<int, Unit_Connection> table = [] {
    std::map<int, Unit_Connection> t;
    t[stderr_unit].out = &std::cerr;
    t[stdin_unit].in = &std::cin;
    t[stdout_unit].out = &std::cout;
    return t;
  }();
  return table;
}

constexpr int max_unit = 999999;

// The files a write to which failed, each once, in the order met.
std::vector<std::string>& failed_writes() {
  static std::vector<std::string> files;
  return files;
}

// The files no unit may open for writing: their absolute paths and the
// device and inode of each (one look when it is kept), so that a query costs
// one look at the file asked about, however many are kept.
struct Kept_Files {
  std::unordered_set<std::string> names;
  std::set<std::pair<dev_t, ino_t>> files;
};
Kept_Files& files_kept_from_writing() {
  static Kept_Files kept;
  return kept;
}

std::optional<std::pair<dev_t, ino_t>> file_identity(std::string_view file) {
  struct stat st {};
  if (::stat(std::string(file).c_str(), &st) != 0) return std::nullopt;
  return std::pair<dev_t, ino_t>{st.st_dev, st.st_ino};
}

int unit_failure(std::string_view text) {
  raise_error(fortran_io_error, fortran_io_error_message, text);
  return 1;
}

Unit_Connection* find_unit(int unit) {
  auto& t = unit_table();
  auto it = t.find(unit);
  return it == t.end() ? nullptr : &it->second;
}

std::string normalised_path(std::string_view file) {
  std::error_code ec;
  auto p = std::filesystem::absolute(std::filesystem::path(file), ec);
  if (ec) return std::string(file);
  return p.lexically_normal().string();
}

}  // namespace

int open_unit(int unit, const std::string& file, Open_Mode mode, File_Status status) {
  if (unit < 0 || unit > max_unit)
    return unit_failure("Unit number " + std::to_string(unit) + " out of range 0.." +
                        std::to_string(max_unit));
  const int other = unit_of_file(file);
  if (other >= 0 && other != unit)
    return unit_failure("File '" + file + "' is already connected to unit " + std::to_string(other));
  std::error_code ec;
  const bool exists = std::filesystem::exists(file, ec);
  const bool must_exist = status == File_Status::old ||
                          (status == File_Status::unknown && mode == Open_Mode::read);
  if (exists && std::filesystem::is_directory(file, ec))
    return unit_failure("Cannot open '" + file + "' on unit " + std::to_string(unit) +
                        ": it is a directory");
  if (must_exist && !exists)
    return unit_failure("Cannot open file '" + file + "' on unit " + std::to_string(unit) +
                        ": file not found");
  if (status == File_Status::new_file && exists)
    return unit_failure("Cannot open file '" + file + "' on unit " + std::to_string(unit) +
                        ": file already exists");
  if (mode != Open_Mode::read && is_kept_from_writing(file))
    return unit_failure("Cannot open file '" + file + "' on unit " + std::to_string(unit) +
                        " for writing: it is kept from writing");
  // A device or a pipe is no file to read records from: one such as
  // /dev/zero would be read without end.
  if (mode == Open_Mode::read && exists && !std::filesystem::is_regular_file(file, ec))
    return unit_failure("Cannot open '" + file + "' on unit " + std::to_string(unit) +
                        " for reading: it is not a regular file");
  if (mode == Open_Mode::read && status == File_Status::replace)
    return unit_failure("Cannot open file '" + file + "' on unit " + std::to_string(unit) +
                        " for reading with status replace");
  close_unit(unit);
  Unit_Connection c;
  c.file = file;
  if (mode == Open_Mode::read) {
    c.file_in = std::make_unique<std::ifstream>(file, std::ios::binary);
    if (!*c.file_in) return unit_failure("Cannot open file '" + file + "' for reading");
    c.in = c.file_in.get();
  } else {
    const bool keep = mode == Open_Mode::append && status != File_Status::replace;
    c.file_out = std::make_unique<std::ofstream>(
        file, std::ios::binary | (keep ? std::ios::app : std::ios::trunc));
    if (!*c.file_out) return unit_failure("Cannot open file '" + file + "' for writing");
    c.out = c.file_out.get();
  }
  unit_table()[unit] = std::move(c);
  return 0;
}

int close_unit(int unit, bool delete_file) {
  auto& t = unit_table();
  auto it = t.find(unit);
  if (it == t.end()) return 0;
  const std::string file = it->second.file;
  // What is still buffered reaches the file here: a full disk shows now.
  const bool flushed = !it->second.out || it->second.out->flush();
  if (!flushed) note_failed_write(file);
  t.erase(it);
  if (delete_file && !file.empty()) {
    std::error_code ec;
    std::filesystem::remove(file, ec);
    if (ec) return unit_failure("Cannot delete file '" + file + "': " + ec.message());
  }
  if (!flushed) return unit_failure("Write error on unit " + std::to_string(unit) + " when it was closed");
  return 0;
}

bool is_unit_open(int unit) { return find_unit(unit) != nullptr; }

int unit_of_file(std::string_view file) {
  if (file.empty()) return -1;
  const std::string wanted = normalised_path(file);
  for (const auto& [unit, c] : unit_table())
    if (!c.file.empty() && (c.file == file || normalised_path(c.file) == wanted)) return unit;
  return -1;
}

long long record_number(int unit) {
  const Unit_Connection* c = find_unit(unit);
  return c ? c->records_read : 0;
}

std::string file_of_unit(int unit) {
  const Unit_Connection* c = find_unit(unit);
  return c ? c->file : std::string();
}

int read_record(int unit, std::string& line) {
  line.clear();
  Unit_Connection* c = find_unit(unit);
  if (!c) return unit_failure("Unit " + std::to_string(unit) + " is not connected");
  if (!c->in) return unit_failure("Unit " + std::to_string(unit) + " is not open for reading");
  std::istream& in = *c->in;
  c->last_record_start = c->position;
  if (!std::getline(in, line)) {
    if (in.bad()) return unit_failure("Read error on unit " + std::to_string(unit));
    line.clear();
    return -1;
  }
  // The record and, when the file did not end first, its line end.
  c->position += static_cast<std::streamoff>(line.size()) + (in.eof() ? 0 : 1);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  // A UTF-8 byte-order mark before the first record is no part of it: the
  // first value of a file saved so is read as the others are.
  if (c->last_record_start == std::streampos(0) && line.starts_with(utf8_byte_order_mark))
    line.erase(0, utf8_byte_order_mark.size());
  ++c->records_read;
  return 0;
}

int write_record(int unit, std::string_view line) {
  const int st = write_text_no_advance(unit, line);
  if (st != 0) return st;
  *find_unit(unit)->out << '\n';
  return 0;
}

void keep_numbers_apart(int unit, bool apart) {
  if (Unit_Connection* c = find_unit(unit)) c->numbers_apart = apart;
}

bool numbers_kept_apart(int unit) {
  const Unit_Connection* c = find_unit(unit);
  return c != nullptr && c->numbers_apart;
}

int write_text_no_advance(int unit, std::string_view text) {
  Unit_Connection* c = find_unit(unit);
  if (!c) return unit_failure("Unit " + std::to_string(unit) + " is not connected");
  if (!c->out) return unit_failure("Unit " + std::to_string(unit) + " is not open for writing");
  *c->out << text;
  if (!*c->out) {
    note_failed_write(c->file);
    return unit_failure("Write error on unit " + std::to_string(unit));
  }
  return 0;
}

int rewind_unit(int unit) {
  Unit_Connection* c = find_unit(unit);
  if (!c) return unit_failure("Unit " + std::to_string(unit) + " is not connected");
  if (!c->in || c->in == &std::cin)
    return unit_failure("Unit " + std::to_string(unit) + " cannot be rewound");
  c->in->clear();
  c->in->seekg(0);
  c->position = 0;
  c->last_record_start = -1;
  c->records_read = 0;
  return 0;
}

int backspace_unit(int unit) {
  Unit_Connection* c = find_unit(unit);
  if (!c) return unit_failure("Unit " + std::to_string(unit) + " is not connected");
  if (!c->in || c->in == &std::cin || c->last_record_start == std::streampos(-1))
    return unit_failure("Unit " + std::to_string(unit) + " cannot be backspaced");
  c->in->clear();
  c->in->seekg(c->last_record_start);
  c->position = static_cast<std::streamoff>(c->last_record_start);
  c->last_record_start = -1;
  if (c->records_read > 0) --c->records_read;
  return 0;
}

void flush_unit(int unit) {
  if (Unit_Connection* c = find_unit(unit); c && c->out && !c->out->flush()) note_failed_write(c->file);
}

void keep_from_writing(const std::string& file) {
  if (file.empty()) return;
  Kept_Files& kept = files_kept_from_writing();
  kept.names.insert(normalised_path(file));
  if (const auto identity = file_identity(file)) kept.files.insert(*identity);
}

void allow_writing_all() { files_kept_from_writing() = Kept_Files{}; }

bool is_kept_from_writing(std::string_view file) {
  const Kept_Files& kept = files_kept_from_writing();
  if (file.empty() || kept.names.empty()) return false;
  if (kept.names.contains(normalised_path(file))) return true;
  // The same file under another name: a link, another spelling.
  const auto identity = file_identity(file);
  return identity && kept.files.contains(*identity);
}

void note_failed_write(const std::string& file) {
  if (file.empty()) return;
  auto& files = failed_writes();
  if (std::find(files.begin(), files.end(), file) == files.end()) files.push_back(file);
}

std::vector<std::string> take_failed_writes() { return std::exchange(failed_writes(), {}); }

std::vector<std::string> failed_writes_so_far() { return failed_writes(); }
std::string failed_write_report(std::string_view file) {
  return " => Error writing file: " + std::string(file) + " (the disk is full or cannot be written): the file is incomplete";
}

bool report_failed_writes(int unit) {
  const std::vector<std::string> files = take_failed_writes();
  for (const std::string& file : files) write_record(unit, failed_write_report(file));
  if (!files.empty()) flush_unit(unit);
  return !files.empty();
}

void connect_unit_to_string(int unit, std::string input) {
  close_unit(unit);
  Unit_Connection c;
  c.memory_in = std::make_unique<std::istringstream>(std::move(input));
  c.memory_out = std::make_unique<std::ostringstream>();
  c.in = c.memory_in.get();
  c.out = c.memory_out.get();
  unit_table()[unit] = std::move(c);
}

std::string unit_output(int unit) {
  const Unit_Connection* c = find_unit(unit);
  return c && c->memory_out ? c->memory_out->str() : std::string();
}

Unit_Redirect::Unit_Redirect(int unit, std::string input) : unit_(unit) {
  auto& t = unit_table();
  if (auto it = t.find(unit); it != t.end()) {
    if (it->second.out) it->second.out->flush();
    saved_ = std::make_unique<Unit_Connection>(std::move(it->second));
    t.erase(it);
  }
  connect_unit_to_string(unit, std::move(input));
}

Unit_Redirect::~Unit_Redirect() {
  auto& t = unit_table();
  t.erase(unit_);
  if (saved_) t[unit_] = std::move(*saved_);
}

std::string Unit_Redirect::output() const { return unit_output(unit_); }

}  // namespace tlvr::fortran_io
