#!/bin/sh
# Makes sure that a CUPS scheduler runs on this machine and that it has a
# cups-pdf queue named PDF that is the default printer. Safe to run again and
# from several test runs at once; fast when everything is already in place.
#
#   cups-prueba.sh start
set -u

COLA=PDF
PPD=lsb/usr/cups-pdf/CUPS-PDF_opt.ppd
CERROJO=/tmp/folimatic-cups-prueba.lock

falla() {
    echo "cups-prueba: $*" >&2
    exit 1
}

programador_activo() {
    lpstat -r 2>/dev/null | grep -q 'scheduler is running'
}

espera_programador() {
    i=0
    while [ "$i" -lt 100 ]; do
        programador_activo && return 0
        sleep 0.1
        i=$((i + 1))
    done
    return 1
}

# pdftocairo keeps the printed text readable by pdftotext in cups-pdf's output.
RENDERER=pdftops-renderer-default=pdftocairo

cola_lista() {
    lpstat -v "$COLA" >/dev/null 2>&1 &&
        [ "$(lpstat -d 2>/dev/null)" = "system default destination: $COLA" ] &&
        lpoptions -p "$COLA" 2>/dev/null | tr ' ' '\n' | grep -qx 'pdftops-renderer=pdftocairo'
}

prepara() {
    if ! programador_activo; then
        command -v cupsd >/dev/null 2>&1 || falla "cupsd is not installed (package cups-daemon)"
        if [ "$(id -u)" -ne 0 ]; then
            falla "the CUPS scheduler is not running and only root can start it"
        fi
        mkdir -p /run/cups
        # Detached from this shell, so that it outlives the test run.
        (setsid cupsd -f </dev/null >/dev/null 2>&1 9>&- &)
        espera_programador || falla "the CUPS scheduler did not answer within 10 s"
    fi

    cola_lista && return 0

    if ! lpstat -v "$COLA" >/dev/null 2>&1; then
        lpadmin -p "$COLA" -v cups-pdf:/ -E -m "$PPD" ||
            falla "cannot create the queue $COLA (is printer-driver-cups-pdf installed?)"
    fi
    cupsenable "$COLA" 2>/dev/null
    cupsaccept "$COLA" 2>/dev/null
    lpadmin -p "$COLA" -o "$RENDERER" || falla "cannot set $RENDERER on the queue $COLA"
    lpadmin -d "$COLA" || falla "cannot make $COLA the default printer"
    cola_lista || falla "the queue $COLA is not listed as the default printer"
}

case "${1:-}" in
start)
    # Quick path without the lock.
    if programador_activo && cola_lista; then
        exit 0
    fi
    if command -v flock >/dev/null 2>&1; then
        exec 9>"$CERROJO"
        flock -w 60 9 || falla "another set-up holds $CERROJO"
    fi
    prepara
    echo "cups-prueba: scheduler running, queue $COLA is the default printer"
    ;;
*)
    echo "usage: $0 start" >&2
    exit 2
    ;;
esac
