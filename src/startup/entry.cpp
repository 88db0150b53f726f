// The program's entry point: hands the command line to the startup sequence.
#include "startup/startup.h"

int main(int argc, char** argv) { main_startup(argc, argv); }
