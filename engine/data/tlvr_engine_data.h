// The engine's powder data: the measured pattern of each pattern of a run
// loaded from its data file by the layout its Ins selects.
//
// Loading
//   The run set-up calls Load_Powder_Pattern_Data(n) for every pattern whose
//   data are to be read, in pattern order, after the control file has been
//   read. The data file of pattern n is opened on unit 4 (its name with its
//   extension, or with ".dat", ".uxd", ".acq", ".csv", ".udf", ".jcp",
//   ".xrdml" in turn), or read on where pattern n - 1 stopped when both name
//   the same file. The reader of the layout fills NPTS, Thmin, Step, Thmax
//   and the columns TXV, Y, VAR (and IWW) of the pattern; the common end
//   then thins the pattern by Ste, sets Ymax, clears YC, sets the x past the
//   last point and closes the file unless the next pattern reads on in it.
//       for (int n = 1; n <= Dimension_Limits.NPATT; ++n) Load_Powder_Pattern_Data(n);
//
// Errors
//   Every error ends the program through the stop box (Stop_Warning_Box with
//   its stop flag): a file that cannot be opened, a read error or an early
//   end of the file (" Error on Intensity file, check your instr parameter! "),
//   more points than MaxPOINT (" Too many points ", after the point-limit
//   lines). Nothing read before the error is undone.
#pragma once

#include <string_view>

namespace tlvr::engine {

// Loads the measured pattern of pattern n (1 .. NPATT).
void Load_Powder_Pattern_Data(int n);

// Steps shared by the readers of the layouts.
// Stops the program, after the listing and screen lines of the point limit,
// when m points do not fit in the MaxPOINT slots of a pattern.
void Check_Point_Limit(int m);
// Writes the DATT record of pattern n to the .rpa file (unit 2) when Rpa is
// 1 or more: "DATT ", Numor, the bank number and Tsamp.
void Write_Datt_Record(int n);
// The end every reader reaches after its last point of pattern n.
void Finish_Powder_Pattern(int n);
// Stops the program with the message of a damaged data file.
[[noreturn]] void Data_File_Error_Stop();

// The readers of the layouts, each entered with unit 4 at the first line of
// the pattern's data.
void Read_Free_Format_Data(int n);
// Layouts whose reader is not built, and the codes that select none: the
// program stops with a message naming the pattern and its Ins.
void Read_Other_Data_Format(int n);

}  // namespace tlvr::engine
