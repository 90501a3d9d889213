// vantor-2006: plotting of powder diffraction patterns and refinement results.
#include "main_window.h"

int main(int argc, char** argv) { return vantor2006::vantor2006_main(argc, argv); }
