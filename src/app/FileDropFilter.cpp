#include "app/FileDropFilter.h"

#include "app/App.h"
#include "app/FileTypes.h"

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

FileDropFilter::FileDropFilter(QWidget* target, const QStringList& typeNames, Handler onDrop)
    : QObject(target)
    , m_types(typeNames)
    , m_onDrop(std::move(onDrop))
{
    target->setAcceptDrops(true);
    target->installEventFilter(this);
}

bool FileDropFilter::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* drag = static_cast<QDragMoveEvent*>(event);
        const QMimeData* data = drag->mimeData();
        if (data && FileTypes::acceptsDrop(m_types, data->urls()))
            drag->acceptProposedAction();
        else
            drag->ignore();
        return true;
    }
    case QEvent::Drop: {
        if (!m_onDrop)
            return QObject::eventFilter(watched, event);
        auto* drop = static_cast<QDropEvent*>(event);
        const QMimeData* data = drop->mimeData();
        if (!data || !FileTypes::acceptsDrop(m_types, data->urls())) {
            drop->ignore();
            return true;
        }
        QStringList paths;
        for (const QUrl& url : data->urls())
            paths << url.toLocalFile();
        drop->acceptProposedAction();
        if (App* app = App::instance())
            app->guarded([this, &paths] { m_onDrop(paths); });
        else
            m_onDrop(paths);
        return true;
    }
    default:
        return QObject::eventFilter(watched, event);
    }
}
