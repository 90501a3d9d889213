// Stand-ins of the set-up steps that are not built yet: each records its
// name (Record_Setup_Stub) and does nothing else.
#include <string_view>

#include "tlvr_engine_run_setup.h"

namespace tlvr::engine {

void Set_Up_Integrated_Intensity_Pattern(int) { Record_Setup_Stub("Set_Up_Integrated_Intensity_Pattern"); }

void Echo_Magnetic_Domains(int, int) { Record_Setup_Stub("Echo_Magnetic_Domains"); }

void List_Crystal_Magnetic_Atoms(int) { Record_Setup_Stub("List_Crystal_Magnetic_Atoms"); }

void List_Rigid_Body_Atoms(int) { Record_Setup_Stub("List_Rigid_Body_Atoms"); }

void Echo_Symmetry_Modes(int) { Record_Setup_Stub("Echo_Symmetry_Modes"); }

void Echo_Multiple_Cell_Matrix(int) { Record_Setup_Stub("Echo_Multiple_Cell_Matrix"); }

void Echo_Profile_Parameters(int, int) { Record_Setup_Stub("Echo_Profile_Parameters"); }

void Echo_Further_Profile_Parameters(int, int) { Record_Setup_Stub("Echo_Further_Profile_Parameters"); }

void Echo_Integrated_Phase_Parameters(int, int) { Record_Setup_Stub("Echo_Integrated_Phase_Parameters"); }

void Echo_Size_Strain_Models(int, int) { Record_Setup_Stub("Echo_Size_Strain_Models"); }

void Echo_Shift_Model(int, int) { Record_Setup_Stub("Echo_Shift_Model"); }

void Set_Cell_Constraints(int, int) { Record_Setup_Stub("Set_Cell_Constraints"); }

void Echo_Cell_And_Local_Axes(int) { Record_Setup_Stub("Echo_Cell_And_Local_Axes"); }

void Set_Local_Axes(int) { Record_Setup_Stub("Set_Local_Axes"); }

void Echo_Propagation_Vectors_And_Constraints(int) {
  Record_Setup_Stub("Echo_Propagation_Vectors_And_Constraints");
}

void Prepare_Phase_In_Pattern(int, int) { Record_Setup_Stub("Prepare_Phase_In_Pattern"); }

void Select_Reflection_Source(int, int) { Record_Setup_Stub("Select_Reflection_Source"); }

void Set_Phase_Scattering_Tables(int, int) { Record_Setup_Stub("Set_Phase_Scattering_Tables"); }

void Set_Initial_Multipolar_Form_Factors(int, int) { Record_Setup_Stub("Set_Initial_Multipolar_Form_Factors"); }

void List_Phase_Reflections(int, int) { Record_Setup_Stub("List_Phase_Reflections"); }

void Fold_Multiplicities(int, int) { Record_Setup_Stub("Fold_Multiplicities"); }

void Assign_Laue_Wavelengths() { Record_Setup_Stub("Assign_Laue_Wavelengths"); }

void Echo_Parameter_Limits() { Record_Setup_Stub("Echo_Parameter_Limits"); }

void Echo_Global_Search_Settings() { Record_Setup_Stub("Echo_Global_Search_Settings"); }

void List_Varied_Parameters() { Record_Setup_Stub("List_Varied_Parameters"); }

void Check_Normal_Matrix_Holes() { Record_Setup_Stub("Check_Normal_Matrix_Holes"); }

void Repair_Zero_Counts() { Record_Setup_Stub("Repair_Zero_Counts"); }

void Check_Points_And_Reflections(int) { Record_Setup_Stub("Check_Points_And_Reflections"); }

void Rescale_Flipping_Ratios(int, bool&) { Record_Setup_Stub("Rescale_Flipping_Ratios"); }

void Choose_Calculation_Modes() { Record_Setup_Stub("Choose_Calculation_Modes"); }

}  // namespace tlvr::engine
