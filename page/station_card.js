// The card of the map page: over the map, beside the pointer, the fields
// of the station under it and a line for each other station there; with
// --against, the station then and now (the panel shows that too).
"use strict";
(function () {
  const page = window.navaidMap;
  if (!page) return;
  const card = document.getElementById("card");
  const { KIND_WORDS, CHANGE_COLOURS } = page;

  // It follows the pointer and goes when the view changes.
  function stationLines(station) {
    return [
      ["card-ident", station.ident || "(no ident)"],
      ["card-name", station.name],
      ["card-kind", `${KIND_WORDS[station.kind] || station.kind} · ${station.frequency}`],
      ["card-position", `${station.latitudeText} ${station.longitudeText}`],
      ["card-degrees", `${station.latitude}, ${station.longitude}`],
      ["card-record", (station.channel !== undefined ? `channel ${station.channel}, ` : "") +
                      `record at byte ${station.offset}`],
      // A VOR's: degrees east positive, as the formats give it.
      ...(station.variation !== undefined ? [["card-variation", `variation ${station.variation}°`]] : []),
    ];
  }
  // With --against: what changed, and the station then and now side by side.
  function thenAndNow(station) {
    const compare = document.createElement("div");
    compare.className = "card-compare";
    const word = document.createElement("div");
    word.className = "card-today";
    word.textContent = station.today + (station.moved && station.change !== "gone" ? ` ${station.moved}` : "") +
      (station.change === "gone" && station.todayName ? `: in its place ${station.todayName}, ${station.moved}` : "");
    if (station.change) word.style.color = CHANGE_COLOURS[station.change];
    compare.append(word);
    const rows = [["", "then", "now"],
                  ["name", station.name, station.todayName],
                  ["frequency", station.frequency, station.todayFrequency],
                  ["position", `${station.latitude}, ${station.longitude}`, station.todayPosition]];
    for (const [head, then, now] of rows) {
      for (const [text, name] of [[head, "card-head"], [then, "card-then"], [now, "card-now"]]) {
        const cell = document.createElement("span");
        cell.className = name;
        cell.textContent = text;
        compare.append(cell);
      }
    }
    return compare;
  }
  // The nearest station in full, the others under it a line each: over a
  // crowd the card stays small, the panel (a click) lists them all.
  const MOST_IN_CARD = 6;
  function showCard(found, clientX, clientY) {
    const parts = [];
    found.slice(0, MOST_IN_CARD).forEach((station, i) => {
      const block = document.createElement("div");
      block.className = i === 0 ? "card-station" : "card-station card-brief";
      if (i > 0) {
        const ident = document.createElement("strong");
        ident.textContent = station.ident || "(no ident)";
        block.append(ident, ` ${KIND_WORDS[station.kind] || station.kind} ${station.frequency} ${station.name}`);
        parts.push(block);
        return;
      }
      for (const [name, text] of stationLines(station)) {
        const line = document.createElement("div");
        line.className = name;
        line.textContent = text;
        block.append(line);
      }
      if (station.today) block.append(thenAndNow(station));
      parts.push(block);
    });
    if (found.length > MOST_IN_CARD) {
      const more = document.createElement("div");
      more.className = "card-more";
      more.textContent = `and ${found.length - MOST_IN_CARD} more here: zoom in`;
      parts.push(more);
    }
    card.replaceChildren(...parts);
    card.hidden = false;
    // Beside the pointer, within the window and below the header.
    const margin = 14;
    const width = card.offsetWidth;
    const height = card.offsetHeight;
    const headerBottom = Math.max(0, document.querySelector("header").getBoundingClientRect().bottom);
    let left = clientX + margin;
    let top = clientY + margin;
    if (left + width > window.innerWidth) left = clientX - margin - width;
    if (top + height > window.innerHeight) top = clientY - margin - height;
    card.style.left = `${Math.max(0, left)}px`;
    card.style.top = `${Math.max(headerBottom, Math.min(top, window.innerHeight - height))}px`;
  }
  page.hooks.card = showCard;
  page.thenAndNow = thenAndNow;
})();
