#!/usr/bin/env python3
"""world3_from_csv on awkward input rows: each row is either written as the
table says, or left out and counted under the reason the table names."""

import csv
import os
import re
import subprocess
import sys
import tempfile

HEADER = ('"id","filename","ident","name","type","frequency_khz","latitude_deg",'
          '"longitude_deg","elevation_ft","iso_country"')

# (row, what the tool must do with it): a reason it is left out under, or the
# manifest fields (ident, name, frequency_khz, lat_raw, lon_raw) it is written with.
CASES = [
    ('1,"f","ABC","Alpha","VOR",108200,0,0,,"US"', ("ABC", "ALPHA", "108200.0", "0", "0")),
    ('2,"f","abcd","Lower case","VOR-DME",117900,90,180,,"US"',
     ("ABCD", "LOWER CASE", "117900.0", "5000857", "8388607")),
    ('3,"f","X","Châteaudun Orléans Trois Rivières","NDB",352.5,-45,-180,,"FR"',
     ("X", "CHATEAUDUN ORLEANS TROI", "352.5", "-2500429", "-8388608")),
    ('4,"f","Q","Say ""hi"", then go","NDB-DME",1750,1,1,,"US"',
     ("Q", "SAY 'HI', THEN GO", "1750.0", "55565", "46603")),
    ('5,"f","Wau_NDB_","Too long","NDB",300,1,1,,"SS"', "identifier"),
    ('6,"f","","No ident","VORTAC",113000,1,1,,"US"', "identifier"),
    ('7,"f","MQD","Closed","VOR",-1,1,1,,"US"', "VOR frequency"),
    ('8,"f","BEG","Typo","VOR-DME",11495,1,1,,"IT"', "VOR frequency"),
    ('9,"f","OFF","Off channel","VOR",108210,1,1,,"US"', "VOR frequency"),
    ('10,"f","LOW","Below channel 0","VOR",108150,1,1,,"US"', "VOR frequency"),
    ('11,"f","HI","Above 117.90","VOR",117950,1,1,,"US"', "VOR frequency"),
    ('12,"f","N1","Too low","NDB",187,1,1,,"US"', "NDB frequency"),
    ('13,"f","N2","Too high","NDB",1751,1,1,,"US"', "NDB frequency"),
    ('14,"f","N3","Hex","NDB",0x150,1,1,,"US"', "NDB frequency"),
    ('15,"f","N4","Empty","NDB",,1,1,,"US"', "NDB frequency"),
    ('16,"f","P1","Pole+","NDB",300,90.5,1,,"US"', "latitude"),
    ('17,"f","P2","No lon","NDB",300,1,,,"US"', "latitude"),
    ('18,"f","P3","Nan","NDB",300,nan,1,,"US"', "latitude"),
    ('19,"f","T","Tacan","TACAN",113000,1,1,,"US"', "neither"),
    ('20,"f","D","Dme","DME",113000,1,1,,"US"', "neither"),
    ('21,"f","M1","Too few fields","NDB",300,1,1', "malformed"),
    ('22,"f","M2","Too many","NDB",300,1,1,,"US",extra', "malformed"),
    ('23,"f","M3","Open quote,"NDB",300,1,1,,"US"', "malformed"),
    ('24,"f","M4","Bare"quote","NDB",300,1,1,,"US"', "malformed"),
    ('25,"f","M5","After"x,"NDB",300,1,1,,"US"', "malformed"),
    ('', "malformed"),
    ('26,"f","OK2","Last row, CRLF","NDB",400,-0.5,-0.5,,"US"\r',
     ("OK2", "LAST ROW, CRLF", "400.0", "-27783", "-23302")),
]

REASONS = {
    "malformed": r"malformed CSV lines",
    "neither": r"neither VOR nor NDB",
    "identifier": r"identifier empty or longer",
    "VOR frequency": r"VOR frequency not a channel",
    "NDB frequency": r"NDB frequency outside",
    "latitude": r"latitude or longitude missing",
}


def main():
    tool = sys.argv[1]
    failures = 0
    with tempfile.TemporaryDirectory() as tmp:
        source = os.path.join(tmp, "in.csv")
        with open(source, "w", encoding="utf-8", newline="") as f:
            f.write("\ufeff" + HEADER + "\n" + "\n".join(row for row, _ in CASES) + "\n")
        manifest_path = os.path.join(tmp, "manifest.csv")
        result = subprocess.run([tool, source, os.path.join(tmp, "out.bgl"),
                                 "--manifest", manifest_path],
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        print(result.stdout + result.stderr, end="")
        if result.returncode != 0:
            print("FAIL: exit status %d" % result.returncode)
            return 1
        with open(manifest_path, newline="") as f:
            written = {m["ident"]: m for m in csv.DictReader(f)}

        for reason, label in REASONS.items():
            want = sum(1 for _, what in CASES if what == reason)
            m = re.search(r"^\s*(\d+) " + label, result.stdout, re.M)
            got = int(m.group(1)) if m else None
            if got != want:
                print("FAIL: %r counted %s, expected %d" % (label, got, want))
                failures += 1

        expected = [what for _, what in CASES if isinstance(what, tuple)]
        if len(written) != len(expected):
            print("FAIL: %d stations written, expected %d" % (len(written), len(expected)))
            failures += 1
        for ident, name, khz, lat, lon in expected:
            m = written.get(ident)
            got = m and (m["ident"], m["name"], m["frequency_khz"], m["lat_raw"], m["lon_raw"])
            if got != (ident, name, khz, lat, lon):
                print("FAIL: %s written as %r, expected %r" %
                      (ident, got, (ident, name, khz, lat, lon)))
                failures += 1

    print("%d failures" % failures if failures else "tool input ok")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
