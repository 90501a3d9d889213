// trindle: the powder-pattern calculator.
#include "trindle.h"

int main() { return trindle::Trindle_Main(); }
