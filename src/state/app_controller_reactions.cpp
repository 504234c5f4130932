// AppController: what happens after every change of the store. The engine is asked to push,
// reminders are rescheduled, new activity of shared lists becomes notifications, and the shells,
// achievements and finished island works that arrived with a pull are announced to the reward overlay.
#include "state/app_controller.h"

#include "data/local_store.h"
#include "data/wire/api_exception.h"
#include "records/clock.h"
#include "services/activity_notices.h"

#include <QDebug>
#include <QMetaObject>
#include <algorithm>
#include <exception>

namespace verdanel {

namespace {

const QString kSeenReadyObras = QStringLiteral("seen_ready_obras");

// Rewards and achievements stamped longer ago than this are remembered but never announced.
constexpr qint64 kAnnounceWindowSecs = 600;
// The island-work check never sleeps longer than this.
constexpr qint64 kLongestObraWaitMs = 6LL * 3600 * 1000;

// The reason that names a combined shell gain: the first of these present, else "hacer".
const QStringList kReasonPrecedence = {QStringLiteral("logro"),      QStringLiteral("cosecha"),
                                       QStringLiteral("orden"),      QStringLiteral("desatascar"),
                                       QStringLiteral("bienvenida"), QStringLiteral("habito")};

// Runs one step of the reaction; a failure is printed and the next step still runs.
template <typename F>
void tolerate(F&& step) {
    try {
        step();
    } catch (const std::exception& e) {
        qDebug().noquote() << QStringLiteral("error: ") + QString::fromLocal8Bit(e.what());
    } catch (...) {
        qDebug().noquote() << QStringLiteral("error: fallo desconocido");
    }
}

}  // namespace

void AppController::_onStoreChanged() {
    if (_disposed || !_store) return;
    _previewCandidates.reset();
    tolerate([&] {
        if (_phase == AppPhase::signedIn && _syncEngine && _store->pendingCount() > 0) _syncEngine->requestSync();
    });
    _scheduleReminders();
    tolerate([&] { _notifyActivity(); });
    tolerate([&] { _checkRewards(); });
    tolerate([&] { _checkAchievements(); });
    _checkCompletedObras();
    _notify();
}

// ---------------------------------------------------------------------------------------------
// reminders

void AppController::_scheduleReminders() {
    if (_disposed) return;
    // One rescheduling a second after the last of a burst of changes.
    _reminderTimer->start();
}

// ---------------------------------------------------------------------------------------------
// activity

void AppController::_notifyActivity() {
    if (_phase != AppPhase::signedIn || !_user || !_store || !_notifications) return;
    announceNewActivity(*_store, *_notifications, *_user, _todayIso());
}

QString AppController::describeActivity(const Activity& entry) {
    QString actor;
    if (_user && entry.actorId == _user->id) {
        actor = QStringLiteral("Tú");
    } else {
        const std::optional<Profile> p = profile(entry.actorId);
        actor = p ? p->displayName : QStringLiteral("Alguien");
    }
    return entry.describe(actor, [this](const QString& userId) -> QString {
        if (!_store) return _user && userId == _user->id ? QStringLiteral("ti") : QStringLiteral("alguien");
        return activityPersonName(*_store, userId, _userId());
    });
}

// ---------------------------------------------------------------------------------------------
// rewards, achievements and island works

bool AppController::_sessionPulled() const {
    // Rewards and achievements only ever arrive in pulls. Until the session's first pull is applied the
    // store holds nothing to measure against (emptied by a sign-out or by another account, or touched
    // locally meanwhile): a snapshot of it would announce everything that pull brings back.
    return _phase == AppPhase::signedIn && _store && _syncEngine && _syncEngine->lastSync();
}

void AppController::_checkRewards() {
    if (!_sessionPulled()) return;
    const QList<Reward> rewards = _store->rewards();
    const std::optional<QSet<QString>> previous = std::exchange(_seenRewards, QSet<QString>());
    for (const Reward& r : rewards) _seenRewards->insert(r.id);

    // The first check only takes the snapshot; shells switched off still mark what arrived as seen.
    if (!previous || !shellsEnabled()) return;

    const QDateTime cutoff = _clock.nowUtc().addSecs(-kAnnounceWindowSecs);
    int amount = 0;
    QSet<QString> reasons;
    for (const Reward& r : rewards) {
        if (previous->contains(r.id) || r.amount <= 0 || !r.at.isValid() || r.at <= cutoff) continue;
        amount += r.amount;
        reasons.insert(r.reason);
    }
    if (reasons.isEmpty()) return;

    ShellGain gain{amount, QStringLiteral("hacer")};
    for (const QString& reason : kReasonPrecedence)
        if (reasons.contains(reason)) {
            gain.reason = reason;
            break;
        }
    QMetaObject::invokeMethod(
        this, [this, gain] { emit shellGains(gain); }, Qt::QueuedConnection);
}

void AppController::_checkAchievements() {
    if (!_sessionPulled()) return;
    const QList<Achievement> achievements = _store->achievements();
    const std::optional<QSet<QString>> previous = std::exchange(_seenAchievements, QSet<QString>());
    for (const Achievement& a : achievements) _seenAchievements->insert(a.code);
    if (!previous) return;

    const QDateTime cutoff = _clock.nowUtc().addSecs(-kAnnounceWindowSecs);
    for (const Achievement& a : achievements) {
        if (previous->contains(a.code) || !a.unlockedAt.isValid() || a.unlockedAt <= cutoff) continue;
        const QString code = a.code;
        QMetaObject::invokeMethod(
            this, [this, code] { emit achievementGains(code); }, Qt::QueuedConnection);
    }
}

void AppController::_checkCompletedObras() {
    // Also run by its own timer: nothing may escape into the event loop.
    tolerate([&] {
        if (_phase != AppPhase::signedIn || !_store) return;
        _obraTimer->stop();

        const QDateTime now = _clock.nowUtc();
        QStringList announced;
        for (const QString& key : _store->meta(kSeenReadyObras).value_or(QString()).split(QLatin1Char(',')))
            if (!key.isEmpty()) announced << key;

        QList<ObraReady> ready;
        std::optional<QDateTime> next;
        for (const GardenItem& item : _store->gardenItems()) {
            if (item.kind == QLatin1String("expedicion")) continue;
            const QJsonValue readyAt = item.data.value(QLatin1String("ready_at"));
            if (!readyAt.isString()) continue;
            const std::optional<QDateTime> at = parseIsoInstant(readyAt.toString());
            if (!at || !at->isValid()) continue;
            if (now >= *at) {
                const QString key = item.kind + QLatin1Char(':') + QString::number(item.level);
                if (announced.contains(key)) continue;
                announced << key;
                ready << ObraReady{item.kind, item.level};
            } else if (!next || *at < *next) {
                next = *at;
            }
        }

        if (!ready.isEmpty()) {
            _store->setMeta(kSeenReadyObras, announced.join(QLatin1Char(',')));
            for (const ObraReady& work : ready)
                QMetaObject::invokeMethod(
                    this, [this, work] { emit obraReadyGains(work); }, Qt::QueuedConnection);
        }

        if (next && _api) {
            const qint64 wait = std::min(now.msecsTo(*next) + 1000, kLongestObraWaitMs);
            _obraTimer->start(int(wait));
        }
    });
}

}  // namespace verdanel
