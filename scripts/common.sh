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
    local package missing=() as_root=() provided
    # A package that an installed one provides counts as there: Node.js from its makers' own archive provides npm,
    # and conflicts with Debian's.
    provided=" $(dpkg-query -W -f '${db:Status-Abbrev} ${Provides}\n' 2>/dev/null |
        awk '/^ii/ { $1 = ""; gsub(/\([^)]*\)/, ""); gsub(/,/, " "); print }' | tr -s ' \n' '  ') "
    for package in $(packages_in "$@"); do
        [[ $(dpkg-query -W -f '${db:Status-Abbrev}' "$package" 2>/dev/null) == ii* || $provided == *" $package "* ]] ||
            missing+=("$package")
    done
    ((${#missing[@]})) || return 0

    echo "Installing: ${missing[*]}" >&2
    ((EUID == 0)) || as_root=(sudo)
    # The browser and the window manager that the tests use would become the machine's defaults where they rank above
    # what the user has: whatever those pointed at before is chosen again afterwards.
    # An install that fails may have set up some of the packages, so they are chosen again then too.
    local defaults status=0
    defaults=$(current_defaults)
    "${as_root[@]}" apt-get update &&
        "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}" ||
        status=$?
    restore_defaults "$defaults"
    return $status
}

# The alternatives system's links, and the command that changes them; the test of the two functions below points both
# at folders of its own.
alternatives=/etc/alternatives
update_alternatives() {
    if ((EUID == 0)); then update-alternatives "$@"; else sudo update-alternatives "$@"; fi
}

# current_defaults: a line "NAME ALTERNATIVE" for each of the desktop's defaults that the tests' packages provide too.
# The link is read one step only: that is the registered alternative, which may itself be a link, as a browser in
# /usr/bin often is to where it is installed.
current_defaults() {
    local name
    for name in x-www-browser gnome-www-browser x-window-manager x-session-manager; do
        [[ ! -L $alternatives/$name ]] || printf '%s %s\n' "$name" "$(readlink "$alternatives/$name")"
    done
}

# restore_defaults LINES: chooses again each alternative that current_defaults gave, where it has changed since.
restore_defaults() {
    local name path
    while read -r name path; do
        [[ -n $name && $(readlink "$alternatives/$name") != "$path" ]] || continue
        update_alternatives --set "$name" "$path" ||
            echo "The install changed the default $name, and $path could not be chosen again." >&2
    done <<<"$1"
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
