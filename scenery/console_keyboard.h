// The console keyboard: is a keystroke waiting? Asked without waiting and
// without taking the key, so that it stays for whatever reads the keyboard
// after us (the DOS BIOS keyboard query did the same).
//
// One implementation per platform sits beside this header
// (console_keyboard_posix.cc, console_keyboard_win32.cc); nothing else in
// the program knows which.
#pragma once

// Starts watching the keyboard for this run, when there is one we may use
// and the output allows it (see standard_output_allows_key_stop). Call
// once, before the first console_key_waiting().
void console_keyboard_start(bool output_allows_stop);

// True when a keystroke is waiting. Never waits, never consumes the key.
// This is the slow path: callers gate it (see user_abort in byte_source.h).
bool console_key_waiting();

// Leaves the terminal exactly as it was found. Safe to call more than once.
void console_keyboard_stop();
