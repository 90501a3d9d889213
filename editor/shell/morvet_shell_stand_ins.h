// Stand-ins of the editor's shell for what later work brings: the Output
// dialog, and the
// printing of a text file (the kit has none yet). Each records its call in
// Shell_Stand_In_Calls, so that tests see it reached; none changes the model.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tlvr::editor {

// The calls made, in order: "Output_Dialog".
inline std::vector<std::string> Shell_Stand_In_Calls;

void Output_Dialog();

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
