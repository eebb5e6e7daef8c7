#!/usr/bin/env bash
# Makes the MSI and the zip of a built tree: Lingotrove-VERSION-win32 (or -win64, for a build for
# 64-bit Windows) .msi and .zip in OUT, each holding the program, its English module in en\, the
# example plug-ins and README.txt, a guide taken from the README. VERSION is the project's unless
# given (the round trip test makes a higher one from the same files to prove an upgrade).
# Usage: make-packages.sh BUILD OUT [VERSION]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "$1" && pwd)
mkdir -p "$2"
out=$(cd "$2" && pwd)

cached() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"; }
version=${3:-$(cached CMAKE_PROJECT_VERSION)}
# The packages are for the machine the program was built for, as its PE header says.
machine() {
  local header
  header=$(od -An -tu4 -j60 -N4 "$1" | tr -d ' ')
  od -An -tx2 -j$((header + 4)) -N2 "$1" | tr -d ' '
}
[ -f "$build/bin/Lingotrove.exe" ] || { echo "make-packages: build $build first" >&2; exit 1; }
case $(machine "$build/bin/Lingotrove.exe") in
  8664) platform=x64 bits=win64 ;;
  014c) platform=x86 bits=win32 ;;
  *) echo "make-packages: Lingotrove.exe is for no machine packaged here" >&2; exit 1 ;;
esac
name=Lingotrove-$version-$bits
files=(
  "$build/bin/Lingotrove.exe"
  "$build/english/Lingotrove.exe.mui"
  "$build/plugins/copy_pair.plugin"
  "$build/plugins/speak_pair.plugin"
  "$root/plugins/README.txt"
)
for file in "${files[@]}"; do
  [ -f "$file" ] || { echo "make-packages: $file is missing; build first" >&2; exit 1; }
done
# The program is shipped only as Windows needs it on its machine: Common Controls of any (its own)
# architecture in the manifest, terminal-server aware, no debug sections (nor in the plug-ins),
# named Lingotrove.
exe=$build/bin/Lingotrove.exe
objdump=x86_64-w64-mingw32-objdump
command -v "$objdump" >/dev/null || objdump=i686-w64-mingw32-objdump
if grep -aq 'processorArchitecture="x86"\|processorArchitecture="amd64"' "$exe" ||
   [ "$(grep -ac 'processorArchitecture="\*"' "$exe")" -lt 1 ]; then
  echo "make-packages: the manifest of $exe does not say processorArchitecture=\"*\"" >&2; exit 1
fi
headers=$("$objdump" -p "$exe")
grep -q TERMINAL_SERVICE_AWARE <<<"$headers" || { echo "make-packages: $exe is not terminal-server aware" >&2; exit 1; }
for binary in "$exe" "$build"/plugins/*.plugin; do
  ! grep -q '\.debug' <<<"$("$objdump" -h "$binary")" || { echo "make-packages: $binary has debug sections" >&2; exit 1; }
done
# Task Manager and the Open with list show FileDescription as the program's name.
utf16hex() { printf %s "$1" | iconv -f UTF-8 -t UTF-16LE | od -An -tx1 -v | tr -d ' \n'; }
bytes=$(od -An -tx1 -v "$exe" | tr -d ' \n')
grep -Eq "$(utf16hex FileDescription)0000(0000)?$(utf16hex Lingotrove)0000" <<<"$bytes" ||
  { echo "make-packages: the FileDescription of $exe is not Lingotrove" >&2; exit 1; }

# Both packages are made from one folder laid out as the zip holds it, named Lingotrove whatever
# the version, so that a new version unpacks over the old one, store and all; the English module
# is in en\, where the program takes it from when its Settings menu chose English.
stage=$(mktemp -d "${TMPDIR:-/tmp}/lingotrove-package.XXXXXX")
trap 'rm -rf "$stage"' EXIT
top=Lingotrove
mkdir -p "$stage/$top/en" "$stage/$top/Plugins"
cp "$build/bin/Lingotrove.exe" "$stage/$top/"
cp "$build/english/Lingotrove.exe.mui" "$stage/$top/en/"
cp "$build/plugins/copy_pair.plugin" "$build/plugins/speak_pair.plugin" "$root/plugins/README.txt" "$stage/$top/Plugins/"
cp "$root/resources/lingotrove.ico" "$stage/"
# The user's guide beside the program (Apps & features links to it): the README's section on
# installing, as plain text that Notepad reads (UTF-8 with a BOM, CRLF).
{
  printf '\xef\xbb\xbfLingotrove %s\n\n' "$version"
  awk '/^## / { keep = ($0 == "## Installing on Windows") } keep' "$root/README.md" |
    sed -e 's/^## //' -e 's/\*\*//g' -e 's/`//g'
} | sed 's/$/\r/' >"$stage/$top/README.txt"
grep -q "Installing on Windows" "$stage/$top/README.txt" || { echo "make-packages: the README has no section on installing" >&2; exit 1; }

# One version, one set of files: a package of this version made from other files is never
# replaced (every release raises the version); made again from the same files, it is.
(cd "$stage" && find "$top" -type f -print0 | sort -z | xargs -0 sha256sum) >"$stage/files.sha256"
if [ -f "$out/$name.files.sha256" ] && ! cmp -s "$stage/files.sha256" "$out/$name.files.sha256"; then
  echo "make-packages: $out holds $name made from other files; raise the version in CMakeLists.txt" >&2
  exit 1
fi
rm -f "$out/$name.msi" "$out/$name.zip"

# wixl finds the files only by paths relative to where it runs.
(cd "$stage" && wixl -a "$platform" -o "$out/$name.msi" -D Version="$version" -D Platform="$platform" \
   -D Files="$top" -D Icon=lingotrove.ico "$root/packaging/lingotrove.wxs")
# wixl lists every file as unversioned (with a hash): the program, its English module and the
# plug-ins carry the build's version, and Windows Installer compares versioned files by it.
built=$(cached CMAKE_PROJECT_VERSION).0
for file in LingotroveExe EnglishMui CopyPair SpeakPair; do
  msibuild "$out/$name.msi" -q "UPDATE \`File\` SET \`Version\`='$built' WHERE \`File\`='$file'" \
    -q "DELETE FROM \`MsiFileHash\` WHERE \`File_\`='$file'"
done
(cd "$stage" && zip -qrX "$out/$name.zip" "$top")
cp "$stage/files.sha256" "$out/$name.files.sha256"
echo "$out/$name.msi"
echo "$out/$name.zip"
