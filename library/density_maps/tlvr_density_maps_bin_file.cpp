// The binary map files of the Fourier-map programs: the file's own frame
// around the cell, group and atom-list blocks of their modules, written and
// read by one description of its fields.
#include <istream>
#include <ostream>

#include "tlvr_binary_records.h"
#include "tlvr_density_maps.h"

namespace tlvr::density_maps {

namespace {

using binary_records::fixed_text;

template <class Io, class Map>
void head_fields(Io& io, Map& m) {
  io.fields(fixed_text(m.Title, bin_map_title_width), fixed_text(m.Version, bin_map_version.size()));
}

template <class Io, class Map>
void frame_fields(Io& io, Map& m) {
  for (auto& t : m.File_Texts) io.fields(fixed_text(t, bin_map_file_text_width));
  io.fields(m.File_Integers, m.File_Integer, m.File_Reals, m.Variable_Reals, m.Variable_Integer, m.Variable_Range,
            m.Peaks, m.Points, m.Minimum, m.Maximum, m.Ranges, m.Steps, m.Tail);
}

// The bytes left in the stream from its position, or -1 when it cannot tell.
long long bytes_left(std::istream& in) {
  const std::streampos here = in.tellg();
  if (here < 0) return -1;
  in.seekg(0, std::ios::end);
  const std::streampos end = in.tellg();
  in.seekg(here);
  return end < 0 ? -1 : static_cast<long long>(end - here);
}

}  // namespace

void write_bin_map_file(const Bin_Map_File& map, const Density_Map& values, std::ostream& out) {
  binary_records::Record_Writer writer(out);
  head_fields(writer, map);
  crystal_metrics::write_bin_crystal_cell(map.Cell, out);
  crystallographic_symmetry::write_bin_spacegroup(map.Group, out);
  atom_lists::Save_Atom_List_Binary(map.Atoms, out);
  frame_fields(writer, map);
  // Storage order is the file's order: x fastest, then y, then z.
  for (const float v : values.values()) writer.fields(v);
}

void write_bin_map_file(const Bin_Map_File& map, std::ostream& out) { write_bin_map_file(map, map.Values, out); }

void read_bin_map_file(Bin_Map_File& map, std::istream& in, bool& ok) {
  binary_records::Record_Reader reader(in);
  head_fields(reader, map);
  ok = reader.good();
  if (ok) crystal_metrics::read_bin_crystal_cell(map.Cell, in, ok);
  if (ok) crystallographic_symmetry::read_bin_spacegroup(map.Group, in, ok);
  if (ok) atom_lists::Load_Atom_List_Binary(map.Atoms, in, ok);
  if (!ok) return;
  binary_records::Record_Reader frame(in);
  frame_fields(frame, map);
  if (!frame.good()) {
    ok = false;
    return;
  }
  const auto& n = map.Points;
  if (n[0] < 0 || n[1] < 0 || n[2] < 0) {
    ok = false;
    return;
  }
  // Counted in floating point: three damaged extents overflow any integer.
  const double values = static_cast<double>(n[0]) * n[1] * n[2];
  const long long left = bytes_left(in);
  if (left < 0 || values > static_cast<double>(left / 4)) {
    ok = false;
    return;
  }
  map.Values = Density_Map(n[0], n[1], n[2]);
  binary_records::Record_Reader grid(in);
  for (float& v : map.Values.values()) grid.fields(v);
  ok = grid.good();
}

}  // namespace tlvr::density_maps
