// The table of physically irreducible representations: the reader of
// PIR_data.txt into the packed table, the code table of matrix elements,
// the dump PIR_data2.txt, and the matrices of operators and irreps taken
// from the table.
#include "gquellin_pir.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_string_utilities.h"

namespace tlvr::gquellin::pir {

namespace {

namespace fio = tlvr::fortran_io;
namespace fs = std::filesystem;

constexpr double two_pi = 6.283185307179586;
// The position of a letter here is the row used in both centring tables below, so the three must
// keep the same order.
constexpr const char* centring_letters = "PABCFIR";

// Conventional translations to primitive ones, by centring letter (rows).
constexpr std::array<std::array<std::array<int, 3>, 3>, 7> centring_to_primitive{{
    {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}},
    {{{1, 0, 0}, {0, 1, 1}, {0, -1, 1}}},
    {{{1, 0, 1}, {0, 1, 0}, {-1, 0, 1}}},
    {{{1, 1, 0}, {-1, 1, 0}, {0, 0, 1}}},
    {{{-1, 1, 1}, {1, -1, 1}, {1, 1, -1}}},
    {{{0, 1, 1}, {1, 0, 1}, {1, 1, 0}}},
    {{{1, 0, 1}, {-1, 1, 1}, {0, -1, 1}}},
}};

// The primitive translations of each centring: a denominator and three
// numerator triples.
struct Primitive_Translations {
  // Divides all three numerators of each triple: the F triple {0, 1, 1} over 2 is the translation
  // (0, 1/2, 1/2).
  int denominator;
  std::array<std::array<int, 3>, 3> t;
};
// Rows follow centring_letters. A triple with a 2 over the denominator 2 is a whole cell edge, as
// {2, 0, 0} in the A row.
constexpr std::array<Primitive_Translations, 7> primitive_translations{{
    {1, {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}},
    {2, {{{2, 0, 0}, {0, 1, -1}, {0, 1, 1}}}},
    {2, {{{1, 0, -1}, {0, 2, 0}, {1, 0, 1}}}},
    {2, {{{1, -1, 0}, {1, 1, 0}, {0, 0, 2}}}},
    {2, {{{0, 1, 1}, {1, 0, 1}, {1, 1, 0}}}},
    {2, {{{-1, 1, 1}, {1, -1, 1}, {1, 1, -1}}}},
    {3, {{{2, 1, 1}, {-1, 1, 1}, {-1, -2, 1}}}},
}};

// Returns false so that a caller can report and leave in one statement. A later message replaces
// an earlier one.
bool fail(const std::string& message) {
  pir_error = true;
  pir_error_message = message;
  return false;
}

// Position (0 to 6) of the centring letter of an entry's symbol; -1 without one.
int centring_of(const Pir_Entry& e) {
  if (e.group_symbol.empty()) return -1;
  const char* p = std::strchr(centring_letters, e.group_symbol[0]);
  // strchr also finds the terminating null of the letters, so the test of *p keeps a symbol that
  // begins with a null character from counting as position 7. "Fm-3m" gives 4.
  return p && *p ? static_cast<int>(p - centring_letters) : -1;
}

// Entry numbers count from 1; this test has to come before a number is used as an index into the
// table.
bool valid_entry(int n) { return n >= 1 && n <= table_entries; }

// The k-vector of arm a of entry n with the free parameters given.
std::array<double, 3> arm_kvector(int n, int arm, const std::array<double, 3>& parameters) {
  const Pir_Table& t = table();
  // K counts from 1 through the 16 values of an arm. K(1) to K(3) over K(4) are the constant part;
  // three groups of four follow, from K(5), K(9) and K(13), each holding the coefficients of one
  // free parameter and their denominator. The values 1, 0, 1, 2 followed by zeros give (0.5, 0,
  // 0.5).
  auto K = [&](int k) { return t.kvector_value(n, arm, k); };
  std::array<double, 3> k{};
  for (int c = 0; c < 3; ++c) k[static_cast<std::size_t>(c)] = static_cast<double>(K(1 + c)) / K(4);
  if (!t.entry(n).fixed_k)
    for (int p = 0; p < 3; ++p) {
      const int denominator = K(8 + 4 * p);
      // A zero denominator marks a parameter this arm does not use; without the skip the division
      // below would spoil the vector.
      if (denominator == 0) continue;
      for (int c = 0; c < 3; ++c)
        k[static_cast<std::size_t>(c)] +=
            parameters[static_cast<std::size_t>(p)] * K(5 + 4 * p + c) / static_cast<double>(denominator);
    }
  return k;
}

// C = A B for the top-left d x d parts.
template <class T>
void product(const Square<T>& a, const Square<T>& b, Square<T>& c, int d) {
  // The result is built apart and moved into c at the end, so c may be the same object as a or b.
  // irrep_basis_transform relies on this when it multiplies into u.
  Square<T> r(c.nr);
  for (int i = 1; i <= d; ++i)
    for (int j = 1; j <= d; ++j) {
      T s{};
      for (int k = 1; k <= d; ++k) s += a(i, k) * b(k, j);
      r(i, j) = s;
    }
  c = std::move(r);
}

}  // namespace

