// Trailing slashes go at construction, so every joined name has exactly one between.
#include "RunDirectory.h"

#include <QCoreApplication>

#include <utility>

RunDirectory::RunDirectory(std::string path) : path_(std::move(path))
{
    while (path_.size() > 1 && path_.back() == '/')
        path_.pop_back();
}

RunDirectory RunDirectory::ofProgram()
{
    return RunDirectory(QCoreApplication::applicationDirPath().toStdString());
}

std::string RunDirectory::file(const std::string& name) const
{
    return path_ == "/" ? path_ + name : path_ + "/" + name;
}
