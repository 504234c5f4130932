#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>

#include "ui/kit/tolva_icons.h"

#include <QAbstractButton>

class QHBoxLayout;

namespace verdanel {

// One option of a group or sort choice.
struct DisplayChoice {
    QString value;
    QString label;
    bool operator==(const DisplayChoice&) const = default;
};

// What the page hands to both display controls: the view modes, groupings and sort orders the
// view offers with the ones in force, and the callbacks that store a choice. Neither control
// stores anything itself; the page rebuilds them with the new values.
struct DisplayInputs {
    QStringList modes;  // offered view modes, in the page's order
    QString mode;
    std::function<void(const QString&)> onMode;
    QList<DisplayChoice> groups;  // empty: grouping is not offered
    QString group;
    std::function<void(const QString&)> onGroup;
    bool showSort = false;
    QString sort;
    std::function<void(const QString&)> onSort;
    QString manualLabel = QStringLiteral("Orden manual");
    // Opens the view filter; `anchor` is the control that asked (null from the narrow sheet).
    std::function<void(QWidget* anchor)> onFilter;
    int filterCount = 0;     // active conditions of the view filter (the bar)
    bool hasFilter = false;  // the view filter is not empty (the narrow menu)
};

// "Lista", "Tabla", "Tablero", "Gantt", "Calendario"; the value itself for anything else.
QString viewModeLabel(const QString& mode);
IconGlyph viewModeIcon(const QString& mode);
// The icon of a grouping: "none" has the plain rows.
IconGlyph groupModeIcon(const QString& mode);
IconGlyph sortModeIcon(const QString& mode);
// The five sort options, the first ("manual") labelled `manualLabel`.
QList<DisplayChoice> displaySortChoices(const QString& manualLabel);
// "Vencimiento", "Importancia", "Título", "Recientes", `manualLabel` for "manual", else the value.
QString sortShort(const QString& sort, const QString& manualLabel);
// "Por fecha" gives "fecha"; a label without "Por " is lower-cased.
QString groupShort(const QString& label);

// What the controls show for the inputs.
struct DisplayView {
    bool switcher = false;  // more than one view mode
    bool filterActive = false;
    QString filterTip;
    int filterBadge = 0;  // 0: no badge
    bool groupTool = false;
    bool groupActive = false;
    QString groupTip;
    bool sortTool = false;
    bool sortActive = false;
    QString sortTip;
    bool menuDot = false;      // the narrow button's dot: grouped, sorted or filtered
    QStringList sections;      // the narrow sheet's sections, in order
};
DisplayView displayView(const DisplayInputs& in);

// A 32 x 26 tool of a toolbar's segment: its 16 px icon in `accent` on an `accentSoft` cell while
// active, in `inkFaint` otherwise, with a count badge at the icon's upper right when above 0.
class ToolCell : public QAbstractButton {
    Q_OBJECT
public:
    ToolCell(const QString& key, const IconGlyph& icon, QWidget* parent = nullptr);
    // The face and the tooltip (shown as plain text).
    void set(bool active, int badge, const QString& tip);
    bool isActive() const { return m_active; }
    int badge() const { return m_badge; }

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;

private:
    IconGlyph m_icon;
    bool m_active = false;
    int m_badge = 0;
};

// The `panel`-coloured box, 30 high, that holds a row of tools.
class ToolSegment : public QWidget {
    Q_OBJECT
public:
    explicit ToolSegment(QWidget* parent = nullptr);
    QHBoxLayout* row() const { return m_row; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QHBoxLayout* m_row;
};

// The wide header's toolbar: the view switcher (with more than one mode) and the filter, group and
// sort tools.
class DisplayBar : public QWidget {
    Q_OBJECT
public:
    explicit DisplayBar(QWidget* parent = nullptr);
    void setInputs(const DisplayInputs& inputs);
    const DisplayView& view() const { return m_view; }

private:
    void openModeMenu();
    void openGroupMenu();
    void openSortMenu();

    DisplayInputs m_in;
    DisplayView m_view;
    QAbstractButton* m_switcher;
    QWidget* m_gap;
    QWidget* m_segment;
    QAbstractButton* m_filter;
    QAbstractButton* m_group;
    QAbstractButton* m_sort;
};

// The narrow app bar's button: the current mode's icon with a dot while the view is grouped,
// sorted or filtered; it opens a bottom sheet with the same choices as chips.
class DisplayMenuButton : public QWidget {
    Q_OBJECT
public:
    explicit DisplayMenuButton(QWidget* parent = nullptr);
    void setInputs(const DisplayInputs& inputs);
    const DisplayView& view() const { return m_view; }
    // Shows the sheet (also what a press does).
    void open();

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    QSize sizeHint() const override { return {40, 40}; }

private:
    DisplayInputs m_in;
    DisplayView m_view;
};

}  // namespace verdanel