// The reader and the dump of the table call this at their start. The matrix functions below do
// not, so the flag of an earlier failure stays set through them: go by their return value or call
// this first.
void init_err_pir() {
  pir_error = false;
  pir_error_message.clear();
}

// The index of a value is its one-byte code in matrix_codes. Zero stands at both 0 and 1: the
// search in pir_data_constant starts at 1, so a zero that was read is stored as 1, while 0 is what
// a cleared element holds. The irrational values are rounded to single precision, an error far
// below the tolerances of 1e-4 and 1e-6 used in comparisons.
const std::array<double, 18> pir_constants{
    0.0,
    0.0,
    1.0,
    -1.0,
    0.5,
    -0.5,
    0.25,
    -0.25,
    static_cast<double>(0.8660254037844386f),
    static_cast<double>(-0.8660254037844386f),
    static_cast<double>(0.7071067811865476f),
    static_cast<double>(-0.7071067811865476f),
    static_cast<double>(0.4330127018922193f),
    static_cast<double>(-0.4330127018922193f),
    static_cast<double>(0.6830127018922193f),
    static_cast<double>(-0.6830127018922193f),
    static_cast<double>(0.1830127018922193f),
    static_cast<double>(-0.1830127018922193f),
};

// The packed arrays get their full capacity here and do not grow afterwards; the reader checks
// each block of data against the capacity before storing it.
Pir_Table::Pir_Table()
    : entries(table_entries),
      operators(table_entries),
      kvector_data(kvector_capacity),
      operator_data(operator_capacity),
      matrix_codes(matrix_code_capacity) {}

// Empties the table in place and keeps its storage, so a reference from table() stays good across
// a new read.
void Pir_Table::clear() {
  for (auto& e : entries) {
    e.group_number = e.irrep_dim = e.n_kvectors = e.n_operators = e.kvector_start = 0;
    e.group_symbol.clear();
    e.irrep_label.clear();
    e.fixed_k = true;
  }
  for (auto& ops : operators) ops.fill(Pir_Operator{});
  std::fill(kvector_data.begin(), kvector_data.end(), 0);
  std::fill(operator_data.begin(), operator_data.end(), 0);
  std::fill(matrix_codes.begin(), matrix_codes.end(), 0);
  group_ranges = {};
}

// The one table shared by the reader, the dump and the matrix functions, built at the first call.
Pir_Table& table() {
  static Pir_Table the_table;
  return the_table;
}

// Mode 1 turns a code into its value and cannot fail, since a code beyond the list gives 0.0;
// callers in that mode may ignore the result. With another mode x is looked up and its code
// returned, or the call fails.
bool pir_data_constant(int mode, std::uint8_t& code, double& x) {
  if (mode == 1) {
    x = code < pir_constants.size() ? pir_constants[code] : 0.0;
    return true;
  }
  // Neighbouring constants lie more than 0.02 apart, so the tolerance cannot confuse two of them,
  // yet it accepts rounded input: 0.86603 differs from 0.8660254 by about 5e-6 and gets code 8.
  for (std::uint8_t k = 1; k <= 17; ++k)
    if (std::fabs(pir_constants[k] - x) < 1e-4) {
      code = k;
      return true;
    }
  return fail("Error in pir_data_constant: value of x not found.");
}

