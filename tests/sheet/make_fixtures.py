#!/usr/bin/python3
"""Writes the workbooks tests/sheet_test.cpp reads, with openpyxl and LibreOffice.

Run with Debian's Python (python3-openpyxl) and soffice (libreoffice-calc-nogui)
on the path: /usr/bin/python3 tests/sheet/make_fixtures.py [FOLDER]. The files
land in FOLDER (by default this script's own); the tests check their cells, so
after running it again compare what changed before committing.

Made by openpyxl: prices.xlsx (a merged title, a header, days newest first with
one missing and one hidden, a total row; a sheet of types and formats; a
hidden sheet), formula.xlsx (a formula with no value saved), mac1904.xlsx (the
1904 date system). Made by LibreOffice: formula_lo.xlsx (the same formula with
its value), prices.ods, rich.xlsx and rich.ods (from a flat OpenDocument file
written here: runs, spaces, line breaks, repeats, a merged area, a note),
hungarian.xlsx/.ods and german.xlsx (CSV files imported in those locales).
strict.xlsx is prices.xlsx rewritten by this script as Excel's Strict variant
writes it: the purl.oclc.org namespaces, its strings inline, and its rows and
cells without their r attributes.
"""

import datetime
import os
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile
import zipfile

import openpyxl
from openpyxl.utils.datetime import CALENDAR_MAC_1904


def prices(path):
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = "Prices"
    ws["A1"] = "Daily prices"
    ws.merge_cells("A1:C1")
    ws.append(["Date", "Open", "Close"])
    days = [
        (datetime.date(2024, 1, 10), 402.5, 403.25),
        (datetime.date(2024, 1, 9), 401.0, None),  # a missing value
        (datetime.date(2024, 1, 8), 0.1 + 0.2, 1e-07),
        (datetime.date(2024, 1, 5), -0.5, 16777217.0),  # hidden, below
        (datetime.datetime(2024, 1, 4, 9, 30), 12345678.9, 8388609.5),
    ]
    for row in days:
        ws.append(list(row))
    ws.row_dimensions[6].hidden = True
    ws.append(["Total", 1000, 2000])

    types = wb.create_sheet("Types")
    types.append(["yes", True, False])
    types.append(["error", "#N/A", "#DIV/0!"])
    formats = [
        ("dd/mm/yyyy", 45299.0),
        ("[h]:mm", 1.5),
        ('0.0 "m"', 12.5),
        ('yyyy"年"m"月"d"日"', 45299.0),
        ("mm-dd-yy", 60.0),
        ("h:mm:ss", 0.395833333333),
        ("General", 45299.0),
    ]
    for code, value in formats:
        types.append([code, value])
        types.cell(row=types.max_row, column=2).number_format = code
    hidden = wb.create_sheet("Hidden")
    hidden.sheet_state = "hidden"
    hidden["B2"] = "kept"
    wb.save(path)


def formula(path):
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = "Sums"
    for i, v in enumerate([1.5, 2.25, 3.0, 4.0], start=1):
        ws.cell(row=i, column=3, value=v)
    ws["C5"] = "=SUM(C1:C4)"
    ws["D5"] = '="total "&C5'
    wb.save(path)


def mac1904(path):
    wb = openpyxl.Workbook()
    wb.epoch = CALENDAR_MAC_1904
    ws = wb.active
    ws.title = "Mac"
    ws.append([datetime.date(1904, 1, 1), 1])
    ws.append([datetime.date(2024, 1, 8), 2])
    ws.append([datetime.datetime(2024, 1, 8, 23, 59, 59), 3])
    wb.save(path)


FLAT = """<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:dc="http://purl.org/dc/elements/1.1/"
 office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.spreadsheet">
<office:body><office:spreadsheet>
<table:table table:name="Rich">
<table:table-row>
 <table:table-cell office:value-type="string"><text:p>plain <text:span>bold</text:span> end</text:p></table:table-cell>
 <table:table-cell office:value-type="string"><text:p>two<text:s text:c="3"/>spaces</text:p><text:p>second line</text:p></table:table-cell>
 <table:table-cell office:value-type="string"><text:p>a<text:tab/>tab<text:line-break/>break</text:p></table:table-cell>
</table:table-row>
<table:table-row table:number-rows-repeated="3">
 <table:table-cell office:value-type="float" office:value="7" table:number-columns-repeated="2"/>
 <table:table-cell/>
 <table:table-cell office:value-type="boolean" office:boolean-value="true"/>
</table:table-row>
<table:table-row table:number-rows-repeated="10">
 <table:table-cell/>
</table:table-row>
<table:table-row>
 <table:table-cell table:number-columns-spanned="2" table:number-rows-spanned="1" office:value-type="string"><text:p>merged</text:p></table:table-cell>
 <table:covered-table-cell/>
 <table:table-cell office:value-type="date" office:date-value="2024-01-08T09:30:00"/>
 <table:table-cell office:value-type="time" office:time-value="PT09H30M00S"/>
 <table:table-cell office:value-type="percentage" office:value="0.25"/>
 <table:table-cell office:value-type="float" office:value="401.25"><office:annotation><dc:creator>someone</dc:creator><text:p>a note</text:p></office:annotation><text:p>401.25</text:p></table:table-cell>
</table:table-row>
</table:table>
<table:table table:name="Second sheet">
<table:table-row><table:table-cell office:value-type="string"><text:p>only</text:p></table:table-cell></table:table-row>
</table:table>
</office:spreadsheet></office:body></office:document>
"""

