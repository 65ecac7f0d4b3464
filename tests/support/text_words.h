// Words in documents and help texts, for tests that look for a name.
#pragma once

#include <cctype>
#include <string>

// Whether `word` stands in `text` as a word of its own (not inside a longer
// name such as "geojson" in "geojsonseq").
inline bool has_word(const std::string& text, const std::string& word) {
  auto is_name_char = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; };
  for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
    bool starts = at == 0 || !is_name_char(text[at - 1]);
    bool ends = at + word.size() == text.size() || !is_name_char(text[at + word.size()]);
    if (starts && ends) return true;
  }
  return false;
}
