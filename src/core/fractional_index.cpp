#include "core/fractional_index.h"

#include <algorithm>

namespace verdanel {
namespace {

constexpr QLatin1StringView kDigits("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
constexpr int kBase = 62;

int digitValue(QChar c) {
    const ushort u = c.unicode();
    if (u >= '0' && u <= '9') return u - '0';
    if (u >= 'A' && u <= 'Z') return u - 'A' + 10;
    if (u >= 'a' && u <= 'z') return u - 'a' + 36;
    return -1;
}

QChar digitChar(int value) { return QChar(kDigits.at(value)); }

bool endsInZero(const QString& s) { return s.endsWith(QLatin1Char('0')); }

std::string utf8(const QString& s) { return s.toStdString(); }

}  // namespace

QString keyBetween(const std::optional<QString>& a, const std::optional<QString>& b) {
    const QString lower = a.value_or(QString());
    if (b && !(lower < *b)) {
        throw std::invalid_argument(utf8(QStringLiteral("keyBetween: «") + lower +
                                         QStringLiteral("» debe ser menor que «") + *b + QStringLiteral("»")));
    }
    return _midpoint(lower, b);
}

QString _midpoint(const QString& a, const std::optional<QString>& b) {
    if (endsInZero(a) || (b && endsInZero(*b))) {
        throw std::invalid_argument(utf8(QStringLiteral("Clave no válida (termina en 0)")));
    }
    // Written as a loop over views of what is left of a and b, so that a long key costs its length
    // once (and not once per character, as copying the rest at every character would).
    QString out;
    QStringView restA(a);
    std::optional<QStringView> restB;
    if (b) restB = QStringView(*b);
    for (;;) {
        if (restB) {
            // Common prefix, reading a beyond its end as "0". b cannot run out first: a < b and b
            // does not end in "0".
            qsizetype n = 0;
            while (n < restB->size() && (n < restA.size() ? restA.at(n) : QLatin1Char('0')) == restB->at(n)) ++n;
            if (n > 0) {
                out += restB->left(n);
                restA = n < restA.size() ? restA.mid(n) : QStringView();
                restB = restB->mid(n);
                continue;
            }
        }
        // Characters outside the digits (never passed by callers) read as "0" so nothing overruns.
        const int da = restA.isEmpty() ? 0 : std::max(0, digitValue(restA.at(0)));
        const int db = !restB ? kBase : restB->isEmpty() ? 0 : std::max(0, digitValue(restB->at(0)));
        if (db - da > 1) return out + digitChar((da + db + 1) / 2);
        if (restB && restB->size() > 1) return out + restB->at(0);
        out += digitChar(da);
        restA = restA.isEmpty() ? QStringView() : restA.mid(1);
        restB.reset();
    }
}

bool isValidKey(const QString& s) {
    if (s.isEmpty() || endsInZero(s)) return false;
    for (const QChar c : s) {
        if (digitValue(c) < 0) return false;
    }
    return true;
}

QStringList spreadKeys(int n) {
    QStringList keys;
    if (n <= 0) return keys;
    keys.reserve(n);
    QString previous;
    for (int i = 0; i < n; ++i) {
        previous = _midpoint(previous, std::nullopt);
        keys.append(previous);
    }
    return keys;
}

}  // namespace verdanel
