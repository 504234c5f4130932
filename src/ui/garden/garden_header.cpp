/*
 * Draws the controls over the garden's sky and the card of one project. The header places its
 * children by hand: set() hands in name, summary, score and labels, then place() measures them and
 * picks one scale for the row of chips, the same that heightForWidth() works out beforehand. The
 * score row holds a counter for each resource and wraps them into lines. The plant card reads its
 * project's tasks from the controller, derives a model and rebuilds its whole body from it.
 * Presses leave through the callbacks handed in, or go to the controller for completing and
 * harvesting.
 */
#include "ui/garden/garden_header.h"
#include "ui/kit/keyboard_focus.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <cmath>

#include "records/clock.h"
#include "records/view_ref.h"
#include "garden/model/projection.h"
#include "state/app_controller.h"
#include "state/garden_readers.h"
#include "ui/garden/island_cards.h"
#include "ui/garden/project_tree_tile.h"
#include "ui/kit/app_scope.h"
#include "ui/kit/design_tokens.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/keys.h"
#include "ui/kit/kit_button.h"
#include "ui/kit/pixel_art.h"
#include "ui/kit/shadows.h"
#include "ui/kit/theme.h"
#include "ui/kit/snackbar_host.h"

namespace verdanel {

namespace {

constexpr IconGlyph kPlantGlyph{0xE3D5};
constexpr IconGlyph kSearchGlyph{0xE30D};
constexpr IconGlyph kRenameGlyph{0xE3B5};
constexpr IconGlyph kMarketGlyph{0xE471};
constexpr IconGlyph kCollectionGlyph{0xE6DD};
constexpr IconGlyph kDropGlyph{0xE211};
constexpr IconGlyph kCheckGlyph{0xE18B};
constexpr double kGlassRadius = 16;
// The ink of the header's texts over the sky and their shadow.
const QColor kSkyInk(0xFF, 0xFB, 0xF2);
const QColor kSkyShadow(0, 0, 0, 110);

// The theme is recognised by comparing the widget's whole token set with the dark one.
bool isDark(const QWidget* w) { return TolvaTokens::of(w) == TolvaTokens::dark(); }

// Multiplies the colour's own opacity instead of replacing it: a colour at 0.5 faded by 0.7 comes
// out at 0.35.
QColor alpha(QColor c, double a) {
    c.setAlphaF(c.alphaF() * a);
    return c;
}

// The translucent chip behind each header chip.
void paintSkyPill(QPainter& p, const QRectF& r, const QWidget* w) {
    const TolvaTokens t = TolvaTokens::of(w);
    p.setRenderHint(QPainter::Antialiasing);
    // Half the height limits the radius, so a low chip gets round ends and a tall one stops at 16:
    // 24 high gives 12, 36 high gives 16.
    const double radius = std::min(16.0, r.height() / 2);
    paintOutlinedBox(p, r.adjusted(0.5, 0.5, -0.5, -0.5), radius, alpha(t.card, isDark(w) ? 0.72 : 0.8),
                     alpha(t.border, 0.7));
}

// The market and collection chips: a glyph and a bold label on a sky pill, drawn at a scale.
class HeaderChip : public QAbstractButton {
public:
    HeaderChip(IconGlyph glyph, const QString& key, const QString& tip, QWidget* parent)
        : QAbstractButton(parent), m_glyph(glyph) {
        setObjectName(key);
        setToolTip(plainToolTip(tip));
        setCursor(Qt::PointingHandCursor);
        // Makes Qt repaint the chip when the pointer enters or leaves; the tinted face in
        // paintEvent() depends on it.
        setAttribute(Qt::WA_Hover);
    }
    // The text decides the width through naturalSize(), so a new label must be followed by a new
    // placing; GardenHeader::set() changes the collection's label before it calls place().
    void setLabel(const QString& label) {
        setText(label);
        setAccessibleName(label);
        updateGeometry();
        update();
    }
    void setScale(double s) {
        m_scale = s;
        updateGeometry();
        update();
    }
    // The size before scaling, which chipScaleFor() adds up. From the left: 4 margin, 8 padding,
    // 16 glyph, 4 gap, the text, 8 padding, 4 margin, so a text 50 wide gives 94 by 36.
    // paintEvent() uses the same sums for the glyph at 12 and the text at 32; change them
    // together.
    QSize naturalSize() const {
        const double text = measureText(text0(), style(), -1, {Qt::AlignLeft, 1, false}).width();
        return QSize(int(std::ceil(4 + 8 + 16 + 4 + text + 8 + 4)), 32 + 4);
    }
    QSize sizeHint() const override {
        const QSize n = naturalSize();
        return QSize(int(std::ceil(n.width() * m_scale)), int(std::ceil(n.height() * m_scale)));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const TolvaTokens t = TolvaTokens::of(this);
        QPainter p(this);
        // From here on everything is in unscaled units and the painter shrinks it, so pill, glyph
        // and text keep their proportions at any scale.
        p.scale(m_scale, m_scale);
        const QSize n = naturalSize();
        paintSkyPill(p, QRectF(0, 0, n.width(), n.height()), this);
        if (underMouse()) {
            QPainterPath face;
            face.addRoundedRect(QRectF(4, 2, n.width() - 8, n.height() - 4), 10, 10);
            p.fillPath(face, alpha(t.ink, 0.06));
        }
        TolvaIcons::paint(p, QRectF(12, (n.height() - 16) / 2.0, 16, 16), m_glyph, 16, t.accent);
        drawText(p, QRectF(32, 0, n.width() - 32 - 12, n.height()), text0(), style().withColor(t.ink),
                 {Qt::AlignLeft | Qt::AlignVCenter, 1, false});
    }

private:
    QString text0() const { return text(); }
    TextStyle style() const {
        TextStyle s = activeTheme().text.bodySmall.withSize(12).withWeight(700);
        // Digits of equal width keep the chip from changing size when a count changes without
        // gaining or losing a digit.
        s.tabularFigures = true;
        return s;
    }

