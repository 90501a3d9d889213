// kesmag: information on the 1651 magnetic space-group types from the data
// base installed with the suite.
#include "kesmag.h"

int main() { return kesmag::Kesmag_Main(); }
