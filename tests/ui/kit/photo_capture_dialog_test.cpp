/*
 * Drives the photo dialog against a fake camera service whose opening and shooting can be held
 * halfway, so that the moments between a request and its answer can be checked. A test closes a
 * gate before the step it wants to hold and releases it afterwards. The controllers made by the
 * fake service share one log and count themselves in and out, which shows whether a camera was
 * left open. The fixture opens the dialog with a fixed clock and collects its answer, while the
 * last test uses the machine's own camera service.
 */
#include <gtest/gtest.h>

#include <QCameraDevice>
#include <QMediaDevices>
#include <QPointer>
#include <QCoro/QCoroSignal>
#include <stdexcept>

#include "data/wire/api_exception.h"
#include "support/ui_driver.h"
#include "ui/kit/keys.h"
#include "ui/kit/kit_button.h"
#include "ui/kit/photo_capture_dialog.h"

using namespace verdanel;
using test::findByKey;

namespace {

// Holds coroutines until released (open by default).
class Gate : public QObject {
    Q_OBJECT
public:
    bool isOpen = true;
    void close() { isOpen = false; }
    void release() {
        // The flag is set before the signal, so a coroutine that wakes and meets the gate again
        // passes straight through.
        isOpen = true;
        emit released();
    }
    // With the gate open there is no await, so the caller goes on without being suspended.
    QCoro::Task<> pass() {
        if (!isOpen) co_await qCoro(this, &Gate::released);
    }
signals:
    void released();
};

struct CameraLog {
    int open = 0;  // controllers made and not yet disposed
    // Ids in the order in which opening was requested, including requests that then fail or are
    // still held at the gate.
    QList<QByteArray> opened;
    int pictures = 0;
};

// Keeps references to the log, the gate and the failure flag, so a test can change them after the
// camera has opened. The service that owns them has to outlive the controller.
class FakeController : public CameraController {
public:
    FakeController(CameraLog& log, QByteArray id, Gate& pictureGate, bool& failPicture)
        : m_log(log), m_id(std::move(id)), m_gate(pictureGate), m_fail(failPicture) {
        ++m_log.open;
    }
    QSize previewSize() const override { return {16, 9}; }
    QImage frame() const override { return {}; }
    QCoro::Task<QByteArray> takePicture() override {
        ++m_log.pictures;
        // The id and the flag are copied before the wait, because the dialog may close while the
        // shot is held and the controller may be gone when it resumes. After the await, only local
        // values are used.
        const QByteArray id = m_id;
        const bool fail = m_fail;
        co_await m_gate.pass();
        if (fail) throw std::runtime_error("sensor");
        // The id in the bytes lets a test tell which camera took the picture.
        co_return "jpeg:" + id;
    }
    // Counts the camera out once, however often it is called. The destructor does not count, so a
    // controller destroyed without being disposed leaves the log above zero and the test notices.
    QCoro::Task<> dispose() override {
        if (!m_disposed) --m_log.open;
        m_disposed = true;
        co_return;
    }

private:
    CameraLog& m_log;
    QByteArray m_id;
    Gate& m_gate;
    bool& m_fail;
    bool m_disposed = false;
};

class FakeCameras : public CameraService {
public:
    QList<CameraInfo> list;
    std::function<void()> listFailure;  // throws when set
    QSet<QByteArray> failingOpen;
    Gate openGate, pictureGate;
    bool failPicture = false;
    CameraLog log;

    QCoro::Task<QList<CameraInfo>> cameras() override {
        // The function is called inside the coroutine, so what it throws reaches whoever awaits
        // the list.
        if (listFailure) listFailure();
        co_return list;
    }
    // The camera is taken by value, so it is still there after the wait at the gate. The failure
    // is decided after that wait, and a failed opening makes no controller and leaves the open
    // count alone.
    QCoro::Task<std::unique_ptr<CameraController>> open(CameraInfo camera) override {
        log.opened.append(camera.id);
        co_await openGate.pass();
        if (failingOpen.contains(camera.id)) throw std::runtime_error("busy");
        co_return std::make_unique<FakeController>(log, camera.id, pictureGate, failPicture);
    }

