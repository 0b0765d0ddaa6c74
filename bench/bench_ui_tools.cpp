// The tool windows on generated instruments of 5,000 and 15,000 zones whose
// samples are small WAV files (ui_tools/Fixture.h). Each window family has
// its benchmarks in a file of ui_tools/.
#include "UiBenchMain.h"

int main(int argc, char** argv) { return runUiBenchmarks(argc, argv); }
