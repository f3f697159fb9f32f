// The one crossing point between the core's GBK byte strings and everything else
// (Qt's QString, UTF-8 source literals, UTF-8 web texts). Built on glibc iconv.
#pragma once

#include <optional>
#include <string>
#include <string_view>

class QString;

// A UTF-8 literal of the source as GBK bytes. Meant for the program's own fixed texts,
// which are all representable; anything that is not is dropped.
std::string gbk(std::string_view utf8);

// GBK bytes for display. Invalid sequences become U+FFFD rather than being lost silently.
QString toQString(const std::string& gbkBytes);

// The GBK bytes of a QString, or nothing when a character cannot be written in GBK.
std::optional<std::string> fromQString(const QString& text);

// GBK bytes as UTF-8 (for logs, file names and tests).
std::string gbkToUtf8(const std::string& gbkBytes);

// UTF-8 bytes converted to GB18030; empty when the input is empty or cannot be converted.
std::string utf8ToGb18030(const std::string& utf8Bytes);
