// Binary atom-list block: layout byte by byte, round trips and damaged blocks.
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>

#include "little_endian_words.h"
#include "tlvr_atom_lists.h"

namespace al = tlvr::atom_lists;
using tlvr::test_support::int_at;
using tlvr::test_support::put_word_at;
using tlvr::test_support::real_at;
using tlvr::test_support::word_at;

namespace {

// The first atom gets a distinct value in nearly each field it sets, so two swapped fields would
// show up in the block. Its label is exactly 20 characters long and fills the text field with no
// padding. The second atom sets only a few fields and so shows what the defaults look like.
al::Structure_Atom_List_Type sample_list() {
  al::Structure_Atom_List_Type list;
  al::Allocate_Atom_List(2, list);
  al::Structure_Atom_Type& a = list.atom[0];
  a.label = "Fe1_long_label_20chr";
  a.chem_symbol = "Fe";
  a.scatterer_symbol = "FE+3";
  a.wyckoff = "4c";
  a.active = true;
  a.z = 26;
  a.mult = 4;
  a.x = {0.125f, -0.25f, 0.875f};
  a.x_std = {1e-4f, 2e-4f, 3e-4f};
  a.x_mult = {1, 1, -1};
  a.x_code = {11, 21, -31};
  a.occ = 0.5f;
  a.occ_code = 41;
  a.biso = 0.37f;
  a.aniso_kind = "u_ij";
  a.thermal_kind = "aniso";
  a.u = {0.01f, 0.02f, 0.03f, 0.001f, -0.002f, 0.003f};
  a.u_code = {1, 2, 3, 4, 5, 6};
  a.ueq = 0.02f;
  a.charge = 3;
  a.moment = 4.5f;
  a.aux_index = {1, 2, 3, 4, 5};
  a.aux_count = 2;
  a.aux_values[9] = -9.5f;
  a.info = "from a keyword line";
  al::Structure_Atom_Type& b = list.atom[1];
  b.label = "O2";
  b.chem_symbol = "O";
  b.active = false;
  b.x = {0.5f, 0.5f, 0.5f};
  return list;
}

// The stream is opened in binary mode and its whole content returned, so the tests can index the
// block by byte offset from 0.
std::string saved(const al::Structure_Atom_List_Type& list) {
  std::ostringstream out(std::ios::binary);
  al::Save_Atom_List_Binary(list, out);
  return out.str();
}

TEST(AtomListBinary, LayoutOfTheBlock) {
  const std::string bytes = saved(sample_list());
  // A four-byte count is followed by fixed records of 339 bytes, so two atoms give 4 + 678 = 682
  // bytes.
  ASSERT_EQ(bytes.size(), 4u + 2u * 339u);
  EXPECT_EQ(word_at(bytes, 0), 2u);  // the count, little-endian
  // Offsets below are relative to the start of a record: the first begins after the count at 4,
  // the second at 343.
  const std::size_t a1 = 4, a2 = 4 + 339;
  EXPECT_EQ(bytes.substr(a1, 20), "Fe1_long_label_20chr");
  EXPECT_EQ(bytes.substr(a1 + 20, 2), "Fe");
  EXPECT_EQ(bytes.substr(a1 + 22, 4), "FE+3");
  EXPECT_EQ(word_at(bytes, a1 + 26), 0xFFFFFFFFu);  // active true
  EXPECT_EQ(word_at(bytes, a1 + 30), 26u);          // z
  EXPECT_EQ(word_at(bytes, a1 + 34), 4u);           // mult
  EXPECT_EQ(real_at(bytes, a1 + 42), -0.25f);     // x(2)
  EXPECT_EQ(int_at(bytes, a1 + 82), -31);          // x_code(3)
  EXPECT_EQ(bytes.substr(a1 + 118, 4), "u_ij");
  EXPECT_EQ(bytes.substr(a1 + 122, 5), "aniso");
  EXPECT_EQ(word_at(bytes, a1 + 255), 2u);  // aux_count
  EXPECT_EQ(bytes.substr(a1 + 299, 40), "from a keyword line                     ");
  // The second atom: blank-padded texts, active false as four zero bytes.
  EXPECT_EQ(bytes.substr(a2, 20), "O2                  ");
  EXPECT_EQ(bytes.substr(a2 + 20, 2), "O ");
  EXPECT_EQ(word_at(bytes, a2 + 26), 0u);
  EXPECT_EQ(bytes.substr(a2 + 299, 40), "None                                    ");
}

TEST(AtomListBinary, RoundTripGivesBackEveryFieldAndTheSameBytes) {
  const al::Structure_Atom_List_Type list = sample_list();
  const std::string bytes = saved(list);
  std::istringstream in(bytes, std::ios::binary);
  al::Structure_Atom_List_Type back;
  al::Allocate_Atom_List(5, back);  // replaced by the loaded records
  bool ok = false;
  al::Load_Atom_List_Binary(back, in, ok);
  ASSERT_TRUE(ok);
  ASSERT_EQ(back.natoms, 2);
  ASSERT_EQ(back.atom.size(), 2u);
  // The block carries no Wyckoff letter, so the 4c of the first atom comes back as a single dot,
  // while the other fields must compare equal.
  al::Structure_Atom_List_Type expected = list;
  expected.atom[0].wyckoff = ".";  // not part of the block
  EXPECT_EQ(back, expected);
  // Saving the loaded list again also catches differences that the comparison of lists would not
  // show, such as padding.
  EXPECT_EQ(saved(back), bytes);
}

TEST(AtomListBinary, EmptyListIsOneZeroCount) {
  al::Structure_Atom_List_Type empty;
  const std::string bytes = saved(empty);
  EXPECT_EQ(bytes, std::string(4, '\0'));
  std::istringstream in(bytes, std::ios::binary);
  al::Structure_Atom_List_Type back;
  bool ok = false;
  al::Load_Atom_List_Binary(back, in, ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ(back.natoms, 0);
}

TEST(AtomListBinary, DamagedBlocksGiveAnError) {
  const std::string good = saved(sample_list());
  // Each call works on its own copy of the good block and changes only the count, leaving two
  // whole records behind it.
  auto with_count = [&](std::uint32_t n) {
    std::string b = good;
    put_word_at(b, 0, n);
    return b;
  };
  std::string not_a_logical = good;
  // Byte 4 + 339 + 26 = 369 is the low byte of a zero word, which now reads as 1, while true is
  // stored as 0xFFFFFFFF.
  not_a_logical[4 + 339 + 26] = '\x01';  // active of the second atom: neither true nor false
  struct Case {
    const char* what;
    std::string bytes;
  };
  // The truncated count is built with an explicit length, because a plain literal would end at its
  // zero byte. A count of 3 would need 4 + 3 * 339 = 1021 bytes where 682 exist, and 0xFFFFFFFE is
  // -2 as a signed word.
  const Case cases[] = {
      {"no count", std::string("\x02\x00", 2)},
      {"last record cut short", good.substr(0, good.size() - 1)},
      {"count larger than the records", with_count(3)},
      {"huge count", with_count(0x7FFFFFFFu)},
      {"negative count", with_count(0xFFFFFFFEu)},
      {"logical neither true nor false", not_a_logical},
  };
  for (const Case& c : cases) {
    std::istringstream in(c.bytes, std::ios::binary);
    al::Structure_Atom_List_Type back;
    // The error flag and text are shared by the whole module, so they are cleared before each
    // load; otherwise a case could pass on the error of the one before.
    al::init_err_atom_lists();
    // Starting from true proves that the loader itself reports the failure.
    bool ok = true;
    al::Load_Atom_List_Binary(back, in, ok);
    EXPECT_FALSE(ok) << c.what;
    EXPECT_TRUE(al::err_atom_lists) << c.what;
    EXPECT_NE(al::err_atom_lists_text.find("atom"), std::string::npos) << c.what;
    // Whatever the count claims, the list may not grow beyond the two records that are really
    // there.
    EXPECT_LE(back.atom.size(), 2u) << c.what;
  }
  // Leaves no error behind for tests that run later in the same process.
  al::init_err_atom_lists();
}

}  // namespace
