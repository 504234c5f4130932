#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>

#include "records/account.h"

class QLabel;

namespace verdanel {

class AppController;
class Files;
class KitButton;
class UserAvatar;

// The desktop services the avatar editor picks its image with. The entry point fills them;
// tests put in files over fake dialogs.
struct AvatarEditorServices {
    Files* files = nullptr;
};
AvatarEditorServices& avatarEditorServices();

// The body of the dialog "Foto de perfil": the user's picture, "Elegir foto" or "Cambiar foto",
// and "Quitar foto" while there is a picture. One upload or removal runs at a time; success
// closes the dialog, a failure stays with its message.
class _AvatarEditor : public QWidget {
    Q_OBJECT
public:
    explicit _AvatarEditor(AppController* app, QWidget* parent = nullptr);

    bool isBusy() const { return m_busy; }
    const QString& error() const { return m_error; }

    // Picks an image (png, jpg, jpeg, webp within the picker's size cap), crops it off the UI
    // thread and uploads it.
    QCoro::Task<> _pick();
    // Follows an upload or a removal that has just started: busy meanwhile, the dialog closed on
    // success, the failure's message shown otherwise.
    QCoro::Task<> _run(QCoro::Task<> action);

    void refresh();

private:
    bool stillShown() const;
    void setBusy(bool busy);
    void setError(const QString& text);

    QPointer<AppController> m_app;
    bool m_busy = false;
    bool m_picking = false;
    QString m_error;
    Profile m_profile;
    QWidget* m_ring;
    QPointer<UserAvatar> m_avatar;
    QWidget* m_busyCover;
    QLabel* m_name;
    QWidget* m_errorGap;
    QLabel* m_errorLabel;
    KitButton* m_pickButton;
    QWidget* m_removeGap;
    KitButton* m_removeButton;
};

// The avatar editor in the kit's choices dialog titled "Foto de perfil", over the window of
// `context`.
void showAvatarEditor(QWidget* context);

// Fills home's `showAvatarEditor` slot when it is empty.
void fillAvatarSlots();

}  // namespace verdanel
