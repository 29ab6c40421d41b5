#pragma once

#include "model/CString.h"

#include <QList>
#include <QString>

// The one boundary between the outline's code page 932 bytes and Unicode.
// Conversions go through Qt's converter for "windows-31j".
namespace Cp932 {

// The first byte of a double-byte character.
bool IsLeadByte(unsigned char c);

// Bytes that are not valid code page 932 become U+FFFD, never dropped.
QString ToUnicode(const CString& str);
QString ToUnicode(std::string_view bytes);

// Fails (returns false, leaves out untouched) when any character has no
// code page 932 form, so that nothing is lost silently.
bool FromUnicode(const QString& text, CString& out);

// Converts whatever it can; a character without a code page 932 form becomes
// the converter's replacement. For data that arrives in UTF-16 and must be
// taken as it is (wide strings in old files).
CString FromUnicodeLossy(const QString& text);

// True when every character of text has a code page 932 form.
bool CanEncode(const QString& text);

// The characters of text without a code page 932 form, each once, in the
// order they first appear.
QList<char32_t> UnstorableCharacters(const QString& text);

// What stands in for a character without a code page 932 form: the form of
// the same character that the code page holds (its full-width form, or the
// code point the code page gives a JIS character that other mappings give
// another one), else "?".
char32_t StandIn(char32_t c);

// text with every character that has no code page 932 form replaced by its
// stand-in; the result always encodes.
QString ReplaceUnstorable(const QString& text);

} // namespace Cp932
