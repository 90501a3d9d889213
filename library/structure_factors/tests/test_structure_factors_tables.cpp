// Scattering-factor tables and their reports, the radiation codes, refused
// tables, the final sums and the listing of a list.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <functional>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "structure_factor_reference.h"
#include "tlvr_fortran_io.h"
#include "tlvr_structure_factors.h"

namespace sf = tlvr::structure_factors;
namespace cm = tlvr::crystal_metrics;
namespace fio = tlvr::fortran_io;
using namespace sf_reference;

namespace {

// Builds small atom lists, has the library set up its scattering tables for them, and checks the
// tables, the printed reports and the error state that result. The library keeps its tables, the
// flag err_sfac and the key list_tables_key as shared state, so the order of calls matters: a
// set-up for single reflections and one for a list displace each other, and an evaluation is
// refused when the tables in place belong to other inputs. Much of the code provokes such refusals
// or shows that a stale table is rebuilt. Reports are captured by redirecting one output unit and
// compared line by line, blanks included.
constexpr int unit = 77;

// A blank line in the text becomes an empty string and is counted, while the newline that ends the
// last line adds nothing: "a\n\nb\n" gives three entries. The line counts expected of the reports
// rest on this.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> v;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) v.push_back(l);
  return v;
}

// The symbol is compared exactly, without the trimming and case folding the reference calculation
// applies, so it has to be passed as the table spells it, here in lower case.
const sc::Dispersion_Row_Data& dispersion_data(std::string_view symbol) {
  for (const auto& d : sc::dispersion_rows)
    if (d.symbol == symbol) return d;
  // A missing row throws, which fails the running test, as there is no row a reference could be
  // returned to.
  throw std::runtime_error("no dispersion row");
}

class StructureFactorTables : public ::testing::Test {
 protected:
  // The flag outlives a test, so one that ends in a refusal would otherwise hand its error to the
  // next. The tables themselves are not cleared here; a test that depends on empty ones resets
  // list_tables_key itself.
  void SetUp() override { sf::err_sfac = false; }
};

TEST_F(StructureFactorTables, AnomalousTermsOfTheNearestLine) {
  const auto atoms = make_list({make_atom("Fe", "Fe+3", {0, 0, 0}), make_atom("O", "O-2", {0.5f, 0, 0})});
  const auto& fe = dispersion_data("fe");
  // Wavelengths halfway between two neighbouring lines, about 2.1131 and 1.7385. The cases expect
  // the earlier column at both, 1 and 2, so a tie goes to the line of longer wavelength.
  const float cr_fe = (2.28988f + 1.93631f) / 2.0f, fe_cu = (1.93631f + 1.54059f) / 2.0f;
  // Column is the 1-based dispersion column expected for the wavelength. 0.3 lies beyond the
  // shortest line, 0.55942, and still takes column 5, whereas 1003 is treated like no wavelength
  // at all and gives zero terms.
  struct Case {
    std::optional<float> wavelength;
    int column;  // 0: no anomalous terms
  } cases[] = {{1.5406f, 3}, {0.71f, 4}, {cr_fe, 1}, {fe_cu, 2}, {0.3f, 5}, {std::nullopt, 0}, {1003.0f, 0}};
  for (const Case& c : cases) {
    sf::init_single_sf_tables(atoms, "xra", c.wavelength);
    ASSERT_FALSE(sf::err_sfac) << sf::err_sfac_mess;
    const float fp = c.column ? fe.f_prime[c.column - 1] : 0.0f;
    const float fpp = c.column ? fe.f_double_prime[c.column - 1] : 0.0f;
    // Exact equality is intended: the terms are table values taken over without arithmetic, so any
    // difference means another column or another row was read.
    EXPECT_EQ(sf::AFP[0], fp) << c.column;
    EXPECT_EQ(sf::AFPP[0], fpp) << c.column;
  }
}

