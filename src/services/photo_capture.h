#pragma once

#include "records/clock.h"

#include <QByteArray>
#include <QDateTime>
#include <QImage>
#include <QList>
#include <QObject>
#include <QSize>
#include <QString>
#include <QCoro/QCoroTask>

#include <memory>

namespace verdanel {

// A photo taken with a camera: the picture file's bytes and the name to give it.
struct CapturedPhoto {
    QByteArray bytes;
    QString name;
};

// "Foto 2025-03-05 09.07.03.jpg" for that local date and time (the year as it is, the rest two digits).
QString photoFileName(const QDateTime& local);
// The name for a picture taken now.
QString photoFileName(const Clock& clock = Clock::real());

// Largest picture file read back from a camera.
inline constexpr qint64 kMaxPhotoBytes = 64 * 1024 * 1024;

struct CameraInfo {
    QByteArray id;
    QString description;
    bool operator==(const CameraInfo&) const = default;
};

// One opened, initialised camera (highest resolution, no audio): its live preview and still
// pictures. Failures are plain exceptions (std::exception), never shown as they are.
class CameraController : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // The size of the preview frames (their aspect ratio shapes the preview).
    virtual QSize previewSize() const = 0;
    // The latest preview frame; null before the first one.
    virtual QImage frame() const = 0;
    // Takes one picture and returns its file's bytes.
    virtual QCoro::Task<QByteArray> takePicture() = 0;
    // Stops the camera; a picture under way fails. The controller can be deleted afterwards.
    virtual QCoro::Task<> dispose() = 0;

signals:
    void frameChanged();
};

// The computer's cameras.
class CameraService {
public:
    virtual ~CameraService() = default;
    virtual QCoro::Task<QList<CameraInfo>> cameras() = 0;
    // Opens and initialises one camera; fails when it cannot be used (busy, no permission).
    virtual QCoro::Task<std::unique_ptr<CameraController>> open(CameraInfo camera) = 0;
};

// The cameras through Qt Multimedia.
std::unique_ptr<CameraService> createCameraService();

}  // namespace verdanel
