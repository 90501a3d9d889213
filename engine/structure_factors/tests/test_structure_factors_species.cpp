// The scattering species of a pattern: the echo in the run listing, the
// species every atom gets, the failures, the declared species and the
// interpolation of tables.
#include <gtest/gtest.h>

#include <cstdio>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "tlvr_engine_messages.h"
#include "tlvr_engine_state.h"
#include "tlvr_engine_structure_factors.h"
#include "tlvr_engine_test_support.h"
#include "tlvr_fortran_io.h"
#include "tlvr_scattering_chemistry.h"

namespace tlvr::engine {
namespace {

namespace sc = tlvr::scattering_chemistry;
namespace fio = tlvr::fortran_io;
using test_support::Engine_Test_State;
using test_support::Recorded_Messages;

// The tests describe a pattern's atoms as label, Typ and N_t, and set_phases writes them into the
// engine's shared state before a set-up routine runs on it. What the routine prints on unit 7 is
// captured as lines and compared with text built here from the library's own rows. The species
// numbers, coefficients and recorded messages are then read back from the state, so each test
// needs its Engine_Test_State before it writes anything.
struct Atom_Line {
  std::string label, typ;
  int n_t = 0;
};

// Phases 1.. with their atoms, placed in the atom slots in phase order.
void set_phases(const std::vector<std::vector<Atom_Line>>& phases, const std::vector<int>& jbt = {}) {
  // The atom index runs on across the phases: with three atoms in phase 1 and two in phase 2, the
  // second phase fills indices 3 and 4.
  int a = 0;
  for (std::size_t ph = 0; ph < phases.size(); ++ph) {
    Phase_Flags[ph].Nat = static_cast<int>(phases[ph].size());
    // Phases beyond the end of jbt get type 0, so a test names types only where they matter.
    Phase_Flags[ph].Jbt = ph < jbt.size() ? jbt[ph] : 0;
    for (const Atom_Line& atom : phases[ph]) {
      Atom_Parameters.Atom_Label[a] = atom.label;
      Atom_Parameters.Atom_Type[a] = atom.typ;
      Atom_Parameters.N_t[a] = atom.n_t;
      ++a;
    }
  }
}

// Blank lines inside the text stay as empty strings, which the expected listings count, while a
// final newline adds no extra entry.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// The listing of the calls made by `run`.
template <class F>
std::vector<std::string> listing_of(F&& run) {
  // The redirection has to outlive run(), because the text is read from it afterwards. An
  // exception that leaves run() loses the captured lines.
  fio::Unit_Redirect listing(7);
  run();
  return lines_of(listing.output());
}

// The width is a minimum, as in printf: 26 with width 9 and 4 decimals gives two blanks and
// 26.0000, and a longer number widens the column instead of being cut.
std::string fixed(float v, int width, int decimals) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%*.*f", width, decimals, static_cast<double>(v));
  return buffer;
}

// The echo of an X-ray species from the library's rows, formatted here.
std::string xray_line(const std::string& symbol, const std::string& key, int column, bool electrons) {
  // The rows are looked up directly below, so both tables are filled first if no earlier call has
  // done it.
  if (sc::xray_ff_table.empty()) sc::fill_xray_ff_table();
  if (sc::dispersion_table.empty()) sc::fill_dispersion_table();
  const sc::Xray_Ff_Row_Type& row = at1(sc::xray_ff_table, sc::xray_ff_row_of(key));
  std::string line = " " + symbol + " ";
  for (int k = 0; k < 4; ++k) line += fixed(row.a[k], 9, 4) + fixed(row.b[k], 9, 4);
  line += fixed(row.c, 9, 4);
  // At s = 0 every exponential is 1, so f(0) is the sum of the four a coefficients and c.
  line += fixed(row.a[0] + row.a[1] + row.a[2] + row.a[3] + row.c, 9, 4);
  line += fixed(static_cast<float>(row.z), 9, 4);
  // The dispersion table is indexed by atomic number, so an ion such as fe+3 shares row 26 with
  // the neutral atom.
  const sc::Dispersion_Row_Type& d = at1(sc::dispersion_table, row.z);
  // For electrons the echo shows zeros for both dispersion terms, whatever the column.
  line += fixed(electrons ? 0.0f : at1(d.f_prime, column), 9, 4);
  line += fixed(electrons ? 0.0f : at1(d.f_double_prime, column), 9, 4);
  return line;
}

std::string magnetic_line(const std::string& lead, const std::array<float, 7>& c) {
  std::string line = lead;
  for (float v : c) line += fixed(v, 9, 4);
  return line;
}

const std::string xray_header = " => X-ray scattering coeff. (A1, B1, A2,...C, f(0), Z, Dfp,Dfpp)";
const std::string internal = " => Scattering coefficients from internal table";

// Symbols are matched without regard to case and across phases: Fe, FE and fe share species 1, O
// becomes 2, and phase 2 adds just Si as 3. The second call therefore echoes Si alone.
TEST(ScatteringSpecies, TwoPhaseXrayPatternSharesItsList) {
  Engine_Test_State state;
  set_phases({{{"Fe1", "Fe"}, {"O1", "O"}, {"Fe2", "FE"}}, {{"Fe3", "fe"}, {"Si1", "Si"}}});
  const auto lines = listing_of([] {
    Set_Scattering_Tables(1, 1, 3, 0, 3, 0);
    Set_Scattering_Tables(1, 2, 2, 0, 3, 0);
  });
  const std::vector<std::string> expected = {internal,
                                             "",
                                             "",
                                             xray_header,
                                             "",
                                             xray_line("FE  ", "fe  ", 3, false),
                                             xray_line("O   ", "o   ", 3, false),
                                             internal,
                                             "",
                                             "",
                                             xray_header,
                                             "",
                                             xray_line("SI  ", "si  ", 3, false)};
  EXPECT_EQ(lines, expected);
  EXPECT_EQ(N_Species(1), 3);
  const std::vector<int> species = {1, 2, 1, 1, 3};
  for (int a = 1; a <= 5; ++a) EXPECT_EQ(Atom_Species(a, 1, 1), species[a - 1]) << a;
  // The list keeps the symbol in lower case although the echo prints it in capitals; coefficient
  // slot 11 holds Z.
  EXPECT_EQ(Species_Symbol(1, 1), "fe");
  EXPECT_FLOAT_EQ(Species_Coeff(11, 1, 1), 26.0f);

  // A second set-up restarts the list with phase 1, after one declared species.
  Pattern_Slot(1).Nsc = 1;
  // The declared species keeps place 1, so Fe moves to 2 and O to 3. The count is 3 as before,
  // which is why the atoms' numbers are checked too.
  Species_Symbol(1, 1) = "ze";
  listing_of([] { Set_Scattering_Tables(1, 1, 3, 1, 3, 0); });
  EXPECT_EQ(N_Species(1), 3);
  EXPECT_EQ(Atom_Species(1, 1, 1), 2);
  EXPECT_EQ(Atom_Species(2, 1, 1), 3);
}

// An object code in Typ takes its element from the atom's label: O1 with ELLI adds O as species 2,
// stored as -2 to mark the object. Its echo keeps the tabulated dispersion terms, whereas the
// ordinary Si atom shows zeros.
TEST(ScatteringSpecies, ElectronPatternExplainsItsCoefficients) {
  Engine_Test_State state;
  set_phases({{{"Si1", "Si"}, {"O1", "ELLI"}}});
  const auto lines = listing_of([] { Set_Scattering_Tables(1, 1, 2, 0, 3, 4); });
  const std::vector<std::string> expected = {
      internal,
      "",
      "",
      xray_header,
      "",
      "    These coefficients are used together with the Mott-Bethe formula { fe(s) = 0.023934 * (Z-fx(s))/s^2 } ",
      "    for calculating Electron Diffraction Scattering Factors.",
      "    The coefficients {a(i), b(i)} below correspond to the calculation of fx(s)= Sum{a(i)exp(-b(i)*s^2)}+c  ",
      "",
      xray_line("SI  ", "si  ", 3, true),
      " ELLI   Form-factor of an user-supplied object",
      " => X-ray chemical Species form-factor associated to the object:",
      xray_line("O   ", "o   ", 3, false)};
  EXPECT_EQ(lines, expected);
  EXPECT_EQ(Atom_Species(2, 1, 1), -2);
}

TEST(ScatteringSpecies, NeutronPatternUsesScatteringLengths) {
  Engine_Test_State state;
  set_phases({{{"Fe1", "Fe3+"}, {"O1", "O"}, {"Fe2", "Fe3+"}, {"O1s", "SPHS"}, {"Ob1", "SPHS"}}});
  // The Fermi lengths are looked up here before the engine runs, so the element table cannot be
  // left for the set-up to fill.
  if (sc::element_table.empty()) sc::fill_element_table();
  float b_fe = 0, b_o = 0;
  sc::neutron_fermi_length("FE", b_fe);
  sc::neutron_fermi_length("O", b_o);
  const auto lines = listing_of([] { Set_Scattering_Tables(1, 1, 5, 0, 0, 1); });
  const std::vector<std::string> expected = {
      internal,
      "",
      " => Scattering lengths:",
      "",
      " Fe3+ " + fixed(b_fe, 8, 4),
      " O    " + fixed(b_o, 8, 4),
      " O1s      SPHS   Form-factor of an user-supplied object",
      " => Fermi length of the Chemical Species of the object: O    " + fixed(b_o, 9, 4),
      " Ob1      SPHS   Form-factor of an user-supplied object"};
  EXPECT_EQ(lines, expected);
  EXPECT_EQ(Atom_Species(3, 1, 1), 1);
  EXPECT_EQ(Atom_Species(4, 1, 1), -2);  // the object's element is species 2
  EXPECT_EQ(Atom_Species(5, 1, 1), -3);  // "OB" is no element: a species without length
  EXPECT_FLOAT_EQ(Species_Dfp(3, 1), 0.0f);
  // In a neutron pattern the f' field carries the scattering length, here that of the element FE
  // for the symbol Fe3+.
  EXPECT_FLOAT_EQ(Species_Dfp(1, 1), b_fe);
}

// The middle index 2 of Atom_Species selects the magnetic species. MPOL takes its ion from the
// label, Ho3a giving MHO3, and stores four sets of seven coefficients, while the ordinary MFE3
// atom has one.
TEST(ScatteringSpecies, MagneticPhaseWithMultipolarObject) {
  Engine_Test_State state;
  set_phases({{{"Fe1", "MFE3", 1}, {"Ho3a", "MPOL", 1}}}, {1});
  if (sc::magnetic_j0_table.empty()) sc::fill_magnetic_ff_tables();
  const int fe = sc::magnetic_j0_row_of("MFE3"), ho = sc::magnetic_j0_row_of("MHO3");
  // The <j6> table starts 58 rows later than the <j0> table, so a row of 58 or less would give an
  // index below 1.
  ASSERT_GT(ho, 58);
  const auto lines = listing_of([] { Set_Scattering_Tables(1, 1, 2, 0, 0, 1); });
  const std::vector<std::string> expected = {
      internal,
      "",
      "",
      " => Magnetic form-factor coeff. (A,a,B,b,C,c,D)",
      "",
      magnetic_line(" MFE3 ", at1(sc::magnetic_j0_table, fe).coeff),
      " MPOL   Magnetic Form-factor of an user-supplied object",
      magnetic_line(" MHO3 <j0>: ", at1(sc::magnetic_j0_table, ho).coeff),
      magnetic_line(" MHO3 <j2>: ", at1(sc::magnetic_j2_table, ho).coeff),
      magnetic_line(" MHO3 <j4>: ", at1(sc::magnetic_j4_table, ho).coeff),
      magnetic_line(" MHO3 <j6>: ", at1(sc::magnetic_j6_table, ho - 58).coeff)};
  EXPECT_EQ(lines, expected);
  EXPECT_EQ(Atom_Species(1, 2, 1), 1);
  EXPECT_EQ(Atom_Species(2, 2, 1), -2);
  // With seven coefficients per order, <j0> takes slots 1..7, <j2> 8..14, <j4> 15..21 and <j6>
  // starts at 22.
  EXPECT_FLOAT_EQ(Species_Coeff(22, 2, 1), at1(sc::magnetic_j6_table, ho - 58).coeff[0]);
  EXPECT_FLOAT_EQ(Species_Coeff(8, 1, 1), 0.0f);  // an ordinary magnetic atom: <j0> only
}

TEST(ScatteringSpecies, FailuresStopTheRun) {
  struct Case {
    std::vector<Atom_Line> atoms;
    int jtyp;
    std::vector<std::string> screen;
    std::string box;
  };
  std::vector<Atom_Line> many;
  // Seventeen different symbols, one more than the list can hold.
  for (const char* t : {"H", "He", "Li", "Be", "B", "C", "N", "O", "F", "Ne", "Na", "Mg", "Al", "Si", "P", "S", "Cl"})
    many.push_back({"A", t});
  const std::vector<Case> cases = {
      {many, 0, {" => Maximum number of chemical species: 16"}, " Too many chemical species"},
      {{{"X1", "Xx"}}, 0, {" => Scattering coefficients NOT FOUND for *Xx  *"}, " Some scattering coefficients NOT FOUND"},
      {{{"O1", "O2-"}}, 0, {" => Scattering coefficients NOT FOUND for *O2- *"}, " Some scattering coefficients NOT FOUND"},
      {{{"O1", "O2-"}}, 1, {" => scattering length NOT FOUND for *O2- *"}, " Some scattering length NOT FOUND"},
  };
  for (const Case& c : cases) {
    // Each case starts from a new state, since exactly one message box is expected and those of
    // the case before must not count.
    Engine_Test_State state;
    set_phases({c.atoms});
    std::vector<std::string> lines;
    {
      fio::Unit_Redirect listing(7);
      // The exception is caught while the redirection is still alive, so the lines written before
      // the stop can be read.
      EXPECT_THROW(Set_Scattering_Tables(1, 1, static_cast<int>(c.atoms.size()), 0, 3, c.jtyp), Program_Stop);
      lines = lines_of(listing.output());
    }
    EXPECT_EQ(Recorded_Messages.screen, c.screen) << c.box;
    // This has to be an ASSERT because the next checks read the first box.
    ASSERT_EQ(Recorded_Messages.boxes.size(), 1u);
    EXPECT_EQ(Recorded_Messages.boxes[0].text, c.box);
    EXPECT_EQ(Recorded_Messages.boxes[0].stop, 1);
    // A symbol that is not found must also end the listing with its message; for the species limit
    // the screen and the box are compared.
    if (c.box != " Too many chemical species") {
      EXPECT_EQ(lines.back(), c.screen[0]);
    }
  }
}

// The digit in O1 is dropped to find the element, and an object that comes first in the list gets
// -1, so the sign marks it even without ordinary atoms.
TEST(ScatteringSpecies, ObjectLabelWithDigitFindsItsElement) {
  Engine_Test_State state;
  set_phases({{{"O1", "SPHS"}}});
  listing_of([] { Set_Scattering_Tables(1, 1, 1, 0, 3, 0); });
  EXPECT_EQ(Atom_Species(1, 1, 1), -1);
  EXPECT_EQ(Species_Symbol(1, 1), "o");
  EXPECT_FLOAT_EQ(Species_Coeff(11, 1, 1), 8.0f);
}

TEST(ScatteringSpecies, DeclaredSpeciesOfTypeTwoTakesTheInternalCoefficients) {
  Engine_Test_State state;
  Pattern_Slot(1).Nsc = 1;
  Species_Symbol(1, 1) = "FE+3";
  User_Species_Type(1, 1) = 2;
  Species_Dfp(1, 1) = -1.25f;
  Species_Dfpp(1, 1) = 3.5f;
  Set_User_Scattering(1, 1);
  // The table is not filled in this test, so the lookup has to follow Set_User_Scattering.
  const sc::Xray_Ff_Row_Type& row = at1(sc::xray_ff_table, sc::xray_ff_row_of("fe+3"));
  EXPECT_EQ(Species_Symbol(1, 1), "fe+3");
  EXPECT_FLOAT_EQ(Species_Coeff(1, 1, 1), row.a[0]);
  EXPECT_FLOAT_EQ(Species_Coeff(2, 1, 1), row.b[0]);
  EXPECT_FLOAT_EQ(Species_Coeff(9, 1, 1), row.c);
  EXPECT_FLOAT_EQ(Species_Coeff(11, 1, 1), 26.0f);
  EXPECT_FLOAT_EQ(Species_Dfp(1, 1), -1.25f);
  EXPECT_FLOAT_EQ(Species_Dfpp(1, 1), 3.5f);
  // An atom that names it uses it before the internal table.
  set_phases({{{"Fe1", "fe+3"}}});
  listing_of([] { Set_Scattering_Tables(1, 1, 1, 1, 3, 0); });
  EXPECT_EQ(Atom_Species(1, 1, 1), 1);
  EXPECT_EQ(N_Species(1), 1);

  // The symbol is quoted in the message as written, not in lower case, and padded to four
  // characters.
  Species_Symbol(2, 1) = "Qq";
  {
    fio::Unit_Redirect listing(7);
    EXPECT_THROW(Set_User_Scattering(2, 1), Program_Stop);
  }
  EXPECT_EQ(Recorded_Messages.screen.back(), " => Scattering coefficients NOT FOUND for *Qq  *");
}

TEST(ScatteringSpecies, TableInterpolation) {
  Engine_Test_State state;
  // Loads a table into species 1 of pattern 1, with the values in the slots that otherwise hold
  // coefficients. Points of a longer, earlier table stay behind, so the one-point case also shows
  // that the count limits the search.
  auto table = [](std::vector<std::pair<float, float>> points) {
    Species_Table_N(1, 1) = static_cast<int>(points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
      Species_Table_S(static_cast<int>(i) + 1, 1, 1) = points[i].first;
      Species_Coeff(static_cast<int>(i) + 1, 1, 1) = points[i].second;
    }
  };
  struct Case {
    std::vector<std::pair<float, float>> points;
    float x, value;
  };
  // At 300 the segment 200..400 gives 6 + (2 - 6) * 100 / 200 = 4. In the unordered table 120 lies
  // in 100..300, giving 8 + (6 - 8) * 20 / 200 = 7.8.
  const std::vector<Case> cases = {
      {{{100, 8}, {200, 6}, {400, 2}}, 200, 6},   // at an inner abscissa: its own value
      {{{100, 8}, {200, 6}, {400, 2}}, 300, 4},   // linear inside
      {{{100, 8}, {200, 6}, {400, 2}}, 50, 8},    // clamped below
      {{{100, 8}, {200, 6}, {400, 2}}, 900, 2},   // clamped above
      {{{100, 5}}, 300, 5},                       // one point
      {{{100, 8}, {300, 6}, {200, 2}}, 120, 7.8f},  // the first segment that holds x
  };
  for (const Case& c : cases) {
    table(c.points);
    // The start value lies outside every table, so a call that leaves the output unset fails the
    // check.
    float v = -99.0f;
    Interpolate_Scattering_Table(1, c.x, 1, v);
    EXPECT_FLOAT_EQ(v, c.value) << c.x;
  }
  // No segment holds a NaN: an end value, never the caller's.
  float v = -99.0f;
  Interpolate_Scattering_Table(1, std::numeric_limits<float>::quiet_NaN(), 1, v);
  // The table of the last case is still loaded, and 2 is the value of its last point.
  EXPECT_FLOAT_EQ(v, 2.0f);
}

}  // namespace
}  // namespace tlvr::engine