// The directory is joined to the file name as it stands, so it must end with a separator unless it
// is blank. The old table is cleared before the file is opened, and a refusal part way leaves the
// entries read up to then in the table; use the contents only after a true result.
bool Read_Pir_Table(const std::string& directory) {
  init_err_pir();
  Pir_Table& t = table();
  t.clear();
  const std::string file = text::cut_to(std::string(text::trimmed(directory)) + "PIR_data.txt", 256);
  std::error_code ec;
  int unit = -1;
  string_utilities::get_logunit(unit);
  if (!fs::is_regular_file(file, ec) || unit < 0 ||
      fio::open_unit(unit, file, fio::Open_Mode::read, fio::File_Status::old) != 0) {
    fio::init_err_fortran_io();
    return fail("The table of physically irreducible representations " + file + " cannot be opened");
  }
  // Closes the unit on every way out from here on, the refusals included. It is declared after the
  // open has succeeded, so a unit that failed to open is not closed.
  struct Closer {
    int unit;
    ~Closer() { fio::close_unit(unit); }
  } closer{unit};
  // Three heading lines come before the entries; Write_Pir_Table writes the same number.
  std::string skipped;
  for (int i = 0; i < 3; ++i)
    if (fio::read_record(unit, skipped) != 0) return true;  // no entries: an empty table

  // The next free places in the k-vector, operator and matrix arrays, counted from 0. The start
  // fields of entries and operators are stored counted from 1, hence the + 1 when they are set and
  // the - 1 where they are used.
  std::size_t kpos = 0, opos = 0, cpos = 0;
  for (;;) {
    int n = 0, group = 0, dim = 0, type = 0, arms = 0, nk = 0, nops = 0;
    std::string symbol, label;
    // The loop ends when no further entry header can be read, normally at the end of the file. The
    // fortran_io state that this failed read leaves is reset after the loop.
    if (fio::read_list(unit, n, group, symbol, label, dim, type, arms, nk, nops) != 0) break;
    // The message names the line last read.
    auto refuse = [&](const std::string& what) {
      fio::init_err_fortran_io();
      return fail("Error in " + file + ", line " + std::to_string(fio::record_number(unit)) + ", entry " +
                  std::to_string(n) + ": " + what);
    };
    if (!valid_entry(n)) return refuse("entry numbers run from 1 to " + std::to_string(table_entries));
    // An empty slot, as the dump writes for an entry never read.
    if (group == 0 && dim == 0 && nk == 0 && nops == 0) continue;
    // The header is checked in full before the entry is touched: the group number indexes
    // group_ranges, the operator count indexes the operators of the entry, and the dimension must
    // fit the work matrices of size max_dimension.
    if (group < 1 || group > 230) return refuse("space-group numbers run from 1 to 230");
    if (nops < 1 || nops > max_operators)
      return refuse("an entry has 1 to " + std::to_string(max_operators) + " operators");
    if (dim < 1 || dim > max_dimension)
      return refuse("irrep dimensions run from 1 to " + std::to_string(max_dimension));
    if (nk < 1) return refuse("an entry lists at least one k-vector");
    // Each k-vector takes 16 values, so the room for all of them is tested at once, before any is
    // stored.
    if (kpos + 16 * static_cast<std::size_t>(nk) > kvector_capacity)
      return refuse("more k-vector data than the " + std::to_string(kvector_capacity) + " values the table holds");
    Pir_Entry& e = t.entry(n);
    e.group_number = group;
    e.group_symbol = text::cut_to(symbol, 10);
    e.irrep_label = text::cut_to(label, 8);
    e.irrep_dim = dim;
    e.irrep_type = type;
    e.n_star_arms = arms;
    e.n_kvectors = nk;
    e.n_operators = nops;
    e.kvector_start = static_cast<int>(kpos) + 1;

    // Integers of one record that must fit a signed byte.
    auto read_bytes = [&](std::vector<int>& values, const char* what) {
      // The table keeps these numbers as signed bytes, and a wider one would change silently in
      // the cast: 200 would come back as -56. The whole record is checked before its first value
      // is stored.
      if (fio::read_list(unit, values) != 0) return refuse(std::string("a short or unreadable ") + what + " record");
      for (int v : values)
        if (v < -128 || v > 127) return refuse(std::string("a value of the ") + what + " record outside -128 to 127");
      return true;
    };
    std::vector<int> kv(16 * static_cast<std::size_t>(nk));
    if (!read_bytes(kv, "k-vector")) return false;
    // arm_kvector divides by K4 without a test of its own, so a zero has to be stopped here.
    for (int a = 0; a < nk; ++a)
      if (kv[static_cast<std::size_t>(16 * a + 3)] == 0) return refuse("a k-vector with the denominator K4 = 0");
    for (std::size_t i = 0; i < kv.size(); ++i) t.kvector_data[kpos + i] = static_cast<std::int8_t>(kv[i]);
    e.fixed_k = true;
    // These are the parameter coefficients of the first k-vector; the denominators at 8, 12 and 16
    // do not count. One coefficient other than zero makes k depend on the parameters, which also
    // decides whether translation records follow the operators.
    for (int k : {5, 6, 7, 9, 10, 11, 13, 14, 15})
      if (kv[static_cast<std::size_t>(k - 1)] != 0) e.fixed_k = false;
    kpos += kv.size();

    const std::size_t d2 = static_cast<std::size_t>(dim) * static_cast<std::size_t>(dim);
    for (int i = 1; i <= nops; ++i) {
      Pir_Operator& op = t.operators[static_cast<std::size_t>(n - 1)][static_cast<std::size_t>(i - 1)];
      if (opos + 16 > operator_capacity)
        return refuse("more operator data than the " + std::to_string(operator_capacity) + " values the table holds");
      std::vector<int> g(16);
      if (!read_bytes(g, "operator")) return false;
      op.operator_start = static_cast<int>(opos) + 1;
      for (std::size_t k = 0; k < 16; ++k) t.operator_data[opos + k] = static_cast<std::int8_t>(g[k]);
      opos += 16;
      // The record exists in the file only for entries whose k varies. The dump uses the same
      // condition; if the two differed, the reader would take matrix elements for a translation.
      if (!e.fixed_k) {
        std::vector<int> x(4);
        if (fio::read_list(unit, x) != 0) return refuse("a short or unreadable translation record");
        std::copy(x.begin(), x.end(), op.extra_translation.begin());
      }
      if (cpos + d2 > matrix_code_capacity)
        return refuse("more matrix elements than the " + std::to_string(matrix_code_capacity) +
                      " the table holds");
      std::vector<double> m(d2);
      if (fio::read_list(unit, m) != 0) return refuse("a short or unreadable matrix record");
      op.matrix_start = static_cast<int>(cpos) + 1;
      for (std::size_t k = 0; k < d2; ++k) {
        std::uint8_t code = 0;
        // An element that is none of the known constants ends the read with the message of
        // pir_data_constant, not one naming the line and entry.
        if (!pir_data_constant(2, code, m[k])) return false;
        t.matrix_codes[cpos + k] = code;
      }
      cpos += d2;
    }
    // First and last entry number read for the group, in file order. Entry numbers start at 1, so
    // 0 in the first place means none yet.
    auto& range = t.group_ranges[static_cast<std::size_t>(group - 1)];
    if (range[0] == 0) range[0] = n;
    range[1] = n;
  }
  fio::init_err_fortran_io();
  return true;
}

