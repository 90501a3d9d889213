// Writes one pattern through the engine's own writers of profile files, so
// that the reader's tests read what the engine writes: the column layouts
// Prf=+3 and Prf=-3 and the older block layout, into the folder given.
//
// The pattern: 8 points from 10 by 0.5 degrees, a zero of 0.03, two phases,
// three reflections (1 0 0) of phase 1 at 11, (1 1 0) of phase 2 at 12 with
// propagation vector 1 of phase 2, (2 0 0) of phase 1 at 13; the largest
// intensity 1000.
#include <array>
#include <string>

#include "tlvr_engine_data.h"
#include "tlvr_engine_output.h"
#include "tlvr_engine_state.h"
#include "tlvr_fortran_io.h"
#include "tlvr_one_based.h"

namespace {

using namespace tlvr::engine;
namespace fio = tlvr::fortran_io;
using tlvr::at1;

constexpr int points = 8;

void set_up_pattern() {
  Deallocate_Engine_Arrays();
  Dimension_Limits = Dimension_Limits_Type{1, points, 20, 10, 10};
  Allocate_Engine_Arrays();
  Run_Flags.Nph = 2;
  at1(Measured_Patterns, 1).NPTS = points;
  Pattern_Flags_Type& pat = Pattern_Slot(1);
  pat.Uni = 0;
  pat.Lambda = {1.54056f, 1.54439f};
  pat.Thmin = 10.0f;
  pat.Step = 0.5f;
  pat.Thmax = 13.5f;
  Global_Parameters.Global_Value(1, 1) = 0.03f;
  const std::array<float, points> y{100, 1000, 300, 250, 600, 200, 150, 120};
  const std::array<float, points> yc{110, 950, 320, 240, 610, 190, 140, 125};
  for (int i = 1; i <= points; ++i) {
    Pattern_Points.TXV(i, 1) = 10.0f + 0.5f * static_cast<float>(i - 1);
    Pattern_Points.Y(i, 1) = at1(y, i);
    Pattern_Points.YC(i, 1) = at1(yc, i);
    Pattern_Points.BK(i, 1) = 50.0f;
  }
  at1(Phase_Flags, 2).Nvk = 1;
  at1(Phase_Blocks, 2).K_Vector = {{0.5f, 0.0f, 0.25f}};
  struct Entry {
    int phase;
    std::array<int, 3> hkl;
    float position;
    int vector;
  };
  int j = 0;
  for (const Entry& e : {Entry{1, {1, 0, 0}, 11.0f, 0}, Entry{2, {1, 1, 0}, 12.0f, 1}, Entry{1, {2, 0, 0}, 13.0f, 0}}) {
    ++j;
    ++Phase_Reflection_Count(e.phase, 1);
    Reflection_Arrays.IREFS(j, 1) = Pack_Reflection_Code(e.phase, 1, e.hkl).value();
    Reflection_Arrays.REFS(j, 2, 1) = e.position;
    Reflection_Arrays.REFS(j, 4, 1) = 1.0f;
    Reflection_Arrays.IHKL(j, 1) = e.vector;
  }
}

bool write_columns(const std::string& file, int prf) {
  Pattern_Slot(1).Prf = prf;
  if (fio::open_unit(profile_file_unit, file, fio::Open_Mode::write, fio::File_Status::replace) != 0) return false;
  Write_Prf_File(1, 3, 1, 0.0f, 1000.0f);
  return fio::close_unit(profile_file_unit) == 0;
}

bool write_blocks(const std::string& file) {
  if (fio::open_unit(profile_file_unit, file, fio::Open_Mode::write, fio::File_Status::replace) != 0) return false;
  Write_Prf_Short(1, 1, 3, 0.0f, 1000.0f);
  return fio::close_unit(profile_file_unit) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const std::string dir = argv[1];
  set_up_pattern();
  const bool ok = write_columns(dir + "/plus3.prf", 3) && write_columns(dir + "/minus3.prf", -3) &&
                  write_blocks(dir + "/blocks.prf");
  return ok ? 0 : 1;
}
