// The path of the user's guide from a CIF and a pattern to a converged
// refinement, as a new user takes it (docs/users_guide.md, section 7): the
// guide's pattern made by its command from its calculation file (Cu Ka1 and
// Ka2, a Chebyshev background, Thompson-Cox-Hastings peaks), the CIF
// imported in the editor (the file it writes is the one the guide shows),
// the data file and its format set, the refinement switched on, the low
// angles excluded from 0, the codes ticked in the Refinement dialog in the
// two runs of the guide's example (the scale from the import's value and
// the background first, then the zero, the cell and the widths started far
// off), each value typed one the guide gives, the engine run from Tools >
// "Pradex" and the refined values, converged, those the pattern was made
// from; the guide's command lines make the folder they enter; and a
// mistyped space group refused in the editor's box.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>

#include "editor_test_support.h"
#include "morvet_dialogs.h"
#include "morvet_imports.h"
#include "morvet_patterns.h"
#include "tlvr_engine_state.h"
#include "tlvr_gui_kit.h"

namespace {

using namespace editor_test;
namespace gk = tlvr::gui_kit;
namespace en = tlvr::engine;

using EditorGuidePath = Editor_Test;

const fs::path guide_dir = USERS_GUIDE_DIR;

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The lines of the guide's section `number` (from its "## <number>." heading
// to the next "## ").
std::vector<std::string> guide_section(const std::string& number) {
  const std::vector<std::string> guide = lines_of(tool_tests::file_text(guide_dir / "users_guide.md"));
  std::vector<std::string> section;
  bool in = false;
  for (const std::string& line : guide) {
    if (line.rfind("## ", 0) == 0) in = line.rfind("## " + number + ".", 0) == 0;
    if (in) section.push_back(line);
  }
  return section;
}

// The lines of the fenced block of the section that follows the line
// holding `after`.
std::vector<std::string> fenced_block_after(const std::vector<std::string>& section, const std::string& after) {
  std::vector<std::string> block;
  bool seen = false, in = false;
  for (const std::string& line : section) {
    if (!seen) {
      seen = line.find(after) != std::string::npos;
      continue;
    }
    if (line.rfind("```", 0) == 0) {
      if (in) break;
      in = true;
      continue;
    }
    if (in) block.push_back(line);
  }
  return block;
}

// The text of the lines, joined by single blanks (a phrase of the guide may
// run over two lines).
std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) {
    std::istringstream in(line);
    for (std::string word; in >> word;) text += (text.empty() ? "" : " ") + word;
  }
  return text;
}

// The words of the guide's command line that runs `program` (a line of a
// fenced block beginning with "<build>/.../program").
std::vector<std::string> guide_command(const std::vector<std::string>& section, const std::string& program) {
  for (const std::string& line : section) {
    std::istringstream in(line);
    std::string first;
    in >> first;
    if (first.size() < program.size() || first.compare(first.size() - program.size(), program.size(), program) != 0)
      continue;
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    return words;
  }
  return {};
}

struct Refined {
  double value = 0.0, sigma = 0.0;
};

// A refined parameter from the final list of the listing.
std::optional<Refined> final_value(const std::vector<std::string>& listing, const std::string& name) {
  static const std::regex number(R"([-+]?\d+\.\d*(?:[EeDd][-+]?\d+)?)");
  for (const std::string& line : listing) {
    const std::size_t at = line.find(" : " + name + " ");
    if (line.find(" ->  Parameter number ") == std::string::npos || at == std::string::npos) continue;
    const std::string rest = line.substr(at + name.size() + 3);
    std::vector<double> v;
    for (auto it = std::sregex_iterator(rest.begin(), rest.end(), number); it != std::sregex_iterator(); ++it)
      v.push_back(std::stod(it->str()));
    if (v.size() == 2) return Refined{v[0], v[1]};
  }
  return std::nullopt;
}

// The parameters of the final list of the listing with their numbers, in
// the order of their numbers.
std::vector<std::pair<std::string, int>> parameter_numbers(const std::vector<std::string>& listing) {
  static const std::regex numbered(R"( ->  Parameter number +(\d+) : (\S+) )");
  std::vector<std::pair<std::string, int>> found;
  for (const std::string& line : listing) {
    std::smatch m;
    if (std::regex_search(line, m, numbered)) found.emplace_back(m[2].str(), std::stoi(m[1].str()));
  }
  return found;
}