    // Gets the fake ready for the next case of a table. It sets the gates' flags without sending
    // their signal, so it resumes nothing that is waiting. It has to be called when no controller
    // is open, since a later dispose would take the fresh count below zero.
    void reset() {
        list.clear();
        listFailure = {};
        failingOpen.clear();
        openGate.isOpen = pictureGate.isOpen = true;
        failPicture = false;
        log = {};
    }

    // Ids start from "cam0" on each call, so a second call without a reset would repeat them.
    void add(int n) {
        for (int i = 0; i < n; ++i) list.append(CameraInfo{QByteArray("cam") + QByteArray::number(i), {}});
    }
};

class PhotoCaptureDialogTest : public ::testing::Test {
protected:
    void TearDown() override {
        // The pointer clears itself when the dialog is deleted, so only one that is still there is
        // removed. It has to go before the fixture does, because its callback captures this.
        if (dialog) delete dialog.data();
        test::flushEvents();
    }

    // Opens the dialog and lets events run, so with open gates the camera has started or failed on
    // return. The calls are counted as well as stored, so an answer given twice would be noticed.
    void open() {
        dialog = PhotoCaptureDialog::take(nullptr, cameras, [this](std::optional<CapturedPhoto> p) {
            ++results;
            result = std::move(p);
        }, clock);
        test::flushEvents();
    }
    CameraFrame* frame() const { return findByKey<CameraFrame>(dialog, keys::photoFrame()); }
    KitButton* button(const QString& key) const { return findByKey<KitButton>(dialog, key); }

    FakeCameras cameras;
    FakeClock clock{QDateTime(QDate(2025, 3, 5), QTime(9, 7, 3))};  // local time (Madrid)
    QPointer<PhotoCaptureDialog> dialog;
    std::optional<CapturedPhoto> result;
    int results = 0;
};

}  // namespace

TEST_F(PhotoCaptureDialogTest, OneCameraShootsOncePhotoAndCloses) {
    cameras.add(1);
    cameras.pictureGate.close();
    open();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Hacer foto"));
    EXPECT_EQ(frame()->mode(), QStringLiteral("preview"));
    // 520 * 9 / 16 is 292.5, rounded up.
    EXPECT_EQ(frame()->height(), 293);  // 520 wide in the preview's 16 : 9
    EXPECT_FALSE(button(keys::photoSwitchCamera())->isVisible());
    ASSERT_TRUE(button(keys::photoShoot())->isEnabled());

    // Two quick presses take one picture; the button is off meanwhile.
    test::click(button(keys::photoShoot()));
    test::click(button(keys::photoShoot()));
    EXPECT_FALSE(button(keys::photoShoot())->isEnabled());
    // Counted while the shot is still held, so the second press came during the first picture and
    // was ignored.
    EXPECT_EQ(cameras.log.pictures, 1);
    cameras.pictureGate.release();
    ASSERT_TRUE(test::waitUntil([&] { return results == 1; }));

    ASSERT_TRUE(result);
    EXPECT_EQ(result->bytes, "jpeg:cam0");
    // The name is built from the fake clock's date and time, padded with zeros and with dots in
    // the time.
    EXPECT_EQ(result->name, QStringLiteral("Foto 2025-03-05 09.07.03.jpg"));
    EXPECT_EQ(cameras.log.open, 0);  // disposed on closing
    // The answer comes first and the dialog deletes itself afterwards, so the test has to wait for
    // the pointer to clear.
    ASSERT_TRUE(test::waitUntil([&] { return !dialog; }));
}

