// The Windows console keyboard, built natively over a stand-in of the Win32
// calls it makes (stand_in/windows.h): the test plays the console, holds its
// input buffer and sees every request. It checks what no console under wine
// shows: a look at the buffer never asks for more events than the buffer it
// hands over can take, however many are waiting.
#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <vector>

#include "console_keyboard_win32.cc"  // the file under test

namespace {

// Distinct values, never dereferenced.
const HANDLE kInput = reinterpret_cast<HANDLE>(uintptr_t{0x20});

// The console: its input buffer, the time, and what the keyboard asked of it.
std::vector<INPUT_RECORD> input_buffer;
LONGLONG ticks = 0;
int peeks = 0;
int requests_past_the_buffer = 0;

INPUT_RECORD mouse_move() {
  INPUT_RECORD event{};
  event.EventType = MOUSE_EVENT;
  return event;
}

INPUT_RECORD key_down(wchar_t character) {
  INPUT_RECORD event{};
  event.EventType = KEY_EVENT;
  event.Event.KeyEvent.bKeyDown = TRUE;
  event.Event.KeyEvent.wRepeatCount = 1;
  event.Event.KeyEvent.wVirtualKeyCode = 'Q';
  event.Event.KeyEvent.uChar.UnicodeChar = character;
  return event;
}

}  // namespace

// A tick a millisecond, and each look at the clock a second later: every
// question to the console is due.
BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency) {
  frequency->QuadPart = 1000;
  return TRUE;
}

BOOL QueryPerformanceCounter(LARGE_INTEGER* count) {
  ticks += 1000;
  count->QuadPart = ticks;
  return TRUE;
}

HANDLE CreateFileA(const char* name, DWORD, DWORD, SECURITY_ATTRIBUTES*, DWORD, DWORD, HANDLE) {
  return std::strcmp(name, "CONIN$") == 0 ? kInput : INVALID_HANDLE_VALUE;
}

BOOL GetConsoleMode(HANDLE console, DWORD* mode) {
  *mode = 0x1F7;
  return console == kInput ? TRUE : FALSE;
}

BOOL CloseHandle(HANDLE) { return TRUE; }

BOOL GetNumberOfConsoleInputEvents(HANDLE input, DWORD* count) {
  if (input != kInput) return FALSE;
  *count = static_cast<DWORD>(input_buffer.size());
  return TRUE;
}

// A console writes up to `length` events into `buffer`. This one first
// checks that they fit the keyboard's own buffer, and refuses a request
// that would write past its end.
BOOL PeekConsoleInputW(HANDLE input, INPUT_RECORD* buffer, DWORD length, DWORD* read) {
  ++peeks;
  *read = 0;
  const INPUT_RECORD* begin = std::begin(keyboard.events);
  const INPUT_RECORD* end = std::end(keyboard.events);
  if (input != kInput || buffer < begin || buffer >= end ||
      length > static_cast<size_t>(end - buffer)) {
    ++requests_past_the_buffer;
    return FALSE;
  }
  const size_t n = std::min<size_t>(length, input_buffer.size());
  std::copy_n(input_buffer.begin(), n, buffer);
  *read = static_cast<DWORD>(n);
  return TRUE;
}

namespace {

TEST(ConsoleKeyboardWin32, ALookNeverAsksForMoreEventsThanItsBufferHolds) {
  const size_t kWaiting = std::size(keyboard.events) + 5000;
  const struct {
    const char* what;
    long key_at;  // -1: no key
    bool seen;
  } cases[] = {
      {"mouse moves only", -1, false},
      {"a key near the front", 100, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    input_buffer.assign(kWaiting, mouse_move());
    if (c.key_at >= 0) input_buffer[static_cast<size_t>(c.key_at)] = key_down(L'q');
    peeks = 0;
    requests_past_the_buffer = 0;
    console_keyboard_start(true);
    EXPECT_EQ(console_key_waiting(), c.seen);
    EXPECT_EQ(peeks, 1);
    EXPECT_EQ(requests_past_the_buffer, 0) << "asked for more events than its buffer holds";
    console_keyboard_stop();
  }
}

}  // namespace
