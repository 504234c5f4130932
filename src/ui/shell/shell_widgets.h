#pragma once

#include <QLabel>
#include <QWidget>
#include <optional>

#include "ui/kit/kit_button.h"
#include "ui/kit/tolva_icons.h"
#include "ui/shell/connect_model.h"

class QLineEdit;
class QScrollArea;

namespace verdanel {

class KeyedColumn;
class SmallSpinner;

// Small building blocks of the shell's screens.

// A box as wide as its room allows, up to `maxWidth`, whose height follows its content.
class ContentBox : public QWidget {
    Q_OBJECT
public:
    explicit ContentBox(int maxWidth, QWidget* parent = nullptr);
    QSize sizeHint() const override;

private:
    int m_maxWidth;
};

// A page's scrolling body: a column of keyed rows at most `maxWidth` wide, centred inside
// `margins`, over the page's own background. `column` receives the rows' column.
QScrollArea* centredScrollingColumn(int maxWidth, QMargins margins, KeyedColumn*& column);

// The logo, the wordmark "Verdanel" and a tagline, centred.
class LogoBlock : public QWidget {
    Q_OBJECT
public:
    explicit LogoBlock(QWidget* parent = nullptr);
    void setTagline(const QString& text);
    QString tagline() const;

private:
    QLabel* m_tagline;
};

// A kit button with the extras of the shell: a busy form (a 20 px spinner instead of the label,
// disabled), a leading glyph or letter of its own size, `ink` as foreground, and a small faint
// form (12 px text in `inkFaint`).
class ShellButton : public KitButton {
    Q_OBJECT
public:
    explicit ShellButton(ButtonVariant variant, const QString& text = {}, QWidget* parent = nullptr);

    void setBusy(bool busy);
    bool isBusy() const { return m_busy; }
    void setLeadingGlyph(IconGlyph glyph, double size);
    void setLetter(const QString& letter, const QColor& color, double size);
    void setInkForeground(bool ink);
    void setSmallFaint(bool on);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    ButtonLook shellLook() const;
    double leadingSize() const;

    SmallSpinner* m_spinner;
    bool m_busy = false;
    std::optional<IconGlyph> m_glyph;
    QString m_letter;
    QColor m_letterColor;
    double m_leadingSize = 0;
    bool m_ink = false;
    bool m_smallFaint = false;
};

// A single-line field with its caption above and, below it, an error (in `danger`, at most
// `maxLines` lines) or a note.
class TextField : public QWidget {
    Q_OBJECT
public:
    explicit TextField(const QString& caption, QWidget* parent = nullptr);
    QLineEdit* lineEdit() const { return m_edit; }
    void setError(const std::optional<QString>& error, int maxLines = 0);
    void setNote(const QString& note);
    // What shows under the field (the error, else the note), empty when nothing.
    QString below() const;

private:
    QLineEdit* m_edit;
    QLabel* m_below;
    QString m_note;
};

// A failure line in `danger`.
class ErrorLine : public QLabel {
    Q_OBJECT
public:
    explicit ErrorLine(QWidget* parent = nullptr);
};

// The invitation card: the list's emoji (or the list glyph in a box) and the invitation text.
class InviteCard : public QWidget {
    Q_OBJECT
public:
    explicit InviteCard(QWidget* parent = nullptr);
    void setCard(const InvitePreviewCard& card);
    QString text() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QLabel* m_emoji;
    QWidget* m_box;
    QLabel* m_text;
};

// A divider, the word "o", a divider.
class OrSeparator : public QWidget {
    Q_OBJECT
public:
    explicit OrSeparator(QWidget* parent = nullptr);
};

}  // namespace verdanel
