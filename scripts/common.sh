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
    "${as_root[@]}" apt-get update
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
}

# configure PRESET: prepares the preset's build folder, and leaves its path in $build.
configure() {
    build=$root/build
    [[ $1 == default ]] || build+=-$1
    [[ -f $build/build.ninja ]] || cmake -S "$root" --preset "$1"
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
