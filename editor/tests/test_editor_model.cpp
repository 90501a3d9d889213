// The control-file model: the engine's reset as the editor's defaults, the
// read and write sequences over the engine's reader and writer (the signs of
// Nba and Nvk kept, a second reading giving the same text), and the reader's
// failures unwound into messages.
#include "editor_test_support.h"
#include "tlvr_engine_codewords.h"
#include "tlvr_engine_state.h"

namespace {

using namespace editor_test;
namespace en = tlvr::engine;

using EditorModel = Editor_Test;

TEST_F(EditorModel, TheFixtureIsAFixedPointOfTheWriter) {
  const std::string path = control_file(two_phase_text);
  const std::string once = read("x.pcr");
  EXPECT_EQ(rendering_of("x"), once);
}

}  // namespace

namespace {

using namespace editor_test;
namespace en = tlvr::engine;

using EditorModelDefaults = Editor_Test;

// The editor's defaults are the engine's reset: the values of the editor's
// table other than zero or blank, and the fields the reset leaves alone.
TEST_F(EditorModelDefaults, TheResetGivesTheEditorsTableAndLeavesTheReadFieldsAlone) {
  en::Dimension_Limits.NPATT = 2;
  en::Pcr_Title = "COMM kept";
  en::Old_Layout = false;
  en::Run_Flags.Aut = true;
  tlvr::at1(en::Data_Codes, 1) = "data";
  tlvr::at1(en::Resolution_File_Names, 1) = "res.irf";
  en::Pattern_Slot(2).W_PAT = 0.25f;
  en::Run_Flags.Cry = 3;
  en::Pattern_Slot(1).Job = 0;
  ed::Set_Pcr_Defaults();
  EXPECT_EQ(en::Run_Flags.Nph, 1);
  EXPECT_EQ(en::Run_Flags.Pcr, 1);
  EXPECT_EQ(en::Run_Flags.Cry, 0);
  EXPECT_EQ(en::Refinement_Control.NCY, 1);
  EXPECT_FLOAT_EQ(en::Refinement_Control.Eps, 0.1f);
  for (float r : {en::Refinement_Control.R_at, en::Refinement_Control.R_an, en::Refinement_Control.R_pr,
                  en::Refinement_Control.R_gl})
    EXPECT_FLOAT_EQ(r, 1.0f);
  for (int p = 1; p <= en::Max_Patterns; ++p) {
    const en::Pattern_Flags_Type& s = en::Pattern_Slot(p);
    EXPECT_EQ(s.Ioc, 1);
    EXPECT_EQ(s.Job, 2);
    EXPECT_EQ(s.Npr, 7);
    EXPECT_EQ(s.Prf, 1);
    EXPECT_EQ(s.Iabscor, 2);
    EXPECT_FLOAT_EQ(s.Thmin, 1.0f);
    EXPECT_FLOAT_EQ(s.Step, 0.02f);
    EXPECT_FLOAT_EQ(s.Thmax, 150.0f);
    EXPECT_FLOAT_EQ(s.Cthm, 0.91f);
    EXPECT_FLOAT_EQ(s.Bkpos, 40.0f);
    EXPECT_FLOAT_EQ(s.Wdt, 8.0f);
    if (p > 2) break;
  }
  const en::Pattern_Flags_Type& first = en::Pattern_Slot(1);
  EXPECT_FLOAT_EQ(first.Lambda[0], 1.54056f);
  EXPECT_FLOAT_EQ(first.Lambda[1], 1.54439f);
  EXPECT_FLOAT_EQ(first.Lambda_Weight[0], 1.0f);
  EXPECT_FLOAT_EQ(first.Lambda_Weight[1], 0.5f);
  EXPECT_EQ(en::Run_Flags.Plot_Pattern, 1);
  const auto& pp = en::Profile_Parameters;
  EXPECT_FLOAT_EQ(pp.Profile_Value(1, 1, 1), 0.001f);
  EXPECT_FLOAT_EQ(pp.Profile_Value(1, 3, 1), 0.004133f);
  EXPECT_FLOAT_EQ(pp.Profile_Value(1, 4, 1), -0.007618f);
  EXPECT_FLOAT_EQ(pp.Profile_Value(1, 5, 1), 0.006255f);
  EXPECT_FLOAT_EQ(pp.Profile_Value(1, 15, 1), 0.018961f);
  EXPECT_EQ(en::Phase_Pattern(1, 1).Jtyp, 2);
  EXPECT_FLOAT_EQ(en::Bond_Valence[0].Max_dst, 2.5f);
  // Left alone: what the reader has read before it resets.
  EXPECT_EQ(en::Dimension_Limits.NPATT, 2);
  EXPECT_EQ(en::Pcr_Title, "COMM kept");
  EXPECT_FALSE(en::Old_Layout);
  EXPECT_TRUE(en::Run_Flags.Aut);
  EXPECT_EQ(tlvr::at1(en::Data_Codes, 1), "data");
  EXPECT_FLOAT_EQ(en::Pattern_Slot(2).W_PAT, 0.25f);
}

}  // namespace

