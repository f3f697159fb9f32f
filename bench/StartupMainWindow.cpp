// Start-up child: the program's own wiring over the run directory given as argv[1], ending
// right after the product list has painted its first frame with rows in it.
#include "AppWiring.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QTimer>

namespace {

// Quits once the watched viewport has painted while its view shows rows.
class FirstFrame : public QObject {
public:
    explicit FirstFrame(QAbstractItemView* view) : view_(view) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!done_ && watched == view_->viewport() && event->type() == QEvent::Paint && view_->model()
            && view_->model()->rowCount() > 0) {
            done_ = true;
            // Queued, so the paint finishes and reaches the window before the loop ends.
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        }
        return false;
    }

private:
    QAbstractItemView* view_;
    bool done_ = false;
};

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    if (argc < 2)
        return 2;
    AppWiring wiring{RunDirectory(argv[1])};
    MainWindow& window = wiring.mainWindow();

    auto* list = window.findChild<QAbstractItemView*>(QStringLiteral("ProductList"));
    if (!list)
        return 3;
    FirstFrame firstFrame(list);
    list->viewport()->installEventFilter(&firstFrame);

    window.show();
    return app.exec();
}
