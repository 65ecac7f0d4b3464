// The table of the map page's stations: all of them, what the search
// found, or those in view on the map (the switch in its caption), sorted
// by a click on a column's head. Only the rows near the window are made,
// as they scroll into it, so that a sort of 50,000 stations is a sort of
// numbers and a few dozen rows. A click on a row, or Enter on it, centres
// the map on its station; the rows take the focus one at a time (the
// arrow keys move it).
"use strict";
(function () {
  const page = window.navaidMap;
  if (!page) return;
  const KIND_WORDS = { "VOR": "VOR", "VOR-ILS": "VOR with ILS", "NDB": "NDB" };
  const SPARE_ROWS = 30;        // made beyond the window, each way
  const VIEW_REST_MS = 200;     // the stations in view are listed once the map rests this long

  const table = document.getElementById("station-table");
  const tbody = table.tBodies[0];
  const shows = document.getElementById("table-shows");
  const count = document.getElementById("table-count");
  const stations = page.stations;

  const TEXT_KEYS = {
    kind: (st) => st.kind,
    ident: (st) => st.ident,
    name: (st) => st.name,
  };
  // "108.40 MHz" as 108400, so that NDBs (kHz) come before VORs; a
  // frequency that is not a plain number (a bad BCD digit) after all.
  function kilohertz(text) {
    const parts = /^(\d+(?:\.\d+)?) (MHz|kHz)$/.exec(text);
    if (!parts) return Infinity;
    return Number(parts[1]) * (parts[2] === "MHz" ? 1000 : 1);
  }
  const NUMBER_KEYS = {
    frequency: (st) => kilohertz(st.frequency),
    latitude: (st) => st.latitude,
    longitude: (st) => st.longitude,
  };

  // A text's key of order: in any case, accents aside, runs of digits
  // by their value (A9 before A10); compared as plain strings, 50,000 of
  // them sort in a few dozen milliseconds where a collator takes seconds.
  function orderKey(text) {
    return text.normalize("NFD").replace(/\p{M}/gu, "").toLowerCase()
      .replace(/\d+/g, (digits) => digits.replace(/^0+(?=\d)/, "").padStart(12, "0"));
  }
  // Each column's key a station, made once; the texts' in the background
  // after the table is first shown, a slice at a time, so that no frame
  // of the map waits for them.
  const sortValues = {};
  const SLICE = 4000;
  function valuesOf(key) {
    if (sortValues[key] && sortValues[key].done === stations.length) return sortValues[key].values;
    keySlice(key, stations.length);
    return sortValues[key].values;
  }
  function keySlice(key, most) {
    let entry = sortValues[key];
    if (!entry) {
      entry = sortValues[key] = { values: NUMBER_KEYS[key] ? new Float64Array(stations.length) : [], done: 0 };
    }
    const end = Math.min(stations.length, entry.done + most);
    const make = NUMBER_KEYS[key] || ((st) => orderKey(TEXT_KEYS[key](st)));
    for (let i = entry.done; i < end; ++i) entry.values[i] = make(stations[i]);
    entry.done = end;
    return end === stations.length;
  }
  function compareKeys(x, y) {
    return x < y ? -1 : x > y ? 1 : 0;
  }

  let source = stations;        // what the switch shows, in the file's order
  let list = stations;          // in the table's order
  let sorted = { key: null, ascending: true };
  let found = null;             // what the search found, while it holds a text
  let focusAt = 0;              // the row that takes the focus, in the list

  function setSort() {
    if (!sorted.key) {
      list = source;
      return;
    }
    const values = valuesOf(sorted.key);
    const sign = sorted.ascending ? 1 : -1;
    const order = NUMBER_KEYS[sorted.key] ? (x, y) => (x === y ? 0 : x - y) : compareKeys;
    list = source.slice().sort((a, b) => sign * order(values[a.index], values[b.index]) || a.index - b.index);
  }

  function sortBy(key) {
    const ascending = sorted.key === key ? !sorted.ascending : true;
    sorted = { key, ascending };
    setSort();
    for (const button of table.tHead.querySelectorAll("button")) {
      button.parentElement.setAttribute("aria-sort",
        button.dataset.sort === key ? (ascending ? "ascending" : "descending") : "none");
    }
    focusAt = 0;
    render(true);
  }

  // The stations of the switch's choice.
  function setSource() {
    if (shows.value === "found") {
      source = found || [];
    } else if (shows.value === "view") {
      const v = page.view();
      const right = v.x + v.w;
      const bottom = v.y + v.h;
      // On the world's page a station is in view at whichever turn of the
      // map it is drawn: its place a whole number of turns on, past the
      // view's west edge, first.
      const turn = (st) => (page.WRAPS ? Math.ceil((v.x - st.x) / page.WIDTH) * page.WIDTH : 0);
      source = stations.filter((st) => st.x + turn(st) >= v.x && st.x + turn(st) <= right &&
                                       st.y >= v.y && st.y <= bottom);
    } else {
      source = stations;
    }
    // With --against, "changed only" hides the others here too.
    if (source.some((st) => st.hidden)) source = source.filter((st) => !st.hidden);
    // The search's own order, best first, until a column is chosen.
    setSort();
    focusAt = 0;
    count.textContent = `${list.length} of ${stations.length}`;
    table.setAttribute("aria-rowcount", String(list.length + 1));
    render(true);
  }

  // The rows near the window, between two spacers of the height of the
  // rows not made; the row with the focus kept in the page while it stays
  // among them.
  const before = spacer();
  const after = spacer();
  let rowHeight = 0;
  let made = { first: 0, last: 0 };
  const rowStation = new WeakMap();

  function spacer() {
    const row = document.createElement("tr");
    row.className = "spacer";
    row.setAttribute("aria-hidden", "true");
    const cell = document.createElement("td");
    cell.colSpan = 6;
    row.append(cell);
    return row;
  }

  function makeRow(st, at) {
    const row = document.createElement("tr");
    row.tabIndex = at === focusAt ? 0 : -1;
    row.setAttribute("aria-rowindex", String(at + 2));
    if (st === page.chosen()) row.classList.add("chosen");
    for (const text of [KIND_WORDS[st.kind] || st.kind, st.ident, st.name, st.frequency,
                        st.latitudeText, st.longitudeText]) {
      const cell = document.createElement("td");
      cell.textContent = text;
      row.append(cell);
    }
    rowStation.set(row, st);
    row.position = at;
    return row;
  }

  function render(anew = false) {
    if (!table.dataset.ready) return;
    if (!rowHeight) {
      tbody.append(makeRow(stations[0] || { kind: "", ident: "", name: "", frequency: "" }, -1));
      rowHeight = tbody.lastElementChild.getBoundingClientRect().height || 20;
      tbody.lastElementChild.remove();
    }
    // The rows the window shows, and those made about them.
    const top = before.getBoundingClientRect().top;
    const shownFirst = Math.max(0, Math.floor(-top / rowHeight));
    const shownLast = Math.min(list.length, Math.ceil((window.innerHeight - top) / rowHeight));
    if (!anew && shownFirst >= made.first && shownLast <= made.last && made.last <= list.length) return;
    const first = Math.max(0, Math.min(list.length, shownFirst - SPARE_ROWS));
    const last = Math.min(list.length, Math.max(first, shownLast) + SPARE_ROWS);
    const focused = anew ? null : tbody.querySelector("tr:focus");
    const keep = focused && focused.position >= first && focused.position < last ? focused : null;
    for (const row of Array.from(tbody.rows)) {
      if (row !== keep && row !== before && row !== after) row.remove();
    }
    if (!before.parentNode) tbody.prepend(before);
    if (!after.parentNode) tbody.append(after);
    const head = document.createDocumentFragment();
    const tail = document.createDocumentFragment();
    for (let at = first; at < last; ++at) {
      if (keep && at === keep.position) continue;
      (keep && at < keep.position ? head : tail).append(makeRow(list[at], at));
    }
    tbody.insertBefore(head, keep || after);
    tbody.insertBefore(tail, after);
    before.firstChild.style.height = `${first * rowHeight}px`;
    after.firstChild.style.height = `${(list.length - last) * rowHeight}px`;
    before.hidden = first === 0;
    after.hidden = last === list.length;
    made = { first, last };
    if (!tbody.querySelector('tr[tabindex="0"]') && tbody.rows.length > 2) tbody.rows[1].tabIndex = 0;
  }

  let scrollPending = false;
  window.addEventListener("scroll", () => {
    if (scrollPending) return;
    scrollPending = true;
    requestAnimationFrame(() => {
      scrollPending = false;
      render();
    });
  }, { passive: true });
  window.addEventListener("resize", () => render(true));

  function rowAt(at) {
    for (const row of tbody.rows) if (row.position === at) return row;
    return null;
  }
  // The row of a place in the list focused, made first when it is not.
  function focusRow(at) {
    if (at < 0 || at >= list.length) return;
    for (const row of tbody.querySelectorAll('tr[tabindex="0"]')) row.tabIndex = -1;
    focusAt = at;
    let row = rowAt(at);
    if (!row) {
      const top = before.getBoundingClientRect().top + window.scrollY;
      window.scrollTo(0, top + at * rowHeight - window.innerHeight / 2);
      render(true);
      row = rowAt(at);
    }
    if (!row) return;
    row.tabIndex = 0;
    row.focus();
  }

  function chooseRow(row) {
    const st = row && rowStation.get(row);
    if (!st) return;
    page.choose(st);
    page.viewport.scrollIntoView({ block: "start" });
  }
  tbody.addEventListener("click", (event) => chooseRow(event.target.closest("tr")));
  tbody.addEventListener("keydown", (event) => {
    const row = event.target.closest("tr");
    if (!row || row.position === undefined) return;
    if (event.key === "Enter") chooseRow(row);
    else if (event.key === "ArrowDown") focusRow(row.position + 1);
    else if (event.key === "ArrowUp") focusRow(row.position - 1);
    else if (event.key === "Home") focusRow(0);
    else if (event.key === "End") focusRow(list.length - 1);
    else return;
    event.preventDefault();
  });
  tbody.addEventListener("focusin", (event) => {
    const row = event.target.closest("tr");
    if (!row || row.position === undefined || row.tabIndex === 0) return;
    for (const other of tbody.querySelectorAll('tr[tabindex="0"]')) other.tabIndex = -1;
    row.tabIndex = 0;
    focusAt = row.position;
  });
  for (const button of table.tHead.querySelectorAll("button")) {
    button.addEventListener("click", () => {
      if (table.dataset.ready) sortBy(button.dataset.sort);
    });
  }

  page.hooks.chosen.push((st) => {
    for (const row of tbody.querySelectorAll("tr.chosen")) row.classList.remove("chosen");
    for (const row of tbody.rows) if (rowStation.get(row) === st) row.classList.add("chosen");
  });
  // The search's finds: the table shows them while the search holds a
  // text (unless the map's view was asked for), all again once it is empty.
  page.hooks.found = (stationsFound) => {
    found = stationsFound;
    if (found && shows.value === "all") shows.value = "found";
    else if (!found && shows.value === "found") shows.value = "all";
    if (shows.value !== "view") setSource();
  };
  shows.addEventListener("change", setSource);
  const changedOnly = document.getElementById("changed-only");
  if (changedOnly) changedOnly.addEventListener("change", setSource);
  let viewTimer = 0;
  page.hooks.drawn.push(() => {
    if (shows.value !== "view") return;
    clearTimeout(viewTimer);
    viewTimer = setTimeout(setSource, VIEW_REST_MS);
  });

  // For tests: the table's stations in its order.
  table.listed = () => list.map((st) => st.index);

  // The map first; the table once the map is on the screen, the columns'
  // keys made after it.
  requestAnimationFrame(() => setTimeout(() => {
    table.dataset.ready = "true";
    setSource();
    performance.mark("table-built");
    const keys = Object.keys(TEXT_KEYS).concat(Object.keys(NUMBER_KEYS));
    (function keysLater() {
      if (keySlice(keys[0], SLICE)) keys.shift();
      if (keys.length > 0) setTimeout(keysLater, 0);
      else table.dataset.ranked = "true";
    })();
  }, 0));
})();
