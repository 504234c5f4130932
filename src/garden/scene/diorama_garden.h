#pragma once

#include "garden/model/garden_screen.h"
#include "garden/scene/frame_painter.h"
#include "garden/scene/framing.h"
#include "garden/scene/hit_test.h"
#include "garden/scene/scene.h"

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace verdanel {

class Clock;

// A per-frame ticker: ticks with the microseconds elapsed since it started.
class DioramaTicker : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual void start() = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;

signals:
    void tick(qint64 elapsedUs);
};

// The real ticker: a 16 ms precise timer over a monotonic clock.
class FrameTicker final : public DioramaTicker {
public:
    explicit FrameTicker(QObject* parent = nullptr);
    void start() override;
    void stop() override;
    bool isActive() const override { return m_timer.isActive(); }

private:
    QTimer m_timer;
    QElapsedTimer m_elapsed;
};

// The scene time in seconds; the frame canvas repaints when it moves.
class SceneClock : public QObject {
    Q_OBJECT
public:
    double value() const { return m_value; }
    void set(double value) {
        if (value == m_value) return;
        m_value = value;
        emit changed();
    }

signals:
    void changed();

private:
    double m_value = 0;
};

// A small name tag on the island: inverse colours, 12 px bold, one elided line.
class PlantTag : public QWidget {
public:
    explicit PlantTag(const QString& key, QWidget* parent = nullptr);
    void setText(const QString& text);
    QString text() const { return m_text; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString m_text;
};

// What the island answers to; a missing callback switches off the hit testing of its kind.
struct DioramaCallbacks {
    std::function<void(const GardenPlant&)> onTapPlant;
    std::function<void(int)> onTapBottle;
    std::function<void(const QString&)> onTapObra;  // works and animals
    // The hover label's text for a label key; none shows nothing.
    std::function<std::optional<QString>(const QString&)> onHoverLabel;
};

// The live island: the scene of the current key, framed by zoom and pan, painted frame by frame
// by its canvas, with hover, taps and a button per plant and animal for keyboard and assistive
// technology. In still mode it only shows the island in the present light.
class DioramaGarden : public QWidget {
    Q_OBJECT
public:
    // `clock` decides the light mood (the real clock when none).
    explicit DioramaGarden(QWidget* parent = nullptr, const Clock* clock = nullptr);
    ~DioramaGarden() override;

    // A build: new inputs (the scene is only painted again when its key changes).
    void setInputs(const GardenSceneInputs& inputs);
    void setCallbacks(DioramaCallbacks callbacks);
    void setClock(const Clock* clock);
    // Seams: the ticker and the platform's reduced-motion request.
    void setTicker(std::unique_ptr<DioramaTicker> ticker);
    void setReducedMotion(std::function<bool()> reduced);

    const GardenSceneInputs& inputs() const { return m_in; }
    diorama::Scene* scene() const { return m_scene.get(); }
    QString sceneKey() const { return m_sceneKey; }
    std::optional<island::DioramaLight> lightMood() const { return m_lightMood; }
    bool animating() const { return m_animate; }
    bool tickerRunning() const { return m_ticker && m_ticker->isActive(); }
    double clock() const { return m_clock.value(); }
    const diorama::ZoomPan& zoomPan() const { return m_zoom; }
    const diorama::HoverState& hover() const { return m_hover; }
    diorama::Frame frame() const;
    const diorama::DioramaPainter* framePainter() const;
    QWidget* canvas() const;
    DioramaTicker* ticker() const { return m_ticker.get(); }

    // The thing at a view position, and a tap there.
    std::optional<diorama::Hit> _hitAt(QPointF position) const;
    void _tap(QPointF position);
    // What the 60 s timer runs: rebuild when the light mood moved, and read the label under a
    // resting pointer again.
    void checkLight();
    QTimer* lightTimer() { return &m_lightTimer; }
    // A single tap waits for the double-click interval; tests run it at once.
    bool tapPending() const { return m_tapTimer.isActive(); }
    void firePendingTap();

protected:
    void resizeEvent(QResizeEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void mouseDoubleClickEvent(QMouseEvent*) override;
    void wheelEvent(QWheelEvent*) override;
    void leaveEvent(QEvent*) override;
    bool event(QEvent*) override;
    void hideEvent(QHideEvent*) override;
    void showEvent(QShowEvent*) override;

private:
    void build();
    void layoutPass();
    void placeButtons(const diorama::Frame& f);
    void placeLabels(const diorama::Frame& f);
    void onTick(qint64 elapsedUs);
    void runTicker(bool run);
    void hoverAt(QPointF position);
    diorama::FrameContext context() const;
    diorama::HitOptions hitOptions() const;
    double dpr() const;

    const Clock* m_time = nullptr;
    GardenSceneInputs m_in;
    DioramaCallbacks m_cb;
    std::unique_ptr<diorama::Scene> m_scene;
    QString m_sceneKey;
    std::optional<island::DioramaLight> m_lightMood;
    bool m_animate = false;
    bool m_hidden = false;  // hidden after being shown: the ticker rests
    std::function<bool()> m_reduced;
    std::unique_ptr<DioramaTicker> m_ticker;
    qint64 m_lastTickMs = 0;
    double m_clockBase = 0;
    SceneClock m_clock;
    diorama::ZoomPan m_zoom;
    diorama::HoverState m_hover;
    diorama::WheelSteps m_wheel;
    QTimer m_lightTimer;
    QTimer m_tapTimer;
    QPointF m_tapAt;
    std::optional<QPointF> m_pressAt;
    QPointF m_lastDrag;
    bool m_dragging = false;
    bool m_swallowRelease = false;
    double m_pinch = 1;
    QWidget* m_canvas = nullptr;
    std::vector<QAbstractButton*> m_plantButtons;
    std::vector<QAbstractButton*> m_animalButtons;
    PlantTag* m_label = nullptr;
    QWidget* m_hoverBox = nullptr;
    PlantTag* m_hoverTag = nullptr;
    std::optional<QString> m_hoverBoxKey;
};

}  // namespace verdanel