TEST_F(EditorGuidePath, FromACifAndAPatternToAConvergedRefinement) {
  const std::vector<std::string> section = guide_section("7");
  ASSERT_FALSE(section.empty()) << "no section 7 in the guide";
  // Every value the user types below is one the guide gives for the example.
  const std::string guide_text = joined(section);
  for (const char* phrase :
       {"For the example: `rutile.dat`, \"X,Y,SIGMA (XYDATA)\".",
        "For the example: \"X-Ray\", `Thmin` 10, `Thmax` 120 and `Step` 0.02 (the range of `rutile.dat`), `NCY` 40.",
        "For the example: one region from 0 to 18, and `Cthm` 0.7998",
        "The first: the scale, from the import's 0.001, and three background coefficients, the first started at 500.",
        "the zero, a, c, U, V, W, X and Y, with U, V and W started at 0.030, -0.018 and 0.018"})
    EXPECT_NE(guide_text.find(phrase), std::string::npos) << "the guide does not say: " << phrase;
  // The pattern, made by the guide's command from its calculation file.
  for (const char* name : {"rutile.cif", "rutile_pattern.pcr"})
    fs::copy_file(guide_dir / "examples" / name, dir / name);
  const std::vector<std::string> made = guide_command(section, "generate_calculated_pattern");
  ASSERT_EQ(made, (std::vector<std::string>{"rutile_pattern", "rutile.dat", "7"}));
  const tool_tests::Program_Run pattern =
      tool_tests::run_program(GENERATE_CALCULATED_PATTERN_PROGRAM, made, "", dir.path);
  ASSERT_EQ(pattern.status, 0) << pattern.output;
  // The editor runs the engine of its settings file (section 7 says so).
  fs::create_directories(dir / ".pxs");
  tool_tests::write_file(dir / ".pxs" / "morvet.set", std::string("  Pradex = ") + PX2K_PROGRAM + "\n");

  // 7.1 The import and its first Save.
  drv::answer_file("Pradex Editor Files", (dir / "rutile.cif").string());
  drv::answer_file("Pradex Files (PCR)", (dir / "rutile.pcr").string());
  drv::user_step([] { drv::select_menu(ed::cmd_cif_import); });
  drv::user_step([] { drv::push_button(213, 1); });  // Simple Calculation Template: Xray, default values
  drv::user_step([] { drv::select_menu(ed::cmd_save); });
  std::string imported;
  drv::user_step([&] {
    imported = read("rutile.pcr");
    EXPECT_EQ(drv::menu_state(ed::cmd_run_engine, gk::ItemEnabled), 1) << "Tools > Pradex after the import";
    // 7.2 and 7.3: the data file, its format, the refinement, the range.
    drv::push_button(ed::main_dialog, ed::button_patterns);
  });
  drv::user_step([] { drv::push_button(ed::patterns_dialog, 1022); });
  drv::user_step([] {
    drv::type_into(304, 1099, "rutile.dat");
    drv::click_check(304, 1152);  // X,Y,SIGMA (XYDATA): Ins 10
    drv::choose_tab(ed::profile_data_dialog, 1441, 303);
  });
  drv::user_step([] {
    drv::click_check(303, 1153);  // X-Ray: Job 0
    drv::choose_tab(ed::profile_data_dialog, 1441, 109);
  });
  drv::user_step([] {
    drv::type_into(109, 1165, "10");
    drv::type_into(109, 1166, "120");
    drv::type_into(109, 1167, "0.02");
    drv::push_button(ed::profile_data_dialog, 1);
  });
  // 7.4 The low angles excluded from 0.
  drv::user_step([] { drv::push_button(ed::patterns_dialog, 1134); });
  drv::user_step([] { drv::type_into(ed::excluded_regions_dialog, 1181, "1"); });
  drv::user_step([] {
    drv::edit_cell(ed::excluded_regions_dialog, 1182, 1, 1, "0.0");
    drv::edit_cell(ed::excluded_regions_dialog, 1182, 2, 1, "18.0");
    drv::push_button(ed::excluded_regions_dialog, 1);
  });
  // The monochromator of the laboratory instrument.
  drv::user_step([] { drv::push_button(ed::patterns_dialog, 1039); });
  drv::user_step([] { drv::choose_tab(ed::geometry_dialog, 1487, 301); });
  drv::user_step([] {
    drv::type_into(301, 1096, "0.7998");
    drv::push_button(ed::geometry_dialog, 1);
  });
  drv::user_step([] { drv::push_button(ed::patterns_dialog, 1); });
  // 7.5 The cycles and the codes, in the two runs of the example: first the
  // scale, from the import's value, and the background ...
  drv::user_step([] { drv::push_button(ed::main_dialog, ed::button_refinement); });
  drv::user_step([] {
    drv::type_into(104, 1045, "40");
    drv::push_button(124, 1125);  // Pattern 1: Background
  });
  drv::user_step([] {
    drv::edit_cell(128, 1042, 1, 1, "500");
    for (int column : {2, 4, 6}) drv::click_cell_check(128, 1042, column, 1);
    drv::push_button(128, 1);
  });
  drv::user_step([] { drv::push_button(263, 1271); });  // Phase 1: Profile
  drv::user_step([] {
    drv::click_cell_check(ed::profile_dialog, 1266, 2, 1);  // Scale, as the import gives it
    drv::push_button(ed::profile_dialog, 1);
  });
  drv::user_step([] { drv::push_button(104, 1); });
  drv::user_step([] { drv::select_menu(ed::cmd_save); });
  // The engine from Tools > "Pradex", its rewrite reloaded (7.5, 7.6).
  drv::answer_button("", 1);  // Re-load PCR File? Yes
  drv::user_step([] {
    drv::run_processes(true);
    drv::select_menu(ed::cmd_run_engine);
  });
  // ... then the zero, the cell and the widths, from the refined scale.
  std::string first_listing;
  drv::user_step([&] {
    first_listing = read("rutile.out");
    drv::push_button(ed::main_dialog, ed::button_refinement);
  });
  drv::user_step([] { drv::push_button(124, 1127); });  // Pattern 1: Instrumental
  drv::user_step([] {
    drv::click_cell_check(ed::instrument_dialog, 1415, 2, 1);  // Zero
    drv::push_button(ed::instrument_dialog, 1);
  });
  drv::user_step([] { drv::push_button(263, 1271); });  // Phase 1: Profile
  drv::user_step([] {
    drv::click_cell_check(ed::profile_dialog, 1378, 2, 1);  // a (b follows it)
    drv::click_cell_check(ed::profile_dialog, 1378, 6, 1);  // c
    // U, V, W three times what they are, X and Y as the import gives them.
    const char* widths[] = {"0.030", "-0.018", "0.018"};
    for (int k = 0; k < 3; ++k) {
      drv::edit_cell(143, 1381, 2 * k + 1, 1, widths[k]);
      drv::click_cell_check(143, 1381, 2 * k + 2, 1);
    }
    drv::click_cell_check(143, 1380, 2, 1);  // X
    drv::click_cell_check(143, 1380, 4, 1);  // Y
    drv::push_button(ed::profile_dialog, 1);
  });
  drv::user_step([] { drv::push_button(104, 1); });
  drv::user_step([] { drv::select_menu(ed::cmd_save); });
  drv::answer_button("", 1);  // Re-load PCR File? Yes
  drv::user_step([] { drv::select_menu(ed::cmd_run_engine); });
  drv::user_step([] {
    drv::run_processes(false);
    drv::select_menu(ed::cmd_exit);
  });
  run_program({});

  // The file of the import is the one the guide shows (the guide's lines
  // keep no trailing blanks), but for the value of the pattern's weight,
  // which the guide has the user check in the Patterns dialog.
  std::vector<std::string> written = lines_of(imported);
  std::vector<std::string> shown = fenced_block_after(section, "### 7.1 Import");
  for (std::vector<std::string>* lines : {&written, &shown})
    for (std::string& line : *lines) {
      line.erase(line.find_last_not_of(' ') + 1);
      if (line.rfind("W_PAT ", 0) == 0) line = "W_PAT";
    }
  EXPECT_EQ(written, shown);
  ASSERT_EQ(drv::processes().size(), 2u);
  for (const auto& run : drv::processes())
    EXPECT_EQ(run.argv, (std::vector<std::string>{PX2K_PROGRAM, "rutile"}));
  // The first run: the scale and the background come near.
  EXPECT_NE(first_listing.find("Convergence reached at this CYCLE"), std::string::npos) << first_listing;
  const std::optional<Refined> first_scale = final_value(lines_of(first_listing), "Scale_ph1_pat1");
  ASSERT_TRUE(first_scale.has_value()) << first_listing;
  EXPECT_GT(first_scale->value, 0.02);
  EXPECT_LT(first_scale->value, 0.07);
  const std::vector<std::string> listing = lines_of(read("rutile.out"));
  EXPECT_TRUE(std::any_of(listing.begin(), listing.end(), [](const std::string& l) {
    return l.find("Convergence reached at this CYCLE") != std::string::npos;
  })) << read("rutile.out");
  struct Truth {
    const char* name;
    double value;
  };
  for (const Truth& t : {Truth{"Scale_ph1_pat1", 0.045}, Truth{"Zero_pat1", 0.025}, Truth{"Cell_A_ph1_pat1", 4.5937},
                         Truth{"Cell_C_ph1_pat1", 2.9587}, Truth{"U-Cagl_ph1_pat1", 0.010},
                         Truth{"V-Cagl_ph1_pat1", -0.006}, Truth{"W-Cagl_ph1_pat1", 0.006},
                         Truth{"X-tan_ph1_pat1", 0.010}, Truth{"Y-cos_ph1_pat1", 0.030}}) {
    const std::optional<Refined> r = final_value(listing, t.name);
    ASSERT_TRUE(r.has_value()) << t.name << " is not in the listing";
    EXPECT_GT(r->sigma, 0.0) << t.name;
    EXPECT_LE(std::fabs(r->value - t.value), 3.0 * r->sigma)
        << t.name << ": " << r->value << " +- " << r->sigma << ", true " << t.value;
  }
  // The numbers the engine gave the codes of the two runs are those the
  // guide's example says.
  EXPECT_NE(guide_text.find("gives the coefficients the numbers 1, 2 and 3 and the scale 4"), std::string::npos);
  EXPECT_NE(guide_text.find("gives a and b the number 5, Zero 6, U 7, V 8, W 9, c 10, X 11 and Y 12."),
            std::string::npos);
  const std::vector<std::pair<std::string, int>> first_numbers = {
      {"Bck_0_pat1", 1}, {"Bck_1_pat1", 2}, {"Bck_2_pat1", 3}, {"Scale_ph1_pat1", 4}};
  std::vector<std::pair<std::string, int>> second_numbers = first_numbers;
  second_numbers.insert(second_numbers.end(), {{"Cell_A_ph1_pat1", 5},
                                               {"Zero_pat1", 6},
                                               {"U-Cagl_ph1_pat1", 7},
                                               {"V-Cagl_ph1_pat1", 8},
                                               {"W-Cagl_ph1_pat1", 9},
                                               {"Cell_C_ph1_pat1", 10},
                                               {"X-tan_ph1_pat1", 11},
                                               {"Y-cos_ph1_pat1", 12}});
  EXPECT_EQ(parameter_numbers(lines_of(first_listing)), first_numbers);
  EXPECT_EQ(parameter_numbers(listing), second_numbers);
  // A fit of counting noise: the Chi2 of the last cycle near 1.
  std::optional<double> chi2;
  for (const std::string& line : listing)
    if (const std::size_t at = line.find("Chi2:"); line.rfind(" => R-Factors:", 0) == 0 && at != std::string::npos)
      chi2 = std::stod(line.substr(at + 5));
  ASSERT_TRUE(chi2.has_value());
  EXPECT_GE(*chi2, 0.8);
  EXPECT_LE(*chi2, 1.3);
  // The reloaded model holds the refined cell.
  EXPECT_NEAR(en::Profile_Parameters.Phase_Pattern_Cell(1, 1, 1), 4.5937f, 0.001f);
}

