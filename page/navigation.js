// The navigation sums of the map page, with no page in them (Node runs
// them too): great-circle distance and course between two places, the
// Morse code of an ident, degrees and minutes, and the route's texts: its
// legs, its GPX 1.1 route, its CSV of legs and its part of the page's
// address.
"use strict";
const Navigation = (function () {
  // The mean radius of the earth (6,371,008.8 m) in nautical miles.
  const EARTH_NM = 6371008.8 / 1852;
  const RADIAN = Math.PI / 180;

  // Great-circle distance in nautical miles and the initial true course in
  // degrees (0 up to 360) from one place to another, on the sphere.
  function greatCircle(fromLatitude, fromLongitude, toLatitude, toLongitude) {
    const p1 = fromLatitude * RADIAN;
    const p2 = toLatitude * RADIAN;
    const dl = (toLongitude - fromLongitude) * RADIAN;
    const a = Math.sin((p2 - p1) / 2) ** 2 + Math.cos(p1) * Math.cos(p2) * Math.sin(dl / 2) ** 2;
    const nm = 2 * EARTH_NM * Math.asin(Math.min(1, Math.sqrt(a)));
    const y = Math.sin(dl) * Math.cos(p2);
    const x = Math.cos(p1) * Math.sin(p2) - Math.sin(p1) * Math.cos(p2) * Math.cos(dl);
    return { nm, course: nm === 0 ? 0 : normalCourse(Math.atan2(y, x) / RADIAN) };
  }

  function normalCourse(degrees) {
    const c = degrees % 360;
    return c < 0 ? c + 360 : c;
  }

  // The points of a great circle's arc, for a leg drawn on the chart:
  // `parts` steps from one place to the other.
  function arcPoints(fromLatitude, fromLongitude, toLatitude, toLongitude, parts) {
    const toVector = (lat, lng) => [Math.cos(lat * RADIAN) * Math.cos(lng * RADIAN),
                                    Math.cos(lat * RADIAN) * Math.sin(lng * RADIAN), Math.sin(lat * RADIAN)];
    const a = toVector(fromLatitude, fromLongitude);
    const b = toVector(toLatitude, toLongitude);
    const angle = Math.acos(Math.min(1, Math.max(-1, a[0] * b[0] + a[1] * b[1] + a[2] * b[2])));
    const points = [];
    let longitude = fromLongitude;
    for (let i = 0; i <= parts; ++i) {
      const f = i / parts;
      let v;
      if (angle < 1e-9) {
        v = a;
      } else {
        const wa = Math.sin((1 - f) * angle) / Math.sin(angle);
        const wb = Math.sin(f * angle) / Math.sin(angle);
        v = [wa * a[0] + wb * b[0], wa * a[1] + wb * b[1], wa * a[2] + wb * b[2]];
      }
      const latitude = Math.atan2(v[2], Math.hypot(v[0], v[1])) / RADIAN;
      // Longitudes kept continuous along the arc, across the 180th meridian.
      let lng = Math.atan2(v[1], v[0]) / RADIAN;
      while (lng - longitude > 180) lng -= 360;
      while (lng - longitude < -180) lng += 360;
      longitude = lng;
      points.push([latitude, lng]);
    }
    return points;
  }

  // The magnetic course from a true one and the variation east of true
  // north (west negative); null where the variation is not known.
  function magneticCourse(trueCourse, variation) {
    if (variation === null || variation === undefined || !Number.isFinite(variation)) return null;
    return normalCourse(trueCourse - variation);
  }

  // 045.2°: a course in three figures and a tenth; north is 360.0.
  function courseText(course) {
    const tenths = Math.round(course * 10) % 3600;
    return `${(tenths === 0 ? 360 : tenths / 10).toFixed(1).padStart(5, "0")}°`;
  }

  function distanceText(nm) {
    return `${nm.toFixed(1)} NM`;
  }

  const MORSE = {
    A: ".-", B: "-...", C: "-.-.", D: "-..", E: ".", F: "..-.", G: "--.", H: "....", I: "..",
    J: ".---", K: "-.-", L: ".-..", M: "--", N: "-.", O: "---", P: ".--.", Q: "--.-", R: ".-.",
    S: "...", T: "-", U: "..-", V: "...-", W: ".--", X: "-..-", Y: "-.--", Z: "--..",
    0: "-----", 1: ".----", 2: "..---", 3: "...--", 4: "....-", 5: ".....", 6: "-....",
    7: "--...", 8: "---..", 9: "----.",
  };
  // An ident's Morse code as a chart prints it, a letter's dots and dashes
  // apart from the next; a character Morse has no code for is left out.
  function morse(ident) {
    const codes = [];
    for (const ch of String(ident).toUpperCase()) {
      if (MORSE[ch]) codes.push(MORSE[ch].replace(/\./g, "·").replace(/-/g, "−"));
    }
    return codes.join(" ");
  }

  // 41°53.42′N: degrees and minutes to the hundredth.
  function degreesMinutes(value, positive, negative) {
    const hundredths = Math.round(Math.abs(value) * 6000);
    const degrees = Math.floor(hundredths / 6000);
    const minutes = (hundredths % 6000) / 100;
    return `${degrees}°${minutes.toFixed(2).padStart(5, "0")}′${value < 0 ? negative : positive}`;
  }
  function positionText(latitude, longitude) {
    return `${degreesMinutes(latitude, "N", "S")} ${degreesMinutes(longitude, "E", "W")}`;
  }

  // 3.2° E, 11.0° W: a magnetic variation as charts give it.
  function variationText(variation) {
    if (variation === 0) return "0.0°";
    return `${Math.abs(variation).toFixed(1)}° ${variation < 0 ? "W" : "E"}`;
  }

  // A route's legs: from each station to the next, its distance, its true
  // course and, where the station flown from has a known variation, its
  // magnetic course; the total along them. A station is
  // { ident, name, kind, frequency, latitude, longitude, variation }.
  function legs(route) {
    const list = [];
    let total = 0;
    for (let i = 1; i < route.length; ++i) {
      const from = route[i - 1];
      const to = route[i];
      const gc = greatCircle(from.latitude, from.longitude, to.latitude, to.longitude);
      total += gc.nm;
      list.push({ from, to, nm: gc.nm, course: gc.course,
                  magnetic: magneticCourse(gc.course, from.variation), total });
    }
    return { legs: list, total };
  }

  // Characters XML 1.0 cannot hold at all are left out; the five it
  // reserves are written as references.
  function xmlText(text) {
    return String(text)
      .replace(/[^\t\n\r\u0020-\uD7FF\uE000-\uFFFD\u{10000}-\u{10FFFF}]/gu, "")
      .replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;")
      .replace(/"/g, "&quot;").replace(/'/g, "&apos;");
  }

  function coordinate(value) {
    return String(Math.round(value * 1e6) / 1e6);
  }

  function routeName(route) {
    return route.map((st) => st.ident || "?").join(" ");
  }

  // The route as a GPX 1.1 document: one rte, a rtept a station, each with
  // its ident as its name, its name and frequency as its description and
  // its kind as its type; the page's title names the file.
  function gpxRoute(route, title) {
    const lines = [
      '<?xml version="1.0" encoding="UTF-8"?>',
      '<gpx version="1.1" creator="zendril-export map page" xmlns="http://www.topografix.com/GPX/1/1">',
      `<metadata><name>${xmlText(title)}</name></metadata>`,
      `<rte><name>${xmlText(routeName(route))}</name>`,
    ];
    for (const st of route) {
      let point = `<rtept lat="${coordinate(st.latitude)}" lon="${coordinate(st.longitude)}">`;
      if (Number.isFinite(st.variation)) point += `<magvar>${coordinate(normalCourse(st.variation))}</magvar>`;
      point += `<name>${xmlText(st.ident)}</name>`;
      point += `<desc>${xmlText(`${st.name} ${st.frequency}`.trim())}</desc>`;
      point += `<type>${xmlText(st.kind)}</type></rtept>`;
      lines.push(point);
    }
    lines.push("</rte>", "</gpx>", "");
    return lines.join("\n");
  }

  // A field as RFC 4180 has it: quoted when it holds a comma, a quote or
  // a line's end, a quote doubled. Text goes as the station has it.
  function csvField(value) {
    const text = String(value);
    return /[",\r\n]/.test(text) ? `"${text.replace(/"/g, '""')}"` : text;
  }

  const CSV_HEAD = ["leg", "from", "to", "to_name", "to_kind", "to_frequency", "true_course",
                    "magnetic_course", "distance_nm", "total_nm", "to_latitude", "to_longitude"];
  // The route's legs as CSV, a row a leg, every row ended by CR LF.
  function legsCsv(route) {
    const rows = [CSV_HEAD.join(",")];
    legs(route).legs.forEach((leg, i) => {
      rows.push([i + 1, leg.from.ident, leg.to.ident, leg.to.name, leg.to.kind, leg.to.frequency,
                 leg.course.toFixed(1), leg.magnetic === null ? "" : leg.magnetic.toFixed(1),
                 leg.nm.toFixed(1), leg.total.toFixed(1), coordinate(leg.to.latitude),
                 coordinate(leg.to.longitude)].map(csvField).join(","));
    });
    return rows.join("\r\n") + "\r\n";
  }

  // The route in the page's address: "route=" and each station's index
  // among the page's stations and its ident, so that a bookmark taken
  // from another export finds what it can.
  function routeFragment(route) {
    if (route.length === 0) return "";
    return "route=" + route.map((st) => `${st.index}.${encodeURIComponent(st.ident)}`).join(",");
  }

  // The stations of an address's route, among `stations` (each with its
  // index and ident): the one at the index when its ident is the same,
  // else the first of that ident; what is found of neither is left out.
  function parseRouteFragment(fragment, stations) {
    const found = /(?:^#?|&)route=([^&]*)/.exec(fragment || "");
    if (!found) return [];
    const route = [];
    for (const part of found[1].split(",")) {
      const dot = part.indexOf(".");
      if (dot < 0) continue;
      const index = Number(part.slice(0, dot));
      let ident;
      try {
        ident = decodeURIComponent(part.slice(dot + 1));
      } catch (error) {
        continue;
      }
      let st = Number.isInteger(index) && index >= 0 && index < stations.length ? stations[index] : null;
      if (!st || st.ident !== ident) st = stations.find((s) => s.ident === ident) || null;
      if (st) route.push(st);
    }
    return route;
  }

  return { EARTH_NM, greatCircle, arcPoints, magneticCourse, courseText, distanceText, morse,
           degreesMinutes, positionText, variationText, legs, gpxRoute, legsCsv,
           routeFragment, parseRouteFragment };
})();
if (typeof module === "object" && module.exports) module.exports = Navigation;
