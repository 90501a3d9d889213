// Binary records: the bytes of each kind of field, one description read back
// the way it was written, and the reader's stop at the first damaged field.
#include <gtest/gtest.h>

#include <array>
#include <sstream>
#include <string>
#include <vector>

#include "tlvr_binary_records.h"

namespace br = tlvr::binary_records;

namespace {

// One member for each kind of field the records know. The defaults matter: a field the reader
// never reached still shows them.
struct Sample {
  int number = 0;
  float real = 0.0f;
  bool flag = false;
  char letter = ' ';
  std::string name;
  std::array<std::array<int, 3>, 3> matrix{};
  int count = 0;
  std::vector<float> values;
};

// The single description both directions run through: S is const Sample for the writer and Sample
// for the reader. The field order here is the byte order the tests below count on.
template <class Io, class S>
void sample_fields(Io& io, S& s) {
  io.fields(s.number, s.real, s.flag, s.letter, br::fixed_text(s.name, 6), br::by_columns(s.matrix),
            br::counted(s.count, 4));
  // Must follow the count, which the reader needs to size the list. For the writer this does
  // nothing.
  io.size_to(s.values, s.count);
  // The good() test stops the loop once the reader has failed; without it, element() could index a
  // list that was never sized.
  for (int k = 0; k < s.count && io.good(); ++k) io.fields(io.element(s.values, k));
}

Sample sample() {
  Sample s;
  s.number = -2;
  s.real = 1.5f;
  s.flag = true;
  s.letter = 'R';
  s.name = "Fe1";
  s.matrix = {{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}};
  s.count = 2;
  s.values = {0.25f, -1.0f};
  return s;
}

std::string written(const Sample& s) {
  std::ostringstream out(std::ios::binary);
  br::Record_Writer writer(out);
  sample_fields(writer, s);
  return out.str();
}

// The name starts as "unread", so a caller can tell a name that was read from one left alone after
// a failure.
Sample read_back(const std::string& bytes, bool& ok) {
  std::istringstream in(bytes, std::ios::binary);
  br::Record_Reader reader(in);
  Sample s;
  s.name = "unread";
  sample_fields(reader, s);
  ok = reader.good();
  return s;
}

// Four bytes in file order, lowest first, built as an explicit list so that zero bytes do not end
// the string.
std::string word(unsigned a, unsigned b, unsigned c, unsigned d) {
  return {static_cast<char>(a), static_cast<char>(b), static_cast<char>(c), static_cast<char>(d)};
}

TEST(BinaryRecords, BytesOfEachKindOfField) {
  const std::string b = written(sample());
  // Number, real, logical, letter, six-byte text, nine matrix elements, count and two reals: 67
  // bytes, with no padding between them.
  ASSERT_EQ(b.size(), 4u + 4 + 4 + 1 + 6 + 36 + 4 + 8);
  EXPECT_EQ(b.substr(0, 4), word(0xFE, 0xFF, 0xFF, 0xFF));  // -2, little-endian
  EXPECT_EQ(b.substr(4, 4), word(0x00, 0x00, 0xC0, 0x3F));  // 1.5f
  EXPECT_EQ(b.substr(8, 4), word(0xFF, 0xFF, 0xFF, 0xFF));  // true
  EXPECT_EQ(b[12], 'R');
  EXPECT_EQ(b.substr(13, 6), "Fe1   ");
  // The matrix column by column: 1 4 7 2 5 8 3 6 9.
  const int columns[9] = {1, 4, 7, 2, 5, 8, 3, 6, 9};
  // The matrix starts at 4 + 4 + 4 + 1 + 6 = 19 and takes 36 bytes, which puts the count at 55.
  for (int k = 0; k < 9; ++k) EXPECT_EQ(b.substr(19 + 4 * k, 4), word(columns[k], 0, 0, 0)) << k;
  EXPECT_EQ(b.substr(55, 4), word(2, 0, 0, 0));
  Sample off = sample();
  off.flag = false;
  EXPECT_EQ(written(off).substr(8, 4), std::string(4, '\0'));
}

TEST(BinaryRecords, OneDescriptionReadsBackWhatItWrote) {
  bool ok = false;
  const Sample back = read_back(written(sample()), ok);
  ASSERT_TRUE(ok);
  EXPECT_EQ(back.number, -2);
  EXPECT_EQ(back.real, 1.5f);
  EXPECT_TRUE(back.flag);
  EXPECT_EQ(back.letter, 'R');
  EXPECT_EQ(back.name, "Fe1");  // trailing blanks dropped
  EXPECT_EQ(back.matrix, sample().matrix);
  EXPECT_EQ(back.values, sample().values);
  // A list shorter than its count is written with blank elements to the count.
  Sample short_list = sample();
  // The count stays 2 while the list holds one value, so the writer supplies 0.0f for the second.
  short_list.values.resize(1);
  const Sample padded = read_back(written(short_list), ok);
  ASSERT_TRUE(ok);
  EXPECT_EQ(padded.values, (std::vector<float>{0.25f, 0.0f}));
}

TEST(BinaryRecords, ReaderStopsAtTheFirstDamagedField) {
  const std::string good = written(sample());
  // Byte 8 is the first of the logical: the word becomes FF FF FF 01 in some order, neither of the
  // two accepted patterns.
  std::string not_a_logical = good;
  not_a_logical[8] = '\x01';
  std::string count_too_large = good;
  // 5 is one above the bound of 4 given to counted().
  count_too_large[55] = '\x05';
  std::string negative_count = good;
  negative_count.replace(55, 4, word(0xFF, 0xFF, 0xFF, 0xFF));
  struct Case {
    const char* what;
    std::string bytes;
    bool number_read, name_read;
  } cases[] = {
      {"empty", "", false, false},
      {"cut inside the first integer", good.substr(0, 3), false, false},
      {"logical neither true nor false", not_a_logical, true, false},
      {"cut inside the text", good.substr(0, 15), true, false},
      {"count beyond its bound", count_too_large, true, true},
      {"negative count", negative_count, true, true},
      {"cut inside the list", good.substr(0, good.size() - 1), true, true},
  };
  // A refused count leaves back.count at 0 and the list empty. The input cut inside the list has
  // already sized it to 2, hence the bounds on count and size rather than exact values.
  for (const Case& c : cases) {
    bool ok = true;
    const Sample back = read_back(c.bytes, ok);
    EXPECT_FALSE(ok) << c.what;
    EXPECT_EQ(back.number, c.number_read ? -2 : 0) << c.what;
    EXPECT_EQ(back.name, c.name_read ? "Fe1" : "unread") << c.what;
    EXPECT_LE(back.count, 4) << c.what;
    EXPECT_LE(back.values.size(), 2u) << c.what;
  }
}

}  // namespace
