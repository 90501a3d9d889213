// CIF submission forms written for publication, and the free atoms of QZF
// phase blocks that hold molecules.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tlvr_structure_files.h"

namespace {

using namespace tlvr::structure_files;

// Checks two things through the library's public calls: which atoms the structure readers return
// when a phase also holds molecules, and what text the CIF submission form writer produces for
// different kind numbers. The form tests write to the gtest temporary directory, load the result
// back as lines and compare whole lines, and the last one also feeds the written CIF to the reader
// again. Success is judged from the shared structure_error flag and its message, so it is asserted
// straight after a read or write, before the filled objects are looked at.
const std::string data_dir = TLVR_TEST_DATA_DIR;

TEST(QzfMolecules, StructureReadersTakeTheFreeAtomsBesideMoleculeBlocks) {
  const std::string file = data_dir + "/sf_molecules.qzf";
  Cell_Type cell;
  Group_Symmetry_Type group;
  Structure_Atom_List_Type atoms;
  // The same file is read twice and only the last argument changes, from 1 to 2, which gives 2
  // atoms and then 1, so that argument decides which phase is returned. The expected 192 equals 48
  // point operations times 4 centring translations, the full count of a face-centred cubic group.
  read_structure_file(file, cell, group, atoms, std::nullopt, 1);
  ASSERT_FALSE(structure_error) << structure_error_message;
  EXPECT_EQ(atoms.natoms, 2);
  EXPECT_EQ(group.Multiplicity, 192);

  // The molecule block is no atom of the structure: the free atom alone.
  read_structure_file(file, cell, group, atoms, std::nullopt, 2);
  ASSERT_FALSE(structure_error) << structure_error_message;
  // This must be an ASSERT, because the next line indexes atom[0] and would read past the end of
  // an empty list.
  ASSERT_EQ(atoms.natoms, 1);
  EXPECT_EQ(atoms.atom[0].label, "O9");

  // C1 stands before the MOLE line and is counted. C2 follows it and belongs to the molecule, so
  // the count stays 1 rather than 2.
  const std::vector<std::string> lines = {"Cell 5 5 5 90 90 90", "Spgr P 1", "Atom C1 C 0 0 0",
                                          "MOLE 1 X C", "C2 C 0.1 0.1 0.1"};
  read_structure_qzf(lines, static_cast<int>(lines.size()), cell, group, atoms);
  ASSERT_FALSE(structure_error) << structure_error_message;
  EXPECT_EQ(atoms.natoms, 1);
}

// A file that cannot be opened gives an empty vector, not an error, so callers check for lines
// before using front(), back() or an index. Only the newline is dropped: trailing blanks stay and
// matter to the comparisons below.
std::vector<std::string> file_lines(const std::string& file) {
  std::ifstream in(file);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

// Matches a complete line exactly, never a part of one, so indentation and trailing blanks in the
// expected text count.
bool holds(const std::vector<std::string>& lines, const std::string& l) {
  return std::find(lines.begin(), lines.end(), l) != lines.end();
}

TEST(CifSubmissionForm, PublicationFormsHoldTheirFixedLines) {
  const std::string file = ::testing::TempDir() + "sf_form.cif";
  Cell_Type cell;
  Group_Symmetry_Type group;
  Structure_Atom_List_Type atoms;  // no atoms: the fixed lines alone
  // With zero multiplicity and an empty atom list, what the checks find comes from the form's own
  // text, not from a structure.
  group.Multiplicity = 0;
  const std::string rule78(78, '#');
  // One '#' and 78 '=' make 79 characters, one more than the opening rule expected for kinds other
  // than 0, so the two cannot be mistaken for each other in a whole-line match.
  const std::string sep78 = "#" + std::string(78, '=');
  struct Case {
    std::string line;
    bool in0, in1, in_negative;  // present for kind 0, kind 1, kind -1
  };
  // Each row is checked for presence and for absence. Kind -1 is no copy of kind 1: it has neither
  // of the two section 6 headings, yet keeps shared items such as _cell_formula_units_Z.
  const std::vector<Case> cases = {
      {"###    CIF submission form for molecular structure report (Acta Cryst. C)  ###", true, false, false},
      {"data_global", true, true, true},
      {"# PROCESSING SUMMARY (IUCr Office Use Only)", true, true, true},
      {"_publ_contact_author_name            ?   # Name of author for correspondence", true, true, true},
      {"_publ_contact_author_address             # Address of author for correspondence", true, true, true},
      {"_publ_requested_category             ?   # Acta C: one of CI/CM/CO/FI/FM/FO", true, true, true},
      {sep78, true, true, true},
      {"?                                   #<--'Last name, first name' ", true, true, true},
      {"_publ_section_exptl_prep      # Details of the preparation of the sample(s)", true, true, true},
      {"data_form", true, true, true},
      {"# 5. CHEMICAL DATA", true, true, true},
      {"_chemical_formula_sum             ?", true, true, true},
      {"_chemical_compound_source         ?       # for minerals and", true, true, true},
      {"    _atom_type_scat_length_neutron       # include if applicable", true, true, true},
      {"?   ?   ?   ?   ?   ?", true, true, true},
      {"# 6. CRYSTAL DATA", true, false, false},
      {"# 6. POWDER SPECIMEN AND CRYSTAL DATA", false, true, false},
      {"_cell_formula_units_Z                ?", true, true, true},
      {"_exptl_crystal_F_000                 ?", true, false, false},
      {"_pd_spec_size_axial               ?       # perpendicular to equatorial plane", false, true, false},
      {"_pd_spec_mounting                         # This field should be used to give details of the container.",
       false, true, false},
      {"_exptl_absorpt_correction_T_max      ?", true, true, true},
      {"# 7. EXPERIMENTAL DATA", true, true, true},
      {"_pd_instr_location", false, true, false},
      {"_diffrn_detector_type                ?   # make or model of detector", true, true, true},
      {"_pd_meas_scan_method                 ?   # options are 'step', 'cont',", false, true, false},
      {"_diffrn_measured_fraction_theta_full ?   # Not in version 2.0.1", true, false, false},
      {"?   ?   ?", true, false, false},
      {"# 8. REFINEMENT DATA", true, true, true},
      {"_pd_block_diffractogram_id        ?  # The id (see Section 11) of the block(s)", false, true, false},
      {"_reflns_number_gt                    ?  # Not in version 2.0.1", true, false, false},
      {"_refine_ls_shift/su_max              ?   # Not in version 2.0.1", true, true, true},
      {"_computing_publication_material      ?", true, true, true},
      {"# 9. ATOMIC COORDINATES AND DISPLACEMENT PARAMETERS", true, true, true},
      {"# the U matrices should be given as for single-crystal studies.", true, true, true},
      {"# 10. MOLECULAR GEOMETRY", true, true, true},
      {"    _geom_bond_atom_site_label_1", true, true, true},
      {"_geom_angle_atom_site_label_1", true, true, true},
      {"?   ?   ?   ?   ?   ?   ?   ?   ?   ?   ?", true, true, true},  // the hydrogen-bond row
      {"# may be added at this point.                                                 ", true, true, true},
      {"# !@#$%^&*()_+{}:\"~<>?|\\-=[];'`,./ ", true, true, true},
  };
  for (int kind : {0, 1, -1}) {
    // The error state outlives a single call, so it is cleared for each kind; a failure left from
    // an earlier pass would otherwise be blamed on this one.
    init_err_structure_files();
    write_cif_submission_form(file, kind, "form", cell, group, atoms);
    ASSERT_FALSE(structure_error) << structure_error_message;
    const auto lines = file_lines(file);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), kind == 0 ? rule78 : "#" + std::string(77, '='));
    // The publication items stand in the global block, not before any block.
    const auto global = std::find(lines.begin(), lines.end(), "data_global");
    // Indexing l[0] is defined even for an empty line, where it yields the null character and
    // simply does not match. If data_global were absent, the first iterator would be end() and the
    // less-than check below would fail, as it should.
    const auto first_item = std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l[0] == '_'; });
    EXPECT_LT(global, first_item) << "kind " << kind;
    EXPECT_EQ(lines.back(), "# !@#$%^&*()_+{}:\"~<>?|\\-=[];'`,./ ");
    for (const Case& c : cases) {
      // Kind 0 takes in0, kind 1 takes in1, and what remains, here only -1, takes in_negative.
      // Another kind added to the loop would silently use that last column.
      const bool expected = kind == 0 ? c.in0 : kind == 1 ? c.in1 : c.in_negative;
      EXPECT_EQ(holds(lines, c.line), expected) << "kind " << kind << ": " << c.line;
    }
    // Every line is a record of its own: no line is empty, blank lines hold one blank.
    for (const std::string& l : lines) EXPECT_FALSE(l.empty()) << "kind " << kind;
  }
}

