#!/usr/bin/env bash
# Starts the program in a real X server (Xvfb) once per interface language,
# checks its window title and takes a screenshot of each:
#   captura.sh <folimatic executable> <output folder>
# Screenshots: <output folder>/folimatic.png (Spanish), folimatic-en.png,
# folimatic-fr.png.
set -euo pipefail
programa=$1
salida=$2
mkdir -p "$salida"
config=$(mktemp -d)
trap 'rm -rf "$config"' EXIT
unset QT_QPA_PLATFORM
export XDG_CONFIG_HOME="$config" LC_ALL=C.UTF-8

# language number, screenshot name, title of the untitled project
casos=(
  "0 folimatic Folimatic Vorlantix® - Sin Nombre"
  "1 folimatic-en Folimatic Vorlantix® - Untitled"
  "2 folimatic-fr Folimatic Vorlantix® - Sans titre"
)

for caso in "${casos[@]}"; do
  read -r idioma nombre titulo <<<"$caso"
  mkdir -p "$config/Vorlantix/Folimatic"
  printf '[Pref]\nlang=%s\n' "$idioma" >"$config/Vorlantix/Folimatic/pref.ini"
  xvfb-run -a -s "-screen 0 1600x1000x24" bash -c '
    programa=$1; salida=$2; nombre=$3; titulo=$4
    "$programa" & pid=$!
    for _ in $(seq 1 150); do
      if xwininfo -root -tree 2>/dev/null | grep -qF "\"$titulo\""; then break; fi
      sleep 0.1
    done
    sleep 1
    xwininfo -root -tree > "$salida/ventanas-$nombre.txt" 2>&1 || true
    import -window root "$salida/$nombre.png" || true
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  ' captura "$programa" "$salida" "$nombre" "$titulo"

  if grep -qF "\"$titulo\"" "$salida/ventanas-$nombre.txt"; then
    echo "window: $titulo; screenshot: $salida/$nombre.png"
  else
    echo "the window titled \"$titulo\" did not appear" >&2
    cat "$salida/ventanas-$nombre.txt" >&2
    exit 1
  fi
done
