// The .smb file: the lines the writer gives (golden lines), the reader's
// keys read back from what the writer wrote, sublattice groups, the KVEC
// line with and without its label, and the reader's limits.
#include "gquellin_test_support.h"

namespace gquellin_test {
namespace {

using Smb_File = Gquellin_Test;

void job() {
  gq::Smb_Input_Type& r = gq::Smb_Data;
  r.title = "Magnetic job";
  r.space_group = "P 21/c";
  r.k_vector = {0.5f, 0.0f, 0.5f};
  r.zone_label = "X";
  r.polar = false;
  r.atoms_in_cell = true;
  r.n_atoms = 2;
  r.atoms[0] = {"Fe", {0.125f, 0.0f, 0.5f}, ""};
  r.atoms[1] = {"O1", {0.25f, 0.75f, 0.0f}, ""};
}

TEST_F(Smb_File, AJobWithEveryLine) {
  job();
  EXPECT_EQ(gq::Smb_File_Lines(), (std::vector<std::string>{"TITLE Magnetic job", "SPGR  P 21/c",
                                                            "KVEC   0.5000  0.0000  0.5000 X ", "BASIR AXIAL CEL",
                                                            "ATOM Fe   Fe    0.12500  0.00000  0.50000",
                                                            "ATOM O1   O1    0.25000  0.75000  0.00000"}));
  const std::string kvec = gq::Smb_File_Lines()[2];
  EXPECT_EQ(kvec.substr(30, 2), "X ") << "the label in columns 31-32";
  gq::Smb_Data.space_group = "x,y,z;-x,y+1/2,-z";
  gq::Smb_Data.title = "";
  gq::Smb_Data.n_atoms = 0;
  gq::Smb_Data.polar = true;
  gq::Smb_Data.atoms_in_cell = false;
  EXPECT_EQ(gq::Smb_File_Lines(),
            (std::vector<std::string>{"TITLE ", "GEN  x,y,z;-x,y+1/2,-z", "KVEC   0.5000  0.0000  0.5000 X ", "BASIR"}));
  gq::Smb_Data.explicit_sublattices = true;
  EXPECT_EQ(gq::Smb_File_Lines().size(), 4u) << "no SUBL or At line without atoms";
}

TEST_F(Smb_File, EveryLineIsReadBackAsWritten) {
  job();
  gq::Stem = "job";
  ASSERT_TRUE(gq::Write_Smb_File());
  const gq::Smb_Input_Type written = gq::Smb_Data;
  open_form();
  gq::Clear_Smb_Data();
  gq::Code = "job";
  gq::Read_Smb_File();
  const gq::Smb_Input_Type& r = gq::Smb_Data;
  EXPECT_EQ(r.title, written.title);
  EXPECT_EQ(r.space_group, written.space_group);
  EXPECT_EQ(r.k_vector, written.k_vector);
  EXPECT_EQ(r.zone_label, "X");
  EXPECT_FALSE(r.polar);
  EXPECT_TRUE(r.atoms_in_cell);
  ASSERT_EQ(r.n_atoms, 2);
  EXPECT_EQ(r.atoms[1].label, "O1");
  EXPECT_EQ(r.atoms[1].xyz, written.atoms[1].xyz);
  EXPECT_EQ(drv::field_text(gq::form_dialog, gq::field::space_group), "P 21/c") << "the form shows the record";
  EXPECT_TRUE(errors().empty());
}

TEST_F(Smb_File, SublatticesAreWrittenAsGroupsAndReadBackNumbered) {
  gq::Smb_Input_Type& r = gq::Smb_Data;
  r.space_group = "P 1";
  r.explicit_sublattices = true;
  r.n_atoms = 4;
  r.atoms[0] = {"Fe_1", {0.0f, 0.0f, 0.0f}, ""};
  r.atoms[1] = {"Fe_2", {0.5f, 0.0f, 0.0f}, ""};
  r.atoms[2] = {"O_1", {0.0f, 0.5f, 0.0f}, ""};
  r.atoms[3] = {"Fe_3", {0.0f, 0.0f, 0.5f}, ""};
  const auto lines = gq::Smb_File_Lines();
  const std::vector<std::string> atoms(lines.begin() + 4, lines.end());
  EXPECT_EQ(atoms, (std::vector<std::string>{"SUBL Fe       2", "At     0.00000  0.00000  0.00000",
                                             "At     0.50000  0.00000  0.00000", "SUBL O        1",
                                             "At     0.00000  0.50000  0.00000", "SUBL Fe       1",
                                             "At     0.00000  0.00000  0.50000"}));
  gq::Reset_Gquellin_State();
  ASSERT_TRUE(gq::Read_Smb_Lines(lines, "job.smb"));
  ASSERT_EQ(gq::Smb_Data.n_atoms, 4);
  std::vector<std::string> labels;
  for (int i = 0; i < 4; ++i) labels.push_back(gq::Smb_Data.atoms[static_cast<std::size_t>(i)].label);
  EXPECT_EQ(labels, (std::vector<std::string>{"Fe_1", "Fe_2", "O_1", "Fe_1"}));
  EXPECT_TRUE(gq::Smb_Data.explicit_sublattices);
  EXPECT_FLOAT_EQ(gq::Smb_Data.atoms[3].xyz[2], 0.5f);
}

struct Read_Case {
  const char* name;
  std::vector<std::string> lines;
  std::function<void(const gq::Smb_Input_Type&)> check;
  std::vector<std::string> errors;
  bool ok = true;
};

TEST_F(Smb_File, TheReaderTakesKeysOnFourLettersInAnyCase) {
  std::vector<std::string> eleven;
  for (int i = 0; i < 11; ++i) eleven.push_back("ATOM A" + std::to_string(i) + " A 0.1 0.2 0.3");
  const Read_Case cases[] = {
      {"kvec with a label",
       {"  kvec 0.5 0.0 0.5 X"},
       [](const gq::Smb_Input_Type& r) {
         EXPECT_EQ(r.k_vector, (std::array<float, 3>{0.5f, 0.0f, 0.5f}));
         EXPECT_EQ(r.zone_label, "X");
       },
       {}},
      {"kvec without a label",
       {"KVEC 0.5 0.0 0.5"},
       [](const gq::Smb_Input_Type& r) {
         EXPECT_EQ(r.k_vector, (std::array<float, 3>{0.5f, 0.0f, 0.5f}));
         EXPECT_EQ(r.zone_label, "");
       },
       {}},
      {"BASIS is BASIR",
       {"BASIS AXIAL"},
       [](const gq::Smb_Input_Type& r) {
         EXPECT_FALSE(r.polar);
         EXPECT_FALSE(r.atoms_in_cell);
       },
       {}},
      {"BASIR AXI, as quellin reads it",
       {"BASIR AXI"},
       [](const gq::Smb_Input_Type& r) {
         EXPECT_FALSE(r.polar);
         EXPECT_FALSE(r.atoms_in_cell);
       },
       {}},
      {"the options in lower case",
       {"basir axi cel"},
       [](const gq::Smb_Input_Type& r) {
         EXPECT_FALSE(r.polar);
         EXPECT_TRUE(r.atoms_in_cell);
       },
       {}},
      {"BASIR alone", {"BASIR CEL", "BASIR"}, [](const gq::Smb_Input_Type& r) {
         EXPECT_TRUE(r.polar);
         EXPECT_FALSE(r.atoms_in_cell);
       }, {}},
      {"GEN and the irreps block",
       {"GEN x,y,z;-x,y+1/2,-z", "FULL_GROUP_IR    2   2  1  1", "SG_SYMM: x,y,z", "! comment"},
       [](const gq::Smb_Input_Type& r) {
         EXPECT_EQ(r.space_group, "x,y,z;-x,y+1/2,-z");
         EXPECT_TRUE(r.full_irreps);
         EXPECT_EQ(r.n_atoms, 0);
       },
       {}},
      {"eleven atoms", eleven,
       [](const gq::Smb_Input_Type& r) {
         EXPECT_EQ(r.n_atoms, 10);
         EXPECT_EQ(r.atoms[9].label, "A9");
       },
       {"More than 10 atoms in the file job.smb, line 11: the first 10 are kept"}},
      {"a SUBL block cut short",
       {"SUBL Fe 3", "At 0.0 0.0 0.0", "At 0.5 0.0 0.0"},
       [](const gq::Smb_Input_Type& r) { EXPECT_EQ(r.n_atoms, 2); },
       {"The sublattice Fe of the file job.smb, line 1 announces 3 positions; the file ends after 2"}, false},
      {"a position without three numbers",
       {"SUBL Fe 2", "At 0.0 0.0 0.0", "At 0.5 x"},
       [](const gq::Smb_Input_Type& r) { EXPECT_EQ(r.n_atoms, 1); },
       {"No three coordinates in the file job.smb, line 3"}, false},
      {"a prefix of four characters",
       {"SUBL Iron 1", "At 0.0 0.0 0.0"},
       [](const gq::Smb_Input_Type& r) { EXPECT_EQ(r.n_atoms, 0); },
       {"The sublattice prefix Iron of the file job.smb, line 1 is longer than 3 characters"}, false},
  };
  for (const auto& c : cases) {
    next_case();
    EXPECT_EQ(gq::Read_Smb_Lines(c.lines, "job.smb"), c.ok) << c.name;
    c.check(gq::Smb_Data);
    EXPECT_EQ(errors(), c.errors) << c.name;
  }
}

// A file that is missing, or that is no text, is refused naming it; the
// record and the form keep what they held.
TEST_F(Smb_File, AMissingOrBinaryFileIsReportedAndTheRecordKept) {
  tool_tests::write_file(dir / "picture.smb", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
  struct Case {
    std::string code, error;
  };
  const Case cases[] = {
      {"missing", "File not exists (missing.smb)"},
      {"picture", "The file picture.smb is not a text file (a control byte in line 3)"},
  };
  for (const Case& c : cases) {
    next_case();
    gq::Smb_Data.title = "kept";
    gq::Smb_Data.n_atoms = 2;
    gq::Code = c.code;
    gq::Read_Smb_File();
    EXPECT_EQ(errors(), (std::vector<std::string>{c.error}));
    EXPECT_EQ(gq::Smb_Data.title, "kept");
    EXPECT_EQ(gq::Smb_Data.n_atoms, 2);
  }
}

}  // namespace
}  // namespace gquellin_test
