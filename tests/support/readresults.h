#pragma once

#include "io/textfile.h"

#include <QByteArray>

#include <optional>

// A file's state written as a table cell: "missing", "folder", "unreadable", "too large", or
// the bytes read; "never looked" for a slot that has no record of its file.
inline std::optional<TextFile::ReadResult> readResult(const QByteArray &cell)
{
    using TextFile::ReadStatus;
    if (cell == "never looked")
        return std::nullopt;
    if (cell == "missing")
        return TextFile::ReadResult{ReadStatus::Missing, {}};
    if (cell == "folder")
        return TextFile::ReadResult{ReadStatus::NotRegularFile, {}};
    if (cell == "unreadable")
        return TextFile::ReadResult{ReadStatus::Unreadable, {}};
    if (cell == "too large")
        return TextFile::ReadResult{ReadStatus::TooLarge, {}};
    return TextFile::ReadResult{ReadStatus::Read, cell};
}