    IconGlyph m_glyph;
    double m_scale = 1;
};

// The resources chip: the score row on a sky pill, at least 32 high.
class ResourcesChip : public QWidget {
public:
    ResourcesChip(GardenScoreRow* row, QWidget* parent) : QWidget(parent), m_row(row) {
        setObjectName(keys::gardenResources());
        // Reparenting makes the chip the row's owner, so the row is deleted with it.
        row->setParent(this);
    }
    void setScale(double s) {
        m_scale = s;
        // The row is scaled before the chip is laid out, because layoutRow() and both size methods
        // read the row's hint.
        m_row->setScale(s);
        updateGeometry();
        layoutRow();
    }
    // The row's hint already carries the scale, so it is divided out again: a hint 90 wide at 0.75
    // is 120 unscaled, and 128 with the padding. Without this chipScaleFor() would shrink a row
    // that is already shrunk. The guard avoids dividing by a scale of zero.
    QSize naturalSize() const {
        const QSize r = m_row->sizeHint();
        const double s = m_scale > 0 ? m_scale : 1;
        return QSize(int(std::ceil(r.width() / s)) + 8, std::max(32, int(std::ceil(r.height() / s)) + 4));
    }
    QSize sizeHint() const override {
        const QSize n = naturalSize();
        return QSize(int(std::ceil(n.width() * m_scale)), int(std::ceil(n.height() * m_scale)));
    }

protected:
    void resizeEvent(QResizeEvent*) override { layoutRow(); }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        paintSkyPill(p, QRectF(rect()), this);
    }

private:
    void layoutRow() {
        const QSize r = m_row->sizeHint();
        m_row->setGeometry((width() - r.width()) / 2, (height() - r.height()) / 2, r.width(), r.height());
    }
    GardenScoreRow* m_row;
    double m_scale = 1;
};

// A line of text over the island's sky: light ink with a dark shadow `drop` px below, so it
// reads over the sky of every light mood, from the morning's pale blue to the night's dark sea.
class SkyLine : public QWidget {
public:
    explicit SkyLine(QWidget* parent, int drop = 1) : QWidget(parent), m_drop(drop) {
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }
    void set(const QString& text, const TextStyle& style) {
        m_text = text;
        m_style = style.withColor(kSkyInk);
        setAccessibleName(text);
        updateGeometry();
        update();
    }
    double naturalWidth() const { return measureText(m_text, m_style, -1, {Qt::AlignLeft, 1, false}).width(); }
    QSize sizeHint() const override {
        // An empty text is measured as a space, so the line keeps its height and the header does
        // not jump when the text arrives. The height includes the shadow's drop.
        const QSizeF s = measureText(m_text.isEmpty() ? QStringLiteral(" ") : m_text, m_style, -1, {Qt::AlignLeft, 1, false});
        return {int(std::ceil(s.width())) + 1, int(std::ceil(s.height())) + m_drop};
    }
    // No minimum width, so a long text can be squeezed, but the full height is kept.
    QSize minimumSizeHint() const override { return {0, sizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // The box ends `drop` px above the bottom edge, which leaves room for the shadow, the same
        // box moved down by that much. The shadow is painted first so that the ink lies over it.
        const QRectF box(0, 0, width(), height() - m_drop);
        const TextOptions one{Qt::AlignLeft | Qt::AlignVCenter, 1, false};
        drawText(p, box.translated(0, m_drop), m_text, m_style.withColor(kSkyShadow), one);
        drawText(p, box, m_text, m_style, one);
    }

private:
    int m_drop;
    QString m_text;
    TextStyle m_style;
};

// The island's name, light with a dark shadow, and the pencil after it: pressing renames.
class IslandNameButton : public QAbstractButton {
public:
    explicit IslandNameButton(QWidget* parent) : QAbstractButton(parent), m_name(new SkyLine(this, 2)) {
        setObjectName(keys::gardenRename());
        setToolTip(plainToolTip(QStringLiteral("Pulsa para renombrar tu isla")));
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        m_name->setObjectName(keys::gardenIslandName());
        // The name covers most of the button, so it must let the mouse through for a press on the
        // text to count as a press on the button.
        m_name->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    void setName(const QString& name) {
        setText(name);
        setAccessibleName(name);
        m_name->set(name, TolvaType::titleStyle(QColor(), 28, 700));
        placeName();
        updateGeometry();
        update();
    }
    // The name, a gap of 8, the pencil's 16 and 2 to spare. nameWidth() subtracts the same 26, so
    // the two must change together.
    QSize sizeHint() const override { return QSize(int(std::ceil(m_name->naturalWidth())) + 8 + 16 + 2, 36); }
    QSize minimumSizeHint() const override { return QSize(48, 36); }

protected:
    void resizeEvent(QResizeEvent*) override { placeName(); }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        TolvaIcons::paint(p, QRectF(nameWidth() + 8, (height() - 16) / 2.0, 16, 16), kRenameGlyph, 16, kSkyInk,
                          {TolvaShadow{QPointF(0, 1), 0, kSkyShadow}});
    }

private:
    // When space is short the name gives way and the pencil stays: a button 120 wide leaves at
    // most 94 for the name, and one narrower than 26 leaves 0, never a negative width.
    double nameWidth() const { return std::max(0.0, std::min(m_name->naturalWidth() + 1, double(width()) - 8 - 16 - 2)); }
    void placeName() { m_name->setGeometry(0, 0, int(std::ceil(nameWidth())), height()); }

