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
