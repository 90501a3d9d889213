// The CIF report and the powder CIF read back by two independent readers
// (the library's structure reader and an outside CIF parser), their values
// compared with the run's data and with conversions done here, and the
// fixed lines and names of the files.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "tlvr_crystal_metrics.h"
#include "tlvr_crystallographic_symmetry.h"
#include "tlvr_engine_data.h"
#include "tlvr_engine_messages.h"  // Output_Noted_Not_Opened
#include "tlvr_engine_output.h"
#include "tlvr_engine_state.h"
#include "tlvr_engine_test_support.h"
#include "tlvr_structure_files.h"
#include "tool_tests.h"

using namespace tlvr::engine;
using namespace tlvr::engine::test_support;
namespace sf = tlvr::structure_files;
namespace cs = tlvr::crystallographic_symmetry;
namespace cm = tlvr::crystal_metrics;
using tlvr::at1;

namespace {

// Two phases (trigonal quartz-like with refined a and c, cubic with one
// atom) and npatt X-ray patterns of 30 points with four reflections.
struct Cif_Run {
  Engine_Test_State state;
  Scratch_Directory dir;
  int npatt;

  explicit Cif_Run(int patterns = 1) : npatt(patterns) {
    Deallocate_Engine_Arrays();
    Dimension_Limits = Dimension_Limits_Type{patterns, 30, 20, 20, 10};
    Allocate_Engine_Arrays();
    Profile_Parameters = Profile_Parameters_Type(patterns);
    Control_Code = "abc";
    Pcr_Title = "Quartz and silicon";
    Run_Flags.Nph = 2;
    Run_Flags.Rpa = -1;
    Run_Flags.Refined_Parameter_Count = 4;
    phase(1, "Quartz low", "P 31 2 1", 9, {4.9134f, 4.9134f, 5.4052f, 90.0f, 90.0f, 120.0f});
    phase(2, "Si", "F d -3 m", 14, {5.4310f, 5.4310f, 5.4310f, 90.0f, 90.0f, 90.0f});
    // a and c of phase 1 refined in every pattern.
    for (int p = 1; p <= patterns; ++p) {
      Profile_Parameters.Profile_Number(1, 6, p) = 1;
      Profile_Parameters.Profile_Number(1, 8, p) = 2;
    }
    Parameter_Vector.VALX(1) = 4.91342f;
    Parameter_Vector.SVALX(1) = 0.00021f;
    Parameter_Vector.VALX(2) = 5.40521f;
    Parameter_Vector.SVALX(2) = 0.00034f;
    Parameter_Vector.VALX(3) = 0.4697f;
    Parameter_Vector.SVALX(3) = 0.0003f;
    Parameter_Vector.VALX(4) = 0.42f;
    Parameter_Vector.SVALX(4) = 0.05f;
    atom(1, "Si1", "SI", {0.4697f, 0.0f, 0.0f}, 0.42f, 0.5f, 3, 0);
    Atom_Parameters.Atom_Number(1, 1) = 3;
    Atom_Parameters.Atom_Number(1, 4) = 4;
    atom(2, "O1", "O", {0.4135f, 0.2669f, 0.1191f}, 0.0f, 1.0f, 6, 2);
    const std::array<float, 6> betas = {0.0123f, 0.0101f, 0.0087f, 0.0051f, -0.0011f, -0.0023f};
    for (int i = 0; i < 6; ++i) Atom_Parameters.Atom_Value(2, 13 + i) = betas[static_cast<std::size_t>(i)];
    atom(3, "Si", "SI", {0.125f, 0.125f, 0.125f}, 0.5f, 1.0f / 24.0f, 8, 0);
    Codeword_State.Atom_Kind_Level[0] = 1;
    Phase_Flags[0].Nat = 2;
    Phase_Flags[1].Nat = 1;
    for (int p = 1; p <= patterns; ++p) pattern(p);
  }