    SkyLine* m_name;
};

// A box tinted with `fill`, radius 10, around one child.
class TintBox : public QWidget {
public:
    TintBox(QColor fill, QWidget* child) : m_fill(fill) {
        auto* l = new QVBoxLayout(this);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(child);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(m_fill);
        p.drawRoundedRect(QRectF(rect()), 10, 10);
    }

private:
    QColor m_fill;
};

// The plant card's check: completes the task and offers to reopen it, in the card's own words.
// A repeating task offers no undo: its next occurrence is already made, and reopening this one
// would leave two.
void completeNextTask(QWidget* context, const Task& task) {
    auto* controller = AppScope::read<AppController>(context);
    if (!controller) return;
    controller->setCompleted(task, true);
    // The task is already completed at this point; without a host only the message and its undo
    // are missing.
    SnackbarHost* host = SnackbarHost::of(context);
    if (!host) return;
    host->dismiss();
    SnackbarRequest request;
    request.text = QStringLiteral("«") + task.title + QStringLiteral("» hecha");
    // A recurrence of blanks alone counts as none, so such a task still gets its undo.
    if (!task.recurrence || task.recurrence->trimmed().isEmpty()) {
        // The message can outlive the card that asked for it, so the undo holds a guarded
        // controller and the task's id, not the widget or the task as it was.
        QPointer<AppController> c(controller);
        const QString id = task.id;
        request.actionLabel = QStringLiteral("Deshacer");
        request.onAction = [c, id] {
            if (!c) return;
            // The task as it is now: reopened or deleted meanwhile, there is nothing to undo.
            const std::optional<Task> now = c->task(id);
            if (now && now->isCompleted()) c->setCompleted(*now, false);
        };
    }
    host->show(std::move(request));
}

}  // namespace

// ---- glass

GlassPanel::GlassPanel(QWidget* parent, bool topOnly) : QWidget(parent), m_topOnly(topOnly) {
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
}

void GlassPanel::paintEvent(QPaintEvent*) {
    const TolvaTokens t = TolvaTokens::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QRectF face(rect());
    // The face reaches one radius past the bottom edge, where the widget cuts it off, so the lower
    // corners fall outside and only the top ones look rounded.
    if (m_topOnly) face.adjust(0, 0, 0, kGlassRadius);
    if (!t.raised.isEmpty()) paintShadows(p, face, kGlassRadius, {t.raised.last()});
    paintOutlinedBox(p, face, kGlassRadius, t.card, alpha(t.border, 0.7));
}

// ---- score row

ScoreItem::ScoreItem(Resource resource, qint64 number, bool padded, QWidget* parent)
    : QWidget(parent), m_resource(resource), m_number(number), m_padded(padded) {
    setObjectName(resource == Resource::shell     ? keys::scoreShells()
                  : resource == Resource::harvest ? keys::scoreHarvests()
                                                  : keys::scoreWeeks());
    setAccessibleName(QString::number(number));
    // Only the shell counter registers with the registry and pulses at its signal. The destructor
    // repeats this test, so registering and unregistering stay in pairs and the registry is not
    // left with a deleted widget.
    if (resource == Resource::shell) {
        ResourceAnchorRegistry::registerShellTarget(this);
        connect(&ResourceAnchorRegistry::instance(), &ResourceAnchorRegistry::shellPulseChanged, this,
                [this](int) { pulse(); });
    }
}

ScoreItem::~ScoreItem() {
    if (m_resource == Resource::shell) ResourceAnchorRegistry::unregisterShellTarget(this);
}

void ScoreItem::setNumber(qint64 number) {
    // An unchanged number costs neither a new layout nor a repaint, so a refresh may call this
    // freely.
    if (number == m_number) return;
    m_number = number;
    setAccessibleName(QString::number(number));
    updateGeometry();
    update();
}

void ScoreItem::setScale(double scale) {
    m_scale = scale;
    updateGeometry();
    update();
}

void ScoreItem::setOnTap(std::function<void()> onTap) {
    m_onTap = std::move(onTap);
    setCursor(m_onTap ? Qt::PointingHandCursor : Qt::ArrowCursor);
    // A counter that answers a tap is a stop of Tab too, and Enter and Space tap it.
    if (m_onTap)
        KeyboardFocus::makeStop(this, [this] {
            // The callback is looked up when the key is pressed, not captured now, so a later
            // setOnTap() also changes what Enter and Space do.
            if (m_onTap) m_onTap();
        });
    else
        setFocusPolicy(Qt::NoFocus);
}

bool ScoreItem::pulsing() const { return m_pulseTime.running(); }

void ScoreItem::pulseFrame() {
    // Up to 1.24 in the first 45 % of the time, back to 1 in the rest.
    const double t = m_pulseTime.value();
    // Once the animation has stopped the scale is exactly 1, whatever the last value was. While it
    // runs both halves meet at the peak: at t = 0.45 the first gives 1 + 0.24 and the second 1.24
    // - 0, so there is no jump between them.
    if (!m_pulseTime.running()) m_pulse = 1;
    else if (t <= 0.45) m_pulse = 1 + 0.24 * QEasingCurve(QEasingCurve::OutCubic).valueForProgress(t / 0.45);
    else m_pulse = 1.24 - 0.24 * QEasingCurve(QEasingCurve::InOutCubic).valueForProgress((t - 0.45) / 0.55);
    update();
}

// The timer runs linearly because pulseFrame() applies its own easing to each half. Going back to
// 0 first makes a pulse that arrives during another start afresh. Nothing moves when reduced
// motion is on.
void ScoreItem::pulse() {
    if (TolvaMotion::reduced()) return;
    m_pulseTime.setCurve(QEasingCurve::Linear);
    m_pulseTime.jumpTo(0.0);
    m_pulseTime.animateTo(1.0, 240);
}

// Icon 20, gap 4 and the digits, with 4 at each side when padded: digits 14 wide give 38 by 20
// plain and 46 by 24 padded, before scaling. paintEvent() draws with the same figures.
QSize ScoreItem::sizeHint() const {
    const TextStyle style = TolvaType::figure(QColor(), 12, true);
    const double text = measureText(QString::number(m_number), style, -1, {Qt::AlignLeft, 1, false}).width();
    const double pad = m_padded ? 4 : 0;
    const double w = pad + 20 + 4 + std::ceil(text) + pad;
    const double h = 20 + (m_padded ? 4 : 0);
    return QSize(int(std::ceil(w * m_scale)), int(std::ceil(h * m_scale)));
}

void ScoreItem::paintEvent(QPaintEvent*) {
    const TolvaTokens t = TolvaTokens::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF centre = QRectF(rect()).center();
    // Drawn in unscaled units, shrunk by the header's scale, then pulsed about the centre.
    p.translate(centre);
    p.scale(m_pulse, m_pulse);
    p.translate(-centre);
    p.scale(m_scale, m_scale);
    const double pad = m_padded ? 4 : 0;
    const double h = 20 + (m_padded ? 4 : 0);
    // The painter is already scaled, so the widget's real width is divided by the scale to return
    // to unscaled units: 60 px at 0.75 are 80.
    if (m_onTap && underMouse()) {
        QPainterPath face;
        face.addRoundedRect(QRectF(0, 0, width() / m_scale, h), 6, 6);
        p.fillPath(face, alpha(t.ink, 0.06));
    }
    paintResource(p, QRectF(pad, (h - 20) / 2, 20, 20), m_resource, t);
    drawText(p, QRectF(pad + 24, 0, width() / m_scale - pad - 24, h), QString::number(m_number),
             TolvaType::figure(t.ink, 12, true), {Qt::AlignLeft | Qt::AlignVCenter, 1, false});
}

void ScoreItem::setOnHold(std::function<void()> onHold) { m_onHold = std::move(onHold); }

void ScoreItem::mousePressEvent(QMouseEvent* e) {
    // A counter with neither a tap nor a hold leaves the press to QWidget, which ignores it, so it
    // travels on to the parent. An accepted press is what brings the matching release to this
    // counter.
    if (e->button() != Qt::LeftButton || (!m_onTap && !m_onHold)) return QWidget::mousePressEvent(e);
    if (m_onHold) m_hold.press(e->globalPosition().toPoint());
    e->accept();
}

void ScoreItem::mouseMoveEvent(QMouseEvent* e) {
    m_hold.move(e->globalPosition().toPoint());
    QWidget::mouseMoveEvent(e);
}

void ScoreItem::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(e);
    // Ends the hold and tells whether it had already fired. A long press that showed the card must
    // not count as a tap too, and neither does a press let go outside the counter.
    const bool held = m_hold.release();
    if (!held && rect().contains(e->position().toPoint()) && m_onTap) m_onTap();
    e->accept();
}

