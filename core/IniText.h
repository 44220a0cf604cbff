#pragma once

#include <QString>

// The preferences file's rules as pure text operations, so that the store itself only moves whole
// files. Lines end with CR alone; sections and keys match without regard to case; the key search
// is deliberately unanchored (the program's keys are chosen so that none is the tail of another).
namespace IniText {

// The value of key in section, or an empty string when the section, the key or the value is
// missing.
QString Read(const QString& text, const QString& section, const QString& key);

// The file text after giving key this value in section: replaces the value of the first matching
// key line in the section or adds the line at the section's end, adding the section at the end of
// the file when it is missing. Every other character stays as it was.
QString Write(const QString& text, const QString& section, const QString& key,
              const QString& value);

// The whole text of a new file holding just this one value.
QString NewFile(const QString& section, const QString& key, const QString& value);

} // namespace IniText