TEST(CifSubmissionForm, KindsAboveTwoWriteStructuralDataWithoutHeading) {
  const std::string file = ::testing::TempDir() + "sf_form_kind.cif";
  Cell_Type cell;
  Group_Symmetry_Type group;
  Structure_Atom_List_Type atoms;
  struct Case {
    int kind;
    bool heading;
  };
  for (const Case& c : std::vector<Case>{{2, true}, {3, false}, {9, false}}) {
    init_err_structure_files();
    // The name passed is a single blank, and the block heading expected for it below is data_?.
    write_cif_submission_form(file, c.kind, " ", cell, group, atoms);
    ASSERT_FALSE(structure_error) << structure_error_message;
    const auto lines = file_lines(file);
    // Guards lines[1] on the next line, which needs at least two lines.
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[1], "###    CIF file from Talvor, contains only structural data    ###") << c.kind;
    EXPECT_TRUE(holds(lines, "data_?")) << c.kind;
    // Of the three kinds tried, only 2 has the section heading; 3 and 9 must leave it out while
    // the rest of the checks stay the same.
    EXPECT_EQ(holds(lines, "# 6. CRYSTAL DATA"), c.heading) << c.kind;
    EXPECT_FALSE(holds(lines, "# PROCESSING SUMMARY (IUCr Office Use Only)")) << c.kind;
    EXPECT_FALSE(holds(lines, "# 10. MOLECULAR GEOMETRY")) << c.kind;
    // With no atoms, the file ends on the last item name of the atom loop, with no rows after it.
    EXPECT_EQ(lines.back(), "    _atom_site_type_symbol") << c.kind;  // no atoms, no character-set lines
  }
}

