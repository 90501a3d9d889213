// The cell calculators: the cell dialog answered through the driver and the
// volume box against closed forms, the refusals that leave the cell as it
// was read, and the molecular-weight questions answered line by line, with
// the weights and percentages checked against the program's atomic weights.
#include <cmath>
#include <deque>
#include <numeric>
#include <optional>
#include <string>
#include <vector>

#include "cell_calculators.h"
#include "command_dispatcher.h"
#include "start_up.h"
#include "menus_and_toolbars.h"
#include "tlvr_fortran_io.h"
#include "vantor_test_support.h"

using namespace vantor;
using namespace vantor_test;
namespace fio = tlvr::fortran_io;

namespace {

constexpr double PI = 3.141592653589793;
const std::string CELL = "Enter unit cell parameters:";
const std::string MOLW = "Molecular weight calculation:";

// Volume of a general cell, worked out in double precision so it can judge the program's own
// result. Angles are in degrees. For 3, 3, 5 with 90, 90, 120 the product of the lengths is 45 and
// the root is sqrt(1 - 0.25) = 0.8660, which gives 38.971. The term under the root must not be
// negative, so the angles have to form a cell.
double closed_form_volume(double a, double b, double c, double al, double be, double ga) {
  const double ca = std::cos(al * PI / 180), cb = std::cos(be * PI / 180), cg = std::cos(ga * PI / 180);
  return a * b * c * std::sqrt(1 - ca * ca - cb * cb - cg * cg + 2 * ca * cb * cg);
}

// Each test queues its dialog answers first and only then calls the command, because the replies
// run while the command has its dialog open. The fixture starts the program in a directory of its
// own and opens the main window before any test body runs.
class VantorCellTools : public Started_Test {
 protected:
  void SetUp() override {
    Started_Test::SetUp();
    start_in("cell tools", "[OPTIONS]\nwrite_log_file = N\n");
    open_main_window();
  }
  // The cell dialog answered with these six texts (fields 2, 4, ..., 12).
  void answer_cell(const std::vector<std::string>& values, int button = rw::IDOK) {
    // The texts and the button are captured by value because the reply runs later, inside
    // uc_volume, when the arguments of this call are gone. The fixture is reached through `this`,
    // so `shown` is filled at that time too.
    drv::answer(CELL, [values, button, this](const drv::Prompt_Info& p) {
      // The six fields are read before anything is typed, so `shown` holds what the dialog opened
      // with, even when the answer is Cancel.
      shown.clear();
      for (int f = 2; f <= 12; f += 2) shown.push_back(drv::field_text(p.dialog, f));
      // Value i goes to field 2i + 2: the first length to field 2, the last angle to field 12. An
      // empty list types nothing and accepts the cell as it is shown.
      for (std::size_t i = 0; i < values.size(); ++i)
        drv::type_into(p.dialog, static_cast<int>(2 * i + 2), values[i]);
      return drv::Prompt_Reply{button};
    });
  }
  // The text of the last message box shown since `from`, or nothing.
  std::optional<drv::Prompt_Info> last_box(std::size_t from) {
    const auto& p = drv::prompts();
    // The prompt list keeps growing, so a test notes its size before the command and passes it as
    // `from`. The index runs one past the entry it looks at, which lets the unsigned counter stop
    // at `from` without passing below zero.
    for (std::size_t i = p.size(); i > from; --i)
      if (p[i - 1].kind == drv::PromptMessageBox) return p[i - 1];
    return std::nullopt;
  }
  std::vector<std::string> shown;
};

// Answers given in turn; nothing once they run out (the window is gone).
struct Script {
  std::deque<std::string> answers;
  std::vector<std::string> lines;
  std::optional<Molecule> run() {
    return molecular_weight_dialogue([this](const std::string& l) { lines.push_back(l); },
                                     [this]() -> std::optional<std::string> {
                                       if (answers.empty()) return std::nullopt;
                                       // The answer is copied before the pop, which destroys the
                                       // element at the front.
                                       std::string a = answers.front();
                                       answers.pop_front();
                                       return a;
                                     });
  }
  // The whole line must match, blanks included, so column positions are checked as well.
  bool has(const std::string& line) const {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }
};

}  // namespace