// Every element starts with a blank, which is where the dump may break a line. Values other than
// 0, 1 and -1 keep five decimals, enough for pir_data_constant to find the same code when the dump
// is read again.
std::string compact_matrix_text(const std::vector<double>& elements) {
  std::string text;
  for (double v : elements) {
    if (std::fabs(v) < 1e-4)
      text += " 0";
    else if (std::fabs(v - 1.0) < 1e-4)
      text += " 1";
    else if (std::fabs(v + 1.0) < 1e-4)
      text += " -1";
    else
      text += " " + std::string(text::stripped(fio::fmt("(F10.5)", v)));
  }
  return text;
}

// Writes into the current directory, in the record order Read_Pir_Table expects. Entries never
// read are written too, with zero counts, and the reader passes over those.
bool Write_Pir_Table() {
  init_err_pir();
  const Pir_Table& t = table();
  std::ofstream out("PIR_data2.txt", std::ios::binary | std::ios::trunc);
  if (!out) return fail("The file PIR_data2.txt cannot be written");
  out << "Physically Irreducible Representations of the 230 Crystallographic Space Groups\n"
      << "2011 Version\n"
      << "Compiled from the published tables of the physically irreducible representations\n";
  for (int n = 1; n <= table_entries; ++n) {
    const Pir_Entry& e = t.entry(n);
    // The quotes let a list-directed read take a symbol or label with blanks in it as one item.
    const std::string names = " \"" + text::pad_to(e.group_symbol, 10) + "\" \"" + text::pad_to(e.irrep_label, 8) + "\"";
    out << fio::fmt("(I5,I4,A,5I3)", n, e.group_number, names, e.irrep_dim, e.irrep_type, e.n_star_arms,
                    e.n_kvectors, e.n_operators)
        << '\n';
    std::vector<int> kv;
    for (int a = 1; a <= e.n_kvectors; ++a)
      for (int k = 1; k <= 16; ++k) kv.push_back(t.kvector_value(n, a, k));
    out << fio::fmt("(24I3)", kv) << '\n';
    const int d = e.irrep_dim;
    for (int i = 1; i <= e.n_operators; ++i) {
      const Pir_Operator& op = t.op(n, i);
      std::vector<int> g(16);
      for (std::size_t k = 0; k < 16; ++k)
        g[k] = t.operator_data[static_cast<std::size_t>(op.operator_start - 1) + k];
      out << fio::fmt("(20I4)", g) << '\n';
      if (!e.fixed_k) out << fio::fmt("(4I3)", op.extra_translation) << '\n';
      std::vector<double> m(static_cast<std::size_t>(d * d));
      for (std::size_t k = 0; k < m.size(); ++k) {
        // A copy is needed because pir_data_constant takes the code by reference and the table is
        // const here; mode 1 leaves it unchanged.
        std::uint8_t code = t.matrix_codes[static_cast<std::size_t>(op.matrix_start - 1) + k];
        pir_data_constant(1, code, m[k]);
      }
      const std::string text = compact_matrix_text(m);
      if (text.size() > dump_text_capacity)
        return fail("The matrix of entry " + std::to_string(n) + ", operator " + std::to_string(i) +
                    " needs more than " + std::to_string(dump_text_capacity) + " characters in PIR_data2.txt");
      if (text.size() <= 1) continue;
      // Lines of at most 80 characters, each cut before a blank.
      std::size_t start = 0;
      while (start < text.size()) {
        std::size_t cut = text.size();
        // Each line begins with a blank, so a blank found at start itself is no progress and the
        // cut falls back to 80 characters; without that test the loop would never end. A text of
        // 200 characters made of " 1" is cut at 80 and 160, giving lines of 80, 80 and 40.
        if (start + 80 < text.size()) {
          const std::size_t blank = text.rfind(' ', start + 80);
          cut = blank != std::string::npos && blank > start ? blank : start + 80;
        }
        out << text.substr(start, cut - start) << '\n';
        start = cut;
      }
    }
  }
  // Buffered text may reach the disk only at the close, so the state is tested after it; a test
  // before could miss a full disk.
  out.close();
  if (out.fail()) return fail("The file PIR_data2.txt cannot be written");
  return true;
}

