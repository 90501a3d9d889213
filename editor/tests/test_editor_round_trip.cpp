// What the editor saves reads back: control files of every kind the tests
// hold (the single-pattern and multi-pattern layouts, a Laue pattern, a
// profile-matching phase, values with more digits than their fields and a
// plot line of their own) read, saved and read again give the same model,
// compared record by record and through the writer's text of each; the
// saved files run in the engine as the originals do; values too wide or
// negative for their fields are written so that they read back, and a value
// that cannot be written is refused at the save with its line and columns.
#include <cmath>
#include <fstream>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "editor_test_support.h"
#include "morvet_imports.h"
#include "parameter_dialog_fixtures.h"
#include "tlvr_engine_state.h"

namespace {

using namespace editor_test;
namespace en = tlvr::engine;
using tlvr::at1;

// A Laue pattern of neutrons (Job 1, Cry 1, Uni 10) on two images with an
// incident spectrum of five points, codes numbered by hand (Aut 0) and the
// profile flag Npr 5 that such a run does not use.
const char* const laue_text = R"(COMM Laue pattern of a P21/c crystal
!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut
   1   5   1   0   0   0   0   0   0   0   0   0   0   0   1  10   0   0   0
!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana
   0   0   1   0   1   0   0   0   0   0   0   0   0   0   0   0   0
! Files Spectrum Absorption Efficiency  s_min  s_max  Delta
   2   5   0   0   0.05  0.40  0.002
laue1.int
laue2.int
    0.8000    0.6000   21.0000
    1.1000    1.0000   31.0000
    1.4000    1.3000    0.0000
    1.7000    1.1000   41.0000
    2.0000    0.7000    0.0000
!NCY  Eps  R_at  R_an  R_pr  R_gl     Thmin       Step       Thmax    PSD    Sent0
  3  0.10  1.00  1.00  1.00  1.00     5.0000   0.0000    80.0000   0.000   0.000
      5    !Number of refined parameters
P21/c phase
!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More
   2   0   0 0.0 0.0 1.0   0   4   0   0   0         0.000   0   5   0
P 1 21/c 1               <--Space group symbol
!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes
Fe     FE     0.12000  0.23000  0.34000  0.50000  1.00000   0   0   0    0
                51.00     0.00     0.00     0.00     0.00
O1     O      0.41000  0.12000  0.07000  0.80000  1.00000   0   0   0    0
                 0.00     0.00     0.00     0.00     0.00
!   Scale1     Scale2     Scale3     Scale4     Scale5     Scale6   Nscale
  2.00000    0.00000    0.00000    0.00000    0.00000    0.00000    1
  11.00       0.00       0.00       0.00       0.00       0.00
!   Ext1       Ext2       Ext3       Ext4       Ext5       Ext6       Ext7  Ext-Model
   0.50000   0.00000   0.00000   0.00000   0.00000   0.00000   0.00000   1
   0.00       0.00       0.00       0.00       0.00       0.00       0.00
!     a          b         c        alpha      beta       gamma
   5.200000   6.100000   7.300000  90.000000 104.000000  90.000000
    0.00000    0.00000    0.00000    0.00000    0.00000    0.00000
!  Lambda/2    Chiral   ...
   0.00000    0.00000    0.00000    0.00000    0.00000
      0.00       0.00       0.00       0.00       0.00
)";

// The demonstration silicon file of the engine, with its data.
std::string demo_file(const std::string& name) {
  return tool_tests::file_text(fs::path(EDITOR_SOURCE_DIR) / ".." / "engine" / "console" / "demo" / name);
}

// The silicon file with a text replaced.
std::string silicon_with(const std::vector<std::pair<std::string, std::string>>& changes) {
  std::string text = demo_file("silicon.pcr");
  for (const auto& [from, to] : changes) {
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
  }
  return text;
}

