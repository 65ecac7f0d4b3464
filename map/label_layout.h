// Where the symbols and ident labels go: crowded stations counted in
// clusters so that the symbols stay apart, and labels beside their symbols, never
// over another label, a symbol or a degree label, inside the map. The page
// reads these rules from the constants its writer puts into it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Font size of the labels, in pixels.
constexpr double LABEL_FONT_SIZE = 11;
// Half the side of the square a symbol covers, and the least distance
// between the centres of two symbols drawn whole; closer, the later in
// priority is counted in the earlier's cluster.
constexpr double SYMBOL_HALF = 6;
constexpr double SYMBOL_SPACING = 11;
// From the symbol's square to its label's box, and the room kept each side
// of the text's advance for glyphs that stand out past it.
constexpr double LABEL_GAP = 1;
constexpr double LABEL_PAD = 1;

// A place beside the symbol: the label's box touches the symbol's square
// (with the gap) on the right (+1), left (-1) or centred (0), and below
// (+1), above (-1) or centred (0).
struct LabelPlace {
  int across;
  int down;
};

// Tried in this order: right, left, above, below, then the corners.
constexpr LabelPlace LABEL_PLACES[] = {{1, 0},  {-1, 0}, {0, -1},  {0, 1},
                                       {1, -1}, {1, 1},  {-1, -1}, {-1, 1}};
constexpr int LABEL_PLACE_COUNT = static_cast<int>(std::size(LABEL_PLACES));

struct LabelBox {
  double left = 0, top = 0, right = 0, bottom = 0;

  bool overlaps(const LabelBox& other) const {
    return left < other.right && other.left < right && top < other.bottom && other.top < bottom;
  }
};

// The width in pixels of an ident as the fonts renderers take for
// sans-serif draw it at LABEL_FONT_SIZE (DejaVu Sans and Liberation Sans
// both fit), and the height of its box: text stands LABEL_ASCENT above its
// baseline and LABEL_DESCENT below.
double label_width(std::string_view ident);
// The width in pixels of any UTF-8 text in bold at font_size, at least as
// wide as DejaVu Sans Bold draws it (the wider face): the map's title.
double bold_text_width(std::string_view text, double font_size);
constexpr double LABEL_ASCENT = 0.95 * LABEL_FONT_SIZE;
constexpr double LABEL_DESCENT = 0.3 * LABEL_FONT_SIZE;

struct LabelSpot {
  double x = 0;  // the station, in map pixels
  double y = 0;
  double width = 0;   // of its label; 0: no label
  double height = 0;  // of its label's box; 0: one line of text
  // Of the ident alone, the label where the whole finds no place; 0: none.
  double short_width = 0;
};

// How much a label says, as a chart's labels grow with its scale: the
// ident; the ident and frequency; close in, a station box of the name, the
// frequency, the ident and its Morse code, framed in the kind's colour.
enum class LabelDetail : uint8_t { IDENT, FREQUENCY, BOX };
// The scales, in nautical miles a pixel, from which labels say more.
constexpr double FREQUENCY_LABEL_MILES = 0.6;
constexpr double BOX_LABEL_MILES = 0.25;
LabelDetail label_detail_at(double miles_per_pixel);
// A station box: its lines' height, and the room inside its frame.
constexpr double BOX_LINE = LABEL_ASCENT + LABEL_DESCENT;
constexpr double BOX_PAD = 2;
// The Morse code of a box, drawn as strokes: a dot's and a dash's length,
// the gap within a letter and between letters, and the line's height.
constexpr double MORSE_DOT = 1.6;
constexpr double MORSE_DASH = 4.8;
constexpr double MORSE_GAP = 1.6;
constexpr double MORSE_LETTER_GAP = 4.8;
constexpr double MORSE_LINE = 6;
// An ident's Morse code as dots and dashes ("-.-"), a letter's apart from
// the next by a blank; a character Morse has no code for is left out.
std::string morse_code(std::string_view ident);
// The width of that code drawn as strokes.
double morse_width(std::string_view code);

// The box a label takes at a place: its text from left + LABEL_PAD.
LabelBox label_box(const LabelSpot& spot, const LabelPlace& place);

