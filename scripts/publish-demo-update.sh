#!/usr/bin/env bash
# Publishes a demonstration update for one installation of the demonstration:
#   scripts/publish-demo-update.sh INSTALL UPDATES KEYS PORT
# INSTALL is an installation made by make-installation.sh, UPDATES the class
# server's updates folder (its data folder's "updates"), KEYS a folder of
# this user's for the demonstration's signing key, PORT the server's port.
# The key is made once, in KEYS only; its public half goes into this
# installation's Resources/update.key, as no release carries one. A small
# package one version above the installation's, signed with its version by
# the key, and a feed ("appcast.xml") offering it go into UPDATES, which the
# server serves at /updates/.
set -euo pipefail
inst="$1"
updates="$2"
keys="$3"
port="$4"
mkdir -p "$keys" "$updates"
chmod 700 "$keys"
key="$keys/demo-update-key.pem"
if [ ! -f "$key" ]; then
    (umask 077 && openssl genpkey -algorithm ed25519 -out "$key")
fi
# The raw 32 bytes of the public key end its DER form.
openssl pkey -in "$key" -pubout -outform DER | tail -c 32 | base64 > "$inst/Resources/update.key"

current=$(sed -n '/<key>CFBundleVersion<\/key>/{n;s:.*<string>\(.*\)</string>.*:\1:p}' "$inst/Info.plist")
case "$current" in
    *[!0-9.]* | "")
        echo "publish-demo-update.sh: the installation's version '$current' is not numbers and dots" >&2
        exit 2
        ;;
esac
newer="${current%.*}.$((${current##*.} + 1))"
package="classdesk-$newer-demonstration.tar.gz"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
echo "classdesk $newer: a demonstration update, signed with this run's own key." > "$work/README"
tar -czf "$updates/$package" -C "$work" README
# The signature covers the version and the package's SHA-256 together, so the
# package passes under no other version.
digest=$(sha256sum "$updates/$package" | cut -d' ' -f1)
printf '%s\n%s' "$newer" "$digest" > "$work/signed"
signature=$(openssl pkeyutl -sign -inkey "$key" -rawin -in "$work/signed" | base64 -w0)
length=$(stat -c %s "$updates/$package")
cat > "$work/appcast.xml" <<FEED
<?xml version="1.0" encoding="utf-8"?>
<rss version="2.0" xmlns:classdesk="urn:classdesk:updater">
  <channel>
    <title>classdesk demonstration updates</title>
    <item>
      <title>classdesk $newer</title>
      <description>A demonstration update: the class server offers it, signed with this run's own key.</description>
      <classdesk:version>$newer</classdesk:version>
      <enclosure url="http://127.0.0.1:$port/updates/$package" length="$length" type="application/gzip" classdesk:edSignature="$signature"/>
    </item>
  </channel>
</rss>
FEED
mv "$work/appcast.xml" "$updates/appcast.xml"
