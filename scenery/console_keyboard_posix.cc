// Placeholder POSIX keyboard: no keyboard, so a run is never stopped early.
#include "console_keyboard.h"

void console_keyboard_start() {}
bool console_key_waiting() { return false; }
void console_keyboard_stop() {}
