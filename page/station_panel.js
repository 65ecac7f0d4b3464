// The station panel and the route of the map page. A click or a tap on a
// station, or Enter on the map, opens the panel: the station's kind, ident
// and its Morse code, name, frequency, position, variation where known,
// and the distance and course from the station chosen before it; over a
// crowd or a cluster's mark a list to choose from. On the map the keys then move among the
// stations in view (the arrows to the nearest that way, Tab in reading
// order), R adds the station to the route, Escape closes the panel.
// The route's legs are drawn on the chart and listed with their courses,
// distances and frequencies; the page's address keeps it; it is written
// out as a GPX route and a CSV of legs, made in the page.
"use strict";
(function () {
  const page = window.navaidMap;
  if (!page) return;
  const N = Navigation;
  const KIND_WORDS = { "VOR": "VOR", "VOR-ILS": "VOR with ILS", "NDB": "NDB" };
  const MOST_LISTED = 40;       // stations of a crowd listed in the panel
  const ARC_PARTS_PER_DEGREE = 1 / 2;  // points of a leg's great circle drawn
  const PHONE = window.matchMedia("(max-width: 600px)");
  const LEG_ROWS = 25;          // a column of the printed legs
  const MOST_LEG_COLUMNS = 3;   // and its columns: 100 stations on one page

  const panel = document.getElementById("panel");
  const panelList = document.getElementById("panel-list");
  const panelStation = document.getElementById("panel-station");
  const bearing = document.getElementById("bearing");
  const routeSection = document.getElementById("route");
  const routeBody = document.getElementById("route-legs").tBodies[0];
  const routeTotal = document.getElementById("route-total");
  const routeLine = document.getElementById("route-line");
  const routeLabels = document.getElementById("route-labels");
  const viewport = page.viewport;

  // Each station's variation as a number, where the page gives one
  // (a VOR's, degrees east).
  for (const st of page.stations) {
    const v = st.variation;
    st.variationEast = v === undefined || v === "" || !Number.isFinite(Number(v)) ? null : Number(v);
  }
  // A station as the sums take it.
  function place(st) {
    return { index: st.index, ident: st.ident, name: st.name, kind: st.kind, frequency: st.frequency,
             latitude: st.latitude, longitude: st.longitude, variation: st.variationEast };
  }

  let shown = null;       // the station in the panel
  let previous = null;    // the station chosen before it
  let keyboard = false;   // the keys move among the stations
  let route = [];

  function element(name, className, text) {
    const el = document.createElement(name);
    if (className) el.className = className;
    if (text !== undefined) el.textContent = text;
    return el;
  }

  function courseWords(leg) {
    let text = `${N.courseText(leg.course)} T`;
    if (leg.magnetic !== null) text += ` ${N.courseText(leg.magnetic)} M`;
    return text;
  }

  function measure(from, to) {
    const gc = N.greatCircle(from.latitude, from.longitude, to.latitude, to.longitude);
    return { ...gc, magnetic: N.magneticCourse(gc.course, from.variationEast) };
  }

  // The station's lines in the panel.
  function showStation(st) {
    const lines = [
      element("div", "panel-kind", KIND_WORDS[st.kind] || st.kind),
      element("div", "panel-ident"),
      element("div", "panel-name", st.name),
      element("div", "panel-frequency", st.frequency),
      element("div", "panel-position", N.positionText(st.latitude, st.longitude)),
    ];
    lines[1].append(element("strong", "", st.ident || "(no ident)"), " ",
                    element("span", "panel-morse", N.morse(st.ident)));
    if (st.variationEast !== null) {
      lines.push(element("div", "panel-variation", `Variation ${N.variationText(st.variationEast)}`));
    }
    // The comparison with today's data, where the export made one.
    if (st.today) lines.push(page.thenAndNow(st));
    if (previous && previous !== st) {
      const m = measure(previous, st);
      lines.push(element("div", "panel-from",
        `From ${previous.ident || "(no ident)"}: ${N.distanceText(m.nm)}, ${courseWords(m)}`));
    }
    panelStation.replaceChildren(...lines);
    document.getElementById("panel-add").disabled = route[route.length - 1] === st;
  }

  // The panel for the first of the stations found; over a crowd, a list
  // of them all to choose from.
  function open(found) {
    panelList.replaceChildren();
    if (found.length > 1) {
      const list = element("ul", "panel-crowd");
      list.setAttribute("aria-label", `${found.length} stations here`);
      for (const st of found.slice(0, MOST_LISTED)) {
        const item = element("li");
        const button = element("button", "", "");
        button.type = "button";
        button.append(element("strong", "", st.ident || "?"),
                      ` ${KIND_WORDS[st.kind] || st.kind} ${st.frequency} ${st.name}`);
        button.addEventListener("click", () => pick(st));
        item.append(button);
        list.append(item);
      }
      panelList.append(element("div", "panel-count", `${found.length} stations here`), list);
      if (found.length > MOST_LISTED) {
        panelList.append(element("div", "panel-more", `and ${found.length - MOST_LISTED} more: zoom in`));
      }
    }
    pick(found[0]);
  }

  function pick(st) {
    if (st !== page.chosen()) page.choose(st, false);
    shown = st;
    panel.hidden = false;
    showStation(st);
    for (const button of panelList.querySelectorAll("button")) {
      button.setAttribute("aria-pressed", String(button.firstChild.textContent === (st.ident || "?") &&
                                                 button.textContent.endsWith(st.name)));
    }
    keepInSight(st);
  }

  // The panel lies over the map (on a phone a sheet over its foot): the
  // station is moved clear of it when it would lie under it, to the middle
  // of what the panel leaves (above a sheet, beside a panel).
  function keepInSight(st) {
    const v = page.view();
    const rect = page.chartRect();
    const box = panel.getBoundingClientRect();
    const [sx, sy] = page.screenOf(st);
    const left = box.left - rect.left;
    const top = box.top - rect.top;
    const margin = 16;
    const under = sx > left - margin && sx < box.right - rect.left + margin &&
                  sy > top - margin && sy < box.bottom - rect.top + margin;
    if (!under && sx > margin && sy > margin && sx < rect.width - margin && sy < rect.height - margin) return;
    let wantX = rect.width / 2;
    let wantY = rect.height / 2;
    if (PHONE.matches) wantY = Math.max(margin, top / 2);
    else wantX = Math.max(margin, left / 2);
    page.centreOn(v.x + (sx + rect.width / 2 - wantX) / v.zoom, v.y + (sy + rect.height / 2 - wantY) / v.zoom, v.w);
  }

  function close() {
    panel.hidden = true;
    shown = null;
    keyboard = false;
  }

  page.hooks.chosen.push((st) => {
    const before = page.chosen();
    if (before && before !== st) previous = before;
    if (!panel.hidden && shown !== st) {
      shown = st;
      showStation(st);
    }
  });
  page.hooks.picked = (found) => {
    if (found.length > 0) {
      keyboard = false;
      open(found);
    } else {
      close();
    }
  };

  // The stations drawn in view, whole or as clusters' marks (each with its
  // stations).
  function inView() {
    const rect = page.chartRect();
    // Each once: the chosen station is drawn over the cluster it leads too.
    const seen = new Set();
    return page.drawn().filter(([, sx, sy]) => sx >= 0 && sy >= 0 && sx <= rect.width && sy <= rect.height)
      .sort((a, b) => (b[4] ? 1 : 0) - (a[4] ? 1 : 0))
      .filter(([st]) => !seen.has(st) && seen.add(st));
  }
  function nearestTo(x, y) {
    let best = null;
    for (const entry of inView()) {
      const d = Math.hypot(entry[1] - x, entry[2] - y);
      if (!best || d < best[0]) best = [d, entry[0]];
    }
    return best && best[1];
  }
  const screenOf = page.screenOf;

  // The nearest station that lies that way: within 60 degrees of the
  // arrow's direction, the nearer to its line the better.
  function stepToward(dx, dy) {
    const [x, y] = screenOf(shown);
    let best = null;
    for (const [st, sx, sy] of inView()) {
      if (st === shown) continue;
      const along = (sx - x) * dx + (sy - y) * dy;
      const across = Math.abs((sx - x) * dy - (sy - y) * dx);
      if (along <= 0 || across > along * Math.tan(Math.PI / 3)) continue;
      const cost = along + 2 * across;
      if (!best || cost < best[0]) best = [cost, st];
    }
    return best && best[1];
  }
  function readingOrder() {
    return inView().sort((a, b) => Math.round(a[2]) - Math.round(b[2]) || a[1] - b[1] ||
                                   a[0].index - b[0].index).map((e) => e[0]);
  }

  // A station reached by the keys; a cluster's mark opens the list of its
  // stations, as a click on it does.
  function keyPick(st) {
    if (!st) return;
    const cluster = inView().find(([at, , , , members]) => at === st && members);
    if (cluster) {
      open(cluster[4]);
      return;
    }
    panelList.replaceChildren();
    pick(st);
  }

  page.hooks.key = (event) => {
    if (event.altKey || event.ctrlKey || event.metaKey) return false;
    if (event.key === "Enter" || event.key === " ") {
      const rect = page.chartRect();
      const st = shown && keyboard ? shown : page.chosen() && screenInView(page.chosen()) ?
        page.chosen() : nearestTo(rect.width / 2, rect.height / 2);
      if (!st) return event.key === " ";
      keyboard = true;
      keyPick(st);
      return true;
    }
    if (event.key === "Escape") {
      if (panel.hidden) return false;
      close();
      return true;
    }
    if (!keyboard || !shown) return false;
    const arrow = { ArrowLeft: [-1, 0], ArrowRight: [1, 0], ArrowUp: [0, -1], ArrowDown: [0, 1] }[event.key];
    if (arrow) {
      keyPick(stepToward(arrow[0], arrow[1]));
      return true;
    }
    if (event.key === "Tab") {
      const order = readingOrder();
      const at = order.indexOf(shown);
      const next = order[at + (event.shiftKey ? -1 : 1)];
      // Past the last station in view the focus goes on to the panel.
      if (!next) return false;
      keyPick(next);
      return true;
    }
    if (event.key === "r" || event.key === "R") {
      addToRoute(shown);
      return true;
    }
    return false;
  };
  function screenInView(st) {
    const [x, y] = screenOf(st);
    const rect = page.chartRect();
    return x >= 0 && y >= 0 && x <= rect.width && y <= rect.height;
  }

  document.getElementById("panel-close").addEventListener("click", () => {
    close();
    viewport.focus();
  });
  document.getElementById("panel-add").addEventListener("click", () => addToRoute(shown));
  panel.addEventListener("keydown", (event) => {
    if (event.key === "Escape") {
      close();
      viewport.focus();
    }
  });

  // From the chosen station to the pointer, as it moves.
  page.hooks.pointer = (clientX, clientY) => {
    const from = page.chosen();
    const to = from && page.positionAt(clientX, clientY);
    if (!to) {
      bearing.textContent = "";
      return;
    }
    const m = measure(from, to);
    bearing.textContent = `${from.ident || "(no ident)"} → ${N.distanceText(m.nm)} ${courseWords(m)}`;
  };
  viewport.addEventListener("pointerleave", () => { bearing.textContent = ""; });

  // The route.
  function addToRoute(st) {
    if (!st || route[route.length - 1] === st) return;
    route.push(st);
    routeChanged();
  }

  function routeChanged() {
    const fragment = N.routeFragment(route);
    const address = location.pathname + location.search + (fragment ? `#${fragment}` : "");
    if (location.hash.slice(1) !== fragment) history.replaceState(null, "", address);
    const { legs, total } = N.legs(route.map(place));
    routeBody.replaceChildren(...route.map((st, i) => {
      const row = element("tr");
      const leg = legs[i - 1];
      row.append(element("td", "", i === 0 ? "" : String(i)),
                 element("td", "", `${st.ident} ${st.name}`.trim()),
                 element("td", "", st.frequency),
                 element("td", "", leg ? courseWords(leg) : ""),
                 element("td", "", leg ? N.distanceText(leg.nm) : ""));
      // Any station taken out again, its neighbours joined by a leg.
      const remove = element("button", "", "×");
      remove.type = "button";
      remove.title = `Remove ${st.ident || "the station"} from the route`;
      remove.setAttribute("aria-label", remove.title);
      remove.addEventListener("click", () => {
        route.splice(i, 1);
        routeChanged();
        const rows = routeBody.rows;
        const next = rows[Math.min(i, rows.length - 1)];
        (next ? next.querySelector("button") : viewport).focus();
      });
      const cell = element("td", "route-remove");
      cell.append(remove);
      row.append(cell);
      return row;
    }));
    routeTotal.textContent = N.distanceText(total);
    routeSection.hidden = route.length === 0;
    // For the printed card, which lays the legs out under the chart in
    // columns of 25 rows, or up to three columns of as many as it takes,
    // and makes the chart room for them.
    const columns = Math.min(MOST_LEG_COLUMNS, Math.max(1, Math.ceil(route.length / LEG_ROWS)));
    document.documentElement.style.setProperty("--leg-columns", String(columns));
    document.documentElement.style.setProperty("--leg-rows", String(Math.ceil(route.length / columns)));
    if (shown) showStation(shown);
    // The route's stations drawn whole, over any cluster that counts them.
    page.pin(route);
    drawRoute();
  }

  // The route in the map's pixels: each leg a great circle's points, the
  // short way round, its longitudes going on from the station before, so
  // that a leg across the 180th meridian goes on past the map's edge
  // rather than back across the map; each station's place along it. On
  // the world's page, drawn again a turn east and west, the route goes on
  // whole from its first station; a box has each station once, where its
  // legs start.
  function routeTrack() {
    const places = [[route[0].x, route[0].y]];
    const legs = [];
    let x = route[0].x;
    for (let i = 1; i < route.length; ++i) {
      const a = route[i - 1];
      const b = route[i];
      const gc = N.greatCircle(a.latitude, a.longitude, b.latitude, b.longitude);
      const steps = Math.max(1, Math.min(90, Math.ceil(gc.nm / 60 * ARC_PARTS_PER_DEGREE)));
      const from = page.WRAPS ? x : a.x;
      const points = N.arcPoints(a.latitude, a.longitude, b.latitude, b.longitude, steps).map(([lat, lng]) => {
        const p = page.placeOf(lat, lng, { x: from, longitude: a.longitude });
        return [p.x, p.y];
      });
      x = points[points.length - 1][0];
      places.push([page.WRAPS ? x : b.x, b.y]);
      legs.push({ points, course: gc.course, nm: gc.nm });
    }
    const xs = places.map((p) => p[0]).concat(...legs.map((leg) => leg.points.map((p) => p[0])));
    return { places, legs, west: Math.min(...xs), east: Math.max(...xs) };
  }

  // The turns of the map at which the route lies in view: on the world's
  // page, which goes on round the globe, as many as the view reaches.
  function routeTurns(track, v, margin) {
    if (!page.WRAPS) return [0];
    const turns = [];
    const last = Math.floor((v.x + v.w + margin - track.west) / page.WIDTH);
    for (let n = Math.ceil((v.x - margin - track.east) / page.WIDTH); n <= last; ++n) turns.push(n * page.WIDTH);
    return turns;
  }

  // The legs on the chart, in the overlay's pixels, each with its course
  // and distance at its middle where that is in view.
  function drawRoute() {
    if (route.length < 2) {
      routeLine.setAttribute("d", route.length === 1 ? dotPath(route[0]) : "");
      routeLabels.replaceChildren();
      return;
    }
    const v = page.view();
    const rect = page.chartRect();
    const track = routeTrack();
    const parts = [];
    const texts = [];
    for (const turn of routeTurns(track, v, 0)) {
      for (const leg of track.legs) {
        const screen = leg.points.map(([x, y]) => [(x + turn - v.x) * v.zoom, (y - v.y) * v.zoom]);
        parts.push(screen.map(([x, y], j) => `${j === 0 ? "M" : "L"}${x.toFixed(1)} ${y.toFixed(1)}`).join(""));
        const [mx, my] = screen.length % 2 === 1 ? screen[(screen.length - 1) / 2] :
          [(screen[screen.length / 2 - 1][0] + screen[screen.length / 2][0]) / 2,
           (screen[screen.length / 2 - 1][1] + screen[screen.length / 2][1]) / 2];
        if (mx < 0 || mx > rect.width || my < 0 || my > rect.height) continue;
        const text = document.createElementNS(routeLabels.namespaceURI, "text");
        text.setAttribute("x", mx.toFixed(1));
        text.setAttribute("y", (my - 4).toFixed(1));
        text.setAttribute("text-anchor", "middle");
        text.textContent = `${N.courseText(leg.course)} ${Math.round(leg.nm)} NM`;
        texts.push(text);
      }
    }
    routeLine.setAttribute("d", parts.join(""));
    routeLabels.replaceChildren(...texts);
  }
  function dotPath(st) {
    const [x, y] = screenOf(st);
    return `M${x - 0.1} ${y}h0.2`;
  }
  page.hooks.drawn.push(drawRoute);

  document.getElementById("route-undo").addEventListener("click", () => {
    route.pop();
    routeChanged();
  });
  document.getElementById("route-clear").addEventListener("click", () => {
    route = [];
    routeChanged();
  });

  // A file made in the page and handed to the browser to keep.
  function download(name, type, text) {
    const url = URL.createObjectURL(new Blob([text], { type }));
    const link = element("a");
    link.href = url;
    link.download = name;
    document.body.append(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(url), 10000);
  }
  function fileName(extension) {
    const idents = route.map((st) => st.ident).join("-").replace(/[^A-Za-z0-9-]/g, "").replace(/--+/g, "-");
    return `route${idents ? "-" + idents.slice(0, 60) : ""}.${extension}`;
  }
  document.getElementById("route-gpx").addEventListener("click", () =>
    download(fileName("gpx"), "application/gpx+xml", N.gpxRoute(route.map(place), document.title)));
  document.getElementById("route-csv").addEventListener("click", () =>
    download(fileName("csv"), "text/csv", N.legsCsv(route.map(place))));
  // The kneeboard card: the view fitted to the route, printed once its
  // labels are placed.
  document.getElementById("route-print").addEventListener("click", () => {
    if (route.length > 0) {
      const places = routeTrack().places;
      const xs = places.map((p) => p[0]);
      const ys = places.map((p) => p[1]);
      const v = page.view();
      const across = Math.max(Math.max(...xs) - Math.min(...xs), (Math.max(...ys) - Math.min(...ys)) * v.w / v.h);
      page.centreOn((Math.max(...xs) + Math.min(...xs)) / 2, (Math.max(...ys) + Math.min(...ys)) / 2, across * 1.25);
    }
    const printWhenSettled = () => {
      if (viewport.dataset.settled === "true") window.print();
      else setTimeout(printWhenSettled, 50);
    };
    setTimeout(printWhenSettled, 50);
  });

  // The route of the page's address, at the start and when it changes.
  function routeFromAddress() {
    const found = N.parseRouteFragment(location.hash, page.stations);
    if (found.length === route.length && found.every((st, i) => st === route[i])) return;
    route = found;
    routeChanged();
  }
  window.addEventListener("hashchange", routeFromAddress);
  routeFromAddress();
})();
