#!/usr/bin/env bash
# What erosodes-csv takes from a hostile spreadsheet: a message and status 1
# within seconds, or the values streamed, its peak resident memory at most
# the values' text and 16 MiB either way. The workbooks are made here, each
# part deflated at level 9 by Python's zipfile; the largest inflates to 2
# GiB, none is kept.
#
#   sheet_memory.sh CHECK [unbounded] -- COMMAND...
#
# unbounded leaves the peak unchecked, for a build whose sanitizer's own
# memory the bound would measure.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/checks.sh"
python=$(command -v python3) || { echo "skipped: python3 not found"; exit 77; }
[ -x /usr/bin/time ] || { echo "skipped: GNU time not found"; exit 77; }

# make.py KIND FILE writes one of the workbooks: a sheet of 2 GiB of blank
# space (its sizes told, or told as a thousandth of them), a shared string
# of a gigabyte, a million repeated empty rows after two days of values.
cat >make.py <<'EOF'
import struct, sys, zipfile

main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
rels = "http://schemas.openxmlformats.org/package/2006/relationships"
doc = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
kind, path = sys.argv[1], sys.argv[2]


def huge(z, name, head, block, count, tail):
    """An entry of head, block count times and tail, never held whole."""
    with z.open(name, "w", force_zip64=True) as f:
        f.write(head.encode())
        for _ in range(count):
            f.write(block)
        f.write(tail.encode())


def office(z, strings):
    z.writestr("[Content_Types].xml", '<?xml version="1.0"?><Types xmlns="http://schemas.openxmlformats.org/'
               'package/2006/content-types"/>')
    z.writestr("_rels/.rels", '<?xml version="1.0"?><Relationships xmlns="%s"><Relationship Id="rId1" '
               'Type="%s/officeDocument" Target="xl/workbook.xml"/></Relationships>' % (rels, doc))
    z.writestr("xl/workbook.xml", '<?xml version="1.0"?><workbook xmlns="%s" xmlns:r="%s"><sheets><sheet '
               'name="Prices" sheetId="1" r:id="rId1"/></sheets></workbook>' % (main, doc))
    z.writestr("xl/_rels/workbook.xml.rels", '<?xml version="1.0"?><Relationships xmlns="%s"><Relationship '
               'Id="rId1" Type="%s/worksheet" Target="worksheets/sheet1.xml"/>%s</Relationships>' %
               (rels, doc, '<Relationship Id="rId2" Type="%s/sharedStrings" Target="sharedStrings.xml"/>' % doc
                if strings else ""))


sheet_head = '<?xml version="1.0"?><worksheet xmlns="%s"><sheetData>' % main
sheet_tail = "</sheetData></worksheet>"
rows = ('<row r="1"><c r="A1" t="inlineStr"><is><t>Date</t></is></c><c r="B1" t="s"><v>0</v></c></row>'
        '<row r="2"><c r="A2" t="inlineStr"><is><t>2024-01-02</t></is></c><c r="B2"><v>401.25</v></c></row>')
mib = b" " * (1 << 20)
with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED, compresslevel=9) as z:
    if kind in ("bomb", "lying_bomb"):
        office(z, False)
        huge(z, "xl/worksheets/sheet1.xml", sheet_head, mib, 2048, sheet_tail)
    elif kind == "string":
        office(z, True)
        z.writestr("xl/worksheets/sheet1.xml", sheet_head + rows + sheet_tail)
        # A break in the blanks every 16 KiB keeps the ratio below a
        # thousand: the string is read until it is too long to hold.
        block = (b" " * 16383 + b"x") * 64
        huge(z, "xl/sharedStrings.xml", '<?xml version="1.0"?><sst xmlns="%s"><si><t>' % main, block, 1024,
             "</t></si></sst>")
    else:
        z.writestr(zipfile.ZipInfo("mimetype"), "application/vnd.oasis.opendocument.spreadsheet",
                   zipfile.ZIP_STORED)
        cell = '<table:table-cell office:value-type="%s" office:%s="%s"/>'
        z.writestr("content.xml", '<?xml version="1.0"?><office:document-content '
                   'xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
                   'xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" '
                   'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"><office:body><office:spreadsheet>'
                   '<table:table table:name="Prices"><table:table-row><table:table-cell office:value-type="string">'
                   '<text:p>Date</text:p></table:table-cell><table:table-cell office:value-type="string"><text:p>'
                   'Close</text:p></table:table-cell></table:table-row>' +
                   "".join("<table:table-row>%s%s</table:table-row>" %
                           (cell % ("date", "date-value", day), cell % ("float", "value", value))
                           for day, value in [("2024-01-02", "401.25"), ("2024-01-03", "400.5")]) +
                   '<table:table-row table:number-rows-repeated="1000000"><table:table-cell '
                   'table:number-columns-repeated="16384"/></table:table-row>'
                   "</table:table></office:spreadsheet></office:body></office:document-content>")