// A command line of the guide that enters a folder first makes it, so that
// it runs as written in a fresh shell.
TEST_F(EditorGuidePath, TheGuidesCommandLinesMakeTheFolderTheyEnter) {
  int entered = 0;
  for (const std::string& line : lines_of(tool_tests::file_text(guide_dir / "users_guide.md"))) {
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    for (std::size_t k = 0; k + 1 < words.size(); ++k) {
      if (words[k] != "cd") continue;
      ++entered;
      const std::vector<std::string> made = {"mkdir", "-p", words[k + 1], "&&"};
      EXPECT_TRUE(k >= made.size() && std::equal(made.begin(), made.end(), words.begin() + (k - made.size())))
          << "the folder " << words[k + 1] << " is not made before it is entered: " << line;
    }
  }
  EXPECT_GE(entered, 2) << "the examples of sections 1 and 7";
}

// A mistyped symbol typed for the phase is refused with the symbol and the
// character no symbol has, in the error box, and nothing is stored.
TEST_F(EditorGuidePath, AMistypedGroupIsRefusedWithTheSymbolAndTheCharacter) {
  tool_tests::write_file(dir / "rutile.cif", tool_tests::file_text(guide_dir / "examples" / "rutile.cif"));
  drv::answer_file("Pradex Editor Files", (dir / "rutile.cif").string());
  ASSERT_TRUE(ed::Import_Cif_Menu());
  const std::string before = rendered_model();
  drv::answer_button("Error Message", 1);
  drv::user_step([] {
    drv::type_into(ed::symmetry_dialog, 1233, "P 63/q");
    drv::push_button(ed::symmetry_dialog, 1);
  });
  drv::user_step([] {
    EXPECT_TRUE(drv::dialog_shown(ed::symmetry_dialog)) << "the dialog stays open";
    drv::push_button(ed::symmetry_dialog, 2);
  });
  ed::Symmetry_Operators_Dialog(1, 0);
  EXPECT_EQ(rendered_model(), before);
  EXPECT_EQ(tlvr::at1(en::Phase_Symmetry, 1).Space_Group_Symbol, "P 42/m n m");
  ASSERT_FALSE(drv::prompts().empty());
  EXPECT_EQ(drv::prompts().back().title, "Error Message");
  EXPECT_EQ(drv::prompts().back().message,
            "The symbol 'P 63/q' is no group number, table symbol or Hall symbol: no space-group symbol has the "
            "character 'q'");
}

}  // namespace