// ---------------------------------------------------------------- rationals

void reduce_integer_vector(int n, int* v) {
  // The greatest common divisor cannot exceed the smallest nonzero magnitude, so the search runs
  // down from there and the first number that divides everything is the one wanted. (4, 6, 0, 8)
  // fails at 4 and 3, divides by 2 and becomes (2, 3, 0, 4). A vector of zeros stays as it is, and
  // signs are kept.
  int smallest = 0;
  for (int i = 0; i < n; ++i)
    if (v[i] != 0 && (smallest == 0 || std::abs(v[i]) < smallest)) smallest = std::abs(v[i]);
  for (int q = smallest; q >= 2; --q) {
    bool divides = true;
    for (int i = 0; i < n && divides; ++i) divides = v[i] % q == 0;
    if (!divides) continue;
    for (int i = 0; i < n; ++i) v[i] /= q;
    return;
  }
}

// Element 3 is the common denominator of the other three. (1, 0, 0, 2) plus (1, 0, 1, 3) gives (5,
// 0, 2, 6). The sum is built in a local, so c may be a or b.
void rational_vector_add(const Rational4& a, const Rational4& b, Rational4& c) {
  Rational4 r{};
  for (int i = 0; i < 3; ++i) r[static_cast<std::size_t>(i)] = a[static_cast<std::size_t>(i)] * b[3] + b[static_cast<std::size_t>(i)] * a[3];
  r[3] = a[3] * b[3];
  reduce_integer_vector(4, r.data());
  c = r;
}

void rational_vector_subtract(const Rational4& a, const Rational4& b, Rational4& c) {
  Rational4 r{};
  for (int i = 0; i < 3; ++i) r[static_cast<std::size_t>(i)] = a[static_cast<std::size_t>(i)] * b[3] - b[static_cast<std::size_t>(i)] * a[3];
  r[3] = a[3] * b[3];
  reduce_integer_vector(4, r.data());
  c = r;
}

// The matrix is of whole numbers, so the denominator carries over and only the reduction can
// change it: (1, 1, 0, 2) under the C row of centring_to_primitive becomes (2, 0, 0, 2), then (1,
// 0, 0, 1).
void rational_vector_transform(const std::array<std::array<int, 3>, 3>& r, const Rational4& a, Rational4& c) {
  Rational4 out{};
  for (std::size_t i = 0; i < 3; ++i)
    for (std::size_t j = 0; j < 3; ++j) out[i] += r[i][j] * a[j];
  out[3] = a[3];
  reduce_integer_vector(4, out.data());
  c = out;
}

// Element [3][3] is the denominator of the whole 4 x 4 matrix, so dividing all 16 elements by a
// common factor leaves the operator the same. A shift of 1/2, held as a diagonal of 2 with a 1 in
// the last column, times itself gives a diagonal of 4 with a 4, reduced to a shift of 1. Without
// the reduction the numbers would grow with each product.
void operator_product(const Operator4& a, const Operator4& b, Operator4& c) {
  Operator4 r{};
  for (std::size_t i = 0; i < 4; ++i)
    for (std::size_t j = 0; j < 4; ++j)
      for (std::size_t k = 0; k < 4; ++k) r[i][j] += a[i][k] * b[k][j];
  reduce_integer_vector(16, &r[0][0]);
  c = r;
}

