// The field panel committed into the model by the 100 ms timer.
#include "ui/main/Window1.h"

void Window1::UpdateAllFelder() {}
