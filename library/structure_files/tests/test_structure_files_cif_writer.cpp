// CIF writers: the submission forms written for publication, the structural
// data read back, and the powder-profile skeleton.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "structure_files_tests.h"
#include "tlvr_fortran_io.h"
#include "tlvr_structure_files.h"

namespace {

using namespace tlvr::structure_files;
namespace fio = tlvr::fortran_io;
using structure_files_test::data_dir;
using structure_files_test::read_structure;
using structure_files_test::file_lines;
using structure_files_test::unit_lines;

// The whole line is compared, trailing blanks included, so an expected text that ends in blanks
// matches just when the writer pads the line the same way.
bool holds(const std::vector<std::string>& lines, const std::string& l) {
  return std::find(lines.begin(), lines.end(), l) != lines.end();
}

// Writes the form three times over the same path, once per kind, and checks one table of lines
// against each result. With an empty atom list no atom rows can get in among the fixed lines.
TEST(CifSubmissionForm, PublicationFormsHoldTheirFixedLines) {
  const std::string file = ::testing::TempDir() + "sf_form.cif";
  Cell_Type cell;
  Group_Symmetry_Type group;
  Structure_Atom_List_Type atoms;  // no atoms: the fixed lines alone
  group.Multiplicity = 0;
  // The two rules differ in length: rule78 is 78 characters, while sep78 is a '#' followed by 78
  // '=', so 79. The opening line expected below for kinds 1 and -1 has 77 '=' and is 78 long, so
  // sep78 cannot stand in for it.
  const std::string rule78(78, '#');
  const std::string sep78 = "#" + std::string(78, '=');
  struct Case {
    std::string line;
    bool in0, in1, in_negative;  // present for kind 0, kind 1, kind -1
  };
  // A false flag is checked as strictly as a true one: the line must then be absent. The two
  // headings of section 6 show the split: kind 0 has the crystal one, kind 1 the powder one, and
  // kind -1 neither, though the cell items shared by all three kinds are still expected there.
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
    // The error flag and message are shared state that outlives a call, so they are cleared before
    // each write. An error left by an earlier step would otherwise stop the assertion below.
    init_err_structure_files();
    write_cif_submission_form(file, kind, "form", cell, group, atoms);
    ASSERT_FALSE(structure_error) << structure_error_message;
    const auto lines = file_lines(file);
    // front() and back() are undefined on an empty vector, so an empty file has to end the test
    // here.
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), kind == 0 ? rule78 : "#" + std::string(77, '='));
    // The publication items stand in the global block, not before any block.
    const auto global = std::find(lines.begin(), lines.end(), "data_global");
    // Both searches give positions in the same vector, so comparing the iterators compares line
    // order. If data_global were missing, its iterator would be end(), which is less than no other
    // position, and the check would fail as wanted.
    const auto first_item = std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l[0] == '_'; });
    EXPECT_LT(global, first_item) << "kind " << kind;
    EXPECT_EQ(lines.back(), "# !@#$%^&*()_+{}:\"~<>?|\\-=[];'`,./ ");
    for (const Case& c : cases) {
      const bool expected = kind == 0 ? c.in0 : kind == 1 ? c.in1 : c.in_negative;
      EXPECT_EQ(holds(lines, c.line), expected) << "kind " << kind << ": " << c.line;
    }
    // Every line is a record of its own: no line is empty, blank lines hold one blank.
    for (const std::string& l : lines) EXPECT_FALSE(l.empty()) << "kind " << kind;
  }
}

// Kind 2 and the kinds above it share one short form: a file header, a data block and the
// structural items. The section heading is what sets them apart, present for 2 and absent for 3
// and 9. The name passed is a single blank, so the block is expected as data_?.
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
    write_cif_submission_form(file, c.kind, " ", cell, group, atoms);
    ASSERT_FALSE(structure_error) << structure_error_message;
    const auto lines = file_lines(file);
    // lines[1] is read next, so at least two lines must be there. The count is tested fatally
    // because a plain expectation would let the index run past the end.
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[1], "###    CIF file from Talvor, contains only structural data    ###") << c.kind;
    EXPECT_TRUE(holds(lines, "data_?")) << c.kind;
    EXPECT_EQ(holds(lines, "# 6. CRYSTAL DATA"), c.heading) << c.kind;
    EXPECT_FALSE(holds(lines, "# PROCESSING SUMMARY (IUCr Office Use Only)")) << c.kind;
    EXPECT_FALSE(holds(lines, "# 10. MOLECULAR GEOMETRY")) << c.kind;
    // With no atoms the file stops at the last item name of the atom loop. This one comparison
    // therefore shows both that no row follows and that the closing character-set line of the
    // publication forms is left out.
    EXPECT_EQ(lines.back(), "    _atom_site_type_symbol") << c.kind;  // no atoms, no character-set lines
  }
}

