#!/usr/bin/env bash
# An install of the tests' packages must leave the desktop's defaults as they were. This plays it on an alternatives
# system of its own: the user's browser is a link in a bin folder to where it is installed, and the package that the
# install brings ranks above it.
set -euo pipefail
source "$(dirname "$0")/../../scripts/common.sh"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
alternatives=$scratch/alternatives
mkdir -p "$alternatives" "$scratch/admin" "$scratch/bin" "$scratch/opt"
update_alternatives() {
    update-alternatives --altdir "$alternatives" --admindir "$scratch/admin" --log /dev/null --quiet "$@"
}
program() {
    printf '#!/bin/sh\n' >"$1"
    chmod +x "$1"
}

program "$scratch/opt/own-browser"
ln -s ../opt/own-browser "$scratch/bin/own-browser"
program "$scratch/bin/own-wm"
program "$scratch/bin/chromium"
program "$scratch/bin/openbox"
update_alternatives --install "$scratch/x-www-browser" x-www-browser "$scratch/bin/own-browser" 10
update_alternatives --install "$scratch/x-session-manager" x-session-manager "$scratch/bin/own-wm" 10

before=$(current_defaults)
# What the packages' own scripts do when they are installed.
update_alternatives --install "$scratch/x-www-browser" x-www-browser "$scratch/bin/chromium" 80
update_alternatives --install "$scratch/x-session-manager" x-session-manager "$scratch/bin/openbox" 90
update_alternatives --install "$scratch/x-window-manager" x-window-manager "$scratch/bin/openbox" 90
[[ $(current_defaults) != "$before" ]] || { echo "The stand-in packages did not take the defaults over." >&2 && exit 1; }

restore_defaults "$before"
after=$(current_defaults)
expected="x-www-browser $scratch/bin/own-browser
x-window-manager $scratch/bin/openbox
x-session-manager $scratch/bin/own-wm"
if [[ $after != "$expected" ]]; then
    printf 'The defaults after the install:\n%s\nexpected:\n%s\n' "$after" "$expected" >&2
    exit 1
fi
echo "The defaults were kept."
