// Lines of the console engine as its tests expect them: a text as the
// console writers show it, and the banner on a given system.
#pragma once

#include <string>
#include <vector>

#include "tlvr_engine_console.h"

namespace tlvr::engine::console_test {

// A text as the console writers show it: two blanks for a blank text; the
// text alone when its first or second character is "="; otherwise after the
// arrow. Trailing blanks are dropped.
inline std::string shown(const std::string& text) {
  const std::size_t end = text.find_last_not_of(' ');
  if (end == std::string::npos) return "  ";
  const std::string trimmed = text.substr(0, end + 1);
  if (trimmed[0] == '=' || (trimmed.size() > 1 && trimmed[1] == '=')) return trimmed;
  return " => " + trimmed;
}

// The banner's eight lines as shown, with the variant line given.
inline std::vector<std::string> banner_lines(const std::string& variant) {
  const std::string stars = "        " + std::string(58, '*');
  std::vector<std::string> lines;
  for (const std::string& text :
       {stars, "        ** PROGRAM Pradex.2k (Version 5.60 - " + std::string(Console_Build_Tag()) + ") **", stars,
        std::string("                       M U L T I -- P A T T E R N                "),
        std::string("            Rietveld, Profile Matching & Integrated Intensity"),
        std::string("                 Refinement of X-ray and/or Neutron Data"), variant, std::string(" ")})
    lines.push_back(shown(text));
  return lines;
}

inline const std::string linux_variant = "                     (Multi_Pattern: Linux-version)";

}  // namespace tlvr::engine::console_test