// ---------------------------------------------------------------- matrices

bool pir_data_unpack_operatormatrix(int irnumber, int opnumber, Operator4& g) {
  if (!valid_entry(irnumber)) return fail("Error in pir_data_unpack_operatormatrix: invalid value of irnumber");
  const Pir_Table& t = table();
  if (opnumber < 1 || opnumber > t.entry(irnumber).n_operators)
    return fail("Error in pir_data_unpack_operatormatrix: invalid value of opnumber");
  // The 16 values lie row by row, with the translation numerators in the last column and the
  // denominator last.
  const std::size_t start = static_cast<std::size_t>(t.op(irnumber, opnumber).operator_start - 1);
  for (std::size_t i = 0; i < 4; ++i)
    for (std::size_t j = 0; j < 4; ++j) g[i][j] = t.operator_data[start + 4 * i + j];
  return true;
}

bool irr_data_unpack_irmatrix_pointoperator(int irnumber, int opnumber, Real_Matrix& matrix) {
  if (!valid_entry(irnumber))
    return fail("Error in irr_data_unpack_irmatrix_pointoperator: invalid value of irnumber");
  const Pir_Table& t = table();
  const Pir_Entry& e = t.entry(irnumber);
  if (opnumber < 1 || opnumber > e.n_operators)
    return fail("Error in irr_data_unpack_irmatrix_pointoperator: invalid value of opnumber");
  if (e.irrep_dim > matrix.nr) return fail("Error in irr_data_unpack_irmatrix_pointoperator: invalid value of nr");
  // Elements are packed row by row without gaps, so one running index serves both loops. Only the
  // top-left block of the irrep's dimension is written; the rest of the caller's matrix stays as
  // it was.
  std::size_t code = static_cast<std::size_t>(t.op(irnumber, opnumber).matrix_start - 1);
  for (int i = 1; i <= e.irrep_dim; ++i)
    for (int j = 1; j <= e.irrep_dim; ++j) {
      std::uint8_t c = t.matrix_codes[code++];
      pir_data_constant(1, c, matrix(i, j));
    }
  return true;
}

bool pir_data_get_irmatrix_translation(int irnumber, const std::array<double, 3>& parameters,
                                       const Rational4& tvector, Real_Matrix& matrix) {
  if (!valid_entry(irnumber))
    return fail("Error in pir_data_get_irmatrix_translation: invalid value of irnumber");
  if (tvector[3] == 0) return fail("Error in pir_data_get_irmatrix_translation: invalid value of tvector(4)");
  const Pir_Entry& e = table().entry(irnumber);
  const int d = e.irrep_dim;
  if (d > matrix.nr) return fail("Error in pir_data_get_irmatrix_translation: invalid value of nr");
  matrix.zero();
  const std::array<double, 3> t{static_cast<double>(tvector[0]) / tvector[3], static_cast<double>(tvector[1]) / tvector[3],
                                static_cast<double>(tvector[2]) / tvector[3]};
  const int m = e.n_kvectors;
  // An entry that was never read lists no k-vector; it yields the zero matrix and avoids the
  // division by m below.
  if (m < 1) return true;
  // Each arm owns a diagonal block of b rows, split into halves of h. Dimension 6 with 3 arms
  // gives b = 2 and h = 1, so the blocks cover rows 1-2, 3-4 and 5-6.
  const int b = d / m, h = b / 2;
  for (int a = 1; a <= m; ++a) {
    const int s = (a - 1) * b;
    const auto k = arm_kvector(irnumber, a, parameters);
    const double phi = two_pi * (k[0] * t[0] + k[1] * t[1] + k[2] * t[2]);
    for (int j = 1; j <= b; ++j) matrix(s + j, s + j) = std::cos(phi);
    // The two halves of a block are coupled as a rotation by phi; a sine that is only rounding
    // noise is left as an exact zero. For k = (1/2, 0, 0) and t = (1, 0, 0) phi is pi and the
    // block is minus the identity. With b = 1 there are no halves and the cosine alone remains.
    if (std::fabs(std::sin(phi)) > 1e-6)
      for (int i = 1; i <= h; ++i) {
        matrix(s + i, s + h + i) = std::sin(phi);
        matrix(s + h + i, s + i) = -std::sin(phi);
      }
  }
  return true;
}

