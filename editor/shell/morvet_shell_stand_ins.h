// Stand-ins of the editor's shell for what later work brings: the printing
// of a text file (the kit has none yet), which notes what it was asked.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tlvr::editor {

// A print of a text file as asked: the file and the hard-copy options set
// for it (option 5 the value 2, option 101 the value 85).
struct Print_Request {
  std::string file;
  int option_5 = 0;
  int option_101 = 0;
};
inline std::vector<Print_Request> Print_Requests;
void Print_Text_File(const std::string& file);

}  // namespace tlvr::editor
