// The navaid map page of zendril-export: drag to pan; wheel, pinch, the
// buttons and + and - to zoom about the pointer; a search by ident, name
// or frequency (the card of the stations under the pointer is
// station_card.js's, the table station_table.js's, the panel and route
// station_panel.js's). The chart is drawn on a canvas from the SVG map the page
// holds (its land and symbols), the stations of its data block and the layout
// rules the writer puts on the viewport; labels and degrees lie over it.
// Where things go is mapLayout's (map_layout.js, the script before this
// one): this script wires it to the screen.
"use strict";
(function () {
  const SVG_NS = "http://www.w3.org/2000/svg";
  // The deepest zoom of the world's map: on any map, the view spans at
  // least as many miles as it does there (360/256 degrees of longitude at
  // the equator), a small box no deeper than the world.
  const MOST_ZOOM = 256;
  const CHOSEN_ZOOM = 8;          // at least this close on a chosen station, of the map's width
  const BUTTON_ZOOM = 2;
  const KEY_PAN = 0.2;            // of the view, for an arrow key
  const MOST_MATCHES = 30;
  const SETTLE_MS = 120;          // labels are placed once the view rests this long
  const LEVELS_PER_DOUBLING = 4;  // thinning is worked out at these steps of zoom
  const HIT = 7;                  // pointer distance that reaches a symbol
  const TOUCH_HIT = 16;           // and a finger's
  const KIND_WORDS = { "VOR": "VOR", "VOR-ILS": "VOR with ILS", "NDB": "NDB" };
  const KIND_SYMBOL = { "VOR": "vor", "VOR-ILS": "ils", "NDB": "ndb" };
  // VORs above NDBs: drawn later, thinned and labelled first.
  const KIND_RANK = { "VOR-ILS": 0, "VOR": 0, "NDB": 1 };

  const viewport = document.getElementById("viewport");
  const rules = viewport.dataset;
  const LABEL_FONT = Number(rules.labelFont);
  const LABEL_GAP = Number(rules.labelGap);
  const LABEL_PAD = Number(rules.labelPad);
  const LABEL_PLACES = rules.labelPlaces.split(";").map((p) => p.split(" ").map(Number));
  // Labels say more as the chart's scale grows, at the SVG's scales: the
  // ident; the ident and frequency; a station box.
  const FREQUENCY_LABEL_MILES = Number(rules.frequencyLabelMiles);  // a pixel, at most
  const BOX_LABEL_MILES = Number(rules.boxLabelMiles);
  const BOX_PAD = Number(rules.boxPad);
  const [MORSE_DOT, MORSE_DASH, MORSE_GAP, MORSE_LETTER_GAP, MORSE_LINE] =
    rules.morse.split(" ").map(Number);
  const ROSE_RADIUS = Number(rules.roseRadius);
  const MOST_ROSES = Number(rules.mostRoses);
  const [ROSE_COLOUR, ROSE_NORTH_COLOUR] = rules.roseColours.split(" ");
  const SYMBOL_HALF = Number(rules.symbolHalf);
  const SYMBOL_SPACING = Number(rules.symbolSpacing);
  const CLUSTER_RADIUS = Number(rules.clusterRadius);
  const CLUSTER_LINE = Number(rules.clusterLine);
  const CLUSTER_BASELINE = Number(rules.clusterBaseline);
  const STEPS = rules.graticuleSteps.split(" ").map(Number);  // minutes
  const MOST_LINES = Number(rules.mostLines);
  const MERIDIAN_SPACING = Number(rules.meridianSpacing);  // screen pixels
  const DEGREE_FONT = Number(rules.degreeFont);
  const DEGREE_CLEAR = Number(rules.degreeClear);
  const DEGREE_SLIDE_STEP = Number(rules.degreeSlideStep);
  const DEGREE_SLIDE_STEPS = Number(rules.degreeSlideSteps);
  // The chart's colours: the writer's by day; night.js gives the night's,
  // and the inks the symbols' colours take at night (each day colour's).
  const palette = { sea: rules.sea, land: rules.land, coast: rules.coast, border: rules.border,
                    outside: "#d6d6d2", graticule: "rgba(0, 0, 0, 0.16)", edge: "#555",
                    rose: ROSE_COLOUR, roseNorth: ROSE_NORTH_COLOUR, ink: {} };
  function ink(colour) { return palette.ink[colour] || colour; }

  const map = document.getElementById("map");
  const chart = document.getElementById("chart");
  const context = chart.getContext("2d", { alpha: false });
  const overlay = document.getElementById("overlay");
  const labels = document.getElementById("labels");
  const degreeLabels = document.getElementById("degrees");
  const routeLabels = document.getElementById("route-labels");
  const ring = document.getElementById("chosen");
  const legend = document.getElementById("legend");
  const readout = document.getElementById("readout");
  const pointerPosition = document.getElementById("pointer-position");
  const scaleLine = document.getElementById("scale-line");
  const scaleText = document.getElementById("scale-text");
  const card = document.getElementById("card");
  const search = document.getElementById("search");
  const matchList = document.getElementById("matches");
  const status = document.getElementById("status");

  const WIDTH = map.viewBox.baseVal.width;
  const HEIGHT = map.viewBox.baseVal.height;
  const SOUTH = Number(map.dataset.south);
  const NORTH = Number(map.dataset.north);
  const WEST = Number(map.dataset.west);
  // Degrees from west to east: 360 for the world, a view across the 180th
  // meridian has its east below its west.
  const EAST = Number(map.dataset.east);
  const VIEW = mapLayout.makeView(SOUTH, NORTH, WEST, EAST, WIDTH, HEIGHT);
  const LONGITUDE_SPAN = VIEW.east - VIEW.west;
  // A box near a pole is drawn polar stereographic: its meridians run
  // straight from the pole, its parallels are circles round it, and it
  // pans within its plane.
  const POLAR = VIEW.projection !== "mercator";
  // The world's page goes on round the globe: where the view reaches past
  // an edge, the map is drawn again a turn (the map's width) to the east
  // or the west, its stations, land and labels with it.
  const WRAPS = !POLAR && LONGITUDE_SPAN >= 360;
  // A label's box: its height the font's, once measured.
  const LABEL_SHAPE = { pad: LABEL_PAD, height: 0, places: LABEL_PLACES };

  function pathOf(id) {
    const el = document.getElementById(id);
    return el ? new Path2D(el.getAttribute("d") || "") : null;
  }
  // The outlines for the whole view, and finer ones in pixels FINE_SCALE
  // times smaller: for a wide view the 1:50m ones, drawn once the view is
  // narrow; for a narrow box the 1:10m land, drawn once the view is close.
  const FINE_SCALE = Number(rules.fineScale);
  const NARROW_VIEW = Number(rules.narrowView);
  const CLOSE_VIEW = Number(rules.closeView);
  const outlines = { scale: 1, land: pathOf("land"), lakes: pathOf("lakes"), borders: pathOf("borders") };
  const fineOutlines = document.getElementById("land-fine") ?
    { scale: FINE_SCALE, land: pathOf("land-fine"), lakes: pathOf("lakes-fine"), borders: pathOf("borders-fine") } : null;
  const MIDDLE_COS = Math.cos((SOUTH + NORTH) / 2 * Math.PI / 180);
  // Degrees across the whole map at its middle, as the writer chose its
  // outlines by.
  const MAP_ACROSS = POLAR ?
    mapLayout.milesPerPixel(VIEW, mapLayout.positionAt(VIEW, WIDTH / 2, HEIGHT / 2).latitude) * WIDTH / 60 :
    LONGITUDE_SPAN * MIDDLE_COS;
  const FINE_BELOW = MAP_ACROSS < NARROW_VIEW ? CLOSE_VIEW : NARROW_VIEW;

  // With --against the legend counts each change in the colour its
  // stations are ringed with; a station of several takes the first here.
  const CHANGE_ORDER = ["gone", "moved", "retuned", "renamed"];
  const CHANGE_COLOURS = {};
  for (const el of legend.querySelectorAll("[data-legend^='today-']"))
    CHANGE_COLOURS[el.dataset.legend.slice("today-".length)] = el.dataset.colour;

  // The stations, from the page's data block: a column of texts for each
  // field (null where a station has none), under the names of the SVG's
  // data attributes; each placed from its degrees as the SVG writer
  // places it.
  const columns = JSON.parse(document.getElementById("stations").textContent);
  const STATION_COLUMNS = ["ident", "kind", "name", "frequency", "latitude", "longitude", "channel",
                           "offset", "variation", "position", "today", "today-name", "today-frequency",
                           "today-position", "moved"]
    .map((name) => columns[name] || []);
  const [IDENTS, KINDS, NAMES, FREQUENCIES, LATITUDES, LONGITUDES, CHANNELS, OFFSETS, VARIATIONS,
         POSITIONS, TODAYS, TODAY_NAMES, TODAY_FREQUENCIES, TODAY_POSITIONS, MOVES] =
    STATION_COLUMNS.map((column) => (i) => (column[i] === null ? undefined : column[i]));
  const stations = [];
  for (let i = 0; i < (columns.ident || []).length; ++i) {
    const latitude = LATITUDES(i);
    const longitude = LONGITUDES(i);
    const place = mapLayout.stationPoint(VIEW, latitude, longitude);
    const station = {
      index: i, ident: IDENTS(i) || "", kind: KINDS(i) || "",
      x: place.x, y: place.y,
      name: NAMES(i) || "", frequency: FREQUENCIES(i) || "",
      latitude: Number(latitude), longitude: Number(longitude),
      channel: CHANNELS(i), offset: OFFSETS(i), variation: VARIATIONS(i), labelWidth: -1,
      // With --against: what changed, and today's station.
      today: TODAYS(i), todayName: TODAY_NAMES(i) || "", todayFrequency: TODAY_FREQUENCIES(i) || "",
      todayPosition: TODAY_POSITIONS(i) || "", moved: MOVES(i) || "", change: null, hidden: false,
    };
    if (station.today) {
      const words = station.today.split(" ");
      station.change = CHANGE_ORDER.find((c) => words.includes(c)) || null;
    }
    const position = (POSITIONS(i) || "").split(" ");
    station.latitudeText = position[0] || "";
    station.longitudeText = position[1] || "";
    station.identKey = station.ident.toLowerCase();
    station.nameKey = station.name.toLowerCase();
    station.frequencyKey = station.frequency.split(" ")[0];
    station.rank = KIND_RANK[station.kind] === undefined ? 1 : KIND_RANK[station.kind];
    stations.push(station);
  }
  // VORs first, then NDBs, each in the order of the file.
  const byPriority = stations.slice().sort((a, b) => a.rank - b.rank || a.index - b.index);
  byPriority.forEach((st, i) => { st.priority = i; });
  const priorityXs = Float64Array.from(byPriority, (st) => st.x);
  const priorityYs = Float64Array.from(byPriority, (st) => st.y);

  // Each symbol drawn once from the SVG's own shapes into a small canvas.
  const ratio = window.devicePixelRatio || 1;
  const SPRITE_HALF = 12;
  function sprite(id) {
    const canvas = document.createElement("canvas");
    canvas.width = canvas.height = Math.ceil(2 * SPRITE_HALF * ratio);
    const c = canvas.getContext("2d");
    c.setTransform(ratio, 0, 0, ratio, SPRITE_HALF * ratio, SPRITE_HALF * ratio);
    const shape = document.getElementById(id);
    for (const part of shape ? shape.children : []) {
      const path = new Path2D();
      if (part.localName === "circle") {
        path.arc(0, 0, Number(part.getAttribute("r")), 0, 2 * Math.PI);
      } else if (part.localName === "path") {
        path.addPath(new Path2D(part.getAttribute("d")));
      } else {
        continue;
      }
      const fill = part.getAttribute("fill") || "#000";
      const fillOpacity = Number(part.getAttribute("fill-opacity") || 1);
      if (fill !== "none" && fillOpacity > 0) {
        c.globalAlpha = fillOpacity;
        c.fillStyle = ink(fill);
        c.fill(path);
      }
      const stroke = part.getAttribute("stroke");
      if (stroke && stroke !== "none") {
        c.globalAlpha = 1;
        c.strokeStyle = ink(stroke);
        c.lineWidth = Number(part.getAttribute("stroke-width") || 1);
        const dashes = part.getAttribute("stroke-dasharray");
        c.setLineDash(dashes ? dashes.split(/[ ,]+/).map(Number) : []);
        c.stroke(path);
      }
    }
    return canvas;
  }
  const sprites = {};
  const SYMBOL_COLOURS = {};  // by day
  for (const kind of Object.keys(KIND_SYMBOL)) {
    const dot = document.querySelector(`#${KIND_SYMBOL[kind]} [data-dot]`);
    SYMBOL_COLOURS[kind] = (dot && dot.getAttribute("fill")) || "#000";
  }
  // The symbols and clusters' marks drawn anew in the scheme's inks once
  // it changes.
  let spritesInk = null;
  function inkSymbols() {
    if (spritesInk === palette.ink) return;
    spritesInk = palette.ink;
    for (const kind of Object.keys(KIND_SYMBOL)) sprites[kind] = sprite(KIND_SYMBOL[kind]);
    clusterSprites.clear();
    for (const level of levels.values()) for (const cluster of level.clusters) cluster.sprite = null;
  }

  // A cluster's mark, as the SVG draws it: a white disc edged in its kind's
  // colour (dotted for NDBs), its count in it; drawn once for each kind and
  // count.
  const clusterSprites = new Map();
  const clusterLegend = legend.querySelector("[data-legend='cluster']");
  function clusterSprite(kind, text, members) {
    // Both VORs and NDBs: the upper half of the edge in its own kind's
    // colour, the lower in the other's.
    const ndb = kind === "NDB";
    const mixed = members.some((m) => (m.kind === "NDB") !== ndb);
    const key = `${kind} ${text} ${mixed}`;
    let found = clusterSprites.get(key);
    if (found) return found;
    found = document.createElement("canvas");
    found.width = found.height = Math.ceil(2 * SPRITE_HALF * ratio);
    const c = found.getContext("2d");
    c.setTransform(ratio, 0, 0, ratio, SPRITE_HALF * ratio, SPRITE_HALF * ratio);
    const r = CLUSTER_RADIUS - CLUSTER_LINE / 2;
    c.beginPath();
    c.arc(0, 0, r, 0, 2 * Math.PI);
    c.fillStyle = ink("#fff");
    c.fill();
    c.lineWidth = CLUSTER_LINE;
    const edge = (edgeKind, from, to) => {
      c.beginPath();
      c.arc(0, 0, r, from, to);
      c.strokeStyle = ink(SYMBOL_COLOURS[edgeKind] || SYMBOL_COLOURS.VOR);
      c.setLineDash(edgeKind === "NDB" ? [1.4, 1] : []);
      c.stroke();
    };
    if (mixed) {
      edge(kind, Math.PI, 2 * Math.PI);
      edge(ndb ? "VOR" : "NDB", 0, Math.PI);
    } else {
      edge(kind, 0, 2 * Math.PI);
    }
    const size = mapLayout.clusterFontSize(text);
    c.font = `bold ${size}px ${getComputedStyle(labels).fontFamily}`;
    c.textAlign = "center";
    c.fillStyle = ink("#1e1e1e");
    c.fillText(text, 0, size * CLUSTER_BASELINE);
    clusterSprites.set(key, found);
    return found;
  }

  // The part of the map in view, in the map's own pixels; its height
  // follows the canvas.
  const view = { x: 0, y: 0, w: WIDTH, h: HEIGHT };
  let screen = { width: 1, height: 1 };
  let chosen = null;
  const hooks = { picked: null, chosen: [], key: null, pointer: null, drawn: [], found: null, card: null };

  // The least width of the view, in map pixels: a map's miles a pixel
  // where its projection is true to scale, the equator's or the pole's.
  function leastWidth() {
    const reference = VIEW.projection === "south" ? -90 : VIEW.projection === "north" ? 90 : 0;
    return 360 / MOST_ZOOM * 60 / mapLayout.milesPerPixel(VIEW, reference);
  }
  function fitWidth() {
    return Math.max(WIDTH, HEIGHT * screen.width / screen.height);
  }
  // Screen pixels per map pixel.
  function zoom() { return screen.width / view.w; }

  const printing = window.matchMedia("print");
  function measureScreen() {
    // Laid out for paper the chart keeps the screen's pixels, scaled.
    if (printing.matches) return;
    const width = Math.max(1, viewport.clientWidth);
    const height = Math.max(1, viewport.clientHeight);
    if (width === screen.width && height === screen.height) return;
    screen = { width, height };
    chart.width = Math.round(width * ratio);
    chart.height = Math.round(height * ratio);
    chart.style.width = `${width}px`;
    chart.style.height = `${height}px`;
    overlay.setAttribute("width", width);
    overlay.setAttribute("height", height);
    // Printed, the chart and its overlay are scaled to the paper together.
    overlay.setAttribute("viewBox", `0 0 ${width} ${height}`);
    viewport.style.setProperty("--chart-ratio", String(width / height));
    knownRect = null;
    footBoxes = null;
  }

  // Moves the view at once; the chart follows at the next frame, however
  // many events come before it.
  function setView(x, y, w) {
    // The centre asked for, kept where the width is held to its limits.
    const askedX = x + w / 2;
    const askedY = y + w * screen.height / screen.width / 2;
    w = Math.min(fitWidth(), Math.max(leastWidth(), w));
    const h = w * screen.height / screen.width;
    // The centre stays on the map, so any station can be brought to it.
    const cx = WRAPS ? askedX : Math.min(WIDTH, Math.max(0, askedX));
    const cy = Math.min(HEIGHT, Math.max(0, askedY));
    view.x = cx - w / 2;
    view.y = cy - h / 2;
    view.w = w;
    view.h = h;
    requestFrame();
  }

  let framePending = false;
  function requestFrame() {
    if (framePending) return;
    framePending = true;
    requestAnimationFrame(drawView);
  }

  // Thinning: at each level of zoom a station gets its symbol when no
  // symbol of a station before it in priority lies within the spacing;
  // the rest are counted with the nearest such, which then stands for them
  // all as a cluster: a disc with their count. Worked out once a level,
  // for the whole map.
  const levels = new Map();
  // The level at or below the zoom, so that on the screen symbols keep
  // the spacing apart at least, and a cluster's mark clear of them.
  function levelOf(k) { return Math.floor(Math.log2(k) * LEVELS_PER_DOUBLING + 1e-9); }
  function levelZoom(level) { return 2 ** (level / LEVELS_PER_DOUBLING); }
  function thinning(k) {
    const level = levelOf(k);
    let found = levels.get(level);
    if (found) return found;
    const spacing = SYMBOL_SPACING / 2 ** (level / LEVELS_PER_DOUBLING);
    // "Changed only" thins the stations it shows alone.
    const shown = byPriority.some((st) => st.hidden) ? byPriority.filter((st) => !st.hidden) : byPriority;
    const thinned = shown === byPriority ? mapLayout.thinSymbols(priorityXs, priorityYs, spacing)
      : mapLayout.thinSymbols(Float64Array.from(shown, (st) => st.x), Float64Array.from(shown, (st) => st.y), spacing);
    const symbols = [];
    const clusters = [];
    const counted = new Uint8Array(stations.length);  // 1: of a cluster
    const full = new Uint8Array(stations.length);
    const crowd = new Int32Array(stations.length);
    // Each cluster's stations, its whole one first, by priority.
    const members = new Map();
    shown.forEach((st, p) => {
      const lead = thinned.lead[p];
      if (lead < 0) return;
      const list = members.get(lead);
      if (list) list.push(st); else members.set(lead, [shown[lead], st]);
    });
    shown.forEach((st, p) => {
      crowd[st.index] = thinned.crowd[p];
      full[st.index] = thinned.whole[p];
      if (!thinned.whole[p]) return;
      const list = members.get(p);
      if (!list) {
        symbols.push(st);
        return;
      }
      clusters.push({ st, members: list, text: mapLayout.clusterCountText(list.length) });
      for (const m of list) counted[m.index] = 1;
    });
    // NDBs drawn first, VORs over them; the clusters' marks over the symbols.
    symbols.reverse();
    clusters.reverse();
    // Labels: VORs before NDBs, the isolated before the crowded (a cluster
    // says its count and takes none); sorted only once the labels are
    // placed, not at each level a zoom passes.
    let labelOrder = null;
    found = {
      symbols, clusters, counted, full,
      get labelOrder() {
        labelOrder = labelOrder || symbols.slice().sort((a, b) =>
          a.rank - b.rank || crowd[a.index] - crowd[b.index] || a.index - b.index);
        return labelOrder;
      },
    };
    levels.set(level, found);
    return found;
  }

  // A new level's thinning takes 10 to 30 ms at 50,000 stations, more
  // than a frame has: the levels either side of the one in view are worked
  // out ahead, one in each idle moment long enough for it, and a frame at a
  // level not yet worked out draws the nearest one that is, until its own
  // is ready (it comes first, once the page has a moment, and is drawn
  // then). Labels are placed at the level's own.
  const LEVELS_AHEAD = 3;
  // The idle moment a level waits for: as long as the longest level took,
  // or at most nearly the longest a browser gives (50 ms, when nothing
  // else is to be done).
  const IDLE_MOST = 45;
  let drawnLevel = null;
  let aheadPending = false;
  let thinningCost = 0;    // ms the longest level took
  function thinningToDraw(k) {
    const level = levelOf(k);
    let nearest = levels.has(level) ? level : null;
    for (const known of levels.keys()) {
      if (nearest === null || Math.abs(known - level) < Math.abs(nearest - level)) nearest = known;
    }
    // None yet, at the start: worked out now.
    drawnLevel = nearest === null ? level : nearest;
    thinAhead();
    return thinning(levelZoom(drawnLevel));
  }
  const whenIdle = window.requestIdleCallback || ((work) => setTimeout(() => work(null), 1));
  function thinAhead() {
    if (aheadPending) return;
    aheadPending = true;
    whenIdle((deadline) => {
      aheadPending = false;
      const level = levelOf(zoom());
      const least = levelOf(screen.width / fitWidth());
      const most = levelOf(screen.width / leastWidth());
      // The view's own first, then the nearer before the farther.
      let next = null;
      for (let d = 0; d <= LEVELS_AHEAD && next === null; ++d) {
        for (const near of d === 0 ? [level] : [level + d, level - d]) {
          if (next === null && !levels.has(near) && near >= least && near <= most) next = near;
        }
      }
      if (next === null) return;
      // Not in what is left of a busy frame (a drag, a pinch): in a pause.
      if (deadline && deadline.timeRemaining() < Math.min(thinningCost, IDLE_MOST)) {
        thinAhead();
        return;
      }
      const start = performance.now();
      thinning(levelZoom(next));
      thinningCost = Math.max(thinningCost, performance.now() - start);
      if (next === level && drawnLevel !== level) requestFrame();
      thinAhead();
    });
  }

  // The turns, in map pixels, at which the map lies in view (within
  // `margin`): 0 alone but on the world's page.
  function turnsInView(margin) {
    if (!WRAPS) return [0];
    const turns = [];
    const last = Math.floor((view.x + view.w + margin) / WIDTH);
    for (let n = Math.floor((view.x - margin) / WIDTH); n <= last; ++n) turns.push(n * WIDTH);
    return turns;
  }
  // The turn that brings a station nearest the middle of the view.
  function nearestTurn(st) {
    return WRAPS ? Math.round((view.x + view.w / 2 - st.x) / WIDTH) * WIDTH : 0;
  }
  function inView(st, margin, turn = 0) {
    const x = st.x + turn;
    return !st.hidden && x >= view.x - margin && x <= view.x + view.w + margin &&
           st.y >= view.y - margin && st.y <= view.y + view.h + margin;
  }
  // A longitude of the map's pixels as the globe has it, west of 180
  // degrees and not west of -180 (on the world's page, whichever turn).
  function realLongitude(x) {
    let longitude = mapLayout.longitudeAt(VIEW, x);
    while (longitude > 180) longitude -= 360;
    while (WRAPS && longitude < -180) longitude += 360;
    return longitude;
  }

  let drawnSymbols = [];    // [station, screen x, screen y, full, a cluster's stations or null]
  let pinned = [];          // stations drawn whole wherever they are counted
  let hitGrid = null;
  let labelledAt = null;    // the view the labels were placed in
  let settleTimer = 0;

  function drawView() {
    framePending = false;
    measureScreen();
    const k = zoom();
    const c = context;
    c.setTransform(ratio, 0, 0, ratio, 0, 0);
    c.fillStyle = palette.outside;
    c.fillRect(0, 0, screen.width, screen.height);

    // The map: sea, land, lakes, borders and graticule in map pixels.
    c.save();
    c.setTransform(ratio * k, 0, 0, ratio * k, -view.x * k * ratio, -view.y * k * ratio);
    const across = view.w / WIDTH * MAP_ACROSS;
    const shown = fineOutlines && across < FINE_BELOW ? fineOutlines : outlines;
    for (const turn of turnsInView(0)) {
      c.save();
      c.translate(turn, 0);
      c.beginPath();
      c.rect(0, 0, WIDTH, HEIGHT);
      c.clip();
      c.fillStyle = palette.sea;
      c.fillRect(0, 0, WIDTH, HEIGHT);
      c.lineJoin = "round";
      // Land, and lakes on it, filled and edged with the coast's line; the
      // countries' borders.
      c.save();
      c.scale(1 / shown.scale, 1 / shown.scale);
      const unit = shown.scale / k;
      for (const [area, colour] of [[shown.land, palette.land], [shown.lakes, palette.sea]]) {
        if (!area) continue;
        c.fillStyle = colour;
        c.fill(area, "evenodd");
        c.strokeStyle = palette.coast;
        c.lineWidth = 0.6 * unit;
        c.stroke(area);
      }
      if (shown.borders) {
        c.strokeStyle = palette.border;
        c.lineWidth = 0.9 * unit;
        c.setLineDash([4 * unit, 2 * unit]);
        c.stroke(shown.borders);
        c.setLineDash([]);
      }
      c.restore();
      c.restore();
    }
    viewport.dataset.outlines = shown === outlines ? "view" : "finest";
    const lines = graticule();
    c.beginPath();
    if (WRAPS) c.rect(view.x, 0, view.w, HEIGHT);
    else c.rect(0, 0, WIDTH, HEIGHT);
    c.clip();
    c.strokeStyle = palette.graticule;
    c.lineWidth = 0.6 / k;
    c.stroke(lines.path);
    c.restore();
    c.strokeStyle = palette.edge;
    c.lineWidth = 1;
    if (WRAPS) {
      // Round the globe the map has no east or west edge.
      c.strokeRect(-1, (0 - view.y) * k + 0.5, screen.width + 2, HEIGHT * k - 1);
    } else {
      c.strokeRect((0 - view.x) * k + 0.5, (0 - view.y) * k + 0.5, WIDTH * k - 1, HEIGHT * k - 1);
    }

    // The stations: symbols, and clusters' marks over them.
    const thin = thinningToDraw(k);
    drawnSymbols = [];
    hitGrid = null;
    inkSymbols();
    c.setTransform(1, 0, 0, 1, 0, 0);
    drawRoses(thin, k);
    const half = SPRITE_HALF * ratio;
    const margin = SPRITE_HALF / k;
    // Where the marks go: the symbols, then the clusters', each drawn where
    // any of its stations lies in view (the spacing from it at most).
    let marks = [];
    for (const turn of turnsInView(margin)) {
      for (const st of thin.symbols) {
        if (st === chosen || !inView(st, margin, turn)) continue;
        marks.push([st, (st.x + turn - view.x) * k, (st.y - view.y) * k, true, null]);
      }
    }
    const reach = margin + SYMBOL_SPACING / k;
    for (const turn of turnsInView(reach)) {
      for (const cluster of thin.clusters) {
        const st = cluster.st;
        if (!inView(st, reach, turn)) continue;
        if (!cluster.sprite) cluster.sprite = clusterSprite(st.kind, cluster.text, cluster.members);
        marks.push([st, (st.x + turn - view.x) * k, (st.y - view.y) * k, true, cluster.members, cluster.text,
                    cluster.sprite]);
      }
    }
    // The route's stations whole over their clusters, as the chosen one.
    const fixed = [];
    for (const st of pinned) {
      if (st === chosen || thin.full[st.index] && !thin.counted[st.index]) continue;
      for (const turn of turnsInView(margin)) {
        if (inView(st, margin, turn)) fixed.push([st, (st.x + turn - view.x) * k, (st.y - view.y) * k, true, null]);
      }
    }
    if (chosen) {
      fixed.push([chosen, (chosen.x + nearestTurn(chosen) - view.x) * k, (chosen.y - view.y) * k, true, null]);
    }
    // The degree labels clear of them, some marks giving way where one
    // finds no place.
    marks = placeDegrees(lines, marks, fixed);
    // The symbols, then the clusters' marks over them.
    const clustered = [];
    for (let i = 0; i < marks.length; ++i) {
      const m = marks[i];
      if (m[4]) {
        clustered.push(m);
        continue;
      }
      c.drawImage(sprites[m[0].kind] || sprites.VOR, Math.round(m[1] * ratio - half), Math.round(m[2] * ratio - half));
      drawnSymbols.push(m);
    }
    for (let i = 0; i < clustered.length; ++i) {
      const m = clustered[i];
      c.drawImage(m[6] || clusterSprite(m[0].kind, m[5], m[4]), Math.round(m[1] * ratio - half),
                  Math.round(m[2] * ratio - half));
      drawnSymbols.push(m);
    }
    const noClusters = !drawnSymbols.some((d) => d[4]);
    if (clusterLegend && clusterLegend.hidden !== noClusters) {
      clusterLegend.hidden = noClusters;
      footBoxes = null;
    }
    for (const [st, sx, sy] of fixed) {
      if (st === chosen) continue;
      c.drawImage(sprites[st.kind] || sprites.VOR, Math.round(sx * ratio - half), Math.round(sy * ratio - half));
      drawnSymbols.push([st, sx, sy, true, null]);
    }
    // What changed since the file, as a ring of its colour; round a
    // cluster, of the first of its stations that changed.
    c.lineWidth = 2 * ratio;
    for (const [st, sx, sy, full, members] of drawnSymbols) {
      const changed = members ? members.find((m) => m.change) : st.change ? st : null;
      if (!changed) continue;
      c.strokeStyle = CHANGE_COLOURS[changed.change];
      c.beginPath();
      c.arc(sx * ratio, sy * ratio, (full ? SPRITE_HALF - 3 : 3) * ratio, 0, 2 * Math.PI);
      c.stroke();
    }
    if (chosen) {
      const [, sx, sy] = fixed[fixed.length - 1];
      c.drawImage(sprites[chosen.kind] || sprites.VOR, Math.round(sx * ratio - half), Math.round(sy * ratio - half));
      drawnSymbols.push([chosen, sx, sy, true, null]);
      ring.setAttribute("cx", sx);
      ring.setAttribute("cy", sy);
      ring.removeAttribute("display");
    } else {
      ring.setAttribute("display", "none");
    }

    drawScale(k);
    // Labels keep their places through a pan and are placed anew once the
    // view rests; through a zoom they wait for that.
    if (labelledAt && labelledAt.w === view.w) {
      labels.setAttribute("transform", `translate(${(labelledAt.x - view.x) * k} ${(labelledAt.y - view.y) * k})`);
    } else {
      labels.setAttribute("display", "none");
    }
    viewport.dataset.settled = "false";
    clearTimeout(settleTimer);
    settleTimer = setTimeout(placeLabels, SETTLE_MS);
    for (const drawn of hooks.drawn) drawn();
    if (performance.getEntriesByName("map-drawn").length === 0) performance.mark("map-drawn");
  }

  // Close in, as the SVG at its scale: a compass rose round each VOR drawn
  // whole, turned by its variation, VORs first and kept two radii apart;
  // below the symbols and labels.
  let drawnRoses = [];  // [station, screen x, screen y]
  function drawRoses(thin, k) {
    drawnRoses = [];
    if (labelDetail(k) !== "box") return;
    const c = context;
    const margin = ROSE_RADIUS / k;
    for (const turn of turnsInView(margin)) {
      for (let i = thin.symbols.length - 1; i >= 0 && drawnRoses.length < MOST_ROSES; --i) {
        const st = thin.symbols[i];
        if (st.kind === "NDB" || st.variation === undefined || !inView(st, margin, turn)) continue;
        const sx = (st.x + turn - view.x) * k;
        const sy = (st.y - view.y) * k;
        if (drawnRoses.some(([, x, y]) => mapLayout.nearerThan(x - sx, y - sy, 2 * ROSE_RADIUS))) continue;
        drawnRoses.push([st, sx, sy]);
        c.save();
        c.setTransform(ratio, 0, 0, ratio, sx * ratio, sy * ratio);
        // Its north the magnetic north: true north at the station (up, or
        // its meridian's way to the pole) and the variation.
        c.rotate((Number(st.variation) + mapLayout.northTurn(VIEW, st.longitude)) * Math.PI / 180);
        c.globalAlpha = 0.6;
        c.strokeStyle = palette.rose;
        c.lineWidth = 0.8;
        c.beginPath();
        c.arc(0, 0, ROSE_RADIUS, 0, 2 * Math.PI);
        for (let degrees = 0; degrees < 360; degrees += 5) {
          const length = degrees % 30 === 0 ? 6 : 3;
          const s = Math.sin(degrees * Math.PI / 180);
          const co = Math.cos(degrees * Math.PI / 180);
          c.moveTo(ROSE_RADIUS * s, -ROSE_RADIUS * co);
          c.lineTo((ROSE_RADIUS - length) * s, -(ROSE_RADIUS - length) * co);
        }
        c.stroke();
        c.globalAlpha = 1;
        c.fillStyle = palette.roseNorth;
        c.beginPath();
        c.moveTo(0, -ROSE_RADIUS);
        c.lineTo(-4, -ROSE_RADIUS + 9);
        c.lineTo(4, -ROSE_RADIUS + 9);
        c.fill();
        c.restore();
      }
    }
  }


  let drawnLines = null;   // in map pixels, as the SVG's graticule path gives them
  // The place at a point of the map, and whether the point lies on it.
  function positionOnMap(x, y) {
    if ((!WRAPS && (x < 0 || x > WIDTH)) || y < 0 || y > HEIGHT) return null;
    if (POLAR) return mapLayout.positionAt(VIEW, x, y);
    return { latitude: mapLayout.latitudeAt(VIEW, y), longitude: realLongitude(x) };
  }
  // The latitude at the middle of the part of the map in view, where the
  // scale bar is true.
  function middleLatitude() {
    const y = Math.min(HEIGHT, Math.max(0, view.y + view.h / 2));
    if (!POLAR) return mapLayout.latitudeAt(VIEW, y);
    return mapLayout.positionAt(VIEW, Math.min(WIDTH, Math.max(0, view.x + view.w / 2)), y).latitude;
  }

  // A polar view's graticule over the part in view: the meridians straight
  // from the pole (or the nearest parallel in view) out past the farthest
  // corner, the parallels circles round the pole; each meridian once.
  function polarGraticule() {
    const left = Math.max(0, view.x);
    const right = Math.min(WIDTH, view.x + view.w);
    const top = Math.max(0, view.y);
    const bottom = Math.min(HEIGHT, view.y + view.h);
    const pole = mapLayout.polePoint(VIEW);
    const scale = WIDTH / VIEW.planeWidth;
    // (A pole on the frame's edge, as a sector's, a rounding past it.)
    const ROUNDING = 1e-6;
    const holdsPole = pole.x >= left - ROUNDING && pole.x <= right + ROUNDING &&
      pole.y >= top - ROUNDING && pole.y <= bottom + ROUNDING;
    let farthest = 0;
    let widest = 0;
    for (const x of [left, right]) {
      for (const y of [top, bottom]) {
        farthest = Math.max(farthest, Math.hypot(x - pole.x, y - pole.y));
        const p = mapLayout.positionAt(VIEW, x, y);
        widest = Math.max(widest, Math.abs(((p.longitude - VIEW.central) % 360 + 540) % 360 - 180));
      }
    }
    const nearX = Math.min(right, Math.max(left, pole.x));
    const nearY = Math.min(bottom, Math.max(top, pole.y));
    const nearest = holdsPole ? 0 : Math.hypot(nearX - pole.x, nearY - pole.y);
    const north = VIEW.projection === "north";
    const latitudeAt = (r) => mapLayout.latitudeAtRadius(VIEW, r / scale);
    const outer = latitudeAt(farthest);
    const inner = latitudeAt(nearest);
    let round = holdsPole || widest >= 179;
    let west = round ? -180 : VIEW.central - widest;
    let east = round ? 180 : VIEW.central + widest;
    let lonStep = mapLayout.graticuleStep(east - west, STEPS, MOST_LINES);
    // As the SVG's: a narrow box round whose pole the view reaches keeps
    // its meridians to its own longitudes and as much again each way, at
    // its own step.
    if (LONGITUDE_SPAN < 360 && east - west > 3 * LONGITUDE_SPAN) {
      west = VIEW.west - LONGITUDE_SPAN;
      east = VIEW.east + LONGITUDE_SPAN;
      lonStep = Math.min(lonStep, mapLayout.graticuleStep(LONGITUDE_SPAN, STEPS, MOST_LINES));
      round = false;
    }
    const south = Math.min(outer, inner);
    const northmost = Math.max(outer, inner);
    const latStep = mapLayout.graticuleStep(northmost - south, STEPS, MOST_LINES);
    const path = new Path2D();
    const meridians = [];
    const parallels = [];
    // Each meridian from where it would crowd its neighbours on the screen,
    // as the SVG's at zoom 1; only the coarser go on nearer the pole.
    const k = zoom();
    const segments = [];
    for (const m of mapLayout.graticuleLines(west, east, lonStep)) {
      if (round && m === 180 * 60) continue;
      const start = mapLayout.meridianStart(m, lonStep, STEPS, MERIDIAN_SPACING);
      if (start / k >= farthest) continue;
      let from = mapLayout.viewPoint(VIEW, m / 60, inner);
      const to = mapLayout.viewPoint(VIEW, m / 60, outer);
      const angle = Math.atan2(to.x - from.x, to.y - from.y);
      if (start / k > nearest) {
        // So far along the line from the pole to its outer end, as the SVG's.
        const along = start / k / Math.sqrt((to.x - pole.x) ** 2 + (to.y - pole.y) ** 2);
        from = { x: pole.x + along * (to.x - pole.x), y: pole.y + along * (to.y - pole.y) };
      }
      path.moveTo(from.x, from.y);
      path.lineTo(to.x, to.y);
      meridians.push([m, angle, start]);
      segments.push([m / 60, from.x, from.y, to.x, to.y]);
    }
    for (const m of mapLayout.graticuleLines(south, northmost, latStep)) {
      if (Math.abs(m) === 90 * 60) continue;
      const r = mapLayout.parallelRadius(VIEW, m / 60);
      path.moveTo(pole.x + r, pole.y);
      path.arc(pole.x, pole.y, r, 0, 2 * Math.PI);
      parallels.push([m, north ? pole.y + r : pole.y - r]);
    }
    drawnLines = { meridians: meridians.map((m) => m[0] / 60), parallels: parallels.map((p) => p[0] / 60),
                   segments, pole };
    viewport.dataset.longitudeStep = lonStep;
    viewport.dataset.latitudeStep = latStep;
    return { path, meridians, parallels, left, right, top, bottom, pole };
  }

  function graticule() {
    if (POLAR) return polarGraticule();
    const left = WRAPS ? view.x : Math.max(0, view.x);
    const right = WRAPS ? view.x + view.w : Math.min(WIDTH, view.x + view.w);
    const top = Math.max(0, view.y);
    const bottom = Math.min(HEIGHT, view.y + view.h);
    const west = mapLayout.longitudeAt(VIEW, left);
    const east = mapLayout.longitudeAt(VIEW, right);
    const north = mapLayout.latitudeAt(VIEW, top);
    const south = mapLayout.latitudeAt(VIEW, bottom);
    // The step of each axis: the finest that gives no more than a handful
    // of lines across the part of the map in view.
    const lonStep = mapLayout.graticuleStep(east - west, STEPS, MOST_LINES);
    const latStep = mapLayout.graticuleStep(north - south, STEPS, MOST_LINES);
    const path = new Path2D();
    const meridians = [];
    const parallels = [];
    for (const m of mapLayout.graticuleLines(west, east, lonStep)) {
      const x = mapLayout.turnedX(VIEW, m / 60);
      path.moveTo(x, 0);
      path.lineTo(x, HEIGHT);
      meridians.push([m, x]);
    }
    for (const m of mapLayout.graticuleLines(south, north, latStep)) {
      const y = mapLayout.mapY(VIEW, m / 60);
      path.moveTo(left, y);
      path.lineTo(right, y);
      parallels.push([m, y]);
    }
    drawnLines = { meridians: meridians.map((m) => m[1]), parallels: parallels.map((p) => p[1]) };
    viewport.dataset.longitudeStep = lonStep;
    viewport.dataset.latitudeStep = latStep;
    return { path, meridians, parallels, left, right, top, bottom };
  }

  // Degrees along the top edge of the map in view for the meridians (the
  // legend and the scale take the foot), the left edge for the parallels,
  // in screen pixels: each its text, anchor, box, and the way along its
  // line away from the edge, where a symbol keeps it from its own place.
  function degreePlacings(lines) {
    if (POLAR) return polarDegreeSpecs(lines);
    const k = zoom();
    const left = (lines.left - view.x) * k;
    const right = (lines.right - view.x) * k;
    const top = (lines.top - view.y) * k;
    const bottom = (lines.bottom - view.y) * k;
    const placings = [];
    // Where the meridians lie closer than their labels are wide, every
    // stride-th keeps its label as the SVG's do: the steps counted from 0
    // degrees, the least stride at which two kept come no nearer than the
    // gap, by the SVG's own widths. A parallel's label that would touch
    // one of them is left out.
    const candidates = [];
    for (const [m, mx] of lines.meridians) {
      const x = (mx - view.x) * k;
      if (x - left < DEGREE_CLEAR || right - x < DEGREE_CLEAR) continue;
      const text = mapLayout.longitudeLine(m);
      candidates.push({ m, x, text, half: svgDegreeWidth(text) / 2, shown: degreeWidth(text) / 2 });
    }
    const step = Number(viewport.dataset.longitudeStep);
    const kept = (c, stride) => ((Math.round(c.m / step) % stride) + stride) % stride === 0;
    let stride = 1;
    for (; stride <= candidates.length; ++stride) {
      let last = null;
      let clear = true;
      for (const c of candidates) {
        if (!kept(c, stride)) continue;
        if (last && c.x - c.half < last.x + last.half + DEGREE_GAP) clear = false;
        last = c;
      }
      if (clear) break;
    }
    const meridianEnds = [];
    for (const c of stride <= candidates.length ? candidates.filter((c) => kept(c, stride)) :
                    candidates.slice(candidates.length >> 1, (candidates.length >> 1) + 1)) {
      meridianEnds.push([c.x - c.shown, c.x + c.shown]);
      placings.push(degreePlacing(c.text, c.x, top + DEGREE_FONT + 2, true, 0, 1));
    }
    for (const [m, my] of lines.parallels) {
      const y = (my - view.y) * k;
      if (y - top < DEGREE_CLEAR || bottom - y < DEGREE_CLEAR) continue;
      const text = mapLayout.latitudeLine(m);
      const width = degreeWidth(text);
      if (y - 2 - DEGREE_FONT < top + DEGREE_FONT + 6 &&
          meridianEnds.some(([from, to]) => from < left + 5 + width && to > left + 1)) continue;
      placings.push(degreePlacing(text, left + 3, y - 2, false, 1, 0));
    }
    return placings;
  }

  // A polar view's degrees, as the SVG's: a meridian's near the edge of
  // the map in view where it leaves it, a parallel's beside the middle
  // meridian on the side away from the pole; a label that would touch one
  // before it is left out.
  function polarDegreeSpecs(lines) {
    const k = zoom();
    const left = (lines.left - view.x) * k;
    const right = (lines.right - view.x) * k;
    const top = (lines.top - view.y) * k;
    const bottom = (lines.bottom - view.y) * k;
    const px = (lines.pole.x - view.x) * k;
    const py = (lines.pole.y - view.y) * k;
    const placings = [];
    // The legend and the readout lie over the map's foot: no degree under them.
    const base = chartRect();
    const taken = [legend, readout].map((el) => el.getBoundingClientRect()).filter((r) => r.width > 0)
      .map((r) => [r.left - base.left, r.top - base.top, r.right - base.left, r.bottom - base.top]);
    const INSET = 4;
    const high = DEGREE_FONT + 2;
    const free = (box) => !taken.some((o) => box[0] < o[2] + DEGREE_GAP && o[0] < box[2] + DEGREE_GAP &&
                                             box[1] < o[3] && o[1] < box[3]);
    for (const [m, angle, start] of lines.meridians) {
      const dx = Math.sin(angle);
      const dy = Math.cos(angle);
      // Where the ray from the pole leaves the part in view.
      let enter = 0;
      let leave = Infinity;
      for (const [from, step, low, high2] of [[px, dx, left, right], [py, dy, top, bottom]]) {
        if (Math.abs(step) < 1e-12) {
          if (from < low || from > high2) leave = -Infinity;
          continue;
        }
        const a = (low - from) / step;
        const b = (high2 - from) / step;
        enter = Math.max(enter, Math.min(a, b));
        leave = Math.min(leave, Math.max(a, b));
      }
      // A meridian that begins past the part in view has no label either.
      if (!(leave > enter) || start >= leave) continue;
      const ex = px + leave * dx;
      const ey = py + leave * dy;
      if ((ex - left < DEGREE_CLEAR || right - ex < DEGREE_CLEAR) &&
          (ey - top < DEGREE_CLEAR || bottom - ey < DEGREE_CLEAR)) continue;
      const text = mapLayout.longitudeLine(m);
      const width = degreeWidth(text);
      const x0 = Math.max(left + INSET, Math.min(right - INSET - width, ex - width / 2));
      const y0 = Math.max(top + INSET, Math.min(bottom - INSET - high, ey - high / 2));
      const box = [x0, y0, x0 + width, y0 + high];
      if (!free(box)) continue;
      taken.push(box);
      // Towards the pole.
      placings.push(degreePlacing(text, x0 + width / 2, y0 + DEGREE_FONT, true, -dx, -dy));
    }
    // Beside the middle meridian where it is in view, else where the
    // circle crosses the left edge, on the side away from the pole.
    const cx = (WIDTH / 2 - view.x) * k;
    const beside = cx >= left && cx <= right - 40;
    for (const [m, my] of lines.parallels) {
      let x = cx;
      let y = (my - view.y) * k;
      if (!beside) {
        const r = Math.abs(my - lines.pole.y) * k;
        const across = r * r - (left - px) * (left - px);
        if (!(across >= 0)) continue;
        x = left;
        y = VIEW.projection === "north" ? py + Math.sqrt(across) : py - Math.sqrt(across);
      }
      if (y - top < DEGREE_CLEAR || bottom - y < DEGREE_CLEAR) continue;
      const text = mapLayout.latitudeLine(m);
      const width = degreeWidth(text);
      const box = [x + 2, y - 2 - DEGREE_FONT, x + 4 + width, y];
      if (!free(box)) continue;
      taken.push(box);
      placings.push(degreePlacing(text, x + 3, y - 2, false, 1, 0));
    }
    return placings;
  }

  // The legend's and the readout's boxes, asked of the browser again only
  // after a new size or a change of the legend.
  let footBoxes = null;

  // A degree label at its baseline, its box from the font's own metrics.
  const degreeFont = { ascent: 0, descent: 0 };
  function degreePlacing(text, x, y, middle, across, down) {
    if (!degreeFont.ascent) {
      const m = degreeMeasureOf().measureText("0°N");
      degreeFont.ascent = (m.fontBoundingBoxAscent || DEGREE_FONT * 0.95) + 0.5;
      degreeFont.descent = (m.fontBoundingBoxDescent || DEGREE_FONT * 0.3) + 0.5;
    }
    const width = degreeWidth(text);
    const left = middle ? x - width / 2 : x;
    return { text, x, y, middle, across, down,
             box: [left - 0.5, y - degreeFont.ascent, left + width + 0.5, y + degreeFont.descent] };
  }

  // The degree labels moved along their lines clear of the marks (symbols
  // and clusters'), and of the chosen station and the route's; where one
  // finds no clear place, the marks under it give way, each counted in the
  // nearest clear mark (mapLayout.clearDegreeLabels, giveWay). Returns the
  // marks as they are then drawn.
  function placeDegrees(lines, marks, fixed) {
    const placings = degreePlacings(lines);
    const k = zoom();
    const bounds = [(lines.left - view.x) * k, (lines.top - view.y) * k,
                    (lines.right - view.x) * k, (lines.bottom - view.y) * k];
    // Only what a label may reach: its box swept along its line.
    const reach = DEGREE_SLIDE_STEP * DEGREE_SLIDE_STEPS;
    const swept = placings.map(({ box, across, down }) => [
      Math.min(box[0], box[0] + reach * across), Math.min(box[1], box[1] + reach * down),
      Math.max(box[2], box[2] + reach * across), Math.max(box[3], box[3] + reach * down)]);
    const square = ([, sx, sy]) => [sx - SYMBOL_HALF, sy - SYMBOL_HALF, sx + SYMBOL_HALF, sy + SYMBOL_HALF];
    const meets = (a, b) => a[0] < b[2] && b[0] < a[2] && a[1] < b[3] && b[1] < a[3];
    const obstacles = [...marks, ...fixed].map(square).filter((q) => swept.some((w) => meets(q, w)));
    // Nor under the legend or the readout, which lie over the map's foot.
    if (!footBoxes) {
      const base = chartRect();
      footBoxes = [legend, readout].map((el) => el.getBoundingClientRect()).filter((r) => r.width > 0)
        .map((r) => [r.left - base.left, r.top - base.top, r.right - base.left, r.bottom - base.top]);
    }
    obstacles.push(...footBoxes);
    const steps = mapLayout.clearDegreeLabels(placings, obstacles, bounds, DEGREE_SLIDE_STEP, DEGREE_SLIDE_STEPS);
    const covered = [];
    const texts = placings.map((placing, i) => {
      const n = Math.max(0, steps[i]);
      if (steps[i] < 0) covered.push(placing.box);
      const attributes = { "x": placing.x + n * DEGREE_SLIDE_STEP * placing.across,
                           "y": placing.y + n * DEGREE_SLIDE_STEP * placing.down };
      if (placing.middle) attributes["text-anchor"] = "middle";
      return svgElement("text", attributes, placing.text);
    });
    degreeLabels.replaceChildren(...texts);
    if (covered.length === 0) return marks;
    // Of two as near, the earlier in priority stays (a station's copies a
    // turn apart, the one farther west).
    const priority = marks.map(([st, sx]) => st.priority * 1e6 + sx);
    const into = mapLayout.giveWay(marks.map(([, sx, sy]) => [sx, sy]), covered, SYMBOL_HALF, priority);
    const merged = marks.slice();
    const gone = new Set();
    marks.forEach((_, i) => {
      if (into[i] < 0) return;
      if (merged[into[i]] === marks[into[i]]) merged[into[i]] = marks[into[i]].slice();
      const to = merged[into[i]];
      to[4] = [...(to[4] || [to[0]]), ...(marks[i][4] || [marks[i][0]])]
        .sort((a, b) => (a === to[0] ? -1 : b === to[0] ? 1 : a.rank - b.rank || a.index - b.index));
      to[5] = mapLayout.clusterCountText(to[4].length);
      to[6] = null;
      gone.add(i);
    });
    return merged.filter((_, i) => !gone.has(i));
  }

  const DEGREE_GAP = Number(rules.degreeGap);
  const DEGREE_CHARACTERS = rules.degreeCharacters;
  const DEGREE_WIDTHS = rules.degreeWidths.split(" ").map(Number);
  function svgDegreeWidth(text) {
    let width = 0;
    for (const c of text) {
      const at = DEGREE_CHARACTERS.indexOf(c);
      width += DEGREE_WIDTHS[at < 0 ? DEGREE_WIDTHS.length - 1 : at];
    }
    return width;
  }
  const degreeMeasure = document.createElement("canvas").getContext("2d");
  function degreeMeasureOf() {
    if (!degreeMeasure.fontSet) {
      degreeMeasure.font = `${DEGREE_FONT}px ${getComputedStyle(degreeLabels).fontFamily}`;
      degreeMeasure.fontSet = true;
    }
    return degreeMeasure;
  }
  function degreeWidth(text) { return degreeMeasureOf().measureText(text).width; }

  // A bar of a round number of nautical miles, about a tenth of the view
  // wide, true at the middle latitude of the map in view (the projection
  // is Mercator's, whose scale grows away from the equator), which it says.
  function drawScale(k) {
    const latitude = middleLatitude();
    const milesPerPixel = mapLayout.milesPerPixel(VIEW, latitude) / k;
    const target = Math.min(160, screen.width / 8) * milesPerPixel;
    const power = 10 ** Math.floor(Math.log10(target));
    const miles = [5, 2, 1].map((f) => f * power).find((v) => v <= target) || power;
    const pixels = miles / milesPerPixel;
    // Its ends' 1 px ticks lie outside its width: their middles the bar's
    // pixels apart, as the SVG's are.
    scaleLine.style.width = `${pixels - 1}px`;
    const kilometres = miles * 1.852;
    const round = (v) => (v >= 10 ? String(Math.round(v)) : String(Math.round(v * 10) / 10));
    const at = Math.round(Math.abs(latitude));
    const side = at === 0 ? "" : latitude < 0 ? "S" : "N";
    scaleText.textContent = `${round(miles)} NM · ${round(kilometres)} km at ${at}°${side}`;
  }

  function svgElement(name, attributes, text) {
    const el = document.createElementNS(SVG_NS, name);
    for (const [key, value] of Object.entries(attributes)) el.setAttribute(key, value);
    if (text !== undefined) el.textContent = text;
    return el;
  }

  // Labels, once the view rests: the chosen station first, then by the
  // thinning's order, each at the first free place of its symbol, never
  // over another label, a symbol, a degree label or the legend, never
  // past the edge; text measured as the browser draws it.
  const measure = document.createElement("canvas").getContext("2d");
  let fontAscent = 0;
  let fontDescent = 0;
  function setupMeasure() {
    const style = getComputedStyle(labels);
    measure.font = `${LABEL_FONT}px ${style.fontFamily}`;
    boldMeasure.font = `bold ${LABEL_FONT}px ${style.fontFamily}`;
    const m = measure.measureText("Mg");
    fontAscent = m.fontBoundingBoxAscent || LABEL_FONT * 0.9;
    fontDescent = m.fontBoundingBoxDescent || LABEL_FONT * 0.25;
    LABEL_SHAPE.height = fontAscent + fontDescent;
  }

  const boldMeasure = document.createElement("canvas").getContext("2d");

  // What the labels say at zoom k: by the miles a screen pixel measures
  // at the middle latitude in view, as the SVG's by its scale.
  function labelDetail(k) {
    const miles = mapLayout.milesPerPixel(VIEW, middleLatitude()) / k;
    return miles <= BOX_LABEL_MILES ? "box" : miles <= FREQUENCY_LABEL_MILES ? "frequency" : "ident";
  }
  // The frequency as a chart prints it, its number without the unit.
  function frequencyNumber(st) { return st.frequency.split(" ")[0]; }
  function frequencyLabel(st) {
    const frequency = frequencyNumber(st);
    return frequency ? `${st.ident} ${frequency}` : st.ident;
  }
  function boxLine(st) {
    const frequency = frequencyNumber(st);
    return frequency ? `${frequency} ${st.ident}` : st.ident;
  }
  // An ident's Morse code as navigation.js writes it, each mark's length
  // and the gap after it.
  function morseMarks(st) {
    const marks = [];
    const code = Navigation.morse(st.ident);
    for (let i = 0; i < code.length; ++i) {
      if (code[i] === " ") continue;
      const next = code[i + 1];
      marks.push([code[i] === "·" ? MORSE_DOT : MORSE_DASH,
                  next === undefined ? 0 : next === " " ? MORSE_LETTER_GAP : MORSE_GAP]);
    }
    return marks;
  }
  function morseWidth(marks) {
    return marks.reduce((sum, [length, gap]) => sum + length + gap, 0);
  }

  // A label's text advance (for a box, its inner width) at a detail,
  // measured once each.
  function labelWidth(st, detail) {
    if (st.labelWidth < 0 || st.labelDetail !== detail) {
      if (detail === "box") {
        const text = Math.max(measure.measureText(st.name).width,
                              boldMeasure.measureText(boxLine(st)).width);
        st.labelWidth = Math.max(text, morseWidth(morseMarks(st))) + 2 * BOX_PAD;
      } else {
        st.labelWidth = measure.measureText(detail === "frequency" ? frequencyLabel(st) : st.ident).width;
      }
      st.labelDetail = detail;
    }
    return st.labelWidth;
  }

  // A station box at its place: a white frame in the kind's colour, the
  // name, the frequency and ident, and the Morse code as strokes.
  function stationBox(st, left, top, width, height) {
    const colour = ink(SYMBOL_COLOURS[st.kind] || SYMBOL_COLOURS.VOR);
    const g = svgElement("g", { "data-ident": st.ident, "data-box": "", "data-kind": st.kind });
    g.append(svgElement("rect", { x: left + 0.5, y: top + 0.5, width: width - 1, height: height - 1,
                                  rx: 2, class: "box", stroke: colour }));
    const x = left + BOX_PAD + LABEL_PAD;
    g.append(svgElement("text", { x, y: top + BOX_PAD + fontAscent }, st.name));
    g.append(svgElement("text", { x, y: top + BOX_PAD + LABEL_SHAPE.height + fontAscent,
                                  "font-weight": "bold", fill: colour, class: "frequency" }, boxLine(st)));
    let d = "";
    let mx = left + BOX_PAD;
    const my = top + BOX_PAD + 2 * LABEL_SHAPE.height + MORSE_LINE / 2;
    for (const [length, gap] of morseMarks(st)) {
      d += `M${mx.toFixed(2)} ${my.toFixed(2)}h${length}`;
      mx += length + gap;
    }
    if (d) g.append(svgElement("path", { d, class: "morse" }));
    return g;
  }

  function placeLabels() {
    if (!fontAscent) setupMeasure();
    const k = zoom();
    if (drawnLevel !== levelOf(k)) {
      // The view came to rest before its level was worked out: drawn at
      // it first, then labelled once it rests again.
      thinning(k);
      requestFrame();
      return;
    }
    const thin = thinning(k);
    const obstacles = [];
    for (const [, sx, sy] of drawnSymbols) {
      obstacles.push([sx - SYMBOL_HALF, sy - SYMBOL_HALF, sx + SYMBOL_HALF, sy + SYMBOL_HALF]);
    }
    // The route's leg labels (station_panel.js's) are obstacles too.
    for (const el of [...degreeLabels.children, ...routeLabels.children, legend, readout]) {
      const r = el.getBoundingClientRect();
      const base = chartRect();
      if (r.width > 0) {
        obstacles.push([r.left - base.left - 1, r.top - base.top - 1,
                        r.right - base.left + 1, r.bottom - base.top + 1]);
      }
    }
    const bounds = [WRAPS ? 0 : Math.max(0, -view.x * k), Math.max(0, -view.y * k),
                    WRAPS ? screen.width : Math.min(screen.width, (WIDTH - view.x) * k),
                    Math.min(screen.height, (HEIGHT - view.y) * k)];
    const whole = [];
    for (const [, sx, sy, full] of drawnSymbols) if (full) whole.push([sx, sy]);
    const placer = new mapLayout.LabelPlacer(obstacles, bounds, LABEL_SHAPE, whole);
    const detail = labelDetail(k);
    const boxHeight = 2 * LABEL_SHAPE.height + MORSE_LINE + 2 * BOX_PAD;
    const texts = [];
    const boxes = [];  // after the texts, whose halos may not cover a frame
    // The first free place at the symbol; the chosen station, when all
    // are taken, a little farther out.
    function placeLabel(st, reaches, turn, says = detail) {
      const sx = (st.x + turn - view.x) * k;
      const sy = (st.y - view.y) * k;
      // All the detail where it has room, else the ident alone.
      const tries = [[says, labelWidth(st, says), says === "box" ? boxHeight : 0]];
      if (says !== "ident") tries.push(["ident", measure.measureText(st.ident).width, 0]);
      for (const [said, width, height] of tries) {
        for (const reach of reaches) {
          const p = placer.place(sx, sy, width, reach, height, st !== chosen);
          if (p < 0) continue;
          const [left, top, right, bottom] =
            mapLayout.labelBox(sx, sy, width, LABEL_PLACES[p], reach, LABEL_SHAPE, height);
          if (said === "box") {
            boxes.push(stationBox(st, left, top, right - left, bottom - top));
            return;
          }
          const attributes = { "x": left + LABEL_PAD, "y": top + fontAscent, "data-ident": st.ident };
          texts.push(svgElement("text", attributes, said === "frequency" ? frequencyLabel(st) : st.ident));
          return;
        }
      }
    }
    const near = [SYMBOL_HALF + LABEL_GAP];
    // The route's stations each with its frequency at any scale.
    const routed = new Set(pinned);
    const routeDetail = detail === "ident" ? "frequency" : detail;
    if (chosen && chosen.ident !== "") {
      // Clear of the ring round it.
      const farther = [];
      const first = Number(ring.getAttribute("r")) + LABEL_GAP + 1;
      for (let reach = first; reach < first + 6 * LABEL_FONT; reach += LABEL_FONT / 2) farther.push(reach);
      placeLabel(chosen, farther, nearestTurn(chosen), routed.has(chosen) ? routeDetail : detail);
    }
    const turns = turnsInView(0);
    // Then the route's stations.
    for (const st of routed) {
      if (st.ident === "" || st === chosen) continue;
      for (const turn of turns) if (inView(st, 0, turn)) placeLabel(st, near, turn, routeDetail);
    }
    for (const st of thin.labelOrder) {
      if (st.ident === "" || st === chosen || routed.has(st)) continue;
      for (const turn of turns) if (inView(st, 0, turn)) placeLabel(st, near, turn);
    }
    labels.replaceChildren(...texts, ...boxes);
    labels.removeAttribute("transform");
    labels.removeAttribute("display");
    labelledAt = { ...view };
    viewport.dataset.settled = "true";
  }

  function zoomAbout(px, py, factor) {
    const w = Math.min(fitWidth(), Math.max(leastWidth(), view.w / factor));
    const f = view.w / w;
    setView(px - (px - view.x) / f, py - (py - view.y) / f, w);
  }

  function centreOn(px, py, w) {
    w = w === undefined ? view.w : w;
    setView(px - w / 2, py - w * screen.height / screen.width / 2, w);
  }

  function wholeMap() {
    const w = fitWidth();
    centreOn(WIDTH / 2, HEIGHT / 2, w);
  }

  // The chart's place on the screen, asked of the browser only after a
  // scroll or a new size: asked at every event it would lay the page out
  // again each time the overlay has changed.
  let knownRect = null;
  function chartRect() {
    if (!knownRect) knownRect = chart.getBoundingClientRect();
    return knownRect;
  }
  window.addEventListener("scroll", () => { knownRect = null; }, { passive: true, capture: true });

  // A point of the screen in the map's pixels, in the view as it is about
  // to be drawn.
  function mapPoint(clientX, clientY) {
    const rect = chartRect();
    const k = zoom();
    return { x: view.x + (clientX - rect.left) / k, y: view.y + (clientY - rect.top) / k };
  }

  // The pointer's place in degrees, to about a pixel.
  function showPointer(clientX, clientY) {
    const p = mapPoint(clientX, clientY);
    const place = positionOnMap(p.x, p.y);
    if (!place) {
      pointerPosition.textContent = "";
      return;
    }
    const { latitude, longitude } = place;
    // Decimals to a pixel's worth of each: a pixel is cos(latitude) as
    // much latitude as longitude.
    const perPixel = POLAR ? mapLayout.milesPerPixel(VIEW, latitude) / 60 / zoom() /
                             Math.max(1e-9, Math.cos(latitude * Math.PI / 180)) :
      LONGITUDE_SPAN / WIDTH / zoom();
    const decimals = (degrees) => Math.min(6, Math.max(0, Math.ceil(-Math.log10(degrees))));
    const text = (v, degrees, positive, negative) =>
      `${Math.abs(v).toFixed(decimals(degrees))}°${v < 0 ? negative : positive}`;
    const latitudePerPixel = perPixel * Math.cos(latitude * Math.PI / 180);
    pointerPosition.textContent =
      `${text(latitude, latitudePerPixel, "N", "S")} ${text(longitude, perPixel, "E", "W")}`;
  }

  // Dragging with one pointer pans, two pointers pinch.
  const pointers = new Map();
  let gesture = null;

  function startGesture() {
    const list = Array.from(pointers.values());
    if (list.length === 1) {
      gesture = { kind: "pan", x: list[0].x, y: list[0].y, view: { ...view }, moved: false };
    } else if (list.length === 2) {
      const [a, b] = list;
      const mid = mapPoint((a.x + b.x) / 2, (a.y + b.y) / 2);
      gesture = { kind: "pinch", distance: Math.hypot(a.x - b.x, a.y - b.y) || 1, w: view.w, mid };
    } else {
      gesture = null;
    }
  }

  let lastPointerType = "mouse";
  viewport.addEventListener("pointerdown", (event) => {
    lastPointerType = event.pointerType;
    if (event.button !== 0) return;
    try {
      viewport.setPointerCapture(event.pointerId);
    } catch (error) {
      // A pointer the browser does not know (a synthetic one) pans all the same.
    }
    pointers.set(event.pointerId, { x: event.clientX, y: event.clientY });
    startGesture();
  });

  viewport.addEventListener("pointermove", (event) => {
    showPointer(event.clientX, event.clientY);
    if (hooks.pointer) hooks.pointer(event.clientX, event.clientY);
    if (!pointers.has(event.pointerId)) {
      hover(event.clientX, event.clientY);
      return;
    }
    pointers.set(event.pointerId, { x: event.clientX, y: event.clientY });
    if (!gesture) return;
    if (gesture.kind === "pan") {
      const dx = event.clientX - gesture.x;
      const dy = event.clientY - gesture.y;
      if (!gesture.moved && Math.hypot(dx, dy) < 3) return;
      gesture.moved = true;
      viewport.classList.add("dragging");
      hideCard();
      const perPixel = gesture.view.w / screen.width;
      setView(gesture.view.x - dx * perPixel, gesture.view.y - dy * perPixel, gesture.view.w);
    } else {
      const [a, b] = Array.from(pointers.values());
      const factor = Math.hypot(a.x - b.x, a.y - b.y) / gesture.distance;
      const w = Math.min(fitWidth(), Math.max(leastWidth(), gesture.w / factor));
      const f = view.w / w;
      hideCard();
      setView(gesture.mid.x - (gesture.mid.x - view.x) / f,
              gesture.mid.y - (gesture.mid.y - view.y) / f, w);
    }
  });

  // A click that ends a drag chooses nothing.
  let dragged = false;
  function endPointer(event) {
    if (!pointers.delete(event.pointerId)) return;
    dragged = Boolean(gesture && gesture.moved) || gesture?.kind === "pinch";
    viewport.classList.remove("dragging");
    startGesture();
  }
  viewport.addEventListener("pointerup", endPointer);
  viewport.addEventListener("pointercancel", endPointer);
  viewport.addEventListener("pointerleave", () => {
    pointerPosition.textContent = "";
    if (!pointers.size) hideCard();
  });

  viewport.addEventListener("wheel", (event) => {
    event.preventDefault();
    const lines = event.deltaMode === 1 ? 16 : event.deltaMode === 2 ? 400 : 1;
    const factor = Math.exp(-event.deltaY * lines * 0.002);
    const p = mapPoint(event.clientX, event.clientY);
    hideCard();
    zoomAbout(p.x, p.y, factor);
  }, { passive: false });

  // A double click or tap zooms in about its point, as into a cluster to
  // see its stations apart.
  viewport.addEventListener("dblclick", (event) => {
    const p = mapPoint(event.clientX, event.clientY);
    hideCard();
    zoomAbout(p.x, p.y, BUTTON_ZOOM);
  });

  function zoomAtCentre(factor) {
    hideCard();
    zoomAbout(view.x + view.w / 2, view.y + view.h / 2, factor);
  }
  document.getElementById("zoom-in").addEventListener("click", () => zoomAtCentre(BUTTON_ZOOM));
  document.getElementById("zoom-out").addEventListener("click", () => zoomAtCentre(1 / BUTTON_ZOOM));
  document.getElementById("whole-map").addEventListener("click", () => { hideCard(); wholeMap(); });

  viewport.addEventListener("keydown", (event) => {
    if (hooks.key && hooks.key(event)) {
      event.preventDefault();
      return;
    }
    const pan = { ArrowLeft: [-1, 0], ArrowRight: [1, 0], ArrowUp: [0, -1], ArrowDown: [0, 1] }[event.key];
    if (pan) {
      hideCard();
      setView(view.x + pan[0] * view.w * KEY_PAN, view.y + pan[1] * view.h * KEY_PAN, view.w);
    } else if (event.key === "+" || event.key === "=") {
      zoomAtCentre(BUTTON_ZOOM);
    } else if (event.key === "-") {
      zoomAtCentre(1 / BUTTON_ZOOM);
    } else if (event.key === "0") {
      hideCard();
      wholeMap();
    } else {
      return;
    }
    event.preventDefault();
  });

  // The stations drawn within reach of a point of the screen, nearest first.
  function stationsAt(clientX, clientY, reach = HIT) {
    const rect = chartRect();
    const x = clientX - rect.left;
    const y = clientY - rect.top;
    if (!hitGrid) {
      hitGrid = new Map();
      for (const entry of drawnSymbols) {
        const key = Math.floor(entry[2] / HIT) * 100000 + Math.floor(entry[1] / HIT);
        const list = hitGrid.get(key);
        if (list) list.push(entry); else hitGrid.set(key, [entry]);
      }
    }
    const found = [];
    const gx = Math.floor(x / HIT);
    const gy = Math.floor(y / HIT);
    const cells = Math.ceil(reach / HIT);
    for (let dy = -cells; dy <= cells; ++dy) {
      for (let dx = -cells; dx <= cells; ++dx) {
        for (const [st, sx, sy, , members] of hitGrid.get((gy + dy) * 100000 + gx + dx) || []) {
          const d = Math.hypot(sx - x, sy - y);
          if (d > reach) continue;
          if (members) for (const m of members) found.push([d, m]);
          else found.push([d, st]);
        }
      }
    }
    found.sort((a, b) => a[0] - b[0] || a[1].index - b[1].index);
    // A station drawn whole (chosen, or on the route) over a cluster that
    // counts it is found once.
    return Array.from(new Set(found.map((pair) => pair[1])));
  }

  function hover(clientX, clientY) {
    const found = stationsAt(clientX, clientY);
    if (found.length === 0) {
      hideCard();
      viewport.classList.remove("over-station");
      return;
    }
    viewport.classList.add("over-station");
    if (hooks.card) hooks.card(found, clientX, clientY);
  }

  viewport.addEventListener("click", (event) => {
    const wasDrag = dragged;
    dragged = false;
    if (wasDrag || (gesture && gesture.moved)) return;
    // A finger covers more than the pointer's tip.
    const found = stationsAt(event.clientX, event.clientY, lastPointerType === "touch" ? TOUCH_HIT : HIT);
    if (hooks.picked) hooks.picked(found);
    else if (found.length > 0) choose(found[0], false);
  });

  // The changed stations alone, or all of them again.
  const changedOnly = document.getElementById("changed-only");
  if (changedOnly) {
    // The box is over the map, whose drag would take its pointer.
    for (const type of ["pointerdown", "click", "dblclick"])
      changedOnly.parentElement.addEventListener(type, (event) => event.stopPropagation());
    changedOnly.addEventListener("change", () => {
      for (const st of stations) {
        st.hidden = changedOnly.checked && !st.change;
      }
      if (chosen && chosen.hidden) chosen = null;
      levels.clear();
      hideCard();
      requestFrame();
    });
  }
  function hideCard() { card.hidden = true; }
  window.addEventListener("scroll", hideCard, { passive: true });

  // A chosen station: centred, ringed, labelled, and its row marked.
  function choose(station, move = true) {
    for (const told of hooks.chosen) told(station);
    chosen = station;
    hideCard();
    if (move) centreOn(station.x, station.y, Math.min(view.w, WIDTH / CHOSEN_ZOOM));
    else requestFrame();
    status.textContent = `${station.ident} ${station.name}`;
  }

  // The search: idents and names holding what is typed, in any case, an
  // ident that is the text itself first, then idents that start with it;
  // a number is also a frequency.
  let matches = [];
  let active = -1;

  function findMatches(text) {
    const query = text.trim().toLowerCase();
    if (query === "") return [];
    // 114.2 finds 114.20 MHz, then 114.25 MHz; 353 finds 353 kHz.
    const number = /^\d+(\.\d*)?$/.test(query);
    const ranked = [];
    for (const station of stations) {
      let rank;
      if (station.identKey === query) rank = 0;
      else if (station.identKey.startsWith(query)) rank = 1;
      else if (station.identKey.includes(query)) rank = 2;
      else if (station.nameKey.includes(query)) rank = 3;
      else if (number && Number(station.frequencyKey) === Number(query)) rank = 4;
      else if (number && station.frequencyKey.startsWith(query)) rank = 5;
      else continue;
      ranked.push([rank, station]);
    }
    ranked.sort((a, b) => a[0] - b[0] || a[1].index - b[1].index);
    return ranked.map((pair) => pair[1]);
  }

  function showMatches() {
    matches = findMatches(search.value);
    active = matches.length > 0 ? 0 : -1;
    const shown = matches.slice(0, MOST_MATCHES);
    matchList.replaceChildren(...shown.map((station, i) => {
      const item = document.createElement("li");
      item.id = `match-${i}`;
      item.setAttribute("role", "option");
      const ident = document.createElement("strong");
      ident.textContent = station.ident;
      item.append(ident, ` ${station.name} · ${KIND_WORDS[station.kind] || station.kind} ${station.frequency}`,
                  ` · ${station.latitudeText} ${station.longitudeText}`);
      item.addEventListener("mousedown", (event) => event.preventDefault());
      item.addEventListener("click", () => pick(i));
      return item;
    }));
    const open = search.value.trim() !== "";
    matchList.hidden = !open || shown.length === 0;
    search.setAttribute("aria-expanded", String(!matchList.hidden));
    status.textContent = open ? `${matches.length} found` : "";
    if (hooks.found) hooks.found(open ? matches : null);
    markActive();
  }

  function markActive() {
    Array.from(matchList.children).forEach((item, i) => item.setAttribute("aria-selected", String(i === active)));
    if (active >= 0 && matchList.children[active]) {
      search.setAttribute("aria-activedescendant", `match-${active}`);
      matchList.children[active].scrollIntoView({ block: "nearest" });
    } else {
      search.removeAttribute("aria-activedescendant");
    }
  }

  function pick(i) {
    const station = matches[i];
    if (!station) return;
    matchList.hidden = true;
    search.setAttribute("aria-expanded", "false");
    choose(station);
  }

  search.addEventListener("input", showMatches);
  search.addEventListener("keydown", (event) => {
    const shown = matchList.children.length;
    if (event.key === "ArrowDown" && shown > 0) {
      active = (active + 1) % shown;
      markActive();
    } else if (event.key === "ArrowUp" && shown > 0) {
      active = (active - 1 + shown) % shown;
      markActive();
    } else if (event.key === "Enter") {
      if (matchList.hidden) showMatches();
      pick(active >= 0 ? active : 0);
    } else if (event.key === "Escape") {
      matchList.hidden = true;
      search.setAttribute("aria-expanded", "false");
    } else {
      return;
    }
    event.preventDefault();
  });
  search.addEventListener("blur", () => {
    matchList.hidden = true;
    search.setAttribute("aria-expanded", "false");
  });

  // For the card (station_card.js), the station panel and the route
  // (station_panel.js) and the table (station_table.js): the stations, the
  // view and what is drawn in it, the map's own moves, and the hooks they
  // set: a click or tap on the map (the stations under it), each station
  // chosen, a key on the map (true when taken), the pointer's moves, each
  // frame drawn, what the search finds, the stations under a resting
  // pointer (the card's).
  window.navaidMap = {
    stations, viewport, overlay, hooks, palette, WIDTH, HEIGHT, LONGITUDE_SPAN, WRAPS,
    redraw: requestFrame,
    drawNow: drawView,
    view: () => ({ ...view, zoom: zoom() }),
    chosen: () => chosen,
    choose, centreOn, mapPoint, chartRect, hideCard, KIND_WORDS, CHANGE_COLOURS,
    pin(list) {
      pinned = list.slice();
      requestFrame();
    },
    pinned: () => pinned,
    drawn: () => drawnSymbols,
    // A station's place on the screen, on the world's page at the turn of
    // the map nearest the middle of the view.
    screenOf(st) {
      const k = zoom();
      return [(st.x + nearestTurn(st) - view.x) * k, (st.y - view.y) * k];
    },
    positionAt(clientX, clientY) {
      const p = mapPoint(clientX, clientY);
      return positionOnMap(p.x, p.y);
    },
    yOfLatitude: (latitude) => mapLayout.mapY(VIEW, latitude),
    // A place's map pixels, in Mercator on from a station's place (a leg
    // across the edge of a box goes on past it).
    placeOf(latitude, longitude, from) {
      if (POLAR) return mapLayout.viewPoint(VIEW, longitude, latitude);
      return { x: from.x + (longitude - from.longitude) / LONGITUDE_SPAN * WIDTH,
               y: mapLayout.mapY(VIEW, latitude) };
    },
    projection: VIEW.projection,
  };

  // For tools and tests: the view on the screen and what is drawn in it.
  chart.drawnSymbols = () => drawnSymbols.map(([st, x, y, full, members]) =>
    [st.index, x, y, full, members ? members.map((m) => m.index) : null]);
  chart.drawnRoses = () => drawnRoses.map(([st, x, y]) =>
    [st.index, x, y, Number(st.variation), Number(st.variation) + mapLayout.northTurn(VIEW, st.longitude)]);
  chart.view = () => ({ ...view, zoom: zoom() });
  chart.graticuleLines = () => drawnLines;
  // Which stations (in the page's order) are drawn whole at a zoom: at 1,
  // as the SVG of the same view draws them.
  chart.wholeAt = (k) => Array.from(thinning(k).full);
  // And how many stations each one's cluster counts (0: none).
  chart.clustersAt = (k) => {
    const counts = new Array(stations.length).fill(0);
    for (const cluster of thinning(k).clusters) counts[cluster.st.index] = cluster.members.length;
    return counts;
  };
  // The level of zoom whose thinning the chart drew, and the view's own.
  chart.levels = () => [drawnLevel, levelOf(zoom())];

  // A new window size, or a scroll bar that comes with the table.
  new ResizeObserver(() => {
    const cx = view.x + view.w / 2;
    const cy = view.y + view.h / 2;
    const before = screen.width;
    measureScreen();
    centreOn(cx, cy, view.w * screen.width / before);
  }).observe(viewport);
  measureScreen();
  wholeMap();

})();
