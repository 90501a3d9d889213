// What the tests of the windowed front ends share about the ways out of a
// job (a header for their tests alone, which link the kit's test driver):
// the texts of the question asked before edits are lost (titled "Save"),
// and the table of every way out of a job without edits and with edits
// answered Yes, No, Cancel and Escape.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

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

// What followed a way out, noted by the step taken only when the program
// goes on after it.
struct After {
  bool went_on = false;
  std::size_t asked = 0;   // the questions asked by then
  std::string title_shown;  // the title field then
};

// Scripts a case before the program runs: the edit (a title typed), the
// answers and the way out, then a step taken only when the program goes on,
// which notes what followed and ends the program, leaving the edits
// (`title` reads the title field, `exit` ends the program).
inline std::shared_ptr<After> script(const Case& c, const std::function<void()>& edit,
                                     const std::function<std::string()>& title, const std::function<void()>& exit) {
  auto after = std::make_shared<After>();
  if (c.edit) drv::user_step(edit);
  drv::user_step([c] {
    c.answer();
    c.leave();
  });
  drv::user_step([after, title, exit] {
    after->went_on = true;
    after->asked = save_questions().size();
    after->title_shown = title();
    drv::answer_button("Save", 2);
    exit();
  });
  return after;
}

// The checks of a case once the program has ended: the question asked
// once with edits and never without, and the job left or kept with its
// edits (`shown` and `edited` are the job's title as opened and as typed).
inline void expect_followed(const Case& c, const After& after, const std::string& shown, const std::string& edited) {
  const std::size_t asked = after.went_on ? after.asked : save_questions().size();
  EXPECT_EQ(asked, c.asked ? 1u : 0u);
  if (asked > 0) {
    EXPECT_EQ(save_questions()[0], "Do you want to save the changes ?");
  }
  const bool replaced = after.went_on && after.title_shown != shown && after.title_shown != edited;
  EXPECT_EQ(!after.went_on || replaced, c.left) << after.title_shown;
  if (!c.left) {
    EXPECT_EQ(after.title_shown, edited) << "the job stays with the edits";
  }
}

}  // namespace ways_out_tests
