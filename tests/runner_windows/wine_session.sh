#!/usr/bin/env bash
# The wine session the Windows host's tests share.
#
#   wine_session.sh start <folder>   makes the prefix <folder>/prefix once
#                                    (wineboot -i), sets its registry, starts
#                                    an Xvfb display (its number in
#                                    <folder>/display) and a wine server that
#                                    stays up between the cases
#   wine_session.sh stop <folder>    ends the server, the prefix's programs
#                                    and the display
#
# The registry: X11 driver unmanaged (Managed=N: without a window manager a
# managed window's closing waits two seconds), 144 DPI (LogPixels), a dark
# app mode (AppsUseLightTheme=0). The screen is tall enough that a 585 x 1440
# window is not clamped to it.
set -euo pipefail
action=${1:?start or stop}
dir=${2:?session folder}
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)

export WINEPREFIX=$dir/prefix
export WINEARCH=win64
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
log=$dir/session.log

stop_session() {
  if [[ -d $WINEPREFIX ]]; then
    wineserver -k >>"$log" 2>&1 || true
  fi
  if [[ -f $dir/xvfb.pid ]]; then
    local pid
    pid=$(cat "$dir/xvfb.pid")
    # Only the display this script started (the number may have been reused).
    if [[ -r /proc/$pid/cmdline ]] && tr '\0' ' ' <"/proc/$pid/cmdline" | grep -q '^Xvfb -displayfd'; then
      kill "$pid" 2>/dev/null || true
    fi
    rm -f "$dir/xvfb.pid"
  fi
  rm -f "$dir/display"
}

# Waits for a condition, up to a generous limit: the machine may be loaded.
wait_for() {
  local seconds=$1
  shift
  local deadline=$((SECONDS + seconds))
  until "$@"; do
    ((SECONDS < deadline)) || return 1
    sleep 0.1
  done
}

start_session() {
  stop_session  # what an interrupted run left
  : >"$log"

  local version stamp=$dir/prefix.stamp
  version=$(wine --version)
  if [[ ! -f $stamp || $(cat "$stamp") != "$version" ]]; then
    rm -rf "$WINEPREFIX"
    wineboot -i </dev/null >>"$log" 2>&1
    wineserver -w
    echo "$version" >"$stamp"
  fi

  # The display. Started apart from this script's output, which ctest reads
  # until every holder has closed it.
  rm -f "$dir/display.tmp"
  setsid Xvfb -displayfd 3 -screen 0 1920x1600x24 -nolisten tcp \
    3>"$dir/display.tmp" </dev/null >>"$log" 2>&1 &
  echo $! >"$dir/xvfb.pid"
  if ! wait_for 60 grep -q '[0-9]' "$dir/display.tmp"; then
    echo "wine_session: Xvfb did not start" >&2
    cat "$log" >&2
    exit 1
  fi
  export DISPLAY=:$(tr -dc '0-9' <"$dir/display.tmp")

  # The server first, so that every program of the session, the desktop
  # among them, uses this display. It stays up between the cases, and goes
  # by itself five minutes after the last program when stop never comes.
  wineserver -p300 </dev/null >>"$log" 2>&1
  cat >"$dir/session.reg" <<'REG'
REGEDIT4

[HKEY_CURRENT_USER\Software\Wine\X11 Driver]
"Managed"="N"

[HKEY_CURRENT_USER\Control Panel\Desktop]
"LogPixels"=dword:00000090

[HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\Themes\Personalize]
"AppsUseLightTheme"=dword:00000000
REG
  wine regedit /S "Z:${dir//\//\\}\\session.reg" </dev/null >>"$log" 2>&1
  mv "$dir/display.tmp" "$dir/display"
  echo "wine session: prefix $WINEPREFIX, display $DISPLAY"
}

case $action in
  start) start_session ;;
  stop) stop_session ;;
  *)
    echo "usage: $0 start|stop <folder>" >&2
    exit 2
    ;;
esac