// Splits g into a table operator with the same rotation and a remaining translation, then
// multiplies their matrices. The caller's matrix is not written until every check has passed.
bool pir_data_get_irmatrix(int irnumber, const std::array<double, 3>& parameters, const Operator4& g,
                           Real_Matrix& matrix) {
  if (!valid_entry(irnumber)) return fail("Error in pir_data_unpack_operatormatrix: invalid value of irnumber");
  const Pir_Entry& e = table().entry(irnumber);
  const int c = centring_of(e);
  if (c < 0) return fail("Error in pir_data_get_irmatrix: centering type not found");
  if (g[3][3] == 0) return fail("Error in pir_data_get_irmatrix: operator not found");
  int found = 0;
  Operator4 m{};
  for (int op = 1; op <= e.n_operators && found == 0; ++op) {
    if (!pir_data_unpack_operatormatrix(irnumber, op, m)) return false;
    if (m[3][3] == 0) continue;
    bool same = true;
    // Dividing by [3][3] takes out the scale, so an operator held over the denominator 2 matches
    // the same one held over 1.
    for (std::size_t i = 0; i < 3 && same; ++i)
      for (std::size_t j = 0; j < 3 && same; ++j) same = g[i][j] / g[3][3] == m[i][j] / m[3][3];
    if (same) found = op;
  }
  if (found == 0) return fail("Error in pir_data_get_irmatrix: operator not found");
  Rational4 t{};
  // The translation of g minus that of the table operator, over the product of both denominators:
  // 3/2 minus 1/2 is 4/4, reduced to 1/1.
  for (std::size_t i = 0; i < 3; ++i) t[i] = g[i][3] * m[3][3] - m[i][3] * g[3][3];
  t[3] = m[3][3] * g[3][3];
  reduce_integer_vector(4, t.data());
  Rational4 p{};
  rational_vector_transform(centring_to_primitive[static_cast<std::size_t>(c)], t, p);
  // A lattice translation has whole components in the primitive basis, so its reduced denominator
  // is 1. (1/2, 1/2, 0) passes for a C lattice as (1, 0, 0), while (1/2, 0, 0) keeps the
  // denominator 2 in a P lattice and is refused.
  if (p[3] != 1) return fail("Error in pir_data_get_irmatrix: translational part of operator is invalid");
  if (!e.fixed_k) {
    const auto& x = table().op(irnumber, found).extra_translation;
    // Adds the operator's extra translation as fractions. It comes after the lattice test, which
    // applies to the difference alone, and t[3] may change only after the loop, which still needs
    // the old denominator.
    for (std::size_t i = 0; i < 3; ++i) t[i] = x[i] * t[3] + t[i] * x[3];
    t[3] = t[3] * x[3];
    reduce_integer_vector(4, t.data());
  }
  Real_Matrix translation(max_dimension), point(max_dimension);
  if (!pir_data_get_irmatrix_translation(irnumber, parameters, t, translation)) return false;
  if (!irr_data_unpack_irmatrix_pointoperator(irnumber, found, point)) return false;
  const int d = e.irrep_dim;
  if (d > matrix.nr) return fail("Error in pir_data_get_irmatrix: invalid value of nr");
  Real_Matrix result(max_dimension);
  // The translation stands on the left because t was taken as what is added after the table
  // operator has acted; in the other order t would first have to be turned by the rotation.
  product(translation, point, result, d);
  matrix.zero();
  for (int i = 1; i <= d; ++i)
    for (int j = 1; j <= d; ++j) matrix(i, j) = result(i, j);
  return true;
}

bool pir_data_test_multiplication_table(int irnumber) {
  if (!valid_entry(irnumber)) return fail("Error in pir_data_unpack_operatormatrix: invalid value of irnumber");
  const Pir_Entry& e = table().entry(irnumber);
  std::vector<Operator4> members;
  for (int op = 1; op <= e.n_operators; ++op) {
    Operator4 g{};
    if (!pir_data_unpack_operatormatrix(irnumber, op, g)) return false;
    members.push_back(g);
  }
  const int c = centring_of(e);
  if (c < 0) return fail("Error in pir_data_get_test_multiplication_table:centering type not found");
  const Primitive_Translations& pt = primitive_translations[static_cast<std::size_t>(c)];
  for (std::size_t k = 0; k < 3; ++k) {
    Operator4 g{};
    for (std::size_t i = 0; i < 4; ++i) g[i][i] = pt.denominator;
    for (std::size_t i = 0; i < 3; ++i) g[i][3] = pt.t[k][i];
    reduce_integer_vector(16, &g[0][0]);
    members.push_back(g);
  }
  // Values for the free parameters of k; an entry with a fixed k ignores them.
  const std::array<double, 3> parameters{static_cast<double>(0.11f), static_cast<double>(0.12f),
                                         static_cast<double>(0.13f)};
  std::vector<Real_Matrix> irreps;
  for (const auto& g : members) {
    Real_Matrix m(max_dimension);
    if (!pir_data_get_irmatrix(irnumber, parameters, g, m)) return false;
    irreps.push_back(std::move(m));
  }
  const int d = e.irrep_dim;
  // Each ordered pair is tested, since the products need not commute: 8 operators and 3
  // translations make 121 pairs. The matrix of the product operator is looked up afresh and
  // compared with the product of the two matrices; the first difference ends the test.
  for (std::size_t i = 0; i < members.size(); ++i)
    for (std::size_t j = 0; j < members.size(); ++j) {
      Operator4 g{};
      operator_product(members[i], members[j], g);
      Real_Matrix of_product(max_dimension), product_of(max_dimension);
      if (!pir_data_get_irmatrix(irnumber, parameters, g, of_product)) return false;
      product(irreps[i], irreps[j], product_of, d);
      for (int r = 1; r <= d; ++r)
        for (int s = 1; s <= d; ++s)
          if (std::fabs(of_product(r, s) - product_of(r, s)) > 1e-6)
            return fail(
                "Error in pir_data_test_multiplication_table: IR matrices do not have the same multiplication table "
                "as the operators");
    }
  return true;
}

