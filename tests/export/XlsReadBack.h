// Reads a workbook back with an independent reader (xlrd, run by the system Python), so the
// tests judge the file as other programs will see it, not as our own writer thinks of it.
#pragma once

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>

struct WorkbookReadBack {
    QString error; // empty when the reader took the file
    QJsonObject json;

    QJsonArray sheets() const { return json.value("sheets").toArray(); }
    QString sheetName(int i) const { return sheets().at(i).toObject().value("name").toString(); }
    QList<QStringList> cells(int sheet = 0) const
    {
        QList<QStringList> rows;
        for (const QJsonValue& row : sheets().at(sheet).toObject().value("cells").toArray()) {
            QStringList texts;
            for (const QJsonValue& cell : row.toArray())
                texts << cell.toString();
            rows << texts;
        }
        return rows;
    }
    // xlrd cell types present in the sheet (1 = text).
    QList<int> cellTypes(int sheet = 0) const
    {
        QList<int> types;
        for (const QJsonValue& t : sheets().at(sheet).toObject().value("types").toArray())
            types << t.toInt();
        return types;
    }
    bool flag(int sheet, const char* key) const
    {
        return sheets().at(sheet).toObject().value(QLatin1String(key)).toInt() != 0;
    }
    int number(const char* key) const { return json.value(QLatin1String(key)).toInt(-1); }
};

inline WorkbookReadBack readWorkbook(const QString& path)
{
    WorkbookReadBack result;
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(READ_XLS_SCRIPT), path});
    if (!python.waitForFinished(120000) || python.exitStatus() != QProcess::NormalExit
        || python.exitCode() != 0) {
        result.error = QString::fromUtf8(python.readAllStandardError());
        if (result.error.isEmpty())
            result.error = QStringLiteral("reader did not finish");
        return result;
    }
    QJsonParseError parseError;
    result.json = QJsonDocument::fromJson(python.readAllStandardOutput(), &parseError).object();
    if (parseError.error != QJsonParseError::NoError)
        result.error = parseError.errorString();
    return result;
}
