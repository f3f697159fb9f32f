// Positions follow the window's fixed layout; the logo is drawn smaller than the picture it carries.
#include "AboutWindow.h"

#include "LinkLabel.h"
#include "MakerSite.h"
#include "WebLinks.h"

#include <QGroupBox>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>

namespace {

const char* const kIntroduction =
    "    本程序为最精简版的一款迷你型商品货物记录软件，操永久免费无\r\n\r\n"
    "任何功能限制作简单易用，界面简洁是办公、商业、仓库、销售的好帮手。\r\n\r\n"
    "本软件工作室会不断更新软件，达到受益于每一个用户，带来更好的便利。\r\n\r\n"
    "欢迎反馈意见或建议，由任何更改需求和软件定制请与我联系。";

} // namespace

// WebLinks is captured by reference in both link handlers, so it must outlive this window; the
// connections end when the window is destroyed, since it is their context.
AboutWindow::AboutWindow(WebLinks& links, std::function<void(QWidget* about)> openUpdateWindow, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("AboutWindow"));
    setWindowTitle(QStringLiteral("关于"));
    setModal(true);
    move(50, 50);
    setFixedSize(413, 401);

    auto* logo = new QLabel(this);
    logo->setObjectName(QStringLiteral("AboutLogoPicture"));
    logo->setGeometry(103, 15, 200, 50);
    logo->setAlignment(Qt::AlignCenter);
    // Scaling to the label's 200×50 while keeping the aspect ratio fits the whole picture inside
    // the label, and the centre alignment places any spare width or height evenly.
    logo->setPixmap(QPixmap(QStringLiteral(":/online/about-logo.png"))
                        .scaled(logo->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));

    // The introduction uses CRLF pairs; they become single newlines here, keeping a blank line
    // between paragraphs before word wrapping.
    auto* text = new QLabel(QString::fromUtf8(kIntroduction).replace(QLatin1String("\r\n"), QLatin1String("\n")), this);
    text->setObjectName(QStringLiteral("AboutTextLabel"));
    text->setGeometry(9, 87, 398, 164);
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    auto* webSite = new LinkLabel(QString::fromStdString(makerSiteHost(links.site())), this);
    webSite->setObjectName(QStringLiteral("WebSiteLabel"));
    webSite->setGeometry(265, 213, 145, 24);
    // Only a released left click opens the page.
    connect(webSite, &LinkLabel::leftReleased, this, [&links] { links.openHomePage(); });

    auto* feedback = new LinkLabel(QStringLiteral("在线留言发布意见及反馈"), this);
    feedback->setObjectName(QStringLiteral("FeedbackLabel"));
    feedback->setGeometry(265, 245, 145, 24);
    connect(feedback, &LinkLabel::leftReleased, this, [&links] { links.openFeedback(); });

    auto* group = new QGroupBox(this);
    group->setObjectName(QStringLiteral("AboutGroupBox"));
    group->setGeometry(7, 265, 392, 104);

    // The geometry is relative to the group box, so the button sits at (15, 297) in the window.
    auto* checkUpdate = new QPushButton(QStringLiteral("检查更新 免费升级"), group);
    checkUpdate->setObjectName(QStringLiteral("CheckUpdateButton"));
    checkUpdate->setGeometry(8, 32, 161, 43);
    // With auto-default off, the button never becomes the default when it has focus, so Enter does
    // not start an update check.
    checkUpdate->setAutoDefault(false);
    connect(checkUpdate, &QPushButton::clicked, this, [this, open = std::move(openUpdateWindow)] {
        // An empty callback makes the click do nothing; otherwise it gets this window as the
        // parent.
        if (open)
            open(this);
    });

    // The links lie on top of the introduction text; keep them above it.
    webSite->raise();
    feedback->raise();
}
