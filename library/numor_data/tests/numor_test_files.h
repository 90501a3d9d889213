// Numors of our own for the numor tests: blocks written from their layout,
// the fixtures of tests/data as lines, and numor files in a scratch folder
// of the running test.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>  // getpid

#include <cstdio>  // snprintf
#include <filesystem>
#include <fstream>
#include <functional>  // hash
#include <string>
#include <vector>

#include "tlvr_fortran_io.h"
#include "tlvr_numor_data.h"

namespace numor_test {

// Lines of the records a format makes of the items.
template <class... Items>
std::vector<std::string> records(std::string_view format, const Items&... items) {
  std::vector<std::string> out;
  const std::string text = tlvr::fortran_io::fmt(format, items...);
  std::size_t start = 0;
  while (start <= text.size() && !text.empty()) {
    const std::size_t nl = text.find('\n', start);
    out.push_back(text.substr(start, nl == std::string::npos ? std::string::npos : nl - start));
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  return out;
}

// A numor written block by block: marker, header line (N and M), the M text
// lines, the data lines.
struct Numor_Lines {
  std::vector<std::string> lines;

  void add(const std::vector<std::string>& more) { lines.insert(lines.end(), more.begin(), more.end()); }
  void marker(char letter) { lines.push_back(std::string(10, letter)); }
  void header(const std::vector<int>& values) { add(records("(10I8)", values)); }

  Numor_Lines& R(int numor, const std::vector<std::string>& text = {}, int value3 = 0) {
    marker('R');
    header({numor, static_cast<int>(text.size()), value3});
    add(text);
    return *this;
  }
  Numor_Lines& A(const std::string& characters, const std::vector<std::string>& text = {}) {
    marker('A');
    header({static_cast<int>(characters.size()), static_cast<int>(text.size())});
    add(text);
    for (std::size_t i = 0; i < characters.size(); i += 80) lines.push_back(characters.substr(i, 80));
    return *this;
  }
  Numor_Lines& S(const std::vector<int>& values = {1, 2, 3, 4, 0, 6}) {
    marker('S');
    header(values);
    return *this;
  }
  // An F, I or J block of `count` values whose data lines are `data`.
  Numor_Lines& values_block(char letter, std::size_t count, const std::vector<std::string>& text,
                            const std::vector<std::string>& data) {
    marker(letter);
    header({static_cast<int>(count), static_cast<int>(text.size())});
    add(text);
    if (count > 0) add(data);
    return *this;
  }
  Numor_Lines& F(const std::vector<float>& values, const std::vector<std::string>& text = {}) {
    return values_block('F', values.size(), text, records("(5F16.5)", values));
  }
  Numor_Lines& I(const std::vector<int>& values, const std::vector<std::string>& text = {}) {
    return values_block('I', values.size(), text, records("(10I8)", values));
  }
  Numor_Lines& J(const std::vector<int>& values, const std::vector<std::string>& text = {}) {
    return values_block('J', values.size(), text, records("(8I10)", values));
  }
  Numor_Lines& V(const std::vector<std::string>& text) {
    marker('V');
    add(text);
    return *this;
  }
};

// Values 1..n of a header block, those given set (position, value).
template <class T>
std::vector<T> header_block(int n, std::initializer_list<std::pair<int, T>> set) {
  std::vector<T> v(static_cast<std::size_t>(n), T{});
  for (const auto& [k, x] : set) v[static_cast<std::size_t>(k - 1)] = x;
  return v;
}

inline std::string fixture_path(const std::string& name) { return std::string(TLVR_TEST_DATA_DIR) + "/" + name; }

inline std::vector<std::string> fixture_lines(const std::string& name) {
  std::ifstream in(fixture_path(name));
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  EXPECT_FALSE(lines.empty()) << name;
  return lines;
}

// A folder of the running test and process: tests run in parallel
// processes, and two test runs of one machine must not share a folder. The
// name is kept short (a hash of the test's name), as messages naming a file
// are limited in length.
inline std::filesystem::path scratch_folder() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  const std::size_t test = std::hash<std::string>{}(std::string(info->test_suite_name()) + "." + info->name());
  char name[48];
  std::snprintf(name, sizeof name, "numor_%ld_%08zx", static_cast<long>(::getpid()), test & 0xffffffffu);
  const std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / name;
  // The folders are removed when the test program ends (not by the child of
  // a death test, which ends while its parent still reads them).
  static struct Folders {
    long owner = static_cast<long>(::getpid());
    std::vector<std::filesystem::path> made;
    ~Folders() {
      if (static_cast<long>(::getpid()) != owner) return;
      std::error_code ignored;
      for (const auto& folder : made) std::filesystem::remove_all(folder, ignored);
    }
  } folders;
  if (std::filesystem::create_directories(dir)) folders.made.push_back(dir);
  return dir;
}

// Writes the lines as a numor file of the scratch folder; its full name.
inline std::string write_numor(const std::vector<std::string>& lines, const std::string& name) {
  const std::filesystem::path path = scratch_folder() / name;
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path);
  for (const std::string& line : lines) out << line << '\n';
  return path.string();
}

