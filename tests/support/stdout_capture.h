// What an in-process call printed to standard output.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <string>

// What f printed to stdout, by way of a temporary file under fd 1.
template <typename F>
std::string captured_stdout(F&& f) {
  std::fflush(stdout);
  std::FILE* sink = std::tmpfile();
  int saved = dup(1);
  dup2(fileno(sink), 1);
  f();
  std::fflush(stdout);
  dup2(saved, 1);
  close(saved);
  std::string text;
  std::rewind(sink);
  for (int c; (c = std::fgetc(sink)) != EOF;) text += static_cast<char>(c);
  std::fclose(sink);
  return text;
}