TEST_F(VantorCellTools, FirstUseShowsTheStartCellAndItsVolume) {
  answer_cell({});
  // The result box has an empty title, and answers are queued by title.
  drv::answer_button("", rw::IDOK);
  const std::size_t from = drv::prompts().size();
  uc_volume();
  EXPECT_EQ(shown, (std::vector<std::string>{"10.00000", "10.00000", "10.00000", "90.000", "90.000", "90.000"}));
  const auto box = last_box(from);
  ASSERT_TRUE(box);
  EXPECT_EQ(box->title, "");
  EXPECT_NE(box->message.find("           >>>> VOLUME (A3) = " + fio::fmt("(F15.3)", 1000.0f)), std::string::npos);
}

TEST_F(VantorCellTools, VolumesAgreeWithTheClosedForm) {
  struct Case {
    const char* what;
    std::vector<double> cell;
    std::string printed;  // F15.3 of the volume, trimmed
  };
  // An empty `printed` means that the expected text is formatted from the closed form instead of
  // being written out by hand.
  const std::vector<Case> cases = {
      {"cubic silicon", {5.431, 5.431, 5.431, 90, 90, 90}, "160.191"},
      {"orthorhombic", {3, 4, 5, 90, 90, 90}, "60.000"},
      {"hexagonal", {3, 3, 5, 90, 90, 120}, "38.971"},
      {"triclinic", {5.1, 6.3, 7.2, 78.5, 101.2, 95.7}, ""},
  };
  for (const Case& c : cases) {
    std::vector<std::string> texts;
    // The texts are typed with the leading blanks of the format, so 5.431 goes in as "
    // 5.43100" and the dialog has to read past them.
    for (double v : c.cell) texts.push_back(fio::fmt("(F12.5)", static_cast<float>(v)));
    answer_cell(texts);
    drv::answer_button("", rw::IDOK);
    const std::size_t from = drv::prompts().size();
    uc_volume();
    const double want = closed_form_volume(c.cell[0], c.cell[1], c.cell[2], c.cell[3], c.cell[4], c.cell[5]);
    // The tolerance is relative, about 3.2e-4 for the 160.191 of silicon, to leave room for
    // single-precision rounding.
    EXPECT_NEAR(vp.unit_cell.volume, want, 2.0e-6 * want) << c.what;
    const auto box = last_box(from);
    ASSERT_TRUE(box) << c.what;
    // Right-aligns the trimmed text in 15 columns by overwriting the end of a formatted zero:
    // "160.191" has 7 characters and replaces those from position 8 on. The text must be at least
    // as long as "0.000", or digits of the zero would remain.
    const std::string printed = c.printed.empty() ? fio::fmt("(F15.3)", static_cast<float>(want))
                                                  : fio::fmt("(F15.3)", 0.0f).replace(15 - c.printed.size(),
                                                                                      c.printed.size(), c.printed);
    EXPECT_NE(box->message.find(">>>> VOLUME (A3) = " + printed), std::string::npos) << c.what << box->message;
    EXPECT_NE(box->message.find("     a (A) = " + fio::fmt("(F12.5)", static_cast<float>(c.cell[0])) +
                                std::string(15, ' ') + "alpha (deg) = " +
                                fio::fmt("(F12.3)", static_cast<float>(c.cell[3]))),
              std::string::npos)
        << c.what;
  }
  // The next use opens with the last cell.
  answer_cell({}, rw::IDCANCEL);
  // Depends on the triclinic case being the last of the list: its a of 5.1 and gamma of 95.7 are
  // what the dialog must open with.
  uc_volume();
  EXPECT_EQ(shown[0], "5.10000");
  EXPECT_EQ(shown[5], "95.700");
}

