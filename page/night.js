// The night's colours of the map page: dark when the system asks for
// them (prefers-color-scheme) or the switch in the header is pressed; the
// style sheet follows the root's data-scheme, the chart its palette.
// Printed, the page takes the day's again.
"use strict";
(function () {
  const page = window.navaidMap;
  const button = document.getElementById("night");
  if (!page || !button) return;
  const root = document.documentElement;
  const asked = window.matchMedia("(prefers-color-scheme: dark)");
  const DAY = { ...page.palette };
  // The symbols' colours at night, each for its day colour's: the kinds
  // light enough to stand 3:1 off the night's land and sea (4.5:1 as a
  // box's frequency), VORs still blue, ILSs green, NDBs magenta; the
  // fills under them and the clusters' counts dark and light.
  const INK = { "#1a5fb4": "#78aeea", "#0b7d41": "#5cc98a", "#a4237f": "#e07cc4",
                "#fff": "#1d2024", "#1e1e1e": "#e8e8e6" };
  const NIGHT = { sea: "#16283b", land: "#2f2f2a", coast: "#7b7b70", border: "#8f8b7e",
                  outside: "#0e1012", graticule: "rgba(255, 255, 255, 0.14)", edge: "#8a8a8a",
                  rose: "#9cc6ee", roseNorth: "#ff7b84", ink: INK };
  // The legend's symbols, in the chart's inks.
  const legendParts = Array.from(document.querySelectorAll("#legend svg *"),
                                 (el) => [el, el.getAttribute("fill"), el.getAttribute("stroke")]);
  let switched = null;    // the switch's choice, once pressed: "dark" or "light"

  function apply(printing = false) {
    const night = !printing && (switched ? switched === "dark" : asked.matches);
    root.dataset.scheme = night ? "dark" : "light";
    button.setAttribute("aria-pressed", String(night));
    Object.assign(page.palette, night ? NIGHT : DAY);
    const ink = page.palette.ink;
    for (const [el, fill, stroke] of legendParts) {
      if (fill) el.setAttribute("fill", ink[fill] || fill);
      if (stroke) el.setAttribute("stroke", ink[stroke] || stroke);
    }
  }
  button.addEventListener("click", () => {
    switched = root.dataset.scheme === "dark" ? "light" : "dark";
    apply();
    page.redraw();
  });
  asked.addEventListener("change", () => {
    apply();
    page.redraw();
  });
  // The printed chart is drawn before the page is laid out for paper.
  window.addEventListener("beforeprint", () => {
    apply(true);
    page.drawNow();
  });
  window.addEventListener("afterprint", () => {
    apply();
    page.redraw();
  });
  apply();
})();
