// The .smb file: the lines the writer gives (golden lines), the reader's
// keys read back from what the writer wrote, sublattice groups, the KVEC
// line with and without its label, every keyword line read whole or
// refused, and the reader's limits.
#include "gquellin_test_support.h"

#include "tlvr_fixed_text.h"

namespace gquellin_test {
namespace {

using Smb_File = Gquellin_Test;

// Fills the shared record gq::Smb_Data in place, so a test calls it before it writes or reads. The
// species are left empty, which makes the writer repeat the label (ATOM Fe Fe, ATOM O1 O1). The
// coordinates are sums of powers of two that fit the printed decimals, so they survive text and
// back without rounding.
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
  // Each optional part shows here: the label after the vector, AXIAL because polar is false, CEL
  // because atoms_in_cell is true, and one ATOM line per atom.
  EXPECT_EQ(gq::Smb_File_Lines(), (std::vector<std::string>{"TITLE Magnetic job", "SPGR  P 21/c",
                                                            "KVEC   0.5000  0.0000  0.5000 X ", "BASIR AXIAL CEL",
                                                            "ATOM Fe   Fe    0.12500  0.00000  0.50000",
                                                            "ATOM O1   O1    0.25000  0.75000  0.00000"}));
  const std::string kvec = gq::Smb_File_Lines()[2];
  EXPECT_EQ(kvec.substr(30, 2), "X ") << "the label in columns 31-32";
  // A list of generators goes into the same field as a symbol, and the writer then puts GEN in
  // place of SPGR. The vector and its label stay as job() set them, so the KVEC line below does
  // not change.
  gq::Smb_Data.space_group = "x,y,z;-x,y+1/2,-z";
  gq::Smb_Data.title = "";
  gq::Smb_Data.n_atoms = 0;
  gq::Smb_Data.polar = true;
  gq::Smb_Data.atoms_in_cell = false;
  // An empty title still gives its line, with the blank after the keyword. Polar vectors without
  // the cell option give a bare BASIR.
  EXPECT_EQ(gq::Smb_File_Lines(),
            (std::vector<std::string>{"TITLE ", "GEN  x,y,z;-x,y+1/2,-z", "KVEC   0.5000  0.0000  0.5000 X ", "BASIR"}));
  // The four lines are TITLE, GEN, KVEC and BASIR: the flag alone adds nothing while n_atoms is 0.
  gq::Smb_Data.explicit_sublattices = true;
  EXPECT_EQ(gq::Smb_File_Lines().size(), 4u) << "no SUBL or At line without atoms";
}

TEST_F(Smb_File, EveryLineIsReadBackAsWritten) {
  job();
  // Stem names the file that is written and Code the file that is read. Both must be "job" here
  // for the reader to find what the writer made.
  gq::Stem = "job";
  ASSERT_TRUE(gq::Write_Smb_File());
  // A copy by value, taken before the record is cleared; a reference would compare the record with
  // itself further down.
  const gq::Smb_Input_Type written = gq::Smb_Data;
  // The form is opened before the read because the last checks look at the space group in its
  // field, not just in the record.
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
  // Exact comparison holds because 0.25, 0.75 and 0 are written in full with five decimals and are
  // exact as floats.
  EXPECT_EQ(r.atoms[1].xyz, written.atoms[1].xyz);
  EXPECT_EQ(drv::field_text(gq::form_dialog, gq::field::space_group), "P 21/c") << "the form shows the record";
  EXPECT_TRUE(errors().empty());
}

// The writer groups neighbouring atoms whose labels share the prefix before "_". Fe_3 stands after
// O_1, so it opens a second SUBL Fe with a count of 1 and does not join the first group of 2. The
// order of the atoms is kept.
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
  // Skips the four lines before the atoms: TITLE, SPGR, KVEC and BASIR.
  const std::vector<std::string> atoms(lines.begin() + 4, lines.end());
  EXPECT_EQ(atoms, (std::vector<std::string>{"SUBL Fe       2", "At     0.00000  0.00000  0.00000",
                                             "At     0.50000  0.00000  0.00000", "SUBL O        1",
                                             "At     0.00000  0.50000  0.00000", "SUBL Fe       1",
                                             "At     0.00000  0.00000  0.50000"}));
  // The lines are held in their own vector, so the reset leaves them alone, and what is checked
  // next can only come from the reader.
  gq::Reset_Gquellin_State();
  ASSERT_TRUE(gq::Read_Smb_Lines(lines, "job.smb"));
  ASSERT_EQ(gq::Smb_Data.n_atoms, 4);
  std::vector<std::string> labels;
  for (int i = 0; i < 4; ++i) labels.push_back(gq::Smb_Data.atoms[static_cast<std::size_t>(i)].label);
  // The number in a label is not in the file. The reader counts from 1 again at each SUBL line, so
  // the fourth atom, written from Fe_3, comes back as a second Fe_1.
  EXPECT_EQ(labels, (std::vector<std::string>{"Fe_1", "Fe_2", "O_1", "Fe_1"}));
  EXPECT_TRUE(gq::Smb_Data.explicit_sublattices);
  EXPECT_FLOAT_EQ(gq::Smb_Data.atoms[3].xyz[2], 0.5f);
}

