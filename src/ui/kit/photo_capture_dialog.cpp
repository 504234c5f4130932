/*
 * Runs one camera session in a dialog: it lists the cameras, opens one, shows its preview, takes a
 * picture and hands it to a callback. The dialog owns the controller, while the frame borrows a
 * raw pointer and must be given null before the controller goes away. start() and switchCamera()
 * both open through openCamera(); a successful shoot() ends in accept() and so in done(), the one
 * place that runs the callback. The coroutines can resume after the dialog has closed or been
 * deleted, so after a wait they check a QPointer and isClosed() before touching members.
 */
#include "ui/kit/photo_capture_dialog.h"

#include "data/wire/api_exception.h"
#include "ui/kit/design_tokens.h"
#include "ui/kit/keys.h"
#include "ui/kit/kit_button.h"
#include "ui/kit/tolva_type.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>

#include <cstdio>

namespace verdanel {

namespace {

constexpr int kFrameWidth = 520;
constexpr double kFrameRadius = 14;

// Ends a controller that nobody shows any more; the coroutine owns it until it is stopped.
QCoro::Task<> disposeDetached(std::unique_ptr<CameraController> controller) {
    co_await controller->dispose();
}

}  // namespace

// --- frame

CameraFrame::CameraFrame(QWidget* parent) : QWidget(parent) {
    setObjectName(keys::photoFrame());
    setFixedWidth(kFrameWidth);
    // 4 : 3 until a camera reports its size: 520 * 3 / 4 = 390.
    setFixedHeight(kFrameWidth * 3 / 4);
    m_spin.setInterval(33);
    connect(&m_spin, &QTimer::timeout, this, [this] {
        // 12 degrees every 33 ms makes a turn in 30 ticks, about one second.
        m_angle = (m_angle + 12) % 360;
        update();
    });
}

void CameraFrame::display(const std::optional<QString>& error, CameraController* controller) {
    // Connects only when the controller changes: refresh() often passes the same one again, and
    // each extra connection would repeat the resize and the repaint.
    if (m_controller != controller) {
        // The old controller must still be alive here, so its owner passes null before releasing
        // it.
        if (m_controller) m_controller->disconnect(this);
        m_controller = controller;
        if (m_controller)
            connect(m_controller, &CameraController::frameChanged, this, [this] {
                // The frame takes the preview's shape once it is known.
                setFixedHeight(sizeHint().height());
                update();
            });
    }
    m_error = error;
    const bool loading = mode() == QLatin1String("loading");
    // When ofMs() gives 0 the timer stays off and the arc is drawn at a standstill. A running
    // timer is left alone, as start() would begin its interval again.
    if (loading && !m_spin.isActive() && TolvaMotion::ofMs(1000) > 0) m_spin.start();
    if (!loading) m_spin.stop();
    setFixedHeight(sizeHint().height());
    update();
}

// An error wins over a controller, so a failed shot covers the live preview although the camera
// stays open.
QString CameraFrame::mode() const {
    if (m_error) return QStringLiteral("error");
    return m_controller ? QStringLiteral("preview") : QStringLiteral("loading");
}

QSize CameraFrame::sizeHint() const {
    QSize preview = m_controller ? m_controller->previewSize() : QSize();
    // An unknown or empty size falls back to 4 : 3, which also keeps the division below from a
    // zero width. A 1280 by 720 preview gives 520 * 720 / 1280 = 292.5, rounded to 293.
    if (preview.width() <= 0 || preview.height() <= 0) preview = QSize(4, 3);
    return {kFrameWidth, int(std::lround(double(kFrameWidth) * preview.height() / preview.width()))};
}

void CameraFrame::paintEvent(QPaintEvent*) {
    const TolvaTokens tokens = TolvaTokens::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), kFrameRadius, kFrameRadius);
    p.fillPath(clip, tokens.panel);
    p.setClipPath(clip);

    if (m_error) {
        const TextStyle style = TolvaType::label(tokens.inkMuted);
        drawText(p, QRectF(rect()).adjusted(24, 24, -24, -24), *m_error, style,
                 {Qt::AlignCenter, 0, true});
        return;
    }
    if (!m_controller) {
        const QRectF ring(width() / 2.0 - 14, height() / 2.0 - 14, 28, 28);
        QPen pen(tokens.accent, 3);
        pen.setCapStyle(Qt::RoundCap);
        p.setPen(pen);
        // Qt measures arcs in sixteenths of a degree, counter-clockwise, so the negated angle
        // turns the three-quarter arc clockwise.
        p.drawArc(ring, -m_angle * 16, 270 * 16);
        return;
    }
    const QImage image = m_controller->frame();
    if (image.isNull()) return;
    // Fills the frame and lets the excess be cropped: a 1280 by 720 image in a 520 by 390 frame
    // scales to 693 by 390 and starts at x = -86, where the clip path cuts it.
    const QSize scaled = image.size().scaled(size(), Qt::KeepAspectRatioByExpanding);
    const QRect target(QPoint((width() - scaled.width()) / 2, (height() - scaled.height()) / 2), scaled);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(target, image);
}