if kind == "lying_bomb":
    # The sheet's size told as a thousandth of what it inflates to, in its
    # local header's Zip64 field and its directory's.
    with open(path, "r+b") as f:
        data = bytearray(f.read())
        told = struct.pack("<Q", (sheet := len(sheet_head) + (2048 << 20) + len(sheet_tail)) // 1000)
        whole = struct.pack("<Q", sheet)
        at = 0
        while (at := data.find(whole, at)) >= 0:
            data[at:at + 8] = told
        f.seek(0)
        f.write(data)
EOF

# Runs the command on the workbook of that kind under GNU time: its status
# and peak in status and kib, within seconds.
run_on() {
    "$python" make.py "$1" "book.$2" || return 2
    local start=$SECONDS
    /usr/bin/time -f %M -o peak timeout 60 "${command[@]}" -q -c B "book.$2" >out 2>err
    status=$?
    kib=$(tail -n 1 peak)
    echo "status $status in $((SECONDS - start)) s, peak resident memory $kib KiB; said: $(cat err)"
    [ $status != 124 ] || fail "no end within 60 seconds"
}

# The values' text and 16 MiB.
within_the_bound() {
    [ "${given[0]:-}" = unbounded ] && return
    local text=0
    [ -f Adat.txt ] && text=$(stat -c %s Adat.txt)
    local bound=$(((text + 16 * 1048576) / 1024))
    [ "$kib" -le "$bound" ] || fail "peak $kib KiB is past $bound KiB"
}

refused() {
    [ "$status" = 1 ] || fail "status $status, expected 1"
    grep -q "$1" err || fail "standard error does not say \"$1\""
    [ "$(cat Adat.txt)" = kept ] || fail "Adat.txt changed"
}

# 2 GiB of blank space in the sheet, its sizes told: refused by its ratio,
# before a byte is inflated.
a_zip_bomb_is_refused() {
    echo kept >Adat.txt
    run_on bomb xlsx || return
    refused "zip bomb"
    within_the_bound
}

# The same sheet, its size told as a thousandth: stopped where the bytes
# inflated pass what the directory says.
a_zip_bomb_that_hides_its_size_stops() {
    echo kept >Adat.txt
    run_on lying_bomb xlsx || return
    refused "xl/worksheets/sheet1.xml"
    within_the_bound
}

# A shared string of a gigabyte, deflated at a ratio the bomb's check lets
# by: read until it is past what the workbook may hold.
a_gigabyte_shared_string_is_refused() {
    echo kept >Adat.txt
    run_on string xlsx || return
    refused "shared strings"
    within_the_bound
}

# A million repeated rows of every column, empty, after two days: the
# two values written, the rows never laid out.
a_million_repeated_empty_rows_cost_nothing() {
    rm -f Adat.txt
    run_on rows ods || return
    [ "$status" = 0 ] || fail "status $status, expected 0"
    [ "$(cat Adat.txt 2>/dev/null | tr '\n' ' ')" = "401.25 400.5 " ] || fail "wrote $(cat Adat.txt 2>/dev/null)"
    within_the_bound
}

run_check
