// Every writer of the structure files read back by the readers: labels,
// occupancies and their standard deviations come back as they were.
#include <gtest/gtest.h>

#include <algorithm>  // find_if
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "structure_files_tests.h"
#include "tlvr_fixed_text.h"
#include "tlvr_structure_files.h"
#include "tlvr_structure_files_internal.h"

namespace {

using namespace tlvr::structure_files;
using structure_files_test::data_dir;
using structure_files_test::read_structure;
using structure_files_test::Structure;
using structure_files_test::u_of;
using structure_files_test::within_its_deviation;
using structure_files_test::written_lines;

constexpr int unit = 78;

// The lines as the file `name` holds them, read back by read_structure_file
// in the mode.
Structure read_back(const std::vector<std::string>& lines, std::string_view mode) {
  return structure_files_test::read_lines(lines, "written." + std::string(mode), mode);
}

// The atom table alone read back into a list of the same size (no
// multiplicities, occupancies as written).
Structure table_read_back(const Structure& s, const std::vector<std::string>& lines) {
  Structure back = s;
  back.atoms.atom.assign(s.atoms.atom.size(), Structure_Atom_Type{});
  qzf_read_atom_list(lines, 1, static_cast<int>(lines.size()), back.atoms);
  return back;
}

Structure through_cif(const Structure& s, int kind) {
  const std::string file = structure_files_test::scratch_path("sf_round_trip_kind" + std::to_string(kind) + ".cif");
  write_cif_submission_form(file, kind, "round trip", s.cell, s.group, s.atoms);
  EXPECT_FALSE(structure_error) << structure_error_message;
  return read_structure(file, "cif");
}

Molecular_Structure_Type crystal_of(const Structure& s) {
  Molecular_Structure_Type crystal;
  crystal.cell = s.cell;
  crystal.space_group = s.group;
  crystal.n_free_atoms = s.atoms.natoms;
  crystal.free_atoms = s.atoms.atom;
  return crystal;
}

struct Writer {
  std::string name;
  std::function<Structure(const Structure&)> write_and_read;
};

// Every writer of a structure, each with the reader that takes its output.
const std::vector<Writer>& writers() {
  static const std::vector<Writer> all = {
      {"Write_QZF",
       [](const Structure& s) {
         return read_back(written_lines(unit, [&] { Write_QZF(unit, s.cell, s.group, s.atoms, "round trip"); }), "qzf");
       }},
      {"write_qzf_mol_crystal",
       [](const Structure& s) {
         const Molecular_Structure_Type crystal = crystal_of(s);
         return read_back(written_lines(unit, [&] { write_qzf_mol_crystal(unit, crystal, "round trip"); }), "qzf");
       }},
      {"write_qzf_atom_lines",
       [](const Structure& s) {
         return table_read_back(s, written_lines(unit, [&] { write_qzf_atom_lines(s.atoms, unit, s.cell); }));
       }},
      {"write_qzf_atom_arrays",
       [](const Structure& s) {
         const Molecular_Structure_Type crystal = crystal_of(s);
         return table_read_back(s, written_lines(unit, [&] { write_qzf_atom_arrays(crystal, unit); }));
       }},
      {"CIF kind 0", [](const Structure& s) { return through_cif(s, 0); }},
      {"CIF kind 1", [](const Structure& s) { return through_cif(s, 1); }},
      {"CIF kind 2", [](const Structure& s) { return through_cif(s, 2); }},
      {"CIF kind 3", [](const Structure& s) { return through_cif(s, 3); }},
  };
  return all;
}

// The value as written: to its standard deviation's digits (the values
// of the fixtures are exact at those digits), else whole.
void expect_as_written(float back, float value, const std::string& what) {
  EXPECT_NEAR(back, value, 1.0e-6f * std::fabs(value)) << what;
}

// A standard deviation comes back no further from itself than its
// rounding to the digits a writer gives it (2 to 19 units of the last
// decimal of its value, in the units the writer writes).
void expect_deviation_as_written(float back, float sd, const std::string& what) {
  double rounded = sd;
  if (sd >= 1.0e-7f) {
    double scale = 1.0;
    while (sd * scale < 2.0) scale *= 10.0;
    rounded = std::round(sd * scale) / scale;
  }
  EXPECT_NEAR(back, sd, std::fabs(rounded - sd) * (1.0 + 1.0e-5) + 1.0e-6 * sd) << what;
}

void expect_value_to_its_deviation(float back, float value, float sd, const std::string& what) {
  EXPECT_TRUE(within_its_deviation(back, value, sd)) << what << ": " << back << " for " << value << "(" << sd << ")";
}

void expect_same_atoms(const Structure& back, const Structure& s, const std::string& what) {
  ASSERT_EQ(back.atoms.natoms, s.atoms.natoms) << what;
  for (int i = 0; i < s.atoms.natoms; ++i) {
    const Structure_Atom_Type& a = s.atoms.atom[static_cast<std::size_t>(i)];
    const Structure_Atom_Type& b = back.atoms.atom[static_cast<std::size_t>(i)];
    const std::string at = what + ", atom " + std::to_string(i + 1) + " '" + a.label + "'";
    EXPECT_EQ(b.label, a.label) << at;
    EXPECT_EQ(b.chem_symbol, a.chem_symbol) << at;
    for (std::size_t k = 0; k < 3; ++k) expect_as_written(b.x[k], a.x[k], at + " x");
    expect_as_written(b.occ, a.occ, at + " occupancy");
    expect_deviation_as_written(b.occ_std, a.occ_std, at + " occupancy deviation");
    ASSERT_EQ(b.thermal_kind, a.thermal_kind) << at;
    if (a.thermal_kind == "aniso") {
      Structure_Atom_Type deviations = a;
      deviations.u = a.u_std;
      // Written as held (betas, to their deviations' digits) or as U (to
      // theirs): one of the two readings holds.
      const auto ua = u_of(a, s.cell), ub = u_of(b, back.cell), sd = u_of(deviations, s.cell);
      for (std::size_t k = 0; k < 6; ++k)
        EXPECT_TRUE(within_its_deviation(ub[k], ua[k], sd[k]) ||
                    (a.aniso_kind == b.aniso_kind && within_its_deviation(b.u[k], a.u[k], a.u_std[k])))
            << at << " U" << k + 1 << ": " << ub[k] << " for " << ua[k] << "(" << sd[k] << ")";
    } else {
      expect_value_to_its_deviation(b.biso, a.biso, a.biso_std, at + " Biso");
    }
  }
}

// A value written without a standard deviation reads back as the same
// single-precision real, to the last bit: the writers' digits give it back
// and the readers take the real nearest to them (1.00003517 was written
// 1.00004, and -0.9999939 read as -0.99999386).
TEST(ValueTexts, ValuesWithoutDeviationReadBackExactly) {
  for (const float v : {1.00003517f, -0.99999392f, 12.345678f, 59.999996f, 0.083333336f, 8.3e-6f, 1.0e-30f,
                        -3.4028235e38f, 123456.79f, 1.0f / 3.0f, 0.5f}) {
    const std::string text = detail::value_with_sd(v, 0.0f);
    float back = 0.0f, sd = 1.0f;
    ASSERT_EQ(detail::read_number(tlvr::text::stripped(text), back, sd), detail::Number_Reading::read) << text;
    EXPECT_EQ(back, v) << text;
    EXPECT_EQ(sd, 0.0f) << text;
  }
}

// A CIF occupancy becomes the factor m/M times it, its standard deviation
// with it; an occupancy not given is the full site, a small one stays
// small: Na 0.071(2) and K 0.929(2) on 4a of F m -3 m (m/M = 4/192), Fe
// 0.103(5) on 8c (8/192), and Mn 0.00020 on 8a of F d -3 m beside Fe
// 0.99980(3).
TEST(CifOccupancies, FactorsAndDeviationsScaledTogetherAndSmallOnesKept) {
  struct Case {
    int block;
    std::string label;
    float occ, sd;  // the chemical occupancy and its deviation as the file gives them
    float m_over_m;
  };
  const std::vector<Case> cases = {
      {1, "Na1", 0.071f, 0.002f, 4.0f / 192}, {1, "K1", 0.929f, 0.002f, 4.0f / 192},
      {1, "Cl1", 1.0f, 0.0f, 4.0f / 192},     {1, "Fe1", 0.103f, 0.005f, 8.0f / 192},
      {2, "FeT", 0.9998f, 0.00003f, 8.0f / 192}, {2, "MnT", 0.0002f, 0.0f, 8.0f / 192},
      {2, "Cr1", 1.0f, 0.0f, 16.0f / 192},
  };
  for (const Case& c : cases) {
    const Structure s = read_structure(data_dir + "/sf_syntax_occupancies.cif", "cif", c.block);
    ASSERT_FALSE(structure_error) << structure_error_message;
    const auto atom = std::find_if(s.atoms.atom.begin(), s.atoms.atom.end(),
                                   [&](const Structure_Atom_Type& a) { return a.label == c.label; });
    ASSERT_NE(atom, s.atoms.atom.end()) << c.label;
    EXPECT_NEAR(atom->occ, c.occ * c.m_over_m, 1e-6f * c.occ * c.m_over_m) << c.label;
    EXPECT_NEAR(atom->occ_std, c.sd * c.m_over_m, 1e-6f * c.m_over_m) << c.label;
  }
}

// Each writer's file read back gives the same labels, positions,
// occupancies and deviations: whole labels (longer than five characters,
// alike in their first five, with blanks, quotes and what CIF quotes), a
// mixed site with deviations, a very small occupancy.
TEST(StructureWriters, EveryWriterReadsBackLabelsOccupanciesAndDeviations) {
  Structure labelled = read_structure(data_dir + "/sf_labels_occupancies.cif", "cif");
  ASSERT_FALSE(structure_error) << structure_error_message;
  // More labels on copies of the first atoms: the writers' quoting and
  // widths, and the readers' whole labels.
  // Labels longer than twenty characters and alike in their first twenty,
  // labels holding a double quote and a blank (quoted with single quotes),
  // opening with a quote, and a repeated label.
  const std::vector<std::string> more = {"Te2_1_445", "Te2_1_455", "Se(1A)", "DWH1*", "DWH1**", "Mo (1)",
                                         "O#2",       "?",         ".",      "A",     "ABCDEFGHIJKLMNOPQRST",
                                         "ABCDEFGHIJKLMNOPQRST_1", "ABCDEFGHIJKLMNOPQRST_2", "O\" 2", "'O1",
                                         "O'1", "C2''", "\"Q", "Al1", "Al1"};
  for (std::size_t k = 0; k < more.size(); ++k) {
    Structure_Atom_Type a = labelled.atoms.atom[k % 3];
    a.label = more[k];
    a.x = {0.05f * static_cast<float>(k + 1), 0.3f, 0.7f};
    a.mult = 2;
    labelled.atoms.atom.push_back(a);
  }
  // Two atoms of one label, each with its own tensor, and a vacant site
  // (occupancy 0 given).
  for (const float u11 : {0.0111f, 0.0444f}) {
    Structure_Atom_Type a = labelled.atoms.atom[3];  // an anisotropic one
    a.label = "Al2";
    a.u[0] = tlvr::crystal_metrics::convert_u_betas({u11, 0.02f, 0.03f, 0.001f, 0.002f, 0.003f}, labelled.cell)[0];
    a.x = {u11, 0.4f, 0.6f};
    labelled.atoms.atom.push_back(a);
  }
  Structure_Atom_Type vacant = labelled.atoms.atom[2];
  vacant.label = "Vac1";
  vacant.x = {0.25f, 0.75f, 0.125f};
  vacant.occ = 0.0f;
  vacant.occ_std = 0.0f;
  labelled.atoms.atom.push_back(vacant);
  labelled.atoms.natoms = static_cast<int>(labelled.atoms.atom.size());
  const Structure spinel = read_structure(data_dir + "/sf_syntax_occupancies.cif", "cif", 2);
  ASSERT_FALSE(structure_error) << structure_error_message;
  for (const Writer& w : writers()) {
    for (const Structure* s : {static_cast<const Structure*>(&labelled), &spinel}) {
      init_err_structure_files();
      const Structure back = w.write_and_read(*s);
      ASSERT_FALSE(structure_error) << w.name << ": " << structure_error_message;
      expect_same_atoms(back, *s, w.name);
    }
  }
}

}  // namespace

