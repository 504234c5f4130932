#include "core/stable_hash.h"

namespace verdanel {

qint64 stableHash(const QString& text) {
    quint32 h = 2166136261u;
    for (const QChar unit : text) {
        h = (h ^ unit.unicode()) * 16777619u;  // modulo 2^32 by unsigned wrap-around
        h &= 0x7FFFFFFFu;
    }
    return h;
}

}  // namespace verdanel
