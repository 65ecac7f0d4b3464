#!/bin/sh
# Unpacks the XML schemas the consumer test validates against into DIR:
# GPX 1.1 from Debian's pytrainer package, KML 2.2 from python3-mapproxy.
# Neither is installed: apt-get fetches the two .debs (checked against the
# archive's signed lists) and dpkg-deb unpacks them here.
#
#   tests/export/fetch_schemas.sh DIR
set -eu
dir=$1
if [ -f "$dir/usr/share/pytrainer/schemas/Topografix_gpx11.xsd" ] &&
   [ -f "$dir/usr/share/python3-mapproxy/test/schemas/kml/2.2.0/ogckml22.xsd" ]; then
  exit 0
fi
mkdir -p "$dir/debs"
(cd "$dir/debs" && apt-get download -q pytrainer python3-mapproxy)
for deb in "$dir"/debs/pytrainer_*.deb "$dir"/debs/python3-mapproxy_*.deb; do
  dpkg-deb -x "$deb" "$dir"
done
