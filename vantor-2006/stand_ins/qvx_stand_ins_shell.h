// Stand-ins for the shell services that the program's loaders of pattern and
// buffer files will give: each notes its call, so that the file commands can
// be tested before the loaders exist.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vantor2006 {

// The files handed to the stand-ins, in call order.
inline std::vector<std::string> Buffer_Files_Loaded;
inline std::vector<std::string> Pattern_Files_Opened;

// Reads a buffer file's list of data files into new slots.
inline void Load_Buffer_File(std::string_view name) { Buffer_Files_Loaded.emplace_back(name); }
// Reads one or several pattern files into new slots.
inline void Open_Pattern_Files(std::string_view names) { Pattern_Files_Opened.emplace_back(names); }

}  // namespace vantor2006