GardenScoreRow::GardenScoreRow(std::function<void()> onTap, bool reads, QWidget* parent)
    : QWidget(parent), m_onTap(std::move(onTap)) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // A row that does not read gets its numbers from setScore() alone, as the header's does. It
    // starts with the counters of an empty score, so it can be measured from the beginning.
    if (!reads) {
        setScore({});
        return;
    }
    AppScope::of(this, [this] { refresh(); });
    refresh();
}

void GardenScoreRow::refresh() {
    auto* c = AppScope::read<AppController>(this);
    // Without a controller or a user the row falls back to an empty score instead of keeping the
    // previous user's numbers.
    setScore(c && c->user() ? GardenScore::of(gardenIsland(*c), c->shellsEnabled()) : GardenScore{});
}

void GardenScoreRow::setScore(const GardenScore& score) {
    // Compared before m_score is overwritten. Whether there are shells is the only thing that
    // changes the set of counters: 5 shells becoming 7 just renumbers them, and a running pulse
    // goes on, while shells appearing or vanishing rebuilds the row. The first call finds no
    // counters and builds them.
    const bool sameShape = !m_items.isEmpty() && score.shells.has_value() == m_score.shells.has_value();
    m_score = score;
    const bool padded = bool(m_onTap);
    if (!sameShape) {
        // Deleted at once, not later, so the old shell counter has left the registry before its
        // replacement registers.
        qDeleteAll(m_items);
        m_items.clear();
        if (score.shells) m_items << new ScoreItem(Resource::shell, *score.shells, padded, this);
        m_items << new ScoreItem(Resource::harvest, score.harvests, padded, this);
        m_items << new ScoreItem(Resource::week, score.weeks, padded, this);
        for (ScoreItem* item : m_items) {
            const Resource r = item->resource();
            const bool pressable = r == Resource::shell && m_onTap;
            if (pressable) item->setOnTap(m_onTap);
            QPointer<ScoreItem> guard(item);
            // The card is made when the function is called, so it reads the number the counter has
            // by then, including later setNumber() calls. A counter that is gone gives no card.
            auto* tip = new CardTip(item, [guard, pressable]() -> QWidget* {
                if (!guard) return nullptr;
                return new ResourceCard(guard->resource(), guard->number(),
                                        pressable ? QStringLiteral("Pulsa para ver cómo se ganan") : QString());
            });
            // Besides the hover: the harvest and week counters of a pressable row show their card
            // on a tap; the shell counter, whose tap opens the rules, and the counters of a row
            // without taps show it on a long press.
            if (m_onTap && r != Resource::shell)
                item->setOnTap([tip] { tip->show(); });
            else
                item->setOnHold([tip] { tip->show(); });
            // A short tap on a row without taps is a tap on the button holding it (the island
            // card opens the garden).
            if (!m_onTap)
                item->setOnTap([guard] {
                    // Climbs from the counter to the nearest button around it and clicks that one
                    // alone. The search ends right after the click, since whatever it opens may
                    // delete these widgets. With no button above, the tap does nothing.
                    for (QWidget* w = guard ? guard->parentWidget() : nullptr; w; w = w->parentWidget())
                        if (auto* button = qobject_cast<QAbstractButton*>(w)) {
                            button->click();
                            return;
                        }
                });
            item->setScale(m_scale);
            item->show();
        }
    } else {
        // The index follows the order in which the counters are built above, shells first when
        // present, then harvests and weeks. A new counter must be added in both places.
        int i = 0;
        if (score.shells) m_items[i++]->setNumber(*score.shells);
        m_items[i++]->setNumber(score.harvests);
        m_items[i++]->setNumber(score.weeks);
    }
    updateGeometry();
    place();
}