TEST_F(StructureFactorTables, XrayReportListsEachSpeciesOnce) {
  // The third atom repeats the first ion in another case and the fourth is the same element
  // without a charge. Species are told apart by the scatterer symbol regardless of case, which
  // gives the numbers 1, 2, 1, 3 for four atoms.
  const auto atoms = make_list({make_atom("Fe", "Fe+3", {0, 0, 0}), make_atom("O", "O-2", {0.5f, 0, 0}),
                                make_atom("Fe", "FE+3", {0.2f, 0, 0}), make_atom("Fe", "Fe", {0.3f, 0, 0})});
  // The redirect has to exist before the set-up runs, since the report is written to the unit
  // during that call.
  fio::Unit_Redirect out(unit);
  sf::init_single_sf_tables(atoms, "XRA", std::nullopt, unit);
  ASSERT_FALSE(sf::err_sfac);
  EXPECT_EQ(sf::species_count, 3);
  EXPECT_EQ(sf::species_of_atom, (std::vector<int>{1, 2, 1, 3}));
  const auto l = lines_of(out.output());
  ASSERT_EQ(l.size(), 18u);
  EXPECT_EQ(l[1], "  INFORMATION FROM TABULATED X-RAY SCATTERING FACTORS");
  EXPECT_EQ(l[4], "  Missed lambda, anomalous dipersion corrections not applied   ");
  EXPECT_EQ(l[5], "  The default wavelength is that of Cu-Kalpha1 spectral line  ");
  EXPECT_EQ(l[9], "   Number of chemically different species:   3");
  EXPECT_EQ(l[12].substr(0, 7), "     Fe");
  EXPECT_EQ(l[13].substr(0, 7), "     O ");
  // The row is 7 characters of symbol followed by eleven columns of 9, 7 + 99 = 106 in total.
  // Checking the length catches a lost or widened column without fixing the printed numbers.
  EXPECT_EQ(l[12].size(), 7u + 11 * 9);
  for (std::size_t k = 15; k < 18; ++k) EXPECT_EQ(l[k], "");
}

TEST_F(StructureFactorTables, NeutronAndElectronReports) {
  // Two oxygen atoms on different positions make three atoms but two species, so the reports below
  // must count 2 while the per-atom array AFP keeps three entries.
  const auto atoms = make_list({make_atom("Ti", "Ti", {0, 0, 0}), make_atom("O", "O", {0.3f, 0.3f, 0}),
                                make_atom("O", "O", {0.7f, 0.7f, 0})});
  {
    // Each report gets its own block, so the first redirect is gone before the second one takes
    // over the same unit.
    fio::Unit_Redirect out(unit);
    sf::init_single_sf_tables(atoms, "nuc", std::nullopt, unit);
    ASSERT_FALSE(sf::err_sfac);
    float b_ti = 0.0f;
    sc::neutron_fermi_length("TI", b_ti);
    // In a neutron set-up AFP holds the Fermi length of the atom, not the real dispersion term it
    // holds for X-rays. Code that reads AFP must therefore know which radiation the tables were
    // made for.
    EXPECT_EQ(sf::AFP[0], b_ti);
    const auto l = lines_of(out.output());
    ASSERT_EQ(l.size(), 13u);
    EXPECT_EQ(l[1], "  INFORMATION FROM TABULATED NEUTRON SCATTERING FACTORS");
    EXPECT_EQ(l[4], "  FERMI LENGTHS ");
    EXPECT_EQ(l[5], "   Number of chemically different species:   2");
    EXPECT_EQ(l[7], "   Atom     Fermi Length [10^(-12) cm]");
    EXPECT_EQ(l[8], "     Ti  " + fio::fmt("(F15.6)", b_ti));
  }
  {
    fio::Unit_Redirect out(unit);
    sf::init_single_sf_tables(atoms, "ELE", 1.54f, unit);
    ASSERT_FALSE(sf::err_sfac);
    // A wavelength is passed, yet the dispersion terms stay zero: electrons take none. The array
    // still has one entry per atom.
    EXPECT_EQ(sf::AFP, (std::vector<float>{0, 0, 0}));
    const auto l = lines_of(out.output());
    ASSERT_EQ(l.size(), 15u);
    EXPECT_EQ(l[2], "  " + std::string(78, '='));
    EXPECT_EQ(l[7], "   Number of chemically different species:   2");
    EXPECT_EQ(l[10].substr(0, 7), "     Ti");
    // The electron row ends with the atomic number, 22 for titanium, right-aligned in the last
    // seven characters.
    EXPECT_EQ(l[10].substr(l[10].size() - 7), "     22");
  }
}