// --- dialog

PhotoCaptureDialog::PhotoCaptureDialog(CameraService& cameras, Done done, const Clock& clock, QWidget* parent)
    : QDialog(parent), m_service(cameras), m_done(std::move(done)), m_clock(clock) {
    setObjectName(keys::photoDialog());
    setWindowTitle(phototext::title);
    const TolvaTokens tokens = TolvaTokens::of(parent);

    auto* heading = new QLabel(phototext::title, this);
    heading->setTextFormat(Qt::PlainText);
    const TextStyle titleStyle = TolvaType::titleStyle(tokens.ink, 20);
    heading->setFont(titleStyle.font);

    m_frame = new CameraFrame(this);

    m_switch = new KitButton(ButtonVariant::text, phototext::switchCamera, this);
    m_switch->setObjectName(keys::photoSwitchCamera());
    m_switch->setGlyph(glyph::kCameraRotate);
    m_cancel = new KitButton(ButtonVariant::text, phototext::cancel, this);
    m_cancel->setObjectName(keys::photoCancel());
    m_shoot = new KitButton(ButtonVariant::filled, phototext::title, this);
    m_shoot->setObjectName(keys::photoShoot());
    m_shoot->setGlyph(glyph::kCamera);

    auto* actions = new QHBoxLayout;
    actions->setSpacing(8);
    actions->addStretch(1);
    actions->addWidget(m_switch);
    actions->addWidget(m_cancel);
    actions->addWidget(m_shoot);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(16);
    column->addWidget(heading);
    column->addWidget(m_frame);
    column->addLayout(actions);
    // Holds the dialog at its layout's size hint, so it follows when the preview changes the
    // frame's height or the switch button appears.
    column->setSizeConstraint(QLayout::SetFixedSize);

    connect(m_cancel, &QAbstractButton::clicked, this, &QDialog::reject);
    connect(m_switch, &QAbstractButton::clicked, this, [this] { switchCamera(); });
    connect(m_shoot, &QAbstractButton::clicked, this, [this] { shoot(); });

    // These come last because both use the frame and the buttons; start() runs at once up to its
    // first wait.
    refresh();
    start();
}

PhotoCaptureDialog::~PhotoCaptureDialog() {
    m_closed = true;
    // Still set only when the dialog is destroyed without passing through done().
    if (m_controller) disposeDetached(std::move(m_controller));
}

PhotoCaptureDialog* PhotoCaptureDialog::take(QWidget* parent, CameraService& cameras, Done done, const Clock& clock) {
    auto* dialog = new PhotoCaptureDialog(cameras, std::move(done), clock, parent);
    dialog->setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    dialog->open();
    return dialog;
}