void GardenScoreRow::setScale(double scale) {
    m_scale = scale;
    for (ScoreItem* item : m_items) item->setScale(scale);
    updateGeometry();
    place();
}

// The size with all the counters on one line. Padded counters bring their own space, so they stand
// 4 apart and the plain ones 12: two plain counters 40 and 30 wide ask for 82 at full scale.
QSize GardenScoreRow::sizeHint() const {
    const double gap = (m_onTap ? 4 : 12) * m_scale;
    double w = 0;
    int h = 0;
    for (ScoreItem* item : m_items) {
        if (w > 0) w += gap;
        w += item->sizeHint().width();
        h = std::max(h, item->sizeHint().height());
    }
    return QSize(int(std::ceil(w)), h);
}

// As wide as the widest counter, since arrange() can put each on a line of its own.
QSize GardenScoreRow::minimumSizeHint() const {
    QSize s;
    for (ScoreItem* item : m_items) s = s.expandedTo(item->sizeHint());
    return s;
}

// Works out the places without moving anything, so heightForWidth() can try any width and place()
// can use the real one with the same result. With counters 46, 40 and 40 wide, 24 high, gap 4 and
// a width of 100, the first two take 90, the third would reach 134 and wraps, and the height is 24
// + 4 + 24 = 52.
QList<QRect> GardenScoreRow::arrange(int width, int* height) const {
    const double gap = (m_onTap ? 4 : 12) * m_scale;
    const double lineGap = 4 * m_scale;
    // Lines of counters: a counter that does not fit after the ones before it starts a new line
    // (the first of a line stays on it, however narrow the row).
    QList<QList<int>> lines;
    double x = 0;
    for (int i = 0; i < m_items.size(); ++i) {
        const int w = m_items.at(i)->sizeHint().width();
        // The small tolerance keeps a rounding error in the scaled gaps from wrapping a counter
        // that fits exactly.
        if (lines.isEmpty() || (x > 0 && x + gap + w > width + 1e-6)) {
            lines.append(QList<int>());
            x = 0;
        } else if (x > 0) {
            x += gap;
        }
        lines.last().append(i);
        x += w;
    }
    QList<QRect> rects(m_items.size());
    double y = 0;
    for (const QList<int>& line : std::as_const(lines)) {
        if (y > 0) y += lineGap;
        int lineH = 0;
        for (int i : line) lineH = std::max(lineH, m_items.at(i)->sizeHint().height());
        // The position is kept as a fraction and rounded for each counter, so the error of a
        // scaled gap does not add up along the line.
        double lx = 0;
        const int top = int(std::lround(y));
        for (int i : line) {
            const QSize s = m_items.at(i)->sizeHint();
            rects[i] = QRect(int(std::lround(lx)), top + (lineH - s.height()) / 2, s.width(), s.height());
            lx += s.width() + gap;
        }
        y += lineH;
    }
    if (height) *height = int(std::ceil(y));
    return rects;
}

int GardenScoreRow::heightForWidth(int width) const {
    int h = 0;
    arrange(width, &h);
    return h;
}

void GardenScoreRow::resizeEvent(QResizeEvent*) { place(); }

void GardenScoreRow::place() {
    int h = 0;
    const QList<QRect> rects = arrange(width(), &h);
    // The lines together centred in the row's height.
    const int top = (height() - h) / 2;
    for (int i = 0; i < m_items.size(); ++i) m_items.at(i)->setGeometry(rects.at(i).translated(0, top));
}