// A CIF block name ends at the first white space, so the name has to be joined into one word.
// Outer blanks and tabs are dropped and each inner run becomes a single underscore: "a \t  b"
// gives a_b, not a____b. A name of white space alone leaves nothing and is written as '?'.
TEST(CifSubmissionForm, TheBlockNameIsOneCifWord) {
  const std::string file = ::testing::TempDir() + "sf_block_name.cif";
  Cell_Type cell;
  Group_Symmetry_Type group;
  Structure_Atom_List_Type atoms;
  struct Case {
    std::string name;
    std::string line;
  };
  for (const Case& c : std::vector<Case>{{"form", "data_form"},
                                         {"  CUBIC SRTIO3   ", "data_CUBIC_SRTIO3"},
                                         {"a \t  b", "data_a_b"},
                                         {"\t ", "data_?"}}) {
    write_cif_submission_form(file, 2, c.name, cell, group, atoms);
    ASSERT_FALSE(structure_error) << structure_error_message;
    EXPECT_TRUE(holds(file_lines(file), c.line)) << c.name;
  }
}

// Round trip from a SHELX file through the writer and back through the CIF reader, for both
// publication kinds. It shows that the fixed text and '?' items around the structural data do not
// disturb reading.
TEST(CifSubmissionForm, StructuralPartReadsBack) {
  auto [cell, group, atoms] = read_structure(data_dir + "/sf_p21c.res", "shx");
  ASSERT_FALSE(structure_error) << structure_error_message;
  const std::string file = ::testing::TempDir() + "sf_form_back.cif";
  for (int kind : {0, 1}) {
    write_cif_submission_form(file, kind, "back", cell, group, atoms);
    ASSERT_FALSE(structure_error) << structure_error_message;
    // O1 is anisotropic: Ueq = [U22 + (U11 + U33 + 2 U13 cos(beta)) / sin^2(beta)] / 3
    // = 0.015137 with beta = 101.5, not the mean 0.0150 of the diagonal.
    const auto lines = file_lines(file);
    // Atom rows start with one blank and the label. The blank after O1 in the pattern keeps a
    // label such as O10 from matching, and the first matching row in the file is the one used.
    const auto o1 = std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.starts_with(" O1 "); });
    ASSERT_NE(o1, lines.end());
    std::istringstream words(*o1);
    std::string label, x, y, z, ueq;
    // The words are taken by position, so the row must keep the order label, x, y, z, equivalent
    // U. A column put in before the fifth would make the check below read another value.
    words >> label >> x >> y >> z >> ueq;
    EXPECT_NEAR(std::stod(ueq), 0.015137, 1e-5) << *o1;
    auto [cell2, group2, atoms2] = read_structure(file, "cif");
    ASSERT_FALSE(structure_error) << "kind " << kind << ": " << structure_error_message;
    EXPECT_EQ(group2.Spg_Number, group.Spg_Number);
    EXPECT_EQ(group2.Multiplicity, group.Multiplicity);
    for (std::size_t k = 0; k < 3; ++k) {
      EXPECT_NEAR(cell2.Lengths[k], cell.Lengths[k], 1e-4f);
      EXPECT_NEAR(cell2.Angles[k], cell.Angles[k], 1e-3f);
    }
    // The loop indexes both lists with the same i, so unequal counts must end the test before
    // atoms2 is read past its end.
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