// One row of the table below: the lines go to the reader, check looks at the record afterwards,
// and errors must match the messages exactly, an empty list meaning none.
struct Read_Case {
  const char* name;
  std::vector<std::string> lines;
  std::function<void(const gq::Smb_Input_Type&)> check;
  std::vector<std::string> errors;
  // The return value is stated apart from the messages, because a file can be read and still give
  // one: the row with eleven atoms expects true and an error.
  bool ok = true;
};

// The keyword of a line is its first word from column 1, in any case, as
// quellin takes it.
TEST_F(Smb_File, TheReaderTakesKeywordsAsQuellinDoes) {
  std::vector<std::string> eleven;
  for (int i = 0; i < 11; ++i) eleven.push_back("ATOM A" + std::to_string(i) + " A 0.1 0.2 0.3");
  const Read_Case cases[] = {
      {"kvec with a label",
       {"kvec 0.5 0.0 0.5 X"},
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
      {"BASIS and KVECT are no keywords",
       {"BASIS AXIAL", "KVECT 0.5 0 0 X"},
       [](const gq::Smb_Input_Type& r) {
         // A match on the first letters alone would take BASIS for BASIR or KVECT for KVEC. The
         // whole first word counts, so both lines are passed over without a message and the
         // defaults stay.
         EXPECT_TRUE(r.polar);
         EXPECT_EQ(r.k_vector, (std::array<float, 3>{0.0f, 0.0f, 0.0f}));
       },
       {}},
      {"a line that starts with a blank or a tab has no keyword",
       {"  KVEC 0.5 0 0.5 X", "\tBASIR AXIAL"},
       [](const gq::Smb_Input_Type& r) {
         EXPECT_EQ(r.k_vector, (std::array<float, 3>{0.0f, 0.0f, 0.0f}));
         EXPECT_TRUE(r.polar);
       },
       {}},
      {"the last two characters of a long label",
       {"KVEC 0 0 0 GAMMA"},
       [](const gq::Smb_Input_Type& r) { EXPECT_EQ(r.zone_label, "MA"); },
       {}},
      {"BASIR POL, as quellin reads it",
       {"BASIR AXIAL", "BASIR POL CEL"},
       [](const gq::Smb_Input_Type& r) {
         // The AXIAL line comes first so that POL has something to turn back; alone, it could not
         // be told from the default, which is polar too.
         EXPECT_TRUE(r.polar);
         EXPECT_TRUE(r.atoms_in_cell);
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
         // A later BASIR line replaces the earlier one and does not add to it: the CEL of the
         // first line is gone after the bare second.
         EXPECT_TRUE(r.polar);
         EXPECT_FALSE(r.atoms_in_cell);
       }, {}},
      {"GEN and the irreps block",
       {"GEN x,y,z;-x,y+1/2,-z", "FULL_GROUP_IR    2   2  1  1", "SG_SYMM: x,y,z", "! comment"},
       [](const gq::Smb_Input_Type& r) {
         EXPECT_EQ(r.space_group, "x,y,z;-x,y+1/2,-z");
         // The FULL_GROUP_IR line alone turns the option on; the SG_SYMM line and the comment
         // after it are passed over without a message.
         EXPECT_TRUE(r.full_irreps);
         EXPECT_EQ(r.n_atoms, 0);
       },
       {}},
      {"GEN and a tab",
       {"GEN\tx,y,z;-x,y,-z"},
       [](const gq::Smb_Input_Type& r) { EXPECT_EQ(r.space_group, "x,y,z;-x,y,-z"); },
       {}},
      {"eleven atoms", eleven,
       [](const gq::Smb_Input_Type& r) {
         EXPECT_EQ(r.n_atoms, 10);
         EXPECT_EQ(r.atoms[9].label, "A9");
       },
       {"More than 10 atoms in the file job.smb, line 11: the first 10 are kept"}},
      {"a SUBL block cut short",
       {"SUBL Fe 3", "At 0.0 0.0 0.0", "At 0.5 0.0 0.0"},
       [](const gq::Smb_Input_Type& r) { EXPECT_EQ(r.n_atoms, 0) << "a refused file adds nothing"; },
       {"The sublattice Fe of the file job.smb, line 1 announces 3 positions; the file ends after 2"}, false},
      {"a position without three numbers",
       {"SUBL Fe 2", "At 0.0 0.0 0.0", "At 0.5 x"},
       [](const gq::Smb_Input_Type& r) { EXPECT_EQ(r.n_atoms, 0) << "a refused file adds nothing"; },
       {"The position 2 of the sublattice Fe in line 3 of job.smb takes three coordinates (numbers or fractions) "
        "from column 5: 'x' is not a number or a fraction (the y coordinate): At 0.5 x"},
       false},
      {"a prefix of four characters",
       {"SUBL Iron 1", "At 0.0 0.0 0.0"},
       [](const gq::Smb_Input_Type& r) { EXPECT_EQ(r.n_atoms, 0); },
       {"The sublattice prefix Iron of the file job.smb, line 1 is longer than 3 characters"}, false},
  };
  for (const auto& c : cases) {
    next_case();
    // For the rows with false, the record must stay empty even when part of the file was good:
    // SUBL Fe 3 has two valid positions before the file ends, yet n_atoms is 0.
    EXPECT_EQ(gq::Read_Smb_Lines(c.lines, "job.smb"), c.ok) << c.name;
    c.check(gq::Smb_Data);
    EXPECT_EQ(errors(), c.errors) << c.name;
  }
}

// Every keyword line holds exactly its values, each read whole: cut after
// any value it must give, with a value too many or with a value that is no
// number of its field, it is refused naming the file, the line and the
// field, and the record keeps what it held; a remark after the values and
// tabs between them read as blanks do.
TEST_F(Smb_File, AKeywordLineHoldsExactlyItsValuesOrIsRefused) {
  // One kind of line, from which the good and the bad variants are built. The fields stand in the
  // order of the values, one name for each, since the loop below uses the same index for both.
  struct Line {
    std::string keyword;                  // the words before the values
    std::vector<std::string> values;      // the values as a file writes them
    std::vector<std::string> fields;      // the name of each in the refusals
    std::size_t required;                 // values the line must give
    std::vector<std::string> before;      // lines before it (a SUBL before its positions)
    std::function<void(const gq::Smb_Input_Type&)> check;
  };
  const std::vector<Line> kinds = {
      {"KVEC", {"1/2", "0", "0.25", "X"}, {"first component", "second component", "third component", "label"}, 3, {},
       [](const gq::Smb_Input_Type& r) {
         // The values mix the accepted forms: 1/2 is read as 0.5, beside a whole number and a
         // decimal. The ATOM row adds an exponent, 3e-1 for 0.3.
         EXPECT_EQ(r.k_vector, (std::array<float, 3>{0.5f, 0.0f, 0.25f}));
         EXPECT_EQ(r.zone_label, "X");
       }},
      {"ATOM", {"Mn1", "Mn", "0.05", "1/4", "3e-1"}, {"label", "species", "x coordinate", "y coordinate",
                                                      "z coordinate"}, 5, {},
       [](const gq::Smb_Input_Type& r) {
         ASSERT_EQ(r.n_atoms, 1);
         EXPECT_EQ(r.atoms[0].label, "Mn1");
         EXPECT_EQ(r.atoms[0].species, "Mn");
         EXPECT_EQ(r.atoms[0].xyz, (std::array<float, 3>{0.05f, 0.25f, 0.3f}));
         EXPECT_FALSE(r.explicit_sublattices);
       }},
      {"SUBL", {"Fe", "1"}, {"prefix", "number of positions"}, 2, {},
       [](const gq::Smb_Input_Type& r) {
         ASSERT_EQ(r.n_atoms, 1);
         EXPECT_EQ(r.atoms[0].label, "Fe_1");
         // These numbers are not on the SUBL line itself; they come from the position that file_of
         // puts after it.
         EXPECT_EQ(r.atoms[0].xyz, (std::array<float, 3>{0.5f, 0.0f, 0.125f}));
         EXPECT_TRUE(r.explicit_sublattices);
       }},
      {"At  ", {"1/2", "0", "0.125"}, {"x coordinate", "y coordinate", "z coordinate"}, 3, {"SUBL Fe 1"},
       [](const gq::Smb_Input_Type& r) {
         ASSERT_EQ(r.n_atoms, 1);
         EXPECT_EQ(r.atoms[0].xyz, (std::array<float, 3>{0.5f, 0.0f, 0.125f}));
       }},
  };
  const auto line_of = [](const Line& l, std::size_t n, const std::string& separator) {
    std::string text = l.keyword;
    // The separator goes before each value, so n = 0 gives the bare keyword. The key "At  "
    // carries two blanks of its own, which keeps its values clear of the first four columns.
    for (std::size_t v = 0; v < n; ++v) text += separator + l.values[v];
    return text;
  };
  // The lines of a file: the line under test, then the lines it needs after it.
  const auto file_of = [](const Line& l, const std::string& line) {
    std::vector<std::string> lines = l.before;
    lines.push_back(line);
    // The SUBL line announces one position; without this line the file would be refused for ending
    // too early, whatever the line under test holds.
    if (l.keyword == "SUBL") lines.push_back("At   0.5 0 0.125");
    return lines;
  };
  for (const Line& l : kinds) {
    const std::size_t at = l.before.size() + 1;
    const std::string place = " in line " + std::to_string(at) + " of job.smb";
    // Read: whole, with a remark, with tabs, and (where the rest may be left
    // out) cut after the values it must give.
    std::vector<std::string> reads = {line_of(l, l.values.size(), " "), line_of(l, l.values.size(), " ") + " ! a remark",
                                      line_of(l, l.values.size(), "\t")};
    // Only KVEC gains a variant here, the one without its label (3 of 4 values). For the other
    // kinds required equals the number of values and the loop does not run.
    for (std::size_t n = l.required; n < l.values.size(); ++n) reads.push_back(line_of(l, n, " "));
    for (const std::string& line : reads) {
      SCOPED_TRACE(line);
      next_case();
      ASSERT_TRUE(gq::Read_Smb_Lines(file_of(l, line), "job.smb"));
      // The full check fits only a line with all its values: KVEC cut before its label would fail
      // on "X". The other variants need only be accepted here; tabs together with a remark are
      // checked in full after the loop.
      if (line == line_of(l, l.values.size(), " ")) l.check(gq::Smb_Data);
      EXPECT_TRUE(errors().empty());
    }
    next_case();
    ASSERT_TRUE(gq::Read_Smb_Lines(file_of(l, line_of(l, l.values.size(), "\t") + " ! a remark"), "job.smb"));
    l.check(gq::Smb_Data);
    // Refused: cut before a value it must give, with a value too many.
    std::vector<std::pair<std::string, std::string>> refusals;
    // With n values given, the first one missing is fields[n]. For ATOM and n = 2 the line is
    // "ATOM Mn1 Mn" and the message names the x coordinate.
    for (std::size_t n = 0; n < l.required; ++n)
      refusals.emplace_back(line_of(l, n, " "), "the line ends before the " + l.fields[n]);
    refusals.emplace_back(line_of(l, l.values.size(), " ") + " 0.5", "it holds a value too many, '0.5'");
    for (const auto& [line, why] : refusals) {
      SCOPED_TRACE(line);
      next_case();
      // Set after next_case() and before the read, so that a refused file which had already stored
      // or cleared something would show.
      gq::Smb_Data.title = "kept";
      gq::Smb_Data.k_vector = {0.1f, 0.2f, 0.3f};
      EXPECT_FALSE(gq::Read_Smb_Lines(file_of(l, line), "job.smb"));
      EXPECT_EQ(gq::Smb_Data.title, "kept");
      EXPECT_EQ(gq::Smb_Data.k_vector, (std::array<float, 3>{0.1f, 0.2f, 0.3f}));
      // This holds for the At lines too, although the SUBL line before them is good: nothing of a
      // refused file reaches the record.
      EXPECT_EQ(gq::Smb_Data.n_atoms, 0);
      const std::vector<std::string> e = errors();
      // Must stop the test on a wrong count, as the next lines take e[0].
      ASSERT_EQ(e.size(), 1u);
      // Searched for inside the message, not at its start, because a position is introduced by its
      // number and sublattice while the other kinds begin with their keyword.
      EXPECT_NE(e[0].find(place + " takes "), std::string::npos) << e[0];
      EXPECT_NE(e[0].find(": " + why + ": "), std::string::npos) << e[0];
      // The message closes with the line itself. It is compared stripped because the At line
      // without values ends in the blanks of its keyword.
      EXPECT_TRUE(e[0].ends_with(std::string(tlvr::text::stripped(line)))) << e[0];
    }
  }
  // Values that are no values of their field, and the options of BASIR.
  struct Case {
    std::vector<std::string> lines;
    std::string error;  // empty: read
  };
  // Whole messages are compared here. A comma separates values, so "0,3" is read as 0 and 3, and
  // the 3 is one too many. A fraction in the place of the label ("1/2") is refused as a value, and
  // 1/0 does not count as a fraction. The last row must stay last: the checks after the loop look
  // at what it left in the record.
  const Case cases[] = {
      {{"KVEC 0.5 0x 0.5 X"}, "KVEC in line 1 of job.smb takes three numbers or fractions (the propagation vector) "
                              "and, when given, a label: '0x' is not a number or a fraction (the second component): "
                              "KVEC 0.5 0x 0.5 X"},
      {{"KVEC 0.5 0 0.5 X Y"}, "KVEC in line 1 of job.smb takes three numbers or fractions (the propagation vector) "
                               "and, when given, a label: it holds a value too many, 'Y': KVEC 0.5 0 0.5 X Y"},
      {{"KVEC 0.5 0 0.5 1/2"}, "KVEC in line 1 of job.smb takes three numbers or fractions (the propagation vector) "
                               "and, when given, a label: it holds a value too many, '1/2': KVEC 0.5 0 0.5 1/2"},
      {{"TITLE t", "KVEC 1/0 0 0"}, "KVEC in line 2 of job.smb takes three numbers or fractions (the propagation "
                                    "vector) and, when given, a label: '1/0' is not a number or a fraction (the first "
                                    "component): KVEC 1/0 0 0"},
      {{"ATOM Fe Fe 0.1 0.2 0,3"}, "ATOM in line 1 of job.smb takes a label, a species and three coordinates "
                                   "(numbers or fractions): it holds a value too many, '3': ATOM Fe Fe 0.1 0.2 0,3"},
      {{"ATOM Fe Fe 0.1 . 0.3"}, "ATOM in line 1 of job.smb takes a label, a species and three coordinates (numbers "
                                 "or fractions): '.' is not a number or a fraction (the y coordinate): ATOM Fe Fe 0.1 . "
                                 "0.3"},
      {{"SUBL Fe 1.5", "At 0 0 0"}, "SUBL in line 1 of job.smb takes a prefix and the number of its positions (a "
                                    "whole number, at least 1): '1.5' is not a whole number (the number of "
                                    "positions): SUBL Fe 1.5"},
      {{"SUBL Fe 0"}, "SUBL in line 1 of job.smb takes a prefix and the number of its positions (a whole number, at "
                      "least 1): the number of positions is 0: SUBL Fe 0"},
      {{"BASIR AXIAL PLOAR"}, "BASIR in line 1 of job.smb takes the options AXIAL or POLAR, and CEL: 'PLOAR' is not an "
                              "option: BASIR AXIAL PLOAR"},
      {{"BASIR AXIAL POLAR"}, "BASIR in line 1 of job.smb takes the options AXIAL or POLAR, and CEL: it asks for axial "
                              "and for polar vectors: BASIR AXIAL POLAR"},
      // The symbol is read whole up to a remark: one longer than its field,
      // or none, is refused.
      {{"TITLE t", "SPGR P 1 21/c 1 remark words"},
       "SPGR in line 2 of job.smb takes a space-group symbol or number of at most 20 characters, a remark after \"!\" "
       "aside: 'P 1 21/c 1 remark words' is longer than 20 characters: SPGR P 1 21/c 1 remark words"},
      {{"SPGR"}, "SPGR in line 1 of job.smb takes a space-group symbol or number of at most 20 characters, a remark "
                 "after \"!\" aside: the line ends before the symbol: SPGR"},
      {{"BASIR\tAXIAL\tCEL ! the options", "KVEC\t0.5 0 0.5\tX"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines.back());
    next_case();
    // An empty error stands for both outcomes at once: the reader returns true and gives no
    // message.
    EXPECT_EQ(gq::Read_Smb_Lines(c.lines, "job.smb"), c.error.empty());
    EXPECT_EQ(errors(), c.error.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.error});
  }
  EXPECT_FALSE(gq::Smb_Data.polar) << "the tabbed BASIR line";
  EXPECT_TRUE(gq::Smb_Data.atoms_in_cell) << "the tabbed BASIR line";
  EXPECT_EQ(gq::Smb_Data.k_vector, (std::array<float, 3>{0.5f, 0.0f, 0.5f})) << "a tab after the key";
  next_case();
  // The "!" ends the symbol, and the blank before it is dropped as well.
  ASSERT_TRUE(gq::Read_Smb_Lines({"SPGR  P -1 ! triclinic"}, "job.smb"));
  EXPECT_EQ(gq::Smb_Data.space_group, "P -1") << "the symbol before its remark";
  next_case();
  // Without a "!" the words belong to the symbol. "P -1 remark" has 11 characters and fits the
  // limit of 20, while "P 1 21/c 1 remark words" in the table above has 23 and is refused.
  ASSERT_TRUE(gq::Read_Smb_Lines({"SPGR  P -1 remark"}, "job.smb"));
  EXPECT_EQ(gq::Smb_Data.space_group, "P -1 remark") << "whole, for quellin to refuse at its line";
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
    // Values the reader would have to overwrite or clear to change the record. Only the count is
    // set, no atoms, since only the count is compared.
    gq::Smb_Data.title = "kept";
    gq::Smb_Data.n_atoms = 2;
    // Code is the name without its ending; the messages show that the reader adds ".smb".
    gq::Code = c.code;
    gq::Read_Smb_File();
    EXPECT_EQ(errors(), (std::vector<std::string>{c.error}));
    EXPECT_EQ(gq::Smb_Data.title, "kept");
    EXPECT_EQ(gq::Smb_Data.n_atoms, 2);
  }
}

}  // namespace
}  // namespace gquellin_test
