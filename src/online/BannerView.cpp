// The picture never touches the disk: the movie reads it from a buffer the box owns.
#include "BannerView.h"

#include <QBuffer>
#include <QImageReader>
#include <QLabel>
#include <QMovie>
#include <QPixmap>

void showBannerPicture(QLabel* box, const std::string& bytes)
{
    const QByteArray data(bytes.data(), static_cast<qsizetype>(bytes.size()));
    box->setAlignment(Qt::AlignCenter);

    // The buffer is parented to the box, so it outlives this function for as long as a movie may
    // still read frames from it.
    auto* buffer = new QBuffer(box);
    buffer->setData(data);
    buffer->open(QIODevice::ReadOnly);
    QImageReader probe(buffer);
    const bool animated = probe.canRead() && probe.supportsAnimation();
    // The probe has read from the buffer, so it is rewound before the movie reads it from the
    // start.
    buffer->seek(0);

    if (animated) {
        auto* movie = new QMovie(buffer, QByteArray(), box);
        movie->jumpToFrame(0);
        // Jumping to frame 0 gives currentImage a size to scale from, e.g. a 200x100 picture in a
        // 150x150 box plays at 150x75.
        movie->setScaledSize(movie->currentImage().size().scaled(box->size(), Qt::KeepAspectRatio));
        box->setMovie(movie);
        movie->start();
    } else {
        // A still picture decodes straight from data, so the buffer goes; undecodable bytes leave
        // the box empty.
        delete buffer;
        QPixmap picture;
        if (picture.loadFromData(data))
            box->setPixmap(picture.scaled(box->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    }
    box->show();
}