TEST(CifSubmissionForm, StructuralPartReadsBack) {
  Cell_Type cell;
  Group_Symmetry_Type group;
  Structure_Atom_List_Type atoms;
  // The format is given explicitly as "shx" for a file whose extension is .res.
  read_structure_file(data_dir + "/sf_p21c.res", cell, group, atoms, "shx");
  ASSERT_FALSE(structure_error) << structure_error_message;
  const std::string file = ::testing::TempDir() + "sf_form_back.cif";
  for (int kind : {0, 1}) {
    write_cif_submission_form(file, kind, "back", cell, group, atoms);
    ASSERT_FALSE(structure_error) << structure_error_message;
    // O1 is anisotropic: Ueq = [U22 + (U11 + U33 + 2 U13 cos(beta)) / sin^2(beta)] / 3
    // = 0.015137 with beta = 101.5, not the mean 0.0150 of the diagonal.
    const auto lines = file_lines(file);
    // The blank on both sides of the label keeps a longer one such as O10 from matching.
    const auto o1 = std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.starts_with(" O1 "); });
    ASSERT_NE(o1, lines.end());
    std::istringstream words(*o1);
    std::string label, x, y, z, ueq;
    // Ueq is taken by position as the fifth word, after the label and three coordinates, so a
    // change in the column order of the atom row breaks this check.
    words >> label >> x >> y >> z >> ueq;
    // The tolerance of 0.00001 is well below the gap of 0.000137 between the correct value and the
    // plain mean, so writing the mean would fail.
    EXPECT_NEAR(std::stod(ueq), 0.015137, 1e-5) << *o1;
    // Fresh objects are filled on each pass, so the values compared cannot be leftovers from the
    // source structure or the previous kind.
    Cell_Type cell2;
    Group_Symmetry_Type group2;
    Structure_Atom_List_Type atoms2;
    read_structure_file(file, cell2, group2, atoms2, "cif");
    ASSERT_FALSE(structure_error) << "kind " << kind << ": " << structure_error_message;
    EXPECT_EQ(group2.Spg_Number, group.Spg_Number);
    EXPECT_EQ(group2.Multiplicity, group.Multiplicity);
    for (std::size_t k = 0; k < 3; ++k) {
      EXPECT_NEAR(cell2.Lengths[k], cell.Lengths[k], 1e-4f);
      EXPECT_NEAR(cell2.Angles[k], cell.Angles[k], 1e-3f);
    }
    // Equal counts are required before the loop, which uses one index for both lists and so also
    // demands that the atoms keep their order.
    ASSERT_EQ(atoms2.natoms, atoms.natoms);
    for (int i = 0; i < atoms.natoms; ++i) {
      const auto& a = atoms.atom[static_cast<std::size_t>(i)];
      const auto& b = atoms2.atom[static_cast<std::size_t>(i)];
      EXPECT_EQ(b.label, a.label);
      EXPECT_EQ(b.thermal_kind, a.thermal_kind);
      EXPECT_NEAR(b.occ, a.occ, 1e-5f) << a.label;
      for (std::size_t j = 0; j < 3; ++j) EXPECT_NEAR(b.x[j], a.x[j], 1e-5f) << a.label;
    }
  }
}

}  // namespace
