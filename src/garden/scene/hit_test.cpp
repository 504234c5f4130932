/*
 * Turns a pointer position over the island into the thing under it, and that into the view's hover
 * state. hitAt converts the position to art pixels and tries bottles, then animals, then
 * silhouettes; the first to answer wins. An animal's place is computed from its spot and the clock
 * by AnimalPose::of, so a hit agrees with what is drawn when both use the same t and animate. The
 * hover functions modify nothing: they return the next state, or none when the caller can keep the
 * one it has.
 */
#include "garden/scene/hit_test.h"

#include "garden/island/conventions.h"
#include "garden/scene/scene.h"

#include <cmath>
#include <cstdlib>

namespace verdanel::diorama {

using island::AnimalSpot;
using island::iround;

namespace {

struct Pace {
    double speed;
    // Frame 1 shows while |cos a| is below this, near the two ends of the swing; 0 can't be met,
    // so that kind stays on frame 0.
    double threshold;
};

Pace paceOf(const QString& kind) {
    if (kind == u"gato") return {0.14, 0.65};
    if (kind == u"ovejas") return {0.18, 0.48};
    if (kind == u"patos") return {0.2, 0};
    if (kind == u"caballo") return {0.28, 0.3};
    if (kind == u"cabras") return {0.34, 0.32};
    if (kind == u"conejos") return {0.36, 0.4};
    return {0.32, 0.38};
}

}  // namespace

AnimalPose AnimalPose::of(const AnimalSpot& spot, bool animate, double t) {
    const Pace pace = paceOf(spot.kind);
    // Without animation the clock drops out and the angle is the phase alone, so the animal stands
    // still at its own point of the path.
    const double a = pace.speed * (animate ? t : 0) + spot.phase;
    AnimalPose p;
    if (!spot.orbit) {
        p.x = spot.x + spot.radius * std::sin(a);
        p.groundY = spot.y + 2 * std::sin(a / 2);
        // The sign of the sideways speed: x follows sin a, so it grows while cos a is positive. On
        // an orbit x follows cos a, hence the test on sin a there.
        p.facingRight = std::cos(a) > 0;
        p.spriteFrame = std::abs(std::cos(a)) < pace.threshold ? 1 : 0;
        p.y = p.groundY;
        // Art y grows downwards, so the hop is subtracted; groundY keeps the height without it.
        if (spot.kind == u"conejos" && animate && p.spriteFrame == 0)
            p.y = p.groundY - iround(2 * std::abs(std::sin(7 * t + spot.phase)));
    } else {
        p.x = spot.x + spot.radius * std::cos(a);
        p.y = p.groundY = spot.y + 0.45 * spot.radius * std::sin(a);
        p.facingRight = std::sin(a) < 0;
        p.spriteFrame = 0;
    }
    if (const island::AnimalSprite* sprite = island::animalSprite(spot.kind)) {
        const QStringList& rows = sprite->frames[size_t(p.spriteFrame)];
        p.height = int(rows.size());
        p.width = rows.isEmpty() ? 0 : int(rows.first().size());
    }
    p.left = std::floor(p.x - p.width / 2.0);
    // The + 1 puts the bottom row on y itself: with y = 50 and 8 rows, top is 43 and the rows
    // cover 43 to 50.
    p.top = std::floor(p.y - p.height + 1);
    return p;
}

bool AnimalPose::contains(QPointF point) const {
    return left - 1 <= point.x() && point.x() < left + width + 1 && top - 1 <= point.y() && point.y() < top + height + 1;
}

std::optional<QString> Hit::hoverKey() const {
    switch (kind) {
    case plant: return plantValue.id;
    case obra: return QStringLiteral("obra:") + name;
    // The index tells two animals of one kind apart, while labelKey uses the kind, so both give
    // the same label.
    case animal: return QStringLiteral("animal:") + QString::number(index);
    case bottle: return std::nullopt;
    }
    return std::nullopt;
}

QString Hit::labelKey() const {
    switch (kind) {
    case plant: return plantValue.id;
    case obra: return QStringLiteral("obra:") + name;
    case animal: return QStringLiteral("animal:") + name;
    case bottle: return QStringLiteral("botella");
    }
    return {};
}

std::optional<Hit> hitOf(const QString& key, const Scene& scene, const HitOptions& options) {
    if (key.startsWith(u"obra:")) {
        if (!options.obras) return std::nullopt;
        // The work isn't looked up in the scene: the text after the 5 characters of the prefix
        // becomes the name as it is.
        return Hit{Hit::obra, {}, key.mid(5), -1};
    }
    if (!options.plants) return std::nullopt;
    if (const island::DioramaPlant* placed = scene.layout().plantOf(key)) return Hit{Hit::plant, placed->plant, {}, -1};
    return std::nullopt;
}

std::optional<Hit> hitAt(QPointF position, const Frame& frame, const Scene& scene, const HitOptions& options) {
    if (frame.empty()) return std::nullopt;
    const QPointF a = frame.toArt(position);
    if (options.bottles) {
        const auto& bottles = scene.layout().bottles;
        for (int i = 0; i < int(bottles.size()); ++i)
            if (std::abs(a.x() - bottles[size_t(i)].x()) <= 7 && std::abs(a.y() - bottles[size_t(i)].y()) <= 6)
                return Hit{Hit::bottle, {}, {}, i};
    }
    const island::DioramaArt& art = scene.art();
    if (options.obras) {
        for (int i = int(art.animals.size()) - 1; i >= 0; --i) {
            const AnimalSpot& spot = art.animals[size_t(i)];
            if (AnimalPose::of(spot, options.animate, options.t).contains(a))
                return Hit{Hit::animal, {}, spot.kind, i};
        }
    }
    if (!options.plants && !options.obras) return std::nullopt;
    // Floor, not truncation: -0.5 belongs to pixel -1, and a plain cast would give 0.
    const int fx = int(std::floor(a.x())), fy = int(std::floor(a.y()));
    for (int r = 0; r <= 2; ++r) {
        for (int dy = -r; dy <= r; ++dy) {
            for (int dx = -r; dx <= r; ++dx) {
                // Keeps the border of the square only, so the rings hold 1, 8 and 16 pixels and a
                // nearer silhouette beats a farther one whatever their order in the art.
                if (std::max(std::abs(dx), std::abs(dy)) != r) continue;
                const int x = fx + dx, y = fy + dy;
                for (const auto& [key, s] : art.silhouettes) {
                    const int c = x - s.x, row = y - s.y;
                    if (c < 0 || row < 0 || c >= s.w || row >= s.h) continue;
                    if (s.mask[size_t(row) * size_t(s.w) + size_t(c)] != 1) continue;
                    // A silhouette whose kind is switched off, or whose plant isn't placed,
                    // doesn't block the search; the next one may still answer.
                    if (std::optional<Hit> hit = hitOf(key, scene, options)) return hit;
                }
            }
        }
    }
    return std::nullopt;
}

std::optional<HoverState> hoverAfterMove(const HoverState& now, const std::optional<Hit>& hit, QPointF position,
                                         bool hasLabel) {
    HoverState next = now;
    next.key = hit ? hit->hoverKey() : std::nullopt;
    next.hovering = hit.has_value();
    next.labelKey = hit ? std::optional<QString>(hit->labelKey()) : std::nullopt;
    const bool follow = next.labelKey && hasLabel && position != now.position;
    // The new position is stored only with a returned state, so without a label it lags behind the
    // pointer while the same thing stays under it.
    if (next.key == now.key && next.hovering == now.hovering && next.labelKey == now.labelKey && !follow)
        return std::nullopt;
    next.position = position;
    return next;
}

std::optional<HoverState> hoverAfterLeave(const HoverState& now) {
    if (!now.key && !now.hovering && !now.labelKey) return std::nullopt;
    return HoverState{std::nullopt, false, std::nullopt, now.position};
}

bool showsHoverLabel(const HoverState& hover, const std::optional<QString>& selectedId) {
    if (!hover.labelKey) return false;
    return !(hover.key && selectedId && *hover.key == *selectedId);
}

}  // namespace verdanel::diorama
