// The scattering-factor file: the committed data.sfc against the library's
// tables it was generated from, species matching, the listing of legal
// names, and damaged or missing files (small files of our own).
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine_test_models.h"
#include "fendral_engine.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_scattering_chemistry.h"

using namespace engine_test;
namespace fio = tlvr::fortran_io;
namespace sc = tlvr::scattering_chemistry;

namespace {

// A record of the file's layout: name, nine coefficients, neutron length, Z.
std::string record(const std::string& name, std::array<double, 9> xray, double neutron, int z) {
  // Fixed columns without separators: 4 for the name, 9 * 11 for the coefficients, 11 for the
  // neutron length and 3 for Z, 117 in all. The damaged records further down are cut by these
  // positions.
  std::string line = tlvr::text::pad_to(name, 4);
  for (double v : xray) line += fio::fmt("(F11.6)", v);
  return line + fio::fmt("(F11.6,I3)", neutron, z);
}

// Gives each test a temporary directory of its own, made before and removed after it, and helpers
// to write a small file, build a model and read the file into it.
class Scattering_File : public ::testing::Test {
 protected:
  // The test's name is part of the path, so tests of this fixture do not share files.
  std::filesystem::path dir = std::filesystem::temp_directory_path() /
                              ("fendral_sfc_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                               ::testing::UnitTest::GetInstance()->current_test_info()->name());
  void SetUp() override { std::filesystem::create_directories(dir); }
  void TearDown() override { std::filesystem::remove_all(dir); }

  // Later calls within a test replace the same data.sfc. The stream closes when the function
  // returns, so the reader finds a complete file.
  std::string write(const std::vector<std::string>& lines) {
    const std::string path = (dir / "data.sfc").string();
    std::ofstream out(path);
    for (const std::string& l : lines) out << l << '\n';
    return path;
  }

  // Opens the file on the model's scattering unit, as the program does, and reads.
  bool read(Engine_Data& e, const std::string& path, std::string& out) {
    e.scattering_file_name = path;
    // Read_Scattering_Factors gets no path and expects the unit to have been opened. A missing
    // file is therefore not reported here but left for the reader, as the last test relies on.
    fio::open_unit(e.scattering_unit, path, fio::Open_Mode::read, fio::File_Status::old);
    bool result = false;
    out = captured([&] { result = Read_Scattering_Factors(e); });
    fio::init_err_fortran_io();
    return result;
  }

  // One layer type holding one atom per name; fields other than the name keep their defaults.
  // Names may repeat or differ just in case, which the species tests make use of.
  std::unique_ptr<Engine_Data> with_atoms(const std::vector<std::string>& names) {
    auto e = model(1, 1, 1, 1, 90);
    std::vector<Atom_Spec> atoms;
    for (const std::string& n : names) atoms.push_back({n});
    set_atoms(*e, 1, atoms);
    return e;
  }
};

// Stored as pairs a1, b1, a2, b2 and so on, with the constant c last. The four a values and c add
// up to 7.9994, close to oxygen's 8 electrons.
const std::array<double, 9> oxygen = {3.0485, 13.2771, 2.2868, 5.7011, 1.5463, 0.3239, 0.867, 32.9089, 0.2508};

}  // namespace

TEST_F(Scattering_File, CommittedFileHoldsTheLibraryValues) {
  // The library tables have to be filled before rows are looked up in them.
  sc::fill_xray_ff_table();
  sc::fill_element_table();
  // Mixed case, charged and neutral species, an isotope and a valence form, so that name matching
  // is tested along with the numbers. They are all different, hence one species per name.
  const std::vector<std::string> names = {"o", "Fe+3", "D", "siv", "cf", "ZE", "h-1"};
  for (int radiation : {radiation_xray, radiation_neutron, radiation_electron}) {
    auto e = with_atoms(names);
    e->radiation_type = radiation;
    std::string out;
    ASSERT_TRUE(read(*e, FENDRAL_SCATTERING_FILE, out)) << out;
    ASSERT_EQ(e->species_count, static_cast<int>(names.size()));
    for (int s = 1; s <= e->species_count; ++s) {
      const Species& sp = e->species[static_cast<std::size_t>(s - 1)];
      // The library is searched by lower-case names padded to four characters, unlike the file,
      // whose names are in capitals.
      std::string key = tlvr::text::pad_to(names[static_cast<std::size_t>(s - 1)], 4);
      for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      const int row = sc::xray_ff_row_of(key);
      // Rows count from 1, so 0 would be a name without a row and would index before the table.
      ASSERT_GT(row, 0) << key;
      const auto& x = sc::xray_ff_table[static_cast<std::size_t>(row - 1)];
      // The coefficients are checked for X-rays and electrons, Z for electrons alone and the
      // length for neutrons alone: each radiation is held just to the columns it needs.
      if (radiation != radiation_neutron) {
        for (int g = 0; g < 4; ++g) {
          // The model keeps doubles read from decimal text while the library holds floats.
          // Compared without the cast, a value such as 0.1 would differ in its last digits.
          EXPECT_EQ(static_cast<float>(sp.xray_coefficients[static_cast<std::size_t>(2 * g)]), x.a[static_cast<std::size_t>(g)]) << key;
          EXPECT_EQ(static_cast<float>(sp.xray_coefficients[static_cast<std::size_t>(2 * g + 1)]), x.b[static_cast<std::size_t>(g)]) << key;
        }
        EXPECT_EQ(static_cast<float>(sp.xray_coefficients[8]), x.c) << key;
      }
      if (radiation == radiation_electron) {
        EXPECT_EQ(sp.z, x.z) << key;
      }
      if (radiation == radiation_neutron) {
        // The neutron length belongs to the nucleus, so the charge is cut off: "fe+3" becomes "fe"
        // and "h-1" becomes "h". A valence suffix has no sign to cut at, so siv is turned into si
        // by hand.
        std::string element = key.substr(0, key.find_first_of("+- "));
        if (element == "siv") element = "si";
        float length = -99.0f;
        sc::neutron_fermi_length(element, length);
        EXPECT_EQ(static_cast<float>(sp.neutron_length), length) << key;
      }
    }
  }
  // The first record is the one the listing starts from; the file holds the
  // library's 214 species.
  std::ifstream in(FENDRAL_SCATTERING_FILE);
  std::string first;
  std::getline(in, first);
  EXPECT_EQ(first.substr(0, 4), "H   ");
  EXPECT_EQ(first.size(), 117u);
  // Starts at 1 because the first record has already been read.
  int count = 1;
  for (std::string line; std::getline(in, line);) ++count;
  EXPECT_EQ(count, sc::xray_ff_table_rows);
}

TEST_F(Scattering_File, NamesAreOneSpeciesWhateverTheirCase) {
  // The second and third records both match oxygen. The third carries other values, which would
  // show if the last match won or the two were mixed.
  const std::string path = write({record("H", {}, -0.374, 1), record("o", oxygen, 0.5803, 8), record("O", {}, 9.9, 9)});
  // Case and trailing blanks do not count in a name, so the three atoms must share species number
  // 1.
  auto e = with_atoms({"o", "O", "O   "});
  std::string out;
  ASSERT_TRUE(read(*e, path, out));
  EXPECT_EQ(e->species_count, 1);
  for (const Layer_Atom& a : e->actual_layers[0].atoms) EXPECT_EQ(a.species, 1);
  EXPECT_EQ(e->species[0].xray_coefficients, oxygen) << "the first matching record is used";
  EXPECT_EQ(out,
            " => Reading scattering factor datafile'" + path + "'. . .\n"
            " => Scattering factor data read in.\n");
}

TEST_F(Scattering_File, NeutronsNeedOnlyTheirColumns) {
  // Blank up to column 103, where the neutron length begins, and with no Z after it. Reading
  // neutrons must therefore neither parse the X-ray columns nor ask for the atomic number.
  std::string blank_xray = tlvr::text::pad_to("O", 103) + fio::fmt("(F11.6)", 0.5803);
  const std::string path = write({blank_xray});
  auto e = with_atoms({"O"});
  e->radiation_type = radiation_neutron;
  std::string out;
  ASSERT_TRUE(read(*e, path, out)) << out;
  EXPECT_DOUBLE_EQ(e->species[0].neutron_length, 0.5803);

  // A model without atoms is not an error: the read succeeds and leaves no species.
  auto nothing = model(1, 1, 1, 1, 90);
  ASSERT_TRUE(read(*nothing, path, out));
  EXPECT_EQ(nothing->species_count, 0);
}

TEST_F(Scattering_File, MissingSpeciesListTheLegalNames) {
  // A line that is not a record comes first and must not appear among the legal names, which start
  // at H.
  std::vector<std::string> lines = {"header line of the file"};
  const std::vector<std::string> names = {"H", "HE", "LI", "BE", "B", "C", "N", "O", "F", "NE", "NA", "MG"};
  for (const std::string& n : names) lines.push_back(record(n, oxygen, 0.1, 1));
  const std::string path = write(lines);
  // O is found and the other two are not. The search goes on after the first failure, so both are
  // reported, each in capitals and followed by the full listing.
  auto e = with_atoms({"O", "Xx", "Yy"});
  std::string out;
  EXPECT_FALSE(read(*e, path, out));
  // Ten names of seven characters to a line of 80 behind two blanks; the
  // last, partial line too.
  const std::string listing = " Legal atom types are: \n  " +
                              tlvr::text::pad_to("'H   ' 'HE  ' 'LI  ' 'BE  ' 'B   ' 'C   ' 'N   ' 'O   ' 'F   ' 'NE  ' ", 80) +
                              "\n  " + tlvr::text::pad_to("'NA  ' 'MG  ' ", 80) + "\n";
  EXPECT_EQ(out,
            " => Reading scattering factor datafile'" + path + "'. . .\n"
            "  => ERROR: Data for atom 'XX  ' NOT FOUND IN FILE '" + path + "'\n" + listing +
            "  => ERROR: Data for atom 'YY  ' NOT FOUND IN FILE '" + path + "'\n" + listing);
}

TEST_F(Scattering_File, TwentyFirstSpeciesIsRefused) {
  std::vector<std::string> names;
  // Gives Ax, Bx and so on to Ux: 21 different names, one more than the table takes.
  for (int s = 0; s < 21; ++s) names.push_back(std::string(1, static_cast<char>('A' + s)) + "x");
  auto e = with_atoms(names);
  // A value set beforehand, to show that a refusal does not leave a partly counted number behind.
  e->species_count = 3;
  std::string out;
  EXPECT_FALSE(read(*e, write({record("H", {}, 0, 1)}), out));
  const auto lines = lines_of(out);
  // One line ahead of the error, two to introduce it, twenty for the species recorded and one for
  // the limit.
  ASSERT_EQ(lines.size(), 24u);
  EXPECT_EQ(lines[1], "  => There are too many types of atoms in layer  1");
  EXPECT_EQ(lines[2], "  => Atoms recorded so far are:");
  EXPECT_EQ(lines[3], "        Atom type  1   AX  ");
  EXPECT_EQ(lines[22], "        Atom type 20   TX  ");
  EXPECT_EQ(lines[23], "  => Maximum number of types allowed is 20");
  EXPECT_EQ(e->species_count, 3) << "unchanged";
}

TEST_F(Scattering_File, DamagedAndMissingFiles) {
  struct Case {
    const char* what;
    std::string line;
    int radiation;
    std::string message;
  };
  const std::string good = record("O", oxygen, 0.5803, 8);
  // Eleven letters replace positions 20 to 30, across the end of the second coefficient and the
  // start of the third. The length of the record is unchanged, so the other fields still line up.
  for (const Case& c : {Case{"letters in a coefficient", good.substr(0, 20) + "abcdefghijk" + good.substr(31),
                             radiation_xray, " => ERROR reading scattering factor data."},
                        Case{"truncated before the coefficients end", good.substr(0, 60), radiation_xray,
                             " => ERROR reading scattering factor data."},
                        Case{"truncated before the atomic number", good.substr(0, 112), radiation_electron,
                             " => ERROR reading scattering factor data."},
                        Case{"letters in the atomic number", good.substr(0, 114) + "  x", radiation_electron,
                             " => ERROR reading scattering factor data."}}) {
    // A new model for each case, so nothing read for one carries over to the next.
    auto e = with_atoms({"O"});
    e->radiation_type = c.radiation;
    std::string out;
    EXPECT_FALSE(read(*e, write({c.line}), out)) << c.what;
    // The last line is compared because the message about reading the file precedes it.
    EXPECT_EQ(lines_of(out).back(), c.message) << c.what;
    EXPECT_FALSE(fio::is_unit_open(e->scattering_unit)) << c.what;
  }
  auto e = with_atoms({"O"});
  std::string out;
  // The name is never written, so the unit could not be opened; the reader then reports the file
  // by its path instead of reading from the unit.
  EXPECT_FALSE(read(*e, (dir / "missing.sfc").string(), out));
  EXPECT_EQ(lines_of(out).back(), " => Scattering factor file '" + (dir / "missing.sfc").string() + "' DEFECTIVE.");
}
