#pragma once

// The small widgets the task detail page is made of: glyph buttons, rows that react as a whole,
// the growing text fields and the label chips. Private to the page's files.

#include <QAbstractButton>
#include <QColor>
#include <QSyntaxHighlighter>
#include <QTextEdit>
#include <functional>
#include <optional>

#include "ui/kit/design_tokens.h"
#include "ui/kit/tolva_icons.h"
#include "ui/kit/tolva_type.h"
#include "ui/tasks/glyph_button.h"

class QHBoxLayout;
class QLabel;
class QVBoxLayout;

namespace verdanel {

// A row pressed as a whole: a hover highlight while it reacts, and a thin divider along its top
// when `divided`. Its labels and icons let the mouse through to it; its buttons keep their own.
class DetailRow : public QAbstractButton {
    Q_OBJECT
public:
    explicit DetailRow(QWidget* parent = nullptr);
    void setDivided(bool divided);
    void setReacts(bool reacts);
    bool reacts() const { return m_reacts; }
    // Lets the mouse through every child that is not a button (call after adding children).
    void passMouseThroughLabels();
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;

private:
    bool m_divided = false;
    bool m_reacts = true;
    bool m_hovered = false;
};

// Paints the hashtags of a text field in their label colours, semi-bold.
class HashtagHighlighter : public QSyntaxHighlighter {
public:
    explicit HashtagHighlighter(QTextDocument* document);
    void setBrightness(Brightness brightness);

protected:
    void highlightBlock(const QString& text) override;

private:
    Brightness m_brightness = Brightness::light;
};

// A borderless, unfilled plain-text field that grows with its text (at least `minLines` lines)
// and tells when it loses focus. Enter breaks the line.
//
// Laying a text out in the field costs about its length (a megabyte: seconds to a minute, every
// time the page shows), so a text longer than `longest` units or holding a word of more than a
// thousand (a pasted page from a shared list or an import, far past anything typed here) shows
// only its start, cut with "…", and is not edited here: the field is read-only and `text()` still
// answers the whole text it was given.
class DetailTextEdit : public QTextEdit {
    Q_OBJECT
public:
    DetailTextEdit(int minLines, qsizetype longest, QWidget* parent = nullptr);
    // The font, colour and line height (a multiple of the size); changes only what differs.
    void setStyle(const TextStyle& style, double lineHeight);
    void setPlaceholderColor(const QColor& color);
    // Replaces the text (and the undo history) without the user having typed it.
    void setText(const QString& text);
    // What the field holds: the text it was given while it shows that cut, else what it shows.
    QString text() const { return m_cut ? m_given : toPlainText(); }
    bool isCut() const { return m_cut; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

signals:
    void focusLost();

protected:
    void focusOutEvent(QFocusEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void fitHeight();
    void applyLineHeight();
    int m_minLines;
    qsizetype m_longest;
    QString m_given;     // the text given while it shows cut
    bool m_cut = false;
    double m_lineHeight = 20;
    double m_lineFactor = 1.0;
};

// A label of the task as a compact chip: "#label" in the label's colour at weight 600, with a
// delete cross when it may be removed.
class LabelChip : public QWidget {
    Q_OBJECT
public:
    LabelChip(const QString& label, bool removable, std::function<void()> onRemove, QWidget* parent = nullptr);
    QString label() const { return m_label; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString m_label;
};

}  // namespace verdanel
