#!/usr/bin/env bash
# Starts the program in a real X server (Xvfb), checks its window title and
# takes a screenshot: captura.sh <folimatic executable> <output folder>
set -euo pipefail
programa=$1
salida=$2
mkdir -p "$salida"
config=$(mktemp -d)
trap 'rm -rf "$config"' EXIT
unset QT_QPA_PLATFORM
export XDG_CONFIG_HOME="$config" LC_ALL=C.UTF-8

xvfb-run -a -s "-screen 0 1600x1000x24" bash -c '
  programa=$1; salida=$2
  "$programa" & pid=$!
  for _ in $(seq 1 150); do
    if xwininfo -root -tree 2>/dev/null | grep -q "Folimatic Vorlantix® - Sin Nombre"; then break; fi
    sleep 0.1
  done
  sleep 1
  xwininfo -root -tree > "$salida/ventanas.txt" 2>&1 || true
  import -window root "$salida/folimatic.png" || true
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
' captura "$programa" "$salida"

if grep -q '"Folimatic Vorlantix® - Sin Nombre"' "$salida/ventanas.txt"; then
  echo "window: Folimatic Vorlantix® - Sin Nombre; screenshot: $salida/folimatic.png"
else
  echo "the window titled \"Folimatic Vorlantix® - Sin Nombre\" did not appear" >&2
  cat "$salida/ventanas.txt" >&2
  exit 1
fi