// Accepting and rejecting both end here, and m_closed lets only the first call through, so the
// callback runs at most once. The frame drops its pointer before the controller is handed off.
void PhotoCaptureDialog::done(int result) {
    if (m_closed) return;
    m_closed = true;
    m_frame->display(m_error, nullptr);
    if (m_controller) disposeDetached(std::move(m_controller));
    // The callback and the photo become locals and the callback runs last, so nothing here needs
    // the dialog once the caller's code has run.
    Done callback = std::move(m_done);
    std::optional<CapturedPhoto> photo = result == Accepted ? std::move(m_photo) : std::nullopt;
    QDialog::done(result);
    deleteLater();
    if (callback) callback(std::move(photo));
}

// Pushes the dialog's state to the frame and the buttons; call it after changing m_error,
// m_controller, m_cameras or m_busy.
void PhotoCaptureDialog::refresh() {
    m_frame->display(m_error, m_controller.get());
    m_switch->setVisible(m_cameras.size() > 1);
    m_switch->setEnabled(m_controller != nullptr);
    m_shoot->setEnabled(m_controller != nullptr && !m_busy);
}

QCoro::Task<> PhotoCaptureDialog::start() {
    QPointer<PhotoCaptureDialog> self(this);
    CameraService& service = m_service;
    try {
        QList<CameraInfo> cameras = co_await service.cameras();
        if (!self || self->isClosed()) co_return;
        m_cameras = std::move(cameras);
        refresh();
        if (m_cameras.isEmpty()) {
            m_error = phototext::noCamera;
            refresh();
            co_return;
        }
        co_await openCamera();
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        if (self && !self->isClosed()) {
            m_error = errorText(failure, phototext::openFailed);
            refresh();
        }
    }
}

// Stops the current camera before opening the one at m_index. Meanwhile m_controller is null,
// which disables the switch and the shutter and makes switchCamera() and shoot() return early. A
// failure passes to the caller and leaves m_controller null.
QCoro::Task<> PhotoCaptureDialog::openCamera() {
    QPointer<PhotoCaptureDialog> self(this);
    std::unique_ptr<CameraController> old = std::move(m_controller);
    // Detaches the frame while the local pointer still keeps the old controller alive.
    refresh();
    if (old) co_await old->dispose();
    if (!self || self->isClosed()) co_return;
    CameraService& service = m_service;
    std::unique_ptr<CameraController> controller = co_await service.open(m_cameras.value(m_index));
    if (!self || self->isClosed()) {
        // The dialog closed while the camera was opening; only this coroutine holds the new
        // controller, so it has to stop it here.
        co_await controller->dispose();
        co_return;
    }
    m_controller = std::move(controller);
    refresh();
}

QCoro::Task<> PhotoCaptureDialog::switchCamera() {
    if (!m_controller || m_cameras.size() < 2) co_return;
    // Wraps around: three cameras go 0, 1, 2 and back to 0. The index moves first because
    // openCamera() reads it.
    m_index = (m_index + 1) % int(m_cameras.size());
    try {
        co_await openCamera();
    } catch (const std::exception& e) {
        // Nothing to show: the progress indicator stays and "Cancelar" still closes.
        std::fprintf(stderr, "error: %s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "error: camera switch failed\n");
    }
}

QCoro::Task<> PhotoCaptureDialog::shoot() {
    if (!m_controller || m_busy) co_return;
    QPointer<PhotoCaptureDialog> self(this);
    m_busy = true;
    refresh();
    CameraController* controller = m_controller.get();
    const Clock& clock = m_clock;
    try {
        QByteArray bytes = co_await controller->takePicture();
        if (self && !self->isClosed()) {
            m_photo = CapturedPhoto{std::move(bytes), photoFileName(clock)};
            // Leads to done(), which sets m_closed, so the block at the end is skipped; only a
            // failed shot enables the shutter again there.
            accept();
        }
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        if (self && !self->isClosed()) m_error = errorText(failure, phototext::shotFailed);
    }
    if (self && !self->isClosed()) {
        m_busy = false;
        refresh();
    }
}

}  // namespace verdanel