HUNGARIAN = "Dátum;Nyitó;Záró\n2024.01.08.;401,25;1 234,5\n2024.01.09.;-0,5;12\n"
GERMAN = "Datum;Kurs\n08.01.2024;1.234,50\n09.01.2024;0,1\n"

TRANSITIONAL = {
    "http://schemas.openxmlformats.org/spreadsheetml/2006/main": "http://purl.oclc.org/ooxml/spreadsheetml/main",
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships":
        "http://purl.oclc.org/ooxml/officeDocument/relationships",
}


def strict(source, path):
    """Strict namespaces, inline strings, no r attributes: as other writers save."""
    with zipfile.ZipFile(source) as z:
        parts = {n: z.read(n) for n in z.namelist()}
    shared = re.findall(rb"<si>(.*?)</si>", parts.get("xl/sharedStrings.xml", b""), re.S)

    def inline(m):
        attrs, index = m.group(1), int(m.group(2))
        return b"<c" + attrs.replace(b' t="s"', b' t="inlineStr"') + b"><is>" + shared[index] + b"</is></c>"

    out = {}
    for name, data in parts.items():
        if name.startswith("xl/worksheets/sheet"):
            data = re.sub(rb'<c([^>]*t="s"[^>]*)><v>(\d+)</v></c>', inline, data)
            data = re.sub(rb'(<(?:row|c)\b[^>]*?) r="[A-Z]*\d+"', rb"\1", data)
        if name.endswith(".xml") or name.endswith(".rels"):
            for old, new in TRANSITIONAL.items():
                data = data.replace(old.encode(), new.encode())
            data = data.replace(b"http://schemas.openxmlformats.org/officeDocument/2006/relationships/",
                                b"http://purl.oclc.org/ooxml/officeDocument/relationships/")
        out[name] = data
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        for name, data in out.items():
            if name != "xl/sharedStrings.xml":
                z.writestr(name, data)


def soffice(home, outdir, target, files, infilter=None):
    command = ["soffice", "-env:UserInstallation=" + pathlib.Path(home).as_uri(), "--headless", "--norestore"]
    if infilter:
        command.append("--infilter=" + infilter)
    command += ["--convert-to", target, "--outdir", outdir] + files
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else here
    work = tempfile.mkdtemp()
    try:
        home = os.path.join(work, "home")
        made = os.path.join(work, "made")
        os.makedirs(made)
        prices(os.path.join(out, "prices.xlsx"))
        formula(os.path.join(out, "formula.xlsx"))
        mac1904(os.path.join(out, "mac1904.xlsx"))
        strict(os.path.join(out, "prices.xlsx"), os.path.join(out, "strict.xlsx"))
        shutil.copy(os.path.join(out, "formula.xlsx"), os.path.join(work, "formula_lo.xlsx"))
        with open(os.path.join(work, "rich.fods"), "w", encoding="utf-8") as f:
            f.write(FLAT)
        for name, text in (("hungarian.csv", HUNGARIAN), ("german.csv", GERMAN)):
            with open(os.path.join(work, name), "w", encoding="utf-8") as f:
                f.write(text)
        soffice(home, made, "xlsx", [os.path.join(work, n) for n in ("formula_lo.xlsx", "rich.fods")])
        soffice(home, made, "ods", [os.path.join(out, "prices.xlsx"), os.path.join(work, "rich.fods")])
        # Semicolons, double quotes, UTF-8, from line 1; the locale last.
        soffice(home, made, "xlsx", [os.path.join(work, "hungarian.csv")], "CSV:59,34,76,1,,1038")
        soffice(home, made, "ods", [os.path.join(work, "hungarian.csv")], "CSV:59,34,76,1,,1038")
        soffice(home, made, "xlsx", [os.path.join(work, "german.csv")], "CSV:59,34,76,1,,1031")
        for name in ("formula_lo.xlsx", "rich.xlsx", "prices.ods", "rich.ods", "hungarian.xlsx", "hungarian.ods",
                     "german.xlsx"):
            shutil.copy(os.path.join(made, name), os.path.join(out, name))
    finally:
        shutil.rmtree(work)


if __name__ == "__main__":
    main()
