// The probe must read exactly "123" and the notice exactly "0" for "no update"; anything
// else is taken at face value, as the site's files are written by hand. Checking the signature
// of an installer and writing it can take a while for a large one, so both run off the window
// thread too.
#include "UpdateCheck.h"

#include "Dialogs.h"
#include "Gbk.h"
#include "MakerSite.h"
#include "UpdateSignature.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSaveFile>
#include <QString>
#include <QThreadPool>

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

enum InstallerOutcome { Written, NotVerified, NotWritten };

} // namespace

UpdateCheck::UpdateCheck(HttpClient& pages, HttpClient& downloads, Shell& shell, Dialogs& dialogs,
                         Settings settings)
    : pages_(pages)
    , downloads_(downloads)
    , shell_(shell)
    , dialogs_(dialogs)
    , settings_(std::move(settings))
    , text_(gbk("\r\n 升级新版本可以给您带来更好的使用体验和更多功能使用：\r\n\r\n 正在连接互联网服务器，检查新版本中，请稍后..."))
{
}

UpdateCheck::~UpdateCheck()
{
    if (busy_)
        dialogs_.setWaitCursor(false);
}

std::string UpdateCheck::installerPath() const
{
    return settings_.runDirectory + "/erp(1).exe";
}

void UpdateCheck::runUpdateCheck()
{
    if (busy_)
        return;
    begin();
    state_ = UpdateState::Checking;
    notify();
    pages_.get(settings_.makerSite + kProbePath, &receiver_,
                [this](const HttpResult& probe) { probeArrived(probe); });
}

void UpdateCheck::probeArrived(const HttpResult& probe)
{
    if (fetchedText(probe.body) != "123") {
        text_ = gbk("\r\n  连接服务器失败，请查件网络连接！");
        progress_ = 100;
        state_ = UpdateState::CheckFailed;
        finish();
        notify();
        return;
    }
    pages_.get(settings_.makerSite + kNoticePath, &receiver_,
                [this](const HttpResult& notice) { noticeArrived(notice); });
}

void UpdateCheck::noticeArrived(const HttpResult& fetched)
{
    const std::string notice = fetchedText(utf8ToGb18030(fetched.body));
    progress_ = 100;
    if (notice != "0") {
        text_ = notice;
        state_ = UpdateState::UpdateOffered;
        manualDownloadVisible_ = true;
    } else {
        text_ = gbk("\r\n  当前版本为最新版本，无需更新；感谢您的关注！");
        state_ = UpdateState::UpToDate;
        manualDownloadVisible_ = false;
    }
    finish();
    notify();
}

void UpdateCheck::downloadUpdate()
{
    if (busy_)
        return;
    begin();
    state_ = UpdateState::Downloading;
    progress_ = 55;
    notify();
    downloads_.get(settings_.makerSite + kInstallerPath, &receiver_,
                    [this](const HttpResult& installer) { installerArrived(installer); });
}

void UpdateCheck::installerArrived(const HttpResult& installer)
{
    if (!installer.ok || installer.body.empty()) {
        failDownload(gbk("\r\n  下载更新失败，请检查网络连接后重试，或点击右下方的链接手动下载。"));
        return;
    }
    // The signature sits next to the installer: 64 raw bytes.
    pages_.get(settings_.makerSite + kInstallerPath + ".sig", &receiver_,
                [this, installer = installer.body](const HttpResult& signature) {
        QPointer<QObject> alive(&receiver_);
        QThreadPool::globalInstance()->start([alive, installer, signature = signature.body,
                                              key = settings_.publicKeyBase64, path = installerPath(), this] {
            int outcome = Written;
            if (!isSignedInstaller(installer, signature, key))
                outcome = NotVerified;
            else if (!writeWholeFile(path, installer))
                outcome = NotWritten;
            // this is touched only on the window thread, and only while the check is alive.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [alive, outcome, this] {
                    if (alive)
                        installerChecked(outcome);
                },
                Qt::QueuedConnection);
        });
    });
}

void UpdateCheck::installerChecked(int outcome)
{
    if (outcome == NotVerified) {
        failDownload(gbk("\r\n  更新文件未通过安全校验，已停止安装。请稍后重试，或点击右下方的链接手动下载。"));
        return;
    }
    if (outcome == NotWritten) {
        failDownload(gbk("\r\n  无法保存更新文件，请检查程序所在文件夹的写入权限，或点击右下方的链接手动下载。"));
        return;
    }
    progress_ = 100;
    finish();
    shell_.openFile(installerPath());
    closeRequested_ = true;
    notify();
}

void UpdateCheck::actionClicked()
{
    if (state_ == UpdateState::CheckFailed || state_ == UpdateState::UpToDate)
        runUpdateCheck();
    else
        downloadUpdate();
}

void UpdateCheck::manualDownloadReleased()
{
    shell_.openAddress(settings_.makerSite + "/html/soft/mianfeivornexa.html");
}

void UpdateCheck::begin()
{
    busy_ = true;
    dialogs_.setWaitCursor(true);
}

void UpdateCheck::finish()
{
    if (!busy_)
        return;
    busy_ = false;
    dialogs_.setWaitCursor(false);
}

std::string UpdateCheck::actionCaption(UpdateState state)
{
    switch (state) {
    case UpdateState::Opening:
        return gbk("下载更新");
    case UpdateState::Checking:
        return gbk("请稍后...");
    case UpdateState::CheckFailed:
        return gbk("重试");
    case UpdateState::UpdateOffered:
        return gbk("开始更新");
    case UpdateState::UpToDate:
        return gbk("暂无更新");
    case UpdateState::Downloading:
        return gbk("下载中...");
    }
    return {};
}

bool UpdateCheck::actionEnabled(UpdateState state)
{
    return state == UpdateState::Opening || state == UpdateState::CheckFailed || state == UpdateState::UpdateOffered;
}

// Nothing was written or started; the button offers the download again and the manual
// download link stays as the other way out.
void UpdateCheck::failDownload(const std::string& reason)
{
    finish();
    text_ = reason;
    progress_ = 100;
    state_ = UpdateState::UpdateOffered;
    manualDownloadVisible_ = true;
    notify();
}

void UpdateCheck::notify()
{
    if (changed)
        changed();
}
