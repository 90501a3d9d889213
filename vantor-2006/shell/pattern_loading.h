// Measured patterns into the profile list: pattern files of the suite's
// data formats (several at once; the format from the last name's extension
// or chosen in "Format of the data file"), buffer files listing a series of
// pattern files, and raw two-axis files. Every new profile passes the
// x-space check; a refused or unreadable one gives its slot back, and every
// failure is shown in an error box naming the file.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace vantor2006 {

inline constexpr int dialog_data_format = 104, dialog_raw_efficiency = 158;
// The radio buttons of dialog 104, format 1 to 14 in order.
inline constexpr int radio_format_first = 1101;
inline constexpr int radio_efficiency_on = 1581, radio_efficiency_off = 1582;
inline constexpr int data_formats = 14, multi_pattern_format = 14;

// The reading mode of each format (1 to 14).
inline constexpr std::array<std::string_view, data_formats> data_format_keywords{
    "FreeFormat", "KW3",     "NLS",     "HB4",         "KX7",          "KX7OLD", "DMC",
    "SOCABIM",    "XYSIGMA", "GSAS",    "GSASTOF",     "PANALYTICAL",  "TIMEVARIABLE", "ISIS"};

// The format of the last call (1 to 14), kept for the next.
inline int Data_Format_Index = 1;
// The title of the last buffer file read (its TITLE or COMMENT line).
inline std::string Buffer_Title;

// The extensions (lower case) of the pattern files the chooser of
// Open_Pattern_Files lists and the command line opens; GSAS files under each
// extension they are written with.
inline constexpr std::array<std::string_view, 21> pattern_file_extensions{
    "dat", "xy",  "xys", "xye",  "uxd",  "sub", "udf", "csv", "jcp", "xrdml", "bac",
    "gsa", "gss", "fxye", "fxy", "gsas", "gda", "xra", "cwn", "raw", "sim"};

// Blank: the multi-file chooser. Otherwise one path, or a directory, a NUL
// and NUL-separated names, as the chooser returns them.
void Open_Pattern_Files(std::string_view names);
// Blank: the chooser "Load Buffer Data File".
void Load_Buffer_File(std::string_view name);
// The file chosen in the raw-data chooser.
void Open_Raw_TwoAxis(std::string_view name);

}  // namespace vantor2006
