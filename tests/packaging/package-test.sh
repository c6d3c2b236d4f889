#!/usr/bin/env bash
# The Debian package of this build: made once by cpack, unpacked with dpkg-deb -x into a
# scratch root, and checked there: its control fields and runtime dependencies, the
# commands run from the unpacked tree (the runner makes a run, and with the app a picture
# through the vantorel-plot beside it), their man pages, the runner's bash completion,
# the desktop entry, icon and AppStream record that name each other, and the guides with
# every page the README and the guides link to outside docs/.
#
#   package-test.sh CPACK BUILD_DIR VERSION WITH_APP
#
# Exits 77 (skipped) where dpkg-deb is not installed.
set -euo pipefail
cpack=$1 build=$2 version=$3 with_app=$4

skip() {
  printf 'SKIP: %s\n' "$1"
  exit 77
}
fail() {
  printf 'FAIL: %s\n' "$1" >&2
  exit 1
}

for tool in dpkg-deb dpkg; do
  command -v "$tool" >/dev/null || skip "$tool is not installed (Debian's dpkg)"
done
work=$(mktemp -d)
trap 'rm -rf -- "$work"' EXIT

"$cpack" --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; fail "cpack did not make the package"; }
arch=$(dpkg --print-architecture)
deb=$work/out/vantorel_${version}_${arch}.deb
[ -f "$deb" ] || fail "no vantorel_${version}_${arch}.deb; cpack made: $(ls "$work/out")"

# Control fields, and the dependencies dpkg-shlibdeps found for what the commands link.
field() { dpkg-deb --field "$deb" "$1"; }
[ "$(field Package)" = vantorel ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version), not $version"
[ "$(field Architecture)" = "$arch" ] || fail "Architecture: $(field Architecture)"
depends=$(field Depends)
libraries=(libc6 libstdc++6 zlib1g libzstd1)
[ "$with_app" = 1 ] && libraries+=(libqt6core6 libqt6widgets6 libqt6charts6 libqt6svg6)
for library in "${libraries[@]}"; do
  [[ ", $depends," == *", $library "* ]] || fail "Depends lacks $library: $depends"
done
outside=$(dpkg-deb --contents "$deb" | awk '{print $6}' | grep -v '^\./usr/' | grep -vx '\./' || true)
[ -z "$outside" ] || fail "files outside /usr: $outside"

dpkg-deb -x "$deb" "$work/root"
usr=$work/root/usr
commands=(vantorel-cli)
[ "$with_app" = 1 ] && commands+=(vantorel-plot vantorel)
for command in "${commands[@]}"; do
  [ -x "$usr/bin/$command" ] || fail "usr/bin/$command: missing or not executable"
  missing=$(ldd "$usr/bin/$command" | grep 'not found' || true)
  [ -z "$missing" ] || fail "$command: libraries not found: $missing"
done
[ "$(ls "$usr/bin")" = "$(printf '%s\n' "${commands[@]}" | sort)" ] || fail "usr/bin holds: $(ls "$usr/bin")"

# The commands, run from the unpacked tree.
cli=$usr/bin/vantorel-cli
cd "$work"
"$cli" --version | grep -q "^vantorel $version (commit " || fail "--version says: $("$cli" --version)"
"$cli" run --agents 40 --groups 4 --generations 3 --output run.csv 2>/dev/null || fail "run failed"
[ "$(head -n 1 run.csv | cut -d, -f1-2)" = run,generation ] && [ "$(wc -l <run.csv)" = 4 ] ||
  fail "run wrote: $(cat run.csv)"
commands_of_cli=$("$cli" --help | awk '/^Subcommands:/ { on = 1; next } /^$/ { on = 0 } on { print $1 }')
for command in $commands_of_cli; do
  [ "$command" = plot ] && [ "$with_app" != 1 ] && continue
  QT_QPA_PLATFORM=offscreen "$cli" "$command" --help >/dev/null || fail "vantorel-cli $command --help failed"
