// Stand-ins for the drawings and windows of the multi-file graphs, the 3-D
// model, the detector and generic-graphics windows, printing and export:
// each notes its call (and the status-pair ones answer as a test asks).
#pragma once

#include <string>

#include "stand_ins/qvx_stand_in_log.h"

namespace vantor2006 {

inline void plot_graph2dcontour(int, float, float, int, int) { stand_in("plot_graph2dcontour"); }
inline void plot_graph3d(int, float, float, float, float, float, float) { stand_in("plot_graph3d"); }
inline void plot_graph3dsurf(float, float) { stand_in("plot_graph3dsurf"); }
inline void Prepare_MultiFile_Grid(float, float, int, int, bool& error, std::string& message) {
  stand_in("Prepare_MultiFile_Grid", error, message);
}
inline void Model3D_Main() { stand_in("Model3D_Main"); }
inline void Detector2D_Main() { stand_in("Detector2D_Main"); }
inline void GenericGraphics_Main(bool sequential_results = false) {
  stand_in(sequential_results ? "GenericGraphics_Main(sequential)" : "GenericGraphics_Main");
}
inline void Print_Plot() { stand_in("Print_Plot"); }
inline void Save_Graphic() { stand_in("Save_Graphic"); }

}  // namespace vantor2006
