#!/usr/bin/env bash
# The manual page passes groff's checks with every warning on, and man renders
# it with each section in place: those named, or erosodes(1)'s.
#
#   manual_page.sh PAGE [SECTION...]
#
# Exits 77, counted as skipped, where groff or man is missing.
set -u
page=$1
shift
sections=("$@")
[ ${#sections[@]} -gt 0 ] || sections=(NAME SYNOPSIS DESCRIPTION FILES "EXIT STATUS" DIAGNOSTICS EXAMPLES)
for tool in groff man; do
    command -v $tool >/dev/null || { echo "skipped: $tool not found"; exit 77; }
done
failed=0
warnings=$(groff -man -ww -z "$page" 2>&1)
[ -z "$warnings" ] || { echo "groff: $warnings"; failed=1; }
text=$(MANWIDTH=80 man -l "$page" 2>&1) || { echo "man failed: $text"; exit 1; }
for section in "${sections[@]}"; do
    grep -qx "$section" <<<"$text" || { echo "no $section section"; failed=1; }
done
exit $failed
