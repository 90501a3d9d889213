// Helpers shared by trindle's units.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace trindle {

// Writes the lines to the file (created or replaced); false when the file
// cannot be created or written.
bool Write_Text_File(const std::string& file, const std::vector<std::string>& lines);
// A chosen path without its folder (after the platform's last separator).
std::string Name_Without_Folder(const std::string& path);
// The number of points of the job's range: int((thmax - thmin)/step + 1.02).
int Pattern_Point_Count(float thmin, float thmax, float step);
// What keeps the job from being calculated: a range without points, a step
// that is not positive, a wavelength or a size that is not positive, or a
// reflection whose width is undefined; nothing when the job can be calculated.
std::optional<std::string> Profile_Guard_Message();
// Enables (1) or disables (0) the job commands of the menu.
void Set_Job_Commands_State(int state);
// The dialog keeps nothing of a job shown before: what it showed and the
// form counted as unedited are forgotten.
void Forget_Shown_Form();

}  // namespace trindle
