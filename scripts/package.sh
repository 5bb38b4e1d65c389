#!/usr/bin/env bash
# Set-up, build the programs and make the Debian package: build/classdesk_<version>_<arch>.deb.
# With --install it then installs the package on this machine and checks that
# the desktop hands classdesk:// links to the program.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup.sh"
"$top/scripts/build.sh" classdesk_program
cd "$top/build"
rm -f classdesk_*.deb
cpack -G DEB
package=$(echo classdesk_*.deb)
echo "package: $top/build/$package"

if [ "${1:-}" = --install ]; then
    sudo=""
    [ "$(id -u)" -ne 0 ] && sudo=sudo
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y "./$package"
    handler=$(xdg-mime query default x-scheme-handler/classdesk)
    if [ "$handler" != net.classdesk.classdesk.desktop ]; then
        echo "classdesk:// links open '$handler', not the installed program" >&2
        exit 1
    fi
    echo "classdesk:// links open $handler"
fi
