// The record of the stand-ins: every call of an operation still to come is
// noted by name, and a test may make one fail with a message (status-pair
// operations then return the flag set and that message).
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace vantor2006 {

inline std::vector<std::string> Stand_In_Calls;
inline std::map<std::string, std::string, std::less<>> Stand_In_Failures;

inline void stand_in(std::string_view name) { Stand_In_Calls.emplace_back(name); }
inline void stand_in(std::string_view name, bool& error, std::string& message) {
  Stand_In_Calls.emplace_back(name);
  const auto f = Stand_In_Failures.find(name);
  error = f != Stand_In_Failures.end();
  message = error ? f->second : std::string();
}
inline bool stand_in_called(std::string_view name) {
  for (const auto& call : Stand_In_Calls)
    if (call == name) return true;
  return false;
}

}  // namespace vantor2006
