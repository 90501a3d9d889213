// VTK structured grids, PDB files and grid streams.
#include "tlvr_viewer_export.h"

#include <algorithm>  // max
#include <cmath>    // fabs
#include <cstdint>
#include <cstring>  // memcpy
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "tlvr_error_state.h"
#include "tlvr_fixed_text.h"
#include "tlvr_fortran_io.h"
#include "tlvr_math_general.h"
#include "tlvr_one_based.h"
#include "tlvr_string_utilities.h"

#include "tlvr_crystallographic_symmetry.h"  // applyso

namespace tlvr::viewer_export {

namespace cm = tlvr::crystal_metrics;
namespace cs = tlvr::crystallographic_symmetry;
namespace fio = tlvr::fortran_io;

namespace {

// Writes a density grid as a VTK structured grid or as a compact binary stream, and an atom list,
// expanded by the symmetry operators, as a PDB file. Each export clears the shared
// viewer_export_error first, checks its input, and opens the file only once the checks have
// passed, so a refused input leaves an existing file alone. Nothing is returned: callers read the
// error flag and message before the next export clears them. The binary formats send their numbers
// through put_bytes and end in close_whole, while the PDB records are collected in memory and
// written together at the end.
void fail_opening(const std::string& name) {
  raise_error(viewer_export_error, viewer_export_error_message, "Error opening the file: " + name,
              viewer_export_message_width);
}

// The end of a binary file: closed whole, or noted with the files the
// runtime could not write (a full disk), for the program's report.
void close_whole(std::ofstream& out, const std::string& name) {
  out.close();
  // The stream keeps its failed state, so this one test also catches a write that failed long
  // before, and close() itself fails if the last buffered bytes cannot be flushed. That is why the
  // put functions test nothing.
  if (out) return;
  fio::note_failed_write(name);
  raise_error(viewer_export_error, viewer_export_error_message, "Error writing the file: " + name,
              viewer_export_message_width);
}

// Little-endian 4-byte numbers.
void put_bytes(std::ofstream& out, std::uint32_t bits) {
  // Shifting makes the file order independent of the byte order of the machine: 288 = 0x120 goes
  // out as 20 01 00 00 (hex), as the byte_order attribute of the VTK header promises.
  const char b[4] = {static_cast<char>(bits & 0xffu), static_cast<char>((bits >> 8) & 0xffu),
                     static_cast<char>((bits >> 16) & 0xffu), static_cast<char>((bits >> 24) & 0xffu)};
  out.write(b, 4);
}
void put_int(std::ofstream& out, std::int32_t v) { put_bytes(out, static_cast<std::uint32_t>(v)); }
void put_real(std::ofstream& out, float v) {
  // Copies the bit pattern without converting the value; 10.0f is 0x41200000 and is written as 00
  // 00 20 41.
  std::uint32_t bits = 0;
  std::memcpy(&bits, &v, 4);
  put_bytes(out, bits);
}

// Multiplies fractional coordinates by Cr_Orth_cel, row by row. The sums need the zero start that
// the braces give.
std::array<float, 3> cartesian(const cm::Cell_Type& cell, const std::array<float, 3>& x) {
  std::array<float, 3> c{};
  for (std::size_t i = 0; i < 3; ++i)
    for (std::size_t j = 0; j < 3; ++j) c[i] += cell.Cr_Orth_cel[i][j] * x[j];
  return c;
}

// Widening the first factor makes the whole product 64-bit: 2000 x 2000 x 2000 = 8e9 would
// overflow an int.
long long point_count(const Grid_View& grid) {
  return static_cast<long long>(grid.n[0]) * grid.n[1] * grid.n[2];
}

// Raises the error itself, so callers just return. The extents are tested before the product
// because two negative ones would give a positive count. More values than points are accepted, and
// the surplus is not written.
bool grid_is_sound(const Grid_View& grid) {
  if (grid.n[0] < 1 || grid.n[1] < 1 || grid.n[2] < 1 || static_cast<long long>(grid.values.size()) < point_count(grid)) {
    raise_error(viewer_export_error, viewer_export_error_message,
                "The grid extents do not match its values", viewer_export_message_width);
    return false;
  }
  return true;
}

}  // namespace

// After the XML header come two raw blocks, the points and then the densities, each led by its
// 32-bit byte count. The counts, the offsets in the header and the loops must agree, or a reader
// lands in the wrong bytes.
void export_grid_vts(const Grid_View& grid, const cm::Cell_Type& cell, float x_start, float x_end, float y_start,
                     float y_end, float z_start, float z_end, std::string_view filename) {
  clear_error(viewer_export_error, viewer_export_error_message);
  if (!grid_is_sound(grid)) return;
  const long long npts = point_count(grid);
  // Bounds the density offset, the largest number of the three; the two byte counts, 12 and 4
  // bytes a point, are then in range too. The limit is 178956970 points.
  if (12 * npts + 4 > std::numeric_limits<std::int32_t>::max()) {
    raise_error(viewer_export_error, viewer_export_error_message,
                "The grid has too many points for the 32-bit byte counts of a VTK file", viewer_export_message_width);
    return;
  }
  const std::string name = std::string(text::trimmed(filename)) + ".vts";
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  if (!out) {
    fail_opening(name);
    return;
  }
  // VTK extents are inclusive index ranges, so 2 x 3 x 4 points become "0 1 0 2 0 3".
  const std::string na = std::to_string(grid.n[0] - 1), nb = std::to_string(grid.n[1] - 1),
                    nc = std::to_string(grid.n[2] - 1);
  const std::string extent = "0 " + na + " 0 " + nb + " 0 " + nc;
  // Offsets count from the byte after the underscore. The density offset skips the points and
  // their own count: 292 for 24 points. Nothing may be written between the underscore and the
  // first count.
  out << "<?xml version=\"1.0\"?>\n"
      << "<VTKFile byte_order=\"LittleEndian\" version=\"0.1\" type=\"StructuredGrid\">\n"
      << "<StructuredGrid WholeExtent=\"" << extent << "\">\n"
      << "<Piece Extent=\"" << extent << "\">\n"
      << "<Points>\n"
      << "<DataArray NumberOfComponents=\"3\" offset=\"0\" type=\"Float32\" Name=\"points\" format=\"appended\"/>\n"
      << "</Points>\n"
      << "<PointData Scalars=\"density\">\n"
      << "<DataArray NumberOfComponents=\"1\" offset=\"" << 12 * npts + 4
      << "\" type=\"Float32\" Name=\"density\" format=\"appended\"/>\n"
      << "</PointData>\n"
      << "</Piece>\n"
      << "</StructuredGrid>\n"
      << "<AppendedData encoding=\"raw\">\n"
      << "_";
  put_int(out, static_cast<std::int32_t>(12 * npts));
  // Divides by the number of points, not of intervals, so the end itself is not reached: two
  // points from 0 to 1 lie at 0 and 0.5. The soundness check has excluded a zero extent.
  const float dx = (x_end - x_start) / static_cast<float>(grid.n[0]);
  const float dy = (y_end - y_start) / static_cast<float>(grid.n[1]);
  const float dz = (z_end - z_start) / static_cast<float>(grid.n[2]);
  // The first index runs fastest, as VTK expects. Point (i, j, k) is therefore number i + n[0] *
  // (j + n[1] * k), and the densities below, written in storage order, must follow the same
  // numbering.
  for (int k = 0; k < grid.n[2]; ++k)
    for (int j = 0; j < grid.n[1]; ++j)
      for (int i = 0; i < grid.n[0]; ++i) {
        const auto c = cartesian(cell, {x_start + static_cast<float>(i) * dx, y_start + static_cast<float>(j) * dy,
                                        z_start + static_cast<float>(k) * dz});
        for (float v : c) put_real(out, v);
      }
  put_int(out, static_cast<std::int32_t>(4 * npts));
  for (long long p = 0; p < npts; ++p) put_real(out, grid.values[static_cast<std::size_t>(p)]);
  out << "\n</AppendedData>\n</VTKFile>\n";
  close_whole(out, name);
}

// Tests the cell edges, makes the header records, then expands each atom into its distinct
// positions in one cell. A value that does not fit ends the export before the file is opened.
void export_pdb(const cm::Cell_Type& cell, const cs::Group_Symmetry_Type& group,
                const atom_lists::Structure_Atom_List_Type& atoms, std::string_view filename) {
  clear_error(viewer_export_error, viewer_export_error_message);
  const std::string name = std::string(text::trimmed(filename)) + ".pdb";
  // The records are made first: a value too wide for the fixed columns of its
  // record (a cell edge of 100000 A, a Cartesian coordinate of 10000 A, a B of
  // 1000) refuses the file, which is then not written, rather than stars.
  struct Field {
    const char* what;
    float value;
    // Must have the width and decimals of the same value in its record format below, since the
    // check formats the value with this one; `range` is only text for the message.
    const char* format;
    const char* range;
  };
  // Reports the first field that does not fit and returns true, upon which the caller must return.
  const auto refused = [&name](const std::string& whose, const std::vector<Field>& fields) {
    for (const Field& f : fields) {
      // A Fortran field too narrow for its number is filled with stars: 1234.5 under F6.2 would
      // need the seven characters of 1234.50.
      if (fio::fmt(f.format, f.value).find('*') == std::string::npos) continue;
      int unwritten = -1;
      const std::string value(
          text::stripped(fio::fmt_free_read(f.format, fio::Free_Read_Numbers::readable, unwritten, f.value)));
      raise_error(viewer_export_error, viewer_export_error_message,
                  whose + f.what + " = " + value + " does not fit " + name + " (" + f.range + "): not written",
                  viewer_export_message_width);
      return true;
    }
    return false;
  };
  const char* edges = "-9999.999 to 99999.999 A";
  if (refused("The cell edge ", {{"a", cell.Lengths[0], "(F9.3)", edges},
                                 {"b", cell.Lengths[1], "(F9.3)", edges},
                                 {"c", cell.Lengths[2], "(F9.3)", edges}}))
    return;
  std::vector<std::string> records;
  records.push_back("TITLE     pdb (protein data bank) file generated by TALVOR");
  records.push_back(fio::fmt("(a6,3f9.3,3f7.2,a11,i4)", std::string("CRYST1"), cell.Lengths[0], cell.Lengths[1],
                             cell.Lengths[2], cell.Angles[0], cell.Angles[1], cell.Angles[2],
                             cs::hm_symbol_with_setting(group), group.Multiplicity));
  records.push_back("ORIGX1      1.000000  0.000000  0.000000        0.00000");
  records.push_back("ORIGX2      0.000000  1.000000  0.000000        0.00000");
  records.push_back("ORIGX3      0.000000  0.000000  1.000000        0.00000");
  for (std::size_t r = 0; r < 3; ++r)
    records.push_back(fio::fmt("(a6,4x,3f10.6,5x,f10.5)", "SCALE" + std::to_string(r + 1), cell.Orth_Cr_cel[r][0],
                               cell.Orth_Cr_cel[r][1], cell.Orth_Cr_cel[r][2], 0.0f));
  int serial = 0;
  // Takes the smaller of the two so that at1 stays inside SymOp; it is 0 for a group without
  // operators.
  const int nops = std::min<int>(group.Multiplicity, static_cast<int>(group.SymOp.size()));
  for (int i = 1; i <= atoms.natoms; ++i) {
    const atom_lists::Structure_Atom_Type& a = at1(atoms.atom, i);
    // A group never set still gives the atom's own position.
    std::vector<std::array<float, 3>> kept = {math_general::modulo_lat(a.x)};
    // Starts at 2 because the atom's own position, already in `kept`, stands for the first
    // operator.
    for (int k = 2; k <= nops; ++k) {
      // Brings each image back into one cell, so that images differing by whole cells compare as
      // equal and are kept once.
      const auto p = math_general::modulo_lat(cs::applyso(at1(group.SymOp, k), a.x));
      bool is_new = true;
      for (const auto& q : kept)
        if (std::fabs(p[0] - q[0]) + std::fabs(p[1] - q[1]) + std::fabs(p[2] - q[2]) < 1.0e-6f) is_new = false;
      if (is_new) kept.push_back(p);
    }
    const std::string symbol(text::trimmed(a.chem_symbol));
    // The list holds the occupancy as the factor m/M of the site (m its
    // multiplicity, M that of the general position); the record holds the
    // chemical occupancy of each position.
    const int site_mult = a.mult > 0 ? a.mult : static_cast<int>(kept.size());
    // For a site of multiplicity 2 in a group of 4, a stored factor of 0.5 gives 0.5 * 4 / 2 = 1,
    // full occupancy. Without operators the stored value is used as it is.
    const float occupancy =
        nops > 0 ? a.occ * static_cast<float>(group.Multiplicity) / static_cast<float>(site_mult) : a.occ;
    // The isotropic B, or for an anisotropic atom the one of its
    // equivalent U.
    const float b = a.biso != 0.0f ? a.biso : math_general::eight_pi2_v<float> * a.ueq;
    for (const auto& p : kept) {
      const auto c = cartesian(cell, p);
      const char* coordinates = "-999.999 to 9999.999 A";
      // The position number is the one the next record will get. F6.0 spends one character on the
      // decimal point, so it overflows from 100000 on, exactly where the i5 of the record would.
      if (refused("Atom " + std::string(text::trimmed(a.label)) + ": its ",
                  {{"Cartesian x", c[0], "(F8.3)", coordinates},
                   {"Cartesian y", c[1], "(F8.3)", coordinates},
                   {"Cartesian z", c[2], "(F8.3)", coordinates},
                   {"occupancy", occupancy, "(F6.2)", "-99.99 to 999.99"},
                   {"B", b, "(F6.2)", "-99.99 to 999.99"},
                   {"position number", static_cast<float>(serial + 1), "(F6.0)", "at most 99999"}}))
        return;
      // The widths place the fields: 6 + 5 + 5 + 14 = 30 characters stand before x, B ends at
      // column 66 and the element symbol fills columns 77 and 78. The serial number runs on over
      // all atoms.
      records.push_back(fio::fmt("(a6,i5,a5,14x,3f8.3,2f6.2,10x,a2)", std::string("ATOM  "), ++serial, symbol, c[0],
                                 c[1], c[2], occupancy, b, text::pad_to(a.chem_symbol, 2)));
    }
  }
  int lun = 0;
  string_utilities::get_logunit(lun);
  // The first point at which the disk is touched; without a valid unit number, open_unit is not
  // tried.
  if (lun <= 0 || fio::open_unit(lun, name, fio::Open_Mode::write) != 0) {
    fail_opening(name);
    return;
  }
  for (const std::string& record : records) fio::write_record(lun, record);
  fio::close_unit(lun);
}

// The stream carries no offsets, so a reader relies on fixed positions: title at byte 16, seven
// integers at 96, point count at 124, cell at 128, values from 152 on.
void export_grid_stream(const Grid_View& grid, const cm::Cell_Type& cell, std::string_view title,
                        std::string_view filename, std::string_view kind) {
  clear_error(viewer_export_error, viewer_export_error_message);
  if (!grid_is_sound(grid)) return;
  const long long npts = point_count(grid);
  if (npts > std::numeric_limits<std::int32_t>::max()) {
    raise_error(viewer_export_error, viewer_export_error_message,
                "The grid has too many points for the 32-bit count of a grid file", viewer_export_message_width);
    return;
  }
  // Just P and p select the .pgrid file and code 1; any other kind, a blank one included, gives
  // .ggrid and code 0 without an error.
  const bool patterson = text::blank_padded_equal(kind, "P") || text::blank_padded_equal(kind, "p");
  const std::string name = std::string(text::trimmed(filename)) + (patterson ? ".pgrid" : ".ggrid");
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  if (!out) {
    fail_opening(name);
    return;
  }
  for (int v : {3, 0, 0, 0}) put_int(out, v);
  // Cutting and padding to 79 characters plus the newline makes 80 bytes for any title, which
  // keeps the later positions fixed.
  out << text::pad_to(text::cut_to(title, 79), 79) << '\n';
  for (int v : {patterson ? 1 : 0, 0, 1, 3, grid.n[0], grid.n[1], grid.n[2]}) put_int(out, v);
  put_int(out, static_cast<std::int32_t>(npts));
  for (float v : cell.Lengths) put_real(out, v);
  for (float v : cell.Angles) put_real(out, v);
  for (long long p = 0; p < npts; ++p) put_real(out, grid.values[static_cast<std::size_t>(p)]);
  close_whole(out, name);
}

}  // namespace tlvr::viewer_export
