// The works dispatcher: which works and scaffolds an island shows, where, and which pixels each
// work key finally owns (the hover outlines and taps of the scene are built from that).

#include "garden/island/diorama_world.h"
#include "garden/island/painter.h"

#include <cmath>

namespace verdanel::island {

namespace {

// A model point turned about the vertical axis (lines are added as given, so the painters that
// turn an object turn its lines' ends themselves).
Vec3 turn(Vec3 p, double yaw) {
    const double c = std::cos(yaw), s = std::sin(yaw);
    return {p.x * c - p.z * s, p.y, p.x * s + p.z * c};
}

}  // namespace

Ramp Painter::keys(std::initializer_list<const char*> names) {
    Ramp out;
    out.reserve(names.size());
    for (const char* name : names) out.push_back(k(QString::fromLatin1(name)));
    return out;
}

bool Painter::winter() const { return world && world->season == Season::winter; }

void Painter::_obras() {
    const DioramaLayout& L = *layout;
    const DioramaWorld& W = *world;
    // 1. The house always stands.
    if (const QPoint* a = L.anchors.find(QStringLiteral("casa"))) {
        const QPoint at = *a;
        _track(QStringLiteral("obra:casa"), [&] { _house(at.x(), at.y(), W.level(QStringLiteral("casa")), W.christmas); });
    }
    // 2. The pier always stands, with the rowboat moored along it, both under the pier's key.
    if (const QPoint* a = L.anchors.find(QStringLiteral("muelle"))) {
        const QPoint at = *a;
        _track(QStringLiteral("obra:muelle"), [&] {
            const int level = W.level(QStringLiteral("muelle"));
            const double theta = L.pierYaw;
            _pier(at.x(), at.y(), level, theta);
            const double P = _pierLength(level);
            const Obj frame(*this, at.x(), at.y());
            const QPointF b = frame.proj(turn({12, 0, -0.62 * P}, theta));
            const QPointF t = frame.proj(turn({5, 3, -0.62 * P}, theta));
            _rowboat(iround(b.x()), iround(b.y()), QPoint(iround(t.x()), iround(t.y())), theta - 1.5707963267948966);
        });
    }
    // 3. The other works once built, in this order (the sailboat not while it is away).
    static const char* const kWorks[] = {"huerto", "colmenas", "farolillos", "velero", "molino", "faro", "terraza"};
    for (const char* name : kWorks) {
        const QString kind = QString::fromLatin1(name);
        if (W.level(kind) < 1) continue;
        if (kind == u"velero" && W.expeditionAway) continue;
        if (kind == u"farolillos") {
            _track(QStringLiteral("obra:farolillos"), [&] { _lanterns(L); });
            continue;
        }
        const QPoint* a = L.anchors.find(kind);
        if (!a) continue;
        const int x = a->x(), y = a->y();
        _track(QStringLiteral("obra:") + kind, [&] {
            if (kind == u"huerto") _veggies(x, y);
            else if (kind == u"colmenas") _hives(x, y);
            else if (kind == u"velero") _sailboat(x, y);
            else if (kind == u"molino") _mill(x, y);
            else if (kind == u"faro") _lighthouse(x, y);
            else _terrace(x, y);
        });
    }
    // 4. Scaffolds, in list order; the lanterns' stands on the path, halfway along it.
    for (const Andamio& a : W.andamios) {
        if (a.phase <= 0) continue;
        std::optional<QPoint> at;
        if (a.kind == u"farolillos") {
            const std::vector<QPoint> path = L.path();
            if (path.size() > 5) at = path[5];
        } else if (const QPoint* p = L.anchors.find(a.kind)) {
            at = *p;
        }
        if (!at) continue;
        _track(QStringLiteral("obra:") + a.kind, [&] { _scaffold(L, at->x(), at->y(), a.kind, a.level, a.phase); });
    }
    // 5. The season's decorations, which claim nothing.
    _adornos(L, W.adornos);
}

void Painter::_track(const QString& key, const std::function<void()>& registerEntries) {
    const size_t first = queue.size();
    registerEntries();
    boxes.tryInsert(key, Box{width, height, -1, -1});
    for (size_t i = first; i < queue.size(); ++i) {
        queue[i].action = [this, key, entry = std::move(queue[i].action)] {
            capture.emplace();
            entry();
            const OrderedMap<int, uint8_t> log = std::move(*capture);
            capture.reset();
            ownCaptured(key, log);
        };
    }
}

void Painter::ownCaptured(const QString& key, const OrderedMap<int, uint8_t>& log) {
    if (log.isEmpty()) return;
    const size_t n = static_cast<size_t>(width) * static_cast<size_t>(height);
    if (owner_.empty()) {
        owner_.assign(n, -1);
        ownerKey_.assign(n, 0);
    }
    const int slot = ownerSlot(key);
    Box& box = boxes[key];
    for (const auto& [p, old] : log) {
        const uint8_t now = art.indices[static_cast<size_t>(p)];
        if (now == old) continue;  // drawn over and set back: the previous owner stays
        if (darker[old] == now) {
            owner_[static_cast<size_t>(p)] = -1;  // only shaded, as by a shadow
            continue;
        }
        owner_[static_cast<size_t>(p)] = slot;
        ownerKey_[static_cast<size_t>(p)] = now;
        const int x = p % width, y = p / width;
        box[0] = std::min(box[0], x);
        box[1] = std::min(box[1], y);
        box[2] = std::max(box[2], x + 1);
        box[3] = std::max(box[3], y + 1);
    }
}

void Painter::_scaffold(const DioramaLayout& layout, int x, int y, const QString& kind, int level, int phase) {
    if (phase <= 0) return;
    const bool house = kind == u"casa";
    // The house's level-3 step is its annex, built on the left; every other house step rebuilds the
    // whole house, so its frame is as large as the house.
    const bool annex = house && level == 3;
    int dx = 0, dy = 0, offset = 9;
    double a = 8, b = 6, yaw = 0;
    if (annex) {
        dx = -25;
        offset = 8;
        a = 6;
        b = 5.5;
    } else if (house) {
        offset = 8;
        a = 17;
        b = 11;
    } else if (kind == u"muelle") {
        dy = -4;
        offset = 51;
        yaw = layout.pierYaw;
    }
    const double H = phase < 2 ? 4 : (house && !annex ? 15 : 13);
    enqueue(y + offset, [this, x = x + dx, y = y + dy, house, annex, a, b, yaw, H, phase] {
        Obj obj(*this, x, y);
        obj.yaw = yaw;
        const Ramp poles = keys({"w1", "w2", "w3"});
        const std::pair<double, double> corners[] = {{-a, -b}, {a, -b}, {a, b}, {-a, b}};
        for (const auto& [cx, cz] : corners) {
            obj.box(poles, cx - 0.5, cx + 0.5, 0, H, cz - 0.5, cz + 0.5);
        }
        const auto line = [&](Vec3 from, Vec3 to, int colour) { obj.lines.push_back({turn(from, yaw), turn(to, yaw), colour}); };
        const int sa3 = k(QStringLiteral("sa3")), w1 = k(QStringLiteral("w1")), w2 = k(QStringLiteral("w2"));
        line({-a, 2.2, -b}, {a, 2.2, -b}, sa3);
        line({a, 2.2, -b}, {a, 2.2, b}, sa3);
        if (phase >= 2) {
            for (double h : {6.0, 12.0}) {
                line({-a, h, -b}, {a, h, -b}, w2);
                line({a, h, -b}, {a, h, b}, w1);
            }
            line({-a, 0, -b}, {a, 12, -b}, w1);
        }
        if (phase >= 3) {
            const Ramp planks = keys({"w2", "w3", "w4"});
            if (!house || annex) {
                obj.box(planks, -a + 1, a - 1, 0, phase == 3 ? 5 : 10, -b + 1, b - 1);
            } else {
                obj.box(planks, -a, a, 6, 7, -b - 0.8, -b + 0.8);
            }
        }
        if (phase >= 4 && !house) obj.box(keys({"st1", "st2", "st3"}), a + 2, a + 6, 0, 3, -2, 2);
        obj.draw(k(QStringLiteral("w0")));
    });
}

}  // namespace verdanel::island