TEST_F(VantorCellTools, RefusedEntriesEndSilentlyKeepingWhatWasRead) {
  struct Case {
    const char* what;
    std::vector<std::string> texts;
    int button;
    std::array<float, 3> lengths;  // the cell after the refusal
  };
  // The expected lengths show the order of the checks. A blank field is found before anything is
  // stored, so the cell stays at 10, 10, 10. An unreadable c is met only after a and b were taken.
  // A tiny b is itself stored before it is refused, and c is then left alone.
  const std::vector<Case> cases = {
      {"cancel", {"2", "3", "4", "90", "90", "90"}, rw::IDCANCEL, {10, 10, 10}},
      {"blank field", {"2", "3", "", "90", "90", "90"}, rw::IDOK, {10, 10, 10}},
      {"unreadable c", {"2", "3", "x", "90", "90", "90"}, rw::IDOK, {2, 3, 10}},
      {"tiny b", {"2", "1e-7", "4", "90", "90", "90"}, rw::IDOK, {2, 1e-7f, 10}},
  };
  for (const Case& c : cases) {
    // Refusals can leave part of the entries behind, so each case starts again from the default
    // cell.
    vp.unit_cell = Unit_Cell_Record{};
    answer_cell(c.texts, c.button);
    const std::size_t from = drv::prompts().size();
    uc_volume();
    EXPECT_FALSE(last_box(from)) << c.what;
    EXPECT_EQ(vp.unit_cell.length, c.lengths) << c.what;
    // The volume stays that of the start cell even where lengths have changed, since it is
    // computed only once all entries are accepted.
    EXPECT_EQ(vp.unit_cell.volume, 1000.0f) << c.what;
  }
}

TEST_F(VantorCellTools, AnglesThatFormNoCellSaySo) {
  // Alpha and beta add up to 20, less than the gamma of 100, so no cell closes; the term under the
  // root of the closed form is about -1.31.
  answer_cell({"5", "5", "5", "10", "10", "100"});
  drv::answer_button("Vantor message:", rw::IDOK);
  const std::size_t from = drv::prompts().size();
  uc_volume();
  const auto box = last_box(from);
  ASSERT_TRUE(box);
  EXPECT_EQ(box->title, "Vantor message:");
  EXPECT_NE(box->message.find("do not form a unit cell"), std::string::npos);
  EXPECT_EQ(vp.unit_cell.volume, 1000.0f);
}

TEST(VantorAtomicTable, HoldsTheProgramsWeightsAndSymbols) {
  const Atomic_Table& t = definition_data();
  struct Case {
    const char* symbol;
    int slot;
    float weight;
  };
  for (const Case& c : std::vector<Case>{{"H ", 1, 1.0079f},
                                         {"O ", 8, 15.9994f},
                                         {"Ti", 22, 47.905f},
                                         {"Fe", 26, 55.847f},
                                         {"Ni", 28, 58.70f},
                                         {"Lw", 103, 260.0f},
                                         {"D ", 201, 2.0158f}}) {
    // Slots count from 1 and the table from 0: Fe in slot 26 is element 25. Symbols are two
    // characters wide, so one-letter symbols carry a trailing blank.
    EXPECT_EQ(t.symbols[static_cast<std::size_t>(c.slot - 1)], c.symbol);
    EXPECT_EQ(t.weights[static_cast<std::size_t>(c.slot - 1)], c.weight) << c.symbol;
    EXPECT_EQ(atom_slot(c.symbol), c.slot);
  }
  EXPECT_EQ(t.symbols[103], "  ");
  // The table has blank entries, yet a blank label must give 0, the value for an unknown symbol,
  // and not the slot of one of them. "Lr" is unknown as well, because slot 103 is listed as "Lw".
  EXPECT_EQ(atom_slot("  "), 0);
  EXPECT_EQ(atom_slot("Lr"), 0);
  for (const char* typed : {"fe", "FE", "Fe", " fE  extra"}) EXPECT_EQ(atom_label(typed), "Fe") << typed;
  EXPECT_EQ(atom_label("Fe2+3"), "Fe2+");
}

