// Numor records: the error state, the records' arrays, resetting a record and
// re-creating arrays of records; files the module reads on a unit.
#include <stdexcept>  // out_of_range
#include <string>

#include "tlvr_error_state.h"
#include "tlvr_fortran_io.h"
#include "tlvr_numor_data.h"
#include "tlvr_numor_data_internal.h"
#include "tlvr_string_utilities.h"

namespace tlvr::numor_data {

// Keeps the storage behind numor records: arrays addressed by row and column from 1, a reset that
// rebuilds a record at given sizes, and lists of records made anew through that reset. Both record
// types share the same templates, so their sizing rules agree. A unit holder at the end ties an
// opened file to an object's lifetime.
void Init_Err_Numor() { clear_error(err_numor, err_numor_message); }

// ---- Record arrays ----------------------------------------------------------------

template <class T>
void Record_Array<T>::allocate(int n_rows, int n_columns, T value) {
  // Negative sizes become 0 before the casts below, where they would turn into huge element
  // counts. A 0 by 5 array still ends up marked allocated, with no elements.
  rows = n_rows > 0 ? n_rows : 0;
  columns = n_columns > 0 ? n_columns : 0;
  // Widening each factor first keeps the product out of int arithmetic; assign also overwrites
  // whatever the array held.
  data.assign(static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns), value);
  allocated = true;
}

template <class T>
void Record_Array<T>::release() {
  allocated = false;
  rows = 0;
  columns = 0;
  data.clear();
  data.shrink_to_fit();
}

namespace {

template <class T>
std::size_t element_offset(const Record_Array<T>& a, int row, int column) {
  // The check comes before the subtraction below, since row or column 0 would wrap around as an
  // unsigned offset.
  if (!a.holds(row, column))
    throw std::out_of_range("element (" + std::to_string(row) + ", " + std::to_string(column) +
                            ") outside (" + std::to_string(a.rows) + ", " + std::to_string(a.columns) +
                            ")");
  // Columns lie one after another: with 3 rows, element (2, 2) is at offset 1 * 3 + 1 = 4.
  return static_cast<std::size_t>(column - 1) * static_cast<std::size_t>(a.rows) +
         static_cast<std::size_t>(row - 1);
}

// The arrays of a record after its sizes are set: only sizes given and
// greater than 0 allocate, and nothing without n_frames.
template <class Scan>
void shape_arrays(Scan& scan, std::optional<int> n_angles, std::optional<int> n_pixels,
                  std::optional<int> n_frames) {
  // The sizes are recorded as given, even when negative or when no array is allocated for them.
  scan.n_frames = n_frames.value_or(0);
  scan.n_pixels = n_pixels.value_or(0);
  scan.n_angles = n_angles.value_or(0);
  if (!n_frames) return;
  if (n_angles && *n_angles > 0 && *n_frames > 0) scan.frame_values.allocate(*n_angles, *n_frames);
  if (n_pixels && *n_pixels > 0 && *n_frames > 0) scan.counts.allocate(*n_pixels, *n_frames);
}

// Releases every record, then creates max(n, 0) records, each reset by init.
template <class Scan, class Init>
void recreate_scans(int n, std::vector<Scan>& scans, Init init) {
  // Dropping the old records before resizing means none of their values or arrays carry over.
  scans.clear();
  scans.shrink_to_fit();
  scans.resize(static_cast<std::size_t>(n > 0 ? n : 0));
  for (Scan& scan : scans) init(scan);
}

}  // namespace

template <class T>
typename std::vector<T>::reference Record_Array<T>::operator()(int row, int column) {
  return data[element_offset(*this, row, column)];
}

template <class T>
typename std::vector<T>::const_reference Record_Array<T>::operator()(int row, int column) const {
  return data[element_offset(*this, row, column)];
}

// The member bodies are visible only in this source file, so another element type needs its own
// line here.
template struct Record_Array<float>;
template struct Record_Array<bool>;

// ---- Resetting records -------------------------------------------------------------

void Init_Powder_Scan(Powder_Scan_Type& scan, std::optional<int> n_angles, std::optional<int> n_pixels,
                      std::optional<int> n_frames) {
  scan = Powder_Scan_Type{};
  shape_arrays(scan, n_angles, n_pixels, n_frames);
}

void Init_Crystal_Scan(Crystal_Scan_Type& scan, std::optional<int> n_angles, std::optional<int> n_pixels,
                       std::optional<int> n_frames) {
  scan = Crystal_Scan_Type{};
  shape_arrays(scan, n_angles, n_pixels, n_frames);
}

// Pixels come before angles here, the reverse of Init_Powder_Scan; both are optional ints, so a
// swapped call still compiles.
void Free_Powder_Scans(int n, std::optional<int> n_pixels, std::optional<int> n_angles,
                       std::optional<int> n_frames, std::vector<Powder_Scan_Type>& scans) {
  recreate_scans(n, scans, [&](Powder_Scan_Type& s) { Init_Powder_Scan(s, n_angles, n_pixels, n_frames); });
}

void Free_Crystal_Scans(int n, std::optional<int> n_pixels, std::optional<int> n_angles,
                        std::optional<int> n_frames, std::vector<Crystal_Scan_Type>& scans) {
  recreate_scans(n, scans, [&](Crystal_Scan_Type& s) { Init_Crystal_Scan(s, n_angles, n_pixels, n_frames); });
}

// ---- Files read on a unit ---------------------------------------------------------

detail::Read_Unit::~Read_Unit() {
  if (unit_ > 0) fortran_io::close_unit(unit_);
}

bool detail::Read_Unit::open(const std::string& name) {
  int unit = -1;
  string_utilities::get_logunit(unit);
  // A unit left at -1 fails the first test, and no open is tried.
  if (unit < 1 || fortran_io::open_unit(unit, name, fortran_io::Open_Mode::read, fortran_io::File_Status::old) != 0)
    return false;
  // Stored only after a successful open, so the destructor does not close a unit that failed to
  // open.
  unit_ = unit;
  return true;
}

}  // namespace tlvr::numor_data
