// Reading mirrors the day file's read rule (text up to a zero byte, split at CR LF, then at the
// field marks) with the store's own SplitText, so both stores show a day alike.
#include "DayText.h"

#include "Conversions.h"
#include "SalesDayFile.h"

namespace {
const std::string kMark = "qwerdesfd";
const std::string kBreak = "\r\n";
} // namespace

namespace DayText {

std::string LineOf(const SaleTexts& texts)
{
    std::string line;
    for (const std::string& t : texts)
        line += t + kMark;
    return line;
}

std::string LineOf(const DayLine& line)
{
    return line.bytes ? *line.bytes : LineOf(line.texts);
}

std::string FileOf(const std::vector<DayLine>& lines)
{
    std::string file;
    for (size_t i = 0; i < lines.size(); ++i)
        file += (i ? kBreak : std::string()) + LineOf(lines[i]) + kBreak;
    return file;
}

std::vector<DayLine> LinesOf(const std::string& fileBytes, bool* exact)
{
    std::vector<DayLine> lines;
    for (const std::string& text : SplitText(BytesToText(fileBytes), kBreak)) {
        if (text.empty())
            continue;
        DayLine line;
        std::vector<std::string> pieces = SplitText(text, kMark);
        // Extra pieces come from a text that held the mark; the last text takes them back.
        for (size_t i = 0; i < pieces.size(); ++i) {
            if (i < 5)
                line.texts[i] = pieces[i];
            else
                line.texts[4] += kMark + pieces[i];
        }
        if (LineOf(line.texts) != text)
            line.bytes = text;
        lines.push_back(std::move(line));
    }
    if (exact)
        *exact = FileOf(lines) == fileBytes;
    return lines;
}

DayLines PiecesOf(const std::string& fileBytes)
{
    DayLines out;
    for (const std::string& line : SplitText(BytesToText(fileBytes), kBreak)) {
        std::vector<std::string> pieces = SplitText(line, kMark);
        if (!pieces.empty())
            out.push_back(std::move(pieces));
    }
    return out;
}

std::string FileName(const std::string& day)
{
    if (day.empty() || day[0] == '.' || day.find_first_of(std::string("/\\\0", 3)) != std::string::npos)
        return {};
    return DayFileNameOf(day);
}

} // namespace DayText