// ---- header

GardenHeader::GardenHeader(const Args& args, QWidget* parent) : QWidget(parent), m_args(args) {
    setObjectName(keys::gardenHeader());
    // The widget handed in as `leading` becomes the header's child and is deleted with it.
    if (args.leading) args.leading->setParent(this);
    auto* name = new IslandNameButton(this);
    connect(name, &QAbstractButton::clicked, this, [this] {
        if (m_args.onRename) m_args.onRename();
    });
    m_name = name;
    auto* summary = new SkyLine(this);
    summary->setObjectName(keys::gardenSummary());
    m_summary = summary;
    if (args.onSearch) {
        m_search = new KitButton(ButtonVariant::icon);
        m_search->setParent(this);
        m_search->setGlyph(kSearchGlyph);
        m_search->setObjectName(keys::gardenSearch());
        m_search->setToolTip(plainToolTip(QStringLiteral("Buscar")));
        // Needs no test of the callback, unlike the other buttons: this button is made only when
        // there is one.
        connect(m_search, &QAbstractButton::clicked, this, [this] { m_args.onSearch(); });
    }
    m_plant = dialogButton(ButtonVariant::filled, QStringLiteral("Plantar proyecto"), this);
    m_plant->setGlyph(kPlantGlyph);
    m_plant->setObjectName(keys::gardenPlant());
    connect(m_plant, &QAbstractButton::clicked, this, [this] {
        if (m_args.onPlant) m_args.onPlant();
    });
    QPointer<GardenHeader> self(this);
    // Makes the callback that opens the island panel at a given tab. The guard matters because the
    // score row copies its callback into its counters, beyond the reach of a connection that ends
    // with the header.
    auto open = [self](IslandTab tab) {
        return [self, tab] {
            if (self && self->m_args.onIsland) self->m_args.onIsland(tab);
        };
    };
    // The row does not read the controller itself; set() gives it the score, so chips and counters
    // change together.
    m_score = new GardenScoreRow(open(IslandTab::conchas), false);
    m_resources = new ResourcesChip(m_score, this);
    auto* market = new HeaderChip(kMarketGlyph, keys::gardenMarket(),
                                  QStringLiteral("Mercado: mejoras, obras, animales y expediciones con tus conchas"), this);
    market->setLabel(QStringLiteral("Mercado"));
    connect(market, &QAbstractButton::clicked, this, open(IslandTab::mercado));
    m_market = market;
    auto* collection =
        new HeaderChip(kCollectionGlyph, keys::gardenCollection(), QStringLiteral("Colección: los árboles que has descubierto"), this);
    connect(collection, &QAbstractButton::clicked, this, open(IslandTab::coleccion));
    m_collection = collection;
}

void GardenHeader::set(const QString& islandName, const QString& summary, bool wide, int discovered,
                       const GardenScore& score) {
    const bool shellsOn = score.shells.has_value();
    // Stored before anything is measured: heightForWidth(), chipScaleFor() and place() all depend
    // on these two.
    m_wide = wide;
    m_shellsOn = shellsOn;
    // The members hold these widgets by a base type, as their classes exist only in this file. The
    // casts rely on the constructor having made exactly these types.
    static_cast<IslandNameButton*>(m_name)->setName(islandName);
    static_cast<SkyLine*>(m_summary)->set(summary, activeTheme().text.bodyMedium.withSize(14).withWeight(600));
    static_cast<HeaderChip*>(m_collection)->setLabel(collectionChipLabel(discovered, wide));
    m_score->setScore(score);
    // Wide, the labelled button; narrow, the icon alone with its tooltip.
    m_plant->setText(wide ? QStringLiteral("Plantar proyecto") : QString());
    m_plant->setToolTip(wide ? QString() : plainToolTip(QStringLiteral("Plantar proyecto")));
    if (m_search) m_search->setVisible(!wide);
    m_resources->setVisible(shellsOn);
    m_market->setVisible(shellsOn);
    updateGeometry();
    // Called directly because new texts can leave the header's size unchanged, and then no resize
    // event would place the children again.
    place();
}

// The top row is as high as its tallest part. The name's 36, a gap of 4 and a summary 21 high make
// 61, which a plant button 40 high does not change. The search button is not counted.
int GardenHeader::topHeight() const {
    const int texts = m_name->sizeHint().height() + 4 + m_summary->sizeHint().height();
    return std::max({texts, m_plant->sizeHint().height(), leadingShown() ? m_args.leading->sizeHint().height() : 0});
}

// One scale for all the chips, never above 1. Natural widths of 130, 110 and 144 with two gaps of
// 8 make 400; in a width of 312 with the leading button's indent of 12, 300 are left and the scale
// is 0.75. The gaps count at full size here because place() scales them too. The floor of 1 px
// keeps the scale above zero.
double GardenHeader::chipScaleFor(int width) const {
    auto* resources = static_cast<ResourcesChip*>(m_resources);
    auto* market = static_cast<HeaderChip*>(m_market);
    auto* collection = static_cast<HeaderChip*>(m_collection);
    double natural = collection->naturalSize().width();
    if (m_shellsOn) natural += resources->naturalSize().width() + 8 + market->naturalSize().width() + 8;
    const double avail = std::max(1, width - (leadingShown() ? 12 : 0));
    return std::min(1.0, avail / natural);
}