namespace {

using namespace editor_test;
namespace en = tlvr::engine;

using EditorModelCapacity = Editor_Test;

// The model has the engine's capacity: a file of more patterns than the
// editor's dialogs take is read, kept whole and written back whole.
TEST_F(EditorModelCapacity, AFileOfNinePatternsIsWrittenBackWhole) {
  control_file(two_phase_text);
  ASSERT_EQ(ed::Read_Pcr_Model("x"), "");
  en::Old_Layout = false;
  for (int n = 2; n <= 9; ++n) {
    ASSERT_TRUE(en::Increase_Patterns());
    ASSERT_TRUE(en::Copy_Pattern(1));
    en::Dimension_Limits.NPATT = n;
    tlvr::at1(en::Data_Codes, n) = "x" + std::to_string(n);
  }
  std::string why_not;
  const std::string nine = ed::Render_Pcr_Model(why_not);
  ASSERT_EQ(why_not, "");
  tool_tests::write_file(dir / "nine.pcr", nine);
  // The reader of this layout looks for the data files it names.
  tool_tests::write_file(dir / "x.int", "");
  for (int n = 2; n <= 9; ++n) tool_tests::write_file(dir / ("x" + std::to_string(n) + ".int"), "");
  std::string failure;
  const std::string again = rendering_of("nine", &failure);
  ASSERT_EQ(failure, "");
  EXPECT_EQ(en::Dimension_Limits.NPATT, 9);
  // The data-file names read come back with their extension: from here the
  // file is the writer's fixed point.
  tool_tests::write_file(dir / "nine.pcr", again);
  EXPECT_EQ(rendering_of("nine"), again) << "read and written back whole";
  drv::user_step([] {
    EXPECT_EQ(drv::status_text(2), "Profiles: 9");
    drv::select_menu(ed::cmd_save);
  });
  drv::user_step([] { drv::select_menu(ed::cmd_exit); });
  run_program({"nine"});
  EXPECT_EQ(read("nine.pcr"), again);
}

}  // namespace

namespace {

using namespace editor_test;
namespace en = tlvr::engine;

using EditorModelCodewords = Editor_Test;

// A codeword that asks to refine without a number gets one from the
// engine's automatic numbering; the model then holds the composed codeword
// (number and multiplier), as the dialogs and the writer expect it.
TEST_F(EditorModelCodewords, TheModelHoldsComposedCodewordsAfterTheRead) {
  std::string text = two_phase_text;
  // The Biso of Cu (atom slot 2, parameter 4): multiplier 1, no number.
  const std::string cu_codes = "                0.00     0.00     0.00     0.00      0.00\n!-------> Profile Parameters for Pattern #  1\n!  Scale        Shape1      Bov      Str1      Str2      Str3   Strain-Model\n  0.0020";
  const std::size_t at = text.find(cu_codes);
  ASSERT_NE(at, std::string::npos);
  text.replace(at, 45, "                0.00     0.00     0.00     1.00");
  tool_tests::write_file(dir / "x.pcr", text);
  ASSERT_EQ(ed::Read_Pcr_Model("x"), "");
  EXPECT_FALSE(en::Codeword_State.Codes_Decoded) << "the model holds codewords, not multipliers";
  const float code = en::Atom_Parameters.Atom_Code(2, 4);
  const en::Decoded_Codeword decoded = en::Decode_Codeword(code);
  EXPECT_EQ(decoded.number, 5) << "the next free number after 1..4";
  EXPECT_FLOAT_EQ(decoded.multiplier, 1.0f);
  EXPECT_FLOAT_EQ(en::Atom_Parameters.Atom_Code(1, 4), 31.0f) << "a numbered codeword as it was";
  std::string why_not;
  const std::string written = ed::Render_Pcr_Model(why_not);
  EXPECT_NE(written.find("0.00     0.00     0.00    51.00      0.00\n!-------> Profile"), std::string::npos) << written;
}

}  // namespace

namespace {

using namespace editor_test;
namespace en = tlvr::engine;

using EditorModelKept = Editor_Test;

// A refused or failed Open gives the open model back whole: every record of
// the engine's data and arrays that the registry holds is as it was before
// the reading reset them all, whatever the record, for a file cut short, a
// record that does not read and a reading that stops.
TEST_F(EditorModelKept, AFailedOpenPutsBackEveryRecordTheRegistryHolds) {
  const std::string original = read(fs::path(control_file(two_phase_text)).filename().string());
  const std::string bad_record = [&] {
    std::string t = original;
    const std::size_t at = t.find("\n", t.find("!Job")) + 1;
    return t.substr(0, at) + "  x  y  z\n" + t.substr(t.find("\n", at) + 1);
  }();
  struct Case {
    const char* name;
    std::string text;
  };
  const Case cases[] = {{"cut", original.substr(0, original.size() / 2)},
                        {"record", bad_record},
                        {"stop", bad_group_text}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(ed::Read_Pcr_Model("x"), "");
    en::Pcr_Title = "COMM an edit of the open model";
    const std::string text = rendered_model();
    const en::Record_Copy before = en::Copy_Records({en::Record_Scope::arrays, en::Record_Scope::data});
    EXPECT_EQ(before.Size(), en::Record_Count(en::Record_Scope::arrays) + en::Record_Count(en::Record_Scope::data));
    EXPECT_EQ(before.Changed(), std::vector<std::size_t>{});
    tool_tests::write_file(dir / (std::string(c.name) + ".pcr"), c.text);
    ed::Kept_Model kept;
    EXPECT_NE(ed::Read_Pcr_Model(c.name), "");
    EXPECT_FALSE(before.Changed().empty()) << "the reading reset the records";
    kept.Put_Back();
    EXPECT_EQ(before.Changed(), std::vector<std::size_t>{});
    EXPECT_EQ(rendered_model(), text);
  }
}

}  // namespace
