// The control-file editor morvet (see editor/shell/morvet_shell.h).
#include "morvet_shell.h"

int main(int argc, char** argv) { return tlvr::editor::morvet_main(argc, argv); }
