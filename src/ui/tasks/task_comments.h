#pragma once

// The conversation and the activity of one task on its detail page: the comments card, the
// composer under the page and the folded history row. The rows are computed by pure functions;
// the widgets only show them.

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include "records/account.h"
#include "records/activity.h"

class QLabel;
class QPlainTextEdit;

namespace verdanel {

class SendButton;
class KeyedColumn;

// One comment as shown.
struct CommentRowModel {
    QString id;
    QString author;   // "Tú", the author's name, or "Alguien"
    Profile avatar;   // a placeholder "?" profile for an author without a stored profile
    QString header;   // author · when
    QString body;
    bool deletable = false;  // one's own, or anyone's for the owner of the list
};
QList<CommentRowModel> commentRows(const QList<Comment>& comments, const QString& userId,
                                   const std::optional<Profile>& me, const QHash<QString, Profile>& profiles,
                                   bool owner, const QDateTime& now);

// One line of the history.
struct HistoryLine {
    QString id;
    QString sentence;
    QString ago;
};
// "Historial (N)".
QString historyTitle(int count);

// The card of comments, oldest first. `onDelete` gets the id of a comment whose removal was asked.
class CommentsCard : public QWidget {
    Q_OBJECT
public:
    explicit CommentsCard(std::function<void(const QString& id)> onDelete, QWidget* parent = nullptr);
    void setRows(const QList<CommentRowModel>& rows);

private:
    std::function<void(const QString&)> m_onDelete;
    KeyedColumn* m_rows;
};

// The composer fixed under the page: a field of 1 to 5 lines and the send button, whose icon
// follows whether the trimmed text is empty. Enter sends (Shift+Enter breaks the line); sending
// hands the text over and clears the field, blanks too.
class CommentComposer : public QWidget {
    Q_OBJECT
public:
    explicit CommentComposer(std::function<void(const QString&)> onSend, QWidget* parent = nullptr);
    void restyle();
    QPlainTextEdit* field() const { return m_field; }

protected:
    void paintEvent(QPaintEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void send();
    void follow();
    std::function<void(const QString&)> m_onSend;
    QPlainTextEdit* m_field;
    SendButton* m_send;
};

// The history row: nothing without entries; else folded "Historial (N)" that opens into one
// line per entry, newest first.
class HistoryTile : public QWidget {
    Q_OBJECT
public:
    explicit HistoryTile(QWidget* parent = nullptr);
    void setLines(const QList<HistoryLine>& lines);
    bool expanded() const { return m_expanded; }

private:
    void relayout();
    QList<HistoryLine> m_lines;
    bool m_expanded = false;
    QWidget* m_header;
    QLabel* m_title;
    QWidget* m_chevron;
    KeyedColumn* m_entries;
};

}  // namespace verdanel
