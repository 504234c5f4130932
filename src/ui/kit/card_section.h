#pragma once

#include <QAbstractButton>
#include <QList>
#include <QMargins>
#include <QString>
#include <QWidget>

#include "ui/kit/keyed_column.h"

namespace verdanel {

class TolvaCard;

// A 1 px line in `border`, 54 in from the left: what separates the rows of a card section.
class CardRowDivider : public QWidget {
    Q_OBJECT
public:
    explicit CardRowDivider(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;
};

// A titled card of a settings page: its section header inside `headerPadding` (an 8 px gap when
// untitled), then one flat card (radius 16) whose rows are reused by key, with a divider between
// each two.
class CardSection : public QWidget {
    Q_OBJECT
public:
    CardSection(const QString& title, QMargins headerPadding, QWidget* parent = nullptr);
    void setRows(const QList<KeyedColumn::Entry>& entries);
    KeyedColumn* rows() const { return m_rows; }
    TolvaCard* card() const { return m_card; }

private:
    KeyedColumn* m_rows;
    TolvaCard* m_card;
};

// The one row of a card that ends a page (signing out, deleting): its label centred, semibold, in
// `danger`, with the card's hover highlight.
class CardDangerRow : public QAbstractButton {
    Q_OBJECT
public:
    explicit CardDangerRow(const QString& label = {}, QWidget* parent = nullptr);
    QSize sizeHint() const override { return {200, 48}; }

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
};

}  // namespace verdanel
