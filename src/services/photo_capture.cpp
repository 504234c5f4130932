/*
 * Opens a camera through Qt Multimedia, keeps its latest preview frame and takes stills by saving
 * them to a temporary folder and reading them back. open() hands a controller over only after
 * initialise() has seen its camera active. Each step that depends on Qt signals waits on a Latch,
 * which wakes on success, on stopped() and, for starting and saving, on an error, or gives up
 * after a timeout. A wake-up therefore proves nothing by itself, and the state is tested again
 * after each wait. Stopping is final: a stopped controller refuses further pictures.
 */
#include "services/photo_capture.h"

#include <QCamera>
#include <QCameraDevice>
#include <QFile>
#include <QFileInfo>
#include <QImageCapture>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QPointer>
#include <QTemporaryDir>
#include <QVideoFrame>
#include <QVideoSink>
#include <QCoro/QCoroSignal>

#include <stdexcept>

namespace verdanel {

QString photoFileName(const QDateTime& local) {
    const QDate d = local.date();
    const QTime t = local.time();
    const auto two = [](int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    return QStringLiteral("Foto %1-%2-%3 %4.%5.%6.jpg")
        .arg(QString::number(d.year()), two(d.month()), two(d.day()), two(t.hour()), two(t.minute()), two(t.second()));
}

QString photoFileName(const Clock& clock) { return photoFileName(clock.nowLocal()); }

namespace {

using namespace std::chrono_literals;

// Fires once; awaited by a coroutine that must wake on any of several signals. It lives in the
// awaiting coroutine's frame, so it outlives whatever it listens to.
class Latch : public QObject {
    Q_OBJECT
public:
    // Several signals may call this; the first one counts, and fired() is emitted once.
    void fire() {
        if (m_fired) return;
        m_fired = true;
        emit fired();
    }
    bool isFired() const { return m_fired; }
    QCoro::Task<> wait(std::chrono::milliseconds timeout) {
        // The flag catches a signal that came before the wait began, which awaiting fired() alone
        // would miss. After a timeout isFired() is still false.
        if (!m_fired) co_await qCoro(this, &Latch::fired, timeout);
    }

signals:
    void fired();

private:
    bool m_fired = false;
};

class QtCameraController final : public CameraController {
    Q_OBJECT
public:
    explicit QtCameraController(const QCameraDevice& device) : m_camera(device) {
        // The highest resolution the camera offers; no frame rate is asked for.
        QCameraFormat best;
        for (const QCameraFormat& f : device.videoFormats()) {
            const QSize r = f.resolution();
            // Areas are compared in 64 bits. The comparison is strict, so among formats of equal
            // size the first one listed stays.
            if (best.isNull() || qint64(r.width()) * r.height() >
                                     qint64(best.resolution().width()) * best.resolution().height())
                best = f;
        }
        // A device that lists no formats keeps the camera's default, and m_size stays empty until
        // a frame arrives.
        if (!best.isNull()) {
            m_camera.setCameraFormat(best);
            m_size = best.resolution();
        }
        m_capture.setFileFormat(QImageCapture::JPEG);
        m_capture.setQuality(QImageCapture::HighQuality);
        m_session.setCamera(&m_camera);
        m_session.setImageCapture(&m_capture);
        m_session.setVideoSink(&m_sink);
        connect(&m_sink, &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame& f) {
            m_frame = f.toImage();
            // The real frame size replaces the one of the chosen format; a frame that cannot be
            // converted leaves the last size in place.
            if (!m_frame.isNull()) m_size = m_frame.size();
            emit frameChanged();
        });
    }

    ~QtCameraController() override { stop(); }

    QSize previewSize() const override { return m_size; }
    QImage frame() const override { return m_frame; }

    QCoro::Task<> initialise() {
        Latch latch;
        connect(&m_camera, &QCamera::activeChanged, &latch, [&latch](bool active) {
            if (active) latch.fire();
        });
        connect(&m_camera, &QCamera::errorOccurred, &latch, &Latch::fire);
        connect(this, &QtCameraController::stopped, &latch, &Latch::fire);
        QPointer<QtCameraController> self(this);
        // The connections come first because the camera may become active or fail inside start().
        m_camera.start();
        co_await latch.wait(15s);
        // m_stopped covers a wake-up sent by stop() while the controller still exists, self one
        // after its destruction. self must be tested first, as the member cannot be read once the
        // object is gone.
        if (!self || m_stopped) throw std::runtime_error("camera closed while starting");
        if (!m_camera.isActive())
            throw std::runtime_error("camera did not start: " + m_camera.errorString().toStdString());
    }

    QCoro::Task<QByteArray> takePicture() override {
        QPointer<QtCameraController> self(this);
        if (m_stopped) throw std::runtime_error("camera closed");
        if (!m_capture.isReadyForCapture()) {
            Latch ready;
            connect(&m_capture, &QImageCapture::readyForCaptureChanged, &ready, [&ready](bool r) {
                if (r) ready.fire();
            });
            connect(this, &QtCameraController::stopped, &ready, &Latch::fire);
            co_await ready.wait(10s);
            if (!self || m_stopped || !m_capture.isReadyForCapture()) throw std::runtime_error("camera not ready");
        }
        if (!m_dir.isValid()) throw std::runtime_error("no folder for the picture");
        // The counter gives each shot a path of its own: foto-1.jpg, then foto-2.jpg.
        const QString path = m_dir.filePath(QStringLiteral("foto-%1.jpg").arg(++m_shots));

        Latch saved;
        bool failed = false;
        int id = -1;
        connect(&m_capture, &QImageCapture::imageSaved, &saved, [&](int which, const QString&) {
            if (which == id) saved.fire();
        });
        connect(&m_capture, &QImageCapture::errorOccurred, &saved, [&](int which, QImageCapture::Error, const QString&) {
            // id is still -1 while captureToFile() runs, so an error reported from inside that
            // call cannot be matched by number and is accepted as ours. Afterwards errors of other
            // captures are ignored.
            if (which == id || id < 0) {
                failed = true;
                saved.fire();
            }
        });
        connect(this, &QtCameraController::stopped, &saved, &Latch::fire);
        id = m_capture.captureToFile(path);
        if (id < 0) throw std::runtime_error("capture refused");
        co_await saved.wait(20s);
        // A timeout shows as a latch that never fired, a capture error as failed with the latch
        // fired, so both are tested.
        if (!self || m_stopped || failed || !saved.isFired()) throw std::runtime_error("capture failed");

        // The size is checked before anything is read.
        const QFileInfo info(path);
        if (!info.isFile() || info.size() <= 0 || info.size() > kMaxPhotoBytes)
            throw std::runtime_error("picture file missing or too large");
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error("picture file unreadable");
        // Asking for one byte beyond the limit, together with the size comparison below, exposes a
        // file that grew after its size was checked. The file is removed before that comparison,
        // so a mismatch leaves nothing behind.
        QByteArray bytes = file.read(kMaxPhotoBytes + 1);
        file.close();
        file.remove();
        if (bytes.size() != info.size()) throw std::runtime_error("picture file changed while read");
        co_return bytes;
    }

    QCoro::Task<> dispose() override {
        stop();
        co_return;
    }

signals:
    void stopped();

private:
    void stop() {
        // dispose() and the destructor both come here; the second call does nothing, so stopped()
        // is emitted once.
        if (m_stopped) return;
        // Set before stopped() goes out, so that a coroutine woken by the signal already sees it.
        m_stopped = true;
        m_camera.stop();
        emit stopped();
    }

    QCamera m_camera;
    QMediaCaptureSession m_session;
    QImageCapture m_capture;
    QVideoSink m_sink;
    // Deleted with its contents along with the controller, including pictures left by failed
    // captures.
    QTemporaryDir m_dir;
    QImage m_frame;
    QSize m_size;
    int m_shots = 0;
    bool m_stopped = false;
};

class QtCameraService final : public CameraService {
public:
    QCoro::Task<QList<CameraInfo>> cameras() override {
        QList<CameraInfo> out;
        for (const QCameraDevice& d : QMediaDevices::videoInputs()) out.append(CameraInfo{d.id(), d.description()});
        co_return out;
    }

    QCoro::Task<std::unique_ptr<CameraController>> open(CameraInfo camera) override {
        // Cameras may have been unplugged since cameras() was called, so the id is looked up
        // again; a device still null after the loop means no match.
        QCameraDevice device;
        for (const QCameraDevice& d : QMediaDevices::videoInputs())
            if (d.id() == camera.id) device = d;
        if (device.isNull()) throw std::runtime_error("camera no longer present");
        auto controller = std::make_unique<QtCameraController>(device);
        // If this throws, the unique_ptr destroys the controller, whose destructor stops the
        // camera, and the exception goes on to the caller.
        co_await controller->initialise();
        co_return std::unique_ptr<CameraController>(std::move(controller));
    }
};

}  // namespace

std::unique_ptr<CameraService> createCameraService() { return std::make_unique<QtCameraService>(); }

}  // namespace verdanel

#include "photo_capture.moc"
