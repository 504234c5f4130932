/*
 * Lays out a project as a clickable row and keeps it in step with its data, the hover and the
 * theme's colours. setProject stores the inputs and calls rebuild, which asks projectCardContent
 * what to show and swaps the bar and the trailing control to match. Entering or leaving changes
 * m_hovered, which is one of those inputs, so both handlers fade the background and rebuild too.
 * Pressing and releasing share m_hold and m_longPressed, so a long press gives the menu and the
 * release after it does not also open the project.
 */
#include "ui/garden/project_card.h"
#include "ui/kit/keyboard_focus.h"

#include <QEnterEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVBoxLayout>

#include "ui/garden/project_tree_tile.h"
#include "ui/kit/design_tokens.h"
#include "ui/kit/dialogs.h"
#include "ui/kit/elided_line.h"
#include "ui/kit/keys.h"
#include "ui/kit/kit_button.h"
#include "ui/kit/pixel_art.h"
#include "ui/kit/theme.h"
#include "ui/kit/tolva_icons.h"
#include "ui/kit/tolva_type.h"

namespace verdanel {

namespace {

constexpr IconGlyph kKpiGlyph{0xE3D5};
constexpr int kLongPressMs = 500;

}  // namespace

ProjectCard::ProjectCard(const TaskList& project, const std::optional<TaskList>& area, ProjectCardCallbacks callbacks,
                         const QDateTime& now, QWidget* parent)
    : QWidget(parent) {
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    // Enter and Space open the project, as a tap does.
    KeyboardFocus::makeStop(this, [this] {
        // Looked up at the moment of the key press, so the callback from the latest setProject is
        // the one that runs.
        if (m_callbacks.onOpen) m_callbacks.onOpen();
    });
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 8, 8, 8);
    row->setSpacing(12);
    m_tile = new ProjectTreeTile(project, 52, std::nullopt, this);
    row->addWidget(m_tile, 0, Qt::AlignVCenter);
    auto* column = new QVBoxLayout;
    m_column = column;
    column->setSpacing(4);
    m_name = new ElidedLine(this);
    m_name->setObjectName(keys::projectCardName());
    m_detail = new ElidedLine(this);
    m_detail->setObjectName(keys::projectCardDetail());
    column->addStretch(1);
    column->addWidget(m_name);
    column->addWidget(m_detail);
    column->addStretch(1);
    row->addLayout(column, 1);
    m_trailingSlot = new QWidget(this);
    // With 72 reserved, swapping between controls no wider than that leaves the text column's
    // width alone.
    m_trailingSlot->setMinimumWidth(72);
    auto* slot = new QHBoxLayout(m_trailingSlot);
    slot->setContentsMargins(0, 0, 0, 0);
    // This stretch stays ahead of the control that rebuild appends, which keeps the control at the
    // right edge.
    slot->addStretch(1);
    row->addWidget(m_trailingSlot, 0, Qt::AlignVCenter);
    m_fade.setCurve(QEasingCurve::Linear);
    m_hold = new QTimer(this);
    m_hold->setSingleShot(true);
    m_hold->setInterval(kLongPressMs);
    connect(m_hold, &QTimer::timeout, this, [this] {
        // Set before the menu callback, so the release that ends the hold finds it and skips
        // onOpen.
        m_longPressed = true;
        // There is no cursor position in a timeout, so the menu gets a fixed point: for a card 300
        // by 68 that is (260, 34), mapped to the screen.
        if (m_callbacks.onMenu) m_callbacks.onMenu(mapToGlobal(QPoint(width() - 40, height() / 2)));
    });
    // Has to come last: it runs rebuild, which uses the tile, the labels, the column and the slot
    // made above.
    setProject(project, area, std::move(callbacks), now);
}

void ProjectCard::setProject(const TaskList& project, const std::optional<TaskList>& area,
                             ProjectCardCallbacks callbacks, const QDateTime& now) {
    // Copies are kept because a hover rebuilds the card later without any arguments. m_hovered is
    // left as it is, so a card updated under the pointer keeps its hovered content.
    m_project = project;
    m_area = area;
    m_now = now;
    m_callbacks = std::move(callbacks);
    setObjectName(keys::projectCard(project.id));
    m_tile->setProject(project);
    rebuild();
}

