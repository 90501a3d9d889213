// The x-space of the loaded profiles: the check of a newly loaded profile
// against the present x-space (accepted, converted into d, Q or s, or refused
// with a two-line message), the conversion of every loaded profile between
// 2theta, time of flight, d-spacing, Q and s with their reflections and
// excluded regions, the per-profile converters, and the tables of
// wavelengths and dtt1/dtt2 of all loaded profiles.
//
// Operations that can refuse report through an integer flag, 0 success and
// -1 refused or cancelled, and a message whose lines are separated by
// message_line_break.
//
//     int flag = 0;
//     std::string message;
//     Change_Xspace("d-space", flag, message);
//     if (flag != 0) show_error_box(message);
#pragma once

#include <string>
#include <string_view>

#include "profile_record.h"

namespace vantor2006 {

// Resources of the dialogs of this file.
inline constexpr int dialog_set_lambda = 124, dialog_set_dtt = 134;
inline constexpr int dialog_wavelength_table = 129, dialog_dtt_table = 135;
inline constexpr int field_xs_file_name = 1315, field_xs_lambda = 1314;
inline constexpr int field_xs_dtt1 = 1316, field_xs_dtt2 = 1317;
inline constexpr int grid_wavelengths = 1305, grid_dtt = 1318;
inline constexpr int field_table_lambda = 1327, field_table_dtt1 = 1306, field_table_dtt2 = 1307;
inline constexpr int button_set_all = 1328;

// Below this magnitude a dtt2 counts as 0: the time-of-flight relation is
// then linear.
inline constexpr float dtt2_negligible = 1.0e-6f;

// ---------------------------------------------------------------------------
// A new profile.

// Decides whether the profile just read (not yet counted in nperfiles) fits
// the present x-space: error_flag 0 and message "noerror" when it is taken
// unchanged (the first profile after a reset also sets the present x-space),
// 0 with the message untouched when it was converted into the present d, Q
// or s space (after asking for an unusable wavelength or dtt1/dtt2), -1 and
// the reason when it is refused or the user cancelled. The caller drops a
// refused profile and shows the message. A profile read in d, Q or s (an
// export of a converted profile names its space so) joins the reciprocal
// spaces only, converted between them.
void Check_Xspace_NewProfile(Powder_Pattern_Type& pattern, Profile_Type& profile, int& error_flag,
                             std::string& message);
// The loaders' form: the records of slot `slot`; refused is true for -1.
void Check_Xspace_NewProfile(int slot, bool& refused, std::string& message);

// A wavelength <= 0: -1 and "lambda<=0 - Value incorrect for " + file, a
// line break, "Operation cancelled."; otherwise 0, message untouched.
void Check_Lambda(const Powder_Pattern_Type& pattern, std::string_view file, int& error_flag, std::string& message);
// The same for dtt1 < 0 ("vtt1 < 0 - Value incorrect for "); a dtt1 of 0 is
// refused only together with a negligible dtt2 (no conversion exists then).
void Check_Dtt1(const Powder_Pattern_Type& pattern, std::string_view file, int& error_flag, std::string& message);

// ---------------------------------------------------------------------------
// All loaded profiles.

// Converts profiles 1 to nperfiles from the present x-space into the target
// ("2theta", "TOF", "d-space", "q-space", "s-space") and makes the target
// present: 0 on success (message untouched), -1 and the reason otherwise,
// with nothing converted. Out of 2theta or time of flight the wavelengths or
// dtt1/dtt2 are checked first (the tables below open when one is unusable).
void Change_Xspace(std::string_view target, int& error_flag, std::string& message);

// The tables of all profiles' constants: 0 after OK, -1 after Cancel. The
// values take effect at the next conversion.
void Change_Wavelength(int& error_flag);
void Change_Dtt(int& error_flag);
// 0 when every profile's wavelength (dtt1/dtt2) is usable, at once or after
// the table; -1 after Cancel ("Conversion of xspace cancelled") or when some
// are still unusable after OK (a heading line and their file names, one a
// line).
void Validate_Wavelengths(int& error_flag, std::string& message);
void Validate_Dtt(int& error_flag, std::string& message);

// ---------------------------------------------------------------------------
// One profile, in place: the points (reversed where the map turns the axis
// round, so that the abscissae ascend), the x and y ranges, the reflection
// positions and the excluded regions (kept lower <= upper). A map that
// divides gives 0 for a zero divisor: no infinity enters a profile.
void Conv_2Theta_to_D(Powder_Pattern_Type& pattern, Profile_Type& profile);
void Conv_D_to_2Theta(Powder_Pattern_Type& pattern, Profile_Type& profile);
void Conv_TOF_to_D(Powder_Pattern_Type& pattern, Profile_Type& profile);
void Conv_D_to_TOF(Powder_Pattern_Type& pattern, Profile_Type& profile);
void Conv_D_to_Q(Powder_Pattern_Type& pattern, Profile_Type& profile);
void Conv_Q_to_D(Powder_Pattern_Type& pattern, Profile_Type& profile);
void Conv_D_to_S(Powder_Pattern_Type& pattern, Profile_Type& profile);
void Conv_S_to_D(Powder_Pattern_Type& pattern, Profile_Type& profile);
void Conv_S_to_Q(Powder_Pattern_Type& pattern, Profile_Type& profile);
void Conv_Q_to_S(Powder_Pattern_Type& pattern, Profile_Type& profile);

// Reverses the order of the points: every per-point array that holds the
// points (x, y, calculated values, variances, status, background, merge
// counts), so that each value stays with its point.
void Reverse_Profile_Points(Powder_Pattern_Type& pattern);

// Puts the points in ascending order of x, each value with its point: a
// profile whose x descend is reversed, one in no order sorted (equal x keep
// their order of the file); the x range then spans the points and the step
// is their mean spacing. An ascending
// profile, and one holding an x that is not a number, is left as it is.
// True when the points were reordered.
bool Order_Profile_Points(Powder_Pattern_Type& pattern);

// d of a time of flight t with t = dtt1 d + dtt2 d^2: linear for a
// negligible dtt2, else the root with positive dtt1 d (however small dtt2 is
// beside dtt1); with dtt1 = 0 the root of t = dtt2 d^2. 0 where no value
// exists.
float tof_to_d(float t, float dtt1, float dtt2);

}  // namespace vantor2006
