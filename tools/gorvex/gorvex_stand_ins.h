// The stand-in for the part of gorvex that comes later: the input-data
// dialog. It records its call (name and argument) in stand_in_calls, so
// that tests see which page a command reached; it changes nothing but the
// flags, and ends as if cancelled unless a test asks otherwise.
#pragma once

#include <string>
#include <vector>

namespace gorvex {

inline std::vector<std::string> stand_in_calls;
// The answer of the input-data dialog stand-in: true ends it with OK.
inline bool stand_in_dialog_ok = false;

inline void stand_in(const std::string& name, int argument = 0) {
  stand_in_calls.push_back(name + " " + std::to_string(argument));
}

// The input-data dialog on a page (0: all pages, new job).
void Input_Dialog_Dispatch(int page);

}  // namespace gorvex