bool irrep_basis_transform(int irnumber, Complex_Matrix& u, Complex_Matrix& u_inverse) {
  if (!valid_entry(irnumber)) return fail("Error in irrep_basis_transform: invalid value of irnumber");
  const Pir_Entry& e = table().entry(irnumber);
  const int d = e.irrep_dim, m = e.n_kvectors;
  if (d > u.nr || d > u_inverse.nr) return fail("Error in irrep_basis_transform: invalid value of nr");
  if (m < 1) return fail("Error in irrep_basis_transform: the entry lists no k-vector");
  const int b = d / m, h = b / 2;
  const bool doubled = e.n_kvectors != e.n_star_arms;
  using C = std::complex<double>;
  u.zero();
  if (!doubled || e.irrep_type == 1) {
    for (int i = 1; i <= d; ++i) u(i, i) = 1.0;
  } else {
    // A permutation that exchanges the second and fourth quarters of each arm's block; with b = 4
    // it swaps basis vectors 2 and 4.
    constexpr std::array<std::array<int, 4>, 4> q{{{1, 0, 0, 0}, {0, 0, 0, 1}, {0, 0, 1, 0}, {0, 1, 0, 0}}};
    const int quarter = b / 4;
    for (int a = 1; a <= m; ++a) {
      const int s = (a - 1) * b;
      for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
          if (q[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] != 0)
            for (int l = 1; l <= quarter; ++l) u(s + r * quarter + l, s + c * quarter + l) = 1.0;
    }
  }
  if (doubled || e.irrep_type != 1) {
    // Per arm, w combines the two halves as (1, -i) and (1, i) over the square root of 2. On the
    // rotation blocks of pir_data_get_irmatrix_translation this gives exp(i phi) in the first half
    // and exp(-i phi) in the second. It multiplies from the left, so it acts after the permutation
    // already in u.
    Complex_Matrix w(u.nr);
    const double r = 1.0 / std::sqrt(2.0);
    for (int a = 1; a <= m; ++a) {
      const int s = (a - 1) * b;
      for (int l = 1; l <= h; ++l) {
        w(s + l, s + l) = r;
        w(s + l, s + h + l) = C(0.0, -r);
        w(s + h + l, s + l) = r;
        w(s + h + l, s + h + l) = C(0.0, r);
      }
    }
    product(w, u, u, d);
    if (e.irrep_type != 1) {
      Complex_Matrix v(u.nr);
      // The half blocks in their new order, odd ones first: for two arms 1, 3, 2, 4. The first
      // halves of all arms then stand together, followed by the second halves.
      std::vector<int> p;
      for (int k = 1; k <= 2 * m - 1; k += 2) p.push_back(k);
      for (int k = 2; k <= 2 * m; k += 2) p.push_back(k);
      for (int qq = 1; qq <= 2 * m; ++qq)
        for (int j = 1; j <= h; ++j) {
          const int row = (qq - 1) * h + j, column = (p[static_cast<std::size_t>(qq - 1)] - 1) * h + j;
          if (row <= d && column <= d) v(row, column) = 1.0;
        }
      product(v, u, u, d);
    }
  }
  // The conjugate transpose is the inverse only while u is unitary, so a factor added above must
  // be unitary too.
  u_inverse.zero();
  for (int i = 1; i <= d; ++i)
    for (int j = 1; j <= d; ++j) u_inverse(i, j) = std::conj(u(j, i));
  return true;
}

}  // namespace tlvr::gquellin::pir
