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
for (const [minutes, step, spacing, start] of table.meridianStart) {
  expectSame(`the start of the meridian at ${minutes}′ among lines ${step}′ apart`,
             layout.meridianStart(minutes, step, rules.graticuleSteps, spacing), start);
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

// giveWay looks the clear marks up in cells: what it finds is what every
// pair says, at crowds and far apart, with ties.
{
  let seed = 7;
  const random = () => (seed = (seed * 16807) % 2147483647) / 2147483647;
  // Marks, the square they lie in, and how many of the first have a box
  // over them besides six anywhere.
  for (const [count, size, over] of [[400, 300, 0], [60, 3000, 5], [300, 40, 0]]) {
    const marks = [];
    for (let i = 0; i < count; ++i) {
      const x = Math.round(random() * size * 4) / 4;
      const y = Math.round(random() * size * 4) / 4;
      marks.push([x, y]);
      if (i % 7 === 0) marks.push([x + 20, y]);  // pairs, for ties midway
    }
    const covered = [];
    for (let i = 0; i < 6; ++i) {
      const x = random() * size;
      const y = random() * size;
      covered.push([x, y, x + 30, y + 12]);
    }
    const priority = marks.map((_, i) => (i * 7919) % marks.length);
    for (const [x, y] of marks.slice(0, over)) covered.push([x - 2, y - 2, x + 2, y + 2]);
    const half = rules.symbolHalf;
    const under = ([x, y]) => covered.some((b) =>
      b[0] < x + half && x - half < b[2] && b[1] < y + half && y - half < b[3]);
    const want = marks.map((m, i) => {
      if (!under(m)) return -1;
      let nearest = -1;
      marks.forEach((o, j) => {
        if (under(o)) return;
        const nearer = nearest < 0 ? -1 : layout.compareDistances(o[0] - m[0], o[1] - m[1],
                                                                   marks[nearest][0] - m[0], marks[nearest][1] - m[1]);
        if (nearer < 0 || (nearer === 0 && priority[j] < priority[nearest])) nearest = j;
      });
      return nearest;
    });
    expectSame(`giveWay at ${count} marks in ${size} px: some give way`, want.some((w) => w >= 0), true);
    expectSame(`giveWay at ${count} marks in ${size} px, by every pair`,
               Array.from(layout.giveWay(marks, covered, half, priority)), want);
  }
}

if (checks === 0) {
  console.log("the table holds no cases");
  process.exit(1);
}
console.log(`${checks} checks, ${failures} failed`);
process.exit(failures === 0 ? 0 : 1);
