#!/usr/bin/env bash
# Installs the build and test dependencies, brings in JUCE 8.0.6 from Debian's trixie source package
# and applies the project's fixes to it. Idempotent: a second run installs, downloads and patches nothing.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

JUCE_VERSION="8.0.6+ds-2"
JUCE_ORIG_SHA256="4126ec8066866a1ccbc9cdd2beac712fd51e55ac7f24d8fdc45077b187a358ef"
CACHE_DIR="${SKORVEL_CACHE_DIR:-$HOME/.cache/skorvel-vst}"
JUCE_DIR="$CACHE_DIR/juce-$JUCE_VERSION"

PACKAGES=(
  build-essential cmake pkg-config dpkg-dev patch ccache
  libasound2-dev libjack-jackd2-dev libfreetype-dev libfontconfig1-dev
  libx11-dev libxcomposite-dev libxcursor-dev libxext-dev libxinerama-dev libxrandr-dev libxrender-dev
  libjpeg-dev libpng-dev zlib1g-dev libflac-dev libvorbis-dev libogg-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth fonts-dejavu-core
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

fetch_juce() {
  # The archive address comes from this machine's own apt configuration, never from the project.
  archive=""
  if [[ -f /etc/apt/sources.list.d/debian.sources ]]; then
    archive=$(awk '/^URIs:/ { for (i = 2; i <= NF; ++i) if ($i !~ /-security\/?$/) { print $i; exit } }' \
              /etc/apt/sources.list.d/debian.sources)
  fi
  if [[ -z "$archive" && -f /etc/apt/sources.list ]]; then
    archive=$(awk '$1 == "deb" && $0 !~ /security/ { for (i = 2; i <= NF; ++i) if ($i ~ /:\/\//) { print $i; exit } }' \
              /etc/apt/sources.list)
  fi
  [[ -n "$archive" ]] || { echo "No Debian archive address found in the apt sources" >&2; exit 1; }

  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  mkdir -p "$work/lists/partial" "$work/download" "$CACHE_DIR"
  echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $archive trixie main" > "$work/sources.list"
  apt_opts=(-o "Dir::Etc::sourcelist=$work/sources.list" -o "Dir::Etc::sourceparts=-"
            -o "Dir::State::Lists=$work/lists" -o "APT::Sandbox::User=root")
  apt-get -qq "${apt_opts[@]}" update
  (cd "$work/download" && apt-get -qq "${apt_opts[@]}" source --download-only "juce=$JUCE_VERSION")

  echo "$JUCE_ORIG_SHA256  $work/download/juce_8.0.6+ds.orig.tar.xz" | sha256sum -c --quiet -
  rm -rf "$JUCE_DIR"
  dpkg-source --no-check -x "$work/download/juce_$JUCE_VERSION.dsc" "$JUCE_DIR" >/dev/null
  touch "$JUCE_DIR/.complete"
}

[[ -f "$JUCE_DIR/.complete" ]] || fetch_juce

# The project's fixes to the framework's code. A patch that reverses cleanly is in place already, so a
# tree fetched before a patch existed gets it now and a patched tree is never patched twice.
for fix in "$root"/patches/*.patch; do
  if patch -d "$JUCE_DIR" -p1 -R -f -s --dry-run < "$fix" >/dev/null 2>&1; then
    continue
  fi
  if ! patch -d "$JUCE_DIR" -p1 -N -f -s --dry-run < "$fix" >/dev/null 2>&1; then
    echo "setup: $(basename "$fix") does not apply to $JUCE_DIR." >&2
    echo "setup: remove that folder and run this script again to fetch a clean copy." >&2
    exit 1
  fi
  patch -d "$JUCE_DIR" -p1 -N -f -s < "$fix"
  echo "Applied $(basename "$fix")" >&2
done

echo "$JUCE_DIR"
