#pragma once

#include <QImage>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

#include "garden/model/island_panel.h"
#include "ui/kit/resource_icon.h"
#include "ui/kit/transition.h"
#include "ui/kit/tolva_type.h"

class QTimer;

namespace verdanel {

class KitButton;

// Text in a kit style over as many lines as it needs, at most `maxLines` (0: no limit), cut with
// an ellipsis; plain text always.
class PanelText : public QWidget {
public:
    PanelText(const QString& text, const TextStyle& style, int maxLines = 0, QWidget* parent = nullptr);
    QString text() const { return m_text; }
    void setMaxLines(int lines);
    void setAlignment(Qt::Alignment align) { m_align = align; update(); }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString m_text;
    TextStyle m_style;
    int m_lines;
    Qt::Alignment m_align = Qt::AlignLeft | Qt::AlignTop;
};

// The panel's small text style: `color` (else `inkMuted`), 12 px, line height 1.35.
TextStyle panelSmall(const QWidget* context, std::optional<QColor> color = std::nullopt);

// Puts the 16-wide shell before a buying button's label ("Construir · 25", "Zarpar · 50").
void addShellIcon(KitButton* button);

// The resource icon of a requirement: shells without a key, else the key's resource.
Resource needResource(std::optional<ObraLlave> key);
// "shell", "harvest", "week".
QString resourceId(Resource resource);

// A requirement pill: the resource, what the user has against what is needed, and a bar behind.
class NeedPill : public QWidget {
    Q_OBJECT
public:
    explicit NeedPill(const NeedSpec& need, QWidget* parent = nullptr);
    const NeedSpec& need() const { return m_need; }
    QString figure() const { return m_need.figure(); }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    NeedSpec m_need;
};

// The card that explains a resource: what it is, how many the user has, how it is earned and
// what it is for, and an optional note.
class ResourceCard : public QWidget {
    Q_OBJECT
public:
    ResourceCard(Resource resource, qint64 count, const QString& note = {}, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;
};

// Shows a card built on demand as the tooltip of `target`: after 120 ms under the pointer (or at
// once on `show`), for 4 s, as a focusless item of the window's effects layer (above dialogs,
// transparent for the mouse).
class CardTip : public QObject {
    Q_OBJECT
public:
    CardTip(QWidget* target, std::function<QWidget*()> build);
    ~CardTip() override;
    void show();
    void hide();
    QWidget* card() const { return m_card; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> m_target;
    std::function<QWidget*()> m_build;
    QPointer<QWidget> m_card;
    QTimer* m_wait;
    QTimer* m_stay;
};

// The market card of one kind of work or animal.
class ObraCard : public QWidget {
    Q_OBJECT
public:
    ObraCard(const ObraOffer& offer, bool selected, qint64 spendable, Season season, std::function<void()> onTap,
             std::function<void()> onBuild, QWidget* parent = nullptr);
    const ObraCardText& text() const { return m_text; }
    bool isSelected() const { return m_selected; }
    bool hovered() const { return m_hover; }
    // How far the card stands raised: 0 at rest, 1 lifted 2 up with its shadow.
    double lift() const { return m_lift.value(); }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;

private:
    int layoutFor(int width, bool apply) const;
    QRect pictureRect(int width) const;

    ObraOffer m_offer;
    ObraCardText m_text;
    bool m_selected;
    Season m_season;
    std::function<void()> m_onTap;
    bool m_hover = false;
    // Raised (hovered or selected) lifts the card 2 up with the small shadow, over 120 ms.
    Transition<double> m_lift{[this] { update(); }};
    PanelText* m_title;
    PanelText* m_story;
    QList<NeedPill*> m_needs;
    QWidget* m_hours = nullptr;
    QWidget* m_bar = nullptr;
    KitButton* m_button = nullptr;
};

// The placeholder picture of an undiscovered species: a shadow and a "?".
class MysteryTree : public QWidget {
public:
    explicit MysteryTree(double size = 64, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    double m_size;
};

// The collection card of a species: its grown tree and name once discovered, else a mystery.
class SpeciesCard : public QWidget {
    Q_OBJECT
public:
    SpeciesCard(const TreeSpecies& species, bool discovered, int width, const QString& hint, QWidget* parent = nullptr);
    bool discovered() const { return m_discovered; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    bool m_discovered;
};

}  // namespace verdanel