// Round trip of the purely structural form, with one occupancy changed after reading so that a
// scale factor applied to the whole list by mistake would show up in the other atoms.
TEST(CifWriter, StructuralCifReadsBackTheSameStructure) {
  auto [cell, group, atoms] = read_structure(data_dir + "/sf_p21c.res", "shx");
  ASSERT_FALSE(structure_error) << structure_error_message;
  // A half-occupied first atom leaves the others' occupancies as they are.
  atoms.atom[0].occ *= 0.5f;
  const std::string file = ::testing::TempDir() + "sf_written.cif";
  write_cif_submission_form(file, 2, "written", cell, group, atoms);
  ASSERT_FALSE(structure_error) << structure_error_message;
  auto [cell2, group2, atoms2] = read_structure(file, "cif");
  ASSERT_FALSE(structure_error) << structure_error_message;
  EXPECT_EQ(group2.Multiplicity, 4);
  EXPECT_EQ(group2.Spg_Number, 14);
  EXPECT_FLOAT_EQ(cell2.Angles[1], cell.Angles[1]);
  ASSERT_EQ(atoms2.natoms, 3);
  for (std::size_t i = 0; i < 3; ++i) {
    const auto& a = atoms.atom[i];
    const auto& b = atoms2.atom[i];
    EXPECT_EQ(b.label, a.label);
    EXPECT_EQ(b.mult, a.mult);
    // The stored factor includes the site's share of the group. Fe1 has multiplicity 2 in a group
    // of 4, so a full site is 0.5, and the halved atom holds 0.25, which is a chemical occupancy
    // of 0.25 * 4 / 2 = 0.5. Writer and reader must undo each other's scaling to bring back 0.25.
    EXPECT_NEAR(b.occ, a.occ, 1e-5f) << a.label;
    EXPECT_EQ(b.thermal_kind, a.thermal_kind);
    for (std::size_t j = 0; j < 3; ++j) EXPECT_NEAR(b.x[j], a.x[j], 1e-5f);
    if (a.thermal_kind == "aniso")
      for (std::size_t j = 0; j < 6; ++j) EXPECT_NEAR(b.u[j], a.u[j], 1e-6f) << a.label << j;
    else
      EXPECT_NEAR(b.biso, a.biso, 1e-4f) << a.label;
  }

  // An atom of unknown thermal type keeps the row's columns, and a unit the
  // caller holds (61 here) is not taken over by the writer.
  atoms.atom[2].thermal_kind = "other";
  // Unit 61 is opened by the test itself and holds one record while the writer runs. The record
  // added afterwards proves that the unit is still connected to the same string.
  fio::connect_unit_to_string(61);
  fio::write_record(61, "caller");
  write_cif_submission_form(file, 2, "written", cell, group, atoms);
  ASSERT_FALSE(structure_error) << structure_error_message;
  fio::write_record(61, "still the caller's");
  EXPECT_EQ(unit_lines(61), (std::vector<std::string>{"caller", "still the caller's"}));
  // Unit numbers are shared by the whole program, so the unit is released once its lines have been
  // compared.
  fio::close_unit(61);
  File_Lines_Type rows;
  file_to_lines(file, rows);
  // Returns the words of the first row that starts with the label, or an empty list if there is
  // none. Fe1 is therefore checked for being non-empty first: two missing rows would have equal
  // sizes and pass the comparison.
  auto words_of_row = [&](const std::string& label) {
    std::vector<std::string> words;
    for (const std::string& l : rows.line)
      if (l.starts_with(" " + label + " ")) {
        std::istringstream in(l);
        for (std::string w; in >> w;) words.push_back(w);
        break;
      }
    return words;
  };
  const auto fe = words_of_row("Fe1"), na = words_of_row("Na1");
  ASSERT_FALSE(fe.empty());
  ASSERT_EQ(na.size(), fe.size());
  // Counting from zero, word 4 is the thermal value, after the label and three coordinates. CIF
  // writes '?' for an unknown value and '.' for one that does not apply, so both columns stay
  // filled and the words after them keep their positions.
  EXPECT_EQ(na[4], "?");
  EXPECT_EQ(na[6], ".");
}

TEST(PowderCif, SkeletonBlockAndBlockNumbers) {
  const std::string file = ::testing::TempDir() + "sf_powder.cif";
  struct Case {
    int block;
    std::string id_line;
  };
  // The number is right-aligned in a field three wide. 7 is padded with two blanks, 1000 needs
  // four digits and becomes three stars in the Fortran manner, and 0 stands for no number and
  // gives '?'.
  for (const Case& c : std::vector<Case>{{0, "_pd_block_id      ?"},
                                         {7, "_pd_block_id         7"},
                                         {1000, "_pd_block_id       ***"}}) {
    write_powder_cif(file, c.block);
    ASSERT_FALSE(structure_error) << structure_error_message;
    const auto lines = file_lines(file);
    ASSERT_EQ(lines.size(), 18u);  // a second call replaces the first file
    EXPECT_EQ(lines[0], "data_profile");
    EXPECT_EQ(lines[2], c.id_line);
    EXPECT_EQ(lines[12], "?     ?     ?     ?     ?     ?     ?");
    EXPECT_EQ(lines[17], "# !@#$%^&*()_+{}:\"~<>?|\\-=[];'`,./ ");
    // The escaped quote and backslash count as one character each, and the trailing blank is the
    // 35th. The length check fails if that blank is lost from both the writer and the expected
    // text.
    EXPECT_EQ(lines[17].size(), 35u);
  }
}

}  // namespace