// Symbols in the messages are padded to four characters, so "xx" is followed by two blanks and
// then the blank before "was", while "fe+9" fills the field. The X-ray and electron messages show
// the symbol in lower case, the neutron message as it was given. The last case has a valid atom
// and fails on the code alone: starting with N is not enough.
TEST_F(StructureFactorTables, FailuresNameTheSymbol) {
  struct Case {
    const char* radiation;
    al::Structure_Atom_Type atom;
    const char* message;
  } cases[] = {
      {"XRA", make_atom("Xx", "Xx", {0, 0, 0}), "The Species xx   was not found"},
      {"ELE", make_atom("Fe", "Fe+9", {0, 0, 0}), "The Species fe+9 was not found"},
      {"NUC", make_atom("Ze", "Ze", {0, 0, 0}), "The Fermi Length of Species Ze   was not found"},
      {"NEU", make_atom("Fe", "Fe", {0, 0, 0}), "Unknown radiation code \"NEU\": expected XRA, ELE or NUC"},
  };
  for (const Case& c : cases) {
    // The valid oxygen comes first, so the search has to get past one success and then report the
    // second atom, not the first.
    const auto atoms = make_list({make_atom("O", "O", {0, 0, 0}), c.atom});
    sf::init_single_sf_tables(atoms, c.radiation);
    EXPECT_TRUE(sf::err_sfac) << c.radiation;
    EXPECT_EQ(sf::err_sfac_mess, c.message);
    // Starts at a nonzero value so that the 0 expected below can come only from the refused call
    // writing it.
    float q = 1.0f;
    cs::Group_Symmetry_Type g;
    cs::set_spacegroup("P 1", g);
    // A failed set-up must not leave tables an evaluation would accept: the call that follows it
    // reports an error too and gives zero intensity.
    sf::single_structure_factor("S", c.radiation, {1, 0, 0}, 0.01f, atoms, g, q);
    EXPECT_TRUE(sf::err_sfac) << c.radiation;
    EXPECT_EQ(q, 0.0f);
  }
}

TEST_F(StructureFactorTables, RadiationCodesInAnyCaseSelectTheSameRadiation) {
  cs::Group_Symmetry_Type g;
  cs::set_spacegroup("P 21 21 21", g);
  cm::Cell_Type cell;
  cm::set_crystal_cell({5, 6, 7}, {90, 90, 90}, cell);
  const auto atoms = make_list({make_atom("Fe", "Fe", {0.1f, 0.2f, 0.3f}), make_atom("O", "O", {0.4f, 0.1f, 0.8f})});
  const ru::Hkl_List_Type base = sphere_of_reflections(cell, 0.4f);
  struct Codes {
    const char* upper_code;
    const char* lower_code;
  } codes[] = {{"NUC", "nuc"}, {"ELE", "Ele"}, {"XRA", "xRa"}};
  for (auto [upper_code, lower_code] : codes) {
    ru::Hkl_List_Type a = base, b = base;
    // No set-up precedes this call, as the list calculation prepares the tables it needs by
    // itself.
    sf::list_structure_factors(atoms, g, a, upper_code);
    sf::list_structure_factors(atoms, g, b, lower_code);
    ASSERT_FALSE(sf::err_sfac) << lower_code;
    EXPECT_NE(a.Ref[0].F_Calc, 0.0f);
    // Records are compared exactly, field by field. Both runs do the same arithmetic on the same
    // input, so a difference in the last digit would already mean that the case of the code
    // changed the path taken.
    for (std::size_t k = 0; k < a.Ref.size(); ++k) EXPECT_EQ(a.Ref[k], b.Ref[k]) << lower_code;
    // The list runs left list tables behind; the single-reflection function needs its own and
    // refuses to work without them.
    sf::init_single_sf_tables(atoms, upper_code);
    float q1 = 0.0f, q2 = 0.0f;
    // The single-reflection function takes the square of sin(theta)/lambda, while a record stores
    // the value itself.
    const float s2 = a.Ref[0].Stl * a.Ref[0].Stl;
    sf::single_structure_factor("S", std::string(1, upper_code[0]), a.Ref[0].Hkl, s2, atoms, g, q1);
    sf::single_structure_factor("s", std::string(1, lower_code[0]), a.Ref[0].Hkl, s2, atoms, g, q2);
    EXPECT_EQ(q1, q2);
    // The single form returns the squared modulus, so the modulus held in the record is squared
    // before the two are compared.
    EXPECT_NEAR(q1, a.Ref[0].F_Calc * a.Ref[0].F_Calc, 1e-5f * q1);
  }
  ru::Hkl_List_Type c = base;
  // "XYZ" begins like a valid code but is refused as a whole, and the refusal comes before any
  // record is touched, so the list must still equal its starting state.
  sf::list_structure_factors(atoms, g, c, "XYZ");
  EXPECT_TRUE(sf::err_sfac);
  for (std::size_t k = 0; k < c.Ref.size(); ++k) EXPECT_EQ(c.Ref[k], base.Ref[k]);
}

