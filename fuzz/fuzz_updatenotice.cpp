// Fuzz target: fetched notice bytes through the update check (UTF-8 to GB18030, "0" means no
// update) and the GBK to display conversion, with the window state each outcome must leave.
#include "FuzzSupport.h"

#include "Conversions.h"
#include "Dialogs.h"
#include "Gbk.h"
#include "UpdateCheck.h"

#include <QString>

#include <cstdint>
#include <iconv.h>
#include <string>

namespace {

class ScriptedSite : public HttpClient {
public:
    std::string notice;
    int fetches = 0;
    // Answers before returning, which the check must take as well as a later answer.
    void get(const std::string& address, QObject*, Done done) override
    {
        ++fetches;
        HttpResult result;
        result.ok = true;
        result.status = 200;
        if (address.ends_with("/soft/lianwang.txt"))
            result.body = "123";
        else if (address.ends_with("/soft/vornexa11/1.1.txt"))
            result.body = notice;
        else
            result = {};
        done(result);
    }
};

class NoShell : public Shell {
public:
    int opened = 0;
    bool openAddress(const std::string&) override { return ++opened, true; }
    bool openFile(const std::string&) override { return ++opened, true; }
};

class NoDialogs : public Dialogs {
public:
    int boxes = 0;
    int waitDepth = 0;
    void inform(const std::string&, const std::string&, MessageIcon) override { ++boxes; }
    bool confirm(const std::string&, const std::string&) override { return ++boxes, false; }
    std::string saveFileName(const std::string& initialName, const std::string&, const std::string&) override
    {
        return initialName;
    }
    std::string chooseFolder(const std::string&) override { return {}; }
    void setWaitCursor(bool on) override { waitDepth += on ? 1 : -1; }
};

// GB18030 back to UTF-8 with iconv directly, independent of the code under test.
bool gb18030ToUtf8(const std::string& in, std::string& out)
{
    iconv_t cd = iconv_open("UTF-8", "GB18030");
    FUZZ_CHECK(cd != reinterpret_cast<iconv_t>(-1));
    out.assign(in.size() * 4 + 8, '\0');
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    char* dst = out.data();
    size_t dstLeft = out.size();
    const bool ok = iconv(cd, &src, &srcLeft, &dst, &dstLeft) != static_cast<size_t>(-1);
    out.resize(out.size() - dstLeft);
    iconv_close(cd);
    return ok;
}

bool isAscii(const std::string& text)
{
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string body(reinterpret_cast<const char*>(data), size);

    const std::string converted = utf8ToGb18030(body);
    if (!body.empty() && isAscii(body))
        FUZZ_CHECK(converted == body); // ASCII is the same in both
    if (!converted.empty()) {
        std::string back;
        FUZZ_CHECK(gb18030ToUtf8(converted, back));
        FUZZ_CHECK(back == body);
    }

    ScriptedSite site;
    site.notice = body;
    NoShell shell;
    NoDialogs dialogs;
    UpdateCheck check(site, site, shell, dialogs, {"http://127.0.0.1:9", fuzzsupport::scratch().path(), ""});
    check.runUpdateCheck();
    FUZZ_CHECK(!check.busy());

    const std::string notice = BytesToText(converted);
    FUZZ_CHECK(check.progress() == 100);
    FUZZ_CHECK(site.fetches == 2);
    if (notice == "0") {
        FUZZ_CHECK(check.actionCaption() == gbk("暂无更新"));
        FUZZ_CHECK(!check.actionEnabled() && !check.manualDownloadVisible());
        FUZZ_CHECK(check.text() == gbk("\r\n  当前版本为最新版本，无需更新；感谢您的关注！"));
    } else {
        FUZZ_CHECK(check.actionCaption() == gbk("开始更新"));
        FUZZ_CHECK(check.actionEnabled() && check.manualDownloadVisible());
        FUZZ_CHECK(check.text() == notice);
    }
    FUZZ_CHECK(shell.opened == 0 && dialogs.boxes == 0 && dialogs.waitDepth == 0);
    FUZZ_CHECK(!check.closeRequested());

    // What the window shows: GBK to UTF-16 marks bad bytes instead of dropping the text.
    const QString shown = toQString(check.text());
    FUZZ_CHECK(check.text().empty() == shown.isEmpty());
    const QString raw = toQString(body);
    FUZZ_CHECK(body.empty() == raw.isEmpty());
    if (isAscii(body))
        FUZZ_CHECK(raw.toStdString() == body);
    return 0;
}
