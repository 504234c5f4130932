#pragma once

#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class QVBoxLayout;

namespace verdanel {

class AppController;
class KitListTile;

// A settings page over a list that only the server knows (devices, tokens, agents, webhooks): it
// loads when it is made and again on every reload, shows a spinner meanwhile, the failure, an
// empty state or one card per object in the server's order, and keeps its floating button in
// every state. Only the latest load decides what shows; a load that ends after the page closed
// touches nothing.
class RemoteList : public QWidget {
    Q_OBJECT
public:
    // Reads the server; given the page (its controller is in scope).
    using Load = std::function<QCoro::Task<QList<QJsonObject>>(QWidget* page)>;
    // The card of one object; `reload` lets its actions refresh the list.
    using ItemBuilder = std::function<QWidget*(QWidget* context, const QJsonObject& item, std::function<void()> reload)>;
    using ButtonBuilder = std::function<QWidget*(QWidget* context, std::function<void()> reload)>;

    enum class State { loading, failed, loaded };

    // `context` is the page's context from openPage (for its close or back button).
    RemoteList(QWidget* context, const QString& title, Load load, ItemBuilder itemBuilder, ButtonBuilder buttonBuilder,
               const QString& emptyText, QWidget* parent = nullptr);

    // Starts a new load and shows the spinner until it ends; returns at once. The first load starts
    // when the page first shows.
    void reload();
    State state() const { return m_state; }
    QString title() const { return m_title; }
    QWidget* floatingButton() const { return m_button; }

protected:
    void resizeEvent(QResizeEvent*) override;
    void showEvent(QShowEvent*) override;

private:
    QCoro::Task<> run(quint64 generation);
    void showBody(QWidget* body);
    void showSpinner();
    void placeButton();

    QString m_title;
    Load m_load;
    ItemBuilder m_itemBuilder;
    QString m_emptyText;
    quint64 m_generation = 0;
    bool m_started = false;
    State m_state = State::loading;
    QVBoxLayout* m_column;
    QPointer<QWidget> m_body;
    QPointer<QWidget> m_button;
};

// The controller of a page's context, or null.
AppController* controllerOf(const QWidget* context);

// The text of `key` when it is a non-empty string; nothing otherwise (no action then).
std::optional<QString> textOf(const QJsonObject& object, const QString& key);

// A remote list's card: `tile` on the card surface.
QWidget* remoteCard(QWidget* tile, const QString& key);

// An icon button for a card's trailing end.
QWidget* cardIconButton(char32_t glyph, const QString& tooltip, const QString& key, std::function<void()> onTap);

// Shows `text` in the window's snackbar.
void sayOn(QWidget* context, const QString& text);

}  // namespace verdanel