  void phase(int ph, const std::string& name, const std::string& group, int laue, std::array<float, 6> cell) {
    at1(Phase_Commands, ph).Phase_Name = name;
    cs::set_spacegroup(group, at1(Phase_Space_Group, ph));
    at1(Phase_Symmetry, ph).Laue = laue;
    cm::set_crystal_cell({cell[0], cell[1], cell[2]}, {cell[3], cell[4], cell[5]}, at1(Phase_Cell, ph), "A");
    for (int p = 1; p <= npatt; ++p) {
      for (int i = 1; i <= 6; ++i) Profile_Parameters.Phase_Pattern_Cell(ph, i, p) = at1(cell, i);
      Profile_Parameters.Phase_Volume_Terms(ph, 1, p) = at1(Phase_Cell, ph).Dir_Vol;
      Profile_Parameters.Phase_Volume_Terms(ph, 2, p) = ph == 1 ? 0.0004f : 0.0f;
      Phase_Pattern(ph, p).Jtyp = 2;
      Phase_Pattern(ph, p).Contribution = 1;
      Phase_Pattern(ph, p).R_Bragg = 3.5f * static_cast<float>(ph);
    }
  }

  void atom(int a, const std::string& label, const std::string& type, std::array<float, 3> x, float biso, float occ,
            int mult, int nt) {
    Atom_Parameters_Type& A = Atom_Parameters;
    const std::size_t i = static_cast<std::size_t>(a - 1);
    A.Atom_Label[i] = label;
    A.Atom_Type[i] = type;
    for (int j = 1; j <= 3; ++j) A.Atom_Value(a, j) = at1(x, j);
    A.Atom_Value(a, 4) = biso;
    A.Atom_Value(a, 5) = occ;
    A.Mult[i] = mult;
    A.N_t[i] = nt;
    for (int p = 1; p <= npatt; ++p) Atom_Species(a, 1, p) = type == "SI" ? 1 : 2;
  }

