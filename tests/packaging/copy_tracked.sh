#!/usr/bin/env bash
# Copies the files git tracks in SOURCE, as they stand in its work tree, to
# DEST, in their folders: every name as it is, one that starts with '-'
# among them. With --keep-times each copy keeps its file's mode and time.
# SOURCE is this project's own tree, which the caller builds anyway: git
# may read it whoever owns it.
#
#   copy_tracked.sh [--keep-times] SOURCE DEST
set -eu
keep=
if [ "${1-}" = --keep-times ]; then
    keep=-p
    shift
fi
[ $# = 2 ] || { echo "usage: copy_tracked.sh [--keep-times] SOURCE DEST" >&2; exit 2; }
mkdir -p "$2"
dest=$(cd "$2" && pwd)
cd "$1"
git -c safe.directory="$PWD" ls-files -z | xargs -0 -r cp $keep --parents -t "$dest" --