// A reader's failure as it names the file it read: its path, or its name
// when the path does not fit in the 150 characters of a message.
inline std::string in_file(const std::string& message, const std::string& file) {
  const std::string name =
      message.size() + file.size() + 7 <= 150 ? file : std::filesystem::path(file).filename().string();
  return (message + ", file " + name).substr(0, 150);
}

// Line numbers (from 1) of the marker lines of a letter.
inline std::vector<int> marker_lines(const std::vector<std::string>& lines, char letter) {
  std::vector<int> at;
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (lines[i].rfind(std::string(10, letter), 0) == 0) at.push_back(static_cast<int>(i) + 1);
  return at;
}

// Replaces field k (from 1, of `width` columns) of a line.
inline void set_field(std::string& line, int k, int width, const std::string& text) {
  const std::size_t at = static_cast<std::size_t>((k - 1) * width);
  if (line.size() < at + static_cast<std::size_t>(width)) line.resize(at + static_cast<std::size_t>(width), ' ');
  std::string field = text;
  if (field.size() < static_cast<std::size_t>(width)) field.insert(0, static_cast<std::size_t>(width) - field.size(), ' ');
  line.replace(at, static_cast<std::size_t>(width), field.substr(0, static_cast<std::size_t>(width)));
}

// Occurrence j of a value block (F, I or J) with its last `fewer` values
// taken out: its header declares them fewer and its lines hold no more, a
// block sound in itself whose count a reader may refuse.
inline void take_last_values(std::vector<std::string>& lines, char letter, int j, int fewer) {
  const auto marker = static_cast<std::size_t>(marker_lines(lines, letter)[static_cast<std::size_t>(j - 1)] - 1);
  std::string& header = lines[marker + 1];
  const int n = std::stoi(header.substr(0, 8)), m = std::stoi(header.substr(8, 8));
  const int per_line = letter == 'F' ? 5 : (letter == 'J' ? 8 : 10);
  const int width = letter == 'F' ? 16 : (letter == 'J' ? 10 : 8);
  set_field(header, 1, 8, std::to_string(n - fewer));
  const std::size_t first = marker + 2 + static_cast<std::size_t>(m);
  const std::size_t last = first + static_cast<std::size_t>((n - 1) / per_line);
  for (int k = n - fewer + 1; k <= n; ++k)
    set_field(lines[first + static_cast<std::size_t>((k - 1) / per_line)], (k - 1) % per_line + 1, width, "");
  for (std::size_t L = last + 1; L-- > first;) {
    if (lines[L].find_first_not_of(' ') != std::string::npos) break;
    lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(L));
  }
}

// The marker line of occurrence j of a kind.
inline std::vector<std::string>::iterator line_of(std::vector<std::string>& lines, char letter, int j) {
  return lines.begin() + marker_lines(lines, letter)[static_cast<std::size_t>(j - 1)] - 1;
}

// Every fixture's first A block names the experiment and the date alike.
template <class Scan>
void expect_identity(const Scan& s, int numor, const std::string& instrument) {
  EXPECT_EQ(s.numor, numor);
  EXPECT_EQ(s.instrument, instrument);
  EXPECT_EQ(s.header, "EXP-123456   01-Jan-24 12:00:00") << instrument;
}

// Every numor test starts and ends with a clear error state and header_only
// down: both are program-wide.
class Numor_Test : public ::testing::Test {
 protected:
  void SetUp() override {
    tlvr::numor_data::Init_Err_Numor();
    tlvr::numor_data::header_only = false;
  }
  void TearDown() override { tlvr::numor_data::header_only = false; }
};

}  // namespace numor_test
