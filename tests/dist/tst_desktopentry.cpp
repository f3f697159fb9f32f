// install-desktop-entry.sh run from folders with awkward names: the entry must pass
// desktop-file-validate, and its Exec and Path, decoded by the Desktop Entry rules, must name
// exactly that folder.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The string escapes every value takes: \s \n \t \r \\. Any other escape is an error.
bool unescapeString(const QString& value, QString& out)
{
    // Cleared first so a reused `out` holds only this value; after a false return it keeps
    // whatever was decoded before the bad escape.
    out.clear();
    for (qsizetype i = 0; i < value.size(); ++i) {
        // Anything but a backslash is copied as it stands, so UTF-8 text such as the Chinese
        // folder name passes through unchanged.
        if (value[i] != u'\\') {
            out += value[i];
            continue;
        }
        // A backslash as the very last character has nothing to escape, so a value ending in a
        // single backslash is refused.
        if (++i == value.size())
            return false;
        // The character after the backslash picks the decoded one, e.g. `My\sShop` gives `My Shop`
        // and `a\\b` gives `a\b`.
        switch (value[i].unicode()) {
        case 's': out += u' '; break;
        case 'n': out += u'\n'; break;
        case 't': out += u'\t'; break;
        case 'r': out += u'\r'; break;
        case '\\': out += u'\\'; break;
        // Any other pair, such as a backslash before a quote, fails here even though it would mean
        // something to the Exec rules.
        default: return false;
        }
    }
    return true;
}

// Exec after the string escapes: arguments split at spaces; a quoted argument may hold anything,
// with \" \` \$ \\ inside; %% is a literal percent and no other field code may appear.
bool splitExec(const QString& exec, QStringList& args, QString& error)
{
    // Cleared so a reused list starts empty even when the first argument fails.
    args.clear();
    qsizetype i = 0;
    while (i < exec.size()) {
        // Runs of spaces only separate arguments, so leading, trailing or doubled spaces never
        // make an empty argument.
        if (exec[i] == u' ') {
            ++i;
            continue;
        }
        QString arg;
        if (exec[i] == u'"') {
            // The loop starts just past the opening quote and ends only at an unescaped closing
            // quote, which is not kept.
            for (++i;; ++i) {
                if (i == exec.size()) {
                    error = QStringLiteral("unterminated quote");
                    return false;
                }
                if (exec[i] == u'"')
                    break;
                // Inside quotes a backslash may stand only before `"`, a backtick, `$` or another
                // backslash; the backslash is dropped and the next character kept, so `\"hi\"`
                // reads back as `"hi"`.
                if (exec[i] == u'\\') {
                    if (++i == exec.size() || !QStringLiteral("\"`$\\").contains(exec[i])) {
                        error = QStringLiteral("bad escape inside quotes at %1").arg(i);
                        return false;
                    }
                } else if (QStringLiteral("`$").contains(exec[i])) {
                    error = QStringLiteral("unescaped %1 inside quotes").arg(exec[i]);
                    return false;
                }
                // After an escape `i` already points past the backslash, so only the escaped
                // character is added.
                arg += exec[i];
            }
            ++i;
            // A quoted argument must end at a space or at the end of the line; `"a"b` is refused
            // rather than joined.
            if (i < exec.size() && exec[i] != u' ') {
                error = QStringLiteral("text right after a closing quote");
                return false;
            }
        } else {
            while (i < exec.size() && exec[i] != u' ') {
                // Outside quotes any reserved character is an error, so a folder like `R&D` or
                // `a|b;c` must have been quoted by the script.
                if (QStringLiteral("\t\n\"'\\><~|&;$*?#()`").contains(exec[i])) {
                    error = QStringLiteral("reserved %1 outside quotes").arg(exec[i]);
                    return false;
                }
                arg += exec[i++];
            }
        }
        // Percent signs are checked after quote removal: `%%` gives one `%`, while `%f` or a lone
        // trailing `%` is refused. Folder `100%` must therefore appear as `100%%`.
        QString literal;
        for (qsizetype k = 0; k < arg.size(); ++k) {
            if (arg[k] == u'%') {
                if (k + 1 == arg.size() || arg[k + 1] != u'%') {
                    error = QStringLiteral("field code in %1").arg(arg);
                    return false;
                }
                // Skips the second percent of the pair so only one is kept.
                ++k;
            }
            literal += arg[k];
        }
        args << literal;
    }
    return true;
}

// Gives the copy the source's permission bits after copying; false when either step fails.
// `QFile::copy` does not overwrite, which is fine because each name lands in a fresh folder.
bool copyFile(const QString& from, const QString& to)
{
    return QFile::copy(from, to) && QFile::setPermissions(to, QFile::permissions(from));
}

} // namespace

class TestDesktopEntry : public QObject {
    Q_OBJECT

private slots:
    void folderNameReadsBack_data();
    void folderNameReadsBack();
};