TEST_F(StructureFactorTables, MultiplicityFactorAndCentricImaginaryPart) {
  // One atom on a general position: the reduced sum times the factor equals
  // the sum over every operator.
  struct Case {
    const char* group;
    float factor;
  } cases[] = {{"C 1 2/m 1", 4.0f}, {"P 1", 1.0f}, {"P -1", 2.0f}, {"I 2 2 2", 2.0f}};
  for (const Case& c : cases) {
    cs::Group_Symmetry_Type g;
    cs::set_spacegroup(c.group, g);
    cm::Cell_Type cell;
    cm::set_crystal_cell({6, 7, 8}, {90, 100, 90}, cell);
    const auto atoms = make_list({make_atom("Fe", "Fe", {0.13f, 0.27f, 0.31f})});
    sf::init_single_sf_tables(atoms, "XRA");
    for (tlvr::math_3d::Vec3<int> h : {tlvr::math_3d::Vec3<int>{1, 1, 0}, {2, 0, 2}, {1, 3, 2}}) {
      if (!lattice_allows(g, h)) continue;
      const float s = ru::hs_i(h, cell);
      float q = 0.0f;
      std::complex<float> f;
      sf::single_structure_factor("S", "X", h, s * s, atoms, g, q, {}, &f);
      const auto ref = reference_f(atoms, g, h, s, Probe::xray, {});
      // The reference runs over all operators with no factor applied, so a wrong multiplicity
      // shows up here as a plain ratio, such as 2 for a forgotten inversion.
      EXPECT_NEAR(f.real(), ref.real(), 1e-4 * std::abs(ref) + 1e-4) << c.group;
      EXPECT_NEAR(f.imag(), ref.imag(), 1e-4 * std::abs(ref) + 1e-4) << c.group;
      // With the inversion at the origin the atoms at x and -x contribute opposite sines, and no
      // wavelength was given, so there is no imaginary dispersion term either. The imaginary part
      // must be exactly zero, not a rounding residue.
      if (g.Centro_Code == 2) {
        EXPECT_EQ(f.imag(), 0.0f);
      }
    }
    // The factor is the inversion copies times the lattice points: C 1 2/m 1 gives 2 * 2 = 4, I 2
    // 2 2 gives 1 * 2 = 2.
    EXPECT_EQ(c.factor, (g.Centro_Code == 2 ? 2.0f : 1.0f) * static_cast<float>(g.Num_Latt)) << c.group;
  }
}