  void pattern(int p) {
    Pattern_Flags_Type& s = Pattern_Slot(p);
    s.Job = 0;
    s.Uni = 0;
    s.Thmin = 10.0f;
    s.Step = 0.5f;
    s.Thmax = 24.5f;
    s.Lambda = {1.54056f, 1.54439f};
    at1(Data_Codes, p) = "data" + std::to_string(p);
    at1(Measured_Patterns, p).NPTS = 30;
    for (int i = 1; i <= 30; ++i) {
      Pattern_Points.TXV(i, p) = 10.0f + 0.5f * static_cast<float>(i - 1);
      Pattern_Points.Y(i, p) = 100.0f + static_cast<float>(i);
      Pattern_Points.VAR(i, p) = Pattern_Points.Y(i, p);
      Pattern_Points.YC(i, p) = 99.0f + static_cast<float>(i);
      Pattern_Points.BK(i, p) = 50.0f;
    }
    Pattern_Statistics_Type& st = at1(Pattern_Statistics, p);
    st.Rp = 12.34f;
    st.Rwp = 15.5f;
    st.Rexp = 9.25f;
    st.Rp_Conv = 20.0f;
    st.Rwp_Conv = 21.0f;
    st.Rexp_Conv = 11.0f;
    st.Chi2 = 2.81f;
    st.Chi2_B = 3.02f;
    N_Species(p) = 2;
    Species_Symbol(1, p) = "SI";
    Species_Symbol(2, p) = "O";
    const float si[9] = {6.2915f, 2.4386f, 3.0353f, 32.3337f, 1.9891f, 0.6785f, 1.541f, 81.6937f, 1.1407f};
    const float o[9] = {3.0485f, 13.2771f, 2.2868f, 5.7011f, 1.5463f, 0.3239f, 0.867f, 32.9089f, 0.2508f};
    for (int i = 1; i <= 9; ++i) {
      Species_Coeff(i, 1, p) = si[i - 1];
      Species_Coeff(i, 2, p) = o[i - 1];
    }
    Species_Dfp(1, p) = 0.244f;
    Species_Dfpp(1, p) = 0.33f;
    int r = 0;
    for (int ph = 1; ph <= 2; ++ph)
      for (float pos : {12.0f, 20.0f}) {
        ++r;
        ++Phase_Reflection_Count(ph, p);
        Reflection_Arrays.IREFS(r, p) = Pack_Reflection_Code(ph, 1, {1, r, 0}).value();
        Reflection_Arrays.REFS(r, 2, p) = pos;
        Reflection_Arrays.REFS(r, 4, p) = 3.0f / static_cast<float>(r);
        Reflection_Arrays.MLT(r, p) = 6;
        Reflection_Arrays.FOBS(r, p) = 10.0f * static_cast<float>(r);
        Reflection_Arrays.FF(r, p) = 11.0f * static_cast<float>(r);
      }
    Reflection_Arrays.REFS(4, 2, p) = 30.0f;  // beyond Thmax: not written
  }
};

std::vector<std::string> lines_of(const std::string& file) { return file_lines(std::filesystem::current_path() / file); }

std::size_t index_of(const std::vector<std::string>& lines, const std::string& line, std::size_t from = 0) {
  for (std::size_t k = from; k < lines.size(); ++k)
    if (lines[k] == line) return k;
  return lines.size();
}

std::string value_after(const std::vector<std::string>& lines, const std::string& tag, std::size_t from = 0) {
  for (std::size_t k = from; k < lines.size(); ++k)
    if (lines[k].rfind(tag, 0) == 0) return lines[k].substr(tag.size());
  return "(missing " + tag + ")";
}

// The outside reader: every block of every file with the values that the
// tests compare, one "block tag value" line each; a file that does not parse
// makes the program fail.
const char* const outside_reader = R"(import sys
import gemmi
for path in sys.argv[1:]:
    doc = gemmi.cif.read_file(path)
    for b in doc:
        print('block', b.name)
        for tag in ['_cell_length_a', '_cell_length_b', '_cell_length_c', '_cell_angle_gamma',
                    '_symmetry_space_group_name_H-M', '_refine_ls_R_I_factor', '_pd_proc_number_of_points',
                    '_pd_proc_ls_prof_R_factor', '_pd_block_id', '_diffrn_radiation_type']:
            v = b.find_value(tag)
            if v is not None:
                print(b.name, tag, gemmi.cif.as_string(v))
        t = b.find(['_atom_site_label', '_atom_site_fract_x', '_atom_site_U_iso_or_equiv', '_atom_site_occupancy'])
        for row in t:
            print(b.name, 'site', row[0], row[1], row[2], row[3])
        t = b.find(['_atom_site_aniso_label', '_atom_site_aniso_U_11', '_atom_site_aniso_U_12'])
        for row in t:
            print(b.name, 'aniso', row[0], row[1], row[2])
        t = b.find(['_atom_type_symbol'])
        print(b.name, 'types', len(t))
        t = b.find(['_pd_proc_point_id'])
        print(b.name, 'points', len(t))
        t = b.find(['_refln_index_h'])
        print(b.name, 'reflections', len(t))
)";

std::map<std::string, std::string> read_outside(const std::vector<std::string>& files) {
  const std::filesystem::path script = std::filesystem::current_path() / "outside_reader.py";
  std::ofstream(script) << outside_reader;
  std::vector<std::string> args{script.string()};
  args.insert(args.end(), files.begin(), files.end());
  const tool_tests::Program_Run run =
      tool_tests::run_program("/usr/bin/python3", args, "", std::filesystem::current_path());
  EXPECT_EQ(run.status, 0) << run.output;
  std::map<std::string, std::string> values;
  std::istringstream in(run.output);
  for (std::string l; std::getline(in, l);) {
    std::istringstream words(l);
    std::string block, tag;
    words >> block >> tag;
    std::string rest;
    std::getline(words, rest);
    if (!rest.empty()) rest.erase(0, 1);
    if (tag == "site" || tag == "aniso") {
      // Rows are keyed by their label.
      tag += " " + rest.substr(0, rest.find(' '));
      rest.erase(0, rest.find(' ') + 1);
    }
    values[block + " " + tag] = rest;
  }
  return values;
}