namespace {

// The SHELX instruction file of the structure (mode 2, its atoms) read back.
Structure through_shelx(const Structure& s) {
  const std::string file = structure_files_test::scratch_path("sf_round_trip_sites.ins");
  write_shx_ins_file(file, 2, "round trip", 0.71073f, 1, s.cell, s.group, s.atoms);
  EXPECT_FALSE(structure_error) << structure_error_message;
  return read_structure(file, "shx");
}

// The file a writer writes and the structure its reader makes of it.
struct Written {
  std::vector<std::string> lines;
  Structure back;
};

// Every writer of a whole structure, each with its reader.
struct Structure_Writer {
  std::string name;
  std::function<Written(const Structure&)> write_and_read;
  bool charges;  // the format holds the ions' charges
};

const std::vector<Structure_Writer>& structure_writers() {
  static const std::vector<Structure_Writer> all = [] {
    std::vector<Structure_Writer> w = {
        {"Write_QZF",
         [](const Structure& s) {
           Written out{written_lines(unit, [&] { Write_QZF(unit, s.cell, s.group, s.atoms, "round trip"); }), {}};
           out.back = read_back(out.lines, "qzf");
           return out;
         },
         true},
        {"write_qzf_mol_crystal",
         [](const Structure& s) {
           const Molecular_Structure_Type crystal = crystal_of(s);
           Written out{written_lines(unit, [&] { write_qzf_mol_crystal(unit, crystal, "round trip"); }), {}};
           out.back = read_back(out.lines, "qzf");
           return out;
         },
         true},
        {"write_shx_ins_file",
         [](const Structure& s) {
           Written out;
           out.back = through_shelx(s);
           out.lines = structure_files_test::file_lines(structure_files_test::scratch_path("sf_round_trip_sites.ins"));
           return out;
         },
         false},
    };
    for (int kind = 0; kind <= 3; ++kind)
      w.push_back({"CIF kind " + std::to_string(kind),
                   [kind](const Structure& s) {
                     Written out;
                     out.back = through_cif(s, kind);
                     out.lines = structure_files_test::file_lines(
                         structure_files_test::scratch_path("sf_round_trip_kind" + std::to_string(kind) + ".cif"));
                     return out;
                   },
                   true});
    return w;
  }();
  return all;
}

// Whether a line of the file gives the atom's label and the word.
bool atom_line_holds(const std::vector<std::string>& lines, const std::string& label, const std::string& word) {
  for (const std::string& l : lines) {
    const std::string padded = " " + l + " ";
    if (padded.find(" " + label + " ") != std::string::npos && padded.find(" " + word) != std::string::npos)
      return true;
  }
  return false;
}

// Each writer's file reads back as the structure it wrote: every atom on
// the site it stood on, with its multiplicity and charge, its coordinates
// with at least the decimals they were read with (trailing zeros kept).
// The thirds of P 6/m m m stand at and beyond the last digit the readers'
// rule decides on (0.333330, 3.3e-6 off a third where six decimals allow
// 5e-7, reads as 12o and would be 4h written 0.33333); computed atoms
// beside them (0.333331 off every third, the thirds themselves, a charge no
// digit writes, one of two digits) are written with the digits that keep
// them where they stand.
TEST(StructureWriters, EveryWriterKeepsEachAtomOnItsSiteWithItsDigitsAndCharge) {
  Structure s = read_structure(data_dir + "/sf_thirds_p6mmm.cif", "cif");
  ASSERT_FALSE(structure_error) << structure_error_message;
  struct Read {
    std::string label;
    int multiplicity;
    // The coordinates as the file gives them, to the digits single
    // precision holds (0.66666660 is held as 0.66666663), the opening
    // digits of each written word; Ba2 is placed on the thirds, written
    // with the digits that give them back (0.6666667).
    std::array<std::string, 3> words;
    float charge;
  };
  const std::vector<Read> read = {
      {"Ba1", 12, {"0.333330", "0.666670", "0.2500"}, 2.0f}, {"Ba2", 4, {"0.333333", "0.666666", "0.2500"}, 2.0f},
      {"O1", 6, {"0.333334", "0.666666", "0.0"}, -2.0f},     {"O2", 12, {"0.3333336", "0.6666664", "0.25"}, -2.0f},
      {"O3", 12, {"0.3333334", "0.6666666", "0.25"}, -2.0f}, {"W1", 1, {"0", "0", "0"}, 6.0f},
      {"Fe1", 6, {"0.4995", "0", "0.5"}, 3.0f},
  };
  ASSERT_EQ(s.atoms.natoms, static_cast<int>(read.size()));
  for (std::size_t i = 0; i < read.size(); ++i) {
    EXPECT_EQ(s.atoms.atom[i].label, read[i].label);
    EXPECT_EQ(s.atoms.atom[i].mult, read[i].multiplicity) << read[i].label;
    EXPECT_EQ(s.atoms.atom[i].charge, read[i].charge) << read[i].label;
  }
  // Computed atoms: no digits of a file.
  const auto computed = [&](const std::string& label, std::array<float, 3> x, float charge) {
    Structure_Atom_Type a = s.atoms.atom[0];
    a.label = label;
    a.x = x;
    a.x_std = {};
    a.x_decimals = {-1, -1, -1};
    a.charge = charge;
    s.atoms.atom.push_back(a);
  };
  computed("Ba3", {0.333331f, 0.666669f, 0.1234567f}, 2.5f);
  computed("Ba4", {1.0f / 3.0f, 2.0f / 3.0f, 0.1f}, 12.0f);
  computed("Sr1", {0.33333f, 0.66667f, 0.3f}, 2.0f);
  s.atoms.natoms = static_cast<int>(s.atoms.atom.size());
  std::vector<int> multiplicity;
  for (const Structure_Atom_Type& a : s.atoms.atom)
    multiplicity.push_back(tlvr::crystallographic_symmetry::site_within(a.x, s.group, {0.0, 0.0, 0.0}).multiplicity);
  EXPECT_EQ(multiplicity[7], 12);  // 0.333331 0.666669: on the mirror x,-x,z only
  EXPECT_EQ(multiplicity[8], 4);   // the thirds: 4h
  EXPECT_EQ(multiplicity[9], 12);  // 0.33333 0.66667 computed: off 4h by 3.3e-6
  for (const Structure_Writer& w : structure_writers()) {
    init_err_structure_files();
    const Written out = w.write_and_read(s);
    ASSERT_FALSE(structure_error) << w.name << ": " << structure_error_message;
    ASSERT_EQ(out.back.atoms.natoms, s.atoms.natoms) << w.name;
    for (std::size_t i = 0; i < s.atoms.atom.size(); ++i) {
      const Structure_Atom_Type& a = s.atoms.atom[i];
      const Structure_Atom_Type& b = out.back.atoms.atom[i];
      const std::string at = w.name + ", " + a.label;
      EXPECT_EQ(b.mult, i < read.size() ? read[i].multiplicity : multiplicity[i]) << at;
      for (std::size_t k = 0; k < 3; ++k) {
        EXPECT_NEAR(b.x[k], a.x[k], 1.0e-7f) << at << " coordinate " << k + 1;
        if (i < read.size()) {
          EXPECT_TRUE(atom_line_holds(out.lines, a.label, read[i].words[k])) << at << " " << read[i].words[k];
        }
      }
      if (w.charges) {
        EXPECT_EQ(b.charge, a.charge) << at;
      }
    }
  }
}

}  // namespace