TEST_F(StructureFactorTables, PhasesOfTheFinalSums) {
  cs::Group_Symmetry_Type g;
  cs::set_spacegroup("P 1", g);
  const auto atoms = make_list({make_atom("O", "O", {0, 0, 0})});
  ru::Hkl_List_Type list;
  list.Ref.resize(1);
  list.Num_Refs = 1;
  list.Ref[0].Hkl = {1, 0, 0};
  list.Ref[0].Stl = 0.1f;
  // Prepares the tables without summing, so that the geometric parts can be overwritten by hand
  // below. Neutrons are used because no dispersion term then mixes the real and the imaginary
  // part.
  sf::prepare_list_tables(list, atoms, g, "NUC");
  struct Case {
    float aj, bj, phase;
  } cases[] = {{0.0f, -1.0f, 270.0f}, {-1.0f, 0.0f, 180.0f}, {1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 90.0f}};
  for (const Case& c : cases) {
    // Indices are 1-based. With a single atom and a positive scattering length the phase depends
    // on these two numbers alone: (0, -1) points along the negative imaginary axis and must be
    // reported as 270, not -90.
    sf::Aj(1, 1) = c.aj;
    sf::Bj(1, 1) = c.bj;
    sf::ab_sums_neutron(list, atoms, 1);
    EXPECT_FLOAT_EQ(list.Ref[0].Phase, c.phase);
  }
}

TEST_F(StructureFactorTables, TablesOfAnotherStructureAreRefusedOrRebuilt) {
  cs::Group_Symmetry_Type g;
  cs::set_spacegroup("P 1 21/c 1", g);
  cm::Cell_Type cell;
  cm::set_crystal_cell({5, 6, 7}, {90, 95, 90}, cell);
  const auto two = make_list({make_atom("Fe", "Fe", {0.1f, 0.2f, 0.3f}), make_atom("O", "O", {0.4f, 0.1f, 0.8f})});
  const auto one = make_list({make_atom("Fe", "Fe", {0.1f, 0.2f, 0.3f})});
  ru::Hkl_List_Type list = sphere_of_reflections(cell, 0.3f);

  // After a single set-up the list calculation builds its own tables.
  sf::init_single_sf_tables(two, "XRA");
  // The first run works on a copy, so the untouched list can serve again for the rebuild further
  // down.
  ru::Hkl_List_Type a = list;
  sf::list_structure_factors(two, g, a, "XRA");
  ASSERT_FALSE(sf::err_sfac);
  const float s2 = a.Ref[3].Stl * a.Ref[3].Stl;
  float q = 0.0f;
  // The list run replaced the single tables, so they are made anew before a single reflection is
  // asked for.
  sf::init_single_sf_tables(two, "XRA");
  sf::single_structure_factor("S", "X", a.Ref[3].Hkl, s2, two, g, q);
  EXPECT_NEAR(q, a.Ref[3].F_Calc * a.Ref[3].F_Calc, 1e-5f * q);

  // The single tables are those of two atoms; the list tables were replaced.
  sf::single_structure_factor("S", "X", a.Ref[3].Hkl, s2, one, g, q);
  EXPECT_TRUE(sf::err_sfac);
  EXPECT_EQ(q, 0.0f);
  const int first[] = {1};
  // The list results in a are still valid numbers, but the tables behind them were displaced by
  // the single set-up, so neither a refresh nor the listed reflection may use what is in place
  // now.
  sf::update_structure_factors(a, two, g, first, 1, "CO", "XRA");
  EXPECT_TRUE(sf::err_sfac);
  sf::list_reflection_structure_factor("S", "X", 1, s2, two, g, q);
  EXPECT_TRUE(sf::err_sfac);

  // Tables of another list are rebuilt for this one.
  ru::Hkl_List_Type small = sphere_of_reflections(cell, 0.2f), b = list;
  sf::init_list_sf_tables(small, one, g, "NUC");
  sf::list_structure_factors(two, g, b, "XRA");
  ASSERT_FALSE(sf::err_sfac);
  // Exact equality shows that nothing of the smaller list, the single atom or the neutron tables
  // was carried into this result.
  for (std::size_t k = 0; k < a.Ref.size(); ++k) EXPECT_EQ(a.Ref[k], b.Ref[k]);

  // Atoms are numbered from 1, so 3 is one past the end of a two-atom list and must be refused
  // rather than used as an index.
  const int outside[] = {3};
  sf::update_structure_factors(b, two, g, outside, 1, "TH", "XRA");
  EXPECT_TRUE(sf::err_sfac);
  // The tables in place are X-ray ones, so a refresh asked for neutrons is refused although atoms,
  // group and list all match.
  sf::update_structure_factors(b, two, g, first, 1, "CO", "NUC");
  EXPECT_TRUE(sf::err_sfac);
}

