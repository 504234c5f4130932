#pragma once

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

#include "ui/kit/one_shot_timer.h"
#include "ui/kit/tolva_icons.h"

namespace verdanel {

// Why a snackbar went away.
enum class SnackbarCloseReason { action, timeout, replaced, dismissed };

struct SnackbarRequest {
    QString text;         // shown as plain text
    QString actionLabel;  // empty: no action
    std::function<void()> onAction;
    int durationMs = 4000;  // how long it stays (not shortened by reduced motion)
    std::function<void(SnackbarCloseReason)> onClosed;
    QString key;  // what the snackbar is about ("eliminada-<id>"), its "key" property
};

// A flat text or glyph button drawn in the snackbar's `onInverse` colour. Its label is kept as
// given (no mnemonic is taken from '&').
class SnackbarButton : public QAbstractButton {
    Q_OBJECT
public:
    SnackbarButton(const QString& label, std::optional<IconGlyph> glyph, QWidget* parent = nullptr);
    QString label() const { return m_label; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;

private:
    QString m_label;
    std::optional<IconGlyph> m_glyph;
    bool m_hovered = false;
};

// One snackbar: 440 wide, `inverseBg` with its canto edge, the text, the action and a close
// button. Key "snackbar"; its "text" property holds the text.
class Snackbar : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString text READ text CONSTANT)
    Q_PROPERTY(QString key READ key CONSTANT)
public:
    Snackbar(const SnackbarRequest& request, QWidget* parent);
    QString text() const { return m_text; }
    QString key() const { return m_key; }
    SnackbarButton* actionButton() const { return m_action; }
    SnackbarButton* closeButton() const { return m_close; }
    int heightForWidth(int w) const override;
    bool hasHeightForWidth() const override { return true; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    QRectF textRect(const QSize& size) const;
    QString m_text;
    QString m_key;
    SnackbarButton* m_action = nullptr;
    SnackbarButton* m_close = nullptr;
};

// The snackbars of one window: one at a time at the bottom centre; a new one replaces the one
// showing (which closes with `replaced`). Each closes once, with the reason it went away.
class SnackbarHost : public QObject {
    Q_OBJECT
public:
    static constexpr int kWidth = 440;

    // The host of `widget`'s window, created on first use.
    static SnackbarHost* of(const QWidget* widget);

    void show(SnackbarRequest request);
    // Closes the snackbar showing (reason `dismissed`).
    void dismiss() { closeCurrent(SnackbarCloseReason::dismissed); }
    Snackbar* current() const { return m_current; }
    // The timer that closes each snackbar after its duration (a precise QTimer unless replaced).
    void setTimers(const OneShotTimerFactory& timers);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit SnackbarHost(QWidget* window);
    void closeCurrent(SnackbarCloseReason reason);
    void place();

    QPointer<QWidget> m_window;
    QPointer<Snackbar> m_current;
    std::function<void(SnackbarCloseReason)> m_onClosed;
    std::function<void()> m_onAction;
    std::unique_ptr<OneShotTimer> m_timer;
};

}  // namespace verdanel
