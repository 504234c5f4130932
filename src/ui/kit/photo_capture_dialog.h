#pragma once

#include "records/clock.h"
#include "services/photo_capture.h"

#include <QDialog>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>

namespace verdanel {

class KitButton;

namespace phototext {
inline const QString title = QStringLiteral("Hacer foto");
inline const QString switchCamera = QStringLiteral("Cambiar cámara");
inline const QString cancel = QStringLiteral("Cancelar");
inline const QString noCamera = QStringLiteral("No se encuentra ninguna cámara.");
inline const QString openFailed =
    QStringLiteral("No se pudo abrir la cámara. Revisa su permiso en los ajustes del sistema.");
inline const QString shotFailed = QStringLiteral("No se pudo hacer la foto. Inténtalo de nuevo.");
}  // namespace phototext

// The camera frame: the error text when there is one, else a progress indicator until a camera
// is ready, else its live preview. 520 px wide, shaped like the preview (4 : 3 before).
class CameraFrame : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString text READ text)
    Q_PROPERTY(QString mode READ mode)
public:
    explicit CameraFrame(QWidget* parent = nullptr);

    void display(const std::optional<QString>& error, CameraController* controller);
    QString text() const { return m_error.value_or(QString()); }
    // "error", "loading" or "preview".
    QString mode() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    std::optional<QString> m_error;
    CameraController* m_controller = nullptr;
    QTimer m_spin;
    int m_angle = 0;
};

// Takes one photo: a dialog with the live preview, camera switching and the shutter. It is shown
// window-modal and never runs an event loop of its own: `done` receives the photo, or nothing when
// the user leaves, and the dialog then deletes itself. The camera service must outlive it.
class PhotoCaptureDialog : public QDialog {
    Q_OBJECT
public:
    using Done = std::function<void(std::optional<CapturedPhoto>)>;

    PhotoCaptureDialog(CameraService& cameras, Done done, const Clock& clock = Clock::real(),
                       QWidget* parent = nullptr);
    ~PhotoCaptureDialog() override;

    // Opens the dialog over `parent` and returns at once.
    static PhotoCaptureDialog* take(QWidget* parent, CameraService& cameras, Done done,
                                    const Clock& clock = Clock::real());

    const QList<CameraInfo>& cameras() const { return m_cameras; }
    int cameraIndex() const { return m_index; }
    bool hasController() const { return m_controller != nullptr; }
    bool isBusy() const { return m_busy; }
    const std::optional<QString>& error() const { return m_error; }

    void done(int result) override;

private:
    QCoro::Task<> start();
    QCoro::Task<> openCamera();
    QCoro::Task<> switchCamera();
    QCoro::Task<> shoot();
    bool isClosed() const { return m_closed; }
    void refresh();

    CameraService& m_service;
    Done m_done;
    const Clock& m_clock;
    CameraFrame* m_frame = nullptr;
    KitButton* m_switch = nullptr;
    KitButton* m_cancel = nullptr;
    KitButton* m_shoot = nullptr;

    QList<CameraInfo> m_cameras;
    int m_index = 0;
    std::unique_ptr<CameraController> m_controller;
    std::optional<QString> m_error;
    bool m_busy = false;
    bool m_closed = false;
    std::optional<CapturedPhoto> m_photo;
};

}  // namespace verdanel
