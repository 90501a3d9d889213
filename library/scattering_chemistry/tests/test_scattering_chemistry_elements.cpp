// Chemical table of the elements and the lookups by symbol and label.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "tlvr_fixed_text.h"
#include "tlvr_one_based.h"
#include "tlvr_scattering_chemistry.h"

namespace sc = tlvr::scattering_chemistry;

namespace {

// Numbers count from 1. Up to 103 they are the atomic numbers; rows 106 to 108 are boron-11, the
// zero scatterer and deuterium, with atomic numbers 5, 1 and 1.
const sc::Element_Row_Type& row(int n) { return tlvr::at1(sc::element_table, n); }

// A linear scan that compares the stored two-character symbol exactly, so the caller must pad: "D
// " is found, "D" is not. It does not fill the table, and its 0 for not found must not be handed
// to row().
int row_of_symbol(const std::string& symbol) {
  for (int n = 1; n <= static_cast<int>(sc::element_table.size()); ++n)
    if (row(n).symbol == symbol) return n;
  return 0;
}

TEST(ElementTable, FillBuildsRowsOfFixedWidthInAtomicNumberOrder) {
  sc::free_element_table();
  EXPECT_TRUE(sc::element_table.empty());
  sc::fill_element_table();
  ASSERT_EQ(sc::element_table.size(), 108u);
  // The check stops at 103 because the rows behind it include ones out of sequence, such as row
  // 106 with atomic number 5.
  for (int n = 1; n <= 103; ++n) EXPECT_EQ(row(n).atomic_number, n) << row(n).symbol;
  std::set<std::string> symbols;
  for (const auto& r : sc::element_table) {
    // Symbols and names are padded with blanks to fixed widths, which is why the literals below
    // carry trailing blanks: "Boron-11" needs four to reach twelve characters.
    EXPECT_EQ(r.symbol.size(), 2u);
    EXPECT_EQ(r.name.size(), 12u);
    symbols.insert(r.symbol);
  }
  EXPECT_EQ(symbols.size(), 108u) << "symbols are the keys and must be unique";
  EXPECT_EQ(row(1).symbol, "H ");
  EXPECT_EQ(row(26).symbol, "FE");
  EXPECT_EQ(row(59).name, "Praseodymium");
  EXPECT_EQ(row(107).name, "Zero-scatter");
  EXPECT_EQ(row(106).name, "Boron-11    ");
  // Rows 104 and 105 have blank names but still carry a weight, so a blank name does not mark an
  // unused row.
  EXPECT_EQ(row(104).name, std::string(12, ' '));
  EXPECT_EQ(row(105).name, std::string(12, ' '));
  EXPECT_EQ(row(104).atomic_weight, 261.0f);
  EXPECT_EQ(row(105).atomic_weight, 262.0f);
  EXPECT_EQ(row(104).oxidation_states, (std::array<int, 5>{4, 0, 0, 0, 0}));
}

TEST(ElementTable, TellingRowsHoldTheTabulatedValues) {
  struct Case {
    int row;
    const char* symbol;
    int z;
    float weight, covalent, vdw, volume, fermi, incoherent, absorption;
  };
  // The comparisons below are exact, so a table cell must hold the very float that the literal
  // here converts to. Rows 106 to 108 show that the row number and the atomic number are separate
  // fields.
  const Case cases[] = {
      {1, "H ", 1, 1.00797f, 0.32f, 1.33f, 14.1f, -0.3739f, 80.26f, 0.3326f},
      {2, "HE", 2, 4.0026f, 0.93f, 1.5f, 31.8f, 0.326f, 0.0f, 0.00747f},
      {6, "C ", 6, 12.011f, 0.77f, 1.7f, 5.3f, 0.6646f, 0.001f, 0.0035f},
      {8, "O ", 8, 15.9994f, 0.73f, 1.5f, 14.0f, 0.5803f, 0.0f, 0.00019f},
      {23, "V ", 23, 50.9414f, 1.32f, 2.43f, 8.3f, -0.0382f, 5.08f, 5.08f},
      {26, "FE", 26, 55.847f, 1.17f, 2.44f, 7.1f, 0.945f, 0.4f, 2.56f},
      {64, "GD", 64, 157.25f, 1.61f, 2.89f, 19.9f, 0.65f, 0.0f, 49700.0f},
      {70, "YB", 70, 173.04f, 0.0f, 3.04f, 24.8f, 1.243f, 4.0f, 34.8f},
      {85, "AT", 85, 210.0f, 0.0f, 2.6f, 0.0f, 0.0f, 0.0f, 0.0f},
      {104, "KU", 104, 261.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f},
      {106, "BS", 5, 10.81f, 0.82f, 1.93f, 4.6f, 0.665f, 1.7f, 767.0f},
      {107, "ZE", 1, 0.0f, 0.82f, 1.93f, 4.6f, 0.0f, 0.0f, 0.0f},
      {108, "D ", 1, 2.00797f, 0.32f, 1.33f, 14.1f, 0.6671f, 0.0f, 0.0f},
  };
  sc::fill_element_table();
  for (const Case& c : cases) {
    const auto& r = row(c.row);
    // The field checks print values without saying which row they belong to; the trace adds the
    // symbol to any failure among them.
    SCOPED_TRACE(c.symbol);
    EXPECT_EQ(r.symbol, c.symbol);
    EXPECT_EQ(r.atomic_number, c.z);
    EXPECT_EQ(r.atomic_weight, c.weight);
    EXPECT_EQ(r.covalent_radius, c.covalent);
    EXPECT_EQ(r.van_der_waals_radius, c.vdw);
    EXPECT_EQ(r.atomic_volume, c.volume);
    EXPECT_EQ(r.fermi_length, c.fermi);
    EXPECT_EQ(r.incoherent_xs, c.incoherent);
    EXPECT_EQ(r.absorption_xs, c.absorption);
  }
}

// The absorbing elements hold the real part of the 1992 compilation's
// coherent length in femtometres, divided by 10 like every other row (the
// column is in 10^-12 cm): B 5.30, Cd 4.87, Sm 0.80, Gd 6.5 fm.
TEST(ElementTable, FermiLengthsOfAbsorbingElementsAreInTheColumnsUnit) {
  struct Case {
    const char* symbol;
    float femtometres;
  };
  const Case cases[] = {{"B", 5.30f}, {"CD", 4.87f}, {"SM", 0.80f}, {"GD", 6.5f}};
  for (const Case& c : cases) {
    float value = 0.0f;
    // No fill comes before this call, because the lookup builds the table when it is absent.
    sc::neutron_fermi_length(c.symbol, value);
    // The division by 10 can round to a neighbour of the tabulated float, so this check allows a
    // few units in the last place where the other table checks ask for equality.
    EXPECT_FLOAT_EQ(value, c.femtometres / 10.0f) << c.symbol;
  }
}

// The rows are compared cell by cell, since the whole rows differ: boron-11 has the Fermi length
// 0.665 against boron's 0.53, and deuterium has its own weight and Fermi length. A change to a
// boron or hydrogen cell listed here must be carried over to the row that borrows it.
TEST(ElementTable, DerivedRowsRepeatTheCellsTheyBorrow) {
  sc::fill_element_table();
  const auto& b = row(5);
  const auto& bs = row(106);
  const auto& ze = row(107);
  const auto& h = row(1);
  const auto& d = row(108);
  // Boron-11 is the boron row with its own Fermi length.
  EXPECT_EQ(bs.atomic_weight, b.atomic_weight);
  EXPECT_EQ(bs.oxidation_states, b.oxidation_states);
  EXPECT_EQ(bs.ionic_radii, b.ionic_radii);
  EXPECT_EQ(bs.incoherent_xs, b.incoherent_xs);
  EXPECT_EQ(bs.absorption_xs, b.absorption_xs);
  EXPECT_EQ(b.fermi_length, 0.53f);
  // The zero scatterer has boron's radii and volume, deuterium hydrogen's.
  EXPECT_EQ(ze.covalent_radius, b.covalent_radius);
  EXPECT_EQ(ze.van_der_waals_radius, b.van_der_waals_radius);
  EXPECT_EQ(ze.atomic_volume, b.atomic_volume);
  // The borrowing stops at the sizes: the zero scatterer has five empty state slots, unlike
  // deuterium, which takes over hydrogen's states and ionic radii.
  EXPECT_EQ(ze.oxidation_states, (std::array<int, 5>{}));
  EXPECT_EQ(d.covalent_radius, h.covalent_radius);
  EXPECT_EQ(d.atomic_volume, h.atomic_volume);
  EXPECT_EQ(d.oxidation_states, h.oxidation_states);
  EXPECT_EQ(d.ionic_radii, h.ionic_radii);
}

TEST(ElementTable, ZeroCellsAndNegativeFermiLengthsAreExactlyTheListedOnes) {
  sc::fill_element_table();
  // Collects the symbols of the rows that meet a condition, trimmed so that the expected lists can
  // be written without padding. Comparing sets catches both a symbol too many and one too few, and
  // the order of the lists does not matter.
  auto symbols_where = [](auto predicate) {
    std::set<std::string> s;
    for (const auto& r : sc::element_table)
      if (predicate(r)) s.insert(std::string(tlvr::text::trimmed(r.symbol)));
    return s;
  };
  auto set_of = [](std::initializer_list<const char*> l) { return std::set<std::string>(l.begin(), l.end()); };
  EXPECT_EQ(symbols_where([](auto& r) { return r.atomic_weight == 0; }), set_of({"ZE"}));
  EXPECT_EQ(symbols_where([](auto& r) { return r.covalent_radius == 0; }),
            set_of({"YB", "AT", "RN", "FR", "RA", "AC", "PA", "NP", "PU", "AM", "CM", "BK", "CF", "ES", "FM", "MD",
                    "NO", "LR", "KU", "HA"}));
  EXPECT_EQ(symbols_where([](auto& r) { return r.van_der_waals_radius == 0; }),
            set_of({"ES", "FM", "MD", "NO", "LR", "KU", "HA"}));
  EXPECT_EQ(symbols_where([](auto& r) { return r.atomic_volume == 0; }),
            set_of({"TC", "PM", "AT", "RN", "FR", "AC", "PU", "CM", "BK", "CF", "ES", "FM", "MD", "NO", "LR", "KU",
                    "HA"}));
  EXPECT_EQ(symbols_where([](auto& r) { return r.fermi_length == 0; }),
            set_of({"PO", "AT", "RN", "FR", "AC", "BK", "CF", "ES", "FM", "MD", "NO", "LR", "KU", "HA", "ZE"}));
  // A zero in one column says nothing about the next: helium is listed here, yet its absorption is
  // 0.00747 and it is missing from the absorption list below.
  EXPECT_EQ(symbols_where([](auto& r) { return r.incoherent_xs == 0; }),
            set_of({"HE", "O",  "SB", "XE", "CE", "GD", "IR", "PO", "AT", "RN", "FR", "RA", "AC", "TH",
                    "PU", "CM", "BK", "CF", "ES", "FM", "MD", "NO", "LR", "KU", "HA", "ZE", "D"}));
  EXPECT_EQ(symbols_where([](auto& r) { return r.absorption_xs == 0; }),
            set_of({"PO", "AT", "RN", "FR", "AC", "BK", "CF", "ES", "FM", "MD", "NO", "LR", "KU", "HA", "ZE", "D"}));
  EXPECT_EQ(symbols_where([](auto& r) { return r.fermi_length < 0; }), set_of({"H", "LI", "TI", "V", "MN"}));
}

TEST(ElementTable, StatesArePackedAndKeepTheTableOrder) {
  sc::fill_element_table();
  for (const auto& r : sc::element_table) {
    // State 0 marks an empty slot, and filled slots must come first. Carbon's 2, -4, 4, 0, 0
    // passes, while 2, 0, 4, 0, 0 would fail at the third slot. The flag starts afresh for each
    // row.
    bool empty_seen = false;
    for (std::size_t k = 0; k < 5; ++k) {
      if (r.oxidation_states[k] == 0) {
        empty_seen = true;
        // An empty slot must have radius 0, but the reverse does not hold: carbon's state 4 fills
        // the third slot with radius 0.
        EXPECT_EQ(r.ionic_radii[k], 0.0f) << r.symbol;
      } else {
        EXPECT_FALSE(empty_seen) << r.symbol << " has a state after an empty slot";
      }
    }
  }
  // Table order is not numerical order. States and radii pair by slot, so sorting the states alone
  // would attach radii to the wrong ones.
  EXPECT_EQ(row(6).oxidation_states, (std::array<int, 5>{2, -4, 4, 0, 0}));
  EXPECT_EQ(row(6).ionic_radii, (std::array<float, 5>{2.6f, 0.15f, 0.0f, 0.0f, 0.0f}));
  EXPECT_EQ(row(25).oxidation_states, (std::array<int, 5>{2, 3, 4, 6, 7}));
  EXPECT_EQ(row(14).oxidation_states, (std::array<int, 5>{-1, 4, 0, 0, 0}));
  EXPECT_EQ(row(14).ionic_radii[0], 2.71f);
  EXPECT_EQ(row(16).ionic_radii[1], 0.29f);
}

TEST(ElementTable, FillTwiceKeepsOneTableAndFreeIsHarmlessWhenAbsent) {
  sc::fill_element_table();
  // This is a copy, so it outlives the free below and can still be compared with the rebuilt
  // table.
  const auto first = sc::element_table;
  const auto* storage = sc::element_table.data();
  sc::fill_element_table();
  // An unchanged address together with equal contents shows that the second fill neither appended
  // rows nor moved the table, so references into it stay valid.
  EXPECT_EQ(sc::element_table.data(), storage);
  EXPECT_EQ(sc::element_table, first);
  sc::free_element_table();
  EXPECT_TRUE(sc::element_table.empty());
  sc::free_element_table();
  EXPECT_TRUE(sc::element_table.empty());
  float mass = -1;
  sc::atomic_mass_of("fe", mass);  // a lookup rebuilds the table
  EXPECT_EQ(sc::element_table, first);
}

TEST(ElementTable, ScansBySymbolFindDeuteriumAndTheZeroScatterer) {
  sc::fill_element_table();
  // Rows 1, 107 and 108 share atomic number 1, so the symbol is what tells hydrogen, the zero
  // scatterer and deuterium apart.
  EXPECT_EQ(row_of_symbol("D "), 108);
  EXPECT_EQ(row_of_symbol("H "), 1);
  const auto& ze = row(row_of_symbol("ZE"));
  EXPECT_EQ(ze.atomic_number, 1);
  EXPECT_EQ(ze.atomic_weight, 0.0f);
  EXPECT_EQ(ze.fermi_length, 0.0f);
}

TEST(ElementLookups, SymbolLookupsNormaliseAsEachLookupSays) {
  enum Kind { mass, volume, covalent, fermi, incoherent, absorption };
  struct Case {
    Kind kind;
    const char* symbol;
    float expected;
  };
  // The lookups treat the text after the symbol differently. Covalent radius reads "O2" as oxygen
  // and gives 0.73, while mass finds nothing and gives 0. An unknown symbol gives 1.4 for the
  // covalent radius and 0 elsewhere. "Yb" gives 0 because its row holds 0, not because it is
  // unknown, and the leading blank in " H" is not skipped.
  const Case cases[] = {
      {covalent, "XX", 1.4f},       {covalent, "Yb", 0.0f},       {covalent, "O2", 0.73f},
      {covalent, "ZE", 0.82f},      {covalent, " H", 1.4f},       {covalent, "fe", 1.17f},
      {covalent, "O", 0.73f},       {covalent, "Fe3+", 1.17f},    {mass, "O2", 0.0f},
      {mass, "fe", 55.847f},        {mass, "D", 2.00797f},        {mass, "Xx", 0.0f},
      {volume, "Gd", 19.9f},        {volume, "O-", 0.0f},         {fermi, "D", 0.6671f},
      {fermi, "ZE", 0.0f},          {fermi, "H", -0.3739f},       {fermi, "V+", -0.0382f},
      {fermi, "QQ", 0.0f},          {incoherent, "h1", 80.26f},   {incoherent, "Gd", 0.0f},
      {absorption, "gd", 49700.0f}, {absorption, "B.", 767.0f},   {absorption, "??", 0.0f},
  };
  for (const Case& c : cases) {
    // Freeing before each case makes the lookup under test build the table itself instead of
    // profiting from an earlier one.
    sc::free_element_table();
    // The start value appears in no expected result, so a lookup that left its output untouched
    // for an unknown symbol would fail rather than pass as 0.
    float value = -99.0f;
    switch (c.kind) {
      case mass: sc::atomic_mass_of(c.symbol, value); break;
      case volume: sc::atomic_volume_of(c.symbol, value); break;
      case covalent: sc::covalent_radius_of(c.symbol, value); break;
      case fermi: sc::neutron_fermi_length(c.symbol, value); break;
      case incoherent: sc::incoherent_xs_of(c.symbol, value); break;
      case absorption: sc::absorption_xs_of(c.symbol, value); break;
    }
    EXPECT_EQ(value, c.expected) << "kind " << c.kind << " symbol '" << c.symbol << "'";
    EXPECT_EQ(sc::element_table.size(), 108u) << "every symbol lookup builds the table";
  }
}

TEST(ElementLookups, IonicRadiusTakesTheFirstSlotOfTheState) {
  struct Case {
    const char* symbol;
    int state;
    float expected;
  };
  // The state comes from the argument, not from the symbol's text: in "fe2" the digit is dropped
  // and the 2 passed beside it selects 0.76. A state the element lacks gives 0, as iron's 4 does,
  // and so does an unknown symbol.
  const Case cases[] = {
      {"FE", 3, 0.64f}, {"FE", 4, 0.0f}, {"N", -3, 1.71f}, {"N", 2, 0.0f},  {"C", 2, 2.6f},
      {"H", 0, 0.0f},   {"fe2", 2, 0.76f}, {"Mn", 7, 0.46f}, {"XX", 1, 0.0f}, {"S2", 2, 0.29f},
  };
  for (const Case& c : cases) {
    float radius = -1.0f;
    sc::ionic_radius_of(c.symbol, c.state, radius);
    EXPECT_EQ(radius, c.expected) << c.symbol << " " << c.state;
  }
}

TEST(ElementLookups, LabelsBecomeSymbolsWithTheirAtomicNumbers) {
  struct Case {
    const char* label;
    const char* symbol;
    int z;  // -7: left unchanged
  };
  // Leading blanks are skipped, two characters are taken and their case is set. A digit in second
  // place becomes a blank, "O2-" giving "O ", but other characters stay, so "C_1" gives "C_".
  // There is no falling back to the first letter: "Ow1" stays "Ow" and matches no element.
  const Case cases[] = {
      {"  fe12", "Fe", 26}, {"O2-", "O ", 8},  {"CA1", "Ca", 20}, {"d1", "D ", 1},
      {"Ow1", "Ow", -7},    {"C_1", "C_", -7}, {"", "  ", -7},    {"    ", "  ", -7},
      {"h", "H ", 1},       {"Zn+2", "Zn", 30}, {"b'", "B'", -7}, {"ZE", "Ze", 1},
  };
  for (const Case& c : cases) {
    std::string symbol(2, '*');
    // The start value -7 survives when the symbol is not in the table, which shows that the
    // function leaves the number alone instead of setting it to 0.
    int z = -7;
    sc::element_symbol_of(c.label, symbol, &z);
    EXPECT_EQ(symbol, c.symbol) << "label '" << c.label << "'";
    EXPECT_EQ(z, c.z) << "label '" << c.label << "'";
  }
}

TEST(ElementLookups, SymbolOutputKeepsItsLengthAndNoAtomicNumberLeavesTheTableAbsent) {
  sc::free_element_table();
  std::string four(4, 'x');
  sc::element_symbol_of("fe12", four);
  // The caller's string sets the width: four characters are padded with blanks, and one character
  // below keeps just the "F".
  EXPECT_EQ(four, "Fe  ");
  std::string one(1, 'x');
  sc::element_symbol_of("fe12", one);
  EXPECT_EQ(one, "F");
  // Without a pointer for the atomic number the table is not needed and stays absent; the call
  // with &z further down builds it.
  EXPECT_TRUE(sc::element_table.empty());
  int z = 0;
  std::string two(2, ' ');
  sc::element_symbol_of("d1", two, &z);
  EXPECT_EQ(z, 1);
  EXPECT_EQ(sc::element_table.size(), 108u);
}

}  // namespace
