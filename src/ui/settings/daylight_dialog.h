#pragma once

#include <QWidget>

#include "ui/settings/settings_model.h"

class QComboBox;
class QLabel;

namespace verdanel {

class DioramaSwitch;
class KitButton;

// The body of the day-and-night dialog: place or fixed hours, edited as a draft that is stored
// only by "Guardar". Its fields are read once from the controller when it is built.
class _DaylightDialog : public QWidget {
    Q_OBJECT
public:
    explicit _DaylightDialog(AppController* app, QWidget* parent = nullptr);

    const DaylightDraft& state() const { return m_draft; }
    void setSaveButton(KitButton* save);
    // Opens the time picker for the sunrise (true) or the sunset (false).
    void _pick(bool sunrise);
    void save();

private:
    void refresh();

    QPointer<AppController> m_app;
    DaylightDraft m_draft;
    DioramaSwitch* m_mode;
    QWidget* m_placeBox;
    QComboBox* m_place;
    QLabel* m_today;
    QWidget* m_hoursBox;
    KitButton* m_sunrise;
    KitButton* m_sunset;
    QLabel* m_note;
    QPointer<KitButton> m_save;
};

// Shows the dialog "Día y noche en la isla" over the window of `context`.
void showDaylightDialog(QWidget* context);

}  // namespace verdanel
