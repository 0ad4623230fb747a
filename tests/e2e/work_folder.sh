# Sourced by the end-to-end scripts: the rest of the script runs in a fresh
# working folder, removed when the script ends.
work=$(mktemp -d) || exit 2
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 2

# Makes Adat.txt a FIFO held open for writing on descriptor 3, so that the
# program's open does not wait and its reads block until more data or the end
# comes.
fifo_data() {
    mkfifo Adat.txt || exit 2
    exec 3<>Adat.txt
}