TEST(CifReport, TwoReadersFindTheCellsGroupsAtomsAndFitOfTheRun) {
  Cif_Run run;
  Write_Cif_Files();
  ASSERT_TRUE(std::filesystem::exists("abc.cif"));
  ASSERT_TRUE(std::filesystem::exists("data1_prof.cif"));
  const std::vector<std::string> L = lines_of("abc.cif");

  // The block names: the blank of the phase name replaced, as readers need.
  EXPECT_NE(index_of(L, "data_Quartz_low"), L.size());
  EXPECT_NE(index_of(L, "data_Si"), L.size());
  // Hexagonal axes: b repeats a's text, the angles carry no parentheses.
  EXPECT_EQ(value_after(L, "_cell_length_a                       "), "4.9134(2)");
  EXPECT_EQ(value_after(L, "_cell_length_b                       "), "4.9134(2)");
  EXPECT_EQ(value_after(L, "_cell_length_c                       "), "5.4052(3)");
  EXPECT_EQ(value_after(L, "_cell_angle_gamma                    "), "120.00000");
  EXPECT_EQ(value_after(L, "_pd_proc_ls_prof_R_factor          "), "     12.3400");
  EXPECT_EQ(value_after(L, "_refine_ls_number_reflns          "), "           2");
  EXPECT_EQ(value_after(L, "_pd_proc_2theta_range_inc          "), "    0.500000");
  EXPECT_EQ(value_after(L, "_pd_meas_number_of_points         "), "30");
  // A laboratory X-ray pattern has no wavelength line in its radiation items.
  const std::size_t ambient = index_of(L, "_diffrn_ambient_temperature          ?");
  EXPECT_EQ(L[ambient + 2], "_diffrn_radiation_type     'X-ray' ");
  // Si1 refined (x and B), O1 anisotropic, Si not refined: B 0.5 is U 0.00633.
  EXPECT_EQ(value_after(L, " Si1   "), "  0.4697(3)  0.00000  0.00000  0.0053(6)  1.00000 Uiso SI  ");
  EXPECT_NE(index_of(L, " Si      0.12500  0.12500  0.12500  0.00633  1.00000 Uiso SI  "), L.size());

  // The library's reader, block by block.
  sf::File_Lines_Type file;
  sf::file_to_lines("abc.cif", file);
  ASSERT_FALSE(sf::structure_error) << sf::structure_error_message;
  for (int block : {1, 2}) {
    SCOPED_TRACE(block);
    sf::Cell_Type cell;
    sf::Group_Symmetry_Type group;
    sf::Structure_Atom_List_Type atoms;
    sf::init_err_structure_files();
    sf::read_structure_cif(file.line, file.nlines, cell, group, atoms, std::nullopt, block);
    ASSERT_FALSE(sf::structure_error) << sf::structure_error_message;
    const cs::Group_Symmetry_Type& ours = at1(Phase_Space_Group, block);
    EXPECT_EQ(group.Multiplicity, ours.Multiplicity);
    EXPECT_EQ(group.Spg_Number, ours.Spg_Number);
    EXPECT_NEAR(cell.Lengths[0], block == 1 ? 4.9134 : 5.4310, 1e-4);
    EXPECT_NEAR(cell.Lengths[2], block == 1 ? 5.4052 : 5.4310, 1e-4);
    ASSERT_EQ(atoms.natoms, block == 1 ? 2 : 1);
    const sf::Structure_Atom_Type& first = atoms.atom[0];
    EXPECT_EQ(first.label, block == 1 ? "Si1" : "Si");
    EXPECT_NEAR(first.x[0], block == 1 ? 0.4697 : 0.125, 1e-5);
    // The CIF occupancy is 1; the reader gives it back times its own site
    // multiplicity over M.
    EXPECT_NEAR(first.occ, static_cast<double>(first.mult) / group.Multiplicity, 1e-4);
  }

  // The outside parser: both files parse; the same values.
  const std::map<std::string, std::string> v = read_outside({"abc.cif", "data1_prof.cif"});
  EXPECT_EQ(v.at("Quartz_low _cell_length_a"), "4.9134(2)");
  EXPECT_EQ(v.at("Quartz_low _cell_length_b"), "4.9134(2)");
  EXPECT_EQ(v.at("Quartz_low _symmetry_space_group_name_H-M"), "P 31 2 1");
  EXPECT_EQ(v.at("Si _refine_ls_R_I_factor"), "7.0000");
  EXPECT_EQ(v.at("Si site Si"), "0.12500 0.00633 1.00000");
  EXPECT_EQ(v.at("Quartz_low types"), "2");
  EXPECT_EQ(v.at("Si types"), "1");  // its species was listed by the first phase: one row of "?"
  EXPECT_EQ(v.at("data1 _pd_proc_number_of_points"), "30");
  EXPECT_EQ(v.at("data1 points"), "30");
  EXPECT_EQ(v.at("data1 reflections"), "3");  // the fourth lies beyond Thmax

  // U_ij of O1 from the betas by the definition U_ij = beta_ij / (2 pi^2 a*_i a*_j).
  const cm::Cell_Type& cell = at1(Phase_Cell, 1);
  const double two_pi2 = 2.0 * std::numbers::pi * std::numbers::pi;
  const double u11 = Atom_Parameters.Atom_Value(2, 13) / (two_pi2 * cell.Rec_Lengths[0] * cell.Rec_Lengths[0]);
  const double u12 = Atom_Parameters.Atom_Value(2, 16) / (two_pi2 * cell.Rec_Lengths[0] * cell.Rec_Lengths[1]);
  const std::string aniso = v.at("Quartz_low aniso O1");
  EXPECT_NEAR(std::stod(aniso.substr(0, aniso.find(' '))), u11, 1e-5) << aniso;
  EXPECT_NEAR(std::stod(aniso.substr(aniso.find(' ') + 1)), u12, 1e-5) << aniso;
}

