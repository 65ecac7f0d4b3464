// The map page's layout, by the rules the SVG writer lays its map out by
// (map/map_view.h, map/label_layout.h, map/map_text.h): where a station
// lands, which stations are drawn whole, where labels go, the graticule's
// lines and their degree texts. Plain functions of plain values that touch
// no page, so that Node runs them against the table of cases the C++ tests
// run too (tests/map/layout_cases.json); the page's script wires them to
// the screen. Each computes as its C++ counterpart does, operation for
// operation, so that both give the same doubles.
"use strict";
const mapLayout = (() => {
  const TURN = 360;

  // A record's degrees from the export's decimal degrees: six decimals name
  // the record's value exactly (a step of it is some twenty millionths of a
  // degree), and from the value come the degrees the writer places the
  // station by, to the last bit.
  const LATITUDE_DIVISOR = 5000857;  // raw 5000857 is 90 degrees
  const LONGITUDE_DIVISOR = 8388608;  // 2^23 is 180 degrees
  function recordLatitude(text) {
    return Math.round(Number(text) / 90 * LATITUDE_DIVISOR) / LATITUDE_DIVISOR * 90;
  }
  function recordLongitude(text) {
    return Math.round(Number(text) / 180 * LONGITUDE_DIVISOR) / LONGITUDE_DIVISOR * 180;
  }

  // The projection, as map/map_view.cc has it: Web Mercator, its scale true
  // at the view's middle latitude, cut at the latitude whose ordinate is
  // pi; the ordinate by plain arithmetic (Math.sin and Math.log may differ
  // from the C library's in the last bit), the same operations in the same
  // order.
  const MERCATOR_LIMIT = 85.0511287798066;
  const RADIANS = Math.PI / 180;
  const SINE_TERMS = 13;
  const LOG_TERMS = 13;
  function seriesSine(x) {
    const square = x * x;
    let sum = 1;
    for (let k = SINE_TERMS - 1; k >= 1; --k) sum = 1 - square / ((2 * k) * (2 * k + 1)) * sum;
    return x * sum;
  }
  function seriesLog(r) {
    let turns = 0;
    while (r > Math.SQRT2) { r /= 2; ++turns; }
    while (r < Math.SQRT2 / 2) { r *= 2; --turns; }
    const z = (r - 1) / (r + 1);
    const square = z * z;
    let sum = 1 / (2 * LOG_TERMS - 1);
    for (let k = LOG_TERMS - 2; k >= 0; --k) sum = sum * square + 1 / (2 * k + 1);
    return turns * Math.LN2 + 2 * z * sum;
  }
  function heldLatitude(latitude) {
    return Math.max(-MERCATOR_LIMIT, Math.min(MERCATOR_LIMIT, latitude));
  }
  function mercatorY(latitude) {
    const sine = seriesSine(heldLatitude(latitude) * RADIANS);
    return seriesLog((1 + sine) / (1 - sine)) / 2;
  }
  function mercatorLatitude(y) { return Math.atan(Math.sinh(y)) / RADIANS; }

  // For a box near a pole, the polar stereographic projection, as
  // map/map_view.cc has it: a box that reaches past Mercator's limit
  // toward a pole and lies wholly in that pole's hemisphere. The plane is
  // a sphere of radius 1 projected from the far pole; the view's middle
  // meridian runs straight down from the north pole, up from the south.
  function projectionOf(south, north) {
    if (north > MERCATOR_LIMIT && south >= 0) return "north";
    if (south < -MERCATOR_LIMIT && north <= 0) return "south";
    return "mercator";
  }
  function seriesCosine(x) {
    const square = x * x;
    let sum = 1;
    for (let k = SINE_TERMS; k >= 1; --k) sum = 1 - square / ((2 * k - 1) * (2 * k)) * sum;
    return sum;
  }
  // The sine and cosine of degrees within -180..180, by the series on the
  // angle's distance from the nearer of 0 and 180 degrees.
  function degreesSineCosine(degrees) {
    const size = Math.abs(degrees);
    const obtuse = size > 90;
    const angle = (obtuse ? 180 - size : size) * RADIANS;
    const sine = seriesSine(angle);
    const cosine = seriesCosine(angle);
    return { sine: degrees < 0 ? -sine : sine, cosine: obtuse ? -cosine : cosine };
  }
  function fromPole(view, latitude) {
    return view.projection === "north" ? 90 - latitude : 90 + latitude;
  }
  function planeRadius(degreesFromPole) {
    const half = Math.max(0, Math.min(179, degreesFromPole)) * RADIANS / 2;
    return 2 * seriesSine(half) / seriesCosine(half);
  }
  function withinHalfTurn(degrees) {
    if (!Number.isFinite(degrees)) return 0;
    while (degrees > 180) degrees -= TURN;
    while (degrees < -180) degrees += TURN;
    return degrees;
  }
  function planePoint(view, longitude, latitude) {
    const radius = planeRadius(fromPole(view, latitude));
    const turn = degreesSineCosine(withinHalfTurn(longitude - view.central));
    const down = radius * turn.cosine;
    return { x: radius * turn.sine, y: view.projection === "north" ? down : -down };
  }
  function latitudeAtRadius(view, radius) {
    const degrees = 2 * Math.atan(radius / 2) / RADIANS;
    return view.projection === "north" ? 90 - degrees : degrees - 90;
  }
  // The least rectangle of the plane round the box's sector.
  function makePolarView(view) {
    const north = view.projection === "north";
    const halfSpan = (view.east - view.west) / 2;
    view.central = view.west + halfSpan;
    const outer = planeRadius(fromPole(view, north ? view.south : view.north));
    const inner = planeRadius(fromPole(view, north ? view.north : view.south));
    const half = degreesSineCosine(Math.min(180, halfSpan));
    const right = halfSpan >= 90 ? outer : outer * half.sine;
    const near = halfSpan <= 90 ? inner * half.cosine : outer * half.cosine;
    view.planeLeft = -right;
    view.planeWidth = 2 * right;
    view.planeTop = north ? near : -outer;
  }

  // The view of a map from its bounds as the map states them (east below
  // west across the 180th meridian) and its size in pixels: east never
  // below west, going on past 180 degrees across the meridian; in
  // Mercator its latitudes held within the limit.
  function makeView(south, north, west, east, width, height) {
    const span = west <= east ? east - west : east - west + TURN;
    const projection = projectionOf(south, north);
    if (projection !== "mercator") {
      const view = { projection, south, north, west, east: west + span, width, height };
      makePolarView(view);
      return view;
    }
    const view = { projection, south: heldLatitude(south), north: heldLatitude(north), west,
                   east: west + span, width, height };
    view.top = mercatorY(view.north);
    view.bottom = mercatorY(view.south);
    return view;
  }

  // A longitude brought within [west, east] by whole turns, or as near as
  // whole turns bring it.
  const TURNS = [0, 1, -1, 2];
  function viewLongitude(view, longitude) {
    let best = longitude;
    let bestDistance = Infinity;
    const centre = (view.west + view.east) / 2;
    for (let t = 0; t < TURNS.length; ++t) {
      const candidate = longitude + TURNS[t] * TURN;
      if (candidate >= view.west && candidate <= view.east) return candidate;
      const distance = Math.abs(candidate - centre);
      if (distance < bestDistance) {
        bestDistance = distance;
        best = candidate;
      }
    }
    return best;
  }

  function mapX(view, longitude) {
    return (viewLongitude(view, longitude) - view.west) / (view.east - view.west) * view.width;
  }
  // The place of a longitude not brought into the view's span: on the
  // world's page, which goes on round the globe, a turn east or west.
  function turnedX(view, longitude) {
    return (longitude - view.west) / (view.east - view.west) * view.width;
  }
  function mapY(view, latitude) {
    return (view.top - mercatorY(latitude)) / (view.top - view.bottom) * view.height;
  }
  function longitudeAt(view, x) {
    return view.west + x / view.width * (view.east - view.west);
  }
  function latitudeAt(view, y) {
    return mercatorLatitude(view.top - y / view.height * (view.top - view.bottom));
  }
  // Nautical miles a map pixel measures at a latitude: a minute of arc of
  // a great circle is a mile, and Mercator's scale there is cos(latitude)
  // of it at the equator's; the polar plane's 2 / (1 + sin(latitude)) units
  // a radian toward its pole.
  function milesPerPixel(view, latitude) {
    if (view.projection === "mercator") {
      return (view.east - view.west) / view.width * 60 * Math.cos(latitude * RADIANS);
    }
    const sine = Math.sin(Math.abs(latitude) * RADIANS);
    const towardPole = view.projection === "north" ? latitude >= 0 : latitude <= 0;
    const unitsPerRadian = 2 / (1 + (towardPole ? sine : -sine));
    return 60 / RADIANS / (unitsPerRadian * (view.width / view.planeWidth));
  }

  // Where a place lands on the map in either projection.
  function viewPoint(view, longitude, latitude) {
    if (view.projection === "mercator") return { x: mapX(view, longitude), y: mapY(view, latitude) };
    const plane = planePoint(view, longitude, latitude);
    return { x: (plane.x - view.planeLeft) / view.planeWidth * view.width,
             y: (plane.y - view.planeTop) / view.planeWidth * view.width };
  }
  // The place at a point of the map, the inverse of viewPoint; a polar
  // view's longitude within -180..180, Mercator's as the map's x has it.
  function positionAt(view, x, y) {
    if (view.projection === "mercator") return { latitude: latitudeAt(view, y), longitude: longitudeAt(view, x) };
    const planeX = view.planeLeft + x / view.width * view.planeWidth;
    const planeY = view.planeTop + y / view.width * view.planeWidth;
    const turn = Math.atan2(planeX, view.projection === "north" ? planeY : -planeY) / RADIANS;
    return { latitude: latitudeAtRadius(view, Math.hypot(planeX, planeY)),
             longitude: withinHalfTurn(view.central + turn) };
  }
  // A polar view's pole on the map, and the radius of a parallel there.
  function polePoint(view) {
    return { x: -view.planeLeft / view.planeWidth * view.width,
             y: -view.planeTop / view.planeWidth * view.width };
  }
  function parallelRadius(view, latitude) {
    return planeRadius(fromPole(view, latitude)) * (view.width / view.planeWidth);
  }
  // Degrees clockwise from the map's up to true north at a longitude.
  function northTurn(view, longitude) {
    if (view.projection === "mercator") return 0;
    const turn = withinHalfTurn(longitude - view.central);
    return view.projection === "north" ? -turn : turn;
  }

  // A station's place on the map from its data attributes' degrees: the
  // writer's place exactly in a view whose bounds the map states exactly
  // (six decimals); in the box round the stations, whose bounds have more,
  // within some millionths of a pixel of it.
  function stationPoint(view, latitudeText, longitudeText) {
    return viewPoint(view, recordLongitude(longitudeText), recordLatitude(latitudeText));
  }

  // The step of one axis's graticule lines, in minutes: the finest of
  // `steps` that gives at most `mostLines` lines across so many degrees.
  function graticuleStep(spanDegrees, steps, mostLines) {
    for (const step of steps) {
      if (spanDegrees * 60 / step <= mostLines) return step;
    }
    return steps[steps.length - 1];
  }

  // The lines of one axis at a step: whole minutes from `first` to `last`
  // degrees.
  function graticuleLines(first, last, step) {
    const lines = [];
    for (let minutes = Math.ceil(first * 60 / step) * step; minutes <= last * 60; minutes += step) {
      lines.push(minutes);
    }
    return lines;
  }

  // The distance from the pole, in pixels, at which a polar view's meridian
  // at so many minutes begins among lines `step` apart, as the SVG's: where
  // it would come nearer than `spacing` to its neighbours, the coarser
  // lines (the `steps` that are multiples of its own, up to 90 degrees)
  // going on in; 0 for the quarters, drawn to the pole.
  function meridianStart(minutes, step, steps, spacing) {
    const QUARTER = 90 * 60;
    let apart = step;
    while (apart > 0 && apart < QUARTER) {
      let coarser = QUARTER;
      for (const s of steps) {
        if (s > apart && s % apart === 0 && QUARTER % s === 0) {
          coarser = s;
          break;
        }
      }
      if (minutes % coarser !== 0) {
        // Its start off the coarser neighbour going on in, r sin(a), is at
        // least r a (1 - a*a/6).
        const angle = apart / 60 * Math.PI / 180;
        return spacing / (angle * (1 - angle * angle / 6));
      }
      apart = coarser;
    }
    return 0;
  }

  // A graticule line at whole minutes of arc: 41°N, 41°30′N, 0°, 87°05′W,
  // 180°; a longitude beyond 180 degrees is first brought back.
  function lineText(minutes, positive, negative) {
    const whole = Math.abs(minutes);
    let text = `${Math.floor(whole / 60)}°`;
    if (whole % 60 !== 0) text += `${String(whole % 60).padStart(2, "0")}′`;
    if (whole !== 0) text += minutes < 0 ? negative : positive;
    return text;
  }
  function latitudeLine(minutes) { return lineText(minutes, "N", "S"); }
  function longitudeLine(minutes) {
    const HALF_TURN = 180 * 60;
    while (minutes > HALF_TURN) minutes -= 2 * HALF_TURN;
    while (minutes < -HALF_TURN) minutes += 2 * HALF_TURN;
    if (minutes === HALF_TURN || minutes === -HALF_TURN) return "180°";
    return lineText(minutes, "E", "W");
  }

  // a + b as their rounded sum and its error: the two add up to a + b
  // exactly.
  function twoSum(a, b) {
    const sum = a + b;
    const bPart = sum - a;
    return [sum, (a - (sum - bPart)) + (b - bPart)];
  }
  // a * a as its rounded square and the error of that, exactly, as
  // two_square in map/label_layout.cc: Dekker's split into halves of 26
  // bits (for values far below overflow), whose products are exact.
  function twoSquare(a) {
    const square = a * a;
    const c = 134217729 * a;  // 2^27 + 1
    const high = c - (c - a);
    const low = a - high;
    return [square, low * low - (((square - high * high) - 2 * high * low))];
  }
  // The sign of the exact sum of the terms, as exact_sign in
  // map/label_layout.cc: Shewchuk's Grow-Expansion, the largest part last.
  function exactSign(terms) {
    let parts = [];
    for (const term of terms) {
      let carried = term;
      const kept = [];
      for (const part of parts) {
        const [sum, error] = twoSum(carried, part);
        carried = sum;
        if (error !== 0) kept.push(error);
      }
      if (carried !== 0) kept.push(carried);
      parts = kept;
    }
    if (parts.length === 0) return 0;
    const last = parts[parts.length - 1];
    return last < 0 ? -1 : last > 0 ? 1 : 0;
  }

  // Whether a point `across` and `down` from another lies nearer to it
  // than `distance`, in exact arithmetic, as nearer_than in
  // map/label_layout.h decides (Math.hypot and the C library's hypot each
  // may be a unit in the last place off, and not alike).
  function nearerThan(across, down, distance) {
    const square = distance * distance;
    const squares = across * across + down * down;
    if (squares < square * (1 - 1e-9)) return true;
    if (squares > square * (1 + 1e-9)) return false;
    const [acrossSquare, acrossError] = twoSquare(across);
    const [downSquare, downError] = twoSquare(down);
    const [distanceSquare, distanceError] = twoSquare(distance);
    return exactSign([acrossSquare, acrossError, downSquare, downError,
                      -distanceSquare, -distanceError]) < 0;
  }

  // The sign of across^2 + down^2 - (otherAcross^2 + otherDown^2) in exact
  // arithmetic, as compare_distances in map/label_layout.h: which of two
  // points lies nearer.
  function compareDistances(across, down, otherAcross, otherDown) {
    const squares = across * across + down * down;
    const others = otherAcross * otherAcross + otherDown * otherDown;
    if (squares < others * (1 - 1e-9)) return -1;
    if (squares > others * (1 + 1e-9)) return 1;
    const terms = [];
    for (const v of [across, down]) terms.push(...twoSquare(v));
    for (const v of [otherAcross, otherDown]) {
      const [square, error] = twoSquare(v);
      terms.push(-square, -error);
    }
    return exactSign(terms);
  }

  // A cluster's count as its mark writes it, a thousand and more in
  // thousands, and the font that fits it in the disc, as
  // cluster_count_text and cluster_font_size.
  function clusterCountText(count) {
    return count < 1000 ? String(count) : `${Math.floor(count / 1000)}k`;
  }
  function clusterFontSize(text) {
    return text.length <= 2 ? 7 : 5;
  }

  // The number of a thinning's cell: within a table of every cell (ids
  // null) the cell's place in it, else the number given to a cell that
  // holds points when they were counted, -1 for one that holds none. `key`
  // is the cell's place in the table of every cell where that is an exact
  // number, else a text.
  function cellId(ids, key) {
    if (ids === null) return key;
    const id = ids.get(key);
    return id === undefined ? -1 : id;
  }
  function cellKey(column, row, grid) {
    const place = (row - grid.top) * grid.columns + (column - grid.left);
    return grid.exact ? place : `${column} ${row}`;
  }

  // Thinning: for stations at these points (xs[i], ys[i]), in priority
  // order, whether each is drawn whole (1: no whole symbol before it within
  // `spacing`) or not (0); for each, how many stations lie in the cells of
  // `spacing` about its own, the crowd that makes a label wait for the
  // isolated; and for each not whole, the whole one it is counted with (the
  // nearest before it within the spacing, of two as near the earlier; -1
  // for a whole one). As thin_symbols does, in cells the spacing wide.
  function thinSymbols(xs, ys, spacing) {
    const count = xs.length;
    const whole = new Uint8Array(count);
    const crowd = new Int32Array(count);
    const lead = new Int32Array(count).fill(-1);
    if (count === 0) return { whole, crowd, lead };
    let left = Infinity;
    let right = -Infinity;
    let top = Infinity;
    let bottom = -Infinity;
    for (let i = 0; i < count; ++i) {
      const column = Math.floor(xs[i] / spacing);
      const row = Math.floor(ys[i] / spacing);
      left = Math.min(left, column);
      right = Math.max(right, column);
      top = Math.min(top, row);
      bottom = Math.max(bottom, row);
    }
    // The points' columns and rows and two more each way (a point moved by
    // the spacing may land a cell past the next where the move rounds): a
    // table of every cell where that takes no more than a few times the
    // room of the points, else numbers for the cells that hold points.
    const grid = { left: left - 2, top: top - 2, columns: right - left + 5, exact: true };
    const cells = grid.columns * (bottom - top + 5);
    grid.exact = cells <= Number.MAX_SAFE_INTEGER;
    const ids = cells <= 4 * count + 65536 ? null : new Map();
    const keys = new Array(count);
    for (let i = 0; i < count; ++i) {
      const key = cellKey(Math.floor(xs[i] / spacing), Math.floor(ys[i] / spacing), grid);
      keys[i] = key;
      if (ids !== null && !ids.has(key)) ids.set(key, ids.size);
    }
    const cellCount = ids === null ? cells : ids.size;
    const counts = new Int32Array(cellCount);
    for (let i = 0; i < count; ++i) ++counts[cellId(ids, keys[i])];
    // The whole points of each cell, a list a cell through `next`.
    const first = new Int32Array(cellCount).fill(-1);
    const next = new Int32Array(count);
    const columns = new Float64Array(3);
    const rows = new Float64Array(3);
    for (let i = 0; i < count; ++i) {
      const x = xs[i];
      const y = ys[i];
      // The cells of the point moved a cell each way: the 3 x 3 cells
      // about its own, but where a rounding makes a move land beside that.
      columns[0] = Math.floor((x - spacing) / spacing);
      columns[1] = Math.floor(x / spacing);
      columns[2] = Math.floor((x + spacing) / spacing);
      rows[0] = Math.floor((y - spacing) / spacing);
      rows[1] = Math.floor(y / spacing);
      rows[2] = Math.floor((y + spacing) / spacing);
      let near = 0;
      let nearest = -1;
      let nearestAcross = 0;
      let nearestDown = 0;
      for (let r = 0; r < 3; ++r) {
        for (let c = 0; c < 3; ++c) {
          const id = cellId(ids, cellKey(columns[c], rows[r], grid));
          if (id < 0) continue;
          near += counts[id];
          for (let other = first[id]; other >= 0; other = next[other]) {
            const across = xs[other] - x;
            const down = ys[other] - y;
            if (!(Math.abs(across) < spacing && Math.abs(down) < spacing &&
                  nearerThan(across, down, spacing))) continue;
            const nearer = nearest < 0 ? -1 : compareDistances(across, down, nearestAcross, nearestDown);
            if (nearer < 0 || (nearer === 0 && other < nearest)) {
              nearest = other;
              nearestAcross = across;
              nearestDown = down;
            }
          }
        }
      }
      crowd[i] = near;
      lead[i] = nearest;
      if (nearest < 0) {
        whole[i] = 1;
        const id = cellId(ids, keys[i]);
        next[i] = first[id];
        first[id] = i;
      }
    }
    return { whole, crowd, lead };
  }

  // Degree labels kept clear of the symbols, as clear_degree_labels in
  // map/label_layout.h: each label ({ box: [left, top, right, bottom],
  // across, down: the way along its line, away from the edge }) in turn at
  // the first of its places, its own, then `step` by `step` along its line,
  // `steps` at most, where its box lies inside `bounds`, overlaps no
  // obstacle and no other degree label (at its chosen place, or its own
  // while not yet moved). For each, the steps it moves, or -1 where no
  // place is clear and it stays at its own.
  function clearDegreeLabels(labels, obstacles, bounds, step, steps) {
    const placer = new LabelPlacer(obstacles, bounds, { pad: 0, height: 0, places: [] });
    const placed = labels.map((label) => label.box);
    return labels.map((label, i) => {
      for (let n = 0; n <= steps; ++n) {
        const dx = n * step * label.across;
        const dy = n * step * label.down;
        const own = label.box;
        const box = [own[0] + dx, own[1] + dy, own[2] + dx, own[3] + dy];
        if (box[0] < bounds[0] || box[1] < bounds[1] || box[2] > bounds[2] || box[3] > bounds[3]) break;
        if (!placer.free(box)) continue;
        if (placed.some((o, j) => j !== i && box[0] < o[2] && o[0] < box[2] && box[1] < o[3] && o[1] < box[3])) {
          continue;
        }
        placed[i] = box;
        return n;
      }
      return -1;
    });
  }

  // The marks under degree labels that found no clear place give way, as
  // give_way does: each mark ([x, y], its square `half` about it) that
  // meets one of `covered` is counted in the nearest mark that meets none,
  // of two as near the earlier in priority (`priority`: each mark's place
  // in it, else the marks' order). For each mark, the one it gives way to,
  // or -1. The clear marks are looked up in cells, ring by ring out from
  // the one that gives way, until no farther ring can hold a nearer one.
  function giveWay(marks, covered, half, priority = null) {
    const into = new Int32Array(marks.length).fill(-1);
    if (covered.length === 0) return into;
    const under = ([x, y]) => covered.some((b) =>
      b[0] < x + half && x - half < b[2] && b[1] < y + half && y - half < b[3]);
    // A cell's number; cells far off may share one, which only adds marks
    // to look at.
    const CELL = 32;
    const cellOf = (x, y) => Math.floor(x / CELL) * 65536 + Math.floor(y / CELL);
    const cells = new Map();
    const giving = [];
    let clearCount = 0;
    marks.forEach((m, i) => {
      if (under(m)) {
        giving.push(i);
        return;
      }
      ++clearCount;
      const key = cellOf(m[0], m[1]);
      const list = cells.get(key);
      if (list) list.push(i); else cells.set(key, [i]);
    });
    if (clearCount === 0) return into;
    const rank = (i) => (priority ? priority[i] : i);
    for (const i of giving) {
      const [x, y] = marks[i];
      const cx = Math.floor(x / CELL);
      const cy = Math.floor(y / CELL);
      let nearest = -1;
      const look = (gx, gy) => {
        for (const j of cells.get(gx * 65536 + gy) || []) {
          if (nearest >= 0) {
            const nearer = compareDistances(marks[j][0] - x, marks[j][1] - y,
                                            marks[nearest][0] - x, marks[nearest][1] - y);
            if (nearer > 0 || (nearer === 0 && rank(j) > rank(nearest))) continue;
          }
          nearest = j;
        }
      };
      for (let ring = 0; ; ++ring) {
        // The cells `ring` off its own, round its edge.
        for (let gx = cx - ring; gx <= cx + ring; ++gx) {
          look(gx, cy - ring);
          if (ring > 0) look(gx, cy + ring);
        }
        for (let gy = cy - ring + 1; gy <= cy + ring - 1; ++gy) {
          look(cx - ring, gy);
          look(cx + ring, gy);
        }
        // A mark beyond this ring lies `ring` cells off at least.
        if (nearest >= 0) {
          const dx = marks[nearest][0] - x;
          const dy = marks[nearest][1] - y;
          if (dx * dx + dy * dy < (ring * CELL) ** 2 * (1 - 1e-9)) break;
        }
      }
      into[i] = nearest;
    }
    return into;
  }

  // The box [left, top, right, bottom] a label takes at a place ([across,
  // down]: +1 right or below, -1 left or above, 0 centred) `reach` from its
  // station at x, y: `width` the text's advance, `pad` the room kept each
  // side of it, `height` the box's, one line's unless `high` is given.
  function labelBox(x, y, width, place, reach, shape, high = 0) {
    const wide = width + 2 * shape.pad;
    if (!(high > 0)) high = shape.height;
    const left = place[0] > 0 ? x + reach : place[0] < 0 ? x - reach - wide : x - wide / 2;
    const top = place[1] > 0 ? y + reach : place[1] < 0 ? y - reach - high : y - high / 2;
    return [left, top, left + wide, top + high];
  }

  // Labels served one by one, each at the first of the places
  // (shape.places) where its box lies within `bounds` ([left, top, right,
  // bottom]), overlaps no obstacle and no label placed before it, and lies
  // nearer its own station than any other of `stations` ([x, y]): none
  // within the box grown by the own one's distance from it. The boxes are
  // kept by the cells of a grid they touch, clamped to the bounds; whether
  // two boxes overlap never depends on the cells.
  class LabelPlacer {
    constructor(obstacles, bounds, shape, stations = []) {
      this.bounds = bounds;
      this.shape = shape;
      this.cell = 48;
      this.columns = Math.max(1, Math.floor((bounds[2] - bounds[0]) / this.cell) + 1);
      this.rows = Math.max(1, Math.floor((bounds[3] - bounds[1]) / this.cell) + 1);
      this.cells = new Map();
      for (const box of obstacles) this.take(box);
      this.stationCells = new Map();
      for (const [x, y] of stations) this.take([x, y, x, y], this.stationCells);
    }

    span(from, to, origin, last) {
      const at = (v) => Math.min(last, Math.max(0, Math.floor((v - origin) / this.cell))) || 0;
      return [at(from), at(to)];
    }

    each(box, visit) {
      const [x0, x1] = this.span(box[0], box[2], this.bounds[0], this.columns - 1);
      const [y0, y1] = this.span(box[1], box[3], this.bounds[1], this.rows - 1);
      for (let gy = y0; gy <= y1; ++gy) {
        for (let gx = x0; gx <= x1; ++gx) {
          if (visit(gy * this.columns + gx) === false) return false;
        }
      }
      return true;
    }

    take(box, cells = this.cells) {
      this.each(box, (key) => {
        const list = cells.get(key);
        if (list) list.push(box); else cells.set(key, [box]);
      });
    }

    // Whether `hit` says no of every box in `cells` that overlaps this one
    // (and of some near it).
    noneHit(box, cells, hit) {
      return this.each(box, (key) => {
        const list = cells.get(key);
        if (!list) return true;
        for (const o of list) if (hit(o)) return false;
        return true;
      });
    }

    free(box) {
      return this.noneHit(box, this.cells,
                          (o) => box[0] < o[2] && o[0] < box[2] && box[1] < o[3] && o[1] < box[3]);
    }

    // The index of the place taken for a label of this width (and height,
    // where not one line's) at x, y, its box `reach` from the station, or
    // -1 where none is free. `nearest` false: the label may lie nearer
    // another station (the chosen one's, which its ring marks).
    place(x, y, width, reach, height = 0, nearest = true) {
      const places = this.shape.places;
      const bounds = this.bounds;
      for (let p = 0; p < places.length; ++p) {
        const box = labelBox(x, y, width, places[p], reach, this.shape, height);
        if (box[0] < bounds[0] || box[1] < bounds[1] || box[2] > bounds[2] || box[3] > bounds[3]) {
          continue;
        }
        if (!this.free(box)) continue;
        // No other station nearer the box than its own, in exact
        // arithmetic; any such lies within the box grown by the own one's
        // distance.
        const across = Math.max(box[0] - x, 0, x - box[2]);
        const down = Math.max(box[1] - y, 0, y - box[3]);
        const own = Math.sqrt(across * across + down * down);
        const near = [box[0] - own, box[1] - own, box[2] + own, box[3] + own];
        if (nearest && !this.noneHit(near, this.stationCells, (o) => {
          if (o[0] === x && o[1] === y) return false;
          return nearerThan(Math.max(box[0] - o[0], 0, o[0] - box[2]),
                            Math.max(box[1] - o[1], 0, o[1] - box[3]), own);
        })) continue;
        this.take(box);
        return p;
      }
      return -1;
    }
  }

  // For each spot ([x, y, width, height, short width]; width 0: no label;
  // height 0 or none: one line; the short label, the ident alone, tried
  // where the whole finds no place), the index of its place, the count of
  // places more for the short label, or -1 for none, as place_labels gives
  // them.
  function placeLabels(spots, obstacles, bounds, shape, reach) {
    const placer = new LabelPlacer(obstacles, bounds, shape, spots);
    return spots.map(([x, y, width, height, shortWidth]) => {
      if (!(width > 0)) return -1;
      const p = placer.place(x, y, width, reach, height || 0);
      if (p >= 0 || !(shortWidth > 0)) return p;
      const q = placer.place(x, y, shortWidth, reach);
      return q < 0 ? -1 : shape.places.length + q;
    });
  }

  return Object.freeze({
    recordLatitude, recordLongitude, MERCATOR_LIMIT, mercatorY, makeView, viewLongitude, mapX,
    turnedX, mapY, longitudeAt, latitudeAt, milesPerPixel, stationPoint, graticuleStep,
    projectionOf, viewPoint, positionAt, polePoint, parallelRadius, northTurn, latitudeAtRadius,
    graticuleLines, meridianStart, latitudeLine, longitudeLine, nearerThan, compareDistances, thinSymbols,
    clusterCountText, clusterFontSize, labelBox, LabelPlacer, placeLabels, clearDegreeLabels,
    giveWay,
  });
})();
if (typeof module === "object") module.exports = mapLayout;
