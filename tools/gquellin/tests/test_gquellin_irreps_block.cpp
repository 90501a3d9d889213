// The full-group irreps block on tables of our own: the group chosen by its
// number or its symbol typed in any of its forms, the k-vector's match
// within 0.001 and on the star's arms, the lines of the block for P -1 at
// Gamma, integer and real matrices, one reading of the table per run, and
// the warning line in place of a block that cannot be made.
#include "gquellin_test_support.h"

namespace gquellin_test {
namespace {

using Block = Gquellin_Test;

// An entry of one operator alone (the identity), for the choice of groups.
Table_Entry one_operator(int number, int group, const std::string& symbol) {
  Table_Entry e;
  e.number = number;
  e.group = group;
  e.symbol = symbol;
  e.operators = {op(identity)};
  e.matrices = {{1}};
  return e;
}

// E of P 3 at Gamma: the three-fold rotation on (x, y) of the hexagonal cell,
// written in Cartesian axes (cos 120 and sin 120).
Table_Entry p3_e(int number) {
  Table_Entry e;
  e.number = number;
  e.group = 143;
  e.symbol = "P3";
  e.label = "GM2GM3";
  e.dim = 2;
  const double c = -0.5, s = 0.8660254037844386;
  e.operators = {op(identity), op({0, -1, 0, 1, -1, 0, 0, 0, 1}), op({-1, 1, 0, -1, 0, 0, 0, 0, 1})};
  e.matrices = {{1, 0, 0, 1}, {c, -s, s, c}, {c, s, -s, c}};
  return e;
}

std::vector<Table_Entry> block_table() {
  auto entries = p_1_bar_gamma(10);
  Table_Entry p1_x = one_operator(1, 1, "P1");
  p1_x.kvectors = {{1, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1}};
  entries.insert(entries.begin(), p1_x);
  Table_Entry p_1_other_star = p_1_bar_gamma(12)[0];
  p_1_other_star.arms = 2;
  entries.push_back(p_1_other_star);
  entries.push_back(one_operator(302, 14, "P2_1/c"));
  entries.push_back(one_operator(303, 14, "P2_1/c"));
  entries.push_back(one_operator(2000, 84, "P4_2/m"));
  entries.push_back(one_operator(4000, 136, "P4_2/mnm"));
  entries.push_back(p3_e(8000));
  return entries;
}

struct Result {
  bool ok = false;
  std::vector<std::string> lines;
};

Result block(const fs::path& folder, const std::string& group, std::array<float, 3> k) {
  Result r;
  r.ok = gq::Write_Full_Group_Irreps(r.lines, folder.string() + "/", group, k, gq::Pir_Table_Loaded);
  return r;
}

TEST_F(Block, TheGroupIsChosenByItsNumberOrItsSymbol) {
  write_table(dir / "PIR_data.txt", block_table());
  struct Case {
    std::string group;
    std::array<float, 3> k;
    bool ok;
    std::string first_of_group;  // the FULL_GROUP_IR line, when there is a block
  };
  const Case cases[] = {
      {"P 21/c", {0, 0, 0}, true, "FULL_GROUP_IR    1   2  1  1"},
      {"14", {0, 0, 0}, true, "FULL_GROUP_IR    1   2  1  1"},
      {"P 42/m n m", {0, 0, 0}, true, "FULL_GROUP_IR    1   1  1"},
      {"P42/mnm", {0, 0, 0}, true, "FULL_GROUP_IR    1   1  1"},
      {"P 1 21/c 1", {0, 0, 0}, false, ""},
      {"", {0, 0, 0}, false, ""},
      {"231", {0, 0, 0}, false, ""},
      {"P 1", {0.5004f, 0, 0}, true, "FULL_GROUP_IR    1   1  1"},
      {"P 1", {0.502f, 0, 0}, false, ""},
      {"P -1", {0, 0, 0}, true, "FULL_GROUP_IR    2   2  1  1"},  // entry 12 has a star of 2 arms
  };
  for (const auto& c : cases) {
    const Result r = block(dir, c.group, c.k);
    EXPECT_EQ(r.ok, c.ok) << c.group;
    if (!c.ok) {
      EXPECT_TRUE(r.lines.empty()) << c.group;
      continue;
    }
    ASSERT_GE(r.lines.size(), 2u) << c.group;
    EXPECT_EQ(r.lines[1], c.first_of_group) << c.group;
  }
  const Result gr136 = block(dir, "P42/mnm", {0, 0, 0});
  EXPECT_EQ(gr136.lines[0], "! Put the number of operators, irreps and dimensions of each irrep   P42/mnm");
  EXPECT_TRUE(errors().empty());
}

TEST_F(Block, TheBlockOfPMinusOneAtGamma) {
  write_table(dir / "PIR_data.txt", block_table());
  const Result r = block(dir, "P -1", {0, 0, 0});
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.lines, (std::vector<std::string>{
                         "! Put the number of operators, irreps and dimensions of each irrep   P -1",
                         "FULL_GROUP_IR    2   2  1  1", "SG_SYMM: x,y,z", "IRREPR#1    1", "IRREPR#2    1",
                         "SG_SYMM: -x,-y,-z", "IRREPR#1    1", "IRREPR#2   -1"}));
}

TEST_F(Block, IntegerMatricesInI3AndOthersWhollyInF10) {
  write_table(dir / "PIR_data.txt", block_table());
  const Result r = block(dir, "P 3", {0, 0, 0});
  ASSERT_TRUE(r.ok) << (errors().empty() ? "" : errors().front());
  ASSERT_EQ(r.lines.size(), 8u);
  EXPECT_EQ(r.lines[3], "IRREPR#1    1  0  0  1");
  EXPECT_EQ(r.lines[5], "IRREPR#1    -0.50000  -0.86603   0.86603  -0.50000");
}

TEST_F(Block, TheTableIsReadOncePerRun) {
  write_table(dir / "PIR_data.txt", block_table());
  EXPECT_TRUE(block(dir, "P -1", {0, 0, 0}).ok);
  fs::remove(dir / "PIR_data.txt");
  EXPECT_TRUE(block(dir, "P -1", {0, 0, 0}).ok) << "the table read before is used";
  EXPECT_TRUE(errors().empty());
}

TEST_F(Block, AMissingTableGivesItsBoxAndACompleteFileWithTheWarningLine) {
  gq::Pradex_Directory = dir.string();
  gq::Smb_Data.space_group = "P -1";
  gq::Smb_Data.full_irreps = true;
  gq::Stem = "job";
  ASSERT_TRUE(gq::Write_Smb_File());
  EXPECT_EQ(errors(), (std::vector<std::string>{"The table of physically irreducible representations " +
                                                (dir / "PIR_data.txt").string() + " cannot be opened"}));
  EXPECT_EQ(file_lines(dir / "job.smb"),
            (std::vector<std::string>{"TITLE ", "SPGR  P -1", gq::irreps_warning_line,
                                      "KVEC   0.0000  0.0000  0.0000   ", "BASIR"}));
}

TEST_F(Block, AFailureInTheSecondPassWritesNoPartOfTheBlock) {
  auto entries = block_table();
  for (auto& e : entries)
    if (e.number == 11) e.symbol = "X-1";  // no centring letter: its matrices cannot be made
  write_table(dir / "PIR_data.txt", entries);
  gq::Pradex_Directory = dir.string();
  gq::Smb_Data.space_group = "P -1";
  gq::Smb_Data.full_irreps = true;
  const auto lines = gq::Smb_File_Lines();
  EXPECT_EQ(lines, (std::vector<std::string>{"TITLE ", "SPGR  P -1", gq::irreps_warning_line,
                                             "KVEC   0.0000  0.0000  0.0000   ", "BASIR"}));
  EXPECT_EQ(errors(), (std::vector<std::string>{"Error in pir_data_get_irmatrix: centering type not found"}));
}

}  // namespace
}  // namespace gquellin_test
