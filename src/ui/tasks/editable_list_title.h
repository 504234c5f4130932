#pragma once

#include <QLineEdit>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

#include "ui/kit/tolva_type.h"

namespace verdanel {

// The longest list name the title takes, in UTF-16 units.
inline constexpr int kListTitleMaxLength = 200;
// `text` cut to `max` UTF-16 units, one less when the cut would split a surrogate pair.
QString cutTitle(const QString& text, int max = kListTitleMaxLength);

// The list page's title, renamed in place: a click turns it into a field in the same style;
// Enter, submitting, a click outside or leaving the field renames, Escape cancels. The name
// shown is always the one the page passes, so a rename shows once it comes back stored.
class EditableListTitle : public QWidget {
    Q_OBJECT
public:
    EditableListTitle(const QString& name, const TextStyle& style, std::function<void(const QString&)> onRename,
                      QWidget* parent = nullptr);
    ~EditableListTitle() override;

    void setName(const QString& name);
    void setTextStyle(const TextStyle& style);
    QString name() const { return m_name; }
    bool isEditing() const { return m_editing; }
    QLineEdit* field() const { return m_field; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void start();
    void finish(bool commit);

    QString m_name;
    TextStyle m_style;
    std::function<void(const QString&)> m_onRename;
    QWidget* m_label;  // the painted name (key "titulo-lista")
    QLineEdit* m_field;
    bool m_editing = false;
    bool m_finishing = false;
};

}  // namespace verdanel