void TestDesktopEntry::folderNameReadsBack_data()
{
    QTest::addColumn<QString>("folder");
    QTest::newRow("plain") << QStringLiteral("Orvanto");
    QTest::newRow("space") << QStringLiteral("My Shop");
    // Quotes must be escaped for Exec and then again by the string escapes.
    QTest::newRow("double quote") << QStringLiteral("say \"hi\"");
    QTest::newRow("single quote") << QStringLiteral("it's");
    // The backslash is doubled twice: `back\slash` becomes `back\\slash` inside Exec's quotes and
    // `back\\\\slash` in the file.
    QTest::newRow("backslash") << QStringLiteral("back\\slash");
    // The trailing backslash sits right before the closing quote, where a single backslash would
    // escape the quote instead.
    QTest::newRow("trailing backslash") << QStringLiteral("end\\");
    QTest::newRow("dollar") << QStringLiteral("$HOME");
    QTest::newRow("backtick") << QStringLiteral("`id`");
    QTest::newRow("percent") << QStringLiteral("100%");
    // Each percent must be doubled, giving `%%f %%u %%%%`, or the parser sees field codes.
    QTest::newRow("field code") << QStringLiteral("%f %u %%");
    QTest::newRow("ampersand") << QStringLiteral("R&D");
    QTest::newRow("pipe and semicolon") << QStringLiteral("a|b;c");
    // Tab and line break must arrive as the string escapes `\t` and `\n`; a raw line break would
    // split the value over two lines.
    QTest::newRow("tab and line break") << QStringLiteral("a\tb\nc");
    QTest::newRow("Chinese") << QStringLiteral("小店 账本");
    // Leading and trailing spaces survive only inside quotes; unquoted, the parser would drop
    // them.
    QTest::newRow("all at once") << QStringLiteral(" a b\"c`d$e\\f|g%h&i ");
}

void TestDesktopEntry::folderNameReadsBack()
{
    QFETCH(QString, folder);
    // A missing validator fails the test rather than skipping it.
    const QString validator = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    QVERIFY2(!validator.isEmpty(), "desktop-file-validate is missing (package desktop-file-utils)");

    QTemporaryDir root;
    QVERIFY(root.isValid());
    // The portable folder as the install makes it: the script, the template and the icons.
    const QString here = root.filePath(QStringLiteral("parent/") + folder);
    // `mkpath` creates `parent`, the folder under test and its `icons` subfolder in one call.
    QVERIFY(QDir().mkpath(here + QStringLiteral("/icons")));
    const QDir dist(QStringLiteral(ORVANTO_DIST_DIR));
    for (const QString& name : {QStringLiteral("install-desktop-entry.sh"), QStringLiteral("orvanto.desktop.in")})
        QVERIFY(copyFile(dist.filePath(name), here + u'/' + name));
    const QDir icons(dist.filePath(QStringLiteral("icons")));
    for (const QString& name : icons.entryList(QDir::Files))
        QVERIFY(copyFile(icons.filePath(name), here + QStringLiteral("/icons/") + name));

    QProcess install;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // HOME and XDG_DATA_HOME point into the temporary root, so the entry is expected under
    // `data/applications` there, the path read below.
    env.insert(QStringLiteral("HOME"), root.filePath(QStringLiteral("home")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), root.filePath(QStringLiteral("data")));
    install.setProcessEnvironment(env);
    // Run from the root rather than from the folder, so only the script's own path leads back to
    // the folder.
    install.setWorkingDirectory(root.path());
    // `QProcess` passes the path as one argument with no shell in between, so the awkward name
    // reaches `sh` intact.
    install.start(QStringLiteral("sh"), {here + QStringLiteral("/install-desktop-entry.sh")});
    QVERIFY(install.waitForFinished(60000));
    // On failure the script's standard error becomes the test message.
    QVERIFY2(install.exitStatus() == QProcess::NormalExit && install.exitCode() == 0,
             install.readAllStandardError().constData());

    const QString entry = root.filePath(QStringLiteral("data/applications/orvanto.desktop"));
    QProcess validate;
    // With the channels merged, the report holds both the validator's output and its complaints.
    validate.setProcessChannelMode(QProcess::MergedChannels);
    validate.start(validator, {entry});
    QVERIFY(validate.waitForFinished(60000));
    const QByteArray report = validate.readAll();
    // A zero exit is not enough: any "error" text in the report also fails the row.
    QVERIFY2(validate.exitCode() == 0 && !report.contains("error"), report.constData());

    QFile file(entry);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QString exec, path;
    int execLines = 0, pathLines = 0;
    // Read as UTF-8 and split at line breaks; each key is counted so a duplicated or split key
    // shows up below.
    for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n')) {
        if (line.startsWith(QStringLiteral("Exec="))) {
            // `mid(5)` drops the `Exec=` prefix before the string escapes are decoded.
            QVERIFY2(unescapeString(line.mid(5), exec), qPrintable(line));
            ++execLines;
        } else if (line.startsWith(QStringLiteral("Path="))) {
            QVERIFY2(unescapeString(line.mid(5), path), qPrintable(line));
            ++pathLines;
        }
    }
    // A line break in the folder name must not have split a value over two lines.
    QCOMPARE(execLines, 1);
    QCOMPARE(pathLines, 1);
    QStringList args;
    QString error;
    QVERIFY2(splitExec(exec, args, error), qPrintable(error + QStringLiteral(": ") + exec));
    // Exactly one argument is expected, the folder's path plus `/orvanto`, so any split or
    // leftover text fails.
    QCOMPARE(args, QStringList{here + QStringLiteral("/orvanto")});
    // Path goes through the string escapes only, not the Exec quoting, and must equal the folder
    // itself.
    QCOMPARE(path, here);
}

QTEST_GUILESS_MAIN(TestDesktopEntry)
#include "tst_desktopentry.moc"
