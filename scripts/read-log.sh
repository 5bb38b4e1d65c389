#!/usr/bin/env bash
# Prints client logs that the program wrote encrypted, for support, given the
# cipher key of the installation that wrote them.
#
# A log is a run of records: a 4-byte big-endian length, then that many bytes.
# A record whose length is a multiple of 16 is one line, padded with zero bytes
# and encrypted with AES-128-ECB (`openssl enc -d -aes-128-ecb -nopad -K KEY`
# reads it); any other length is a line written in plain text.
#
# Usage: scripts/read-log.sh KEY_FILE LOG_FILE...
set -euo pipefail
if [ $# -lt 2 ]; then
    echo "usage: $0 KEY_FILE LOG_FILE..." >&2
    exit 2
fi
key=$(tr -d ' \n' <"$1")
shift
cipher=$(mktemp)
trap 'rm -f "$cipher"' EXIT

for log in "$@"; do
    # All cipher text goes through one openssl run; the lines are then put
    # back in record order.
    perl -e '
        use strict;
        my ($log, $key, $cipher) = @ARGV;
        open(my $in, "<:raw", $log) or die "$log: $!\n";
        my $content = do { local $/; <$in> };
        my (@records, $encrypted);
        my $offset = 0;
        while ($offset < length $content) {
            die "$log: no whole record at byte $offset\n" if $offset + 4 > length $content;
            my $size = unpack("N", substr($content, $offset, 4));
            die "$log: no whole record at byte $offset\n" if $offset + 4 + $size > length $content;
            my $data = substr($content, $offset + 4, $size);
            push @records, [$size % 16 == 0, $size % 16 == 0 ? $size : $data];
            $encrypted .= $data if $size % 16 == 0;
            $offset += 4 + $size;
        }
        open(my $out, ">:raw", $cipher) or die "$cipher: $!\n";
        print $out $encrypted // "";
        close $out;
        my $plain = "";
        if (length($encrypted // "")) {
            open(my $openssl, "-|", "openssl", "enc", "-d", "-aes-128-ecb", "-nopad", "-K", $key, "-in", $cipher)
                or die "openssl: $!\n";
            binmode $openssl;
            $plain = do { local $/; <$openssl> };
            close $openssl or die "openssl could not decrypt $log\n";
        }
        binmode STDOUT;
        my $at = 0;
        for my $record (@records) {
            my ($isCipher, $value) = @$record;
            if ($isCipher) {
                my $line = substr($plain, $at, $value);
                $at += $value;
                $line =~ s/\0.*//s;
                print $line;
            } else {
                print $value;
            }
        }
    ' "$log" "$key" "$cipher"
done
