#pragma once

// What a file is, by its first bytes rather than its name: text (a CSV
// file), a ZIP package (a workbook of Excel or LibreOffice), or a format
// this program does not read but can name, with the way to one it reads.

#include <string>
#include <string_view>

#include "Input.h"

namespace csv {

enum class Format { text, package, compound, html, spreadsheetXml };

// The format of a file that starts with head.
Format FormatOf(std::string_view head);

// Why a file of a format this program does not read cannot be read, and
// what to save it as: an old binary workbook, one protected by a password
// (both in an OLE2 compound file), an HTML table, Excel 2003's XML.
std::string Unread(Format format, const InputFile& in);

}  // namespace csv
