// What the tests of the windowed front ends share about the ways out of a
// job (a header for their tests alone, which link the kit's test driver):
// the texts of the question asked before edits are lost (titled "Save"),
// and the table of every way out of a job without edits and with edits
// answered Yes, No, Cancel and Escape.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tlvr_gui_test_driver.h"

namespace ways_out_tests {

namespace drv = tlvr::gui_kit::driver;

// The messages of the question boxes shown so far.
inline std::vector<std::string> save_questions() {
  std::vector<std::string> out;
  for (const auto& p : drv::prompts())
    if (p.kind == drv::PromptMessageBox && p.title == "Save") out.push_back(p.message);
  return out;
}

// One way out of a job: the answers scripted, the way taken, and what must
// follow: the question asked, the job left (the program ended or another
// job shown) and the edits saved.
struct Case {
  std::string what;
  bool edit;
  std::function<void()> answer;
  std::function<void()> leave;
  bool asked;
  bool left;
  bool saved;
};

using Way = std::pair<std::string, std::function<void()>>;

// Every way without edits, and with edits answered Yes (`yes` scripts it,
// with the chooser a save may need), No, Cancel and Escape.
inline std::vector<Case> every_way_out(const std::vector<Way>& ways, const std::function<void()>& yes) {
  const auto no = [] { drv::answer_button("Save", 2); };
  const auto cancel = [] { drv::answer_button("Save", 3); };
  const auto escape = [] { drv::answer_escape("Save"); };
  std::vector<Case> cases;
  for (const auto& [way, leave] : ways) {
    cases.push_back({way + " without edits", false, [] {}, leave, false, true, false});
    cases.push_back({way + ", edits, Yes", true, yes, leave, true, true, true});
    cases.push_back({way + ", edits, No", true, no, leave, true, true, false});
    cases.push_back({way + ", edits, Cancel", true, cancel, leave, true, false, false});
    cases.push_back({way + ", edits, Escape", true, escape, leave, true, false, false});
  }
  return cases;
}

}  // namespace ways_out_tests
