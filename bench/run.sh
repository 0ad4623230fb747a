#!/usr/bin/env bash
# Times erosodes beside the floor program and the straightforward form on large
# inputs, and measures peak memory on one number of 64 MiB digits.
#
#   bench/run.sh [BUILD_DIR] [COUNT]
#
# BUILD_DIR defaults to build/default (cmake --workflow --preset test builds
# it), COUNT to 10 million values. Each figure is from one run, standard output
# going to a file. Ratios are to the floor.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
build=$(cd "${1:-$here/../build/default}" && pwd)
count=${2:-10000000}
digits=$((64 * 1024 * 1024))

declare -A prog=(
    [erosodes]=$build/erosodes
    [floor]=$build/bench/erosodes_floor
    [straightforward]=$build/bench/erosodes_straightforward
)
order=(erosodes floor straightforward)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# run NAME DIR: runs one program in DIR; leaves "wall user sys maxrss_kib" in $work/time.
run() {
    (cd "$2" && /usr/bin/time -f "%e %U %S %M" -o "$work/time" "${prog[$1]}" >"$work/out.$1")
}

echo "machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//')"
echo "inputs: $count values each; standard output to a file"
printf '\n%-10s %-16s %8s %8s %8s %9s %8s\n' input program wall_s user_s sys_s rss_MiB wall/floor
for input in norise longrun; do
    mkdir "$work/$input"
    python3 "$here/gen.py" "$input" "$count" "$work/$input/Adat.txt"
    declare -A wall=()
    declare -A line=()
    for p in "${order[@]}"; do
        run "$p" "$work/$input"
        read -r w u s m <"$work/time"
        wall[$p]=$w
        line[$p]=$(printf '%-10s %-16s %8s %8s %8s %9.1f' "$input" "$p" "$w" "$u" "$s" "$(echo "$m / 1024" | bc -l)")
        if [ "$p" != erosodes ] && ! cmp -s "$work/out.erosodes" "$work/out.$p"; then
            echo "$p wrote other bytes than erosodes on $input" >&2
            exit 1
        fi
    done
    for p in "${order[@]}"; do
        printf '%s %8.2f\n' "${line[$p]}" "$(echo "${wall[$p]} / ${wall[floor]}" | bc -l)"
    done
    rm -rf "$work/$input" "$work"/out.*
done

echo
echo "one number of $digits digits, then its neighbour float:"
printf '%-12s %-16s %9s  %s\n' input program rss_MiB result
for input in huge-above huge-below; do
    mkdir "$work/$input"
    python3 "$here/gen.py" "$input" "$digits" "$work/$input/Adat.txt"
    for p in erosodes straightforward; do
        run "$p" "$work/$input"
        read -r w u s m <"$work/time"
        printf '%-12s %-16s %9.1f  %s\n' "$input" "$p" "$(echo "$m / 1024" | bc -l)" "$(tail -n1 "$work/out.$p")"
    done
    rm -rf "$work/$input"
done
echo "(correctly rounded: above gives 0 days, below gives 1)"
