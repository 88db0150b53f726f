#!/usr/bin/env bash
# Makes the README's screenshots from the real program: the x11 host in
# Xvfb (captured with ImageMagick's import) and the terminal host in tmux
# (captured with capture-pane and drawn by scripts/term_to_png.py).
#
#   scripts/screenshots.sh [BUILD_DIR]     (default: build)
#
# Writes docs/screenshot-x11.png, docs/screenshot-tty.png and the text of the
# terminal, docs/screenshot-tty.txt. Installs with apt-get what it lacks of
# Xvfb, xdotool, tmux and ImageMagick.
set -euo pipefail

cd "$(dirname "$0")/.."
src=$PWD
build=${1:-build}
kez=$src/$build/kez
[ -x "$kez" ] || { echo "screenshots: $kez is not built (make first)" >&2; exit 1; }

need=()
command -v Xvfb >/dev/null || need+=(xvfb)
command -v xdotool >/dev/null || need+=(xdotool)
command -v tmux >/dev/null || need+=(tmux)
command -v import >/dev/null || need+=(imagemagick)
[ -n "$(fc-list 'DejaVu Sans Mono')" ] || need+=(fonts-dejavu-core)
if [ ${#need[@]} -gt 0 ]; then
  echo "screenshots: installing ${need[*]}"
  sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  "${sudo[@]}" apt-get install -y -qq "${need[@]}"
fi

tmp=$(mktemp -d)
xvfb_pid=
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  tmux -L kez-shots kill-server 2>/dev/null || true
  rm -rf "$tmp"
}
trap cleanup EXIT

# The file both pictures show.
cat >"$tmp/notes.txt" <<'EOF'
Kez notes
=========

Moving:    h j k l, w b e, 0 $, gg G, CTRL-F CTRL-B
Inserting: i a o, then Esc
Changing:  x dd dw cw, p to put back, u to undo, CTRL-R to redo
Searching: /word then n, N
Replacing: :%s/old/new/g
Windows:   :split, CTRL-W w to move, :only
Saving:    :w, :wq, :q! to leave without saving

The quick brown fox jumps over the lazy dog.
Pack my box with five dozen liquor jugs.
EOF
export HOME=$tmp KEZRUNTIME=$src/runtime

# --- x11: the help window above the notes -------------------------------
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$tmp/display" >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 50); do
  grep -q . "$tmp/display" && break
  sleep 0.2
done
export DISPLAY=:$(cat "$tmp/display")
(cd "$tmp" && KEZ_HOST=x11 "$kez" -g notes.txt >/dev/null 2>&1 &)
win=
for _ in $(seq 50); do
  win=$(xdotool search --name Kez 2>/dev/null | tail -1) && [ -n "$win" ] && break
  sleep 0.2
done
[ -n "$win" ] || { echo "screenshots: the x11 window did not appear" >&2; exit 1; }
sleep 0.5
xdotool windowfocus --sync "$win"
xdotool type --window "$win" --delay 10 $':set lines=30 columns=80\r:help\r'
xdotool type --window "$win" --delay 10 $':resize 12\r'
xdotool key --window "$win" ctrl+w j
xdotool type --window "$win" --delay 10 $'/fox\rcwcat\x1b'
sleep 1
import -window "$win" -colors 64 "PNG8:$src/docs/screenshot-x11.png"
xdotool type --window "$win" --delay 10 $':qa!\r' 2>/dev/null || true  # the window goes while the keys are sent
kill "$xvfb_pid" 2>/dev/null; xvfb_pid=

# --- tty: two windows on the notes, line numbers in one, a substitution ---
tmux -L kez-shots -f /dev/null new-session -d -x 80 -y 24 -c "$tmp" \
  "env -u DISPLAY KEZ_HOST=tty TERM=xterm-256color COLORTERM=truecolor HOME=$tmp KEZRUNTIME=$KEZRUNTIME $kez notes.txt"
sleep 1
for line in ':split' ':resize 14' ':set number' ':12,13s/o/0/g'; do
  tmux -L kez-shots send-keys -l "$line"
  tmux -L kez-shots send-keys Enter
done
sleep 1
tmux -L kez-shots capture-pane -p -e >"$tmp/tty.ans"
tmux -L kez-shots capture-pane -p >"$src/docs/screenshot-tty.txt"
python3 "$src/scripts/term_to_png.py" "$tmp/tty.ans" "$src/docs/screenshot-tty.png" 80 24
tmux -L kez-shots send-keys -l ':qa!'
tmux -L kez-shots send-keys Enter
ls -l "$src/docs/screenshot-x11.png" "$src/docs/screenshot-tty.png"
