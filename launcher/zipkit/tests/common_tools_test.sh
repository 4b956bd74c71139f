#!/usr/bin/env bash
# Archives as Debian's zip and Python's zipfile write them (plain, streamed
# with data descriptors, ZIP64, with a comment, stored) are extracted by the
# kit's driver and compared with the tree they were made from.
set -euo pipefail
kit=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

mkdir -p src/empty-dir src/a/b/c "src/with blank" "src/caff$(printf '\xc3\xa8')"
head -c 300000 /dev/urandom > src/a/random.bin
seq 1 200000 > src/a/b/c/numbers.txt
: > src/a/empty.txt
echo "blank" > "src/with blank/x y.txt"
echo "utf-8" > "src/caff$(printf '\xc3\xa8')/n.txt"

zip -q -r -X plain.zip src
(cd src && zip -q -r -X - .) > streamed.zip
zip -q -r -X -fz zip64.zip src
zip -q -r -X -0 stored.zip src
cp plain.zip comment.zip && echo "a comment" | zip -q -z comment.zip
python3 - <<'PY'
import os, zipfile
for name, kw in (("py-deflated.zip", dict(compression=zipfile.ZIP_DEFLATED)),
                 ("py-zip64.zip", dict(compression=zipfile.ZIP_DEFLATED))):
    with zipfile.ZipFile(name, "w", **kw) as z:
        for root, dirs, files in os.walk("src"):
            z.write(root)
            for f in files:
                p = os.path.join(root, f)
                if name == "py-zip64.zip":
                    with open(p, "rb") as i, z.open(p, "w", force_zip64=True) as o:
                        o.write(i.read())
                else:
                    z.write(p)
PY

status=0
for archive in plain streamed zip64 stored comment py-deflated py-zip64; do
  rm -rf out
  code=0
  "$kit" extract "$archive.zip" out 2> messages.txt || code=$?
  base=out/src
  [ "$archive" = streamed ] && base=out
  if [ "$code" -ne 0 ] || ! diff -r src "$base" > diff.txt; then
    echo "FAIL $archive: code $code"; cat messages.txt diff.txt; status=1
  else
    echo "ok   $archive"
  fi
  listed=$("$kit" list "$archive.zip" | sed -n 's/^members //p')
  expected=$(python3 -c "import zipfile,sys; print(len(zipfile.ZipFile(sys.argv[1]).infolist()))" "$archive.zip")
  if [ "$listed" != "$expected" ]; then echo "FAIL $archive: listed $listed, expected $expected"; status=1; fi
done

# One member to standard output.
"$kit" cat plain.zip src/a/b/c/numbers.txt | cmp - src/a/b/c/numbers.txt
if "$kit" cat plain.zip src/none > /dev/null; then echo "FAIL cat of a missing member"; status=1; fi
exit $status
