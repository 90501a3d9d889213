// Operating-system services: whether a directory exists, whether an input
// file can be read, the date and time stamp written at the head of output
// files, programs found beside the running one, in their folders of its
// build tree or on the PATH and started by argument vector, and a text file
// replaced whole or not at all.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tlvr::system_helpers {

// True when a directory of that name exists (a final separator makes no
// difference); false for a blank name and for a name that denotes a file.
// Names longer than 512 characters are cut.
bool test_directory(std::string_view directory);

// The local date and time as eight integers: year, month, day of the month,
// difference from universal time in minutes, hour, minute, second and
// thousandths of a second.
std::array<int, 8> date_time_values();

// The stamp of the current date and time. With a unit: an empty line and
// " => Date: dd/mm/yyyy  Time: hh:mm:ss.sss". With a text: "#   Date: " and
// the same date and time.
void print_date_time(std::optional<int> unit = std::nullopt, std::string* text = nullptr);

// The words of a command text: separated by blanks or tabs, a group in
// double quotes one word (the quotes dropped).
std::vector<std::string> command_words(std::string_view line);

// Starts the program argv[0] (looked up on the PATH when it names no
// directory) with the arguments argv[1..], as an argument vector that no
// command interpreter sees, its standard output written to output_file
// (created or emptied), and waits for its end. Its exit status; -1 when it
// could not be started or did not end normally. With a working directory the
// program runs there (blank: the caller's); a program named by a relative
// path, and a relative output file, are then taken in that directory.
int run_program(const std::vector<std::string>& argv, const std::string& output_file,
                const std::string& working_directory = {});

// The directory of the running program's executable; empty when the system
// does not tell it.
std::string executable_directory();
// The executable file of that name in the first directory of the PATH that
// holds one; empty when none does (or the name is blank or holds a
// directory).
std::string find_on_path(std::string_view name);
// The folder of a program of the suite in the tree, where the build puts it
// (build/<its folder>/<name>): "tools/fourier" for fourier, "engine/console"
// for px2k, "editor" for morvet. Empty for a name that is no program of the
// suite.
std::string_view suite_program_folder(std::string_view name);
// The root of the build tree that holds the folder `directory` as the
// folder of a program of the suite (".../build" for ".../build/tools/gorvex");
// empty when the directory is no program's folder of a tree.
std::string build_tree_root(std::string_view directory);
// A program by its name, as a program whose executable stands in
// `caller_directory` finds it: the executable file of that name beside it,
// else the one in the program's own folder of the build tree that holds the
// caller's folder (a program of the suite only), else the one on the PATH;
// a name that holds a directory is taken as it is. Empty when a bare name is
// found nowhere.
std::string suite_program_from(std::string_view name, std::string_view caller_directory);
// The same for the running program.
std::string suite_program(std::string_view name);
// Where suite_program_from looks for a bare name, in its order, as words of
// a sentence: "beside the running program (/b/tools/gorvex), in its folder
// of the build tree (/b/tools/fourier) or on the PATH".
std::string suite_program_places(std::string_view name, std::string_view caller_directory);
// What a bare name found nowhere is told with, for the running program: "it
// was found neither beside the running program (...), nor in its folder of
// the build tree (...), nor on the PATH".
std::string suite_program_not_found(std::string_view name);

// Where a program whose executable stands in `program_directory` looks for a
// data file that the suite keeps at `relative` in its installation
// directory ("data.sfc", "Docs/magnetic_data.txt"), in order: in the
// installation directory that PRADEX names (`relative` itself, in the
// working directory, when PRADEX is not given or blank); beside the program
// (as `relative`, then by its file name alone); in the root of the build
// tree that holds the program's folder; and one folder up from the program,
// where an installation keeps its programs beside the data. Each place once.
std::vector<std::string> suite_data_places(std::string_view relative, std::optional<std::string_view> pradex,
                                           std::string_view program_directory);
// The first of those places where something of the name stands (a file to
// read, or one the caller refuses naming why: a directory, a device); without
// any, the first place, which the caller's message names.
std::string suite_data_file(std::string_view relative, std::optional<std::string_view> pradex,
                            std::string_view program_directory);

// What stands behind the name of an input file: a regular file that can be
// opened for reading, nothing of that name, or something of that name that
// cannot be read (a directory, a device, a pipe or a socket, which are no
// files of data and one such as /dev/zero would be read without end, a file
// without read permission, a name in a folder that cannot be entered). A
// link counts as what it leads to.
enum class Input_File_State { readable, missing, unreadable };
// The state of the input of that name; for one that cannot be read, `reason`
// receives why: "it is a directory", "it is a device, not a regular file",
// "it is a pipe, not a regular file", "no read permission" or the system's
// own words.
Input_File_State input_file_state(std::string_view name, std::string* reason = nullptr);
// The refusal of an input that exists but cannot be read, naming it: "The
// file x.qzf cannot be read: no read permission". Empty for an input that can
// be read and for one that does not exist (each program says that in its own
// words).
std::string unreadable_input_message(std::string_view name);

// The lines of a text file, without their ends (a carriage return before an
// end dropped). Blank when it was read; otherwise why it is no text file to
// read, naming it ("The file x cannot be read: no read permission", "The
// file x is not a text file (a control byte in line 3)"), with `lines` left
// empty.
std::string read_text_lines(const std::string& path, std::vector<std::string>& lines);

// Writes the lines (each ended by '\n') into a new file beside `path` and
// renames it over `path`: the file is replaced whole, and when anything fails
// (the folder cannot be written, the disk is full) the old file stays as it
// was and nothing is left beside it. False on failure.
bool write_lines_whole(const std::string& path, const std::vector<std::string>& lines);

// Removes the files of those names that are regular files (not a link, a
// folder or a device): what a refused run does with the results an earlier
// run left under the names it would have written, so that none of them is
// taken for this run's.
void remove_earlier_results(const std::vector<std::string>& names);

}  // namespace tlvr::system_helpers
