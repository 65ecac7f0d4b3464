// Writes the world3.bgl fixtures that the consumer checks (consumers.py)
// feed to zendril-export, made with the test fixture writer.
//
//   export_fixtures DIR
//
// DIR/all_bytes.bgl: nine VORs and nine NDBs whose text fields hold every
// byte 0x01-0xFF in order, 29 a VOR (28 an NDB), padded with blanks.
#include <cstdio>
#include <fstream>
#include <string>

#include "scenery_image.h"

namespace {

std::string text_of_bytes(int first, int count) {
  std::string text;
  for (int b = first; b < first + count && b <= 0xFF; ++b) text += static_cast<char>(b);
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: export_fixtures DIR\n");
    return 2;
  }
  SceneryImage image;
  uint32_t at = kNdbStretchStart;
  for (int i = 0; i < 9; ++i) {
    chain(image, i, 2000 + 100 * static_cast<uint32_t>(i),
          {vor(100000 * i, -200000 * i, text_of_bytes(1 + 29 * i, 29)), separator()});
    Bytes record = ndb(0x52, 0x03, 5, -100000 * i, 200000 * i, text_of_bytes(1 + 28 * i, 28));
    place(image, at, record);
    at += static_cast<uint32_t>(record.size());
  }
  return write_image_file(std::string(argv[1]) + "/all_bytes.bgl", image) ? 0 : 1;
}
