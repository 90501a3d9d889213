// The table of physically irreducible representations on tables of our own
// with true irreps (P -1 at Gamma and at (1/2, 0, 0), P 4 m m at Gamma with
// its two-dimensional irrep, C 2 at Gamma, P 3 at Gamma): the code table,
// the reader and its refusals, the dump read back, the irrep matrices of
// operators as group-theory properties, and the basis transformation.
#include <cmath>

#include "gquellin_test_support.h"

namespace gquellin_test {
namespace {

using Pir = Gquellin_Test;

// The rotations of 4mm about z, in the order of the entry.
const std::vector<std::array<int, 9>> c4v{{1, 0, 0, 0, 1, 0, 0, 0, 1},  {0, -1, 0, 1, 0, 0, 0, 0, 1},
                                          {-1, 0, 0, 0, -1, 0, 0, 0, 1}, {0, 1, 0, -1, 0, 0, 0, 0, 1},
                                          {-1, 0, 0, 0, 1, 0, 0, 0, 1},  {1, 0, 0, 0, -1, 0, 0, 0, 1},
                                          {0, 1, 0, 1, 0, 0, 0, 0, 1},   {0, -1, 0, -1, 0, 0, 0, 0, 1}};

// E of P 4 m m at Gamma: the rotations acting on (x, y).
Table_Entry p4mm_e(int number) {
  Table_Entry e;
  e.number = number;
  e.group = 99;
  e.symbol = "P4mm";
  e.label = "GM5";
  e.dim = 2;
  // Each matrix is the upper left 2 x 2 block of its rotation, elements 0, 1, 3 and 4 by rows, so
  // operators and matrices multiply alike. The second rotation, 0 -1 0 / 1 0 0 / 0 0 1, gives the
  // matrix 0 -1 / 1 0.
  for (const auto& r : c4v) {
    e.operators.push_back(op(r));
    e.matrices.push_back({double(r[0]), double(r[1]), double(r[3]), double(r[4])});
  }
  return e;
}

// P -1 at (1/2, 0, 0): the k-vector's constant part over K4 = 2.
Table_Entry p_1_bar_y(int number, double inversion_character) {
  Table_Entry e;
  e.number = number;
  e.group = 2;
  e.symbol = "P-1";
  e.label = "Y1+";
  // Four groups of four numbers: the constant part 1 0 0 over 2, then three groups for the free
  // parameters, all zero here, so the k-vector is a fixed point.
  e.kvectors = {{1, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1}};
  e.operators = {op(identity), op(inversion)};
  e.matrices = {{1}, {inversion_character}};
  return e;
}

// C 2 at Gamma (two-fold axis along b), the odd irrep.
Table_Entry c2_b(int number) {
  Table_Entry e;
  e.number = number;
  e.group = 5;
  e.symbol = "C2";
  e.label = "GM2";
  e.operators = {op(identity), op({-1, 0, 0, 0, 1, 0, 0, 0, -1})};
  e.matrices = {{1}, {-1}};
  return e;
}

// Entries 10 to 12 belong to group 2, 40 to group 5 and 3000 to group 99. The entry of P 4 m m
// must stay last, because tests reach it through entries.back() to damage it.
std::vector<Table_Entry> test_table() {
  auto entries = p_1_bar_gamma(10);
  entries.push_back(p_1_bar_y(12, 1));
  entries.push_back(c2_b(40));
  entries.push_back(p4mm_e(3000));
  return entries;
}

// Writes the entries under the name the reader looks for and reads them at once, replacing the
// table held by the program. The folder must exist and is passed with its closing slash.
bool read_table(const fs::path& folder, const std::vector<Table_Entry>& entries) {
  write_table(folder / "PIR_data.txt", entries);
  return pir::Read_Pir_Table(folder.string() + "/");
}

// The first argument gives the direction: 1 turns a code into its value, 2 a value into its code.
// The unused side is overwritten with the answer, which is why code and x are set again between
// the calls.
TEST_F(Pir, TheCodesOfTheMatrixElements) {
  std::uint8_t code = 14;
  double x = 0.0;
  ASSERT_TRUE(pir::pir_data_constant(1, code, x));
  EXPECT_EQ(x, 0.6830127239227295);
  code = 8;
  ASSERT_TRUE(pir::pir_data_constant(1, code, x));
  EXPECT_EQ(x, 0.8660253882408142);
  x = -0.25;
  ASSERT_TRUE(pir::pir_data_constant(2, code, x));
  EXPECT_EQ(code, 7);
  // A value need only be near a stored one: 0.86602 is about 0.000005 from that of code 8 and is
  // taken, while 0.8659 below is about 0.0001 away and is refused.
  x = 0.86602;
  ASSERT_TRUE(pir::pir_data_constant(2, code, x));
  EXPECT_EQ(code, 8);
  x = 0.8659;
  pir::init_err_pir();
  EXPECT_FALSE(pir::pir_data_constant(2, code, x));
  EXPECT_EQ(pir::pir_error_message, "Error in pir_data_constant: value of x not found.");
}

TEST_F(Pir, TheReaderBuildsThePackedTable) {
  ASSERT_TRUE(read_table(dir, test_table())) << pir::pir_error_message;
  // A reference, not a copy: the later reads in this test are checked through it, so the reader
  // has to refill the same table object.
  const pir::Pir_Table& t = pir::table();
  EXPECT_EQ(t.entry(10).group_symbol, "P-1");
  EXPECT_EQ(t.entry(11).irrep_label, "GM1-");
  EXPECT_TRUE(t.entry(10).fixed_k);
  EXPECT_EQ(t.entry(3000).irrep_dim, 2);
  EXPECT_EQ(t.entry(3000).n_operators, 8);
  // group_ranges counts from 0, so group 2 is at index 1 and group 99 at index 98. Each pair holds
  // the first and last entry number.
  EXPECT_EQ((t.group_ranges[1]), (std::array<int, 2>{10, 12})) << "group 2: from its entries";
  EXPECT_EQ((t.group_ranges[98]), (std::array<int, 2>{3000, 3000}));
  // Matrix codes are numbered from 1 across entries: the two operators of entry 10 take codes 1
  // and 2, those of entry 11 codes 3 and 4.
  EXPECT_EQ(t.op(11, 2).matrix_start, 4) << "codes in reading order";

  // An entry with free parameters carries a translation record per operator.
  Table_Entry line = p_1_bar_y(20, 1);
  // The third group, 0 1 0 1, is no longer zero, which gives the k-vector a free parameter and
  // makes fixed_k false.
  line.kvectors = {{1, 0, 0, 2, 0, 0, 0, 1, 0, 1, 0, 1, 0, 0, 0, 1}};
  // One record for each operator, written between the operator and its matrix. The second, 1 0 0
  // 2, is the translation (1/2, 0, 0).
  line.translations = {{0, 0, 0, 1}, {1, 0, 0, 2}};
  ASSERT_TRUE(read_table(dir, {line})) << pir::pir_error_message;
  EXPECT_FALSE(t.entry(20).fixed_k);
  EXPECT_EQ(t.op(20, 2).extra_translation, (std::array<int, 4>{1, 0, 0, 2}));

  // Three header lines and no entry are a valid table. Entry 10 was filled by the first read of
  // this test, so its 0 operators below show that nothing of that table remains.
  write_file(dir / "PIR_data.txt", {"one", "two", "three"});
  EXPECT_TRUE(pir::Read_Pir_Table(dir.string() + "/"));
  EXPECT_EQ(t.entry(10).n_operators, 0) << "a table of its header alone is empty";
}

TEST_F(Pir, DamagedTablesAreRefusedNamingTheFileTheLineAndTheLimit) {
  const std::string file = (dir / "PIR_data.txt").string();
  struct Case {
    const char* name;
    std::function<void(std::vector<Table_Entry>&)> damage;
    // The text to find in the reader's message. An empty one asks only that the message open with
    // the file's name; the error of the code table names no file and is compared whole.
    std::string message;
  };
  const Case cases[] = {
      {"entry number", [](auto& e) { e[0].number = 10295; }, "line 4, entry 10295: entry numbers run from 1 to 10294"},
      {"dimension", [](auto& e) { e[0].dim = 49; }, "line 4, entry 10: irrep dimensions run from 1 to 48"},
      {"K4 of 0", [](auto& e) { e[0].kvectors[0][3] = 0; }, "line 5, entry 10: a k-vector with the denominator K4 = 0"},
      {"no operators",
       [](auto& e) {
         e[0].operators.clear();
         e[0].matrices.clear();
       },
       "line 4, entry 10: an entry has 1 to 48 operators"},
      {"a byte too large", [](auto& e) { e[0].operators[0][15] = 200; },
       "line 6, entry 10: a value of the operator record outside -128 to 127"},
      {"a short matrix", [](auto& e) { e[1].dim = 2; }, ""},
      {"a value of no code", [](auto& e) { e[0].matrices[1] = {0.8659}; },
       "Error in pir_data_constant: value of x not found."},
  };
  for (const auto& c : cases) {
    next_case();
    auto entries = p_1_bar_gamma();
    c.damage(entries);
    pir::init_err_pir();
    EXPECT_FALSE(read_table(dir, entries)) << c.name;
    if (c.message.rfind("Error in pir_data_constant", 0) == 0) {
      EXPECT_EQ(pir::pir_error_message, c.message) << c.name;
      continue;
    }
    // rfind with position 0 can match only at the start of the string, so this is a test of the
    // prefix.
    EXPECT_EQ(pir::pir_error_message.rfind("Error in " + file + ", ", 0), 0u) << c.name << ": " << pir::pir_error_message;
    if (!c.message.empty()) {
      EXPECT_NE(pir::pir_error_message.find(c.message), std::string::npos) << c.name << ": " << pir::pir_error_message;
    }
  }
  next_case();
  pir::init_err_pir();
  EXPECT_FALSE(pir::Read_Pir_Table((dir / "none").string() + "/"));
  EXPECT_NE(pir::pir_error_message.find("none/PIR_data.txt"), std::string::npos);
}

TEST_F(Pir, TheDumpReadsBackAsTheSameTable) {
  ASSERT_TRUE(read_table(dir, test_table())) << pir::pir_error_message;
  ASSERT_TRUE(pir::Write_Pir_Table()) << pir::pir_error_message;
  const auto dump = file_lines(dir / "PIR_data2.txt");
  // Only five entries hold data, yet the dump has more than one line for each of the 10294 entry
  // numbers after the header, so empty entries are written too and have to be readable again.
  ASSERT_GT(dump.size(), 3u + 10294u);
  EXPECT_EQ(dump[0], "Physically Irreducible Representations of the 230 Crystallographic Space Groups");
  EXPECT_EQ(dump[1], "2011 Version");
  // This has to be a copy: the second read refills the table that pir::table() refers to, and a
  // reference would compare the table with itself.
  const pir::Pir_Table first = pir::table();
  fs::create_directories(dir / "again");
  // The dump has another name than the reader's input, so it is copied under that name into a
  // folder of its own, leaving the first table in place.
  fs::copy_file(dir / "PIR_data2.txt", dir / "again" / "PIR_data.txt");
  ASSERT_TRUE(pir::Read_Pir_Table((dir / "again").string() + "/")) << pir::pir_error_message;
  const pir::Pir_Table& second = pir::table();
  for (int n = 1; n <= pir::table_entries; ++n) {
    const auto &a = first.entry(n), &b = second.entry(n);
    ASSERT_EQ(a.group_number, b.group_number) << n;
    ASSERT_EQ(a.group_symbol, b.group_symbol) << n;
    ASSERT_EQ(a.irrep_dim, b.irrep_dim) << n;
    ASSERT_EQ(a.n_operators, b.n_operators) << n;
  }
  EXPECT_EQ(first.kvector_data, second.kvector_data);
  EXPECT_EQ(first.operator_data, second.operator_data);
  EXPECT_EQ(first.matrix_codes, second.matrix_codes);
  EXPECT_EQ(pir::compact_matrix_text({1, 0, -0.5}), " 1 0 -0.50000");
  std::vector<double> long_row(40, -0.5);
  // Each value takes nine characters, a space and -0.50000, so 40 of them make 360: a long row is
  // neither cut nor broken up.
  EXPECT_EQ(pir::compact_matrix_text(long_row).size(), 360u);
}

// Sixteen numbers by rows become g[row][column]. The translation lands in column 3 and the common
// denominator in g[3][3]; v[7], for example, is g[1][3], the translation along y.
pir::Operator4 as_operator(const std::array<int, 16>& v) {
  pir::Operator4 g{};
  for (std::size_t i = 0; i < 4; ++i)
    for (std::size_t j = 0; j < 4; ++j) g[i][j] = v[4 * i + j];
  return g;
}

// One element of the irrep matrix of g in entry n, with i and j counted from 1. The matrix is made
// at the largest dimension whatever the irrep's own, and a failure is recorded without ending the
// test.
double element(int n, const pir::Operator4& g, int i = 1, int j = 1) {
  pir::Real_Matrix m(pir::max_dimension);
  pir::init_err_pir();
  EXPECT_TRUE(pir::pir_data_get_irmatrix(n, {0, 0, 0}, g, m)) << pir::pir_error_message;
  return m(i, j);
}

TEST_F(Pir, IrrepMatricesFollowTheMultiplicationTableOfTheOperators) {
  ASSERT_TRUE(read_table(dir, test_table())) << pir::pir_error_message;
  for (int n : {10, 11, 12, 40, 3000}) {
    pir::init_err_pir();
    EXPECT_TRUE(pir::pir_data_test_multiplication_table(n)) << n << ": " << pir::pir_error_message;
  }
  // One perturbed matrix: the four-fold rotation's irrep transposed.
  auto entries = test_table();
  // The transpose equals the matrix of the fourth operator, the inverse rotation. The second and
  // fourth operators multiply to the identity, but their matrices now multiply to minus the
  // identity.
  entries.back().matrices[1] = {0, 1, -1, 0};
  ASSERT_TRUE(read_table(dir, entries));
  pir::init_err_pir();
  EXPECT_FALSE(pir::pir_data_test_multiplication_table(3000));
  EXPECT_EQ(pir::pir_error_message,
            "Error in pir_data_test_multiplication_table: IR matrices do not have the same multiplication table as the "
            "operators");
}

TEST_F(Pir, AnOperatorPlusALatticeTranslationCarriesItsPhase) {
  ASSERT_TRUE(read_table(dir, test_table())) << pir::pir_error_message;
  // At (1/2, 0, 0) the translation (1, 0, 0) has the phase cos(pi) = -1.
  EXPECT_DOUBLE_EQ(element(12, as_operator(op(inversion))), 1.0);
  EXPECT_DOUBLE_EQ(element(12, as_operator(op(inversion, {1, 0, 0}))), -1.0);
  EXPECT_DOUBLE_EQ(element(10, as_operator(op(inversion, {1, 0, 0}))), 1.0) << "at Gamma the phase is 1";
  // (1/2, 1/2, 0) is a lattice translation of C 2, none of P -1.
  EXPECT_DOUBLE_EQ(element(40, as_operator(op({-1, 0, 0, 0, 1, 0, 0, 0, -1}, {1, 1, 0}, 2))), -1.0);
  pir::Real_Matrix m(pir::max_dimension);
  pir::init_err_pir();
  // The rotation is in the entry, but the remaining shift (1/2, 1/2, 0) is no lattice translation
  // of a primitive cell. The next refusal is of the other kind: inversion reverses z, which no
  // rotation of 4mm does.
  EXPECT_FALSE(pir::pir_data_get_irmatrix(12, {0, 0, 0}, as_operator(op(inversion, {1, 1, 0}, 2)), m));
  EXPECT_EQ(pir::pir_error_message, "Error in pir_data_get_irmatrix: translational part of operator is invalid");
  pir::init_err_pir();
  EXPECT_FALSE(pir::pir_data_get_irmatrix(3000, {0, 0, 0}, as_operator(op(inversion)), m));
  EXPECT_EQ(pir::pir_error_message, "Error in pir_data_get_irmatrix: operator not found");
  // The two-dimensional irrep at Gamma: the off-diagonal phase elements stay 0.
  pir::Real_Matrix t(pir::max_dimension);
  ASSERT_TRUE(pir::pir_data_get_irmatrix_translation(3000, {0, 0, 0}, {1, 0, 0, 1}, t));
  EXPECT_EQ(t(1, 1), 1.0);
  EXPECT_EQ(t(1, 2), 0.0);
  EXPECT_EQ(t(2, 1), 0.0);

  auto entries = test_table();
  // The first letter of the symbol gives the centring. Reading accepts the X; the error comes only
  // when a matrix is asked for, even that of the identity.
  entries.back().symbol = "X4mm";
  ASSERT_TRUE(read_table(dir, entries));
  pir::init_err_pir();
  EXPECT_FALSE(pir::pir_data_get_irmatrix(3000, {0, 0, 0}, as_operator(op(identity)), m));
  EXPECT_EQ(pir::pir_error_message, "Error in pir_data_get_irmatrix: centering type not found");
}

TEST_F(Pir, TheBasisTransformationIsUnitary) {
  auto entries = test_table();
  // A doubled entry: two k-vectors listed for a star of one arm, type 2.
  Table_Entry doubled = p4mm_e(3001);
  // With dimension 8 the reader expects 64 values for each operator, so the 2 x 2 matrices have to
  // be replaced below. Index 9 * i is the diagonal of an 8 x 8 matrix by rows: i = 3 gives 27, row
  // 3 and column 3.
  doubled.dim = 8;
  doubled.type = 2;
  doubled.kvectors.push_back(doubled.kvectors[0]);
  for (auto& m : doubled.matrices) {
    std::vector<double> big(64, 0.0);
    for (int i = 0; i < 8; ++i) big[static_cast<std::size_t>(9 * i)] = 1.0;
    m = big;
  }
  entries.push_back(doubled);
  ASSERT_TRUE(read_table(dir, entries)) << pir::pir_error_message;
  pir::Complex_Matrix u(pir::max_dimension), v(pir::max_dimension);
  ASSERT_TRUE(pir::irrep_basis_transform(3000, u, v));
  for (int i = 1; i <= 2; ++i)
    for (int j = 1; j <= 2; ++j) EXPECT_EQ(u(i, j), std::complex<double>(i == j ? 1.0 : 0.0)) << i << j;
  ASSERT_TRUE(pir::irrep_basis_transform(3001, u, v));
  for (int i = 1; i <= 8; ++i)
    for (int j = 1; j <= 8; ++j) {
      // The sum is element (i, j) of u times its conjugate transpose, which is the identity for a
      // unitary u. It is compared within rounding, whereas v has to be exactly that conjugate
      // transpose and so serves as the inverse.
      std::complex<double> s = 0.0;
      for (int k = 1; k <= 8; ++k) s += u(i, k) * std::conj(u(j, k));
      EXPECT_NEAR(std::abs(s - std::complex<double>(i == j ? 1.0 : 0.0)), 0.0, 1e-12) << i << " " << j;
      EXPECT_EQ(v(i, j), std::conj(u(j, i)));
    }
}

}  // namespace
}  // namespace gquellin_test

