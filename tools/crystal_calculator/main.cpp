// crystal_calculator: the interactive crystallographic calculator of the
// console; it reads no arguments.
#include "crystal_calculator.h"

int main() { return crystal_calculator::Crystal_Calculator_Main(); }
