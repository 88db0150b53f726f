// Startup and the command line.
#pragma once

#include "util/types.h"

[[noreturn]] void main_startup(int argc, char** argv);