TEST(CifReport, FixedTextKeepsItsColumnsAndBlanks) {
  Cif_Run run;
  Run_Flags.Cry = 4;  // crystal kind: the crystal blocks too
  Write_Cif_Files();
  EXPECT_FALSE(std::filesystem::exists("data1_prof.cif"));
  const std::vector<std::string> L = lines_of("abc.cif");
  ASSERT_GT(L.size(), 300u);
  EXPECT_EQ(L[0], std::string(78, '#'));
  EXPECT_EQ(L[11], Cif_Dictionary_Line);
  EXPECT_EQ(L[14], Cif_Maintainer_Line);
  EXPECT_EQ(L[17], "#" + std::string(77, '='));
  EXPECT_EQ(L[18], " data_global");
  const std::size_t title = index_of(L, "_publ_section_title");
  EXPECT_EQ(L[title + 1], "; 'Quartz and silicon'");
  EXPECT_EQ(L[title + 2], ";");
  EXPECT_EQ(L[index_of(L, "_publ_section_abstract") + 2], ";          ");
  EXPECT_EQ(L[index_of(L, "_publ_section_synopsis") + 1], ";  ?");
  EXPECT_EQ(L.back(), "# !@#$%^&*()_+{}:\"~<>?|\\-=[];'`,./ ");
  EXPECT_EQ(L.back().size(), 35u);
  int loops_with_blank = 0;
  for (const std::string& l : L) {
    if (l == "loop_ ") ++loops_with_blank;
    // A "?" item of the fixed text stands in column 38, 35 or 27.
    if (l.size() > 1 && l[0] == '_' && l.find('?') != std::string::npos && l.find('\'') == std::string::npos &&
        l.find("? #") == std::string::npos && l.find("?  #") == std::string::npos) {
      const std::size_t q = l.find('?');
      EXPECT_TRUE(q == 37 || q == 34 || q == 26) << l;
    }
  }
  EXPECT_EQ(loops_with_blank, 1);
  EXPECT_NE(index_of(L, "# 6. CRYSTAL DATA"), L.size());
  EXPECT_NE(index_of(L, "_computing_data_reduction            'NORLEN (TLVR-v.1)'"), L.size());
  EXPECT_EQ(index_of(L, "# 6. POWDER SPECIMEN AND CRYSTAL DATA"), L.size());
  read_outside({"abc.cif"});
}