done
if [ "$with_app" = 1 ]; then
  # plot runs the vantorel-plot beside the runner, which draws with the system's Qt.
  QT_QPA_PLATFORM=offscreen "$cli" plot run.csv --output run.png ||
    fail "vantorel-cli plot failed"
  [ "$(head -c 8 run.png | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] || fail "run.png is not a PNG"
  QT_QPA_PLATFORM=offscreen "$usr/bin/vantorel-plot" plot --help >/dev/null || fail "vantorel-plot plot --help failed"
fi

# A man page for each command; the runner's has a section for each of its commands.
for command in "${commands[@]}"; do
  page=$usr/share/man/man1/$command.1.gz
  [ -f "$page" ] || fail "no man page usr/share/man/man1/$command.1.gz"
  gzip -t "$page" || fail "$command.1.gz: not a whole gzip file"
  title=${command^^}
  zcat "$page" | grep -qF ".TH \"${title//-/\\-}\" 1 " || fail "$command.1.gz: no .TH line for $title"
  if command -v groff >/dev/null; then
    warnings=$(zcat "$page" | groff -man -Tutf8 -ww -z 2>&1)
    [ -z "$warnings" ] || fail "$command.1.gz: groff warns: $warnings"
  fi
done
for command in $commands_of_cli; do
  [ "$command" = plot ] && [ "$with_app" != 1 ] && continue
  zcat "$usr/share/man/man1/vantorel-cli.1.gz" | grep -qxF ".SS \"vantorel\\-cli $command\"" ||
    fail "vantorel-cli.1.gz: no section for $command"
done

# The runner's completion loads in bash and completes vantorel-cli.
completion=$usr/share/bash-completion/completions/vantorel-cli
[ -f "$completion" ] || fail "no usr/share/bash-completion/completions/vantorel-cli"
bash -c 'source "$1" && complete -p vantorel-cli' _ "$completion" >/dev/null || fail "the completion does not load"

# The desktop entry, its icon and the AppStream record, each naming the others.
if [ "$with_app" = 1 ]; then
  entries=("$usr"/share/applications/*.desktop)
  [ ${#entries[@]} = 1 ] && [ -f "${entries[0]}" ] || fail "not one desktop entry: ${entries[*]}"
  entry=${entries[0]} id=$(basename "${entries[0]}" .desktop)
  key() { sed -n "s/^$1=//p" "$entry"; }
  [ -x "$usr/bin/$(key Exec | cut -d' ' -f1)" ] || fail "$id.desktop: Exec=$(key Exec) is not a packaged command"
  [ "$(key Icon)" = "$id" ] && [ -f "$usr/share/icons/hicolor/scalable/apps/$id.svg" ] ||
    fail "$id.desktop: Icon=$(key Icon), icons: $(ls -R "$usr/share/icons")"
  metainfo=$usr/share/metainfo/$id.metainfo.xml
  [ -f "$metainfo" ] || fail "no usr/share/metainfo/$id.metainfo.xml"
  grep -qF "<id>$id</id>" "$metainfo" || fail "$id.metainfo.xml: its id is not $id"
  grep -qF "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" ||
    fail "$id.metainfo.xml: does not launch $id.desktop"
  grep -qF "<release version=\"$version\"" "$metainfo" || fail "$id.metainfo.xml: no release $version"
  if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$entry" || fail "$id.desktop: desktop-file-validate refuses it"
  fi
  if command -v appstreamcli >/dev/null; then
    appstreamcli validate --no-net "$metainfo" >"$work/appstream.log" 2>&1 ||
      { cat "$work/appstream.log"; fail "$id.metainfo.xml: appstreamcli refuses it"; }
  fi
fi

# The guides, the licence and the citation, with every page the README links to.
doc=$usr/share/doc/vantorel
for file in README.md LICENSE CITATION.cff CHANGELOG.md CONTRIBUTING.md copyright docs/index.md docs/install.md; do
  [ -f "$doc/$file" ] || fail "no usr/share/doc/vantorel/$file"
done
for link in $(grep -oE '\]\((docs/[^)#]+|[A-Z]+[A-Za-z.]*\.(md|cff))' "$doc/README.md" | cut -c3- | sort -u); do
  [ -f "$doc/$link" ] || fail "the README links to $link, which the package lacks"
done
for link in $(cd "$doc/docs" && grep -ohE '\]\(\.\./[^)#]+' ./*.md | cut -c3- | sort -u); do
  [ -f "$doc/docs/$link" ] || fail "a guide links to $link, which the package lacks"
done
echo "vantorel_${version}_${arch}.deb: $(dpkg-deb --contents "$deb" | grep -c -v '/$') files, commands run from the package"