int GardenHeader::heightForWidth(int w) const {
    // The chips' scale for this width, not the one of the last placing: the page asks for the
    // height before it gives the header its width.
    const double scale = chipScaleFor(w);
    // The tallest chip, scaled and rounded up: 36 at 0.75 takes 27. The market chip is not
    // measured, as its height is the same as the collection's.
    const int chips = int(std::ceil(std::max(static_cast<HeaderChip*>(m_collection)->naturalSize().height(),
                                             static_cast<ResourcesChip*>(m_resources)->naturalSize().height()) *
                                    scale));
    return topHeight() + (m_wide ? 14 : 10) + chips;
}

QSize GardenHeader::sizeHint() const { return {600, heightForWidth(600)}; }

void GardenHeader::resizeEvent(QResizeEvent*) { place(); }

void GardenHeader::paintEvent(QPaintEvent*) {
    // The icon buttons of the top row stand on sky pills, like the chips: their glyphs keep the
    // theme's ink, which the night's dark sea would swallow.
    QPainter p(this);
    for (QWidget* w : {m_args.leading, static_cast<QWidget*>(m_search)}) {
        // Either entry can be null. isVisibleTo() asks whether the widget would show along with
        // the header, so a search button hidden in the wide layout gets no pill.
        if (!w || !w->isVisibleTo(this)) continue;
        // A kit button's face, without the band room under it: as tall as the plant button's.
        auto* button = qobject_cast<KitButton*>(w);
        const QRectF face = button ? button->faceRect() : QRectF(w->rect());
        paintSkyPill(p, face.translated(w->pos()), this);
    }
}

// The leading button takes the left, plant and search the right, and the texts what remains
// between them. In a width of 400 with a leading button of 40, a plant button of 48 and a search
// button of 40, the texts start at 44 and get 308 - 8 - 44 = 256.
void GardenHeader::place() {
    const int W = width();
    const int top = topHeight();
    int x = 0;
    if (leadingShown()) {
        const QSize s = m_args.leading->sizeHint();
        m_args.leading->setGeometry(0, (top - s.height()) / 2, s.width(), s.height());
        x = s.width() + 4;
    }
    int right = W;
    KitButton* plant = m_plant;
    const QSize ps = plant->sizeHint();
    right -= ps.width();
    plant->setGeometry(right, (top - ps.height()) / 2, ps.width(), ps.height());
    if (m_search && !m_wide) {
        const QSize ss = m_search->sizeHint();
        right -= ss.width() + 4;
        m_search->setGeometry(right, (top - ss.height()) / 2, ss.width(), ss.height());
    }
    const int textW = std::max(0, right - 8 - x);
    const int nameH = m_name->sizeHint().height();
    // The button is no wider than its name needs, so the pencil stays next to the name and the
    // empty sky beside it does not rename. The summary below takes the full width.
    const int nameW = std::min(textW, m_name->sizeHint().width());
    const int textsH = nameH + 4 + m_summary->sizeHint().height();
    const int ty = (top - textsH) / 2;
    m_name->setGeometry(x, ty, nameW, nameH);
    m_summary->setGeometry(x, ty + nameH + 4, textW, m_summary->sizeHint().height());

    // The chips, scaled down together when they do not fit.
    auto* resources = static_cast<ResourcesChip*>(m_resources);
    auto* market = static_cast<HeaderChip*>(m_market);
    auto* collection = static_cast<HeaderChip*>(m_collection);
    const int indent = leadingShown() ? 12 : 0;
    QList<QWidget*> chips;
    if (m_shellsOn) chips << resources << market;
    chips << collection;
    const double scale = chipScaleFor(W);
    // updateGeometry() can make the parent's layout resize the header and lead back here, so it is
    // called only when the scale has really changed, with a tolerance for rounding. Otherwise the
    // two could keep calling each other.
    if (std::abs(scale - m_chipScale) > 1e-6) {
        m_chipScale = scale;
        updateGeometry();
    }
    // The scales must be set before the loop below, which takes each chip's scaled size from its
    // hint.
    if (m_shellsOn) {
        resources->setScale(scale);
        market->setScale(scale);
    }
    collection->setScale(scale);
    double cx = indent;
    const int cy = top + (m_wide ? 14 : 10);
    for (QWidget* chip : chips) {
        const QSize s = chip->sizeHint();
        chip->setGeometry(int(std::lround(cx)), cy, s.width(), s.height());
        cx += s.width() + 8 * scale;
    }
    update();  // the pills behind the top row's buttons
}

// ---- plant card

GardenPlantCard::GardenPlantCard(std::function<void()> onOpen, std::function<void()> onClose, QWidget* parent)
    : GlassPanel(parent), m_onOpen(std::move(onOpen)), m_onClose(std::move(onClose)) {
    column()->setContentsMargins(16, 12, 8, 12);
}

void GardenPlantCard::set(const TaskList& project, bool south) {
    // Keyed by its project; the column inside is the card's content.
    setObjectName(keys::gardenCard(project.id));
    m_project = project;
    m_south = south;
    auto* c = AppScope::read<AppController>(this);
    const QList<Task> tasks = c ? c->tasksFor(ViewRef(ListViewRef{project.id})) : QList<Task>{};
    // One reading of the clock serves both the model and the due label in rebuild(), so the two
    // cannot disagree when midnight passes between them.
    m_now = (c ? c->clock() : Clock::real()).nowUtc();
    m_model = plantCardModel(project, tasks, m_now);
    rebuild();
}

