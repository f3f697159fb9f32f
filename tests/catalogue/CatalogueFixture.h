// Texts and whole files for the catalogue tests; the seed table itself comes from SeedTable.h.
#pragma once

#include "Gbk.h"
#include "ProductTable.h"
#include "SeedTable.h"

#include <string>
#include <vector>

inline std::vector<std::string> gbkList(std::initializer_list<const char*> utf8)
{
    std::vector<std::string> texts;
    for (const char* text : utf8)
        texts.push_back(gbk(text));
    return texts;
}

inline bool writeFile(const std::string& path, const std::string& bytes)
{
    return fixtures::writeBytes(QString::fromStdString(path), bytes);
}

inline std::string readFile(const std::string& path)
{
    return fixtures::readBytes(QString::fromStdString(path));
}
