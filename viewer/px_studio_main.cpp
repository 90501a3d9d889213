// px_studio: the 3-D viewer of crystal and magnetic structures.
#include "tlvr_viewer_program.h"

int main(int argc, char** argv) { return tlvr::viewer::px_studio_main(argc, argv); }