TEST(VantorMolecularWeight, KnownFormulasAgainstTheirWeights) {
  struct Case {
    const char* what;
    std::deque<std::string> answers;
    std::string formula;
    double weight;
    std::vector<std::pair<float, float>> percents;  // atomic, weight; empty: not checked
  };
  const double h = 1.0079, o = 15.9994;
  // The last blank of each list answers the closing request for the return key. The counts in the
  // formula are for display only: 0.5 is cut to "Fe0" and 1500 is left out after "O", while the
  // weights still use 0.5 and 1500. For water the weight share of hydrogen is 2.0158 / 18.0152 =
  // 11.19 %.
  const std::vector<Case> cases = {
      {"water", {"2", "h", "2", "o", "1", ""}, "H2O1", 2 * h + o, {{66.67f, 11.19f}, {33.33f, 88.81f}}},
      {"salt", {"2", "NA", "1", "cl", "1", ""}, "Na1Cl1", 22.98977 + 35.453, {}},
      {"strontium titanate", {"3", "Sr", "1", "Ti", "1", "O", "3", ""}, "Sr1Ti1O3", 87.62 + 47.905 + 3 * o, {}},
      {"heavy water", {"2", "D", "2", "O", "1", ""}, "D2O1", 2 * 2.0158 + o, {}},
      {"many oxygens", {"2", "Si", "1", "O", "1500", ""}, "Si1O", 28.0855 + 1500 * o, {}},
      {"half an atom", {"1", "Fe", "0.5", ""}, "Fe0", 0.5 * 55.847, {{100.0f, 100.0f}}},
      {"ten kinds",
       {"10", "H", "1", "C", "2", "N", "3", "O", "4", "F", "5", "Na", "6", "Mg", "7", "Al", "8", "Si", "9", "P", "10",
        ""},
       "H1C2N3O4F5Na6Mg7Al8Si9P10",
       1.0079 + 2 * 12.011 + 3 * 14.0067 + 4 * o + 5 * 18.998403 + 6 * 22.98977 + 7 * 24.305 + 8 * 26.98154 +
           9 * 28.0855 + 10 * 30.97376,
       {}},
  };
  for (const Case& c : cases) {
    Script s{c.answers, {}};
    const std::optional<Molecule> m = s.run();
    ASSERT_TRUE(m) << c.what;
    EXPECT_EQ(m->formula, c.formula) << c.what;
    EXPECT_NEAR(m->weight, c.weight, 1e-4 * c.weight) << c.what;
    double atomic = 0, weight = 0;
    for (const Atom_Kind& k : m->kinds) {
      atomic += k.atomic_percent;
      weight += k.weight_percent;
    }
    EXPECT_NEAR(atomic, 100.0, 1e-3) << c.what;
    EXPECT_NEAR(weight, 100.0, 1e-3) << c.what;
    for (std::size_t i = 0; i < c.percents.size(); ++i) {
      EXPECT_NEAR(m->kinds[i].atomic_percent, c.percents[i].first, 0.005) << c.what;
      EXPECT_NEAR(m->kinds[i].weight_percent, c.percents[i].second, 0.005) << c.what;
    }
    EXPECT_TRUE(s.has(" >> Molecular weight (g):  " + fio::fmt("(F22.2)", c.weight))) << c.what;
    // A leftover answer would mean that the dialogue ended early or skipped a question.
    EXPECT_TRUE(s.answers.empty()) << c.what;
  }
}

