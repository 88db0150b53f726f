#include "startup/startup.h"

#include <cstdlib>

void main_startup(int argc, char** argv) { exit(0); }
