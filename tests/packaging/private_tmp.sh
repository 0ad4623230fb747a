# Sourced by the scripts that run cpack or lintian: TMPDIR becomes a folder
# of the script's own under the one it had, removed when the script ends,
# with what those tools leave there (cpack's stage for a folder whose path
# holds [ ] * ?, lintian's caches). Scripts that sourced it add to the
# clean-up with on_exit.
private_tmp=$(mktemp -d "${TMPDIR:-/tmp}/erosodes-test.XXXXXX") || exit 2
export TMPDIR=$private_tmp
exit_steps=("rm -rf '$private_tmp'")
on_exit() { exit_steps+=("$1"); }
run_exit_steps() {
    local step
    for step in "${exit_steps[@]}"; do eval "$step"; done
}
trap run_exit_steps EXIT
