#pragma once

#include "garden/island/animal_sprites.h"
#include "garden/island/diorama_art.h"
#include "garden/model/projection.h"
#include "garden/scene/framing.h"

#include <QPointF>
#include <QString>

#include <optional>

// What answers under the pointer on the island: bottles, animals at their live poses, and the
// silhouettes of trees and works; and the hover state the view keeps from it.
namespace verdanel::diorama {

class Scene;

// Where an animal is at one moment of the scene clock.
struct AnimalPose {
    double x = 0;
    double y = 0;        // the line the sprite's bottom row stands on, a rabbit's hop included
    double groundY = 0;  // the same without the hop; its rounding is the animal's depth
    double left = 0;     // whole art pixels: the sprite box's corner
    double top = 0;
    int spriteFrame = 0;
    bool facingRight = true;
    int width = 0;  // the sprite frame's columns and rows
    int height = 0;

    static AnimalPose of(const island::AnimalSpot& spot, bool animate, double t);
    // The sprite box widened by one art pixel on every side.
    bool contains(QPointF point) const;
};

struct Hit {
    enum Kind { plant, obra, animal, bottle };
    Kind kind = plant;
    GardenPlant plantValue;  // plant
    QString name;            // the work's or the animal's kind
    int index = -1;          // the animal spot or the bottle

    // What the frame painter outlines: none for a bottle.
    std::optional<QString> hoverKey() const;
    // What the hover label is built from.
    QString labelKey() const;
};

// Which kinds answer (a missing callback switches its kind off) and the animals' clock.
struct HitOptions {
    bool plants = false;
    bool obras = false;  // works and animals
    bool bottles = false;
    double t = 0;
    bool animate = false;
};

// The thing at a view position: a bottle within 7 x 6 art pixels, then the animals from the last,
// then the silhouettes in rings of 0, 1 and 2 pixels around the point.
std::optional<Hit> hitAt(QPointF position, const Frame& frame, const Scene& scene, const HitOptions& options);
// A silhouette key as a hit, when its kind answers and (for a plant) the layout places it.
std::optional<Hit> hitOf(const QString& key, const Scene& scene, const HitOptions& options);

// What the view remembers of the pointer.
struct HoverState {
    std::optional<QString> key;
    bool hovering = false;
    std::optional<QString> labelKey;
    QPointF position;
    friend bool operator==(const HoverState&, const HoverState&) = default;
};

// The hover after a pointer move over `hit`; none when nothing changes. While a label can follow
// the pointer every move is a change.
std::optional<HoverState> hoverAfterMove(const HoverState& now, const std::optional<Hit>& hit, QPointF position,
                                         bool hasLabel);
// The hover after the pointer leaves; none when nothing was set. The position stays.
std::optional<HoverState> hoverAfterLeave(const HoverState& now);
// Whether the hover label shows: a label key, and a hover key other than the selected plant
// (keys compared only when both exist, so a bottle's label shows with a selection too).
bool showsHoverLabel(const HoverState& hover, const std::optional<QString>& selectedId);

}  // namespace verdanel::diorama
