#!/usr/bin/env bash
# Installs the dependencies, builds the VST3 plug-in and the standalone program, installs the plug-in
# into the user's VST3 folder and starts the standalone program.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh" >/dev/null

build="${SKORVEL_BUILD_DIR:-$root/build}"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --parallel "$(nproc)" --target SkorvelVST_VST3 SkorvelVST_Standalone

artefacts="$build/SkorvelVST_artefacts/Release"
mkdir -p "$HOME/.vst3"
rm -rf "$HOME/.vst3/Skorvel VST.vst3"
cp -R "$artefacts/VST3/Skorvel VST.vst3" "$HOME/.vst3/"
echo "Installed $HOME/.vst3/Skorvel VST.vst3"

program="$artefacts/Standalone/Skorvel VST"
if [[ -n "${DISPLAY:-}" ]]; then
  exec "$program"
else
  echo "No display: starting the standalone program on a virtual one (xvfb-run)"
  exec xvfb-run -a "$program"
fi
