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

# An install that fails after a package has taken the default over, through install_packages itself: the package
# tools are stand-ins that find nothing installed and set up the browser before they fail.
update_alternatives --remove x-www-browser "$scratch/bin/chromium"
update_alternatives --auto x-www-browser
mkdir "$scratch/tools"
cat >"$scratch/tools/apt-get" <<EOF
#!/bin/sh
[ "\$1" = update ] && exit 0
update-alternatives --altdir "$alternatives" --admindir "$scratch/admin" --log /dev/null --quiet \\
    --install "$scratch/x-www-browser" x-www-browser "$scratch/bin/chromium" 80
exit 100
EOF
printf '#!/bin/sh\n' >"$scratch/tools/dpkg-query"
printf '#!/bin/sh\nexec "$@"\n' >"$scratch/tools/sudo"
chmod +x "$scratch/tools/"*
# As the scripts run it: a failing command ends them.
set +e
(
    set -e
    PATH=$scratch/tools:$PATH install_packages build test 2>/dev/null
)
installed=$?
set -e
if ((installed == 0)); then
    echo "The failed install was reported as done." >&2
    exit 1
fi
if [[ $(readlink "$alternatives/x-www-browser") != "$scratch/bin/own-browser" ]]; then
    echo "After a failed install the default browser is $(readlink "$alternatives/x-www-browser")." >&2
    exit 1
fi
echo "The defaults were kept."