// The inputs of one list calculation.
struct List_Inputs {
  al::Structure_Atom_List_Type atoms;
  cs::Group_Symmetry_Type group;
  ru::Hkl_List_Type reflections;
  std::string radiation = "XRA";
  std::optional<float> wavelength = 1.5406f;
};

// The cell is not kept, since it reaches the calculation solely through the sin(theta)/lambda
// stored in the records.
List_Inputs list_inputs(const std::string& group, tlvr::math_3d::Vec3f lengths,
                        std::vector<al::Structure_Atom_Type> atoms) {
  List_Inputs in;
  cs::set_spacegroup(group, in.group);
  cm::Cell_Type cell;
  cm::set_crystal_cell(lengths, {90, 100, 90}, cell);
  in.atoms = make_list(std::move(atoms));
  // The group is deliberately not passed, so reflections forbidden by a centring stay in the list.
  // Changing to C 1 2 1 then leaves the number of reflections as it was.
  in.reflections = sphere_of_reflections(cell, 0.3f);
  return in;
}

std::vector<float> f_calc(const ru::Hkl_List_Type& list) {
  std::vector<float> f;
  for (const auto& r : list.Ref) f.push_back(r.F_Calc);
  return f;
}

// The number of records of two lists that differ in any field.
int differing_records(const ru::Hkl_List_Type& a, const ru::Hkl_List_Type& b) {
  // Lists of unequal length give -1, so a caller that expects 0 fails on them instead of comparing
  // a common part.
  if (a.Ref.size() != b.Ref.size()) return -1;
  int n = 0;
  for (std::size_t k = 0; k < a.Ref.size(); ++k) n += a.Ref[k] == b.Ref[k] ? 0 : 1;
  return n;
}

// Writes the results into the inputs it is given and returns a copy of the list. Callers that need
// the starting state pass a copy of their inputs.
ru::Hkl_List_Type calculated(List_Inputs& in) {
  sf::list_structure_factors(in.atoms, in.group, in.reflections, in.radiation, in.wavelength);
  EXPECT_FALSE(sf::err_sfac) << sf::err_sfac_mess;
  return in.reflections;
}

