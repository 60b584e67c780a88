#!/usr/bin/env bash
# Runs the standalone program in screenshot mode: it must write a 500 by 800 RGBA PNG of its editor and
# quit by itself, without storing the effect state; an unwritable or empty path still quits, with no file.
set -u
[[ -n "${DISPLAY:-}" ]] || exec xvfb-run -a "$0" "$@"

program="$1"
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
settings="$home/.config/Skorvel VST.settings"
# In a sanitizer build: the X11 and sound libraries that the framework loads and unloads at run time
# leave allocations that cannot be traced to this program, so leaks are not counted here.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
failures=0

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Runs the program with the variable set to $1, in the folder $2 (default: $home); it must end by
# itself well within the time limit.
run_screenshot() {
  (cd "${2:-$home}" && HOME="$home" SKORVEL_VST_SCREENSHOT="$1" timeout 60 "$program" >"$home/out.log" 2>&1)
  local status=$?
  if [[ $status -eq 124 ]]; then
    fail "the program did not quit (variable '$1')"
  elif [[ $status -ne 0 ]]; then
    fail "the program ended with status $status (variable '$1')"; cat "$home/out.log"
  fi
}

# Big-endian 32-bit integer at byte offset $2 of file $1.
u32() { od -An -tu4 -j "$2" -N4 --endian=big "$1" | tr -d ' '; }

check_png() {
  local file="$1"
  [[ -f "$file" ]] || { fail "no picture at $file"; return; }
  [[ "$(od -An -tx1 -N8 "$file" | tr -d ' ')" == "89504e470d0a1a0a" ]] || fail "$file is not a PNG"
  [[ "$(u32 "$file" 16)x$(u32 "$file" 20)" == "500x800" ]] || fail "$file is $(u32 "$file" 16)x$(u32 "$file" 20), not 500x800"
  # Colour type 6: red, green, blue and alpha, 8 bits each.
  [[ "$(od -An -tu1 -j24 -N2 "$file" | tr -s ' ')" == " 8 6" ]] || fail "$file is not 8-bit RGBA"
  # Nothing after the end chunk.
  [[ "$(tail -c 12 "$file" | od -An -tx1 | tr -d ' \n')" == "0000000049454e44ae426082" ]] || fail "$file has data after its end"
  # The top-left and bottom-right corners lie outside the frame and its shadow: the opaque navy background.
  local corners
  corners=$(corner_pixels "$file") || { fail "$file could not be decoded"; return; }
  [[ "$corners" == "16,38,74,255 16,38,74,255" ]] || fail "$file has corners $corners, not opaque 0xff10264a"
}

# Decodes the 8-bit RGBA, non-interlaced PNG $1 and prints its top-left and bottom-right pixels as R,G,B,A.
corner_pixels() {
  python3 - "$1" <<'PY'
import struct, sys, zlib

data = open(sys.argv[1], "rb").read()
position, compressed = 8, b""
while position < len(data):
    length, kind = struct.unpack(">I4s", data[position:position + 8])
    body = data[position + 8:position + 8 + length]
    if kind == b"IHDR":
        width, height, depth, colourType, _, _, interlace = struct.unpack(">IIBBBBB", body)
    elif kind == b"IDAT":
        compressed += body
    position += 12 + length
if (depth, colourType, interlace) != (8, 6, 0):
    sys.exit(1)

# Each row starts with its filter type; the filters predict a byte from the pixel to the left,
# the one above and the one above-left.
raw, step = zlib.decompress(compressed), 4
stride = width * step
previous, rows = bytearray(stride), []
for y in range(height):
    start = y * (stride + 1)
    filterType, row = raw[start], bytearray(raw[start + 1:start + 1 + stride])
    for i in range(stride):
        left = row[i - step] if i >= step else 0
        up = previous[i]
        upLeft = previous[i - step] if i >= step else 0
        if filterType == 1:
            row[i] = (row[i] + left) & 255
        elif filterType == 2:
            row[i] = (row[i] + up) & 255
        elif filterType == 3:
            row[i] = (row[i] + (left + up) // 2) & 255
        elif filterType == 4:
            guess = left + up - upLeft
            nearest = min((abs(guess - left), 0, left), (abs(guess - up), 1, up), (abs(guess - upLeft), 2, upLeft))
            row[i] = (row[i] + nearest[2]) & 255
        elif filterType != 0:
            sys.exit(1)
    rows.append(row)
    previous = row

pixel = lambda x, y: ",".join(str(v) for v in rows[y][x * step:(x + 1) * step])
print(pixel(0, 0), pixel(width - 1, height - 1))
PY
}

# A stored state that the program cannot mistake for its own: it must still be there afterwards.
mkdir -p "$home/.config"
cat >"$settings" <<'EOF'
<?xml version="1.0" encoding="UTF-8"?>

<PROPERTIES>
  <VALUE name="filterState" val="c3RvcmVkIGJlZm9yZQ=="/>
</PROPERTIES>
EOF

picture="$home/editor.png"
run_screenshot "$picture"
check_png "$picture"
grep -q 'name="filterState" val="c3RvcmVkIGJlZm9yZQ=="' "$settings" || fail "the stored effect state changed"

# A second run over a longer file leaves only the second picture.
head -c 2000000 /dev/zero >>"$picture"
run_screenshot "$picture"
check_png "$picture"
[[ $(stat -c %s "$picture") -lt 2000000 ]] || fail "the earlier content was kept"

# A relative path names a file in the working directory; a UTF-8 name is kept as it is.
mkdir "$home/work"
run_screenshot "caf$(printf '\xc3\xa9').png" "$home/work"
check_png "$home/work/caf$(printf '\xc3\xa9').png"

for path in "$home/missing-folder/editor.png" "$home" ""; do
  before=$(find "$home" -type f | sort)
  run_screenshot "$path"
  [[ "$(find "$home" -type f | sort)" == "$before" ]] || fail "a file was written for '$path'"
done

[[ $failures -eq 0 ]] || exit 1
echo "screenshot mode: pictures written, bad paths skipped, the program quit every time"
