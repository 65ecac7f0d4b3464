// zendril-export: the navaids of world3.bgl for today's map, GIS and GPS
// tools. The same reading as zendril's, a new end for each navaid.
#include "export_run.h"

int main(int argc, char** argv) { return run_export(argc, argv); }
