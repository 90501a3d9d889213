// vantor-2006: plotting of powder diffraction patterns and refinement results.
#include "qvx_win_root.h"

int main(int argc, char** argv) { return vantor2006::vantor2006_main(argc, argv); }