TEST_F(PhotoCaptureDialogTest, OpeningErrorsShowInTheFrame) {
    struct Case {
        const char* name;
        std::function<void(FakeCameras&)> arrange;
        QString text;
    };
    const QList<Case> cases = {
        {"no camera", [](FakeCameras&) {}, QStringLiteral("No se encuentra ninguna cámara.")},
        {"listing fails", [](FakeCameras& c) { c.listFailure = [] { throw std::runtime_error("no service"); }; },
         QStringLiteral("No se pudo abrir la cámara. Revisa su permiso en los ajustes del sistema.")},
        {"opening fails",
         [](FakeCameras& c) {
             c.add(2);
             c.failingOpen.insert("cam0");
         },
         QStringLiteral("No se pudo abrir la cámara. Revisa su permiso en los ajustes del sistema.")},
        {"failure with its own message",
         [](FakeCameras& c) {
             // An exception that carries its own message for the user has it shown in place of the
             // general text.
             c.listFailure = [] { throw ApiException(0, QStringLiteral("x"), QStringLiteral("Permiso denegado.")); };
         },
         QStringLiteral("Permiso denegado.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The order matters: the reset clears the last case, and the new setup has to be there
        // before the dialog asks for its cameras.
        cameras.reset();
        c.arrange(cameras);
        open();
        ASSERT_TRUE(dialog);
        EXPECT_EQ(frame()->mode(), QStringLiteral("error"));
        EXPECT_EQ(frame()->text(), c.text);
        EXPECT_FALSE(button(keys::photoShoot())->isEnabled());
        EXPECT_EQ(results, 0);  // errors never close the dialog
        test::click(button(keys::photoCancel()));
        // Cancelling gives one answer, with no photo in it.
        EXPECT_EQ(results, 1);
        EXPECT_FALSE(result);
        // The count belongs to the fixture and would otherwise carry over to the next dialog in
        // this loop.
        results = 0;
        test::flushEvents();
    }
}

TEST_F(PhotoCaptureDialogTest, SwitchingCyclesThroughThreeCameras) {
    cameras.add(3);
    open();
    KitButton* next = button(keys::photoSwitchCamera());
    ASSERT_TRUE(next->isVisible());
    for (int i = 0; i < 3; ++i) {
        // Releasing leaves the gate open, so it has to be closed again on each turn.
        cameras.openGate.close();
        test::click(next);
        // While the next camera opens: progress, no controller, both buttons off.
        EXPECT_EQ(frame()->mode(), QStringLiteral("loading"));
        EXPECT_FALSE(next->isEnabled());
        EXPECT_FALSE(button(keys::photoShoot())->isEnabled());
        EXPECT_EQ(cameras.log.open, 0);  // the old one went first
        cameras.openGate.release();
        test::flushEvents();
        EXPECT_TRUE(next->isEnabled());
    }
    // The first entry is the dialog's own start; the three switches then go to 1, 2 and back to 0.
    EXPECT_EQ(cameras.log.opened, (QList<QByteArray>{"cam0", "cam1", "cam2", "cam0"}));
    EXPECT_EQ(dialog->cameraIndex(), 0);
    EXPECT_EQ(cameras.log.open, 1);

    // A camera that fails while switching leaves the progress; only "Cancelar" helps.
    cameras.failingOpen.insert("cam1");
    // The dialog is back at cam0, so the next camera it tries is cam1, the one set to fail.
    test::click(next);
    EXPECT_EQ(frame()->mode(), QStringLiteral("loading"));
    EXPECT_FALSE(next->isEnabled());
    EXPECT_FALSE(button(keys::photoShoot())->isEnabled());
    EXPECT_TRUE(button(keys::photoCancel())->isEnabled());
    test::click(button(keys::photoCancel()));
    EXPECT_EQ(results, 1);
    EXPECT_FALSE(result);
    // cam0 was disposed before the switch and cam1 never got a controller, so closing has nothing
    // left to count out.
    EXPECT_EQ(cameras.log.open, 0);
}

TEST_F(PhotoCaptureDialogTest, FailedShotCanBeRetried) {
    cameras.add(1);
    cameras.failPicture = true;
    open();
    // The picture gate is open, so the whole failed shot has run by the time the click returns.
    test::click(button(keys::photoShoot()));
    EXPECT_EQ(frame()->text(), QStringLiteral("No se pudo hacer la foto. Inténtalo de nuevo."));
    EXPECT_TRUE(button(keys::photoShoot())->isEnabled());
    EXPECT_EQ(results, 0);

    // The controller reads this flag at the start of each shot, so the camera that is already open
    // can succeed without being opened again.
    cameras.failPicture = false;
    test::click(button(keys::photoShoot()));
    ASSERT_EQ(results, 1);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->bytes, "jpeg:cam0");
}

TEST_F(PhotoCaptureDialogTest, ClosingWhileTheCameraStartsLeavesNothingOpen) {
    struct Case {
        const char* name;
        std::function<void(PhotoCaptureDialog*)> close;
    };
    const QList<Case> cases = {
        {"cancel", [](PhotoCaptureDialog* d) { test::click(findByKey<KitButton>(d, keys::photoCancel())); }},
        {"escape", [](PhotoCaptureDialog* d) { QTest::keyClick(d, Qt::Key_Escape); }},
        {"window closed", [](PhotoCaptureDialog* d) { d->close(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cameras.reset();
        cameras.add(2);
        cameras.openGate.close();
        results = 0;
        open();
        EXPECT_EQ(frame()->mode(), QStringLiteral("loading"));
        c.close(dialog);
        // The answer is given at once, while the camera is still being opened.
        EXPECT_EQ(results, 1);
        EXPECT_FALSE(result);
        // The held opening now finishes and makes a controller for a dialog that has already
        // closed. It still has to be disposed, or the open count below would stay at 1.
        cameras.openGate.release();
        test::flushEvents();
        // Two cameras are listed, but only the one being opened at the time was ever requested.
        EXPECT_EQ(cameras.log.opened.size(), 1);
        EXPECT_EQ(cameras.log.open, 0);
        EXPECT_TRUE(test::waitUntil([&] { return !dialog; }));
    }
}

TEST_F(PhotoCaptureDialogTest, ClosingDuringAShotDeliversNothing) {
    cameras.add(1);
    cameras.pictureGate.close();
    open();
    test::click(button(keys::photoShoot()));
    test::click(button(keys::photoCancel()));
    // The shot now finishes normally, after the dialog has given its answer. Its bytes have to be
    // dropped, so the count stays at 1 and the result stays empty.
    cameras.pictureGate.release();
    test::flushEvents();
    EXPECT_EQ(results, 1);
    EXPECT_FALSE(result);
    EXPECT_EQ(cameras.log.open, 0);
}

TEST(PhotoCaptureSystem, WithoutACameraTheDialogSaysSo) {
    // With a camera present the dialog would show a preview or ask for it, so the text checked
    // here applies only to machines without one.
    if (!QMediaDevices::videoInputs().isEmpty()) GTEST_SKIP() << "this machine has a camera";
    auto service = createCameraService();
    int results = 0;
    QPointer<PhotoCaptureDialog> dialog =
        PhotoCaptureDialog::take(nullptr, *service, [&](std::optional<CapturedPhoto>) { ++results; });
    auto* frame = findByKey<CameraFrame>(dialog, keys::photoFrame());
    // The real service answers in its own time, so the test waits for the error instead of
    // flushing once.
    ASSERT_TRUE(test::waitUntil([&] { return frame->mode() == QLatin1String("error"); }));
    EXPECT_EQ(frame->text(), QStringLiteral("No se encuentra ninguna cámara."));
    EXPECT_FALSE(findByKey<KitButton>(dialog, keys::photoShoot())->isEnabled());
    dialog->reject();
    EXPECT_EQ(results, 1);
    // Lets the closed dialog finish while the service and the counter it refers to still exist.
    test::flushEvents();
}

#include "photo_capture_dialog_test.moc"
