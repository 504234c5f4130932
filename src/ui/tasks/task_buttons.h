#pragma once

#include <QAbstractButton>
#include <QMarginsF>
#include <QSizeF>
#include <optional>

#include "ui/kit/tolva_icons.h"
#include "ui/kit/tolva_type.h"
#include "ui/tasks/task_tile_model.h"

namespace verdanel {

// A flat button of the task screens (selection bar, done section): a transparent face that
// shows `panelHigh` under the pointer, with an icon beside its label (row form, or the icon
// alone when the label is empty) or an icon over its label (cell form, the narrow selection
// bar). Colours are theme roles, so the button follows the theme while it lives.
class TaskFlatButton : public QAbstractButton {
    Q_OBJECT
public:
    enum class Form { row, cell };
    struct Look {
        Form form = Form::row;
        std::optional<IconGlyph> icon;
        double iconSize = 16;
        double gap = 8;       // between the icon and the label
        double labelSize = 14;
        int labelWeight = 600;
        ColorRole iconColor = &TolvaTokens::ink;
        ColorRole labelColor = &TolvaTokens::ink;
        ColorRole disabledColor = &TolvaTokens::inkFaint;
        QMarginsF padding{12, 0, 12, 0};
        QSizeF minimum{0, 32};
        double radius = 10;
    };

    TaskFlatButton(const QString& label, const Look& look, QWidget* parent = nullptr);

    void setLook(const Look& look);
    const Look& look() const { return m_look; }
    // The label (QAbstractButton's text stays empty: the label may hold '&').
    void setLabel(const QString& label);
    QString label() const { return m_label; }

    TextStyle labelStyle() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
    void changeEvent(QEvent*) override;

private:
    Look m_look;
    QString m_label;
    bool m_hovered = false;
};

}  // namespace verdanel