// The tables kept from one calculation serve the next only when every input
// they are made from is the same, compared by value: a calculation after one
// of the same counts gives what it gives after a program start, and the
// refreshes and the listed reflection refuse the tables of the other inputs.
TEST_F(StructureFactorTables, TablesOfTheSameCountsServeOnlyTheirOwnInputs) {
  const std::vector<al::Structure_Atom_Type> atoms = {make_atom("Fe", "Fe", {0.11f, 0.23f, 0.37f}),
                                                      make_atom("O", "O", {0.41f, 0.07f, 0.19f})};
  const List_Inputs base = list_inputs("P 1 2 1", {5, 6, 7}, atoms);
  struct Case {
    std::string what;
    std::function<void(List_Inputs&)> change;
    bool structure;  // the listed reflection, which has no list, sees the change too
    std::string radiation = "XRA";  // of both calculations
  };
  const std::vector<Case> cases = {
      {"another species", [](List_Inputs& in) { in.atoms.atom[1] = make_atom("S", "S", {0.41f, 0.07f, 0.19f}); },
       true},
      {"the scattering factor of an ion", [](List_Inputs& in) { in.atoms.atom[0].scatterer_symbol = "Fe+3"; }, true},
      {"another element for the neutrons", [](List_Inputs& in) { in.atoms.atom[0].chem_symbol = "Co"; }, true,
       "NUC"},
      {"other operators of the same count",
       [](List_Inputs& in) { cs::set_spacegroup("P 1 1 2", in.group); }, true},
      {"an inversion at the origin", [](List_Inputs& in) { cs::set_spacegroup("P 1 2/m 1", in.group); }, true},
      {"a centred lattice", [](List_Inputs& in) { cs::set_spacegroup("C 1 2 1", in.group); }, true},
      {"a cell a little longer",
       [](List_Inputs& in) {
         // The a axis grows from 5 to 5.01 while the indices stay, so the stored sin(theta)/lambda
         // values are the one thing that tells the two lists apart.
         cm::Cell_Type cell;
         cm::set_crystal_cell({5.01f, 6, 7}, {90, 100, 90}, cell);
         for (auto& r : in.reflections.Ref) r.Stl = ru::hs_i(r.Hkl, cell);
       },
       false},
      {"the reflections in another order",
       [](List_Inputs& in) { std::swap(in.reflections.Ref[0], in.reflections.Ref[1]); }, false},
      {"another wavelength", [](List_Inputs& in) { in.wavelength = 0.71f; }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    List_Inputs first = base;
    first.radiation = c.radiation;
    List_Inputs then = first;
    c.change(then);
    // Equal counts are a precondition of the test: with different ones a comparison of sizes alone
    // would notice the change.
    ASSERT_EQ(then.reflections.Num_Refs, first.reflections.Num_Refs);
    // Each alone, as after a program start; then one after the other.
    const auto alone = [](List_Inputs in) {
      // An empty key matches no inputs, so the next calculation builds its tables from scratch.
      // The inputs arrive by value, which leaves first and then unchanged for the runs below.
      sf::list_tables_key = {};
      return calculated(in);
    };
    const ru::Hkl_List_Type first_alone = alone(first), then_alone = alone(then);
    // Guards against an empty test: if the change had no effect on the structure factors, reusing
    // stale tables would go unnoticed.
    ASSERT_NE(f_calc(first_alone), f_calc(then_alone)) << "the change changes the structure factors";
    // The tables in place now are those of the changed inputs, so this run has to rebuild them,
    // and the next line has to rebuild them back again.
    EXPECT_EQ(differing_records(calculated(first), first_alone), 0);
    EXPECT_EQ(differing_records(calculated(then), then_alone), 0);

    // Tables of the first inputs are refused.
    sf::list_tables_key = {};
    calculated(first);
    const int listed[] = {1};
    sf::update_structure_factors(then.reflections, then.atoms, then.group, listed, 1, "TH", then.radiation);
    // The refresh has no wavelength argument and cannot see that change, so it is the one case in
    // which the tables are accepted.
    EXPECT_EQ(sf::err_sfac, c.what != "another wavelength");
    float q = 0.0f;
    const float s2 = then.reflections.Ref[0].Stl * then.reflections.Ref[0].Stl;
    sf::list_reflection_structure_factor("S", then.radiation, 1, s2, then.atoms, then.group, q);
    // This function receives atoms and group but no list, so a longer cell, another order and
    // another wavelength go unseen and the call succeeds. The flag is set anew by the call, as it
    // may still be true from the refused refresh above.
    EXPECT_EQ(sf::err_sfac, c.structure);
  }

  // Without a wavelength the tables prepared for one serve the calculation.
  List_Inputs prepared = base, fresh = base;
  sf::list_tables_key = {};
  const ru::Hkl_List_Type with_lambda = calculated(fresh);
  // Tables made for 1.5406 stay in use when the calculation names no wavelength: it then takes
  // over the prepared dispersion terms instead of dropping them.
  sf::init_list_sf_tables(prepared.reflections, prepared.atoms, prepared.group, "XRA", 1.5406f);
  prepared.wavelength = std::nullopt;
  EXPECT_EQ(differing_records(calculated(prepared), with_lambda), 0);

  // The single-reflection tables refuse atoms of other species or another radiation.
  const List_Inputs other = [&base] {
    List_Inputs in = base;
    in.atoms.atom[1] = make_atom("S", "S", {0.41f, 0.07f, 0.19f});
    return in;
  }();
  sf::init_single_sf_tables(base.atoms, "XRA", 1.5406f);
  // One pair changes a species under the right radiation, the other keeps the atoms and changes
  // the radiation, so both parts of the check are exercised separately.
  for (const auto& [list, radiation] : {std::pair{&other.atoms, "X"}, std::pair{&base.atoms, "N"}}) {
    float q = 1.0f;
    sf::single_structure_factor("S", radiation, {1, 0, 0}, 0.01f, *list, base.group, q);
    EXPECT_TRUE(sf::err_sfac) << radiation;
    EXPECT_EQ(q, 0.0f);
  }
  float q = 0.0f;
  // The two refusals must leave the tables intact: the original atoms are still served without a
  // new set-up, and a successful call clears the error flag.
  sf::single_structure_factor("S", "X", {1, 0, 0}, 0.01f, base.atoms, base.group, q);
  EXPECT_FALSE(sf::err_sfac) << sf::err_sfac_mess;
  EXPECT_GT(q, 0.0f);
}

TEST_F(StructureFactorTables, DerivativeCodesOutsideTheArrayAreSkipped) {
  cs::Group_Symmetry_Type g;
  cs::set_spacegroup("P 1", g);
  auto atoms = make_list({make_atom("Fe", "Fe", {0.1f, 0.2f, 0.3f}), make_atom("O", "O", {0.4f, 0.1f, 0.8f})});
  // Codes are 1-based places in the derivative array. With two places, code 1 goes to d[0], while
  // 7 and -2 fall outside and must be dropped without writing; d[1] has no parameter and stays
  // zero.
  atoms.atom[0].x_code = {1, 7, -2};
  atoms.atom[0].x_mult = {1, 1, 1};
  sf::init_single_sf_tables(atoms, "XRA");
  std::vector<float> d(2, 0.0f);
  float q = 0.0f;
  sf::single_structure_factor("S", "X", {1, 2, 3}, 0.05f, atoms, g, q, d);
  EXPECT_NE(d[0], 0.0f);
  EXPECT_EQ(d[1], 0.0f);
}

TEST_F(StructureFactorTables, Listing) {
  ru::Hkl_List_Type list;
  struct Case {
    std::optional<std::string> radiation;
    const char* title;
  } cases[] = {{"NUC", "    LIST OF REFLECTIONS AND STRUCTURE FACTORS(NEUTRONS)"},
               {"Nuc", "    LIST OF REFLECTIONS AND STRUCTURE FACTORS(NEUTRONS)"},
               {"ele", "    LIST OF REFLECTIONS AND STRUCTURE FACTORS(ELECTRONS)"},
               {std::nullopt, "    LIST OF REFLECTIONS AND STRUCTURE FACTORS(X-RAYS)"}};
  const std::string columns =
      "    H   K   L   Mult    SinTh/Lda       dspc          |Fc|         Phase          F-Real        F-Imag       "
      "|Fc|^2      Num";
  for (const Case& c : cases) {
    fio::Unit_Redirect out(unit);
    sf::print_structure_factors(unit, list, c.radiation);
    const std::string title = c.title;
    // The list is still empty here, so the output is the heading alone. The rule under the title
    // is as long as the title without its four leading blanks.
    EXPECT_EQ(out.output(), "\n\n" + title + "\n    " + std::string(title.size() - 4, '=') + "\n\n" + columns + "\n\n");
  }
  list.Ref.resize(2);
  list.Num_Refs = 2;
  // The d spacing is derived while printing as 1 / (2 * 0.25) = 2, and the squared modulus as 2 *
  // 2 = 4; neither is taken from the record.
  list.Ref[0] = {{1, -2, 3}, 4, 0, 2.0f, 0, 0.25f, 0, 90.0f, 0.0f, 2.0f, 0, 0};
  // With sin(theta)/lambda at zero the spacing has no finite value, and its 14-character field is
  // filled with asterisks, as Fortran output does. The columns after it must stay in place.
  list.Ref[1] = {{0, 0, 0}, 1, 0, 3.0f, 0, 0.0f, 0, 0.0f, 3.0f, 0.0f, 0, 0};
  fio::Unit_Redirect out(unit);
  sf::print_structure_factors(unit, list, "XRA");
  const auto l = lines_of(out.output());
  // Seven lines of heading, blank ones included, and one line per reflection, so the rows start at
  // index 7.
  ASSERT_EQ(l.size(), 9u);
  EXPECT_EQ(l[7], "   1  -2   3    4       0.25000       2.00000       2.00000      90.00000       0.00000       "
                  "2.00000         4.000       1");
  EXPECT_EQ(l[8], "   0   0   0    1       0.00000**************       3.00000       0.00000       3.00000       "
                  "0.00000         9.000       2");
  sf::print_structure_factors(unit, list, "RAY");
  EXPECT_TRUE(sf::err_sfac);
}

}  // namespace