void ProjectCard::rebuild() {
    m_content = projectCardContent(m_project, m_area, m_hovered, m_now);
    const Theme& th = activeTheme();
    const TolvaTokens t = TolvaTokens::of(this);
    m_name->set(m_project.name, th.text.titleSmall.withColor(m_content.muted ? t.inkMuted : t.ink));
    TextStyle detailStyle = th.text.bodySmall.withColor(t.inkMuted);
    detailStyle.tabularFigures = true;
    m_detail->set(m_content.detail, detailStyle);
    // A hidden line takes no room in the layout, so the name is centred without it.
    m_detail->setVisible(!m_content.detail.isEmpty());
    // The bar and the trailing control are made again only for another content or other colours.
    if (m_made && m_made->first == m_content && m_made->second == t) {
        // The name and the detail were already set above, so a renamed project shows even on this
        // early way out, and the existing button stays in place.
        update();
        return;
    }
    m_made = std::pair{m_content, t};
    // The bar's colour is fixed when it is made: a new one for every content.
    delete m_bar;
    // Cleared at once because content without a bar makes no new one, and the next rebuild would
    // otherwise delete the same pointer twice.
    m_bar = nullptr;
    if (m_content.bar) {
        m_bar = new PixelProgress(m_content.barValue, m_content.stage == ProjectStatus::dormant ? t.warn : t.accent, 6,
                                  3, this);
        m_bar->setObjectName(keys::projectCardBar());
        // Index 3 counts the leading stretch (0), the name (1) and the detail (2), so the bar
        // lands under the detail and before the closing stretch.
        m_column->insertWidget(3, m_bar);
    }

    delete m_trailing;
    m_trailing = nullptr;
    QWidget* trailing = nullptr;
    switch (m_content.trailing) {
    case ProjectCardTrailing::harvest: {
        auto* button = dialogButton(ButtonVariant::tonal, QStringLiteral("Cosechar"));
        button->setObjectName(keys::projectCardHarvest());
        button->setFixedHeight(30);
        connect(button, &QAbstractButton::clicked, this, [this] {
            pixelBurst(this);
            if (m_callbacks.onHarvest) m_callbacks.onHarvest();
        });
        trailing = button;
        break;
    }
    case ProjectCardTrailing::kpi: {
        auto* button = new KitButton(ButtonVariant::icon);
        button->setGlyph(kKpiGlyph);
        button->setForeground(t.accent);
        button->setObjectName(keys::projectCardKpi());
        button->setToolTip(plainToolTip(QStringLiteral("Sumar 1 al KPI")));
        connect(button, &QAbstractButton::clicked, this, [this] {
            if (m_callbacks.onKpi) m_callbacks.onKpi();
        });
        trailing = button;
        break;
    }
    case ProjectCardTrailing::stageChip: {
        QColor fill = t.panel, ink = t.inkMuted;
        // Stages other than harvested and dormant keep the neutral panel and muted ink.
        if (m_content.stage == ProjectStatus::harvested) fill = t.accentSoft, ink = t.accent;
        if (m_content.stage == ProjectStatus::dormant) fill = t.warnSoft, ink = t.warn;
        auto* label = plainLabel(projectStatusLabel(m_content.stage), TolvaType::pixel(ink, 12));
        label->setWordWrap(false);
        auto* chip = new PixelChip(fill, label);
        chip->setObjectName(keys::stageChip());
        trailing = chip;
        break;
    }
    case ProjectCardTrailing::percent: {
        // A percent of 40 reads "40 %"; the second percent sign has no digit after it, so arg
        // leaves it alone.
        auto* label = plainLabel(QStringLiteral("%1 %").arg(m_content.percent), TolvaType::figure(t.ink, 12, true));
        label->setWordWrap(false);
        label->setObjectName(keys::projectCardPercent());
        trailing = label;
        break;
    }
    }
    // The control was made without a parent; from here the slot owns it, until the next differing
    // content deletes it.
    trailing->setParent(m_trailingSlot);
    m_trailingSlot->layout()->addWidget(trailing);
    m_trailing = trailing;
    update();
}

void ProjectCard::paintEvent(QPaintEvent*) {
    const double shown = m_fade.value();
    if (shown <= 0) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The fade's value is used directly as opacity: halfway through, 0.5 paints the fill half
    // transparent.
    p.setOpacity(shown);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 16, 16);
    p.fillPath(path, TolvaTokens::of(this).panelHigh);
}

void ProjectCard::fadeTo(bool hovered) {
    m_fade.animateTo(hovered ? 1.0 : 0.0, 200);
}

void ProjectCard::enterEvent(QEnterEvent* e) {
    QWidget::enterEvent(e);
    // Must change before rebuild, which passes it to projectCardContent.
    m_hovered = true;
    fadeTo(true);
    rebuild();
    if (m_callbacks.onHover) m_callbacks.onHover(m_project);
}

void ProjectCard::leaveEvent(QEvent* e) {
    QWidget::leaveEvent(e);
    m_hovered = false;
    fadeTo(false);
    rebuild();
    if (m_callbacks.onHover) m_callbacks.onHover(std::nullopt);
}

void ProjectCard::mousePressEvent(QMouseEvent* e) {
    // Each press starts afresh, and only the left button arms the long press; the right button
    // gets its menu on release.
    m_longPressed = false;
    if (e->button() == Qt::LeftButton) m_hold->start();
    e->accept();
}

void ProjectCard::mouseReleaseEvent(QMouseEvent* e) {
    // Stopped first, so a click shorter than kLongPressMs cannot bring up the menu afterwards.
    m_hold->stop();
    if (e->button() == Qt::RightButton) {
        if (m_callbacks.onMenu) m_callbacks.onMenu(e->globalPosition().toPoint());
    } else if (e->button() == Qt::LeftButton && !m_longPressed && rect().contains(e->position().toPoint())) {
        // Released after 300 ms inside the card, this opens the project. Held for 700 ms, the
        // timer has fired at 500 and set m_longPressed, so nothing more happens. A release outside
        // the card opens nothing either.
        if (m_callbacks.onOpen) m_callbacks.onOpen();
    }
    m_longPressed = false;
    e->accept();
}

}  // namespace verdanel
