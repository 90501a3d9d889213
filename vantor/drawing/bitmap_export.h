// The bitmap export: the plot drawn again into an image of the main
// window's proportions at the full screen height, saved as a BMP file.
#pragma once

#include <string>

namespace vantor {

// The image size: screen width x window width / window height, by the
// screen height (1024 x 768 with the defaults).
void bmp_size(int& width, int& height);
// Mode "CMD": no dialog, the name given (or the current data file's name up
// to its last "." and ".BMP"). False when the file could not be written.
bool create_bmp_file(const std::string& mode = {}, const std::string& name = {});

}  // namespace vantor
