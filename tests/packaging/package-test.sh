#!/usr/bin/env bash
# Builds the two Debian packages from an already built tree (cpack over its install rules),
# unpacks them into a scratch root and runs the installed programs from there: they must find
# their content from where they lie, not from the source tree. Then lintian (no errors),
# desktop-file-validate and appstreamcli on what the packages hold.
#   package-test.sh BUILD_DIR VERSION
# Exit 77 (skipped) names the missing tool.
set -euo pipefail
build=$1
version=$2

for tool in cpack dpkg-deb dpkg-shlibdeps lintian desktop-file-validate appstreamcli; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "SKIPPED: $tool is missing (tools/debian-packages.txt lists its package; make test installs it)"
        exit 77
    fi
done

scratch=$(mktemp -d)
server_pid=
cleanup() {
    [[ -n "$server_pid" ]] && kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null
    rm -rf "$scratch"
}
trap cleanup EXIT
fail() {
    echo "FAILED: $*" >&2
    exit 1
}

# Packages: the tree's own install rules, packed once into the scratch folder.
(cd "$build" && cpack -G DEB -B "$scratch/out" >"$scratch/cpack.log" 2>&1) || {
    cat "$scratch/cpack.log"
    fail "cpack"
}
game_deb="$scratch/out/lettrix_${version}_$(dpkg --print-architecture).deb"
server_deb="$scratch/out/lettrix-server_${version}_$(dpkg --print-architecture).deb"
[[ -f "$game_deb" && -f "$server_deb" ]] || fail "expected $game_deb and $server_deb; got: $(ls "$scratch/out")"

root="$scratch/root"
dpkg-deb -x "$game_deb" "$root"
dpkg-deb -x "$server_deb" "$root"
unset LETTRIX_CONTENT_DIR
game="$root/usr/games/lettrix"
engine="$root/usr/games/lettrix-engine"
server="$root/usr/bin/lettrix-server"

for program in "$game" "$engine" "$server"; do
    name=$(basename "$program")
    said=$("$program" --version) || fail "$name --version"
    [[ "$said" == "$name $version" ]] || fail "$name --version said '$said'"
done

[[ "$("$engine" check кот)" == "1" ]] || fail "the installed lettrix-engine does not know кот"
"$game" --headless --frames 5 --screenshot "$scratch/x.png" --data-dir "$scratch/player" ||
    fail "the installed lettrix --headless"
[[ "$(head -c 8 "$scratch/x.png" | od -An -tx1 | tr -d ' \n')" == "89504e470d0a1a0a" ]] ||
    fail "the headless screenshot is not a PNG"

# The word lists they read are the installed ones: with the installed full list cut down to
# one word, a word of the source tree's list is no longer known.
printf 'кот\n' >"$root/usr/share/lettrix/words/dictionary.txt"
[[ "$("$engine" check кошка)" == "0" ]] || fail "lettrix-engine read a word list other than the installed one"

# The installed server starts on loopback with its own word lists and data folder.
mkdir -p "$scratch/server-data"
"$server" serve --data-dir "$scratch/server-data" --tcp 127.0.0.1:0 --http 127.0.0.1:0 \
    --config "$root/etc/lettrix/server.conf" >"$scratch/server.out" 2>"$scratch/server.err" &
server_pid=$!
for _ in $(seq 1 600); do
    grep -q '^tcp_port=' "$scratch/server.out" && break
    kill -0 "$server_pid" 2>/dev/null || break
    sleep 0.1
done
grep -q '^tcp_port=' "$scratch/server.out" || {
    cat "$scratch/server.err" >&2
    fail "the installed lettrix-server did not start"
}
kill -TERM "$server_pid"
wait "$server_pid" || fail "the installed lettrix-server did not stop cleanly on SIGTERM"
server_pid=

# What the service runs and reads is in the packages.
unit="$root/lib/systemd/system/lettrix-server.service"
exec_start=$(sed -n 's/^ExecStart=\([^ ]*\).*--config \([^ ]*\).*/\1 \2/p' "$unit")
[[ -n "$exec_start" ]] || fail "no ExecStart with --config in the unit"
for path in $exec_start; do
    [[ -e "$root$path" ]] || fail "the unit names $path, which no package holds"
done
while read -r conffile; do
    [[ -f "$root$conffile" ]] || fail "the conffile $conffile is not in the package"
done < <(dpkg-deb --ctrl-tarfile "$server_deb" | tar -xO ./conffiles)

# The checkers: errors fail, warnings are shown.
lintian --no-tag-display-limit "$game_deb" "$server_deb" >"$scratch/lintian.log" 2>&1 || true
cat "$scratch/lintian.log"
! grep -q '^E: ' "$scratch/lintian.log" || fail "lintian reports errors"
desktop-file-validate "$root/usr/share/applications/lettrix.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net --no-color "$root/usr/share/metainfo/lettrix.metainfo.xml" >"$scratch/appstream.log" 2>&1 || true
cat "$scratch/appstream.log"
! grep -q '^E: ' "$scratch/appstream.log" || fail "appstreamcli reports errors"
echo "packages sound: $(basename "$game_deb") $(basename "$server_deb")"
