#pragma once

#include <QHash>

#include <QList>
#include <QRectF>
#include <QString>
#include <QImage>
#include <QPainterPath>
#include <QTextLayout>
#include <memory>

#include "ui/tasks/task_tile_model.h"

class QPainter;

namespace verdanel {

// Where every part of a task row goes at a given width, and the painter that draws it. The
// row's keyed parts are exposed as regions, which the tile uses for hover, tooltips and clicks.

struct TileRegion {
    QString key;
    QRectF rect;
    QString tooltip;
};

// A laid-out text: its layout (drawn at `origin`) and how much of the source it shows.
struct LaidText {
    std::shared_ptr<QTextLayout> layout;
    QPointF origin;
    QSizeF size;
};

struct PlacedMeta {
    int index = 0;     // into the model's meta items
    QRectF rect;       // the whole item (the chip's box for chips)
    QRectF iconRect;   // empty without an icon or glyph
    QRectF textRect;   // empty without a text
};

struct PlacedStep {
    int index = 0;
    QRectF rect;
    QRectF checkRect;
    LaidText title;
    QRectF dueRect;
};

struct TileLayout {
    double width = 0;
    double height = 0;   // outer spacing included
    QRectF card;         // the decorated box (row and inline steps)
    QRectF row;          // the row without its steps
    QRectF check;
    LaidText title;
    QList<PlacedMeta> meta;
    QRectF myDay, avatar, star, trash;
    QRectF stepsBlock;   // the steps with their rule; empty when folded
    QList<PlacedStep> steps;
    QRectF composer;     // where the step field goes
    QRectF addStep;
    QList<TileRegion> regions;

    // The region of `key`, empty when there is none.
    QRectF regionRect(const QString& key) const;
    // The topmost region under `pos` (the last one laid out there), or null.
    const TileRegion* regionAt(const QPointF& pos) const;
};

TileLayout layoutTaskTile(const TaskTileModel& model, double width, Brightness brightness);

// What the tile overlays on the painting.
struct TilePaintState {
    double checkProgress = -1;  // < 0: the model's done state
    QString hoveredRegion;      // the trash turns `danger` under the pointer
    double swipeOffset = 0;     // the row's horizontal shift while swiped
    std::optional<QImage> avatarPicture;
    // Colours on their way to the model's (the 120 ms change of hover and selection).
    std::optional<QColor> background, border;
    QString fadedStep;  // the step being dragged, drawn at 35 %
    // The steps' fills on their way to the selection's (the 200 ms change), by step id.
    QHash<QString, QColor> stepFills;
};

void paintTaskTile(QPainter& p, const TaskTileModel& model, const TileLayout& layout, const TolvaTokens& tokens,
                   Brightness brightness, const TilePaintState& state = {});

// The row's fill and border colours in a theme.
QColor tileBackground(const TaskTileModel& model, const TolvaTokens& tokens);
QColor tileBorder(const TaskTileModel& model, const TolvaTokens& tokens);

// The row's decorated shape (radius 16 where the model rounds it).
QPainterPath tileShape(const QRectF& rect, bool roundTop, bool roundBottom);

}  // namespace verdanel
