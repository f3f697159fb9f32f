// A day's sales as the bytes of a day file and back. Lines are kept as the five texts whenever
// those texts give the line back byte for byte; any other line keeps its own bytes, so a day
// read from a folder is written out again unchanged.
#pragma once

#include "ShopStore.h"

#include <optional>
#include <string>
#include <vector>

struct DayLine {
    SaleTexts texts;
    std::optional<std::string> bytes; // the line itself (no CR LF) when the texts cannot give it
};

namespace DayText {
// One line of a day file without its CR LF: each text followed by the field mark.
std::string LineOf(const SaleTexts& texts);
std::string LineOf(const DayLine& line);
// The whole file as appends write it: the lines, each ending in CR LF, one CR LF between two.
std::string FileOf(const std::vector<DayLine>& lines);
// The lines of a file's bytes (empty lines skipped); exact is false when FileOf of them would not
// give these bytes back (a hand-edited layout, a zero byte).
std::vector<DayLine> LinesOf(const std::string& fileBytes, bool* exact = nullptr);
// What the sales records read from a file of these bytes: each line split at the field marks.
DayLines PiecesOf(const std::string& fileBytes);
// The day file's name for a day, "2016-05-01.jl"; empty when day cannot name a file.
std::string FileName(const std::string& day);
} // namespace DayText