void GardenPlantCard::rebuild() {
    const TolvaTokens t = TolvaTokens::of(this);
    // Deleting the old body also takes it out of the column, so the card holds one body at a time.
    // Pointers to widgets inside it do not survive a call to set().
    delete m_body;
    m_body = new QWidget(this);
    m_body->setObjectName(keys::plantCard());
    auto* col = new QVBoxLayout(m_body);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    QPointer<GardenPlantCard> self(this);

    auto* top = new QHBoxLayout;
    top->setSpacing(12);
    top->addWidget(new ProjectTreeTile(m_project, 44), 0, Qt::AlignTop);
    auto* names = new QVBoxLayout;
    names->setSpacing(2);
    names->addWidget(new PanelText(m_project.displayName(), activeTheme().text.bodyMedium.withSize(16).withWeight(600).withColor(t.ink), 1));
    names->addWidget(new PanelText(gardenStageCaption(m_project, m_south), panelSmall(this).withSize(12), 2));
    top->addLayout(names, 1);
    auto* close = new KitButton(ButtonVariant::icon);
    close->setGlyph(glyph::kClose);
    close->setObjectName(keys::gardenCardClose());
    close->setToolTip(plainToolTip(QStringLiteral("Cerrar")));
    connect(close, &QAbstractButton::clicked, this, [self] {
        if (self && self->m_onClose) self->m_onClose();
    });
    top->addWidget(close, 0, Qt::AlignTop);
    col->addLayout(top);

    if (m_model.thirsty) {
        col->addSpacing(12);
        auto* thirst = new QWidget;
        thirst->setObjectName(keys::plantCardThirst());
        auto* row = new QHBoxLayout(thirst);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8);
        row->addWidget(new TolvaIcon(kDropGlyph, 16, t.inkMuted), 0, Qt::AlignTop);
        auto* text = new PanelText(m_model.thirstLine, panelSmall(this));
        text->setObjectName(QStringLiteral("jardin-ficha-sed-texto"));
        row->addWidget(text, 1);
        col->addWidget(thirst);
    }
    col->addSpacing(12);
    if (!m_model.next) {
        auto* empty = new PanelText(m_model.emptyText, panelSmall(this));
        empty->setObjectName(keys::plantCardEmpty());
        col->addWidget(empty);
    } else {
        // A copy, so the check completes the task shown beside it even if m_model has been
        // replaced by then.
        const Task task = *m_model.next;
        QColor tint = t.selection;
        tint.setAlphaF(tint.alphaF() * 0.7);
        auto* next = new QWidget;
        next->setObjectName(keys::plantCardNext());
        auto* row = new QHBoxLayout(next);
        row->setContentsMargins(8, 8, 10, 8);
        row->setSpacing(8);
        // A task that cannot be completed from here is still shown as the next one, only without
        // its check.
        if (m_model.canComplete) {
            auto* check = new KitButton(ButtonVariant::icon);
            check->setGlyph(kCheckGlyph);
            check->setForeground(t.accent);
            check->setObjectName(keys::plantCardComplete());
            check->setToolTip(plainToolTip(QStringLiteral("Marcar como hecha")));
            connect(check, &QAbstractButton::clicked, this, [self, task] {
                if (self) completeNextTask(self, task);
            });
            row->addWidget(check, 0, Qt::AlignVCenter);
        }
        auto* texts = new QVBoxLayout;
        texts->setSpacing(0);
        texts->addWidget(new PanelText(QStringLiteral("Siguiente"), panelSmall(this, t.inkFaint).withWeight(600), 1));
        auto* title = new PanelText(task.title, activeTheme().text.bodyMedium.withSize(14).withColor(t.ink), 2);
        title->setObjectName(QStringLiteral("jardin-ficha-tarea"));
        texts->addWidget(title);
        row->addLayout(texts, 1);
        if (task.dueDate) {
            // Read at the card's moment, like the rest of the card.
            const QString due = dates::dueLabel(task.dueDate->toString(Qt::ISODate), task.dueTime, m_now);
            row->addWidget(new PanelText(due, panelSmall(this), 1), 0, Qt::AlignVCenter);
        }
        col->addWidget(new TintBox(tint, next));
    }
    col->addSpacing(8);
    auto* actions = new QHBoxLayout;
    actions->setSpacing(8);
    actions->addStretch(1);
    if (m_model.canHarvest) {
        auto* harvest = dialogButton(ButtonVariant::tonal, QStringLiteral("Cosechar"));
        harvest->setObjectName(keys::plantCardHarvest());
        // The id is copied for the handler, so it harvests the project this button was made for
        // and not whatever m_project holds later.
        const QString id = m_project.id;
        connect(harvest, &QAbstractButton::clicked, this, [self, harvest, id] {
            if (!self) return;
            // The burst starts from the button, so it comes before the status change, which may
            // lead to a rebuilt card without that button.
            pixelBurst(harvest);
            if (auto* c = AppScope::read<AppController>(self)) c->setProjectStatus(id, ProjectStatus::harvested);
        });
        actions->addWidget(harvest);
    }
    auto* open = dialogButton(ButtonVariant::text, QStringLiteral("Abrir proyecto"));
    open->setObjectName(keys::gardenCardOpen());
    connect(open, &QAbstractButton::clicked, this, [self] {
        if (self && self->m_onOpen) self->m_onOpen();
    });
    actions->addWidget(open);
    col->addLayout(actions);
    column()->addWidget(m_body);
    // Qt leaves a child hidden when it is created under a parent already on screen, and set() can
    // run at that time, so the new body is shown explicitly.
    m_body->show();
    updateGeometry();
}

}  // namespace verdanel
