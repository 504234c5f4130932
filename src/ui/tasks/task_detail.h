#pragma once

#include <QCoro/QCoroTask>
#include <QLineEdit>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include "services/photo_capture.h"
#include "ui/tasks/task_detail_model.h"

class QLabel;
class QScrollArea;
class QTimer;

namespace verdanel {

class AppController;
class CameraService;
class CommentComposer;
class CommentsCard;
class HistoryTile;
class DetailTextEdit;
class Files;
class KeyedColumn;
class TolvaCard;

// The desktop services the task detail reaches for files and photos. The entry point fills
// them; tests put in files over fake dialogs and a fake camera.
struct TaskDetailServices {
    Files* files = nullptr;
    CameraService* cameras = nullptr;
    // Takes one photo over `context`: `done` gets it, or nothing when the user closes without
    // one. Throws at once when no camera can be opened. Unset: the kit's photo dialog over `cameras`.
    std::function<void(QWidget* context, std::function<void(std::optional<CapturedPhoto>)> done)> takePhoto;
};
TaskDetailServices& taskDetailServices();

// Everything the detail of one task reads, through the controller.
TaskDetailInputs readTaskDetail(AppController& controller, const QString& taskId,
                                const std::optional<QString>& attaching);

// The page of one task, where it is edited: beside the list (`pane`, with `onClose` and
// `onOpenTask`) or pushed over the screen. It keeps no copy of the task: every refresh reads it
// again, and a field the user is typing in is never overwritten. The title and the notes are
// saved when their field loses focus, the notes also 2 s after the last change, and both when
// the page goes away (closing, another task, the window or the application closing).
class TaskDetailPage : public QWidget {
    Q_OBJECT
public:
    TaskDetailPage(QString taskId, bool pane, std::function<void()> onClose = {},
                   std::function<void(const QString&)> onOpenTask = {}, QWidget* parent = nullptr);
    ~TaskDetailPage() override;

    const QString& taskId() const { return m_taskId; }
    const TaskDetailModel& model() const { return m_model; }
    const std::optional<QString>& attaching() const { return m_attaching; }

    // Recomputes the model and brings the widgets up to date in place.
    void refresh();
    // The page moves between beside the list and pushed (the window crossed the desktop width),
    // with what it shows and is typing kept: its close control, background and callbacks change.
    void setPane(bool pane, std::function<void()> onClose, std::function<void(const QString&)> onOpenTask);
    bool pane() const { return m_pane; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    // A task as the store has it now, read for one of the page's handlers: a failed read is told
    // once and reads as none, so the handler does nothing.
    std::optional<Task> liveTask(const QString& id);
    void build();
    void refreshBar();
    void refreshTitleCard();
    void refreshProperties();
    void refreshNotes();
    void refreshAttachments();

    // Saving and leaving.
    void saveTitle();
    void saveNotes();
    void saveAll();
    void closePage();
    void openTask(const QString& id);

    // Actions of the page's own rows.
    void toggleCompleted();
    void toggleImportant();
    void addSubtask();
    void pickList();
    void showMoreMenu();
    void confirmDelete();
    void showAddMenu();
    void runOffer(const QString& offerId);
    void removeRow(const DetailPropertyRow& row);
    void tapRow(const DetailPropertyRow& row);

    // Labels, assignee and attachments.
    void addLabel();
    void removeLabel(const QString& label);
    void assign();
    void inviteToList(const TaskList& list);
    QCoro::Task<> attachFile();
    void takePhoto();
    void openAttachment(const QString& id, const QString& name);
    void removeAttachment(const QString& id, const QString& name);
    // Runs one attachment job under the busy marker and reports its failure while the page lives.
    QCoro::Task<> attachRun(QString marker, std::function<QCoro::Task<>()> job);
    void uploadPicked(const QString& marker, const QString& name, const QByteArray& bytes);
    void say(const QString& text);

    // Dates, reminders and repeat rules. Each chooser reads "now" once when it opens and writes
    // only while the page and its task are still there when it closes.
    void pickDue();
    void pickDueTime();
    void pickStart();
    void pickReminder();
    // A day and then a time over `caller`, refusing moments that are not ahead; `done` gets the
    // moment, or nothing (cancelled, refused, or the caller gone).
    void pickDateTime(QWidget* caller, const QDateTime& initial, std::function<void(std::optional<QDateTime>)> done);
    void pickRepeat();
    void skipOccurrence();
    void refreshConversation();
    void confirmDeleteComment(const QString& commentId);

    QWidget* makePropertyRow(const DetailPropertyRow& row);
    void updatePropertyRow(QWidget* widget, const DetailPropertyRow& row);

    QString m_taskId;
    bool m_pane;
    std::function<void()> m_onClose;
    std::function<void(const QString&)> m_onOpenTask;
    QPointer<AppController> m_app;
    TaskDetailModel m_model;
    std::optional<Task> m_task;
    std::optional<TaskList> m_list;
    QList<Member> m_members;
    std::optional<QString> m_attaching;
    bool m_saved = false;  // saveAll ran for going away

    QWidget* m_bar = nullptr;
    QWidget* m_closeButton = nullptr;
    QWidget* m_crumb = nullptr;
    QWidget* m_moreButton = nullptr;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_gone = nullptr;
    QWidget* m_parentLink = nullptr;
    QWidget* m_checkButton = nullptr;
    QWidget* m_starButton = nullptr;
    DetailTextEdit* m_title = nullptr;
    KeyedColumn* m_steps = nullptr;
    QPointer<QLineEdit> m_subtask;
    QWidget* m_propertyGap = nullptr;
    TolvaCard* m_propertyCard = nullptr;
    KeyedColumn* m_properties = nullptr;
    DetailTextEdit* m_notes = nullptr;
    QTimer* m_notesTimer = nullptr;
    TolvaCard* m_attachmentCard = nullptr;
    KeyedColumn* m_attachments = nullptr;
    QLabel* m_footer = nullptr;
    CommentsCard* m_comments = nullptr;
    QWidget* m_commentsGap = nullptr;
    HistoryTile* m_history = nullptr;
    QWidget* m_historyGap = nullptr;
    CommentComposer* m_composer = nullptr;
};

}  // namespace verdanel