// Silicon with more digits than the fields of the writer hold (the
// occupancy of 8a in F d -3 m is 8/192), a background level of four
// decimals, and a plot line of its own while Rpa does not ask for one.
std::string precise_silicon() {
  return silicon_with({{"0.04167", "0.0416667"}, {"   100.000", " 5326.2540"}, {"   20.000     120.000", "   24.000     157.850"}});
}

// Silicon as a profile-matching phase (Jbt 2) whose reflections are
// generated (Irf 0), its codes numbered automatically (Aut 1: the atom and
// scale codes of such a phase drop out), three cycles.
std::string le_bail_silicon() {
  return silicon_with({{"   1   0   0 0.0 0.0 1.0   0   0   0", "   1   0   0 0.0 0.0 1.0   2   0   0"},
                       {"   0   0   0   0   0   0   0   0   0\n!", "   0   0   0   0   0   0   0   0   1\n!"},
                       {" 20  0.10", "  3  0.10"}});
}

// The records of the model that a control file sets, copied.
struct Model_Records {
  en::Pattern_Flags_Table patterns = en::Pattern_Flags;
  std::array<en::Laue_Pattern_Type, en::Max_Patterns> laue = en::Laue_Patterns;
  std::array<en::Vary_Fix_Lines_Type, en::Max_Patterns> vary_fix = en::Vary_Fix_Lines;
  en::Run_Flags_Type run = en::Run_Flags;
  en::Refinement_Control_Type control = en::Refinement_Control;
  std::array<en::Phase_Flags_Type, en::Max_Phases> phases = en::Phase_Flags;
  en::Phase_Pattern_Flags_Table phase_patterns = en::Phase_Pattern_Flags;
  en::Atom_Parameters_Type atoms = en::Atom_Parameters;
  en::Profile_Parameters_Type profiles = en::Profile_Parameters;
  en::Global_Parameters_Type globals = en::Global_Parameters;
  en::Background_Points_Type points = en::Background_Points;
  std::array<en::Phase_Symmetry_Type, en::Max_Phases> symmetry = en::Phase_Symmetry;
  std::string title = en::Pcr_Title;
  bool old_layout = en::Old_Layout;
  int npatt = en::Dimension_Limits.NPATT;
  std::array<std::string, en::Max_Patterns> data_codes = en::Data_Codes;
};

// The names of the records in which two copies differ.
std::string differing_records(const Model_Records& a, const Model_Records& b) {
  std::string names;
  const auto check = [&names](bool same, const char* name) {
    if (!same) names += std::string(names.empty() ? "" : ", ") + name;
  };
  for (std::size_t p = 0; p < a.patterns.size(); ++p)
    check(a.patterns[p] == b.patterns[p], ("pattern " + std::to_string(p + 1)).c_str());
  check(a.laue == b.laue, "Laue patterns");
  check(a.vary_fix == b.vary_fix, "VARY and FIX lines");
  check(a.run == b.run, "run flags");
  check(a.control == b.control, "refinement control");
  check(a.phases == b.phases, "phase flags");
  check(a.phase_patterns == b.phase_patterns, "phase in pattern flags");
  check(a.atoms == b.atoms, "atoms");
  check(a.profiles == b.profiles, "profile parameters");
  check(a.globals == b.globals, "global parameters");
  check(a.points == b.points, "background points");
  check(a.symmetry == b.symmetry, "symmetry");
  check(a.title == b.title && a.old_layout == b.old_layout && a.npatt == b.npatt, "title, layout and patterns");
  check(a.data_codes == b.data_codes, "data files");
  return names;
}

