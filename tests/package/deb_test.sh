#!/bin/bash
# Checks the Debian package that `make deb` builds: its control fields, its file list, its
# copyright and changelog, the hardening of every ELF file in it, lintian's verdict (when lintian is
# installed: no error and no warning), and the program unpacked from it, which must print the
# sample sheet exactly as the golden file and the bash completion packaged beside it.
# Usage: tests/package/deb_test.sh loopcalc_<version>_<arch>.deb
set -euo pipefail

if [ $# -ne 1 ] || [ ! -f "$1" ]; then
    echo "usage: $0 PACKAGE.deb" >&2
    exit 2
fi
package=$1
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# The version the package must carry is the project's, read from the source tree.
version=$(sed -n 's/^project(loopcalc VERSION \([0-9.]*\).*/\1/p' "$source_dir/CMakeLists.txt")
architecture=$(dpkg --print-architecture)
[ -n "$version" ] || fail "no project version in CMakeLists.txt"

dpkg-deb --info "$package"

expect_field() {
    local name=$1 expected=$2 actual
    actual=$(dpkg-deb -f "$package" "$name")
    [ "$actual" = "$expected" ] || fail "$name is '$actual', expected '$expected'"
}
expect_field Package loopcalc
expect_field Version "$version"
expect_field Architecture "$architecture"
expect_field Section hamradio
expect_field Recommends "nec2c, libcups2, cups-client"
[ "$(basename "$package")" = "loopcalc_${version}_${architecture}.deb" ] ||
    fail "file name $(basename "$package"), expected loopcalc_${version}_${architecture}.deb"
depends=$(dpkg-deb -f "$package" Depends)
for library in libc6 libstdc++6; do
    [[ ", $depends," =~ ,\ "$library"[\ ,] ]] || fail "Depends '$depends' lacks $library"
done
# libcups is loaded only to print through CUPS: linked, it would slow every start.
[[ "$depends" != *libcups* ]] || fail "Depends '$depends' names libcups"
[ -n "$(dpkg-deb -f "$package" Maintainer)" ] || fail "no Maintainer"
[ -n "$(dpkg-deb -f "$package" Description)" ] || fail "no Description"

contents=$(dpkg-deb -c "$package" | awk '{print $NF}')
for file in ./usr/bin/loopcalc ./usr/share/man/man1/loopcalc.1.gz \
    ./usr/share/doc/loopcalc/README.md ./usr/share/doc/loopcalc/copyright \
    ./usr/share/doc/loopcalc/changelog.gz ./usr/share/bash-completion/completions/loopcalc \
    ./usr/share/loopcalc/sheet.schema.json ./usr/share/loopcalc/check.schema.json \
    ./usr/share/loopcalc/optimise.schema.json ./usr/share/loopcalc/fit.schema.json; do
    grep -qx -- "$file" <<<"$contents" || fail "$file is not in the package"
done

dpkg-deb -x "$package" "$work/root"
program=$work/root/usr/bin/loopcalc
if [ -x "$program" ]; then
    version_line=$("$program" --version) || fail "--version ended with status $?"
    [ "$version_line" = "loopcalc $version" ] || fail "--version printed '$version_line'"
    status=0
    "$program" sheet --tube 10 --allowance 8 --frequency 137.5 --aspect 1.45 --mean 1.07 \
        --deviation 3.27 >"$work/sheet.prn" || status=$?
    [ $status -eq 0 ] || fail "sheet ended with status $status"
    cmp "$work/sheet.prn" "$source_dir/tests/golden/sample_sheet.prn" ||
        fail "the unpacked program's sheet differs from tests/golden/sample_sheet.prn"
    # The installed schemas describe the installed program's JSON.
    python3 "$source_dir/tools/json_schema_check.py" "$program" "$work/root/usr/share/loopcalc" \
        >/dev/null || fail "the unpacked program's JSON does not meet the unpacked schemas"
else
    fail "usr/bin/loopcalc is not an executable after unpacking"
fi
# The bash completion is the unpacked program's own script, which bash-completion loads.
completion=$work/root/usr/share/bash-completion/completions/loopcalc
if [ -f "$completion" ] && [ -x "$program" ]; then
    "$program" --completion bash | cmp - "$completion" ||
        fail "the packaged bash completion is not the program's --completion bash"
    offered=$(bash --norc --noprofile -c 'source "$1"; COMP_WORDS=(loopcalc check --s); COMP_CWORD=2
        "$(complete -p loopcalc | awk "{print \$3}")"; printf "%s\n" "${COMPREPLY[@]}"' bash \
        "$completion") || fail "the packaged bash completion does not run: $offered"
    grep -qx -- --s1p <<<"$offered" || fail "the packaged completion offers '$offered' for check --s"
fi
man_page=$work/root/usr/share/man/man1/loopcalc.1.gz
if [ -f "$man_page" ]; then
    gzip -dc "$man_page" | cmp - "$source_dir/doc/loopcalc.1" ||
        fail "the packaged man page is not doc/loopcalc.1"
fi
readme=$work/root/usr/share/doc/loopcalc/README.md
if [ -f "$readme" ]; then
    cmp "$readme" "$source_dir/README.md" || fail "the packaged README is not README.md"
fi

# The copyright file is Debian's machine-readable one, under the licence of LICENSE.
copyright=$work/root/usr/share/doc/loopcalc/copyright
if [ -f "$copyright" ]; then
    [ "$(head -n 1 "$copyright")" = \
        "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" ] ||
        fail "copyright does not start with the machine-readable Format line"
    grep -qx "License: Expat" "$copyright" || fail "copyright names no Expat (MIT) licence"
    grep -qx "Copyright: 2026 the loopcalc authors" "$copyright" ||
        fail "copyright does not name the loopcalc authors"
    # The licence text, indented and with "." for empty lines, is LICENSE's from "Permission".
    sed -n '/^License: Expat$/,$p' "$copyright" | tail -n +2 | grep '^ ' |
        sed 's/^ //; s/^\.$//' >"$work/licence-in-copyright"
    sed -n '/^Permission/,$p' "$source_dir/LICENSE" >"$work/licence"
    cmp -s "$work/licence-in-copyright" "$work/licence" ||
        fail "the licence in copyright is not the one in LICENSE"
fi

# The changelog is Debian's, its latest entry the package's version.
changelog=$work/root/usr/share/doc/loopcalc/changelog.gz
if [ -f "$changelog" ]; then
    gzip -dc "$changelog" >"$work/changelog"
    logged=$(dpkg-parsechangelog -l "$work/changelog" -S Version 2>&1) ||
        fail "the changelog does not parse: $logged"
    [ "$logged" = "$version" ] || fail "the changelog's latest version is '$logged', not $version"
fi

# Debian's hardening on every ELF file of the package (the program and the templates' module):
# read-only relocations, bind-now and the stack protector. Fortified calls are looked for in
# the program, which makes the C library calls that have fortified forms.
elf_files=0
while IFS= read -r -d '' file; do
    [ "$(head -c 4 "$file" | od -An -tx1 | tr -d ' ')" = 7f454c46 ] || continue
    elf_files=$((elf_files + 1))
    name=${file#"$work/root/"}
    # Read whole first: grep -q ending early would fail the pipe under pipefail.
    dynamic=$(readelf -dW "$file")
    segments=$(readelf -lW "$file")
    symbols=$(readelf --dyn-syms -W "$file")
    grep -q "BIND_NOW" <<<"$dynamic" || fail "$name is not linked with bind-now"
    grep -q GNU_RELRO <<<"$segments" || fail "$name has no relro segment"
    grep -q "__stack_chk_fail" <<<"$symbols" || fail "$name has no stack protector"
    if [ "$file" = "$program" ]; then
        grep -Eq "__[a-z]+_chk@" <<<"$symbols" || fail "the program calls no fortified function"
    fi
done < <(find "$work/root" -type f -print0)
[ $elf_files -ge 2 ] ||
    fail "$elf_files ELF file(s) in the package, expected the program and the templates' module"

if command -v lintian >/dev/null 2>&1; then
    # lintian's own remark about running as root is no finding.
    findings=$(lintian "$package" 2>&1 | grep -v "^running with root privileges" || true)
    echo "lintian: ${findings:-no findings}"
    ! grep -Eq "^[EW]: " <<<"$findings" || fail "lintian reports errors or warnings"
else
    echo "lintian is not installed: its checks were skipped"
fi

if [ $failures -ne 0 ]; then
    echo "$failures package check(s) failed" >&2
    exit 1
fi
echo "package checks passed: $(basename "$package")"
