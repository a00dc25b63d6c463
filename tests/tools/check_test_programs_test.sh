#!/usr/bin/env bash
# The check of the programs that tests start finds a program by each way that a test starts one, and fails until the
# package list names its package. It runs on a checkout of its own, which holds one test that starts python3.
set -euo pipefail
source_root=$(cd "$(dirname "$0")/../.." && pwd)
if ! command -v dpkg-query >/dev/null; then
    echo "This is not Debian, where the check looks up nothing."
    exit 0
fi

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/scripts" "$scratch/tools" "$scratch/tests/archive"
cp "$source_root/scripts/common.sh" "$scratch/scripts/"
cp "$source_root/tools/check_test_programs.sh" "$scratch/tools/"
: >"$scratch/scripts/with-display"

starts=(
    'RunProgram({"python3", "-c", ""});'
    'RunBeside({"python3", "-c", ""});'
    'Spawn({"python3", "-c", ""});'
    'RunShell("python3 -c 1 | wc -l");'
    'run_command("python3 -c 1", &out);'
    'std::system(("python3 " + script).c_str());'
    'std::system(("LANG=C python3 " + script).c_str());'
    'execvp("python3", argv.data());'
    'std::vector<std::string> arguments = {"python3", "-c", ""};'
)
status=0
for start in "${starts[@]}"; do
    printf 'void Start() {\n    %s\n}\n' "$start" >"$scratch/tests/start_test.cpp"
    printf '[build]\nbash\n[test]\n' >"$scratch/scripts/packages.txt"
    if output=$("$scratch/tools/check_test_programs.sh" 2>&1) || [[ $output != *python3* ]]; then
        printf 'Not found without its package: %s\n%s\n' "$start" "$output" >&2
        status=1
    fi
    printf '[build]\nbash\npython3\n[test]\n' >"$scratch/scripts/packages.txt"
    if ! output=$("$scratch/tools/check_test_programs.sh" 2>&1); then
        printf 'Refused with its package listed: %s\n%s\n' "$start" "$output" >&2
        status=1
    fi
done

# A variable that a shell command sets before a program of its own is no program to look for.
printf 'void Start() {\n    std::system(("BROWSER='"'"'" + browser + "'"'"' " + self).c_str());\n}\n' \
    >"$scratch/tests/start_test.cpp"
printf '[build]\nbash\n[test]\n' >"$scratch/scripts/packages.txt"
if ! output=$("$scratch/tools/check_test_programs.sh" 2>&1); then
    printf 'Took a variable for a program:\n%s\n' "$output" >&2
    status=1
fi
exit $status
