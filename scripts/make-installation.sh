#!/usr/bin/env bash
# Makes one client's installation of the built tree for the demonstration:
#   scripts/make-installation.sh OUT INSTALL PORT CLIENT [KEY=VALUE...]
# OUT is the build's out/ folder, INSTALL the folder to make (made anew),
# PORT the local class server's port on 127.0.0.1, CLIENT the client's type:
# teacher, student or assistant; each KEY=VALUE one more app.ini value.
# The programs are hard-linked (they find Resources and Frameworks beside their
# own folder), the libraries, the whiteboard engine (Frameworks) and the
# resources linked, Info.plist (the version) copied, and
# app.ini written anew: the server's addresses, the client's type (which a
# remembered sign-in must match at the next start) and the language of the
# user's locale: Chinese for a Chinese locale, English otherwise.
set -euo pipefail
out=$(cd "$1" && pwd)
inst="$2"
port="$3"
client="$4"
shift 4
settings=()
for setting in "$@"; do
    settings+=(--set "$setting")
done
case "$client" in
    teacher | student | assistant) ;;
    *)
        echo "make-installation.sh: the client is teacher, student or assistant, not '$client'" >&2
        exit 2
        ;;
esac
# The locale of messages as the C library picks it.
case "${LC_ALL:-${LC_MESSAGES:-${LANG:-}}}" in
    zh*) language=ch ;;
    *) language=en ;;
esac

rm -rf "$inst"
mkdir -p "$inst"
cp -al "$out/bin" "$inst/bin"
ln -s "$out/lib" "$inst/lib"
ln -s "$out/Frameworks" "$inst/Frameworks"
cp -as "$out/Resources" "$inst/Resources"
cp "$out/Info.plist" "$inst/Info.plist"
rm -f "$inst/Resources/app.ini"
"$out/bin/classserver" --port "$port" --print-app-ini "$out/Resources/app.ini" \
    --set "clienttype=$client" --set "language=$language" ${settings[@]+"${settings[@]}"} \
    > "$inst/Resources/app.ini"