// For each spot, the index of its place in LABEL_PLACES, LABEL_PLACE_COUNT
// more for the short label, or -1 for none. Spots are served in order;
// each label keeps clear of the others, of `obstacles` (symbols, dots,
// degree labels) and of the map's edge, and lies nearer its own spot than
// any other: no other spot within its box grown by its own one's distance.
std::vector<int> place_labels(const std::vector<LabelSpot>& spots,
                              const std::vector<LabelBox>& obstacles, double width, double height);

// Thinning: for stations at these points, in priority order, whether each
// is drawn whole (no whole symbol before it within SYMBOL_SPACING) or not;
// for each, how many stations lie near it (within about twice the
// spacing), the crowd that makes a label wait for the isolated; and for
// each not drawn whole, the whole one it is counted with: the nearest
// whole one before it within the spacing (of two as near, the earlier),
// which then stands for them all as a cluster, its count written in it.
struct Thinning {
  std::vector<uint8_t> whole;  // 1: whole; a byte each, read at every station
  std::vector<int> crowd;
  std::vector<int32_t> lead;  // the index of a whole point; -1 for a whole one
};
struct MapPoint {
  double x = 0;
  double y = 0;
};
Thinning thin_symbols(const std::vector<MapPoint>& points);

// Degree labels kept clear of the symbols: each label in turn at the first
// of its places where its box overlaps no obstacle (symbols, clusters'
// marks) and no other degree label (at the place chosen for it, or its own
// while not yet moved), inside the map: its own place, then steps of
// DEGREE_SLIDE_STEP along its line away from the edge (`along`, a unit
// across and down), DEGREE_SLIDE_STEPS at most. For each, the steps it
// moves, or -1 where no place is clear and it stays at its own.
constexpr double DEGREE_SLIDE_STEP = 2;
constexpr int DEGREE_SLIDE_STEPS = 40;
struct DegreeSpot {
  LabelBox box;       // at its own place
  double across = 0;  // the way along its line
  double down = 0;
};
std::vector<int> clear_degree_labels(const std::vector<DegreeSpot>& labels,
                                     const std::vector<LabelBox>& obstacles, double width,
                                     double height);

// Where a degree label found no clear place it stays at its own, and the
// marks under it give way: each mark (a symbol or a cluster's, the square
// SYMBOL_HALF about its point, in priority order) that meets one of
// `covered` is counted in the nearest mark that meets none (of two as near,
// the earlier), whose cluster then holds its stations. For each mark, the
// one it gives way to, or -1.
std::vector<int32_t> give_way(const std::vector<MapPoint>& marks,
                              const std::vector<LabelBox>& covered);

// Whether a point `across` and `down` from another lies nearer to it than
// `distance`, in exact arithmetic, so that every library decides alike (a
// hypot may be a unit in the last place off either way, and two libraries
// differ): the thinning's test, which the page's script makes too.
bool nearer_than(double across, double down, double distance);
// The sign of across^2 + down^2 - (other_across^2 + other_down^2), in
// exact arithmetic: which of two points lies nearer, as every library
// decides alike.
int compare_distances(double across, double down, double other_across, double other_down);

// A cluster's mark: a disc its count is written in (a thousand and more in
// thousands, "12k"), at a font that fits it. Its edge keeps clear of the
// ink of any symbol drawn whole, which lies at least SYMBOL_SPACING off and
// reaches SYMBOL_INK from its centre (an NDB's outer ring and its line).
constexpr double SYMBOL_INK = 5.95;
constexpr double CLUSTER_RADIUS = 5;
static_assert(CLUSTER_RADIUS + SYMBOL_INK <= SYMBOL_SPACING);
constexpr double CLUSTER_LINE = 1.2;
constexpr double CLUSTER_FONT_SIZE = 7;         // a count of one or two characters
constexpr double CLUSTER_SMALL_FONT_SIZE = 5;   // of three
constexpr double CLUSTER_BASELINE_DROP = 0.36;  // of the font size, below the centre
std::string cluster_count_text(int64_t count);
double cluster_font_size(std::string_view count_text);
