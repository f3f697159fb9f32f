// The probe must read exactly "123" and the notice exactly "0" for "no update"; anything
// else is taken at face value, as the site's files are written by hand.
#include "UpdateCheck.h"

#include "Dialogs.h"
#include "Gbk.h"
#include "MakerSite.h"
#include "UpdateSignature.h"

#include <QSaveFile>
#include <QString>

namespace {

const char* const kProbePath = "/soft/lianwang.txt";
const char* const kNoticePath = "/soft/vornexa11/1.1.txt";
const char* const kInstallerPath = "/soft/vornexa10/1.1-1.2.exe";

// Replaces the file only once every byte is on disk, so a half-written installer never exists.
bool writeWholeFile(const std::string& path, const std::string& bytes)
{
    QSaveFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(bytes.data(), static_cast<qint64>(bytes.size())) != static_cast<qint64>(bytes.size()))
        return false;
    return file.commit();
}

class WaitCursor {
public:
    explicit WaitCursor(Dialogs& dialogs) : m_dialogs(dialogs) { m_dialogs.setWaitCursor(true); }
    ~WaitCursor() { m_dialogs.setWaitCursor(false); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    Dialogs& m_dialogs;
};

} // namespace

UpdateCheck::UpdateCheck(HttpClient& pages, HttpClient& downloads, Shell& shell, Dialogs& dialogs,
                         Settings settings)
    : m_pages(pages)
    , m_downloads(downloads)
    , m_shell(shell)
    , m_dialogs(dialogs)
    , m_settings(std::move(settings))
    , m_text(gbk("\r\n 升级新版本可以给您带来更好的使用体验和更多功能使用：\r\n\r\n 正在连接互联网服务器，检查新版本中，请稍后..."))
    , m_caption(gbk("下载更新"))
{
}

std::string UpdateCheck::installerPath() const
{
    return m_settings.runDirectory + "/erp(1).exe";
}

void UpdateCheck::runUpdateCheck()
{
    WaitCursor wait(m_dialogs);
    setState(gbk("请稍后..."), false);
    notify();

    if (fetchedText(m_pages.get(m_settings.makerSite + kProbePath)) != "123") {
        m_text = gbk("\r\n  连接服务器失败，请查件网络连接！");
        m_progress = 100;
        setState(gbk("重试"), true);
        notify();
        return;
    }

    const std::string notice = fetchedText(utf8ToGb18030(m_pages.get(m_settings.makerSite + kNoticePath)));
    m_progress = 100;
    if (notice != "0") {
        m_text = notice;
        setState(gbk("开始更新"), true);
        m_manualDownloadVisible = true;
    } else {
        m_text = gbk("\r\n  当前版本为最新版本，无需更新；感谢您的关注！");
        setState(gbk("暂无更新"), false);
        m_manualDownloadVisible = false;
    }
    notify();
}

void UpdateCheck::downloadUpdate()
{
    WaitCursor wait(m_dialogs);
    setState(gbk("下载中..."), false);
    m_progress = 55;
    notify();

    const std::string address = m_settings.makerSite + kInstallerPath;
    const std::string installer = m_downloads.get(address);
    if (installer.empty()) {
        failDownload(gbk("\r\n  下载更新失败，请检查网络连接后重试，或点击右下方的链接手动下载。"));
        return;
    }
    // The signature sits next to the installer: 64 raw bytes.
    if (!isSignedInstaller(installer, m_pages.get(address + ".sig"), m_settings.publicKeyBase64)) {
        failDownload(gbk("\r\n  更新文件未通过安全校验，已停止安装。请稍后重试，或点击右下方的链接手动下载。"));
        return;
    }
    if (!writeWholeFile(installerPath(), installer)) {
        failDownload(gbk("\r\n  无法保存更新文件，请检查程序所在文件夹的写入权限，或点击右下方的链接手动下载。"));
        return;
    }
    m_progress = 100;
    m_shell.openFile(installerPath());
    m_closeRequested = true;
    notify();
}

void UpdateCheck::actionClicked()
{
    if (m_caption == gbk("重试") || m_caption == gbk("暂无更新"))
        runUpdateCheck();
    else
        downloadUpdate();
}

void UpdateCheck::manualDownloadReleased()
{
    m_shell.openAddress(m_settings.makerSite + "/html/soft/mianfeivornexa.html");
}

void UpdateCheck::setState(const std::string& caption, bool enabled)
{
    m_caption = caption;
    m_actionEnabled = enabled;
}

// Nothing was written or started; the button offers the download again and the manual
// download link stays as the other way out.
void UpdateCheck::failDownload(const std::string& reason)
{
    m_text = reason;
    m_progress = 100;
    setState(gbk("开始更新"), true);
    m_manualDownloadVisible = true;
    notify();
}

void UpdateCheck::notify()
{
    if (changed)
        changed();
}
