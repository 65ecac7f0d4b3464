// The page's layout module (page/map_layout.js) under Node, against the
// table of cases the C++ tests run too (tests/map/layout_cases.json): every
// answer the same as the SVG writer's, to the last bit.
//
//     node tests/map/layout_cases.js page/map_layout.js tests/map/layout_cases.json
"use strict";
const fs = require("fs");
const path = require("path");

const layout = require(path.resolve(process.argv[2]));
const table = JSON.parse(fs.readFileSync(process.argv[3], "utf8"));
const rules = table.rules;
const shape = { pad: rules.labelPad, height: rules.labelHeight, places: rules.labelPlaces };

let failures = 0;
let checks = 0;
function expectSame(what, actual, expected) {
  ++checks;
  const same = Array.isArray(expected) ?
    actual.length === expected.length && expected.every((v, i) => Object.is(actual[i], v)) :
    Object.is(actual, expected);
  if (!same) {
    ++failures;
    const shown = ArrayBuffer.isView(actual) ? Array.from(actual) : actual;
    console.log(`${what}: ${JSON.stringify(shown)}, the table says ${JSON.stringify(expected)}`);
  }
}

for (const c of table.views) {
  const [south, north, west, east] = c.box;
  const view = layout.makeView(south, north, west, east, c.width, c.height);
  for (const station of c.stations) {
    const [latitude, longitude] = station.degrees;
    const point = layout.stationPoint(view, latitude, longitude);
    expectSame(`${c.about}: the place of ${latitude} ${longitude}`, [point.x, point.y],
               station.place);
  }
}

for (const c of table.graticule) {
  const step = layout.graticuleStep(c.last - c.first, rules.graticuleSteps, rules.mostLines);
  expectSame(`the step from ${c.first} to ${c.last}`, step, c.step);
  expectSame(`the lines from ${c.first} to ${c.last}`,
             layout.graticuleLines(c.first, c.last, c.step), c.lines);
}
for (const [minutes, text] of table.latitudeLines) {
  expectSame(`the parallel at ${minutes}′`, layout.latitudeLine(minutes), text);
}
for (const [minutes, text] of table.longitudeLines) {
  expectSame(`the meridian at ${minutes}′`, layout.longitudeLine(minutes), text);
}

for (const [across, down, distance, nearer] of table.nearer) {
  expectSame(`${across}, ${down} nearer than ${distance}`,
             layout.nearerThan(across, down, distance), nearer);
}

for (const c of table.thinning) {
  const xs = c.points.map((p) => p[0]);
  const ys = c.points.map((p) => p[1]);
  const thinning = layout.thinSymbols(xs, ys, rules.symbolSpacing);
  expectSame(`${c.about}: whole`, Array.from(thinning.whole), c.whole);
  expectSame(`${c.about}: crowd`, Array.from(thinning.crowd), c.crowd);
  expectSame(`${c.about}: counted with`, Array.from(thinning.lead), c.lead);
}

for (const c of table.labels) {
  const places = layout.placeLabels(c.spots, c.obstacles, [0, 0, c.width, c.height], shape,
                                    rules.symbolHalf + rules.labelGap);
  expectSame(`${c.about}: places`, places, c.places);
}

for (const c of table.degreeLabels) {
  const labels = c.labels.map(([left, top, right, bottom, across, down]) =>
    ({ box: [left, top, right, bottom], across, down }));
  expectSame(`${c.about}: steps`,
             layout.clearDegreeLabels(labels, c.obstacles, [0, 0, c.width, c.height],
                                      rules.degreeSlideStep, rules.degreeSlideSteps), c.steps);
}

for (const c of table.giveWay) {
  expectSame(`${c.about}: gives way to`, Array.from(layout.giveWay(c.marks, c.covered, rules.symbolHalf)),
             c.into);
}

// The way of crowds of thousands of marks, whose search goes by cells,
// against the plain search of every clear mark: marks at whole and half
// pixels (so that many lie as near as others, and the earlier must stay),
// bunched and spread, some far out, from a fixed seed.
{
  let seed = 20270103;
  const random = () => ((seed = (seed * 1103515245 + 12345) % 2147483648) / 2147483648);
  const half = rules.symbolHalf;
  const longWay = (marks, covered) => marks.map(([x, y], i) => {
    const under = ([mx, my]) => covered.some((b) => b[0] < mx + half && mx - half < b[2] &&
                                                    b[1] < my + half && my - half < b[3]);
    if (!under(marks[i])) return -1;
    let nearest = -1;
    let least = Infinity;
    marks.forEach((m, j) => {
      if (under(m)) return;
      const d = (m[0] - x) ** 2 + (m[1] - y) ** 2;
      if (d < least) [nearest, least] = [j, d];
    });
    return nearest;
  });
  for (const [count, spread, boxes] of [[3, 100, 1], [40, 300, 3], [700, 1400, 6], [5000, 1400, 12],
                                         [2000, 90, 4], [300, 1e6, 5]]) {
    const marks = [];
    for (let i = 0; i < count; ++i) {
      const far = random() < 0.01 ? 1e5 : 1;
      marks.push([Math.round(random() * spread * 2) / 2 * far, Math.round(random() * spread * 2) / 2]);
    }
    const covered = [];
    for (let b = 0; b < boxes; ++b) {
      const left = random() * spread;
      const top = random() * spread;
      covered.push([left, top, left + 10 + random() * spread / 8, top + 10 + random() * 30]);
    }
    expectSame(`${count} marks over ${spread} pixels: each gives way to the nearest clear one`,
               Array.from(layout.giveWay(marks, covered, half)), longWay(marks, covered));
  }
}

if (checks === 0) {
  console.log("the table holds no cases");
  process.exit(1);
}
console.log(`${checks} checks, ${failures} failed`);
process.exit(failures === 0 ? 0 : 1);
