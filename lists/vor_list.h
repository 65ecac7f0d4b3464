// The VOR list: the 195-channel index walked in channel order, each chain
// read from its start to the separator after its first VOR.
#pragma once

#include "byte_source.h"
#include "navaid_line.h"
#include "scenery_file.h"

struct Settings;

// Prints the VOR lines and diagnostics; leaves the number printed in
// navaid.list_count.
void list_vors(ByteSource& src, const HeaderBlock& header, NavaidBuffers& navaid,
               const Settings& settings);
