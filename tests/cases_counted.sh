#!/usr/bin/env bash
# Every case folder has its test: the suite registered COUNT of the folders
# in DIR, and DIR holds that many. A glob that read DIR's path as a pattern
# would have registered fewer, and the suite would pass having run them not.
#
#   cases_counted.sh DIR COUNT
set -u
dir=$1
count=$2
found=0
for folder in "$dir"/*/; do
    [ -d "$folder" ] && found=$((found + 1))
done
if [ "$found" != "$count" ]; then
    echo "$dir holds $found case folders, and the suite registered $count"
    exit 1
fi
echo "all $found case folders in $dir have their test"
