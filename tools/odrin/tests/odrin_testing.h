// What the odrin tests share: numors of our own in the block format, a
// stand-in archiver, and the program run in a scratch folder.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "tlvr_fortran_io.h"
#include "tool_tests.h"

namespace odrin_test {

namespace fs = std::filesystem;

inline std::string lines_text(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& l : lines) text += l + "\n";
  return text;
}

// A KW3 numor of one frame: the sample temperature, the monitor and 40
// cells counting base + 3 c.
inline std::string kw3_numor(int numor, float temperature, float monitor, int base) {
  namespace fio = tlvr::fortran_io;
  std::vector<std::string> l = {"RRRRRRRRRR", fio::fmt("(3I8)", numor, 0, 0), "AAAAAAAAAA", fio::fmt("(2I8)", 43, 0),
                                "KW3 EXP-12345601-Jan-24 12:00:00  cycle 241", "AAAAAAAAAA", fio::fmt("(2I8)", 10, 0),
                                "Our sample", "SSSSSSSSSS", fio::fmt("(6I8)", 1, 2, 3, 4, 0, 6), "FFFFFFFFFF",
                                fio::fmt("(2I8)", 50, 0)};
  std::vector<float> f(50, 0.0f);
  f[6] = 5.0f;
  f[17] = 2.52f;
  f[45] = temperature;
  f[46] = temperature;
  f[47] = temperature;
  for (const std::string& r : tool_tests::lines_of(fio::fmt("(5F16.5)", f))) l.push_back(r);
  l.push_back("FFFFFFFFFF");
  l.push_back(fio::fmt("(2I8)", 6, 0));
  for (const std::string& r : tool_tests::lines_of(fio::fmt("(5F16.5)", std::vector<float>{60000.0f, monitor, 3.0f,
                                                                                           45000.0f, 90000.0f, 135000.0f})))
    l.push_back(r);
  l.push_back("IIIIIIIIII");
  l.push_back(fio::fmt("(2I8)", 31, 0));
  std::vector<int> descriptors(31, 0);
  descriptors[3] = 1;
  descriptors[4] = 2;
  descriptors[8] = 4;
  descriptors[23] = 40;
  for (int k = 24; k < 31; ++k) descriptors[static_cast<std::size_t>(k)] = k - 13;
  for (const std::string& r : tool_tests::lines_of(fio::fmt("(10I8)", descriptors))) l.push_back(r);
  l.push_back("IIIIIIIIII");
  l.push_back(fio::fmt("(2I8)", 40, 0));
  std::vector<int> counts;
  for (int c = 1; c <= 40; ++c) counts.push_back(base + 3 * c);
  for (const std::string& r : tool_tests::lines_of(fio::fmt("(10I8)", counts))) l.push_back(r);
  return lines_text(l);
}

// A folder with a stand-in "7z" first on the PATH: it copies the archive,
// its last argument, to the six-digit name in its working directory and
// records each call (one argument a line) in <folder>/calls.txt; with
// <folder>/fail present it ends with status 3 instead.
struct Stand_In_Archiver {
  fs::path folder;
  explicit Stand_In_Archiver(const fs::path& f) : folder(f) {
    fs::create_directories(folder);
    const fs::path script = folder / "7z";
    tool_tests::write_file(script,
                           "#!/bin/sh\n"
                           "for a in \"$@\"; do printf '%s\\n' \"$a\" >> \"" + (folder / "calls.txt").string() + "\"; done\n"
                           "echo --- >> \"" + (folder / "calls.txt").string() + "\"\n"
                           "[ -e \"" + (folder / "fail").string() + "\" ] && exit 3\n"
                           "for last in \"$@\"; do :; done\n"
                           "name=$(basename \"$last\" .Z)\n"
                           "cp \"$last\" \"./$name\"\n");
    fs::permissions(script, fs::perms::owner_all);
  }
  std::string path_variable() const { return folder.string() + ":" + (getenv("PATH") ? getenv("PATH") : ""); }
};

}  // namespace odrin_test