TEST(CifReport, RadiationAndUnitsChooseTheirLines) {
  struct Case {
    const char* name;
    int jtyp, ilo, uni;
    std::vector<std::string> expected;  // from the line after the ambient temperature
  };
  const Case cases[] = {
      {"synchrotron", 2, 3, 0,
       {"_diffrn_source          'Synchrotron' ",
        "_diffrn_radiation_type  '?'  # Put here the name of the beam-line and site ",
        "_diffrn_radiation_wavelength           1.54056"}},
      {"electrons", 4, 0, 0,
       {"_diffrn_source                   'Electron Microscope' ", "_diffrn_radiation_type           'Electrons' ",
        "_diffrn_radiation_wavelength           1.54056"}},
      {"reactor", 1, 0, 0,
       {"_diffrn_source           'nuclear reactor' ",
        "_diffrn_radiation_type   'Constant Wavelength Neutron Diffraction' "}},
      {"spallation", 1, 0, 1, {"_diffrn_source           'spallation source'"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Cif_Run run;
    Run_Flags.Nph = 1;
    Phase_Pattern(1, 1).Jtyp = c.jtyp;
    Pattern_Slot(1).Ilo = c.ilo;
    Pattern_Slot(1).Uni = c.uni;
    Species_Dfp(1, 1) = 0.4149f;
    Global_Parameters.Bank_Angle[0] = 145.0f;
    Write_Cif_Report("r.cif", 1, 1);
    const std::vector<std::string> L = lines_of("r.cif");
    const std::size_t at = index_of(L, "_diffrn_ambient_temperature          ?");
    ASSERT_LT(at + c.expected.size(), L.size());
    for (std::size_t k = 0; k < c.expected.size(); ++k) EXPECT_EQ(L[at + 1 + k], c.expected[k]);
    const bool neutrons = c.jtyp == 1;
    EXPECT_EQ(index_of(L, "    _atom_type_scat_length_neutron      ") != L.size(), neutrons);
    if (neutrons) EXPECT_NE(index_of(L, "SI     0.41490" + Neutron_Scattering_Length_Source), L.size());
    else EXPECT_NE(index_of(L, "SI     6.29150   2.43860   3.03530  32.33370   1.98910   0.67850"), L.size());
    const bool tof = c.uni == 1;
    EXPECT_EQ(index_of(L, "_pd_meas_2theta_fixed             145.0000") != L.size(), tof);
    EXPECT_EQ(value_after(L, "_pd_proc_wavelength").find("missing") != std::string::npos, tof);
    read_outside({"r.cif"});
  }
}

TEST(CifReport, AnAtomOfAnotherModelKeepsItsColumnAndNoPhaseGivesTheGlobalBlock) {
  Cif_Run run;
  Atom_Parameters.N_t[2] = 4;  // the cubic atom: neither isotropic nor anisotropic betas
  Write_Cif_Report("m.cif", 2, 1);
  const std::vector<std::string> L = lines_of("m.cif");
  EXPECT_NE(index_of(L, " Si      0.12500  0.12500  0.12500 ?  1.00000 . SI  "), L.size());
  Write_Cif_Report("none.cif", 0, 1);
  const std::vector<std::string> G = lines_of("none.cif");
  for (const std::string& l : G) EXPECT_NE(l.rfind("data_", 0), 0u) << l;
  const std::map<std::string, std::string> v = read_outside({"m.cif", "none.cif"});
  EXPECT_EQ(v.at("Si site Si"), "0.12500 ? 1.00000");
}

TEST(CifFiles, NamesAndOrderOfTheFilesOfARun) {
  {
    Cif_Run run(2);
    Pattern_Slot(2).Int = true;
    Write_Cif_Files();
    EXPECT_TRUE(std::filesystem::exists("abc_1.cif"));
    EXPECT_TRUE(std::filesystem::exists("abc_2.cif"));
    EXPECT_TRUE(std::filesystem::exists("data1_prof.cif"));
    EXPECT_FALSE(std::filesystem::exists("data2_prof.cif"));
    EXPECT_FALSE(std::filesystem::exists("abc.cif"));
    // The integrated pattern's report is of the crystal kind.
    const std::vector<std::string> second = lines_of("abc_2.cif");
    EXPECT_NE(index_of(second, "# 6. CRYSTAL DATA"), second.size());
  }
  {
    Cif_Run run(12);
    Write_Cif_Files();
    for (const char* name : {"abc_1.cif", "abc_9.cif", "abc_10.cif", "abc_12.cif", "data12_prof.cif"})
      EXPECT_TRUE(std::filesystem::exists(name)) << name;
  }
  {
    // Two consecutive patterns of one data file: one file, two blocks.
    Cif_Run run(3);
    at1(Data_Codes, 2) = "data1";
    Write_Cif_Files();
    int blocks = 0;
    for (const std::string& l : lines_of("data1_prof.cif")) blocks += l.rfind("data_", 0) == 0;
    EXPECT_EQ(blocks, 2);
    const std::map<std::string, std::string> v = read_outside({"data1_prof.cif", "data3_prof.cif"});
    // A block id names one block: the second block's id is its own.
    EXPECT_EQ(v.at("data1 _pd_block_id"), "data1");
    EXPECT_EQ(v.at("data1_pattern2 _pd_block_id"), "data1_pattern2");
    EXPECT_EQ(v.at("data3 points"), "30");
  }
}

// Whether the file is there and is a report of the engine's by the rule of
// its outputs.
bool engine_report(const std::string& file) {
  const std::array<Engine_File_Mark, 1> marks = {Cif_Report_Mark()};
  return std::filesystem::is_regular_file(file) && std::filesystem::file_size(file) > 0 && !Users_File_Holds(file, marks);
}

// A report replaces only a report of the engine's: in a run of several
// patterns, a CIF of the user's under the name of pattern 2's report is
// kept and that report goes to abc_2_report.cif; where that name too holds
// a file of the user's, no report of pattern 2 is written and the run is
// told the output was not written; an earlier report under the name is
// replaced.
TEST(CifFiles, AReportReplacesOnlyAReportOfTheEngines) {
  Cif_Run run(2);
  const std::vector<std::string> users = {"data_mine", "_cell_length_a 1.0"};
  std::ofstream("abc_2.cif") << users[0] << "\n" << users[1] << "\n";
  Write_Cif_Files();
  EXPECT_TRUE(engine_report("abc_1.cif"));
  EXPECT_TRUE(engine_report("abc_2_report.cif"));
  EXPECT_FALSE(engine_report("abc_2.cif"));
  EXPECT_EQ(lines_of("abc_2.cif"), users);
  EXPECT_EQ(Cif_Report_File(1), "abc_1.cif");
  EXPECT_EQ(Cif_Report_File(2), "abc_2_report.cif");
  EXPECT_FALSE(Output_Noted_Not_Opened("abc_2.cif"));
  // The reports of a second run go where the first put them.
  Write_Cif_Files();
  EXPECT_EQ(lines_of("abc_2.cif"), users);
  EXPECT_TRUE(engine_report("abc_2_report.cif"));
  std::ofstream("abc_2_report.cif") << users[0] << "\n" << users[1] << "\n";
  EXPECT_EQ(Cif_Report_File(2), "");
  Write_Cif_Files();
  EXPECT_EQ(lines_of("abc_2_report.cif"), users);
  EXPECT_TRUE(Output_Noted_Not_Opened("abc_2.cif"));
}

// The powder CIF follows the same rule: a CIF of the user's under
// <data>_prof.cif is kept and the blocks go to <data>_prof_report.cif, that
// of a second pattern of the same data file after the first; an empty
// file (nothing of anyone's) and a powder CIF an earlier run wrote are
// replaced.
TEST(CifFiles, APowderCifReplacesOnlyAPowderCifOfTheEngines) {
  Cif_Run run(3);
  at1(Data_Codes, 2) = "data1";
  const std::vector<std::string> users = {"data_mine", "_pd_block_id mine"};
  std::ofstream("data1_prof.cif") << users[0] << "\n" << users[1] << "\n";
  std::ofstream("data3_prof.cif").flush();
  Recorded_Messages.screen.clear();
  Write_Cif_Files();
  EXPECT_EQ(lines_of("data1_prof.cif"), users);
  int blocks = 0;
  for (const std::string& l : lines_of("data1_prof_report.cif")) blocks += l.rfind("data_", 0) == 0;
  EXPECT_EQ(blocks, 2);
  EXPECT_TRUE(has_text(Recorded_Messages.screen, " => data1_prof.cif is not a powder CIF of the engine's"));
  EXPECT_TRUE(has_text(Recorded_Messages.screen, "and the powder CIF goes to data1_prof_report.cif"));
  EXPECT_GT(lines_of("data3_prof.cif").size(), 10u);
  EXPECT_FALSE(std::filesystem::exists("data3_prof_report.cif"));
  // Again: the engine's files are replaced where they are.
  const std::vector<std::string> third = lines_of("data3_prof.cif");
  Write_Cif_Files();
  EXPECT_EQ(lines_of("data1_prof.cif"), users);
  EXPECT_EQ(lines_of("data3_prof.cif"), third);
  blocks = 0;
  for (const std::string& l : lines_of("data1_prof_report.cif")) blocks += l.rfind("data_", 0) == 0;
  EXPECT_EQ(blocks, 2);
}

TEST(PowderProfileCif, ExcludedRegionsRangesAndUnitsShapeTheLoops) {
  Cif_Run run;
  Pattern_Slot(1).Nex = 1;
  Background_Points.Excluded_Low(1, 1) = 0.0f;
  Background_Points.Excluded_High(1, 1) = 12.0f;
  Write_Powder_Cif("p.cif", 1);
  std::vector<std::string> L = lines_of("p.cif");
  const std::size_t first = index_of(L, "_pd_proc_intensity_bkg_calc") + 2;
  ASSERT_LT(first, L.size());
  // Points 1..5 (x = 10 .. 12) are left out; the numbers keep their places.
  EXPECT_EQ(L[first].substr(0, 17), "     6    12.5000");
  EXPECT_EQ(L[first].substr(20, 12), " 106(10)    ");
  EXPECT_EQ(L[first].size(), 132u);
  EXPECT_EQ(value_after(L, "_pd_proc_number_of_points"), "     25");
  // The reflection at 12 lies in the region, the one at 30 beyond Thmax.
  int rows = 0;
  const std::size_t header_end = index_of(L, "      _refln_d_spacing         ");
  for (std::size_t k = header_end + 1; k < L.size() && L[k] != " "; ++k) ++rows;
  EXPECT_EQ(rows, 1);
  ASSERT_LT(header_end + 1, L.size());
  EXPECT_EQ(L[header_end + 1], "   1   2   0  6  1  o         20.0000       22.0000    0.00   1.50000");
  EXPECT_EQ(value_after(L, "_pd_proc_ls_prof_R_factor"), "               12.3400");
  EXPECT_EQ(value_after(L, "_diffrn_radiation_wavelength"), "            1.5406");

  // Time of flight: d-spacing of each point, no wavelength and no ranges.
  Pattern_Slot(1).Uni = 1;
  Pattern_Slot(1).Nex = 0;
  Global_Parameters.Effective_Dtt1[0] = 2.0f;
  at1(Data_Codes, 1) = "";
  Write_Powder_Cif("t.cif", 1);
  L = lines_of("t.cif");
  EXPECT_NE(index_of(L, "data_profile"), L.size());
  EXPECT_NE(index_of(L, "_pd_block_id      ?"), L.size());
  EXPECT_NE(index_of(L, "_pd_proc_d_spacing"), L.size());
  EXPECT_EQ(value_after(L, "_diffrn_radiation_wavelength").find("missing"), 1u);
  EXPECT_EQ(value_after(L, "_pd_meas_2theta_range_min").find("missing"), 1u);
  EXPECT_EQ(L[index_of(L, "_pd_proc_intensity_bkg_calc") + 2].substr(0, 17), "     1     5.0000");
  read_outside({"p.cif", "t.cif"});
}

}  // namespace
