// The store's life: the dimension limits from the settings file, the
// allocation of the pattern arrays and its failure, the start values of every
// option, the working drawing features, the installation paths, the full
// reset and the run kinds of outside programs.
#pragma once

#include <string>
#include <string_view>

namespace vantor {

// The limits without a settings file, or with a file without its section,
// and those of a limit of zero or below: 15 patterns of 200000 points (the
// patterns synchrotron instruments write hold 50000 to 100000 and more) and
// 6000 reflection marks.
inline constexpr int DEFAULT_MAX_PATTERNS = 15;
inline constexpr int DEFAULT_MAX_POINTS = 200000;
inline constexpr int DEFAULT_MAX_REFL = 6000;

// MaxCourbes, MaxPoints and MaxRefl from the settings file vp.vantor_file_setup.
void get_dimensions_arrays();
// (Re)allocates the 63 arrays of the store with the current limits; a
// failure ends the program through write_err.
void allocate_arrays();
// (Re)allocates the eight work arrays.
void allocate_tmp_arrays();
// Releases every allocated array of the store (the work arrays stay).
void deallocate_arrays();
// Reports that the allocation of the named array failed and ends the program
// with a non-zero status.
[[noreturn]] void write_err(std::string_view array_name);

// The start values of the options and state variables.
void init_param();
// The working drawing features from those of the settings file.
void definition_couleurs();

// Finds the installation folders and the settings file, then the limits.
void read_dimensions();
// Takes the launcher toolbar's last working directory from tpx.set in the
// PRADEX directory into data_directory.
void get_tpx_working_directory();
// Brings the program back to its start state (patterns gone, settings read
// again); vantor.dir is written first when a directory is known.
void reinitialisation();
// The argument count of run-program entry i from its run kind.
void windows_or_dos_version(int i);

// A file or directory exists.
bool file_exists(const std::string& name);

}  // namespace vantor
