// Fuzz target: a sales day file of arbitrary bytes read back as lines of field pieces.
#include "FuzzSupport.h"

#include "SalesDayFile.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = fuzzsupport::scratch().file("2016-05-01.jl");
    fuzzsupport::writeFile(path, data, size);

    const auto lines = ReadSalesDay(path);

    // Everything read comes from the text before the first zero byte, in file order: each line
    // joined again with its marks is found after the previous one.
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::string text = bytes.substr(0, bytes.find('\0'));
    size_t from = 0;
    for (const auto& pieces : lines) {
        FUZZ_CHECK(!pieces.empty());
        std::string joined = pieces.front();
        for (size_t i = 1; i < pieces.size(); ++i)
            joined += std::string(FieldMark) + pieces[i];
        const size_t at = text.find(joined, from);
        FUZZ_CHECK(at != std::string::npos);
        from = at + joined.size();
    }
    // A line needs at least one byte of its own and one CR LF before the next.
    FUZZ_CHECK(lines.size() <= text.size() / 3 + 1);
    return 0;
}
