// Restraint-help file (angle tables, independent distances, DFIX and AFIX
// keyword lines) and the CIF symmetry header with the bond and angle loops.
#include "tlvr_geometry_internal.h"

#include <cmath>  // lround

#include "tlvr_error_state.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_string_utilities.h"  // setnum_std

namespace tlvr::geometry::restraints {

namespace fio = fortran_io;
namespace cs = crystallographic_symmetry;

namespace {

// Table and keyword lines are padded to this width, so that comparisons by column always find the
// columns they ask for.
constexpr std::size_t line_width = 132;

// The value with its standard deviation as a CIF number, whole: "2.351688(12)"
// (a text cut to a fixed width would lose its closing parenthesis).
std::string cif_value(float value, float sigma) {
  std::string t;
  string_utilities::setnum_std(value, sigma, t, 20);
  return std::string(text::stripped(t));
}

// The CIF site code n_klm of an operator and a whole-cell shift; "?" when a
// shift does not fit its one digit (outside -5..4).
std::string cif_code(int op, const Vec3f& t, bool with_flag) {
  std::array<int, 3> digits{};
  for (int l = 0; l < 3; ++l) {
    // A shift of zero is written as 5, so operator 3 with shifts 1, 0 and -1 ends in 3_654.
    // Rounding comes first because the shifts are held as floats.
    digits[l] = 5 + static_cast<int>(std::lround(t[l]));
    // With the flag, two question marks are returned, one for the code and one for the publication
    // flag, so the loop row keeps its number of values.
    if (digits[l] < 0 || digits[l] > 9) return with_flag ? " ? ?" : " ?";
  }
  return with_flag ? fio::fmt("(A,I3,A,3I1,A)", " ", op, "_", digits, " ?")
                   : fio::fmt("(A,I3,A,3I1)", " ", op, "_", digits);
}

std::string trimmed(const std::string& s) { return std::string(text::trimmed(s)); }

// Position (from 1) of the first "_", or the trimmed length.
std::size_t key_length(const std::string& line) {
  const std::size_t u = line.find('_');
  return u == std::string::npos ? text::trimmed_length(line) : u + 1;
}

// Keeps a line only if no stored one agrees with it up to and including the first underscore. That
// part holds angle, deviation and centre label, so lines that differ only further on count as one
// and the earlier stays.
void store_angle_keyword(Outputs& out, const std::string& line) {
  const std::size_t p = key_length(line);
  for (auto it = out.angle_keywords.rbegin(); it != out.angle_keywords.rend(); ++it)
    if (it->compare(0, p, line, 0, p) == 0) return;
  out.angle_keywords.push_back(line);
}

// The centre is named by its label, the two neighbours by their names, each followed directly by
// its symmetry code. The order centre, a, b tells which angle is meant, so swapping a and b
// describes another one.
std::string afix_line(const Neighbour_Record& centre, const Neighbour_Record& a, const Neighbour_Record& b,
                      float angle, float sigma) {
  std::string line = fio::fmt("(A,2F9.3,A)", "AFIX ", angle, sigma, "  " + trimmed(centre.label) + " " + trimmed(a.name));
  line += trimmed(cs::write_symtrans_code(a.op, a.shift)) + " " + trimmed(b.name) +
          trimmed(cs::write_symtrans_code(b.op, b.shift));
  return text::pad_to(line, line_width);
}

}  // namespace

// Either output may be absent, and each is set up independently: if the restraint file cannot be
// opened, an error is raised and the CIF header is still written. The unit numbers stored in out
// are what the other functions test before they write.
void open_outputs(Outputs& out, const cs::Group_Symmetry_Type& group, std::optional<int> restraint_unit,
                  std::optional<int> cif_unit, const std::optional<std::string>& restraint_file) {
  if (restraint_unit) {
    const std::string file = restraint_file ? trimmed(*restraint_file) : std::string("TLVR_Restraints.tpcr");
    if (fio::open_unit(*restraint_unit, file, fio::Open_Mode::write, fio::File_Status::replace) != 0) {
      fio::init_err_fortran_io();
      raise_error(err_geometry, err_geometry_text, " => Error opening the restraint file: " + file);
    } else {
      const int u = *restraint_unit;
      // Stored only after the file has opened; after a failure the other functions therefore do
      // not write to this unit.
      out.restraint_unit = u;
      fio::write_record(u, " FILE with lines for soft distance and angle constraints (restraints).");
      fio::write_record(u, " It is intended to help editing PCR files with restraints by pasting, ");
      fio::write_record(u, " after correcting the values as wished, to the appropriate lines.  ");
      fio::write_record(u, " Lines with repeated identical distances have been excluded because symmetry ");
      fio::write_record(u, " already force a hard constraint.");
      fio::write_record(u, " Accidental coincidences have also been excluded, check that in list of distances! ");
      fio::write_record(u, "");
      fio::write_record(u, " Warning! ");
      fio::write_record(u, " Symmetry constrained angles have not been eliminated,");
      fio::write_record(u, " this has to be performed by hand!");
      fio::write_record(u, "");
      const int first = group.Hexagonal_Axes ? 25 : 1, last = group.Hexagonal_Axes ? 36 : 24;
      // One number is appended per operator, and readers index the list by operator minus one, so
      // out has to arrive with this list empty.
      for (const auto& op : group.SymOp) {
        int index = 0;
        cs::searchop(op.Rotation, first, last, index);
        out.rotation_number.push_back(index);
      }
      // The searches may have set a symmetry error; it is reset here, as the numbers serve only as
      // a printed column.
      cs::init_err_symm();
    }
  }
  // The CIF unit must already be open when it is passed in, and close_outputs leaves it open, so
  // closing it is up to the caller.
  if (cif_unit) {
    const int u = *cif_unit;
    out.cif_unit = u;
    for (const std::string& line : Cif_Geometry_Head()) fio::write_record(u, line);
    fio::write_record(u, "_symmetry_cell_setting                " + trimmed(group.Cryst_System));
    fio::write_record(u, "_symmetry_space_group_name_H-M       '" + cs::hm_symbol_with_setting(group) + "'");
    fio::write_record(u, "_symmetry_space_group_name_Hall      '" + trimmed(group.Hall_Symbol) + "'");
    fio::write_record(u, " ");
    fio::write_record(u, "loop_");
    fio::write_record(u, "    _symmetry_equiv_pos_as_xyz   #<--must include 'x,y,z'");
    for (int j = 0; j < group.Multiplicity && j < static_cast<int>(group.SymopSymb.size()); ++j)
      fio::write_record(u, "'" + trimmed(group.SymopSymb[static_cast<std::size_t>(j)]) + "'");
    fio::write_record(u, " ");
    fio::write_record(u, "#=============================================================================#");
    fio::write_record(u, "#                       MOLECULAR GEOMETRY                                    #");
    fio::write_record(u, "#=============================================================================#");
  }
}

// Collects one distance for the final lists and writes nothing yet. The restraint list drops
// repeats, whereas the CIF list takes every distance it is given.
void distance_record(Outputs& out, const Neighbour_Record& centre, const Neighbour_Record& k) {
  if (out.restraint_unit > 0) {
    const int rot = k.op >= 1 && k.op <= static_cast<int>(out.rotation_number.size())
                        ? out.rotation_number[static_cast<std::size_t>(k.op - 1)]
                        : 0;
    // The layout fixes the columns used below: labels at 0 and 6, four characters each, and
    // distance with deviation from 50 on (4+2+4+5+30+5). Any change to the format has to move
    // those offsets too.
    const std::string line =
        text::pad_to(fio::fmt("(A4,2X,A4,I5,3F10.5,5X,2F7.4)", text::pad_to(centre.label, 20),
                              text::pad_to(k.label, 20), rot, k.full, k.d, k.sigma),
                     line_width);
    bool repeated = false;
    for (auto it = out.distance_table.rbegin(); it != out.distance_table.rend() && !repeated; ++it) {
      const std::string& s = *it;
      // A pair counts as the same in either direction, judged by the first four characters of each
      // label.
      const bool same_pair = (s.compare(0, 4, line, 0, 4) == 0 && s.compare(6, 4, line, 6, 4) == 0) ||
                             (s.compare(6, 4, line, 0, 4) == 0 && s.compare(0, 4, line, 6, 4) == 0);
      // Compared as printed text, so 1.95001 and 1.95004 are equal, both being 1.9500. The
      // deviation must agree as well; the positions between the labels and column 50 are ignored.
      repeated = same_pair && s.compare(50, std::string::npos, line, 50, std::string::npos) == 0;
    }
    if (!repeated) {
      out.distance_table.push_back(line);
      std::string key = fio::fmt("(A,2F9.5,A)", "DFIX ", k.d, k.sigma, "  " + trimmed(centre.label) + "  " + trimmed(k.label));
      key += trimmed(cs::write_symtrans_code(k.op, k.shift));
      // Grows together with distance_table, so the two totals in the file agree.
      out.distance_keywords.push_back(text::pad_to(key, line_width));
    }
  }
  if (out.cif_unit > 0)
    out.cif_bonds.push_back(trimmed(centre.label) + "  " + trimmed(k.label) + " " + cif_value(k.d, k.sigma) +
                            cif_code(k.op, k.shift, true));
}

// Written at once, as are the angle tables that follow it, so these stand in the file ahead of the
// lists that close_outputs adds.
void angle_help(Outputs& out, const std::string& label) {
  if (out.restraint_unit > 0)
    fio::write_record(out.restraint_unit, "=> Help for possible angle restraints around atom " + text::pad_to(label, 20));
}

// Takes the three angles of the triangle formed by the centre and two neighbours. The one at the
// centre, theta0, goes to the CIF list only; theta_m and theta_n go to the restraint file, in the
// atom orders centre, m, n and centre, n, m.
void angle_records(Outputs& out, const Neighbour_Record& centre, const Neighbour_Record& m, const Neighbour_Record& n,
                   float theta0, float s0, float theta_m, float sm, float theta_n, float sn) {
  if (out.restraint_unit > 0) {
    auto rot = [&](int op) {
      return op >= 1 && op <= static_cast<int>(out.rotation_number.size())
                 ? out.rotation_number[static_cast<std::size_t>(op - 1)]
                 : 0;
    };
    // A4 prints just the first four characters of the padded label, which keeps the columns
    // aligned for labels of any length.
    const char* layout = "(3(A4,1X),I3,I4,1X,3F8.4,1X,3F8.4,2F7.2)";
    const std::string label = text::pad_to(centre.label, 20);
    fio::write_formatted(out.restraint_unit, layout, label, m.name, n.name, rot(m.op), rot(n.op), m.full, n.full,
                         theta_m, sm);
    fio::write_formatted(out.restraint_unit, layout, label, n.name, m.name, rot(n.op), rot(m.op), n.full, m.full,
                         theta_n, sn);
    const std::string first = afix_line(centre, m, n, theta_m, sm);
    const std::string second = afix_line(centre, n, m, theta_n, sn);
    // The first two lines are stored without being compared with each other; from then on each
    // line is checked against all those before it.
    if (out.angle_keywords.empty()) {
      out.angle_keywords.push_back(first);
      out.angle_keywords.push_back(second);
    } else {
      store_angle_keyword(out, first);
      store_angle_keyword(out, second);
    }
  }
  // Angles of 45 degrees or less are left out of the CIF loop but still appear in the restraint
  // help above.
  if (out.cif_unit > 0 && theta0 > 45.0f)
    out.cif_angles.push_back(trimmed(m.label) + " " + trimmed(centre.label) + " " + trimmed(n.label) + " " +
                             cif_value(theta0, s0) + " " + trimmed(std::string(text::stripped(cif_code(m.op, m.shift, false)))) +
                             " " + trimmed(std::string(text::stripped(cif_code(n.op, n.shift, true)))));
}

// Writes what the record functions have gathered. The lists are held back until now because each
// total is printed ahead of its lines and repeats must be sorted out first.
void close_outputs(Outputs& out) {
  if (out.restraint_unit > 0) {
    const int u = out.restraint_unit;
    fio::write_record(u, "");
    fio::write_formatted(u, "(A,I5)", "=> Total number of independent distances: ",
                         static_cast<int>(out.distance_table.size()));
    fio::write_record(u, "   List of possible restraints: ");
    fio::write_record(u, "");
    fio::write_record(u, " At1   At2  ITnum     T1        T2        T3          DIST   SIGMA");
    for (const std::string& l : out.distance_table) fio::write_record(u, "  " + l);
    fio::write_record(u, "");
    fio::write_record(u, "   ========================================= ");
    fio::write_record(u, "   List of possible restraints in QZF format ");
    fio::write_record(u, "   ========================================= ");
    fio::write_record(u, "");
    fio::write_record(u, "");
    fio::write_formatted(u, "(A,I5)", "=> Total number of independent distance restraints: ",
                         static_cast<int>(out.distance_keywords.size()));
    for (const std::string& l : out.distance_keywords) fio::write_record(u, l);
    fio::write_record(u, "");
    fio::write_formatted(u, "(A,I5)", "=> Total number of possible angle restraints: ",
                         static_cast<int>(out.angle_keywords.size()));
    for (const std::string& l : out.angle_keywords) fio::write_record(u, l);
    fio::close_unit(u);
    // Marks the file as closed, so a later record or a second call does not write to the unit.
    out.restraint_unit = -1;
  }
  if (out.cif_unit > 0) {
    const int u = out.cif_unit;
    // A CIF loop must have at least one row of values, so without bonds its header is left out
    // too; the angles are treated alike.
    if (!out.cif_bonds.empty()) {
      // The order of these names must match the order in which distance_record joins its values:
      // two labels, distance, site code, flag.
      for (const char* l : {"loop_", "   _geom_bond_atom_site_label_1", "   _geom_bond_atom_site_label_2",
                            "   _geom_bond_distance", "   _geom_bond_site_symmetry_2", "   _geom_bond_publ_flag"})
        fio::write_record(u, l);
      for (const std::string& l : out.cif_bonds) fio::write_record(u, text::trimmed(l));
    }
    if (!out.cif_angles.empty()) {
      // These seven names match the row built in angle_records, with the centre as the second
      // label. The empty first entry separates the loop from the bonds.
      for (const char* l : {"", "loop_", "   _geom_angle_atom_site_label_1", "   _geom_angle_atom_site_label_2",
                            "   _geom_angle_atom_site_label_3", "   _geom_angle", "   _geom_angle_site_symmetry_1",
                            "   _geom_angle_site_symmetry_3", "   _geom_angle_publ_flag"})
        fio::write_record(u, l);
      for (const std::string& l : out.cif_angles) fio::write_record(u, text::trimmed(l));
    }
  }
}

}  // namespace tlvr::geometry::restraints

namespace tlvr::geometry {

// Returns the lines without writing them; open_outputs puts them first in the CIF. The rule is 79
// characters wide, 77 signs between two hashes.
std::vector<std::string> Cif_Geometry_Head() {
  const std::string rule = "#" + std::string(77, '=') + "#";
  return {" ", rule, "#                      UNIT CELL INFORMATION                                  #", rule};
}

}  // namespace tlvr::geometry
