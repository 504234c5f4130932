#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>

#include "ui/kit/overlay_host.h"
#include "ui/kit/tolva_icons.h"

namespace verdanel {

// The emoji chooser of the application, over the Spanish emoji table generated at build time
// from the system's Unicode data.

// One entry of the category bar: index 0 is the suggestions, 1 to 8 the table's categories.
struct EmojiCategory {
    IconGlyph glyph;
    QString label;
};
const QList<EmojiCategory>& emojiCategoryBar();

// The suggestions shown when the caller gives none (24).
const QStringList& defaultEmojiSuggestions();

// Lower case with the Spanish accents, diaeresis, ñ and ç folded to plain letters.
QString foldEmojiText(const QString& text);

struct EmojiEntry {
    QString emoji;
    QString name;  // Spanish spoken name and keywords joined by " | "
};

// The emoji table, read once per run the first time it is needed: the emojis of each category
// (1 to 8) and the search index of (emoji, folded name) over all of them in table order.
class EmojiData {
public:
    static const EmojiData& instance();
    const QList<EmojiEntry>& category(int index) const;  // empty outside 1..8
    const QList<std::pair<QString, QString>>& searchIndex() const { return m_index; }

private:
    EmojiData();
    QList<QList<EmojiEntry>> m_categories;
    QList<std::pair<QString, QString>> m_index;
};

// What the dialog lists: with a non-blank query, every emoji whose folded name holds each word of
// it; otherwise the suggestions (category 0) or the chosen category's emojis.
QStringList visibleEmojis(const QString& query, int category, const QStringList& suggestions);

// The painted grid of emojis: square cells at most 46 wide, 2 apart, padding 12 left, right and
// bottom; the current emoji's cell on `accentSoft`. Only the cells in view are painted.
class EmojiGrid : public QWidget {
    Q_OBJECT
public:
    explicit EmojiGrid(QWidget* parent = nullptr);
    void setEmojis(const QStringList& emojis);
    void setCurrent(const QString& current);
    const QStringList& emojis() const { return m_emojis; }

    int columnCount() const;
    double cellSide() const;
    // The box of cell `index` in the grid's coordinates.
    QRectF cellRect(int index) const;
    // The index of the cell under `pos`, or -1.
    int emojiAt(const QPointF& pos) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

signals:
    void picked(const QString& emoji);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void leaveEvent(QEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;

private:
    int columnsFor(int width) const;
    QStringList m_emojis;
    QString m_current;
    int m_pressed = -1;
    int m_hovered = -1;
};

// Opens the emoji dialog on `context`'s window. `done` gets the clicked emoji, "" for
// "Sin emoji", or nothing when the dialog is closed or dismissed.
Route* pickEmoji(QWidget* context, const std::optional<QString>& current,
                 std::function<void(std::optional<QString>)> done,
                 const std::optional<QStringList>& suggested = std::nullopt);

}  // namespace verdanel
