#!/usr/bin/env bash
# The `run` script started from another folder: the paths it hands to the
# program name the caller's files. A copy of the script runs in a checkout of
# stubs (no installing, no building; the program prints what it was given):
#   run-argumentos.sh <run script>
set -euo pipefail
script=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

checkout=$tmp/checkout
mkdir -p "$checkout/scripts" "$checkout/build/bin" "$tmp/stubs" "$tmp/caller/sub"
cp "$script" "$checkout/run"
printf '#!/bin/sh\nexit 0\n' >"$checkout/scripts/install-deps"
printf '#!/bin/sh\nexit 0\n' >"$tmp/stubs/cmake"
# The program: each argument on its own line, then "file" or "missing" for it.
cat >"$checkout/build/bin/folimatic" <<'PROGRAMA'
#!/usr/bin/env bash
for a in "$@"; do
  if [ -f "$a" ]; then echo "$a file"; else echo "$a missing"; fi
done
PROGRAMA
chmod +x "$checkout/run" "$checkout/scripts/install-deps" "$tmp/stubs/cmake" \
  "$checkout/build/bin/folimatic"
touch "$tmp/caller/f.fmc" "$tmp/caller/sub/g h.fmc" "$tmp/abs.fmc"

fallos=0
# arguments | what the program must be given, one line each
comprueba() {
  local esperado=$1
  shift
  local obtenido
  obtenido=$(cd "$tmp/caller" && PATH="$tmp/stubs:$PATH" "$checkout/run" "$@")
  if [ "$obtenido" != "$esperado" ]; then
    printf 'run %s\n  expected: %s\n  got:      %s\n' "$*" "$esperado" "$obtenido" >&2
    fallos=1
  fi
}
comprueba "$tmp/caller/f.fmc file" f.fmc
comprueba "$tmp/caller/sub/g h.fmc file" "sub/g h.fmc"
comprueba "$tmp/caller/./f.fmc file" ./f.fmc
comprueba "$tmp/caller/../abs.fmc file" ../abs.fmc
comprueba "$tmp/abs.fmc file" "$tmp/abs.fmc"
comprueba "$tmp/caller/nada.fmc missing" nada.fmc
comprueba "" 
comprueba $'-platform missing\nxcb missing\n'"$tmp/caller/f.fmc file" -platform xcb f.fmc
exit $fallos