TEST(VantorMolecularWeight, TheReportLinesOfWater) {
  Script s{{"2", "h", "2", "o", "1", ""}, {}};
  ASSERT_TRUE(s.run());
  EXPECT_EQ(s.lines.front(), "     -----------------------------------------------");
  EXPECT_TRUE(s.has("   >> Enter number of different atoms in the molecule (max=10):"));
  EXPECT_TRUE(s.has("  > Enter label for atom type # 1:"));
  EXPECT_TRUE(s.has("  > Enter number of atoms (integer value) for atom type # 2:"));
  EXPECT_TRUE(s.has("    Atom   Atomic weight   Stoechiometry        % atomic        % weight"));
  const std::string b8(8, ' '), b10(10, ' ');
  EXPECT_TRUE(s.has("       H" + b10 + "  1.0079" + b8 + "  2.00" + b10 + " 66.67" + b10 + " 11.19"));
  EXPECT_TRUE(s.has("       O" + b10 + " 15.9994" + b8 + "  1.00" + b10 + " 33.33" + b10 + " 88.81"));
  EXPECT_TRUE(s.has(" >> Molecular formula   :                    H2O1"));
  EXPECT_TRUE(s.has(" >> Molecular weight (g):                   18.02"));
  EXPECT_EQ(s.lines.back(), "   Press [return] key to exit");
}

TEST(VantorMolecularWeight, RefusalsRepeatsAndEnds) {
  struct Case {
    const char* what;
    std::deque<std::string> answers;
    bool computed;
    const char* shown;  // a line that must appear ("" none)
  };
  // A count of kinds that is blank, 0 or above 10 ends the dialogue, while one that is no number
  // is asked again; labels and atom counts are repeated until they are usable. The unknown "Xx"
  // does not stop the questions: its count and the final blank are still taken. In the last case
  // the answers run out, which acts as a closed window.
  const std::vector<Case> cases = {
      {"blank count of kinds", {""}, false, ""},
      {"eleven kinds", {"11"}, false, ""},
      {"no kinds", {"0"}, false, ""},
      {"count of kinds not a number asks again", {"two", "1", "O", "2", ""}, true, ""},
      {"blank label asks again", {"1", "", "O", "2", ""}, true, ""},
      {"zero, negative and text counts ask again", {"1", "O", "0", "-2", "x", "", "2", ""}, true, ""},
      {"unknown symbol", {"2", "H", "2", "Xx", "1", ""}, false, " >>> incorrect atomic symbol !!"},
      {"window closed mid-way", {"2", "H"}, false, ""},
  };
  for (const Case& c : cases) {
    Script s{c.answers, {}};
    EXPECT_EQ(s.run().has_value(), c.computed) << c.what;
    EXPECT_TRUE(s.answers.empty()) << c.what;
    if (*c.shown) {
      EXPECT_TRUE(s.has(c.shown)) << c.what;
    }
    if (!c.computed) {
      EXPECT_FALSE(s.has("   Press [return] key to exit")) << c.what;
    }
  }
}

TEST_F(VantorCellTools, MolecularWeightCommandAsksInItsWindow) {
  std::vector<std::string> questions;
  // Six replies are queued under the same title and used in order, one for each question.
  // `questions` is captured by reference and has to outlive the command, which it does as a local
  // of the test.
  for (const char* a : {"2", "h", "2", "o", "1", ""})
    drv::answer(MOLW, [a, &questions](const drv::Prompt_Info& p) {
      questions.push_back(drv::field_text(p.dialog, 1));
      drv::type_into(p.dialog, 2, a);
      return drv::Prompt_Reply{rw::IDOK};
    });
  molecular_weight();
  ASSERT_EQ(questions.size(), 6u);
  // The window shows the questions without the leading blanks that the report lines carry.
  EXPECT_EQ(questions[0], ">> Enter number of different atoms in the molecule (max=10):");
  EXPECT_EQ(questions[1], "> Enter label for atom type # 1:");
  EXPECT_EQ(questions[5], "Press [return] key to exit");
  EXPECT_EQ(vp.mw_window, 0);
  // Cancel in the answer box closes the window without results.
  drv::answer_button(MOLW, rw::IDCANCEL);
  molecular_weight();
  EXPECT_EQ(vp.mw_window, 0);
}
