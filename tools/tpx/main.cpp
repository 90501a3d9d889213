// tpx: the launcher toolbar of the suite.
#include "tpx.h"

int main(int argc, char** argv) { return tpx::Tpx_Main(argc, argv); }
