# Shared by the scripts in this folder; not run on its own.

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# Checkouts in different folders share compiled objects.
export CCACHE_BASEDIR=$root CCACHE_NOHASHDIR=1

# packages_in GROUP...: the packages of those groups in packages.txt.
packages_in() {
    awk -v wanted=" $* " '
        /^\[/ { group = substr($1, 2, length($1) - 2); next }
        /^[^#]/ && index(wanted, " " group " ") { print $1 }' "$root/scripts/packages.txt"
}

# install_packages GROUP...: installs those that are missing.
install_packages() {
    if ! command -v dpkg-query >/dev/null; then
        echo "This is not Debian: make sure that the equivalents of scripts/packages.txt are installed." >&2
        return
    fi
    local package missing=() as_root=()
    for package in $(packages_in "$@"); do
        [[ $(dpkg-query -W -f '${db:Status-Abbrev}' "$package" 2>/dev/null) == ii* ]] || missing+=("$package")
    done
    ((${#missing[@]})) || return 0

    echo "Installing: ${missing[*]}" >&2
    ((EUID == 0)) || as_root=(sudo)
    # The browser and the window manager that the tests use would become the machine's defaults where they rank above
    # what the user has: whatever those pointed at before is chosen again afterwards.
    local name defaults=()
    for name in x-www-browser gnome-www-browser x-window-manager x-session-manager; do
        [[ ! -e /etc/alternatives/$name ]] || defaults+=("$name" "$(readlink -f "/etc/alternatives/$name")")
    done
    "${as_root[@]}" apt-get update
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
    set -- "${defaults[@]}"
    while (($#)); do
        [[ $(readlink -f "/etc/alternatives/$1") == "$2" ]] || "${as_root[@]}" update-alternatives --set "$1" "$2"
        shift 2
    done
}

# configure PRESET: prepares the preset's build folder, and leaves its path in $build. A folder that was configured
# from the checkout under another path, such as the one that .ci/run reaches through a link, is configured afresh,
# so that the build sees the path that it is run from.
configure() {
    build=$root/build
    [[ $1 == default ]] || build+=-$1
    if [[ -f $build/CMakeCache.txt ]] && ! grep -qxF "CMAKE_HOME_DIRECTORY:INTERNAL=$root" "$build/CMakeCache.txt"; then
        echo "$build was configured from the checkout under another path: configuring it again from $root" >&2
        rm -f "$build/CMakeCache.txt" "$build/build.ninja"
    fi
    # From a folder outside the checkout: CMake run inside a linked path joins the link's name to its paths twice.
    [[ -f $build/build.ninja ]] || (cd / && cmake -S "$root" --preset "$1")
}

# with_locale NAME COMMAND...: runs the command under a locale such as de_DE.UTF-8. The locale is compiled into
# build-locales/ and found through LOCPATH, so that it needs neither root nor the system's list of locales.
with_locale() {
    local name=$1 folder=$root/build-locales
    shift
    if [[ ! -d $folder/$name ]]; then
        mkdir -p "$folder"
        # localedef fails on mere warnings about the locale's sources; what counts is that it wrote the locale.
        localedef -i "${name%%.*}" -f "${name#*.}" "$folder/$name" || [[ -f $folder/$name/LC_CTYPE ]]
    fi
    LOCPATH=$folder LANG=$name LC_ALL=$name "$@"
}