#include "generated_pir_table.h"

namespace gquellin_test {
namespace {

// The groups between the published ones show that ranges are derived from the entries: groups 3 to
// 13 share entries 27 to 301, 25 each, so group 3 has to come out as 27 to 51.
TEST_F(Pir, TheGroupRangesComeFromTheEntriesOfATableOfTheFullSize) {
  write_generated_table(dir / "PIR_data.txt");
  ASSERT_TRUE(pir::Read_Pir_Table(dir.string() + "/")) << pir::pir_error_message;
  const pir::Pir_Table& t = pir::table();
  for (const auto& [group, range] : published_ranges)
    EXPECT_EQ(t.group_ranges[static_cast<std::size_t>(group - 1)], range) << group;
  // The entry at which the next group has to start. Group 1 ends at 9, so group 2 starts at 10;
  // after group 230 it is one past the last entry, which rules out gaps and overlaps.
  int next = 1;
  for (int g = 1; g <= 230; ++g) {
    const auto range = t.group_ranges[static_cast<std::size_t>(g - 1)];
    ASSERT_EQ(range[0], next) << "the ranges follow one another, group " << g;
    next = range[1] + 1;
  }
  EXPECT_EQ(next, pir::table_entries + 1);
}

}  // namespace
}  // namespace gquellin_test