class EditorRoundTrip : public Editor_Test {
 protected:
  // The raw text as x.pcr read by the editor, saved by it and read again:
  // the copies of both models and the writer's texts of both.
  struct Read_Save_Read {
    std::optional<Model_Records> first, second;
    std::string first_text, second_text, saved;
  };
  Read_Save_Read read_save_read(const std::string& text) {
    Read_Save_Read r;
    tool_tests::write_file(dir / "x.pcr", text);
    const std::string failure = ed::Read_Pcr_Model("x");
    EXPECT_EQ(failure, "");
    if (!failure.empty()) return r;
    r.first = Model_Records{};
    r.first_text = rendered_model();
    EXPECT_TRUE(ed::Write_Pcr_Model("x.pcr"));
    r.saved = read("x.pcr");
    const std::string again = ed::Read_Pcr_Model("x");
    EXPECT_EQ(again, "") << r.saved;
    if (!again.empty()) return r;
    r.second = Model_Records{};
    r.second_text = rendered_model();
    return r;
  }
  void write_laue_files() const {
    tool_tests::write_file(dir / "laue1.int", "first image\n");
    tool_tests::write_file(dir / "laue2.int", "second image\n");
  }
};

// ------------------------------------------------------------- the kinds

TEST_F(EditorRoundTrip, EveryKindOfFileReadsBackToTheSameModel) {
  write_laue_files();
  // The data of the single-pattern files, named after their code.
  tool_tests::write_file(dir / "x.dat", demo_file("silicon.dat"));
  struct Case {
    const char* what;
    std::string text;
    std::function<void(const std::string& saved)> check;  // on the model read back
  };
  // A magnetic phase as the editor's dialogs make one: the type changed and
  // a moment given, saved once.
  const std::string magnetic = written_fixture(pcr_text(two_phases()), [] {
    at1(en::Phase_Flags, 1).Jbt = 1;
    en::Atom_Parameters.Atom_Value(1, 6) = 2.5f;
  });
  const Case cases[] = {
      {"one pattern, two phases, negative Nba, Nvk -2", two_phase_text,
       [](const std::string&) {
         EXPECT_EQ(en::Pattern_Slot(1).Nba, -3);
         EXPECT_EQ(at1(en::Phase_Flags, 2).Nvk, 4) << "the pairs of vectors are held doubled";
       }},
      {"the phases of the parameter dialogs", pcr_text(two_phases()), nullptr},
      {"a magnetic phase", magnetic, nullptr},
      {"a Laue pattern", laue_text,
       [](const std::string& saved) {
         EXPECT_NE(saved.find("!   Information about Laue patterns"), std::string::npos) << saved;
         EXPECT_NE(saved.find("     laue2.int"), std::string::npos) << saved;
         EXPECT_EQ(at1(en::Laue_Patterns, 1).Inc_Spect, 5);
         EXPECT_FLOAT_EQ(en::Global_Parameters.Global_Value(44, 1), 1.1f);
         EXPECT_FALSE(en::Run_Flags.Aut) << "the codes stay numbered by hand";
         EXPECT_EQ(en::Run_Flags.Refined_Parameter_Count, 5);
       }},
      {"silicon with more digits than its fields and a plot line", precise_silicon(),
       [](const std::string& saved) {
         EXPECT_FLOAT_EQ(en::Atom_Parameters.Atom_Value(1, 5), 0.0416667f);
         EXPECT_EQ(en::Global_Parameters.Global_Value(14, 1), 5326.2540f);
         EXPECT_FLOAT_EQ(en::Pattern_Slot(1).Plot_Range[0], 24.0f);
         EXPECT_FLOAT_EQ(en::Pattern_Slot(1).Plot_Range[1], 157.85f);
         EXPECT_NE(saved.find("0.0416667"), std::string::npos) << saved;
       }},
      {"a profile-matching phase", le_bail_silicon(),
       [](const std::string&) {
         EXPECT_EQ(en::Phase_Pattern(1, 1).Irf, 0) << "no reflection file is asked for";
         EXPECT_TRUE(en::Run_Flags.Aut);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Read_Save_Read r = read_save_read(c.text);
    ASSERT_TRUE(r.first && r.second);
    EXPECT_EQ(differing_records(*r.first, *r.second), "") << r.saved;
    EXPECT_EQ(r.first_text, r.second_text);
    if (c.check) c.check(r.saved);
  }
}

// The save of a file read is the file the engine reads as it read the
// original: the R-factors of a calculation over the original and over the
// saved file are the same, for a file with more digits than its fields and
// for a profile-matching phase, which runs without a reflection file.
TEST_F(EditorRoundTrip, SavedFilesRunAsTheOriginalsDo) {
  const auto r_factors = [this](const std::string& text, const std::string& folder) {
    const fs::path run = dir / folder;
    fs::create_directories(run);
    tool_tests::write_file(run / "silicon.pcr", text);
    tool_tests::write_file(run / "silicon.dat", demo_file("silicon.dat"));
    const tool_tests::Program_Run done = tool_tests::run_program(PX2K_PROGRAM, {"silicon", "silicon", "lprompt"}, "", run);
    EXPECT_EQ(done.status, 0) << done.output;
    EXPECT_EQ(done.output.find("Error opening"), std::string::npos) << done.output;
    // The agreement factors of the last cycle, as the listing gives them.
    const std::string listing = tool_tests::file_text(run / "silicon.out");
    const std::regex r_line(R"(Conventional Rietveld Rp,Rwp,Re and Chi2:[^\n]*)");
    std::string last;
    for (auto it = std::sregex_iterator(listing.begin(), listing.end(), r_line); it != std::sregex_iterator(); ++it)
      last = (*it)[0].str();
    EXPECT_FALSE(last.empty()) << listing.substr(0, 2000);
    return last;
  };
  struct Case {
    const char* what;
    std::string text;
  };
  const Case cases[] = {
      {"more digits than the fields", silicon_with({{"0.04167", "0.0416667"}, {" 20  0.10", "  0  0.10"}})},
      {"a profile-matching phase", le_bail_silicon()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string original = r_factors(c.text, "original");
    tool_tests::write_file(dir / "silicon.pcr", c.text);
    ASSERT_EQ(ed::Read_Pcr_Model("silicon"), "");
    ASSERT_TRUE(ed::Write_Pcr_Model("silicon.pcr"));
    const std::string saved = r_factors(read("silicon.pcr"), "saved");
    EXPECT_EQ(saved, original);
  }
}

// ------------------------------------------------- imports and codes

// An imported structure saved at once reads back the same; codes switched
// on (1) or with a negative multiplier (-1), on free and on special
// coordinates, give the same count and the same codes on every later save.
TEST_F(EditorRoundTrip, AnImportSavedAtOnceReadsBackAndItsCodesStayAcrossSaves) {
  tool_tests::write_file(dir / "s.cif", cif_text);
  struct Case {
    const char* what;
    std::function<void()> codes;
  };
  const Case cases[] = {
      {"nothing refined", [] {}},
      {"a free coordinate with -1", [] { en::Atom_Parameters.Atom_Code(2, 1) = -1.0f; }},
      {"a coordinate fixed by symmetry with -1", [] { en::Atom_Parameters.Atom_Code(1, 1) = -1.0f; }},
      {"every coordinate and B of every atom",
       [] {
         for (int a = 1; a <= 3; ++a)
           for (int k = 1; k <= 4; ++k) en::Atom_Parameters.Atom_Code(a, k) = k == 2 ? -1.0f : 1.0f;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ed::Editor.Pcr_File_Stem = (dir / "s").string();
    ASSERT_TRUE(ed::Import_Cif_File());
    EXPECT_EQ(en::Pattern_Slot(1).W_PAT, 1.0f);
    const std::string imported = rendered_model();
    ASSERT_TRUE(ed::Write_Pcr_Model("x.pcr"));
    ASSERT_EQ(ed::Read_Pcr_Model("x"), "") << read("x.pcr");
    EXPECT_EQ(rendered_model(), imported) << "saved at once";
    c.codes();
    std::vector<std::string> texts;
    std::vector<int> counts;
    for (int save = 1; save <= 3; ++save) {
      ASSERT_TRUE(ed::Write_Pcr_Model("x.pcr"));
      ASSERT_EQ(ed::Read_Pcr_Model("x"), "") << read("x.pcr");
      texts.push_back(rendered_model());
      counts.push_back(en::Run_Flags.Refined_Parameter_Count);
    }
    EXPECT_EQ(counts[1], counts[0]);
    EXPECT_EQ(counts[2], counts[0]);
    EXPECT_EQ(texts[1], texts[0]);
    EXPECT_EQ(texts[2], texts[0]);
  }
}

// ------------------------------------------------------- wide values

// Values too wide or negative for the fields the writer gives them are
// written in a form the reader takes back as the same value; a value that is
// no number, or a cell that is no cell, cannot be written, and the save says
// where it stands or what it is.
TEST_F(EditorRoundTrip, ValuesTooWideForTheirFieldsReadBackOrAreRefused) {
  struct Case {
    const char* what;
    std::function<void()> change;
    std::function<float()> value;
  };
  const Case cases[] = {
      {"a cell length of 9999.1234 that fills its field",
       [] { en::Profile_Parameters.Phase_Pattern_Cell(1, 3, 1) = 9999.1234f; },
       [] { return en::Profile_Parameters.Phase_Pattern_Cell(1, 3, 1); }},
      {"a B of -99999.5", [] { en::Atom_Parameters.Atom_Value(1, 4) = -99999.5f; },
       [] { return en::Atom_Parameters.Atom_Value(1, 4); }},
      {"an occupancy of 1e-7", [] { en::Atom_Parameters.Atom_Value(1, 5) = 1.0e-7f; },
       [] { return en::Atom_Parameters.Atom_Value(1, 5); }},
      {"a coordinate of -1e38", [] { en::Atom_Parameters.Atom_Value(2, 1) = -1.0e38f; },
       [] { return en::Atom_Parameters.Atom_Value(2, 1); }},
      {"a zero shift of -123456.7", [] { en::Global_Parameters.Global_Value(1, 1) = -123456.7f; },
       [] { return en::Global_Parameters.Global_Value(1, 1); }},
      {"a wavelength of 1.5405600001", [] { en::Pattern_Slot(1).Lambda[0] = 1.54056001f; },
       [] { return en::Pattern_Slot(1).Lambda[0]; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    control_file(pcr_text(two_phases()));
    ASSERT_EQ(ed::Read_Pcr_Model("x"), "");
    c.change();
    const float wanted = c.value();
    const std::string text = rendered_model();
    ASSERT_TRUE(ed::Write_Pcr_Model("x.pcr"));
    ASSERT_EQ(ed::Read_Pcr_Model("x"), "") << read("x.pcr");
    EXPECT_EQ(c.value(), wanted) << read("x.pcr");
    EXPECT_EQ(rendered_model(), text);
  }

  // A value that is no number, and a cell its reader refuses (an edge of
  // 99999999 angstrom), cannot be written: the save says why and writes
  // nothing.
  const struct {
    const char* what;
    std::function<void()> change;
    std::vector<std::string> said;
  } refusals[] = {
      {"a coordinate that is no number", [] { en::Atom_Parameters.Atom_Value(1, 2) = std::nanf(""); },
       {"a value does not fit its field at line", "columns"}},
      {"a cell length of 99999999", [] { en::Profile_Parameters.Phase_Pattern_Cell(1, 3, 1) = 99999999.0f; },
       {"The cell of phase 1 (Iron oxide) in pattern 1: the cell value 1e+08 of c is not a cell length"}},
  };
  for (const auto& r : refusals) {
    SCOPED_TRACE(r.what);
    control_file(pcr_text(two_phases()));
    ASSERT_EQ(ed::Read_Pcr_Model("x"), "");
    const std::string before = read("x.pcr");
    r.change();
    std::string why_not;
    rendered_model();
    ed::Render_Pcr_Model(why_not);
    for (const std::string& text : r.said) EXPECT_NE(why_not.find(text), std::string::npos) << why_not;
    drv::answer_button("Error Message", 1);
    EXPECT_FALSE(ed::Write_Pcr_Model("x.pcr"));
    EXPECT_EQ(read("x.pcr"), before) << "nothing is written";
  }
}

}  // namespace
