// The navaid map page of zendril-export: drag to pan; wheel, pinch, the
// buttons and + and - to zoom about the pointer; a search by ident or name;
// a table of the stations; a card with a station's fields under the
// pointer. Everything it shows it reads from the SVG map in the page.
"use strict";
(function () {
  const SVG_NS = "http://www.w3.org/2000/svg";
  const MOST_ZOOM = 256;          // of the whole map
  const CHOSEN_ZOOM = 8;          // at least this close on a chosen station
  const BUTTON_ZOOM = 2;
  const KEY_PAN = 0.2;            // of the view, for an arrow key
  const MOST_MATCHES = 30;
  // As the SVG writer lays them out (label_layout.h).
  const LABEL_FONT = 11;
  const GRATICULE_FONT = 10;
  const MOST_LABELLED = 300;
  const LABEL_PLACES = [
    [0.75, 0.35, 1], [-0.75, 0.35, -1], [0, -0.85, 0], [0, 1.4, 0],
    [0.55, -0.45, 1], [0.55, 1.15, 1], [-0.55, -0.45, -1], [-0.55, 1.15, -1],
  ];
  const CHARACTER_EM = 0.62;
  const ASCENT_EM = 0.75;
  const DESCENT_EM = 0.25;
  const SYMBOL_HALF = 6;
  const STEPS = [1, 2, 5, 10, 15, 30];
  const MOST_LINES = 12;
  const KIND_WORDS = { "VOR": "VOR", "VOR-ILS": "VOR with ILS", "NDB": "NDB" };

  const viewport = document.getElementById("viewport");
  const whole = document.getElementById("navaid-map");
  const map = document.getElementById("map");
  const navaids = document.getElementById("navaids");
  const labels = document.getElementById("labels");
  const graticule = document.getElementById("graticule");
  const degreeLabels = document.getElementById("degrees");
  const card = document.getElementById("card");
  const search = document.getElementById("search");
  const matchList = document.getElementById("matches");
  const status = document.getElementById("status");
  const table = document.getElementById("station-table");
  const tbody = table.tBodies[0];
  const symbols = ["vor", "ils", "ndb"].map((id) => document.getElementById(id));

  const WIDTH = map.viewBox.baseVal.width;
  const HEIGHT = map.viewBox.baseVal.height;
  const SOUTH = Number(map.dataset.south);
  const NORTH = Number(map.dataset.north);
  const WEST = Number(map.dataset.west);
  // Degrees from west to east: 360 for the world, a view across the 180th
  // meridian has its east below its west.
  const EAST = Number(map.dataset.east);
  const LONGITUDE_SPAN = EAST > WEST ? EAST - WEST : EAST - WEST + 360;

  // The stations, from their symbols: the title's lines are ident and name;
  // kind and frequency; position. The rest is in their data attributes.
  const stations = [];
  const stationOf = new Map();
  for (const el of navaids.children) {
    const title = el.querySelector("title");
    const lines = title ? title.textContent.split("\n") : ["", "", ""];
    const ident = el.dataset.ident || "";
    const kind = el.dataset.kind || "";
    const words = KIND_WORDS[kind] || kind;
    const position = (lines[2] || "").split(" ");
    const station = {
      index: stations.length, el, ident, kind,
      x: Number(el.getAttribute("x")), y: Number(el.getAttribute("y")),
      name: (lines[0] || "").slice(ident.length + 1),
      frequency: (lines[1] || "").slice(words.length + 1),
      latitudeText: position[0] || "", longitudeText: position[1] || "",
      identKey: ident.toLowerCase(), row: null,
    };
    station.nameKey = station.name.toLowerCase();
    station.latitude = Number(el.dataset.latitude);
    station.longitude = Number(el.dataset.longitude);
    station.channel = el.dataset.channel;
    station.offset = el.dataset.offset;
    station.title = title;
    stations.push(station);
    stationOf.set(el, station);
  }

  // The part of the map in view, in the map's own pixels.
  const view = { x: 0, y: 0, w: WIDTH, h: HEIGHT };
  let chosen = null;
  let highlight = null;

  // Map pixels to a pixel of the screen: symbols, labels and degrees are
  // drawn this much larger in the map, so that on the screen they keep the
  // size they have in the SVG, however the page fits the map in and
  // however far it is zoomed.
  function scale() {
    const width = mapRect().width;
    return view.w / (width > 0 ? width : WIDTH);
  }

  // Moves the view at once; the map follows at the next frame, however
  // many events come before it.
  function setView(x, y, w) {
    w = Math.min(WIDTH, Math.max(WIDTH / MOST_ZOOM, w));
    const h = w * HEIGHT / WIDTH;
    // The centre stays on the map, so any station can be brought to it.
    const cx = Math.min(WIDTH, Math.max(0, x + w / 2));
    const cy = Math.min(HEIGHT, Math.max(0, y + h / 2));
    view.x = cx - w / 2;
    view.y = cy - h / 2;
    view.w = w;
    view.h = h;
    if (!framePending) {
      framePending = true;
      requestAnimationFrame(drawView);
    }
  }

  let framePending = false;
  let drawnScale = NaN;
  function drawView() {
    framePending = false;
    map.setAttribute("viewBox", `${view.x} ${view.y} ${view.w} ${view.h}`);
    const s = scale();
    // Symbols and labels keep their size on the screen: a change of the
    // shapes in the defs changes every symbol, so only when the zoom does.
    if (s !== drawnScale) {
      drawnScale = s;
      for (const symbol of symbols) symbol.setAttribute("transform", `scale(${s})`);
      labels.setAttribute("font-size", LABEL_FONT * s);
      labels.setAttribute("stroke-width", 3 * s);
      if (highlight) {
        highlight.setAttribute("r", 11 * s);
        highlight.setAttribute("stroke-width", 2.5 * s);
      }
    }
    drawGraticule();
    drawLabels();
    if (performance.getEntriesByName("map-drawn").length === 0) performance.mark("map-drawn");
  }

  function zoomAbout(px, py, factor) {
    const w = Math.min(WIDTH, Math.max(WIDTH / MOST_ZOOM, view.w / factor));
    const f = view.w / w;
    setView(px - (px - view.x) / f, py - (py - view.y) / f, w);
  }

  function centreOn(px, py, w) {
    w = w === undefined ? view.w : w;
    setView(px - w / 2, py - w * HEIGHT / WIDTH / 2, w);
  }

  // The map's box on the screen, from the whole SVG's place there (the
  // map's own bounding box is that of what it draws, which zooming grows).
  function mapRect() {
    const m = whole.getScreenCTM();
    if (!m) return { left: 0, top: 0, width: 0, height: 0 };
    const x = map.x.baseVal.value;
    const y = map.y.baseVal.value;
    return { left: m.e + m.a * x, top: m.f + m.d * y,
             width: m.a * map.width.baseVal.value, height: m.d * map.height.baseVal.value };
  }

  // A point of the screen in the map's pixels, in the view as it is about
  // to be drawn (the map's box on the screen keeps the view's shape).
  function mapPoint(clientX, clientY) {
    const rect = mapRect();
    if (rect.width === 0 || rect.height === 0) return { x: view.x + view.w / 2, y: view.y + view.h / 2 };
    return {
      x: view.x + (clientX - rect.left) / rect.width * view.w,
      y: view.y + (clientY - rect.top) / rect.height * view.h,
    };
  }

  function viewCentreClient() {
    const rect = mapRect();
    return { x: rect.left + rect.width / 2, y: rect.top + rect.height / 2 };
  }

  function longitudeAt(x) { return WEST + x / WIDTH * LONGITUDE_SPAN; }
  function latitudeAt(y) { return NORTH - y / HEIGHT * (NORTH - SOUTH); }
  function xOfLongitude(longitude) { return (longitude - WEST) / LONGITUDE_SPAN * WIDTH; }
  function yOfLatitude(latitude) { return (NORTH - latitude) / (NORTH - SOUTH) * HEIGHT; }

  function degreeLabel(value, positive, negative) {
    let text = String(Math.round(Math.abs(value) * 100) / 100) + "°";
    if (Math.abs(value) >= 0.005) text += value < 0 ? negative : positive;
    return text;
  }
  function longitudeLabel(longitude) {
    while (longitude > 180) longitude -= 360;
    while (longitude < -180) longitude += 360;
    if (Math.abs(Math.abs(longitude) - 180) < 0.005) return "180°";
    return degreeLabel(longitude, "E", "W");
  }

  function svgElement(name, attributes, text) {
    const el = document.createElementNS(SVG_NS, name);
    for (const [key, value] of Object.entries(attributes)) el.setAttribute(key, value);
    if (text !== undefined) el.textContent = text;
    return el;
  }

  function drawGraticule() {
    const s = scale();
    const left = Math.max(0, view.x);
    const right = Math.min(WIDTH, view.x + view.w);
    const top = Math.max(0, view.y);
    const bottom = Math.min(HEIGHT, view.y + view.h);
    const west = longitudeAt(left);
    const east = longitudeAt(right);
    const north = latitudeAt(top);
    const south = latitudeAt(bottom);
    const span = Math.max(east - west, north - south);
    const step = STEPS.find((candidate) => span / candidate <= MOST_LINES) || STEPS[STEPS.length - 1];
    const texts = [];
    let d = "";
    const clear = 14 * s;
    for (let longitude = Math.ceil(west / step) * step; longitude <= east; longitude += step) {
      const x = xOfLongitude(longitude);
      d += `M${x} 0V${HEIGHT}`;
      if (x - left < clear || right - x < clear) continue;
      texts.push(svgElement("text", { "x": x, "y": bottom - 4 * s, "text-anchor": "middle" },
        longitudeLabel(longitude)));
    }
    for (let latitude = Math.ceil(south / step) * step; latitude <= north; latitude += step) {
      const y = yOfLatitude(latitude);
      d += `M0 ${y}H${WIDTH}`;
      if (y - top < clear || bottom - y < clear) continue;
      texts.push(svgElement("text", { "x": left + 3 * s, "y": y - 2 * s },
        degreeLabel(latitude, "N", "S")));
    }
    graticule.setAttribute("d", d);
    graticule.dataset.step = step;
    degreeLabels.setAttribute("font-size", GRATICULE_FONT * s);
    degreeLabels.setAttribute("stroke-width", 2.5 * s);
    degreeLabels.replaceChildren(...texts);
  }

  // Ident labels for the stations in view when they are few enough, placed
  // as the SVG writer places them: the first free place of eight, in
  // screen pixels, never over another label or symbol.
  function drawLabels() {
    const s = scale();
    const inView = [];
    for (const station of stations) {
      if (station.x >= view.x && station.x <= view.x + view.w &&
          station.y >= view.y && station.y <= view.y + view.h) {
        inView.push(station);
        if (inView.length > MOST_LABELLED) break;
      }
    }
    const texts = [];
    if (inView.length <= MOST_LABELLED) {
      const left = Math.max(0, view.x) / s;
      const right = Math.min(WIDTH, view.x + view.w) / s;
      const top = Math.max(0, view.y) / s;
      const bottom = Math.min(HEIGHT, view.y + view.h) / s;
      const taken = inView.map((st) => [st.x / s - SYMBOL_HALF, st.y / s - SYMBOL_HALF,
                                        st.x / s + SYMBOL_HALF, st.y / s + SYMBOL_HALF]);
      for (const station of inView) {
        const characters = Array.from(station.ident).length;
        if (characters === 0) continue;
        const x = station.x / s;
        const y = station.y / s;
        const width = characters * CHARACTER_EM * LABEL_FONT;
        for (const [dx, dy, anchor] of LABEL_PLACES) {
          const ax = x + dx * LABEL_FONT;
          const baseline = y + dy * LABEL_FONT;
          const l = anchor > 0 ? ax : anchor < 0 ? ax - width : ax - width / 2;
          const box = [l, baseline - ASCENT_EM * LABEL_FONT, l + width, baseline + DESCENT_EM * LABEL_FONT];
          if (box[0] < left || box[1] < top || box[2] > right || box[3] > bottom) continue;
          if (taken.some((o) => box[0] < o[2] && o[0] < box[2] && box[1] < o[3] && o[1] < box[3])) continue;
          taken.push(box);
          const attributes = { "x": station.x, "y": station.y, "dx": `${dx}em`, "dy": `${dy}em` };
          if (anchor <= 0) attributes["text-anchor"] = anchor < 0 ? "end" : "middle";
          texts.push(svgElement("text", attributes, station.ident));
          break;
        }
      }
    }
    labels.replaceChildren(...texts);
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

  viewport.addEventListener("pointerdown", (event) => {
    if (event.button !== 0) return;
    viewport.setPointerCapture(event.pointerId);
    pointers.set(event.pointerId, { x: event.clientX, y: event.clientY });
    startGesture();
  });

  viewport.addEventListener("pointermove", (event) => {
    if (!pointers.has(event.pointerId)) return;
    pointers.set(event.pointerId, { x: event.clientX, y: event.clientY });
    if (!gesture) return;
    if (gesture.kind === "pan") {
      const dx = event.clientX - gesture.x;
      const dy = event.clientY - gesture.y;
      if (!gesture.moved && Math.hypot(dx, dy) < 3) return;
      gesture.moved = true;
      viewport.classList.add("dragging");
      hideCard();
      const width = mapRect().width;
      const perPixel = width > 0 ? gesture.view.w / width : 1;
      setView(gesture.view.x - dx * perPixel, gesture.view.y - dy * perPixel, gesture.view.w);
    } else {
      const [a, b] = Array.from(pointers.values());
      const factor = Math.hypot(a.x - b.x, a.y - b.y) / gesture.distance;
      const w = Math.min(WIDTH, Math.max(WIDTH / MOST_ZOOM, gesture.w / factor));
      const f = view.w / w;
      setView(gesture.mid.x - (gesture.mid.x - view.x) / f,
              gesture.mid.y - (gesture.mid.y - view.y) / f, w);
    }
  });

  function endPointer(event) {
    if (!pointers.delete(event.pointerId)) return;
    viewport.classList.remove("dragging");
    startGesture();
  }
  viewport.addEventListener("pointerup", endPointer);
  viewport.addEventListener("pointercancel", endPointer);

  viewport.addEventListener("wheel", (event) => {
    event.preventDefault();
    const lines = event.deltaMode === 1 ? 16 : event.deltaMode === 2 ? 400 : 1;
    const factor = Math.exp(-event.deltaY * lines * 0.002);
    const p = mapPoint(event.clientX, event.clientY);
    zoomAbout(p.x, p.y, factor);
  }, { passive: false });

  function zoomAtCentre(factor) {
    zoomAbout(view.x + view.w / 2, view.y + view.h / 2, factor);
  }
  document.getElementById("zoom-in").addEventListener("click", () => zoomAtCentre(BUTTON_ZOOM));
  document.getElementById("zoom-out").addEventListener("click", () => zoomAtCentre(1 / BUTTON_ZOOM));
  document.getElementById("whole-map").addEventListener("click", () => setView(0, 0, WIDTH));

  viewport.addEventListener("keydown", (event) => {
    const pan = { ArrowLeft: [-1, 0], ArrowRight: [1, 0], ArrowUp: [0, -1], ArrowDown: [0, 1] }[event.key];
    if (pan) {
      setView(view.x + pan[0] * view.w * KEY_PAN, view.y + pan[1] * view.h * KEY_PAN, view.w);
    } else if (event.key === "+" || event.key === "=") {
      zoomAtCentre(BUTTON_ZOOM);
    } else if (event.key === "-") {
      zoomAtCentre(1 / BUTTON_ZOOM);
    } else if (event.key === "0") {
      setView(0, 0, WIDTH);
    } else {
      return;
    }
    event.preventDefault();
  });

  // The card: the fields of the station under the pointer.
  function showCard(station, clientX, clientY) {
    const lines = [
      ["card-ident", station.ident || "(no ident)"],
      ["card-name", station.name],
      ["card-kind", `${KIND_WORDS[station.kind] || station.kind} · ${station.frequency}`],
      ["card-position", `${station.latitudeText} ${station.longitudeText}`],
      ["card-degrees", `${station.latitude}, ${station.longitude}`],
      ["card-record", (station.channel !== undefined ? `channel ${station.channel}, ` : "") +
                      `record at byte ${station.offset}`],
    ];
    card.replaceChildren(...lines.map(([name, text]) => {
      const line = document.createElement("div");
      line.className = name;
      line.textContent = text;
      return line;
    }));
    card.hidden = false;
    const margin = 14;
    const width = card.offsetWidth;
    const height = card.offsetHeight;
    let left = clientX + margin;
    let top = clientY + margin;
    if (left + width > window.innerWidth) left = clientX - margin - width;
    if (top + height > window.innerHeight) top = clientY - margin - height;
    card.style.left = `${Math.max(0, left)}px`;
    card.style.top = `${Math.max(0, top)}px`;
  }
  function hideCard() { card.hidden = true; }

  navaids.addEventListener("pointerover", (event) => {
    if (gesture && gesture.moved) return;
    const station = stationOf.get(event.target);
    if (station) showCard(station, event.clientX, event.clientY);
  });
  navaids.addEventListener("pointerout", (event) => {
    if (stationOf.has(event.target) && !stationOf.has(event.relatedTarget)) hideCard();
  });

  // A chosen station: centred, ringed, and its row marked.
  function choose(station) {
    chosen = station;
    centreOn(station.x, station.y, Math.min(view.w, WIDTH / CHOSEN_ZOOM));
    if (!highlight) {
      highlight = svgElement("circle", { "id": "chosen", "fill": "none", "stroke": "#ff7a00" });
      map.append(highlight);
    }
    highlight.setAttribute("cx", station.x);
    highlight.setAttribute("cy", station.y);
    highlight.setAttribute("r", 11 * scale());
    highlight.setAttribute("stroke-width", 2.5 * scale());
    for (const row of tbody.querySelectorAll("tr.chosen")) row.classList.remove("chosen");
    if (station.row) station.row.classList.add("chosen");
    status.textContent = `${station.ident} ${station.name}`;
    const centre = viewCentreClient();
    showCard(station, centre.x, centre.y);
  }

  // The search: idents and names holding what is typed, in any case, an
  // ident that is the text itself first, then idents that start with it.
  let matches = [];
  let active = -1;

  function findMatches(text) {
    const query = text.trim().toLowerCase();
    if (query === "") return [];
    const ranked = [];
    for (const station of stations) {
      let rank;
      if (station.identKey === query) rank = 0;
      else if (station.identKey.startsWith(query)) rank = 1;
      else if (station.identKey.includes(query)) rank = 2;
      else if (station.nameKey.includes(query)) rank = 3;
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
      item.append(ident, ` ${station.name} · ${KIND_WORDS[station.kind] || station.kind} ${station.frequency}`);
      item.addEventListener("mousedown", (event) => event.preventDefault());
      item.addEventListener("click", () => pick(i));
      return item;
    }));
    const open = search.value.trim() !== "";
    matchList.hidden = !open || shown.length === 0;
    search.setAttribute("aria-expanded", String(!matchList.hidden));
    status.textContent = open ? `${matches.length} found` : "";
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

  // The table: one row a station, sorted by a click on a column's head,
  // centring the map on a station at a click on its row.
  const collator = new Intl.Collator(undefined, { numeric: true, sensitivity: "base" });
  const sortKeys = {
    kind: (st) => st.kind,
    ident: (st) => st.ident,
    name: (st) => st.name,
    frequency: (st) => kilohertz(st.frequency),
    latitude: (st) => st.latitude,
    longitude: (st) => st.longitude,
  };
  let sorted = { key: null, ascending: true };

  // "108.40 MHz" as 108400, so that NDBs (kHz) come before VORs; NaN for
  // a frequency that is not a plain number (a bad BCD digit).
  function kilohertz(text) {
    const parts = /^(\d+(?:\.\d+)?) (MHz|kHz)$/.exec(text);
    if (!parts) return NaN;
    return Number(parts[1]) * (parts[2] === "MHz" ? 1000 : 1);
  }

  function compare(a, b, key) {
    const x = sortKeys[key](a);
    const y = sortKeys[key](b);
    if (typeof x === "number") {
      const xn = Number.isNaN(x);
      const yn = Number.isNaN(y);
      if (xn || yn) return xn === yn ? 0 : xn ? 1 : -1;
      return x - y;
    }
    return collator.compare(x, y);
  }

  function sortBy(key) {
    const ascending = sorted.key === key ? !sorted.ascending : true;
    sorted = { key, ascending };
    const order = stations.slice().sort((a, b) =>
      (ascending ? compare(a, b, key) : compare(b, a, key)) || a.index - b.index);
    const fragment = document.createDocumentFragment();
    for (const station of order) fragment.append(station.row);
    tbody.append(fragment);
    for (const button of table.tHead.querySelectorAll("button")) {
      button.parentElement.setAttribute("aria-sort",
        button.dataset.sort === key ? (ascending ? "ascending" : "descending") : "none");
    }
  }

  function buildTable() {
    const fragment = document.createDocumentFragment();
    for (const station of stations) {
      const row = document.createElement("tr");
      for (const text of [KIND_WORDS[station.kind] || station.kind, station.ident, station.name,
                          station.frequency, station.latitudeText, station.longitudeText]) {
        const cell = document.createElement("td");
        cell.textContent = text;
        row.append(cell);
      }
      station.row = row;
      fragment.append(row);
    }
    tbody.append(fragment);
    if (chosen) chosen.row.classList.add("chosen");
    table.dataset.ready = "true";
    performance.mark("table-built");
  }

  const rowStation = new WeakMap();
  tbody.addEventListener("click", (event) => {
    const row = event.target.closest("tr");
    const station = row && rowStation.get(row);
    if (!station) return;
    choose(station);
    viewport.scrollIntoView({ block: "nearest" });
  });
  for (const button of table.tHead.querySelectorAll("button")) {
    button.addEventListener("click", () => {
      if (table.dataset.ready) sortBy(button.dataset.sort);
    });
  }

  window.addEventListener("resize", () => setView(view.x, view.y, view.w));
  setView(0, 0, WIDTH);

  // The map first; the table once the map is on the screen. The card then
  // takes the place of the browser's own tooltip (titles taken out while
  // the page is read cost far more).
  requestAnimationFrame(() => setTimeout(() => {
    for (const station of stations) {
      if (station.title) station.title.remove();
      station.title = null;
    }
    buildTable();
    for (const station of stations) rowStation.set(station.row, station);
  }, 0));
})();
