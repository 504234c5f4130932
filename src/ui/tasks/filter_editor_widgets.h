#pragma once

// Small painted pieces of the filter editors: the tinted glyph tile of a condition, a small ×
// button, rows of chips, a scroll area as tall as its content, the dialog's icon button, the
// template chips, the chips of the active filter bar and its muted text button.

#include <QAbstractButton>
#include <QScrollArea>
#include <QWidget>
#include <functional>

#include "ui/kit/tolva_icons.h"

class QLabel;

namespace verdanel {

class FlowLayout;
class SpaceIconBox;

// A condition's glyph on a 28 x 28 tile tinted with 12 % of its colour.
class GlyphTile : public QWidget {
    Q_OBJECT
public:
    explicit GlyphTile(IconGlyph icon, QWidget* parent = nullptr);
    void setColor(const QColor& color);
    QSize sizeHint() const override { return {28, 28}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    IconGlyph m_icon;
    QColor m_color;
};

// A 28 x 28 glyph button in `inkMuted` with a plain-text tooltip.
class SmallIconButton : public QAbstractButton {
    Q_OBJECT
public:
    SmallIconButton(IconGlyph icon, const QString& tooltip, QWidget* parent = nullptr);
    QSize sizeHint() const override { return {28, 28}; }

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;

private:
    IconGlyph m_icon;
    bool m_hovered = false;
};

// A wrapping row of kit chips. A tap reports the chip's id; the chip then shows the selection
// it is given, not its own toggle, until the owner sets new chips.
class ChipRow : public QWidget {
    Q_OBJECT
public:
    struct Chip {
        QString id;
        QString label;  // plain text
        bool selected = false;
        QString key;    // objectName when not empty
    };
    explicit ChipRow(QWidget* parent = nullptr);
    void setChips(const QList<Chip>& chips);
    void setOnTap(std::function<void(const QString& id)> onTap) { m_onTap = std::move(onTap); }

private:
    void syncChecked();
    FlowLayout* m_flow;
    QList<Chip> m_chips;
    QList<QAbstractButton*> m_buttons;
    std::function<void(const QString&)> m_onTap;
};

// A frameless vertical scroll area that asks for its content's full height (its host caps it).
class FitScrollArea : public QScrollArea {
    Q_OBJECT
public:
    explicit FitScrollArea(QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    bool viewportEvent(QEvent* e) override;
};

// The saved filter's icon button: its emoji at 24 in the emoji style, else the filter glyph in an
// inactive icon box.
class EmojiIconButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit EmojiIconButton(QWidget* parent = nullptr);
    void setEmoji(const QString& emoji);
    QString emoji() const { return m_emoji; }
    QSize sizeHint() const override { return {44, 44}; }

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;

private:
    QString m_emoji;
    SpaceIconBox* m_box;
    bool m_hovered = false;
};

// A template: its emoji (emoji style, so a bare ⭐ shows in colour) and its name.
class TemplateChip : public QAbstractButton {
    Q_OBJECT
public:
    TemplateChip(const QString& emoji, const QString& name, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;

private:
    QString m_emoji;
    bool m_hovered = false;
};

// A chip of the active filter bar: the condition's glyph in `accent`, its description and a ×.
class ActiveConditionChip : public QAbstractButton {
    Q_OBJECT
public:
    ActiveConditionChip(IconGlyph icon, const QString& text, QWidget* parent = nullptr);
    QAbstractButton* removeButton() const { return m_remove; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;

private:
    QAbstractButton* m_remove;
    bool m_hovered = false;
};

// A compact text button in `inkMuted`.
class MutedTextButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit MutedTextButton(const QString& text, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;

private:
    bool m_hovered = false;
};

}  // namespace verdanel
