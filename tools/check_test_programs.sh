#!/usr/bin/env bash
# Fails when a test, or the display that the tests run on, starts an outside program that scripts/packages.txt does
# not bring: on a developer's machine it is there by chance, on a fresh one the test fails. Run after the packages of
# the build and test groups are installed; programs that every Debian system has need no line.
set -euo pipefail
shopt -s extglob
source "$(dirname "$0")/../scripts/common.sh"
# dpkg's answers are read below, which it would give in the user's language.
export LC_ALL=C

if ! command -v dpkg-query >/dev/null; then
    echo "This is not Debian: the programs that tests run are not checked against scripts/packages.txt." >&2
    exit 0
fi

# The programs named where tests start them: the first argument of each way that a test starts a program (a list of
# arguments, or a list that is built up from such a start), the first word of a shell command, the programs that a
# test asks for, and the judges of the archive tests ({"unzip", "unzip -Z1 ..."}).
programs() {
    cd "$root"
    local starts='RunProgram\(\{|RunBeside\(\{|Spawn\(\{|HaveProgram\(|RunShell\(|run_command\(|std::system\(\(|execvp\('
    local lists='(arguments|command|words) = \{'
    # A shell command may set variables before its program ("LANG=C python3 ..."): those are passed over, and a name
    # that is being set is no program.
    grep -rhoP "($starts|$lists)\"(?:[A-Za-z_][A-Za-z0-9_]*=\S* )*[A-Za-z0-9_][A-Za-z0-9_.+-]*(?![=A-Za-z0-9_.+-])" tests |
        sed -E 's/.*[" ]//'
    grep -rhoE '\{"([a-z0-9_.+-]+)", *"\1 ' tests/archive | sed -E 's/^\{"([^"]+)".*/\1/'
    grep -hoE '^(Xvfb|openbox|xprop)\b|\b(Xvfb|openbox|xprop) ' scripts/with-display | tr -d ' '
}

# The listed packages and what they depend on directly, such as imagemagick's imagemagick-6.q16.
listed=" $(packages_in build test | tr '\n' ' ') "
provided="$listed$(dpkg-query -W -f '${Depends}, ${Pre-Depends}\n' $listed 2>/dev/null |
    tr ',|' '\n\n' | sed -E 's/^ *([^ :]+).*/\1/' | sort -u | tr '\n' ' ') "

# where_installed PROGRAM: its path among the system's own folders, or nothing.
where_installed() {
    local folder
    for folder in /usr/bin /usr/sbin /bin /sbin; do
        [[ -x $folder/$1 ]] && echo "$folder/$1" && return
    done
    return 0
}

# owner PATH: the package that installed the file, or nothing. A link that no package owns, such as one that the
# alternatives system made, is followed.
owner() {
    local path found
    for path in "$1" "$(readlink -f "$1")"; do
        # Debian 12 keeps /bin and /usr/bin as one folder, and the package database may name either.
        for path in "$path" "${path#/usr}"; do
            found=$(dpkg-query -S "$path" 2>/dev/null | grep -v '^diversion ' | head -1 || true)
            [[ -z $found ]] || { echo "$found" && return; }
        done
    done
}

status=0
for program in $(programs | sort -u); do
    [[ $(type -t "$program") == @(builtin|keyword) ]] && continue
    path=$(where_installed "$program")
    if [[ -z $path ]]; then
        echo "A test runs $program, which the system does not have: add its package to scripts/packages.txt." >&2
        status=1
        continue
    fi
    package=$(owner "$path")
    package=${package%%:*}
    package=${package%%,*}
    if [[ -z $package ]]; then
        echo "A test runs $program ($path), which no package installed: name its package in scripts/packages.txt." >&2
        status=1
    elif [[ $provided != *" $package "* && $(dpkg-query -W -f '${Essential} ${Priority}' "$package") != @(yes *|* required) ]]; then
        echo "A test runs $program from the package $package, which scripts/packages.txt does not name." >&2
        status=1
    fi
done
exit $status
