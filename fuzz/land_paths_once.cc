// The maps' land, lakes and borders for the fuzz targets, each view's drawn
// once a process. The path data of a view follows from the view alone and
// the fixed outlines, and the fuzzer's maps keep coming back to the same few
// views (a station's name or frequency changed moves no edge of the map);
// drawing the land again would be most of such a run. The fuzzing build
// compiles map/land_drawing.cc with its three path functions renamed to
// the *_drawn ones below (fuzz/CMakeLists.txt), so that the map's own code
// calls these; a view not seen before is still drawn by the real code,
// under the sanitizers, and every byte the map gets is the real code's.
#include <cstring>
#include <string>
#include <unordered_map>

#include "land_drawing.h"

void append_land_path_drawn(std::string& out, const MapView& view, Detail detail);
void append_lakes_path_drawn(std::string& out, const MapView& view, Detail detail);
void append_borders_path_drawn(std::string& out, const MapView& view, Detail detail);

namespace {

// A few views' paths are megabytes: past this the kept paths are dropped.
constexpr size_t MOST_KEPT_BYTES = size_t{64} << 20;

using PathFunction = void (*)(std::string&, const MapView&, Detail);

void append_once(PathFunction draw, std::string& out, const MapView& view, Detail detail) {
  static std::unordered_map<std::string, std::string> drawn;
  static size_t kept_bytes = 0;
  // The key: which path, the detail and the view's bytes, so that a view
  // counts as seen only when it is the same to the last bit.
  std::string key(sizeof draw + sizeof detail + sizeof view, '\0');
  std::memcpy(key.data(), &draw, sizeof draw);
  std::memcpy(key.data() + sizeof draw, &detail, sizeof detail);
  std::memcpy(key.data() + sizeof draw + sizeof detail, &view, sizeof view);
  auto found = drawn.find(key);
  if (found == drawn.end()) {
    std::string path;
    draw(path, view, detail);
    if (kept_bytes + path.size() > MOST_KEPT_BYTES) {
      drawn.clear();
      kept_bytes = 0;
    }
    kept_bytes += path.size();
    found = drawn.emplace(std::move(key), std::move(path)).first;
  }
  out += found->second;
}

}  // namespace

void append_land_path(std::string& out, const MapView& view, Detail detail) {
  append_once(append_land_path_drawn, out, view, detail);
}

void append_lakes_path(std::string& out, const MapView& view, Detail detail) {
  append_once(append_lakes_path_drawn, out, view, detail);
}

void append_borders_path(std::string& out, const MapView& view, Detail detail) {
  append_once(append_borders_path_drawn, out, view, detail);
}
