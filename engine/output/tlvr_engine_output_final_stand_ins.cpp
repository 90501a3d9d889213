// Stand-ins of the end-of-run writers that are not built yet. Each records
// its call (its name and arguments) so that the order of the final output
// can be followed; none writes a file.
#include <sstream>
#include <string>

#include "tlvr_engine_output.h"

namespace tlvr::engine {

namespace {

template <class... Args>
void record(const char* name, const Args&... args) {
  std::ostringstream call;
  call << name;
  ((call << ' ' << args), ...);
  End_Of_Run_Writer_Calls.push_back(call.str());
  if (End_Of_Run_Writer_Observer) End_Of_Run_Writer_Observer(End_Of_Run_Writer_Calls.back());
}

}  // namespace

void Write_Pgf_File(int pattern, int reference, int points, int reference_points) {
  record("Write_Pgf_File", pattern, reference, points, reference_points);
}
void Write_Anomalous_Difference(int pattern, int reference, int points) {
  record("Write_Anomalous_Difference", pattern, reference, points);
}
void Write_Mode_Structures(int phase, int atoms) { record("Write_Mode_Structures", phase, atoms); }
void Write_Spr_File(int pattern, int points) { record("Write_Spr_File", pattern, points); }
void Write_Tof_Irf_Header() { record("Write_Tof_Irf_Header"); }
void Write_Tof_Irf_Bank_Header(int pattern) { record("Write_Tof_Irf_Bank_Header", pattern); }
void Write_Tof_Irf_Bank_End(int pattern) { record("Write_Tof_Irf_Bank_End", pattern); }
void Write_Mcif_File(int phase, int atom_offset) { record("Write_Mcif_File", phase, atom_offset); }
void Magnetization_Density_Maps(int phase, int atom_offset, int atoms) {
  record("Magnetization_Density_Maps", phase, atom_offset, atoms);
}
void Write_Atm_File(int phase, int atom_offset) { record("Write_Atm_File", phase, atom_offset); }
void Write_Calc_File(int pattern, float ymax) { record("Write_Calc_File", pattern, ymax); }
void Write_Pl_Files(int pattern, int reflections, float bmin, float ymax) {
  record("Write_Pl_Files", pattern, reflections, bmin, ymax);
}
void Write_Pl_Files_Alt5(int pattern, int reflections, float bmin, float ymax) {
  record("Write_Pl_Files_Alt5", pattern, reflections, bmin, ymax);
}
void Write_Pl_Files_Alt6(int pattern, int reflections, float bmin, float ymax) {
  record("Write_Pl_Files_Alt6", pattern, reflections, bmin, ymax);
}
void Write_Agr_File(int pattern, int reflections, float ymax, int points) {
  record("Write_Agr_File", pattern, reflections, ymax, points);
}
void Write_Igor_File(int pattern, int reflections, int phases, int points) {
  record("Write_Igor_File", pattern, reflections, phases, points);
}
void List_Profile_Points(int pattern) { record("List_Profile_Points", pattern); }
void Write_Mstf_File(int pattern, int reflections, int phase) { record("Write_Mstf_File", pattern, reflections, phase); }
void Write_Sub_File(int pattern, int phase) { record("Write_Sub_File", pattern, phase); }

}  // namespace tlvr::engine
